// Loading the pack document into the Model.
//
// [SECTION] Member readers
// [SECTION] Kinds
// [SECTION] Relations
// [SECTION] Procedures
// [SECTION] pack_load_text
//
// Every reader takes the JSON record and answers the finished record or the first failure text;
// the first failure ends loading and nothing loaded before it survives.
#include <charconv>
#include <cmath>
#include <utility>

#include "expr/expr.h"
#include "json.h"
#include "num.h"
#include "pack/pack.h"
#include "units/units.h"
#include "utf8.h"

namespace {

// A record or the failure text that ends loading.
template <class T>
struct Read {
  // Holds the record on success; when empty, `error` carries the text that ends loading.
  std::optional<T> value;
  std::string error;
};

// Builds the failing Read for any record type, so a reader can write `return failed<Kind>(...)`.
template <class T>
Read<T> failed(std::string text) {
  return {std::nullopt, std::move(text)};
}

// Declares `name` from the Read expression, or returns its failure from the enclosing reader.
#define PACK_TRY(name, expr)                                                   \
  auto name##_read = (expr);                                                   \
  if (!name##_read.value) return {std::nullopt, std::move(name##_read.error)}; \
  auto name = std::move(*name##_read.value)

// Hands the parser's node and error on unchanged, so PACK_TRY turns an expression's parse failure
// into the enclosing reader's failure.
Read<ExprNode> expression(const ExprParsed& p) { return {p.node, p.error}; }

// Takes the parse result by value so its node list is moved into the Read rather than copied.
Read<std::vector<ExprNode>> expressions(ExprListParsed p) { return {std::move(p.nodes), std::move(p.error)}; }

// An expression member, handed to the parser as it stands (an absent member as JSON null).
Read<ExprNode> expr_member(const Json& object, std::string_view key) {
  // A null value that lives for the whole program, so the reference given to expr_parse stays
  // valid for an absent member; an absent member and an explicit null therefore parse the same
  // way.
  static const Json NUL;
  const Json* m = object.find(key);
  ExprParsed p = expr_parse(m ? *m : NUL);
  return {std::move(p.node), std::move(p.error)};
}

}  // namespace

// [SECTION] Member readers

std::string pack_text(const Json& object, std::string_view key) { return std::string(json_text(object, key)); }

// Elements that are not strings are dropped, and an absent or non-array member gives an empty
// list, so positions count only the string elements.
std::vector<std::string> pack_texts(const Json& object, std::string_view key) {
  std::vector<std::string> out;
  for (const Json& e : json_list(object, key))
    if (e.is_string()) out.push_back(e.as_string());
  return out;
}

// Unlike the lenient json_list readers, an absent or non-array member is a failure ("expected a
// list"), so every list read through here must be present in the record.
ExprListParsed pack_expr_list(const Json& object, std::string_view key) {
  const Json* m = object.find(key);
  if (!m || !m->is_array()) return {std::nullopt, "expected a list"};
  return expr_parse_items(m->items());
}

namespace {

// [SECTION] Kinds

Read<Kind> read_kind(const std::string& name, const Json& record) {
  Kind kind;
  kind.name = name;
  std::vector<std::string> dims = pack_texts(record, "dim");
  // Entries past UNIT_DIMS are ignored and missing ones leave kind.dim at its initial value;
  // because pack_texts skips non-strings, index i counts string entries only.
  for (std::size_t i = 0; i < dims.size() && i < UNIT_DIMS; ++i) {
    std::optional<DimExponent> e = unit_read_exponent(dims[i]);
    if (!e) return failed<Kind>("bad dimension of " + name);
    kind.dim[i] = *e;
  }
  kind.unit = pack_text(record, "unit");
  kind.difference = json_flag(record, "difference", false);
  return {std::move(kind), {}};
}

// [SECTION] Relations

// A default value given as text: a decimal number (optional sign, digits with an optional point,
// optional exponent) that gives a finite double.
std::optional<double> read_default_text(std::string_view t) {
  // from_chars accepts no leading "+", so one is removed here; a second one ("++1") is refused
  // rather than read.
  std::string_view digits = t;
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty() || digits[0] == '+') return std::nullopt;
  double d = 0;
  // The whole text must be consumed ("2.5 m" fails), out-of-range magnitudes ("1e400") fail
  // through ec, and "inf" or "nan", which from_chars accepts, fail the finiteness test. Example:
  // "+2.5e3" gives 2500.
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), d, std::chars_format::general);
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

Read<SymbolDefault> read_default(const Json& record, const std::string& relation_key) {
  SymbolDefault d;
  const Json* v = record.find("value");
  if (v && v->is_number()) {
    // A number whose magnitude is past the double range has no finite value and reads as 0.0 here
    // instead of failing.
    d.value = json_finite_number(*v).value_or(0.0);
  } else if (v && v->is_string()) {
    // The message quotes the trimmed text, not the member as written.
    std::string_view t = utf8_trim_space(v->as_string());
    std::optional<double> x = read_default_text(t);
    if (!x) return failed<SymbolDefault>("could not convert string to float: '" + std::string(t) + "'");
    d.value = *x;
  } else {
    // Reached for an absent value and for any type other than number or string.
    return failed<SymbolDefault>(relation_key + ": bad default");
  }
  d.unit = pack_text(record, "unit");
  // A non-string assumption is ignored, leaving the member at its initial value.
  if (const Json* a = record.find("assumption"); a && a->is_string()) d.assumption = a->as_string();
  d.unless = pack_texts(record, "unless");
  return {std::move(d), {}};
}

// Unlike pack_text, an absent or non-string member gives `fallback`, not the empty text.
std::string text_or(const Json& object, std::string_view key, std::string_view fallback) {
  const Json* m = object.find(key);
  return std::string(m && m->is_string() ? std::string_view(m->as_string()) : fallback);
}

Read<RelationSymbol> read_symbol(const std::string& name, const Json& record, const std::string& relation_key) {
  RelationSymbol s;
  s.name = name;
  // A default that is absent or not an object is ignored; only an object default can fail the
  // symbol.
  if (const Json* d = record.find("default"); d && d->is_object()) {
    PACK_TRY(value, read_default(*d, relation_key));
    s.default_ = std::move(value);
  }
  // Unset roles read as "plain" and unset signs as "any".
  s.role = text_or(record, "role", "plain");
  s.sign = text_or(record, "sign", "any");
  s.kind = pack_text(record, "kind");
  s.desc = pack_text(record, "desc");
  return {std::move(s), {}};
}

Read<RelationForm> read_form(const Json& record) {
  RelationForm f;
  // "alt" and "variants" are read only when they have the expected type; "form" is always handed
  // to the parser, as null when absent, and the parser decides whether that fails.
  if (const Json* alt = record.find("alt"); alt && alt->is_object()) {
    PACK_TRY(node, expression(expr_parse(*alt)));
    f.alt = std::move(node);
  }
  if (const Json* v = record.find("variants"); v && v->is_array()) {
    PACK_TRY(nodes, expressions(expr_parse_items(v->items())));
    f.variants = std::move(nodes);
  }
  PACK_TRY(form, expr_member(record, "form"));
  f.form = std::move(form);
  // Both term lists are required arrays: pack_expr_list fails when either is absent.
  PACK_TRY(terms, expressions(pack_expr_list(record, "terms")));
  f.terms = std::move(terms);
  PACK_TRY(bounded, expressions(pack_expr_list(record, "bounded_terms")));
  f.bounded_terms = std::move(bounded);
  return {std::move(f), {}};
}

Read<Relation> read_relation(const Json& record) {
  Relation r;
  const Json* symbols = record.find("symbols");
  // The symbols object is checked before the key is read, so this message names no relation.
  if (!symbols || !symbols->is_object()) return failed<Relation>("no symbols");
  // Messages about a symbol name the relation by its key, read ahead of its turn.
  std::string key = pack_text(record, "key");
  // Only names listed in "order" are read, in that order; members of "symbols" not listed are
  // skipped, and find answers the first member with a repeated key.
  for (const std::string& name : pack_texts(record, "order")) {
    const Json* s = symbols->find(name);
    if (!s) return failed<Relation>(key + ": unknown symbol " + name);
    PACK_TRY(symbol, read_symbol(name, *s, key));
    r.symbols.push_back(std::move(symbol));
  }
  const Json* forms = record.find("forms");
  if (!forms || !forms->is_object()) return failed<Relation>("no forms");
  // Each member of "forms" maps a quantity to its list of forms; since JSON objects keep duplicate
  // keys, insert_or_assign lets the last duplicate win.
  for (const auto& [quantity, list] : forms->members()) {
    if (!list.is_array()) return failed<Relation>("bad forms");
    std::vector<RelationForm> fs;
    fs.reserve(list.items().size());
    for (const Json& element : list.items()) {
      PACK_TRY(form, read_form(element));
      fs.push_back(std::move(form));
    }
    r.forms.insert_or_assign(quantity, std::move(fs));
  }
  // The key is moved in only now because the symbol messages above still needed it.
  r.key = std::move(key);
  r.name = pack_text(record, "name");
  r.equation = pack_text(record, "equation");
  r.lhs = pack_text(record, "lhs");
  r.assumptions = pack_texts(record, "assumptions");
  r.requires_ = pack_texts(record, "requires");
  r.excludes = pack_texts(record, "excludes");
  r.dimensions_consistent = json_flag(record, "dimensions_consistent", false);
  // Residual lists are required like the form term lists; a failure here discards everything read
  // so far.
  PACK_TRY(residual_terms, expressions(pack_expr_list(record, "residual_terms")));
  r.residual_terms = std::move(residual_terms);
  PACK_TRY(residual_bounded, expressions(pack_expr_list(record, "residual_bounded")));
  r.residual_bounded = std::move(residual_bounded);
  r.family = pack_text(record, "family");
  r.examples = pack_texts(record, "examples");
  return {std::move(r), {}};
}

// [SECTION] Procedures

// A bound from a JSON number: an integer text keeps its text, any other number is kept when it
// gives a finite double, with its float repr.
std::optional<InputBound> read_bound(const Json& record, std::string_view key) {
  const Json* m = record.find(key);
  if (!m || !m->is_number()) return std::nullopt;
  // An integer text in the int64 range keeps its decimal text (e.g. "10" gives 10.0 and "10"); any
  // other number keeps its float repr ("1.5"), and one past the double range leaves the bound
  // unset.
  if (std::optional<std::int64_t> i = json_number_i64(*m))
    return InputBound{static_cast<double>(*i), std::to_string(*i)};
  std::optional<double> d = json_finite_number(*m);
  if (!d) return std::nullopt;
  return InputBound{*d, fmt_float_repr(*d)};
}

// A count from a JSON number whose text is an optional "+" and decimal digits fitting 64 bits.
std::optional<std::uint64_t> read_count(const Json& record, std::string_view key) {
  const Json* m = record.find(key);
  if (!m || !m->is_number()) return std::nullopt;
  // Works on the raw number text: "-3" is refused by the unsigned from_chars, "2.0" and "1e3" stop
  // before the end, and values above 2^64-1 fail as out of range.
  std::string_view t = m->number_text();
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

// Cannot fail: unreadable bounds and counts read as unset.
InputSpec read_input(const Json& record) {
  InputSpec in;
  in.symbol = pack_text(record, "symbol");
  in.kind = pack_text(record, "kind");
  in.meaning = pack_text(record, "meaning");
  // Inputs are required unless the record says otherwise, unlike the other flags, which default to
  // false.
  in.required = json_flag(record, "required", true);
  in.type = pack_text(record, "type");
  in.choices = pack_texts(record, "choices");
  in.min = read_bound(record, "min");
  in.max = read_bound(record, "max");
  in.min_length = read_count(record, "min_length");
  in.max_length = read_count(record, "max_length");
  return in;
}

Read<OutputSpec> read_output(const Json& record) {
  OutputSpec out;
  // An absent or null "expr" leaves out.expr unset instead of failing.
  if (const Json* e = record.find("expr"); e && !e->is_null()) {
    PACK_TRY(node, expression(expr_parse(*e)));
    out.expr = std::move(node);
  }
  out.symbol = pack_text(record, "symbol");
  out.kind = pack_text(record, "kind");
  out.meaning = pack_text(record, "meaning");
  return {std::move(out), {}};
}

Read<Condition> read_condition(const Json& record) {
  Condition c;
  c.text = pack_text(record, "text");
  PACK_TRY(diff, expr_member(record, "diff"));
  c.diff = std::move(diff);
  c.op = pack_text(record, "op");
  return {std::move(c), {}};
}

Read<Equation> read_equation(const Json& record) {
  PACK_TRY(lhs, expr_member(record, "lhs"));
  PACK_TRY(rhs, expr_member(record, "rhs"));
  return {Equation{std::move(lhs), std::move(rhs)}, {}};
}

// A list of records from an array member (absent or not an array: none), one per element.
template <class T, class F>
Read<std::vector<T>> records(const Json& object, std::string_view key, F read) {
  std::vector<T> out;
  std::span<const Json> items = json_list(object, key);
  out.reserve(items.size());
  for (const Json& e : items) {
    PACK_TRY(r, read(e));
    out.push_back(std::move(r));
  }
  return {std::move(out), {}};
}

Read<Procedure> read_procedure(const Json& record) {
  Procedure p;
  // read_input cannot fail, so inputs are read without the records helper.
  for (const Json& e : json_list(record, "inputs")) p.inputs.push_back(read_input(e));
  // The extra parentheses keep the template's comma from splitting the macro arguments.
  PACK_TRY(outputs, (records<OutputSpec>(record, "outputs", read_output)));
  p.outputs = std::move(outputs);
  PACK_TRY(conditions, (records<Condition>(record, "conditions", read_condition)));
  p.conditions = std::move(conditions);
  PACK_TRY(equations, (records<Equation>(record, "equations", read_equation)));
  p.equations = std::move(equations);
  p.key = pack_text(record, "key");
  p.name = pack_text(record, "name");
  p.method = pack_text(record, "method");
  p.primary = pack_text(record, "primary");
  p.assumptions = pack_texts(record, "assumptions");
  p.structured_example = pack_text(record, "structured_example");
  p.native = json_flag(record, "native", false);
  p.topic = pack_text(record, "topic");
  p.keywords = pack_texts(record, "keywords");
  p.templates = pack_texts(record, "templates");
  p.questions = pack_texts(record, "questions");
  return {std::move(p), {}};
}

Read<Model> read_model(const Json& doc) {
  Model model;
  const Json* kinds = doc.find("kinds");
  // Kinds are required; a kind name given twice keeps the record of its last occurrence.
  if (!kinds || !kinds->is_object()) return failed<Model>("no kinds");
  for (const auto& [name, record] : kinds->members()) {
    PACK_TRY(kind, read_kind(name, record));
    model.kinds.insert_or_assign(name, std::move(kind));
  }

  const Json* relations = doc.find("relations");
  // Relations are a required array, while procedures below may be absent.
  if (!relations || !relations->is_array()) return failed<Model>("no relations");
  for (const Json& record : relations->items()) {
    PACK_TRY(relation, read_relation(record));
    model.relations.push_back(std::move(relation));
  }

  for (const Json& record : json_list(doc, "procedures")) {
    PACK_TRY(procedure, read_procedure(record));
    model.procedures.push_back(std::move(procedure));
  }

  if (const Json* labels = doc.find("labels"); labels && labels->is_object()) {
    for (const auto& [phrase, value] : labels->members()) {
      // Entries that are not two-element arrays are skipped; a part that is not a string becomes
      // the empty text.
      if (!value.is_array() || value.items().size() != 2) continue;
      const Json& kind = value.items()[0];
      const Json& role = value.items()[1];
      model.labels.insert_or_assign(phrase, PackLabel{kind.is_string() ? kind.as_string() : std::string(),
                                                      role.is_string() ? role.as_string() : std::string()});
    }
  }

  model.model = pack_text(doc, "model");
  model.distribution = pack_text(doc, "distribution");
  model.version = pack_text(doc, "version");
  // Terms are kept as the JSON value itself, of whatever type; forms are copied element by
  // element.
  if (const Json* terms = doc.find("terms")) model.terms = *terms;
  for (const Json& form : json_list(doc, "forms")) model.forms.push_back(form);
  return {std::move(model), {}};
}

}  // namespace

// [SECTION] pack_load_text

PackLoaded pack_load_text(std::string_view text) {
  JsonParsed doc = json_parse(text);
  // A parse failure carries the reader's message, which names the line and column of the fault.
  if (!doc.ok()) return {std::nullopt, std::move(doc.error)};
  Read<Model> r = read_model(*doc.value);
  if (!r.value) return {std::nullopt, std::move(r.error)};
  // The model is indexed only when every reader succeeded, before it is moved out.
  pack_index(*r.value);
  return {std::move(r.value), {}};
}
