// The symbolic layer before the symbolic algebra is built: the Expr and Poly kinds exist, their
// equality, order, truth, copies and the plainest texts work, and every operation that needs the
// canonical algebra answers Unsupported "symbolic algebra". The operators therefore fail cleanly
// on symbolic operands and go on to the numeric kinds for everything else.
#include <cmath>

#include "py/numeric.h"
#include "pysym/pysym.h"

namespace {

// The one error that every operation needing the canonical algebra returns.
PyError not_built() { return py_err_unsupported("symbolic algebra"); }

bool is_symbolic(const Value& v) { return v.is(ValueKind::Expr) || v.is(ValueKind::Poly); }

Expr rational(mpq_class q) {
  Expr e;
  e.kind = ExprKind::Rational;
  e.q = std::move(q);
  return e;
}

}  // namespace

// Wraps e in a new ExprBody as a value of kind Expr.
Value sym_value_new(Expr e) { return Value::from_body(ValueKind::Expr, new ExprBody(std::move(e))); }

// A Poly is false only when it has no coefficients; an Expr is false only for the rational 0, so
// any unreduced expression is true.
bool sym_truthy(const Value& v) {
  if (v.is(ValueKind::Poly)) return !v.as<PolyBody>().p.coeffs.empty();
  const Expr& e = v.as<ExprBody>().e;
  return !(e.kind == ExprKind::Rational && sgn(e.q) == 0);
}

// No answer when neither operand is symbolic, so the caller goes on to the numeric kinds;
// otherwise the Unsupported error, whatever the operator.
LayerResult sym_binop(const Value& a, const Value& b, std::string_view) {
  if (!is_symbolic(a) && !is_symbolic(b)) return std::nullopt;
  return PyResult(not_built());
}

// Purely structural: rationals by value, symbols by name, functions by kind then argument; every
// other kind compares arguments in order, so Add(x, y) and Add(y, x) differ.
bool sym_eq(const Expr& a, const Expr& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case ExprKind::Rational:
      return a.q == b.q;
    case ExprKind::Symbol:
      return *a.name == *b.name;
    case ExprKind::Function:
      if (a.func != b.func) return false;
      break;
    default:
      break;
  }
  if (a.args.size() != b.args.size()) return false;
  for (std::size_t i = 0; i < a.args.size(); ++i) {
    if (!sym_eq(a.args[i], b.args[i])) return false;
  }
  return true;
}

PyOrdering sym_cmp(const mpq_class& a, const mpq_class& b) {
  int c = cmp(a, b);
  return c < 0 ? PyOrdering::Less : c > 0 ? PyOrdering::Greater : PyOrdering::Equal;
}

// Only leaves evaluate; a symbol needs a lookup that knows its name, and any compound node gives
// nothing.
std::optional<double> sym_to_f64(const Expr& e, const SymLookup& lookup) {
  switch (e.kind) {
    case ExprKind::Rational:
      return py_ratio_to_float(e.q);
    case ExprKind::Pi:
      return 3.141592653589793;
    case ExprKind::E:
      return 2.718281828459045;
    case ExprKind::Symbol:
      return lookup ? lookup(*e.name) : std::nullopt;
    default:
      return std::nullopt;
  }
}

// Any failure of sym_to_f64 is reported as Other.
SymEvalfResult sym_evalf(const Expr& e, const SymLookup& lookup) {
  std::optional<double> x = sym_to_f64(e, lookup);
  if (x) return *x;
  return SymEvalFailure::Other;
}

// Distinct names in depth-first, first-seen order, with each new name checked against the list so
// far.
std::vector<std::string> sym_symbols(const Expr& e) {
  std::vector<std::string> out;
  std::function<void(const Expr&)> walk = [&](const Expr& x) {
    if (x.kind == ExprKind::Symbol) {
      for (const std::string& s : out) {
        if (s == *x.name) return;
      }
      out.push_back(*x.name);
    }
    for (const Expr& a : x.args) walk(a);
  };
  walk(e);
  return out;
}

// Leaves print exactly; every compound node prints the placeholder "<expression>".
std::string sym_repr(const Expr& e) {
  switch (e.kind) {
    case ExprKind::Rational:
      return e.q.get_str();
    case ExprKind::Pi:
      return "pi";
    case ExprKind::E:
      return "E";
    case ExprKind::Symbol:
      return *e.name;
    case ExprKind::ComplexInfinity:
      return "zoo";
    case ExprKind::Nan:
      return "nan";
    default:
      return "<expression>";
  }
}

Expr sym_clone(const Expr& e) { return e; }

// Rationals are negated in place; anything else becomes an unsimplified Mul(-1, e).
Expr sym_neg(const Expr& e) {
  if (e.kind == ExprKind::Rational) return rational(-e.q);
  Expr m;
  m.kind = ExprKind::Mul;
  m.args = {rational(mpq_class(-1)), e};
  return m;
}

