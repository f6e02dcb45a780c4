// Canonical powers: special bases and exponents, exact rational powers with perfect roots taken
// out, powers of powers, of products and of absolute values.
#include <climits>

#include "pysym/sym.h"

namespace {

bool fits_i64(const mpz_class& z) { return mpz_fits_slong_p(z.get_mpz_t()) != 0; }

std::uint64_t bit_length(const mpz_class& z) { return sgn(z) == 0 ? 0 : mpz_sizeinbase(z.get_mpz_t(), 2); }

// |z|**e would pass the runtime's size limit of exact integers (the test of its own integer power:
// (bit length - 1) * e, formed without overflow).
bool power_too_large(const mpz_class& z, std::uint64_t e) {
  std::uint64_t bits = bit_length(z);
  if (bits <= 1) return false;
  return e > SYM_MAX_POW_BITS / (bits - 1);
}

// b**e exactly for a 64-bit magnitude e, marking the limit instead of computing a power too large.
std::optional<mpq_class> exact_power(const mpq_class& b, std::uint64_t e) {
  if (power_too_large(b.get_num(), e) || power_too_large(b.get_den(), e)) {
    sym_limit_mark();
    return std::nullopt;
  }
  mpq_class r;
  mpz_pow_ui(r.get_num_mpz_t(), b.get_num_mpz_t(), e);
  mpz_pow_ui(r.get_den_mpz_t(), b.get_den_mpz_t(), e);
  return r;  // already in lowest terms with a positive denominator
}

// b**n for a signed 64-bit n (a negative n through 1/b); b is not zero.
std::optional<mpq_class> signed_power(const mpq_class& b, long n) {
  std::uint64_t mag = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  if (n >= 0) return exact_power(b, mag);
  mpq_class inv = 1 / b;
  return exact_power(inv, mag);
}

// The primes below the search bound of the perfect-power search, built once.
const std::vector<unsigned long>& small_primes() {
  static const std::vector<unsigned long> primes = [] {
    constexpr unsigned long LIMIT = 100000;
    std::vector<bool> composite(LIMIT, false);
    std::vector<unsigned long> out;
    for (unsigned long k = 2; k < LIMIT; ++k) {
      if (composite[k]) continue;
      out.push_back(k);
      for (unsigned long m = k * k; m < LIMIT; m += k) composite[m] = true;
    }
    return out;
  }();
  return primes;
}

bool is_even_integer(const Expr& e) { return sym_is_integer(e) && mpz_even_p(e.rational().get_num_mpz_t()) != 0; }

}  // namespace

std::pair<mpz_class, mpz_class> sym_split_perfect_power(const mpz_class& n, std::uint32_t degree) {
  mpz_class outside = 1, rest = n;
  if (bit_length(rest) > SYM_MAX_ROOT_BITS) {
    sym_limit_mark();
    return {outside, rest};
  }
  // Candidates 2, 3, ... below 100000 while k*k <= rest. A composite candidate never divides once
  // its prime factors are out (each leaves fewer than `degree` copies), so only primes are tried;
  // and k**degree can divide only when k does, which is tested first on the small k.
  mpz_class t, removed;
  for (unsigned long k : small_primes()) {
    if (mpz_cmp_ui(rest.get_mpz_t(), k * k) < 0) break;
    // k**degree itself when it fits a machine word, else k.
    unsigned long probe = k;
    for (std::uint32_t i = 1; i < degree && probe <= ULONG_MAX / k; ++i) probe *= k;
    if (mpz_divisible_ui_p(rest.get_mpz_t(), probe) == 0) continue;
    mpz_class factor(k);
    mp_bitcnt_t copies = mpz_remove(removed.get_mpz_t(), rest.get_mpz_t(), factor.get_mpz_t());
    std::uint64_t whole = copies / degree;
    if (whole == 0) continue;
    mpz_pow_ui(t.get_mpz_t(), factor.get_mpz_t(), copies % degree);
    rest = removed * t;
    mpz_pow_ui(t.get_mpz_t(), factor.get_mpz_t(), whole);
    outside *= t;
  }
  mpz_class root;
  if (mpz_root(root.get_mpz_t(), rest.get_mpz_t(), degree) != 0) {
    outside *= root;
    rest = 1;
  }
  return {outside, rest};
}

