// Whole-expression transformations rebuilt through the canonical builders: coefficient lists in
// one symbol, substitution, expansion and integration.
#include <algorithm>
#include <unordered_map>

#include "pysym/pysym.h"

namespace {

// Multiplying out n copies of the sum `base` would make numbers past the size limit: marks the
// limit and answers true.
bool multiplied_out_too_large(const Expr& base, std::uint64_t n) {
  std::uint64_t terms = base.is(ExprKind::Add) ? base.items().size() : 1;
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
  if (e.is(ExprKind::Add)) return e.items();
  single.assign(1, e);
  return single;
}

// x is the rational 0 and y is neither complex infinity nor NaN, so that x*y is 0.
bool finite_zero(const Expr& x, const Expr& y) {
  return sym_is_zero(x) && !y.is(ExprKind::ComplexInfinity) && !y.is(ExprKind::NaN);
}

PyError non_polynomial() { return py_err_unsupported("integrate of a non-polynomial"); }

}  // namespace

std::uint64_t sym_rational_bits(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Rational:
      return std::max(mpz_sizeinbase(e.rational().get_num_mpz_t(), 2), mpz_sizeinbase(e.rational().get_den_mpz_t(), 2));
    case ExprKind::Add:
    case ExprKind::Mul: {
      std::uint64_t most = 0;
      for (const Expr& t : e.items()) most = std::max(most, sym_rational_bits(t));
      return most;
    }
    case ExprKind::Pow:
      return std::max(sym_rational_bits(e.base()), sym_rational_bits(e.exponent()));
    case ExprKind::Function:
      return sym_rational_bits(e.arg());
    default:
      return 0;
  }
}

std::vector<Expr> sym_coeff_mul(const std::vector<Expr>& a, const std::vector<Expr>& b) {
  std::vector<Expr> c(a.size() + b.size() - 1, sym_integer(0));  // one shared zero node
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) {
      // A zero factor makes a zero product, which leaves the entry as it is (coefficients are
      // never complex infinity or NaN inside a product); a zero entry takes the product itself.
      if (finite_zero(a[i], b[j]) || finite_zero(b[j], a[i])) continue;
      Expr product = sym_mul2(a[i], b[j]);
      c[i + j] = sym_is_zero(c[i + j]) ? std::move(product) : sym_add2(std::move(c[i + j]), std::move(product));
    }
  }
  return c;
}

std::optional<std::vector<Expr>> sym_poly_coeffs(const Expr& e, std::string_view gen) {
  if (!sym_has_symbol(e, gen)) return std::vector<Expr>{e};
  switch (e.kind()) {
    case ExprKind::Symbol:
      return std::vector<Expr>{sym_integer(0), sym_integer(1)};
    case ExprKind::Add: {
      std::vector<Expr> run{sym_integer(0)};
      for (const Expr& t : e.items()) {
        auto c = sym_poly_coeffs(t, gen);
        if (!c) return std::nullopt;
        if (c->size() > run.size()) run.resize(c->size());
        for (std::size_t k = 0; k < run.size(); ++k) {
          Expr left = run[k].empty() ? sym_integer(0) : std::move(run[k]);
          Expr right = k < c->size() ? (*c)[k] : sym_integer(0);
          run[k] = sym_add2(std::move(left), std::move(right));
        }
      }
      return run;
    }
    case ExprKind::Mul: {
      std::vector<Expr> run{sym_integer(1)};
      for (const Expr& f : e.items()) {
        auto c = sym_poly_coeffs(f, gen);
        if (!c) return std::nullopt;
        run = sym_coeff_mul(run, *c);
      }
      return run;
    }
    case ExprKind::Pow: {
      auto n = small_whole(e.exponent(), 0, 512);
      if (!n) return std::nullopt;
      if (e.base().is(ExprKind::Symbol)) {  // gen**n: n zeros and a one
        std::vector<Expr> run(*n + 1, sym_integer(0));
        run.back() = sym_integer(1);
        return run;
      }
      auto c = sym_poly_coeffs(e.base(), gen);
      if (!c) return std::nullopt;
      if (multiplied_out_too_large(e.base(), *n)) return std::nullopt;
      std::vector<Expr> run{sym_integer(1)};
      for (std::uint32_t i = 0; i < *n; ++i) run = sym_coeff_mul(run, *c);
      return run;
    }
    default:
      return std::nullopt;
  }
}

