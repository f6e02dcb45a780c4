// Symbolic values in the runtime: the operator layer, equality, texts, float(), JSON and methods.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine_data.h"
#include "json.h"
#include "py/compare.h"
#include "py/methods.h"
#include "py/numeric.h"
#include "py/symbolic.h"
#include "py/text.h"
#include "pysym/sym.h"
#include "support/sym_parse.h"

namespace {

Value sym(const char* name) { return sym_value_new(sym_symbol(name)); }
Value frac(long n, long d) { return py_fraction_new(mpq_class(n, d)); }

// The binary operator through the symbolic layer, which must handle it.
PyResult op(const Value& a, std::string_view o, const Value& b) {
  // sym_binop returns an empty LayerResult when the layer declines the operands. op turns that
  // into an "other" error, so a declined row shows up as a mismatch in the printed text rather
  // than an empty result being unwrapped.
  LayerResult r = sym_binop(a, b, o);
  if (!r) return py_err_other("not handled");
  return std::move(*r);
}
// ok unwraps a result. On failure it records the error message as a test failure and returns a
// default Value, so the rest of the test still runs.
Value ok(PyResult r) {
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
  return r.ok() ? r.take() : Value();
}
// repr renders a result as one comparable line. A failure gives the error kind name and message,
// such as "Type: unsupported operand for +". A success gives the type name and Python repr, such
// as "Expr x + 1".
std::string repr(const PyResult& r) {
  if (!r.ok()) return std::string(py_error_kind_name(r.error().kind)) + ": " + r.error().message;
  return std::string(py_type_name(r.value().kind())) + " " + py_repr(r.value());
}

// The polynomial in x of an expression value (the driver's Poly(expr, 'x')).
Value poly(const Value& e, const char* gen = "x") {
  // The generator name is held in a shared string. The test expects the conversion to succeed, so
  // callers pass only expressions that are polynomial in that generator.
  auto p = poly_from_value(std::make_shared<const std::string>(gen), e);
  EXPECT_TRUE(p.has_value());
  return poly_value_new(std::move(*p));
}

// One operator row: the left operand, the operator text, the right operand, and the repr line
// expected from op.
struct OpCase {
  Value a;
  const char* o;
  Value b;
  const char* shown;
};

void expect_ops(const std::vector<OpCase>& cases) {
  for (const auto& c : cases) {
    // Labels each failure with its operands and operator, so the failing row of a table can be
    // found.
    SCOPED_TRACE(std::string(py_repr(c.a)) + " " + c.o + " " + py_repr(c.b));
    EXPECT_EQ(repr(op(c.a, c.o, c.b)), c.shown);
  }
}

class SymLayer : public ::testing::Test {
 protected:
  // Members initialise in declaration order: x1 is built from x, and px1 from x1. Reordering these
  // fields would read values before they are built.
  Value x = sym("x"), y = sym("y");
  Value x1 = ok(op(x, "+", Value::from_int(1)));  // x + 1
  Value px1 = poly(x1);                           // P(x + 1)
  // Calls a named method and requires it to succeed.
  Value method(const Value& v, const char* name, std::vector<Value> args = {}) {
    return ok(call_method(v, name, args));
  }
};

TEST_F(SymLayer, NumbersThroughTheLayer) {
  // Division by an exact or a float zero gives zoo. A float folds to an exact rational, so 0.5
  // becomes 1/2, and True counts as 1. A str, a NaN, a complex or a list operand is taken by the
  // layer but rejected with a Type error.
  expect_ops({
      {x, "+", Value::from_int(0), "Expr x"},
      {x, "-", x, "Expr 0"},
      {Value::from_int(2), "*", x, "Expr 2*x"},
      {x, "/", Value::from_int(0), "Expr zoo"},
      {x, "/", Value::from_float(0.0), "Expr zoo"},
      {ok(op(x, "-", x)), "/", Value::from_int(0), "Expr zoo"},
      {x, "+", Value::from_float(0.5), "Expr x + 1/2"},
      {x, "*", frac(2, 3), "Expr 2*x/3"},
      {x, "**", Value::from_bool(true), "Expr x"},
      {x, "+", py_int_from_big(mpz_class("100000000000000000000")), "Expr x + 100000000000000000000"},
      {Value::from_int(2), "**", x, "Expr 2**x"},
      {x, "+", py_str_new("a"), "Type: unsupported operand for +"},
      {x, "*", Value::from_float(NAN), "Type: unsupported operand for *"},
      {x, "-", Value::from_complex(1, 2), "Type: unsupported operand for -"},
      {x, "**", py_list_new({}), "Type: unsupported operand for **"},
  });
  // Two plain ints carry no symbolic value, so the layer declines instead of computing 3.
  EXPECT_FALSE(sym_binop(Value::from_int(1), Value::from_int(2), "+"));
}

TEST_F(SymLayer, PolynomialRoad) {
  // The Poly of y in generator y shows that Polys in different generators combine only as an Expr.
  Value py = poly(y, "y");
  // Small non-negative integer exponents, including 2.0 and True, keep the Poly kind. Exponent
  // 513, a negative or fractional exponent, or a Poly used as the exponent fall back to Expr. So
  // do adding a foreign symbol and dividing. Non-expression operands fail with "cannot use ... as
  // an expression", which differs from the Expr layer's message.
  expect_ops({
      {px1, "**", Value::from_int(2), "Poly Poly(x**2 + 2*x + 1, x, domain='QQ')"},
      {px1, "**", Value::from_float(2.0), "Poly Poly(x**2 + 2*x + 1, x, domain='QQ')"},
      {px1, "**", Value::from_bool(true), "Poly Poly(x + 1, x, domain='QQ')"},
      {px1, "**", Value::from_int(0), "Poly Poly(1, x, domain='QQ')"},
      {px1, "**", Value::from_int(513), "Expr (x + 1)**513"},
      {px1, "**", Value::from_int(-1), "Expr 1/(x + 1)"},
      {px1, "**", frac(1, 2), "Expr sqrt(x + 1)"},
      {Value::from_int(2), "**", px1, "Expr 2**(x + 1)"},
      {px1, "+", x, "Poly Poly(2*x + 1, x, domain='QQ')"},
      {px1, "+", y, "Expr x + y + 1"},
      {px1, "*", Value::from_int(0), "Poly Poly(0, x, domain='QQ')"},
      {px1, "-", px1, "Poly Poly(0, x, domain='QQ')"},
      {px1, "/", Value::from_int(2), "Expr x/2 + 1/2"},
      {poly(x), "+", py, "Expr x + y"},
      {px1, "+", py_str_new("a"), "Type: cannot use str as an expression"},
      {px1, "*", Value::from_float(INFINITY), "Type: cannot use float as an expression"},
      {Value::from_complex(1, 0), "+", px1, "Type: cannot use complex as an expression"},
  });
  // 512 is the largest exponent these rows keep as a Poly (513 gives an Expr). degree confirms the
  // power was really multiplied out.
  Value big = ok(op(px1, "**", Value::from_int(512)));
  EXPECT_EQ(method(big, "degree").as_int(), 512);
}

TEST_F(SymLayer, EqualityTextsAndConversions) {
  // py_eq compares symbolic results with plain numbers by value: 0*x equals int 0 and x - x equals
  // float 0.0. Sums compare equal whatever their operand order.
  EXPECT_TRUE(py_eq(ok(op(x, "*", Value::from_int(0))), Value::from_int(0)));
  EXPECT_TRUE(py_eq(ok(op(x, "-", x)), Value::from_float(0.0)));
  EXPECT_TRUE(py_eq(ok(op(x, "+", y)), ok(op(y, "+", x))));
  EXPECT_FALSE(py_eq(x, y));
  // A Poly equals a Poly built from the reordered sum, but not the Expr with the same terms, so
  // equality keeps the two kinds apart.
  EXPECT_TRUE(py_eq(px1, poly(ok(op(Value::from_int(1), "+", x)))));
  EXPECT_FALSE(py_eq(px1, x1));
  EXPECT_EQ(py_repr(px1), "Poly(x + 1, x, domain='QQ')");
  // Truthiness follows zero: the zero Expr and the zero Poly are false, and a symbol is true.
  EXPECT_FALSE(py_truthy(ok(op(x, "-", x))));
  EXPECT_TRUE(py_truthy(x));
  EXPECT_FALSE(py_truthy(ok(op(px1, "-", px1))));

  Value pi = sym_value_new(sym_pi());
  // float() of pi gives the nearest double. A free symbol has no numeric value and fails with a
  // Type error.
  EXPECT_EQ(py_to_float(pi).value(), 3.141592653589793);
  PyOr<double> fx = py_to_float(x);
  ASSERT_FALSE(fx.ok());
  EXPECT_EQ(fx.error(), py_err_type("Cannot convert expression to float"));
  // JSON writes a numeric constant as a number. Other symbolic values, Polys and zoo included, are
  // written as the string of their printed expression.
  EXPECT_EQ(json_write(value_to_json(pi)), "3.141592653589793");
  EXPECT_EQ(json_write(value_to_json(x1)), "\"x + 1\"");
  EXPECT_EQ(json_write(value_to_json(px1)), "\"x + 1\"");
  EXPECT_EQ(json_write(value_to_json(sym_value_new(sym_zoo()))), "\"zoo\"");
  // Negation of both kinds keeps the value's kind.
  EXPECT_EQ(sym_repr(sym_neg(sym_clone(x1.as<ExprBody>().e))), "-x - 1");
  EXPECT_EQ(sym_repr(poly_as_expr(poly_neg(px1.as<PolyBody>().p))), "-x - 1");
}

TEST_F(SymLayer, ExprMethods) {
  // x**2 is the integrand of most rows.
  Value x2 = ok(op(x, "**", Value::from_int(2)));
  struct Case {
    Value receiver;
    const char* name;
    std::vector<Value> args;
    const char* shown;
  };
  // A tuple (var, a, b) gives a definite integral, while a str or a symbol gives an indefinite
  // one; a symbol absent from the integrand becomes a constant factor. A wrong shape (an int, a
  // two-item tuple, a list) is a Type error, while a non-polynomial integrand is Unsupported.
  // Bounds may be symbols or Polys: with upper bound x + 1, the result is (x + 1)**3/3 expanded.
  // Method names are case-sensitive.
  const std::vector<Case> cases = {
      {x2, "integrate", {py_tuple_new({x, Value::from_int(0), Value::from_int(1)})}, "Expr 1/3"},
      {x2, "integrate", {py_tuple_new({x, Value::from_int(0), Value::from_int(3)})}, "Expr 9"},
      {x2, "integrate", {py_str_new("x")}, "Expr x**3/3"},
      {x2, "integrate", {x}, "Expr x**3/3"},
      {x2, "integrate", {y}, "Expr y*x**2"},
      {x2, "integrate", {}, "Unsupported: integrate without a variable"},
      {x2, "integrate", {Value::from_int(3)}, "Type: a variable is expected"},
      {x2, "integrate", {py_tuple_new({x, Value::from_int(0)})}, "Type: a variable is expected"},
      {x2, "integrate", {py_list_new({x, Value::from_int(0), Value::from_int(3)})}, "Type: a variable is expected"},
      {x2,
       "integrate",
       {py_tuple_new({x, py_str_new("a"), Value::from_int(3)})},
       "Type: cannot use str as an expression"},
      {x2, "integrate", {py_tuple_new({x, Value::from_int(0), y})}, "Expr y**3/3"},
      {x2, "integrate", {py_tuple_new({x, Value::from_int(0), px1})}, "Expr x**3/3 + x**2 + x + 1/3"},
      {ok(op(Value::from_int(1), "/", x)), "integrate", {x}, "Unsupported: integrate of a non-polynomial"},
      {x2, "expand", {}, "Expr x**2"},
      {ok(op(x1, "**", Value::from_int(2))), "expand", {}, "Expr x**2 + 2*x + 1"},
      {x1, "as_expr", {}, "Expr x + 1"},
      {sym_value_new(sym_pi()), "evalf", {}, "float 3.141592653589793"},
      {x, "evalf", {}, "float nan"},
      {sym_value_new(sym_zoo()), "evalf", {}, "float nan"},
      {sym_value_new(sym_apply_func(ExprFunc::Asin, sym_integer(2))), "evalf", {}, "complex (nan+nanj)"},
      {x, "Expand", {}, "Unsupported: expression method .Expand"},
      {x, "simplify", {}, "Unsupported: expression method .simplify"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(py_repr(c.receiver)) + "." + c.name);
    EXPECT_EQ(repr(call_method(c.receiver, c.name, c.args)), c.shown);
  }
}

TEST_F(SymLayer, PolyMethods) {
  // p is 2*(x + 1)**2, which becomes the Poly 2x**2 + 4x + 2. q is x**2*(x - 1).
  Value two = Value::from_int(2);
  // 2x**2 + 4x + 2 and x**3 - x**2
  Value p = poly(ok(op(two, "*", ok(op(x1, "**", two)))));
  Value q = poly(ok(op(ok(op(x, "**", Value::from_int(3))), "-", ok(op(x, "**", two)))));
  // The zero Poly, reached by subtraction, exercises each method's empty case.
  Value zero = ok(op(px1, "-", px1));
  struct Case {
    Value receiver;
    const char* name;
    const char* shown;
  };
  // The degree of zero is float -inf, not an int. sqf_list gives the content, then (factor,
  // multiplicity) pairs: q gives (1, [(x - 1, 1), (x, 2)]) and zero gives (0, []). all_coeffs puts
  // the leading coefficient first, and the zero Poly gives [0].
  const std::vector<Case> cases = {
      {p, "monic", "Poly Poly(x**2 + 2*x + 1, x, domain='QQ')"},
      {p, "degree", "int 2"},
      {zero, "degree", "float -inf"},
      {p, "as_expr", "Expr 2*x**2 + 4*x + 2"},
      {q, "sqf_part", "Poly Poly(x**2 - x, x, domain='QQ')"},
      {p, "sqf_list", "tuple (2, [(Poly(x + 1, x, domain='QQ'), 2)])"},
      {q, "sqf_list", "tuple (1, [(Poly(x - 1, x, domain='QQ'), 1), (Poly(x, x, domain='QQ'), 2)])"},
      {zero, "sqf_list", "tuple (0, [])"},
      {p, "integrate", "Poly Poly(2*x**3/3 + 2*x**2 + 2*x, x, domain='QQ')"},
      {p, "all_coeffs", "list [2, 4, 2]"},
      {zero, "all_coeffs", "list [0]"},
      {p, "roots", "Unsupported: polynomial method .roots"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(py_repr(c.receiver)) + "." + c.name);
    EXPECT_EQ(repr(call_method(c.receiver, c.name, {})), c.shown);
  }
  // integrate ignores its argument and works in the polynomial's own generator.
  EXPECT_EQ(repr(call_method(p, "integrate", std::vector<Value>{y})), repr(call_method(p, "integrate", {})));
  // The Tuple's content is an Expr value and the factor list's items are Polys.
  Value s = method(q, "sqf_list");
  // items[0] is the content; items[1] is the pair list, whose second pair holds the factor x at
  // position 0.
  EXPECT_TRUE(s.tuple().items[0].is(ValueKind::Expr));
  EXPECT_TRUE(s.tuple().items[1].list().items[1].tuple().items[0].is(ValueKind::Poly));
}

TEST_F(SymLayer, IrrationalPolyMethods) {
  // A Poly built by hand with expression coefficients. The shown results follow expr_coeffs, not
  // the rational coeffs {1}. The list runs from the constant term upward, so {0, sqrt(2), pi} is
  // pi*x**2 + sqrt(2)*x, and all_coeffs reverses it.
  Poly p;
  p.gen = std::make_shared<const std::string>("x");
  p.coeffs = {mpq_class(1)};
  p.expr_coeffs = std::make_shared<const std::vector<Expr>>(
      std::vector<Expr>{sym_integer(0), sym_pow(sym_integer(2), sym_rational(mpq_class(1, 2))), sym_pi()});
  Value v = poly_value_new(std::move(p));
  EXPECT_EQ(repr(call_method(v, "degree", {})), "int 2");
  EXPECT_EQ(repr(call_method(v, "as_expr", {})), "Expr pi*x**2 + x*sqrt(2)");
  EXPECT_EQ(repr(call_method(v, "all_coeffs", {})), "list [pi, sqrt(2), 0]");
  // monic is refused for a Poly whose coefficients are expressions.
  EXPECT_EQ(repr(call_method(v, "monic", {})),
            "Unsupported: method .monic of a polynomial with irrational coefficients");
}

TEST_F(SymLayer, SizeLimitsFailWithTheRuntimeLimit) {
  // Every size failure below shares this one message.
  const std::string limit = "Unsupported: an integer beyond 64 bits";
  Value two = Value::from_int(2), three = sym_value_new(sym_integer(3));
  // 3**(2**62) and 3**4194305 fail, while 2**4194304 succeeds and stays an Expr; together these
  // rows pin where the limit falls.
  EXPECT_EQ(repr(op(three, "**", py_int_from_big(mpz_class(1) << 62))), limit);
  EXPECT_EQ(repr(op(three, "**", Value::from_int(4194305))), limit);
  PyResult at_limit = op(sym_value_new(sym_integer(2)), "**", Value::from_int(4194304));
  ASSERT_TRUE(at_limit.ok());
  EXPECT_TRUE(at_limit.value().is(ValueKind::Expr));
  // The square root of an integer past the search limit.
  Value huge = sym_value_new(sym_integer(mpz_class(1) << 70000));
  EXPECT_EQ(repr(op(ok(op(huge, "+", Value::from_int(1))), "**", frac(1, 2))), limit);
  // 7**(2**40 + 1/2): the whole part of the exponent is a huge exact power.
  Value e = py_fraction_new(mpq_class((mpz_class(1) << 41) + 1, 2));
  EXPECT_EQ(repr(op(sym_value_new(sym_integer(7)), "**", e)), limit);
  // Expanding or converting multiplies out a power whose numbers are past the limit.
  Value wide = ok(op(ok(op(ok(op(x, "*", huge)), "+", Value::from_int(1))), "**", Value::from_int(64)));
  EXPECT_EQ(repr(call_method(wide, "expand", {})), limit);
  // On the Poly road the power is multiplied out at once, so it fails during the operation itself.
  EXPECT_EQ(repr(op(poly(ok(op(x, "*", huge))), "**", Value::from_int(100))), limit);
  // Multiplying out past the bound on the factors of its products (millions of products, under
  // functions and a reciprocal); the integral expands first and stops the same way.
  Value vast = sym_value_new(sym_parse("tan(1/tan((x + y + pi + E + 1)**16*(x*y - x + E*x - pi - 2)**16))"));
  EXPECT_EQ(repr(call_method(vast, "expand", {})), limit);
  EXPECT_EQ(repr(call_method(vast, "integrate", std::vector<Value>{x})), limit);
  // A polynomial road whose coefficient list nests past its bounds.
  Value nested = sym_value_new(sym_parse("(y + x + x**2)**128"));
  // Adding to a Poly tries the polynomial road, which must build the coefficient list of nested.
  EXPECT_EQ(repr(op(poly(x1), "+", nested)), limit);
  // The mark does not outlive the failed operation.
  EXPECT_EQ(repr(op(x, "+", two)), "Expr x + 2");
}

// The layer takes the operator as an enumeration: an operator it does not take, or a text that
// names no operator, is not handled (it is never computed as some other operator).
TEST_F(SymLayer, OperatorsItDoesNotTakeAreNotHandled) {
  Value two = Value::from_int(2);
  // Mod, the comparisons, Neg and Abs are declined as binary operators for both Expr and Poly
  // operands.
  for (PyOp o : {PyOp::Mod, PyOp::Lt, PyOp::Le, PyOp::Neg, PyOp::Abs}) {
    SCOPED_TRACE(py_op_text(o));
    EXPECT_FALSE(sym_binop(x, two, o));
    EXPECT_FALSE(sym_binop(px1, two, o));
  }
  // The text must match an operator exactly: "**2" and the empty text are declined like unknown
  // operators.
  for (const char* text : {"^", "", "//", "%", "pow", "**2"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(sym_binop(x, two, text));
  }
  // The enumeration and its text form give the same result.
  EXPECT_EQ(repr(*sym_binop(x, two, PyOp::Pow)), "Expr x**2");
  EXPECT_EQ(repr(*sym_binop(x, two, "**")), "Expr x**2");
  // Unary minus goes through the layer; abs is not the layer's.
  EXPECT_EQ(repr(*sym_unop(x1, PyOp::Neg)), "Expr -x - 1");
  EXPECT_EQ(repr(*sym_unop(px1, PyOp::Neg)), "Poly Poly(-x - 1, x, domain='QQ')");
  EXPECT_FALSE(sym_unop(x1, PyOp::Abs));
  // sym_unop declines a plain int, leaving it to the runtime.
  EXPECT_FALSE(sym_unop(two, PyOp::Neg));
  // py_neg reaches the layer for an Expr, while py_abs falls through to the runtime's Type error.
  EXPECT_EQ(repr(py_neg(x1)), "Expr -x - 1");
  EXPECT_EQ(repr(py_abs(x1)), "Type: unsupported operand for abs");
}

}  // namespace