std::optional<Expr> sym_rational_pow(const mpq_class& b, const mpq_class& c) {
  if (c.get_den() == 1) {
    if (!fits_i64(c.get_num())) return std::nullopt;
    long n = c.get_num().get_si();
    if (sgn(b) == 0) return n > 0 ? sym_integer(0) : sym_zoo();
    auto r = signed_power(b, n);
    if (!r) return std::nullopt;
    return sym_rational(std::move(*r));
  }
  if (sgn(b) == 0) return sgn(c) > 0 ? sym_integer(0) : sym_zoo();
  if (sgn(b) < 0) return std::nullopt;
  const mpz_class& q = c.get_den();
  if (mpz_cmp_ui(q.get_mpz_t(), 0xFFFFFFFFul) > 0) return std::nullopt;
  mpz_class k;
  mpz_fdiv_q(k.get_mpz_t(), c.get_num_mpz_t(), q.get_mpz_t());
  if (!fits_i64(k)) return std::nullopt;
  mpz_class r = c.get_num() - k * q;
  auto degree = static_cast<std::uint32_t>(q.get_ui());
  auto coefficient = signed_power(b, k.get_si());
  if (!coefficient) return std::nullopt;
  auto [on, in] = sym_split_perfect_power(b.get_num(), degree);
  auto [om, im] = sym_split_perfect_power(b.get_den(), degree);
  if (sym_limit_marked()) return std::nullopt;
  mpz_class on_r, om_r;
  mpz_pow_ui(on_r.get_mpz_t(), on.get_mpz_t(), r.get_ui());
  mpz_pow_ui(om_r.get_mpz_t(), om.get_mpz_t(), r.get_ui());
  mpq_class scale(on_r, om_r);
  scale.canonicalize();
  *coefficient *= scale;
  mpq_class f(r, q);  // already in lowest terms, because c is
  std::vector<Expr> irrational;
  if (in != 1) irrational.push_back(sym_raw_pow(sym_integer(in), sym_rational(f)));
  if (im != 1) irrational.push_back(sym_raw_pow(sym_integer(im), sym_rational(-f)));
  if (irrational.empty()) return sym_rational(std::move(*coefficient));
  if (irrational.size() == 1) return sym_scale(std::move(*coefficient), std::move(irrational.front()));
  return sym_scale(std::move(*coefficient), sym_raw_mul(std::move(irrational)));
}

Expr sym_pow(Expr b, Expr c) {
  if (b.is(SymKind::NaN) || c.is(SymKind::NaN)) return sym_nan();
  if (sym_is_zero(c)) return sym_integer(1);
  if (sym_is_rational(c, 1)) return b;
  if (sym_is_rational(b, 1)) return b;
  if (b.is(SymKind::E)) return sym_apply_func(ExprFunc::Exp, std::move(c));
  if (b.is(SymKind::ComplexInfinity)) {
    if (!c.is(SymKind::Rational)) return sym_nan();
    return sgn(c.rational()) > 0 ? b : sym_integer(0);
  }
  if (!c.is(SymKind::Rational)) return sym_raw_pow(std::move(b), std::move(c));

  if (b.is(SymKind::Function) && b.func() == ExprFunc::Abs && is_even_integer(c)) return sym_pow(b.arg(), c);
  if (b.is(SymKind::Pow) && c.rational() == mpq_class(1, 2) && is_even_integer(b.exponent()) &&
      sgn(b.exponent().rational()) > 0 && !sym_symbols(b.base()).empty()) {
    mpq_class half = b.exponent().rational() / 2;
    return sym_pow(sym_apply_func(ExprFunc::Abs, b.base()), sym_rational(std::move(half)));
  }
  if (b.is(SymKind::Rational)) {
    if (auto v = sym_rational_pow(b.rational(), c.rational())) return std::move(*v);
  }
  if (sym_is_integer(c)) {
    if (b.is(SymKind::Function) && b.func() == ExprFunc::Exp) {
      return sym_apply_func(ExprFunc::Exp, sym_mul2(b.arg(), std::move(c)));
    }
    if (b.is(SymKind::Pow)) return sym_pow(b.base(), sym_mul2(b.exponent(), std::move(c)));
    if (b.is(SymKind::Mul)) {
      std::vector<Expr> powered;
      powered.reserve(b.items().size());
      for (const Expr& f : b.items()) powered.push_back(sym_pow(f, c));
      return sym_mul(std::move(powered));
    }
  }
  return sym_raw_pow(std::move(b), std::move(c));
}
