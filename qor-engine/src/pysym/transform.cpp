// Whole-expression transformations rebuilt through the canonical builders: coefficient lists in
// one symbol, substitution, expansion and integration.
#include <algorithm>
#include <unordered_map>

#include "pycore/error.h"
#include "pysym/sym.h"

namespace {

// Multiplying out n copies of the sum `base` would make numbers past the size limit: marks the
// limit and answers true.
bool multiplied_out_too_large(const Expr& base, std::uint64_t n) {
  std::uint64_t terms = base.is(SymKind::Add) ? base.items().size() : 1;
  std::uint64_t per = sym_rational_bits(base) + 64 - static_cast<std::uint64_t>(__builtin_clzll(terms + 1));
  if (n * per <= SYM_MAX_POW_BITS) return false;
  sym_limit_mark();
  return true;
}

std::optional<std::uint32_t> small_whole(const Expr& e, long lo, long hi) {
  if (!sym_is_integer(e)) return std::nullopt;
  const mpz_class& n = e.rational().get_num();
  if (mpz_cmp_si(n.get_mpz_t(), lo) < 0 || mpz_cmp_si(n.get_mpz_t(), hi) > 0) return std::nullopt;
  return static_cast<std::uint32_t>(n.get_si());
}

const std::vector<Expr>& terms_of(const Expr& e, std::vector<Expr>& single) {
  if (e.is(SymKind::Add)) return e.items();
  single.assign(1, e);
  return single;
}

// x is the rational 0 and y is neither complex infinity nor NaN, so that x*y is 0.
bool finite_zero(const Expr& x, const Expr& y) {
  return sym_is_zero(x) && !y.is(SymKind::ComplexInfinity) && !y.is(SymKind::NaN);
}

PyError non_polynomial() { return py_err_unsupported("integrate of a non-polynomial"); }

}  // namespace

std::uint64_t sym_rational_bits(const Expr& e) {
  switch (e.kind()) {
    case SymKind::Rational:
      return std::max(mpz_sizeinbase(e.rational().get_num_mpz_t(), 2), mpz_sizeinbase(e.rational().get_den_mpz_t(), 2));
    case SymKind::Add:
    case SymKind::Mul: {
      std::uint64_t most = 0;
      for (const Expr& t : e.items()) most = std::max(most, sym_rational_bits(t));
      return most;
    }
    case SymKind::Pow:
      return std::max(sym_rational_bits(e.base()), sym_rational_bits(e.exponent()));
    case SymKind::Function:
      return sym_rational_bits(e.arg());
    default:
      return 0;
  }
}

namespace {

// One coefficient list: the handles that the products of two polynomials in the generator have
// taken in so far, against SYM_MAX_EXPAND_FACTORS, and the nodes that collecting the products of
// entries has compared, against SYM_MAX_COEFF_STEPS. A product of entries that are sums in other
// symbols is not multiplied out, so repeated products nest and collect ever longer and deeper sums:
// the entries of (y + x + x**2)**128 would fill gigabytes, and those of (x**2 + x*y + 1)**512 take
// hours to compare. Rational entries are bounded by the size limit on their numbers and count
// nothing.
struct CoeffWork {
  std::uint64_t handles = 0;
  std::uint64_t steps = 0;
  bool stopped = false;  // a size limit was met: the limit is marked and the list is absent
  void stop() {
    if (!stopped) sym_limit_mark();
    stopped = true;
  }
};

// The handles a term takes into a product: the terms of a sum, the factors of a product, else one.
std::uint64_t handles_of(const Expr& e) { return e.is(SymKind::Add) || e.is(SymKind::Mul) ? e.items().size() : 1; }

// The handles that the products of a's entries with b's take in (zeros make none; two rationals
// count nothing): each entry enters one product for every entry of the other list.
std::uint64_t product_handles(const std::vector<Expr>& a, const std::vector<Expr>& b) {
  struct Tally {
    std::uint64_t handles = 0, entries = 0, rational = 0;
  };
  auto tally = [](const std::vector<Expr>& v) {
    Tally t;
    for (const Expr& e : v) {
      if (sym_is_zero(e)) continue;
      t.handles += handles_of(e);
      ++t.entries;
      if (e.is(SymKind::Rational)) ++t.rational;
    }
    return t;
  };
  Tally ta = tally(a), tb = tally(b);
  return ta.handles * tb.entries + tb.handles * ta.entries - 2 * ta.rational * tb.rational;
}

// The positions of v's entries that can make a non-zero product with an entry of `other`.
std::vector<std::size_t> pairing_entries(const std::vector<Expr>& v, const std::vector<Expr>& other) {
  bool infinite = std::any_of(other.begin(), other.end(),
                              [](const Expr& e) { return e.is(SymKind::ComplexInfinity) || e.is(SymKind::NaN); });
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (infinite || !sym_is_zero(v[i])) at.push_back(i);
  }
  return at;
}

