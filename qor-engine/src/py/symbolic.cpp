// The runtime's side of symbolic algebra: the Expr and Poly values, the operator layer, the
// conversions between values and expressions or polynomials, and the Expr and Poly methods.
// The kernel (pysym/) knows nothing of values; everything that connects the two is here.
//
// [SECTION] Values and truth
// [SECTION] Conversions
// [SECTION] Operator layer
// [SECTION] Expr methods
// [SECTION] Poly methods
// [SECTION] Method entry
//
// Every entry that builds expressions clears this thread's limit flags first and turns a flag left
// by the kernel into its error (Unsupported "value nested too deeply" or "an integer beyond 64
// bits"), so that no value built past a limit leaves here.
#include "py/symbolic.h"

#include <cmath>

#include "py/numeric.h"
#include "pycore/rational.h"

// [SECTION] Values and truth

Value sym_value_new(Expr e) { return Value::from_body(ValueKind::Expr, new ExprBody(std::move(e))); }

Value poly_value_new(Poly p) { return Value::from_body(ValueKind::Poly, new PolyBody(std::move(p))); }

// Any value whose kind is not Poly is read as an ExprBody, so only Expr and Poly values may be
// passed. A Poly is false exactly when its coefficient list is empty.
bool sym_truthy(const Value& v) {
  if (v.is(ValueKind::Poly)) return !v.as<PolyBody>().p.coeffs.empty();
  return !sym_is_zero(v.as<ExprBody>().e);
}

namespace {

// Neither accessor checks the kind; the caller must already know it.
const Expr& expr_of(const Value& v) { return v.as<ExprBody>().e; }
const Poly& poly_of(const Value& v) { return v.as<PolyBody>().p; }

// Runs a building operation with the size-limit mark cleared before and checked after.
template <class F>
PyResult limited(F&& build) {
  // Clearing first keeps a flag left by an earlier entry from failing this one.
  sym_limit_clear();
  PyResult r = build();
  // A limit flag replaces even a successful result, so a value built past a limit never leaves the
  // entry.
  if (std::optional<PyError> limit = sym_limit_error()) return std::move(*limit);
  return r;
}

}  // namespace

// [SECTION] Conversions

std::optional<Expr> py_to_expr(const Value& v) {
  // An Expr is cloned, so the returned tree is independent of the value's body.
  if (v.is(ValueKind::Expr)) return sym_clone(v.as<ExprBody>().e);
  std::optional<mpq_class> q;
  if (v.is(ValueKind::Float)) {
    PyOr<mpq_class> r = py_float_ratio(v.as_float());
    // A Float that py_float_ratio rejects gives nothing rather than an error.
    if (!r.ok()) return std::nullopt;
    q = r.take();
  } else {
    q = py_to_rational(v);
    if (!q) return std::nullopt;
  }
  return sym_rational(std::move(*q));
}

PyOr<Expr> sym_as_expr(const Value& v) {
  // The Poly check comes first because py_to_expr does not accept a Poly.
  if (v.is(ValueKind::Poly)) return poly_as_expr(poly_of(v));
  if (auto e = py_to_expr(v)) return std::move(*e);
  return py_err_type(std::string("cannot use ") + py_type_name(v.kind()) + " as an expression");
}

std::optional<Poly> poly_from_value(const std::shared_ptr<const std::string>& gen, const Value& v) {
  if (v.is(ValueKind::Poly)) {
    const Poly& p = poly_of(v);
    // Generators are compared by their text, not by pointer. A Poly in another generator gives
    // nothing, and the caller then falls back to expressions.
    if (*p.gen != *gen) return std::nullopt;
    return p;
  }
  auto e = py_to_expr(v);
  if (!e) return std::nullopt;
  auto c = sym_poly_coeffs(*e, *gen);
  if (!c) return std::nullopt;
  PolyCoeffs coeffs;
  coeffs.reserve(c->size());
  for (const Expr& x : *c) {
    // One coefficient that is not a Rational rejects the whole value, so every Poly built here has
    // rational coefficients.
    if (!x.is(SymKind::Rational)) return std::nullopt;
    coeffs.push_back(x.rational());
  }
  return poly_new(std::move(coeffs), gen);
}

// [SECTION] Operator layer

