// Canonical products: flattening, one exact coefficient, equal bases combined into one power.
#include <algorithm>
#include <map>

#include "pysym/kernel.h"

namespace {

// A coefficient c times the sum f, distributed term by term.
Expr distribute_coefficient(const mpq_class& c, const Expr& f) {
  std::vector<Expr> terms;
  terms.reserve(f.items().size());
  for (const Expr& t : f.items()) terms.push_back(sym_mul2(sym_rational(c), t));
  return sym_add(std::move(terms));
}

}  // namespace

Expr sym_mul(std::vector<Expr> factors) {
  std::vector<Expr> flat;
  flat.reserve(factors.size());
  bool infinity = false, zero = false;
  for (Expr& f : factors) {
    if (f.is(ExprKind::Mul)) {
      flat.insert(flat.end(), f.items().begin(), f.items().end());
      continue;
    }
    if (f.is(ExprKind::NaN)) return sym_nan();
    if (f.is(ExprKind::ComplexInfinity)) infinity = true;
    if (sym_is_zero(f)) zero = true;
    flat.push_back(std::move(f));
  }
  if (infinity) return zero ? sym_nan() : sym_zoo();
  if (zero) return sym_integer(0);
  if (flat.size() == 1) return std::move(flat.front());  // one canonical factor is its own product

  mpq_class coefficient = 1;
  std::map<Expr, std::vector<Expr>, SymOrderLess> bases;
  for (Expr& f : flat) {
    if (f.is(ExprKind::Rational)) {
      coefficient *= f.rational();
    } else if (f.is(ExprKind::Pow)) {
      bases[f.base()].push_back(f.exponent());
    } else if (f.is(ExprKind::Function) && f.func() == ExprFunc::Exp) {
      bases[sym_e()].push_back(f.arg());
    } else {
      bases[std::move(f)].push_back(sym_integer(1));
    }
  }

  std::vector<Expr> out;
  out.reserve(bases.size());
  for (auto& [base, exponents] : bases) {
    Expr exponent = exponents.size() == 1 ? std::move(exponents.front()) : sym_add(std::move(exponents));
    Expr p = sym_pow(base, std::move(exponent));
    switch (p.kind()) {
      case ExprKind::Rational:
        coefficient *= p.rational();
        break;
      case ExprKind::Mul:
        for (const Expr& g : p.items()) {
          if (g.is(ExprKind::Rational)) {
            coefficient *= g.rational();
          } else {
            out.push_back(g);
          }
        }
        break;
      case ExprKind::ComplexInfinity:
        return p;
      default:
        out.push_back(std::move(p));
    }
  }
  if (sgn(coefficient) == 0) return sym_integer(0);
  if (out.size() >= 2) std::stable_sort(out.begin(), out.end(), SymOrderLess());
  if (out.empty()) return sym_rational(std::move(coefficient));
  if (out.size() == 1 && coefficient == 1) return std::move(out.front());
  if (out.size() == 1 && out.front().is(ExprKind::Add)) return distribute_coefficient(coefficient, out.front());
  if (coefficient != 1) out.insert(out.begin(), sym_rational(std::move(coefficient)));
  return sym_raw_mul(std::move(out));
}

Expr sym_mul2(Expr a, Expr b) { return sym_mul(sym_list2(std::move(a), std::move(b))); }

Expr sym_div(Expr a, Expr b) { return sym_mul2(std::move(a), sym_pow(std::move(b), sym_integer(-1))); }

Expr sym_neg(Expr x) { return sym_mul2(sym_integer(-1), std::move(x)); }
