// Driver-only calls of symbolic algebra. Nothing in the program makes the first expression or
// polynomial, so the driver gives the tests their constructors:
//   Symbol('x')               the symbol x
//   Poly(e, 'x')              the polynomial in x of e (an expression or a number; the generator
//                             as a text or a symbol), its coefficients rational
//   sym.S(v)                  a number as an expression (sym.S(8) ** Fraction(1, 2) is 2*sqrt(2))
//   sym.pi, sym.E, sym.zoo, sym.nan
//   sym.sin(e) ... sym.Abs(e) an elementary function, through the canonical builder
//   sym.poly_irrational(e, 'x')
//                             the polynomial in x whose coefficients (any expressions free of x)
//                             are kept as expressions; its rational coefficients stand in its
//                             coefficient vector, the others as 0
#include <string>

#include "py/symbolic.h"
#include "pyeval.h"
#include "pysym/sym.h"

namespace {

PyevalOutcome driver(std::string message) { return PyevalDriverError{std::move(message)}; }

std::optional<std::string> generator_name(const Value& v) {
  if (v.is(ValueKind::Str)) return std::string(v.str());
  if (v.is(ValueKind::Expr) && v.as<ExprBody>().e.is(SymKind::Symbol)) return std::string(v.as<ExprBody>().e.name());
  return std::nullopt;
}

PyevalOutcome make_symbol(std::span<const Value> a) {
  if (!a[0].is(ValueKind::Str) || a[0].str().empty()) return driver("Symbol() takes a non-empty text");
  return PyResult(sym_value_new(sym_symbol(a[0].str())));
}

PyevalOutcome make_poly(std::span<const Value> a) {
  auto name = generator_name(a[1]);
  if (!name) return driver("Poly() takes the generator as a text or a symbol");
  sym_limit_clear();
  auto p = poly_from_value(std::make_shared<const std::string>(*name), a[0]);
  if (std::optional<PyError> limit = sym_limit_error()) return PyResult(std::move(*limit));
  if (!p) return driver("Poly() needs a polynomial in " + *name + " with rational coefficients");
  return PyResult(poly_value_new(std::move(*p)));
}

PyevalOutcome make_irrational_poly(std::span<const Value> a) {
  auto name = generator_name(a[1]);
  if (!name) return driver("sym.poly_irrational() takes the generator as a text or a symbol");
  PyOr<Expr> e = sym_as_expr(a[0]);
  if (!e.ok()) return PyResult(e.take_error());
  sym_limit_clear();
  auto c = sym_poly_coeffs(e.value(), *name);
  if (std::optional<PyError> limit = sym_limit_error()) return PyResult(std::move(*limit));
  if (!c) return driver("sym.poly_irrational() needs a polynomial in " + *name);
  PolyCoeffs rational;
  for (const Expr& k : *c) rational.push_back(k.is(SymKind::Rational) ? k.rational() : mpq_class(0));
  Poly p = poly_new(std::move(rational), std::make_shared<const std::string>(*name));
  p.expr_coeffs = std::make_shared<const std::vector<Expr>>(std::move(*c));
  return PyResult(poly_value_new(std::move(p)));
}

PyevalOutcome as_expression(std::span<const Value> a) {
  PyOr<Expr> e = sym_as_expr(a[0]);
  if (!e.ok()) return PyResult(e.take_error());
  return PyResult(sym_value_new(e.take()));
}

PyevalOutcome constant(Expr e) { return PyResult(sym_value_new(std::move(e))); }

// sym.<function>(e): the canonical application, the limit mark turned into the runtime's error.
template <ExprFunc F>
PyevalOutcome apply(std::span<const Value> a) {
  PyOr<Expr> e = sym_as_expr(a[0]);
  if (!e.ok()) return PyResult(e.take_error());
  sym_limit_clear();
  Expr r = sym_apply_func(F, e.take());
  if (std::optional<PyError> limit = sym_limit_error()) return PyResult(std::move(*limit));
  return PyResult(sym_value_new(std::move(r)));
}

const PyevalRegistrar sym_calls({
    {"Symbol", 1, 1, make_symbol},
    {"Poly", 2, 2, make_poly},
    {"sym.poly_irrational", 2, 2, make_irrational_poly},
    {"sym.S", 1, 1, as_expression},
    {"sym.pi", 0, 0, [](std::span<const Value>) { return constant(sym_pi()); }},
    {"sym.E", 0, 0, [](std::span<const Value>) { return constant(sym_e()); }},
    {"sym.zoo", 0, 0, [](std::span<const Value>) { return constant(sym_zoo()); }},
    {"sym.nan", 0, 0, [](std::span<const Value>) { return constant(sym_nan()); }},
    {"sym.sin", 1, 1, apply<ExprFunc::Sin>},
    {"sym.cos", 1, 1, apply<ExprFunc::Cos>},
    {"sym.tan", 1, 1, apply<ExprFunc::Tan>},
    {"sym.sec", 1, 1, apply<ExprFunc::Sec>},
    {"sym.csc", 1, 1, apply<ExprFunc::Csc>},
    {"sym.cot", 1, 1, apply<ExprFunc::Cot>},
    {"sym.asin", 1, 1, apply<ExprFunc::Asin>},
    {"sym.acos", 1, 1, apply<ExprFunc::Acos>},
    {"sym.atan", 1, 1, apply<ExprFunc::Atan>},
    {"sym.sinh", 1, 1, apply<ExprFunc::Sinh>},
    {"sym.cosh", 1, 1, apply<ExprFunc::Cosh>},
    {"sym.tanh", 1, 1, apply<ExprFunc::Tanh>},
    {"sym.exp", 1, 1, apply<ExprFunc::Exp>},
    {"sym.log", 1, 1, apply<ExprFunc::Log>},
    {"sym.Abs", 1, 1, apply<ExprFunc::Abs>},
});

}  // namespace