namespace {

PyResult expr_binop(Expr a, Expr b, PyOp op) {
  Expr r;
  switch (op) {
    case PyOp::Add:
      r = sym_add2(std::move(a), std::move(b));
      break;
    case PyOp::Sub:
      r = sym_sub(std::move(a), std::move(b));
      break;
    case PyOp::Mul:
      r = sym_mul2(std::move(a), std::move(b));
      break;
    case PyOp::TrueDiv:
      // A zero divisor gives sym_zoo instead of calling sym_div.
      r = sym_is_zero(b) ? sym_zoo() : sym_div(std::move(a), std::move(b));
      break;
    // Only Pow reaches the default, because sym_binop passes just the five operators it takes.
    default:  // PyOp::Pow
      r = sym_pow(std::move(a), std::move(b));
  }
  return sym_value_new(std::move(r));
}

// A whole-number exponent 0..512 for a polynomial power.
std::optional<std::uint32_t> poly_exponent(const Value& v) {
  auto e = py_to_expr(v);
  if (!e || !sym_is_integer(*e)) return std::nullopt;
  const mpz_class& n = e->rational().get_num();
  // The expression is an integer, so its numerator is the whole value. For example, 3 gives 3,
  // while -1 or 513 give nothing and the power is taken as an Expr.
  if (sgn(n) < 0 || mpz_cmp_ui(n.get_mpz_t(), 512) > 0) return std::nullopt;
  return static_cast<std::uint32_t>(n.get_ui());
}

PyResult poly_binop(const Value& a, const Value& b, PyOp op) {
  // The generator comes from a if a is a Poly, otherwise from b; the other operand is converted
  // into that generator.
  const auto& gen = a.is(ValueKind::Poly) ? poly_of(a).gen : poly_of(b).gen;
  if (op == PyOp::Add || op == PyOp::Sub || op == PyOp::Mul) {
    auto pa = poly_from_value(gen, a);
    auto pb = poly_from_value(gen, b);
    if (pa && pb) {
      if (op == PyOp::Add) return poly_value_new(poly_add(*pa, pb->coeffs));
      // Subtraction adds the negated coefficients of the right operand.
      if (op == PyOp::Sub) return poly_value_new(poly_add(*pa, poly_neg(*pb).coeffs));
      return poly_value_new(poly_mul(*pa, pb->coeffs));
    }
  } else if (op == PyOp::Pow && a.is(ValueKind::Poly)) {
    // Only a Poly base with a whole exponent from 0 to 512 stays a Poly. A Poly exponent, or a
    // Poly beside a non-polynomial operand, falls through.
    if (auto n = poly_exponent(b)) return poly_value_new(poly_pow(poly_of(a), *n));
  }
  // In the fallback both operands become expressions, so a Poly divided by 2 yields an Expr.
  // Division never stays polynomial.
  PY_TRY(Expr ea, sym_as_expr(a));
  PY_TRY(Expr eb, sym_as_expr(b));
  return expr_binop(std::move(ea), std::move(eb), op);
}

}  // namespace

LayerResult sym_binop(const Value& a, const Value& b, PyOp op) {
  // TrueDiv is taken here, but poly_binop always answers it through expressions.
  bool taken = op == PyOp::Add || op == PyOp::Sub || op == PyOp::Mul || op == PyOp::TrueDiv || op == PyOp::Pow;
  if (!taken) return std::nullopt;
  bool poly = a.is(ValueKind::Poly) || b.is(ValueKind::Poly);
  if (!poly && !a.is(ValueKind::Expr) && !b.is(ValueKind::Expr)) return std::nullopt;
  return limited([&]() -> PyResult {
    if (poly) return poly_binop(a, b, op);
    auto ea = py_to_expr(a);
    auto eb = py_to_expr(b);
    // Without a Poly, an operand that py_to_expr rejects, such as a Str beside an Expr, fails with
    // the operand error rather than "cannot use".
    if (!ea || !eb) return py_err_operand(op);
    return expr_binop(std::move(*ea), std::move(*eb), op);
  });
}

LayerResult sym_binop(const Value& a, const Value& b, std::string_view op) {
  std::optional<PyOp> o = py_op_from_text(op);
  if (!o) return std::nullopt;
  return sym_binop(a, b, *o);
}

LayerResult sym_unop(const Value& a, PyOp op) {
  if (op != PyOp::Neg) return std::nullopt;
  // Expr negation runs under limited because it builds through the kernel; Poly negation does not.
  if (a.is(ValueKind::Expr)) return limited([&]() -> PyResult { return sym_value_new(sym_neg(sym_clone(expr_of(a)))); });
  if (a.is(ValueKind::Poly)) return PyResult(poly_value_new(poly_neg(poly_of(a))));
  return std::nullopt;
}

// [SECTION] Expr methods

