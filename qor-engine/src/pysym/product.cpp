// Canonical products: flattening, one exact coefficient, equal bases combined into one power.
#include <algorithm>

#include "pysym/sym.h"

namespace {

// A coefficient c times the sum f, distributed term by term.
Expr distribute_coefficient(const mpq_class& c, const Expr& f) {
  std::vector<Expr> terms;
  terms.reserve(f.items().size());
  for (const Expr& t : f.items()) terms.push_back(sym_mul2(sym_rational(c), t));
  return sym_add(std::move(terms));
}

// The running coefficient, built only when a second rational factor other than 1 comes: until
// then it refers to the one factor seen, which lives as long as the product being built.
class Coefficient {
 public:
  void times_kept(const mpq_class& q) {
    if (ref_ == nullptr && !own_) {
      ref_ = &q;
    } else {
      times(q);
    }
  }
  void times(const mpq_class& q) {
    if (!own_) own_.emplace(ref_ ? *ref_ : mpq_class(1));
    ref_ = nullptr;
    *own_ *= q;
  }
  const mpq_class& value() const { return own_ ? *own_ : ref_ ? *ref_ : one(); }
  Expr node() { return own_ ? sym_rational(std::move(*own_)) : sym_rational(value()); }

 private:
  const mpq_class* ref_ = nullptr;
  std::optional<mpq_class> own_;
  static const mpq_class& one() {
    static const mpq_class ONE = 1;  // read-only after construction
    return ONE;
  }
};

}  // namespace

Expr sym_mul(std::vector<Expr> factors) { return sym_mul_n(factors.data(), factors.size()); }

Expr sym_mul_n(Expr* factors, std::size_t n) {
  // Flatten; a factor 1 leaves the coefficient as it is and is left out at once.
  SymSmallVec<Expr, 8> flat;
  bool infinity = false, zero = false;
  for (std::size_t i = 0; i < n; ++i) {
    Expr& f = factors[i];
    switch (f.kind()) {
      case SymKind::Mul:
        for (const Expr& g : f.items()) flat.push_back(g);
        continue;
      case SymKind::NaN:
        return f;
      case SymKind::ComplexInfinity:
        infinity = true;
        break;
      case SymKind::Rational:
        if (sgn(f.rational()) == 0) zero = true;
        if (f.rational() == 1) continue;
        break;
      default:
        break;
    }
    flat.push_back(std::move(f));
  }
  if (infinity) return zero ? sym_nan() : sym_zoo();
  if (zero) return sym_integer(0);
  if (flat.empty()) return sym_integer(1);
  // One canonical factor is its own product, except a power of a rational: the exact power
  // splits an integer to a negative fraction, 3**(-1/2), into (1/3)*3**(1/2).
  if (flat.size() == 1 && !(flat.front().is(SymKind::Pow) && flat.front().base().is(SymKind::Rational))) {
    return std::move(flat.front());
  }

  // Each factor as (base, exponent), an empty exponent standing for 1; the bases in ascending
  // canonical order (stable, so the exponents of one base stay in the order met).
  struct Power {
    Expr base, exponent;
  };
  Coefficient coefficient;
  SymSmallVec<Power, 8> powers;
  for (Expr& f : flat) {
    if (f.is(SymKind::Rational)) {
      coefficient.times_kept(f.rational());
    } else if (f.is(SymKind::Pow)) {
      powers.push_back({f.base(), f.exponent()});
    } else if (f.is(SymKind::Function) && f.func() == ExprFunc::Exp) {
      powers.push_back({sym_e(), f.arg()});
    } else {
      powers.push_back({std::move(f), Expr()});
    }
  }
  sym_stable_sort(powers, [](const Power& a, const Power& b) { return sym_order(a.base, b.base) < 0; });

  std::vector<Expr> out;
  out.reserve(powers.size());
  for (std::size_t i = 0; i < powers.size();) {
    std::size_t j = i + 1;
    while (j < powers.size() && sym_order(powers[i].base, powers[j].base) == 0) ++j;
    if (j == i + 1 && powers[i].exponent.empty()) {  // b**1 is b
      out.push_back(std::move(powers[i].base));
      ++i;
      continue;
    }
    // The exponent sum; rational exponents (the usual case) are added directly.
    bool rational = true;
    for (std::size_t k = i; k < j && rational; ++k) {
      rational = powers[k].exponent.empty() || powers[k].exponent.is(SymKind::Rational);
    }
    Expr exponent;
    if (j == i + 1) {
      exponent = std::move(powers[i].exponent);
    } else if (rational) {
      mpq_class sum = 0;
      for (std::size_t k = i; k < j; ++k) {
        if (powers[k].exponent.empty()) {
          sum += 1;
        } else {
          sum += powers[k].exponent.rational();
        }
      }
      exponent = sym_rational(std::move(sum));
    } else {
      std::vector<Expr> exponents;
      exponents.reserve(j - i);
      for (std::size_t k = i; k < j; ++k) {
        exponents.push_back(powers[k].exponent.empty() ? sym_integer(1) : std::move(powers[k].exponent));
      }
      exponent = sym_add(std::move(exponents));
    }
    Expr p = sym_pow(std::move(powers[i].base), std::move(exponent));
    i = j;
    switch (p.kind()) {
      case SymKind::Rational:
        coefficient.times(p.rational());
        break;
      case SymKind::Mul:
        for (const Expr& g : p.items()) {
          if (g.is(SymKind::Rational)) {
            coefficient.times(g.rational());
          } else {
            out.push_back(g);
          }
        }
        break;
      case SymKind::ComplexInfinity:
        return p;
      default:
        out.push_back(std::move(p));
    }
  }
  const mpq_class& c = coefficient.value();
  if (sgn(c) == 0) return sym_integer(0);
  if (out.size() >= 2) sym_stable_sort(out, SymOrderLess());
  if (out.empty()) return coefficient.node();
  if (out.size() == 1 && c == 1) return std::move(out.front());
  if (out.size() == 1 && out.front().is(SymKind::Add)) return distribute_coefficient(c, out.front());
  if (c != 1) out.insert(out.begin(), coefficient.node());
  return sym_raw_mul(std::move(out));
}

Expr sym_mul2(Expr a, Expr b) {
  Expr pair[2] = {std::move(a), std::move(b)};
  return sym_mul_n(pair, 2);
}

Expr sym_div(Expr a, Expr b) { return sym_mul2(std::move(a), sym_pow(std::move(b), sym_integer(-1))); }

Expr sym_neg(Expr x) { return sym_mul2(sym_integer(-1), std::move(x)); }