// The sum of the parts of one entry: the Rational 0 for none, the part itself for one.
Expr sum_parts(std::vector<Expr>& parts) {
  if (parts.empty()) return sym_integer(0);
  if (parts.size() == 1) return std::move(parts.front());
  return sym_add(std::move(parts));
}

// Each entry is summed once from all its products: adding them one at a time would collect the
// growing sum again for every product.
std::optional<std::vector<Expr>> coeff_mul(const std::vector<Expr>& a, const std::vector<Expr>& b, CoeffWork* w) {
  if (w && a.size() >= 2 && b.size() >= 2) {
    std::uint64_t n = product_handles(a, b);
    if (w->stopped || n > SYM_MAX_EXPAND_FACTORS - w->handles) {
      w->stop();
      return std::nullopt;
    }
    w->handles += n;
  }
  // A zero factor makes a zero product, which adds nothing to the entry (coefficients are never
  // complex infinity or NaN inside a product). The lists of sparse powers are mostly zeros, so
  // only the entries that can make a product are paired: the others, and a list's zeros when the
  // other list holds complex infinity or NaN.
  std::vector<std::size_t> ai = pairing_entries(a, b), bj = pairing_entries(b, a);
  std::vector<std::vector<Expr>> parts(a.size() + b.size() - 1);
  for (std::size_t i : ai) {
    for (std::size_t j : bj) {
      if (finite_zero(a[i], b[j]) || finite_zero(b[j], a[i])) continue;
      parts[i + j].push_back(sym_mul2(a[i], b[j]));
    }
  }
  std::vector<Expr> c;
  c.reserve(parts.size());
  std::uint64_t before = sym_order_steps();
  for (auto& p : parts) {
    c.push_back(sum_parts(p));
    if (w && sym_order_steps() - before > SYM_MAX_COEFF_STEPS - w->steps) {
      w->stop();
      return std::nullopt;
    }
  }
  if (w) w->steps += sym_order_steps() - before;
  return c;
}