Expr sym_subs(const Expr& e, std::string_view var, const Expr& r) {
  switch (e.kind()) {
    case ExprKind::Symbol:
      return e.name() == var ? r : e;
    case ExprKind::Add:
    case ExprKind::Mul: {
      std::vector<Expr> parts;
      parts.reserve(e.items().size());
      for (const Expr& t : e.items()) parts.push_back(sym_subs(t, var, r));
      return e.is(ExprKind::Add) ? sym_add(std::move(parts)) : sym_mul(std::move(parts));
    }
    case ExprKind::Pow:
      return sym_pow(sym_subs(e.base(), var, r), sym_subs(e.exponent(), var, r));
    case ExprKind::Function:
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
  for (const Expr& t : terms) n += t.is(ExprKind::Mul) ? t.items().size() : 1;
  return n;
}

Expr distribute(const Expr& a, const Expr& b, Expansion& x) {
  // Two single terms: the sum of one product is that product.
  if (!a.is(ExprKind::Add) && !b.is(ExprKind::Add)) return sym_mul2(a, b);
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
    case ExprKind::Add: {
      std::vector<Expr> terms;
      terms.reserve(e.items().size());
      for (const Expr& t : e.items()) terms.push_back(expand(t, x));
      return sym_add(std::move(terms));
    }
    case ExprKind::Mul: {
      Expr run = sym_integer(1);
      for (const Expr& f : e.items()) run = distribute(run, expand(f, x), x);
      return run;
    }
    case ExprKind::Pow: {
      Expr b = expand(e.base(), x);
      auto n = small_whole(e.exponent(), 1, 64);
      if (b.is(ExprKind::Add) && n && !multiplied_out_too_large(b, *n)) {
        Expr run = sym_integer(1);
        for (std::uint32_t i = 0; i < *n && !x.stopped; ++i) run = distribute(run, b, x);
        if (!x.stopped) return run;
      }
      return sym_pow(std::move(b), e.exponent());
    }
    case ExprKind::Function:
      return sym_apply_func(e.func(), expand(e.arg(), x));
    default:
      return e;
  }
}

Expr expand(const Expr& e, Expansion& x) {
  // Once stopped, the rest stays as it is: the caller turns the mark into the limit's error.
  if (x.stopped) return e;
  bool composite = e.is(ExprKind::Add) || e.is(ExprKind::Mul) || e.is(ExprKind::Pow) || e.is(ExprKind::Function);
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

PyOr<Expr> sym_integrate(const Expr& e, std::string_view var) {
  Expansion x;
  Expr expanded = expand(e, x);
  // A stopped expansion is no polynomial to take apart: its unexpanded powers would be multiplied
  // out again by the coefficient lists.
  if (x.stopped) return py_err_int_limit();
  if (auto c = sym_poly_coeffs(expanded, var)) return sym_integrate_poly(*c, var);
  std::vector<Expr> single;
  std::vector<Expr> out, polynomial;
  for (const Expr& t : terms_of(expanded, single)) {
    if (sym_poly_coeffs(t, var)) {
      polynomial.push_back(t);
      continue;
    }
    std::vector<Expr> one;
    const std::vector<Expr>& factors = t.is(ExprKind::Mul) ? t.items() : (one.assign(1, t), one);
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
    if (!g || !g->is(ExprKind::Function)) return non_polynomial();
    ExprFunc kind = g->func();
    if (kind != ExprFunc::Sin && kind != ExprFunc::Cos && kind != ExprFunc::Exp) return non_polynomial();
    const Expr& u = g->arg();
    auto line = sym_poly_coeffs(sym_expand(u), var);
    if (!line || line->size() != 2 || sym_is_zero((*line)[1])) return non_polynomial();
    Expr anti = kind == ExprFunc::Sin   ? sym_neg(sym_apply_func(ExprFunc::Cos, u))
                : kind == ExprFunc::Cos ? sym_apply_func(ExprFunc::Sin, u)
                                        : sym_apply_func(ExprFunc::Exp, u);
    Expr c = sym_mul(std::move(others));
    out.push_back(sym_div(sym_mul2(std::move(c), std::move(anti)), (*line)[1]));
  }
  if (!polynomial.empty()) {
    auto c = sym_poly_coeffs(sym_add(std::move(polynomial)), var);
    if (!c) return non_polynomial();  // only when a size limit stopped the coefficient list
    out.push_back(sym_integrate_poly(*c, var));
  }
  return sym_add(std::move(out));
}
