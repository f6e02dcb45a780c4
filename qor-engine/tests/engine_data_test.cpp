// Values and engine data: coerced inputs as runtime values, runtime values as JSON, and the JSON
// float text checked against CPython's shortest digits.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "engine/engine_data.h"
#include "num.h"
#include "py/mpf.h"
#include "py/symbolic.h"
#include "py/text.h"
#include "pympf/number.h"
#include "pysym/sym.h"
#include "support/pyeval_support.h"
#include "support/python_oracle.h"

namespace {

// Converts a runtime value to JSON and writes it in compact form, the text that each case compares
// against.
std::string json_of(const Value& v) { return json_write(value_to_json(v)); }

// Builds the integer from decimal digits through GMP's mpz_class, so values past 64 bits are
// exact.
Value big(const char* digits) { return py_int_from_big(mpz_class(digits)); }

Value expr_value(SymKind kind, const char* name = nullptr) {
  // Any kind other than Pi or Symbol yields zoo, and the name is used only for Symbol.
  Expr e = kind == SymKind::Pi ? sym_pi() : kind == SymKind::Symbol ? sym_symbol(name) : sym_zoo();
  return sym_value_new(std::move(e));
}

TEST(PyEngineData, FloatText) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {-0.0, "0.0"},
      {0.0, "0.0"},
      {100.0, "100.0"},
      {1e-5, "0.00001"},
      {1e-6, "1e-6"},
      {1e-7, "1e-7"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1.5e17, "1.5e17"},
      {0.1, "0.1"},
      {12.34, "12.34"},
      {0.05, "0.05"},
      {-2.5, "-2.5"},
      {1.5e300, "1.5e300"},
      {1.2345e-300, "1.2345e-300"},
      {5e-324, "5e-324"},
      {-1.7976931348623157e308, "-1.7976931348623157e308"},
      {123456789012345.6, "123456789012345.6"},
      {1.2345678e-5, "0.000012345678"},
  };
  // Fixed notation is used for decimal exponents -5 through 15, with ".0" added when no fraction
  // remains. Outside that range the shortest digits are written with a bare exponent, no "+" and
  // no leading zeros. For example, 1e-5 (exponent -5) gives "0.00001", 1e-6 gives "1e-6", 1e15
  // stays fixed and 1e16 gives "1e16". Negative zero loses its sign.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(json_write(value_float_json(c.x)), c.text);
  }
  // Non-finite doubles have no JSON number, so they become null.
  EXPECT_TRUE(value_float_json(INFINITY).is_null());
  EXPECT_TRUE(value_float_json(-INFINITY).is_null());
  EXPECT_TRUE(value_float_json(NAN).is_null());
}

// The engine's results and the values written as the runtime prints them take two texts of one
// double: the JSON float text without a sign on zero, and Python's repr.
TEST(PyEngineData, ResultTextAndReprText) {
  // The repr column follows Python's float repr: a signed exponent of at least two digits
  // ("1e-05", "1e+16") and a kept sign on -0.0. Both columns still write null for non-finite
  // values.
  struct Case {
    double x;
    const char* result;
    const char* repr;
  } cases[] = {
      {1e16, "1e16", "1e+16"},
      {1e15, "1000000000000000.0", "1000000000000000.0"},
      {-0.0, "0.0", "-0.0"},
      {0.1, "0.1", "0.1"},
      {5e-324, "5e-324", "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308", "1.7976931348623157e+308"},
      {1e-5, "0.00001", "1e-05"},
      {1e-7, "1e-7", "1e-07"},
      {-INFINITY, "null", "null"},
      {NAN, "null", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.repr);
    EXPECT_EQ(json_write(value_float_json(c.x)), c.result);
    EXPECT_EQ(json_write(json_float_repr(c.x)), c.repr);
  }
}