std::optional<std::vector<Expr>> poly_coeffs(const Expr& e, std::string_view gen, CoeffWork& w) {
  if (!sym_has_symbol(e, gen)) return std::vector<Expr>{e};
  switch (e.kind()) {
    case SymKind::Symbol:
      return std::vector<Expr>{sym_integer(0), sym_integer(1)};
    case SymKind::Add: {
      // Entry k is the sum of every term's entry k, summed once.
      std::vector<std::vector<Expr>> parts(1);
      for (const Expr& t : e.items()) {
        auto c = poly_coeffs(t, gen, w);
        if (!c) return std::nullopt;
        if (c->size() > parts.size()) parts.resize(c->size());
        for (std::size_t k = 0; k < c->size(); ++k) parts[k].push_back(std::move((*c)[k]));
      }
      std::vector<Expr> run;
      run.reserve(parts.size());
      for (auto& p : parts) run.push_back(sym_add(std::move(p)));
      return run;
    }
    case SymKind::Mul: {
      std::vector<Expr> run{sym_integer(1)};
      for (const Expr& f : e.items()) {
        auto c = poly_coeffs(f, gen, w);
        if (!c) return std::nullopt;
        auto next = coeff_mul(run, *c, &w);
        if (!next) return std::nullopt;
        run = std::move(*next);
      }
      return run;
    }
    case SymKind::Pow: {
      auto n = small_whole(e.exponent(), 0, 512);
      if (!n) return std::nullopt;
      if (e.base().is(SymKind::Symbol)) {  // gen**n: n zeros and a one
        std::vector<Expr> run(*n + 1, sym_integer(0));
        run.back() = sym_integer(1);
        return run;
      }
      auto c = poly_coeffs(e.base(), gen, w);
      if (!c) return std::nullopt;
      if (multiplied_out_too_large(e.base(), *n)) {
        w.stopped = true;
        return std::nullopt;
      }
      std::vector<Expr> run{sym_integer(1)};
      for (std::uint32_t i = 0; i < *n; ++i) {
        auto next = coeff_mul(run, *c, &w);
        if (!next) return std::nullopt;
        run = std::move(*next);
      }
      return run;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<std::vector<Expr>> sym_poly_coeffs(const Expr& e, std::string_view gen) {
  CoeffWork w;
  return poly_coeffs(e, gen, w);
}

Expr sym_subs(const Expr& e, std::string_view var, const Expr& r) {
  switch (e.kind()) {
    case SymKind::Symbol:
      return e.name() == var ? r : e;
    case SymKind::Add:
    case SymKind::Mul: {
      std::vector<Expr> parts;
      parts.reserve(e.items().size());
      for (const Expr& t : e.items()) parts.push_back(sym_subs(t, var, r));
      return e.is(SymKind::Add) ? sym_add(std::move(parts)) : sym_mul(std::move(parts));
    }
    case SymKind::Pow:
      return sym_pow(sym_subs(e.base(), var, r), sym_subs(e.exponent(), var, r));
    case SymKind::Function:
      return sym_apply_func(e.func(), sym_subs(e.arg(), var, r));
    default:
      return e;
  }
}

namespace {

// One expansion: the expanded forms of the shared subtrees met (a subtree that several parents
// hold, as coefficient lists share their entries, is expanded once, not once per path to it), and
// the factors taken into products so far against SYM_MAX_EXPAND_FACTORS.
struct Expansion {
  std::unordered_map<const void*, Expr> memo;
  std::uint64_t factors = 0;
  bool stopped = false;  // the bound was met: the limit is marked and nothing more is multiplied out
};

// The factors of all the terms: a term that is no product counts one.
std::uint64_t factor_count(const std::vector<Expr>& terms) {
  std::uint64_t n = 0;
  for (const Expr& t : terms) n += t.is(SymKind::Mul) ? t.items().size() : 1;
  return n;
}

Expr distribute(const Expr& a, const Expr& b, Expansion& x) {
  // Two single terms: the sum of one product is that product.
  if (!a.is(SymKind::Add) && !b.is(SymKind::Add)) return sym_mul2(a, b);
  std::vector<Expr> one_a, one_b;
  const auto& xs = terms_of(a, one_a);
  const auto& ys = terms_of(b, one_b);
  // Checked before any product is built: the products are the memory that would run out. Each
  // term of a meets every term of b, so its factors enter |b| products, and the other way round.
  std::uint64_t factors = factor_count(xs) * ys.size() + factor_count(ys) * xs.size();
  if (x.stopped || factors > SYM_MAX_EXPAND_FACTORS - x.factors) {
    if (!x.stopped) sym_limit_mark();
    x.stopped = true;
    return sym_mul2(a, b);
  }
  x.factors += factors;
  std::vector<Expr> products;
  products.reserve(xs.size() * ys.size());
  for (const Expr& s : xs) {
    for (const Expr& t : ys) products.push_back(sym_mul2(s, t));
  }
  return sym_add(std::move(products));
}

Expr expand(const Expr& e, Expansion& x);

Expr expand_node(const Expr& e, Expansion& x) {
  switch (e.kind()) {
    case SymKind::Add: {
      std::vector<Expr> terms;
      terms.reserve(e.items().size());
      for (const Expr& t : e.items()) terms.push_back(expand(t, x));
      return sym_add(std::move(terms));
    }
    case SymKind::Mul: {
      Expr run = sym_integer(1);
      for (const Expr& f : e.items()) run = distribute(run, expand(f, x), x);
      return run;
    }
    case SymKind::Pow: {
      Expr b = expand(e.base(), x);
      auto n = small_whole(e.exponent(), 1, 64);
      if (b.is(SymKind::Add) && n && !multiplied_out_too_large(b, *n)) {
        Expr run = sym_integer(1);
        for (std::uint32_t i = 0; i < *n && !x.stopped; ++i) run = distribute(run, b, x);
        if (!x.stopped) return run;
      }
      return sym_pow(std::move(b), e.exponent());
    }
    case SymKind::Function:
      return sym_apply_func(e.func(), expand(e.arg(), x));
    default:
      return e;
  }
}

Expr expand(const Expr& e, Expansion& x) {
  // Once stopped, the rest stays as it is: the caller turns the mark into the limit's error.
  if (x.stopped) return e;
  bool composite = e.is(SymKind::Add) || e.is(SymKind::Mul) || e.is(SymKind::Pow) || e.is(SymKind::Function);
  if (!composite || !e.shared()) return expand_node(e, x);
  auto hit = x.memo.find(e.node());
  if (hit != x.memo.end()) return hit->second;
  Expr r = expand_node(e, x);
  x.memo.emplace(e.node(), r);
  return r;
}

}  // namespace

Expr sym_distribute(const Expr& a, const Expr& b) {
  Expansion x;
  return distribute(a, b, x);
}

Expr sym_expand(const Expr& e) {
  Expansion x;
  return expand(e, x);
}

Expr sym_integrate_poly(const std::vector<Expr>& c, std::string_view var) {
  Expr g = sym_symbol(var);
  std::vector<Expr> terms;
  terms.reserve(c.size());
  for (std::size_t k = 0; k < c.size(); ++k) {
    mpq_class inv(1, static_cast<unsigned long>(k + 1));
    Expr scaled = sym_mul2(c[k], sym_rational(std::move(inv)));
    terms.push_back(sym_mul2(std::move(scaled), sym_pow(g, sym_integer(static_cast<long>(k + 1)))));
  }
  return sym_add(std::move(terms));
}

namespace {

// Whether poly_coeffs takes e apart in gen, size limits aside: e is free of gen, or gen, or a sum,
// a product or a whole power 0..512 of such parts.
bool polynomial_shape(const Expr& e, std::string_view gen) {
  if (!sym_has_symbol(e, gen)) return true;
  switch (e.kind()) {
    case SymKind::Symbol:
      return true;
    case SymKind::Add:
    case SymKind::Mul:
      return std::all_of(e.items().begin(), e.items().end(), [&](const Expr& t) { return polynomial_shape(t, gen); });
    case SymKind::Pow:
      return small_whole(e.exponent(), 0, 512) && polynomial_shape(e.base(), gen);
    default:
      return false;
  }
}

// Whether the term has the form of the one rule beside polynomials: factors free of var and one
// sin, cos or exp of an argument with var.
bool function_rule_shape(const Expr& t, std::string_view var) {
  std::vector<Expr> one;
  const std::vector<Expr>& factors = t.is(SymKind::Mul) ? t.items() : (one.assign(1, t), one);
  int with_var = 0;
  for (const Expr& f : factors) {
    if (!sym_has_symbol(f, var)) continue;
    if (++with_var > 1 || !f.is(SymKind::Function)) return false;
    ExprFunc kind = f.func();
    if (kind != ExprFunc::Sin && kind != ExprFunc::Cos && kind != ExprFunc::Exp) return false;
  }
  return with_var == 1;
}

}  // namespace

PyOr<Expr> sym_integrate(const Expr& e, std::string_view var) {
  Expansion x;
  Expr expanded = expand(e, x);
  // A stopped expansion is no polynomial to take apart: its unexpanded powers would be multiplied
  // out again by the coefficient lists.
  if (x.stopped) return py_err_int_limit();
  // A term that is neither a polynomial nor the function rule's product is found from its form,
  // before any coefficient list is computed: the lists of the other terms may be long work.
  {
    std::vector<Expr> single;
    for (const Expr& t : terms_of(expanded, single)) {
      if (!polynomial_shape(t, var) && !function_rule_shape(t, var)) return non_polynomial();
    }
  }
  // One bound for all the coefficient lists of the integration; past it the integration stops.
  CoeffWork w;
  if (auto c = poly_coeffs(expanded, var, w)) return sym_integrate_poly(*c, var);
  if (w.stopped) return py_err_int_limit();
  std::vector<Expr> single;
  std::vector<Expr> out, polynomial;
  for (const Expr& t : terms_of(expanded, single)) {
    if (poly_coeffs(t, var, w)) {
      polynomial.push_back(t);
      continue;
    }
    if (w.stopped) return py_err_int_limit();
    std::vector<Expr> one;
    const std::vector<Expr>& factors = t.is(SymKind::Mul) ? t.items() : (one.assign(1, t), one);
    std::vector<Expr> others;
    std::optional<Expr> g;
    for (const Expr& f : factors) {
      if (!sym_has_symbol(f, var)) {
        others.push_back(f);
      } else if (g) {
        return non_polynomial();
      } else {
        g = f;
      }
    }
    if (!g || !g->is(SymKind::Function)) return non_polynomial();
    ExprFunc kind = g->func();
    if (kind != ExprFunc::Sin && kind != ExprFunc::Cos && kind != ExprFunc::Exp) return non_polynomial();
    const Expr& u = g->arg();
    auto line = poly_coeffs(sym_expand(u), var, w);
    if (w.stopped) return py_err_int_limit();
    if (!line || line->size() != 2 || sym_is_zero((*line)[1])) return non_polynomial();
    Expr anti = kind == ExprFunc::Sin   ? sym_neg(sym_apply_func(ExprFunc::Cos, u))
                : kind == ExprFunc::Cos ? sym_apply_func(ExprFunc::Sin, u)
                                        : sym_apply_func(ExprFunc::Exp, u);
    Expr c = sym_mul(std::move(others));
    out.push_back(sym_div(sym_mul2(std::move(c), std::move(anti)), (*line)[1]));
  }
  if (!polynomial.empty()) {
    auto c = poly_coeffs(sym_add(std::move(polynomial)), var, w);
    if (!c) return py_err_int_limit();  // only when a size limit stopped the coefficient list
    out.push_back(sym_integrate_poly(*c, var));
  }
  return sym_add(std::move(out));
}
