// Canonical sums: flattening, exact constants, like terms collected with rational coefficients.
#include <algorithm>
#include <map>

#include "pysym/kernel.h"

std::pair<mpq_class, Expr> sym_split_coeff(const Expr& term) {
  if (term.is(ExprKind::Rational)) return {term.rational(), sym_integer(1)};
  if (term.is(ExprKind::Mul) && term.items().front().is(ExprKind::Rational)) {
    const auto& f = term.items();
    if (f.size() == 2) return {f[0].rational(), f[1]};
    return {f[0].rational(), sym_raw_mul(std::vector<Expr>(f.begin() + 1, f.end()))};
  }
  return {mpq_class(1), term};
}

Expr sym_scale(mpq_class coefficient, Expr rest) {
  if (sgn(coefficient) == 0) return sym_integer(0);
  if (sym_is_rational(rest, 1)) return sym_rational(std::move(coefficient));
  if (coefficient == 1) return rest;
  if (rest.is(ExprKind::Add)) {
    std::vector<Expr> terms;
    terms.reserve(rest.items().size());
    for (const Expr& t : rest.items()) terms.push_back(sym_mul2(sym_rational(coefficient), t));
    return sym_add(std::move(terms));
  }
  std::vector<Expr> factors;
  factors.push_back(sym_rational(std::move(coefficient)));
  if (rest.is(ExprKind::Mul)) {
    factors.insert(factors.end(), rest.items().begin(), rest.items().end());
  } else {
    factors.push_back(std::move(rest));
  }
  return sym_raw_mul(std::move(factors));
}

Expr sym_add(std::vector<Expr> terms) {
  std::vector<Expr> flat;
  flat.reserve(terms.size());
  std::size_t infinities = 0;
  for (Expr& t : terms) {
    if (t.is(ExprKind::Add)) {
      flat.insert(flat.end(), t.items().begin(), t.items().end());
      continue;
    }
    if (t.is(ExprKind::NaN)) return sym_nan();
    if (t.is(ExprKind::ComplexInfinity)) ++infinities;
    flat.push_back(std::move(t));
  }
  if (infinities >= 2) return sym_nan();
  if (infinities == 1) return sym_zoo();
  if (flat.size() == 1) return std::move(flat.front());  // one canonical term is its own sum

  mpq_class constant = 0;
  std::map<Expr, mpq_class, SymOrderLess> like;
  for (const Expr& t : flat) {
    if (t.is(ExprKind::Rational)) {
      constant += t.rational();
      continue;
    }
    auto [c, rest] = sym_split_coeff(t);
    like[std::move(rest)] += c;
  }
  std::vector<Expr> out;
  out.reserve(like.size() + 1);
  if (sgn(constant) != 0) out.push_back(sym_rational(std::move(constant)));
  for (auto& [rest, c] : like) {
    if (sgn(c) != 0) out.push_back(sym_scale(std::move(c), rest));
  }
  if (out.empty()) return sym_integer(0);
  if (out.size() == 1) return std::move(out.front());
  std::stable_sort(out.begin(), out.end(), SymOrderLess());
  return sym_raw_add(std::move(out));
}

std::vector<Expr> sym_list2(Expr a, Expr b) {
  std::vector<Expr> v;
  v.reserve(2);
  v.push_back(std::move(a));
  v.push_back(std::move(b));
  return v;
}

Expr sym_add2(Expr a, Expr b) { return sym_add(sym_list2(std::move(a), std::move(b))); }

Expr sym_sub(Expr a, Expr b) { return sym_add2(std::move(a), sym_neg(std::move(b))); }