// The layout rules over CPython's shortest digits (repr), for doubles of every magnitude.
TEST(PyEngineData, FloatTextMatchesCPythonDigits) {
  // The fixed seed makes the sample repeat from run to run. Random 64-bit patterns reach every
  // magnitude and are redrawn until finite.
  std::mt19937_64 rng(20240613);
  std::vector<double> xs;
  for (int i = 0; i < 4000; ++i) {
    double x;
    do x = std::bit_cast<double>(rng());
    while (!std::isfinite(x));
    xs.push_back(x);
  }
  // Adds short mantissas of both signs at each exponent from -8 to 18, dense around the switches
  // between fixed and exponent form at -5 and 15.
  std::uniform_real_distribution<double> mant(1.0, 10.0);
  for (int e = -8; e <= 18; ++e) {
    for (int k = 0; k < 40; ++k)
      xs.push_back((k % 2 ? -1 : 1) * std::round(mant(rng) * 1000) / 1000 * std::pow(10.0, e));
  }
  std::string input;
  // Each double is sent as its bit pattern in decimal, so the Python side rebuilds exactly the
  // same value with struct.
  for (double x : xs) input += std::to_string(std::bit_cast<std::uint64_t>(x)) + "\n";
  // The script takes Python's repr digits through Decimal, strips trailing zeros and finds the
  // decimal exponent e of the first digit. It then applies the same layout: "0.0" for zero, fixed
  // form for e in -5..15, and otherwise digits plus "e" and e.
  const char* script = R"PY(
import struct, sys
from decimal import Decimal
for line in sys.stdin:
    x = struct.unpack('<d', struct.pack('<Q', int(line)))[0] + 0.0
    d = Decimal(repr(x))
    sign, digits, exp = d.as_tuple()
    digits = list(digits)
    while len(digits) > 1 and digits[-1] == 0:
        digits.pop(); exp += 1
    e = exp + len(digits) - 1
    if x == 0:
        text = '0.0'
    elif -5 <= e <= 15:
        text = format(d, 'f')
        if '.' not in text:
            text += '.0'
        elif text.endswith('0') and e >= len(digits) - 1:
            text = text.rstrip('0') + '0'
    else:
        ds = ''.join(map(str, digits))
        text = ('-' if sign else '') + ds[0] + ('.' + ds[1:] if len(ds) > 1 else '') + 'e' + str(e)
    print(text)
)PY";
  std::vector<std::string> expected;
  // The script must exit with 0 and print one line per input, so expected[i] pairs with xs[i].
  ASSERT_EQ(python_run(script, input, [&](std::string_view l) { expected.emplace_back(l); }), 0);
  ASSERT_EQ(expected.size(), xs.size());
  int mismatches = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    std::string ours = json_write(value_float_json(xs[i]));
    // Only the first ten mismatches are reported in detail, but the count covers all of them.
    if (ours != expected[i] && ++mismatches <= 10)
      ADD_FAILURE() << fmt_float_repr(xs[i]) << ": " << ours << " vs " << expected[i];
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(PyEngineData, ValueToJson) {
  // The body has 53-bit precision and is set with round-to-nearest, so it holds the double
  // exactly.
  auto mpf = [](double x) {
    auto* body = new MpfBody(53);
    mpfr_set_d(body->v, x, MPFR_RNDN);
    return Value::from_body(ValueKind::Mpf, body);
  };
  // Notable rows: an integer beyond the text limit becomes null. A complex becomes a re/im object,
  // a fraction a float, and a tuple or set an array. Dict keys become text, so 1 and "1" collide
  // and the later value "b" wins at the earlier position. A tuple key is written as its repr, and
  // functions become null. Pi becomes its float, while a symbol and zoo become strings.
  struct Case {
    const char* what;
    Value v;
    const char* json;
  } cases[] = {
      {"None", Value::none(), "null"},
      {"True", Value::from_bool(true), "true"},
      {"Int", Value::from_int(-42), "-42"},
      {"BigInt 2**70", big("1180591620717411303424"), "1180591620717411303424"},
      {"BigInt past the text limit", big(("1" + std::string(4300, '0')).c_str()), "null"},
      {"Float", Value::from_float(1e-5), "0.00001"},
      {"Float inf", Value::from_float(INFINITY), "null"},
      {"Complex", Value::from_complex(1.0, 2.0), R"({"re":1.0,"im":2.0})"},
      {"Complex with NaN", Value::from_complex(-0.0, NAN), R"({"re":0.0,"im":null})"},
      {"Fraction 1/3", py_fraction_new(mpq_class(1, 3)), "0.3333333333333333"},
      {"Str", py_str_new("a\"é"), R"("a\"é")"},
      {"Tuple", py_tuple_new({Value::from_int(1), py_str_new("a")}), R"([1,"a"])"},
      {"List", py_list_new({Value::from_float(0.5), py_list_new({})}), "[0.5,[]]"},
      {"empty Set", py_set_from_distinct({}), "[]"},
      {"Dict with equal names",
       py_dict_new({{Value::from_int(1), py_str_new("a")},
                    {py_str_new("x"), Value::none()},
                    {py_str_new("1"), py_str_new("b")}}),
       R"({"1":"b","x":null})"},
      {"Dict with a tuple key", py_dict_new({{py_tuple_new({Value::from_int(1)}), Value::from_int(2)}}),
       R"J({"(1,)":2})J"},
      {"Function", py_function_new([](std::span<const Value>) -> PyResult { return Value::none(); }), "null"},
      {"pi", expr_value(SymKind::Pi), "3.141592653589793"},
      {"symbol", expr_value(SymKind::Symbol, "x"), R"("x")"},
      {"zoo", expr_value(SymKind::ComplexInfinity), R"("zoo")"},
      {"Mpf", mpf(0.25), "0.25"},
      {"Mpf nan", mpf(NAN), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(json_of(c.v), c.json);
  }
  Poly p;
  p.gen = std::make_shared<const std::string>("x");
  p.coeffs = {mpq_class(1), mpq_class(2)};
  // A polynomial has no plain JSON form. The expected string is the symbolic repr of the same
  // polynomial as an expression.
  Value poly = Value::from_body(ValueKind::Poly, new PolyBody(p));
  Json pj = value_to_json(poly);
  ASSERT_TRUE(pj.is_string());
  EXPECT_EQ(pj.as_string(), sym_repr(poly_as_expr(p)));
}

TEST(PyEngineData, ThroughPyeval) {
  // The same rules hold when values made by the evaluator pass through to_json, including a NaN
  // real part inside a complex and a dict with keys that collide.
  expect_pyeval({
      {"to_json(-0.0)", "'0.0'"},
      {"to_json([1e-5, 1e-6, 1e15, 1e16, 1.5e17])", "'[0.00001,1e-6,1000000000000000.0,1e16,1.5e17]'"},
      {"to_json({1: 'a', '1': 'b', 2: None})", "'{\"1\":\"b\",\"2\":null}'"},
      {"to_json((1, 'a', {2, 3}))", "'[1,\"a\",[2,3]]'"},
      {"to_json([2**70, -42, True])", "'[1180591620717411303424,-42,true]'"},
      {"to_json((1+2j, complex(float('nan'), 0)))", "'[{\"re\":1.0,\"im\":2.0},{\"re\":null,\"im\":0.0}]'"},
      {"to_json([Fraction(1, 3), mpf('0.5'), float('inf')])", "'[0.3333333333333333,0.5,null]'"},
  });
}

// A list that holds itself has no JSON form; the conversion stops at the depth limit.
TEST(PyEngineData, SelfHoldingListEndsInNull) {
  Value list = py_list_new({});
  list.list().items.push_back(list);
  Json j = value_to_json(list);
  std::size_t depth = 0;
  const Json* at = &j;
  // Each level must be a one-item array. The walk counts them until the first non-array.
  while (at->is_array()) {
    ASSERT_EQ(at->items().size(), 1u);
    at = &at->items()[0];
    ++depth;
  }
  EXPECT_TRUE(at->is_null());
  // The cycle ends in null at exactly JSON_MAX_DEPTH levels.
  EXPECT_EQ(depth, JSON_MAX_DEPTH);
  list.list().items.clear();  // breaks the cycle so the list is freed
}

TEST(PyEngineData, ValueFromInput) {
  struct Case {
    const char* what;
    CoercedValue input;
    const char* repr;
  } cases[] = {
      {"Number", CoercedValue::number(101325.0), "101325.0"},
      {"Integer", CoercedValue::integer(-7), "-7"},
      {"Text", CoercedValue::text("cyclonic"), "'cyclonic'"},
      {"Bool", CoercedValue::boolean(false), "False"},
      {"Vector", CoercedValue::vector({1.0, 2.5}), "[1.0, 2.5]"},
      {"empty Vector", CoercedValue::vector({}), "[]"},
      {"Matrix", CoercedValue::matrix({{1, 2}, {3, 4}}), "[[1.0, 2.0], [3.0, 4.0]]"},
      {"weighted Edges", CoercedValue::edges({{"A", "B", 4.0}, {"B", "C", 2.0}}), "[('A', 'B', 4.0), ('B', 'C', 2.0)]"},
      {"Edges", CoercedValue::edges({{"A", "B", std::nullopt}}), "[('A', 'B')]"},
  };
  // Numbers, vector and matrix entries become floats ("1.0"), while integers stay ints. Edges
  // become tuples, with a third item only when a weight is present.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Value v = value_from_input(c.input);
    EXPECT_EQ(py_repr(v), c.repr);
    // A freshly built shared body must have exactly one reference, the one held by v.
    if (v.is_shared()) {
      EXPECT_EQ(v.body()->refs, 1u);
    }
  }
  EXPECT_EQ(CoercedValue::integer(3).tag(), CoercedTag::Integer);
  EXPECT_EQ(CoercedValue::edges({}).tag(), CoercedTag::Edges);
}

}  // namespace