// A Float goes through its exact ratio and other kinds through py_to_rational; either failure is a
// type error naming the kind.
PyOr<Expr> sym_as_expr(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Poly:
      return poly_as_expr(v.as<PolyBody>().p);
    case ValueKind::Expr:
      return v.as<ExprBody>().e;
    case ValueKind::Float: {
      PyOr<mpq_class> q = py_float_ratio(v.as_float());
      if (!q.ok()) return py_err_type(std::string("cannot use float as an expression"));
      return rational(q.take());
    }
    default: {
      std::optional<mpq_class> q = py_to_rational(v);
      if (q) return rational(std::move(*q));
      return py_err_type(std::string("cannot use ") + py_type_name(v.kind()) + " as an expression");
    }
  }
}

// A single term is returned as is; otherwise the terms become an Add node unchanged, with no
// combining or sorting.
Expr sym_add(std::vector<Expr> terms) {
  if (terms.size() == 1) return std::move(terms[0]);
  Expr e;
  e.kind = ExprKind::Add;
  e.args = std::move(terms);
  return e;
}

Expr sym_mul2(Expr a, Expr b) { return sym_mul({std::move(a), std::move(b)}); }

Expr sym_mul(std::vector<Expr> factors) {
  if (factors.size() == 1) return std::move(factors[0]);
  Expr e;
  e.kind = ExprKind::Mul;
  e.args = std::move(factors);
  return e;
}

// Builds a raw Pow node with no simplification.
Expr sym_pow(Expr base, Expr exponent) {
  Expr e;
  e.kind = ExprKind::Pow;
  e.args = {std::move(base), std::move(exponent)};
  return e;
}

// Replaces every matching symbol at any depth in a copy; the result is not simplified.
Expr sym_subs(const Expr& e, std::string_view name, const Expr& replacement) {
  if (e.kind == ExprKind::Symbol && *e.name == name) return replacement;
  Expr out = e;
  for (Expr& a : out.args) a = sym_subs(a, name, replacement);
  return out;
}

Expr sym_expand(const Expr& e) { return e; }

PyOr<Expr> sym_integrate(const Expr&, std::string_view) { return not_built(); }

// Terms in ascending degree: the constant as a rational, x for degree 1, x**k above that, and a
// coefficient of 1 left out; e.g. [3,0,-1] gives Add(3, Mul(-1, Pow(x, 2))), and zero gives 0.
Expr poly_as_expr(const Poly& p) {
  std::vector<Expr> terms;
  Expr gen;
  gen.kind = ExprKind::Symbol;
  gen.name = p.gen;
  for (std::size_t k = 0; k < p.coeffs.size(); ++k) {
    if (sgn(p.coeffs[k]) == 0) continue;
    if (k == 0) {
      terms.push_back(rational(p.coeffs[k]));
      continue;
    }
    Expr power = k == 1 ? gen : sym_pow(gen, rational(mpq_class(static_cast<long>(k))));
    terms.push_back(p.coeffs[k] == 1 ? power : sym_mul2(rational(p.coeffs[k]), power));
  }
  if (terms.empty()) return rational(mpq_class(0));
  return sym_add(std::move(terms));
}

Poly poly_neg(const Poly& p) {
  Poly out = p;
  for (mpq_class& c : out.coeffs) c = -c;
  return out;
}

std::vector<Expr> poly_all_coeffs(const std::vector<mpq_class>& coeffs) {
  std::vector<Expr> out;
  for (std::size_t k = coeffs.size(); k-- > 0;) out.push_back(rational(coeffs[k]));
  if (out.empty()) out.push_back(rational(mpq_class(0)));
  return out;
}

Poly poly_monic(const Poly& p) {
  Poly out = p;
  if (out.coeffs.empty()) return out;
  // Copied so the divisor stays fixed while the loop rewrites the leading entry itself.
  mpq_class lead = out.coeffs.back();
  for (mpq_class& c : out.coeffs) c /= lead;
  return out;
}

Poly poly_sqf_part(const Poly& p) { return p; }

// Reports content 1 and p itself as a single factor of multiplicity 1.
PolySqfList poly_sqf_list(const Poly& p) { return {rational(mpq_class(1)), {{p, 1}}}; }

Poly poly_integrate(const Poly& p) {
  Poly out = p;
  out.coeffs.insert(out.coeffs.begin(), mpq_class(0));
  // Entry k now holds the old coefficient of x^(k-1), divided by k: [2,6] becomes [0,2,3].
  for (std::size_t k = 1; k < out.coeffs.size(); ++k) out.coeffs[k] /= static_cast<long>(k);
  // Takes out the lone 0 inserted for the zero polynomial, so zero stays empty.
  if (p.coeffs.empty()) out.coeffs.clear();
  return out;
}