namespace {

PyOr<std::string> variable_name(const Value& v) {
  // A Str names the variable directly; an Expr qualifies only when it is a Symbol.
  if (v.is(ValueKind::Str)) return std::string(v.str());
  if (v.is(ValueKind::Expr) && expr_of(v).is(SymKind::Symbol)) return std::string(expr_of(v).name());
  return py_err_type("a variable is expected");
}

PyResult expr_integrate(const Expr& e, std::span<const Value> args) {
  // A tuple of any length other than 3 is treated as the variable, so variable_name rejects it
  // with Type.
  if (args.empty()) return py_err_unsupported("integrate without a variable");
  const Value& v = args[0];
  // A (var, lo, hi) tuple gives F(hi) + (-F(lo)), expanded, where F is the antiderivative. If F is
  // x**2/2 and the tuple is (x, 0, 2), the result is 2 + 0 = 2.
  if (v.is(ValueKind::Tuple) && v.tuple().items.size() == 3) {
    const auto& items = v.tuple().items;
    PY_TRY(std::string var, variable_name(items[0]));
    PY_TRY(Expr lo, sym_as_expr(items[1]));
    PY_TRY(Expr hi, sym_as_expr(items[2]));
    PY_TRY(Expr f, sym_integrate(e, var));
    Expr upper = sym_subs(f, var, hi);
    Expr lower = sym_neg(sym_subs(f, var, lo));
    return sym_value_new(sym_expand(sym_add2(std::move(upper), std::move(lower))));
  }
  PY_TRY(std::string var, variable_name(v));
  PY_TRY(Expr f, sym_integrate(e, var));
  return sym_value_new(sym_expand(f));
}

PyResult expr_method(const Expr& e, std::string_view name, std::span<const Value> args) {
  if (name == "evalf") {
    // Evaluation failures do not raise an error. A complex result becomes a complex NaN, and any
    // other failure becomes a float NaN.
    EvalfResult r = sym_evalf(e, SymLookup());
    if (r.ok()) return Value::from_float(r.value);
    if (*r.error == EvalfError::ComplexResult) return Value::from_complex(NAN, NAN);
    return Value::from_float(NAN);
  }
  if (name == "expand") return sym_value_new(sym_expand(e));
  // The method returns the same expression as a new value.
  if (name == "as_expr") return sym_value_new(e);
  if (name == "integrate") return expr_integrate(e, args);
  return py_err_unsupported("expression method ." + std::string(name));
}

// [SECTION] Poly methods

Value coefficient_list(std::vector<Expr> coeffs) {
  std::vector<Value> items;
  items.reserve(coeffs.size());
  for (Expr& c : coeffs) items.push_back(sym_value_new(std::move(c)));
  return py_list_new(std::move(items));
}

PyResult rational_poly_method(const Poly& p, std::string_view name) {
  if (name == "monic") return poly_value_new(poly_monic(p));
  if (name == "degree") {
    // The zero polynomial has degree -inf as a Float. Any other polynomial's degree is the index
    // of its last coefficient.
    if (p.coeffs.empty()) return Value::from_float(-HUGE_VAL);
    return Value::from_int(static_cast<std::int64_t>(p.coeffs.size()) - 1);
  }
  if (name == "as_expr") return sym_value_new(poly_as_expr(p));
  if (name == "sqf_part") return poly_value_new(poly_sqf_part(p));
  if (name == "sqf_list") {
    SqfList s = poly_sqf_list(p);
    std::vector<Value> factors;
    factors.reserve(s.factors.size());
    for (auto& [f, m] : s.factors) {
      // Each factor is paired with its multiplicity as a (Poly, Int) tuple, and the list is
      // preceded by the content as a rational Expr.
      factors.push_back(py_tuple_new({poly_value_new(std::move(f)), Value::from_int(m)}));
    }
    return py_tuple_new({sym_value_new(sym_rational(std::move(s.content))), py_list_new(std::move(factors))});
  }
  if (name == "integrate") return poly_value_new(poly_integrate(p));
  if (name == "all_coeffs") {
    std::vector<Expr> coeffs;
    // The rational coefficients are wrapped as Expr values before being listed.
    for (mpq_class& c : poly_all_coeffs(p)) coeffs.push_back(sym_rational(std::move(c)));
    return coefficient_list(std::move(coeffs));
  }
  return py_err_unsupported("polynomial method ." + std::string(name));
}

PyResult irrational_poly_method(const Poly& p, std::string_view name) {
  // Entry k of expr_coeffs multiplies gen**k, so the degree is the size minus one and as_expr
  // builds the sum of c[k]*gen**k.
  const std::vector<Expr>& c = *p.expr_coeffs;
  if (name == "degree") return Value::from_int(static_cast<std::int64_t>(c.size()) - 1);
  if (name == "as_expr") {
    Expr g = sym_symbol(*p.gen);
    std::vector<Expr> terms;
    terms.reserve(c.size());
    for (std::size_t k = 0; k < c.size(); ++k) {
      terms.push_back(sym_mul2(c[k], sym_pow(g, sym_integer(static_cast<long>(k)))));
    }
    return sym_value_new(sym_add(std::move(terms)));
  }
  // The list is reversed so the highest power comes first.
  if (name == "all_coeffs") return coefficient_list(std::vector<Expr>(c.rbegin(), c.rend()));
  return py_err_unsupported("method ." + std::string(name) + " of a polynomial with irrational coefficients");
}

}  // namespace

// [SECTION] Method entry

PyResult sym_call_method(const Value& receiver, std::string_view name, std::span<const Value> args) {
  // Every method runs under limited, including those that build no expression.
  return limited([&]() -> PyResult {
    if (receiver.is(ValueKind::Expr)) return expr_method(expr_of(receiver), name, args);
    // Any receiver that is not an Expr is read as a Poly.
    const Poly& p = poly_of(receiver);
    // A Poly with expression coefficients has only degree, as_expr and all_coeffs; every other
    // name fails with Unsupported.
    if (p.expr_coeffs) return irrational_poly_method(p, name);
    return rational_poly_method(p, name);
  });
}
