// Values and engine data: value_from_input and value_to_json.
#include "engine/engine_data.h"

#include <cmath>

#include "num.h"
#include "py/mpf.h"
#include "py/numeric.h"
#include "py/symbolic.h"
#include "py/text.h"
#include "pycore/rational.h"
#include "pympf/number.h"
#include "pysym/sym.h"

namespace {

// A lookup that knows no symbol, so sym_to_f64 can give a number only for an expression that needs
// no symbol value.
std::optional<double> no_symbol(std::string_view) { return std::nullopt; }

// An expression becomes a JSON number only when it evaluates to a double and has no free symbols;
// otherwise it is its repr text as a string. A non-finite result becomes null through
// value_float_json.
Json expr_json(const Expr& e) {
  std::optional<double> x = sym_to_f64(e, no_symbol);
  if (x && sym_symbols(e).empty()) return value_float_json(*x);
  return Json::string(sym_repr(e));
}

Json items_json(const std::vector<Value>& items, std::size_t depth);

// depth counts the container levels already entered. Scalars are handled before the depth check,
// so they convert at any depth.
Json to_json(const Value& v, std::size_t depth) {
  switch (v.kind()) {
    case ValueKind::None:
      return Json::null();
    case ValueKind::Bool:
      return Json::boolean(v.as_bool());
    case ValueKind::Int:
      return Json::integer(v.as_int());
    case ValueKind::BigInt: {
      // The integer's text becomes a JSON number as it is, keeping every digit; when no text can
      // be produced the value is null.
      PyOr<std::string> text = repr_bigint(v.big());
      if (!text.ok()) return Json::null();
      return Json::number(text.take());
    }
    case ValueKind::Float:
      return value_float_json(v.as_float());
    case ValueKind::Complex:
      // A complex value has no JSON number form, so it becomes an object with its real and
      // imaginary parts, each null when not finite.
      return Json::object({{"re", value_float_json(v.real())}, {"im", value_float_json(v.imag())}});
    case ValueKind::Fraction:
      // The fraction is turned into a double, so its exact ratio is not kept.
      return value_float_json(py_ratio_to_float(v.fraction()));
    case ValueKind::Str:
      return Json::string(std::string(v.str()));
    default:
      break;
  }
  // From here on only containers and non-scalar kinds remain; at the limit every container gives
  // null instead of being walked.
  if (depth >= JSON_MAX_DEPTH) return Json::null();
  switch (v.kind()) {
    case ValueKind::List: {
      // The BorrowRead guard stays held for the whole walk over the items.
      BorrowRead r(v.list().borrow);
      return items_json(v.list().items, depth);
    }
    case ValueKind::Tuple:
      return items_json(v.tuple().items, depth);
    case ValueKind::Set: {
      BorrowRead r(v.set().borrow);
      return items_json(v.set().items, depth);
    }
    case ValueKind::Dict: {
      BorrowRead r(v.dict().borrow);
      Json out = Json::object();
      // Keys are written through py_str, so a key that is not a string appears as its text.
      for (const auto& [key, value] : v.dict().pairs) out.set(py_str(key), to_json(value, depth + 1));
      return out;
    }
    case ValueKind::Expr:
      return expr_json(v.as<ExprBody>().e);
    case ValueKind::Poly:
      return Json::string(sym_repr(poly_as_expr(v.as<PolyBody>().p)));
    case ValueKind::Mpf:
      return value_float_json(mpf_to_f64(v.as<MpfBody>().v));
    default:  // Function, Pattern, Match
      return Json::null();
  }
}

Json items_json(const std::vector<Value>& items, std::size_t depth) {
  Json::Array out;
  out.reserve(items.size());
  // Each item is converted one level deeper than its container.
  for (const Value& item : items) out.push_back(to_json(item, depth + 1));
  return Json::array(std::move(out));
}

}  // namespace

Json value_float_json(double x) {
  if (!std::isfinite(x)) return Json::null();
  std::string text;
  fmt_float_json_append(text, x + 0.0);  // negative zero becomes zero
  return Json::number(std::move(text));
}

Json value_to_json(const Value& v) { return to_json(v, 0); }

// Each tag reads the variant alternative at the matching index, so the tags and the alternatives
// of CoercedValue must stay in the same order.
Value value_from_input(const CoercedValue& input) {
  switch (input.tag()) {
    case CoercedTag::Number:
      return Value::from_float(std::get<0>(input.data));
    case CoercedTag::Integer:
      return Value::from_int(std::get<1>(input.data));
    case CoercedTag::Text:
      return py_str_new(std::get<2>(input.data));
    case CoercedTag::Bool:
      return Value::from_bool(std::get<3>(input.data));
    case CoercedTag::Vector:
      return py_list_of_floats(std::get<4>(input.data));
    case CoercedTag::Matrix: {
      std::vector<Value> rows;
      for (const std::vector<double>& row : std::get<5>(input.data)) rows.push_back(py_list_of_floats(row));
      return py_list_new(std::move(rows));
    }
    case CoercedTag::Edges: {
      std::vector<Value> edges;
      for (const CoercedEdge& edge : std::get<6>(input.data)) {
        std::vector<Value> parts{py_str_new(edge.u), py_str_new(edge.v)};
        // An edge becomes (u, v), or (u, v, weight) when it has a weight.
        if (edge.weight) parts.push_back(Value::from_float(*edge.weight));
        edges.push_back(py_tuple_new(std::move(parts)));
      }
      return py_list_new(std::move(edges));
    }
  }
  return Value::none();
}
