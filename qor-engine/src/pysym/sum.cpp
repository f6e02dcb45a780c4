// Canonical sums: flattening, exact constants, like terms collected with rational coefficients.
#include <algorithm>

#include "pysym/sym.h"

std::pair<mpq_class, Expr> sym_split_coeff(const Expr& term) {
  if (term.is(SymKind::Rational)) return {term.rational(), sym_integer(1)};
  if (term.is(SymKind::Mul) && term.items().front().is(SymKind::Rational)) {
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
  if (rest.is(SymKind::Add)) {
    std::vector<Expr> terms;
    terms.reserve(rest.items().size());
    for (const Expr& t : rest.items()) terms.push_back(sym_mul2(sym_rational(coefficient), t));
    return sym_add(std::move(terms));
  }
  std::vector<Expr> factors;
  factors.push_back(sym_rational(std::move(coefficient)));
  if (rest.is(SymKind::Mul)) {
    factors.insert(factors.end(), rest.items().begin(), rest.items().end());
  } else {
    factors.push_back(std::move(rest));
  }
  return sym_raw_mul(std::move(factors));
}

namespace {

const mpq_class& one() {
  static const mpq_class ONE = 1;  // read-only after construction
  return ONE;
}

// A term's coefficient (a reference into the term, or to 1) and its rest.
struct Split {
  const Expr* term;
  const mpq_class* coeff;
  Expr rest;
};

Split split_term(const Expr& t) {
  if (t.is(SymKind::Mul) && t.items().front().is(SymKind::Rational)) {
    const auto& f = t.items();
    if (f.size() == 2) return {&t, &f[0].rational(), f[1]};
    return {&t, &f[0].rational(), sym_raw_mul(std::vector<Expr>(f.begin() + 1, f.end()))};
  }
  return {&t, &one(), t};
}

}  // namespace

Expr sym_add(std::vector<Expr> terms) { return sym_add_n(terms.data(), terms.size()); }

Expr sym_add_n(Expr* terms, std::size_t n) {
  // Flatten; a zero adds nothing to the constant and is left out at once.
  SymSmallVec<Expr, 8> flat;
  std::size_t infinities = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Expr& t = terms[i];
    switch (t.kind()) {
      case SymKind::Add:
        for (const Expr& u : t.items()) flat.push_back(u);
        continue;
      case SymKind::NaN:
        return t;
      case SymKind::ComplexInfinity:
        ++infinities;
        break;
      case SymKind::Rational:
        if (sgn(t.rational()) == 0) continue;
        break;
      default:
        break;
    }
    flat.push_back(std::move(t));
  }
  if (infinities >= 2) return sym_nan();
  if (infinities == 1) return sym_zoo();
  if (flat.empty()) return sym_integer(0);
  if (flat.size() == 1) return std::move(flat.front());  // one canonical term is its own sum

  // Like terms: the rests in ascending canonical order (stable, so equal rests stay in the order
  // met), then equal neighbours merged. The constant is made only when two rationals meet.
  const Expr* first_constant = nullptr;
  std::optional<mpq_class> constant;
  SymSmallVec<Split, 8> like;
  for (const Expr& t : flat) {
    if (!t.is(SymKind::Rational)) {
      like.push_back(split_term(t));
    } else if (first_constant == nullptr) {
      first_constant = &t;
    } else {
      if (!constant) constant.emplace(first_constant->rational());
      *constant += t.rational();
    }
  }
  sym_stable_sort(like, [](const Split& a, const Split& b) { return sym_order(a.rest, b.rest) < 0; });
  std::vector<Expr> out;
  out.reserve(like.size() + 1);
  if (constant) {
    if (sgn(*constant) != 0) out.push_back(sym_rational(std::move(*constant)));
  } else if (first_constant != nullptr) {
    out.push_back(*first_constant);
  }
  for (std::size_t i = 0; i < like.size();) {
    std::size_t j = i + 1;
    while (j < like.size() && sym_order(like[i].rest, like[j].rest) == 0) ++j;
    if (j == i + 1) {
      out.push_back(*like[i].term);  // a canonical term is its own coefficient times its rest
    } else {
      mpq_class c = *like[i].coeff;
      for (std::size_t k = i + 1; k < j; ++k) c += *like[k].coeff;
      if (sgn(c) != 0) out.push_back(sym_scale(std::move(c), std::move(like[i].rest)));
    }
    i = j;
  }
  if (out.empty()) return sym_integer(0);
  if (out.size() == 1) return std::move(out.front());
  sym_stable_sort(out, SymOrderLess());
  return sym_raw_add(std::move(out));
}

Expr sym_add2(Expr a, Expr b) {
  Expr pair[2] = {std::move(a), std::move(b)};
  return sym_add_n(pair, 2);
}

Expr sym_sub(Expr a, Expr b) { return sym_add2(std::move(a), sym_neg(std::move(b))); }
