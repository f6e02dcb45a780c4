// Polynomials in one generator over the rationals: arithmetic on coefficient vectors, division,
// greatest common divisor, derivative, antiderivative and square-free decomposition.
#include <algorithm>

#include "pysym/sym.h"

namespace {

// Returns coefficient i, or a shared zero when i is past the end, so callers can read a shorter
// vector as if padded with zeros.
const mpq_class& at(const PolyCoeffs& c, std::size_t i) {
  static const mpq_class ZERO = 0;  // never written; shared read-only
  return i < c.size() ? c[i] : ZERO;
}

// Holds because poly_new strips trailing zeros, which leaves the zero polynomial as the only one
// with no coefficients.
bool is_zero_poly(const Poly& p) { return p.coeffs.empty(); }

// Largest bit length over every numerator and denominator; 0 for an empty vector.
std::uint64_t coeff_bits(const PolyCoeffs& c) {
  std::uint64_t most = 0;
  for (const mpq_class& q : c) {
    most = std::max<std::uint64_t>(most, mpz_sizeinbase(q.get_num_mpz_t(), 2));
    most = std::max<std::uint64_t>(most, mpz_sizeinbase(q.get_den_mpz_t(), 2));
  }
  return most;
}

}  // namespace

// Index is the power (c[0] is the constant term), so dropping trailing zeros makes back() the
// nonzero leading coefficient and turns the zero polynomial into an empty vector.
void poly_strip(PolyCoeffs& c) {
  while (!c.empty() && sgn(c.back()) == 0) c.pop_back();
}

Poly poly_new(PolyCoeffs coeffs, std::shared_ptr<const std::string> gen) {
  poly_strip(coeffs);
  return Poly{std::move(coeffs), std::move(gen), nullptr};
}

// Sums position by position over the longer length, e.g. [1,2] + [3] gives [4,2]; the strip in
// poly_new removes any leading terms that cancel.
Poly poly_add(const Poly& a, const PolyCoeffs& b) {
  std::size_t n = std::max(a.coeffs.size(), b.size());
  PolyCoeffs c(n);
  for (std::size_t i = 0; i < n; ++i) c[i] = at(a.coeffs, i) + at(b, i);
  return poly_new(std::move(c), a.gen);
}

Poly poly_neg(const Poly& a) {
  PolyCoeffs c(a.coeffs.size());
  for (std::size_t i = 0; i < c.size(); ++i) c[i] = -a.coeffs[i];
  return poly_new(std::move(c), a.gen);
}

// Schoolbook product into deg a + deg b + 1 slots, e.g. (1+x)*(1+x) = [1,1]*[1,1] gives [1,2,1]; t
// is one scratch value reused for every product.
Poly poly_mul(const Poly& a, const PolyCoeffs& b) {
  if (a.coeffs.empty() || b.empty()) return poly_new({}, a.gen);
  PolyCoeffs c(a.coeffs.size() + b.size() - 1);
  mpq_class t;
  for (std::size_t i = 0; i < a.coeffs.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) {
      t = a.coeffs[i] * b[j];
      c[i + j] += t;
    }
  }
  return poly_new(std::move(c), a.gen);
}

Poly poly_pow(const Poly& a, std::uint32_t n) {
  // The coefficients of a**n have at most n times the bits of a's largest numerator or
  // denominator plus n * bitlength(terms) for the sums of products; refuse past the size limit.
  std::uint64_t per = coeff_bits(a.coeffs) + 64 - static_cast<std::uint64_t>(__builtin_clzll(a.coeffs.size() + 1));
  // For x+1 ([1,1]) the largest part is 1 bit and size+1 = 3 has 2 bits, so per = 3 and n = 10
  // gives 30; with per <= 1, as for the zero polynomial, the test is skipped.
  if (n > 1 && per > 1 && static_cast<std::uint64_t>(n) * per > SYM_MAX_POW_BITS) {
    // The refusal is signalled only through the mark; the zero polynomial returned must not be
    // read as the power.
    sym_limit_mark();
    return poly_new({}, a.gen);
  }
  Poly r = poly_new({mpq_class(1)}, a.gen);
  // n plain multiplications starting from 1, so a**0 is 1 even for the zero polynomial.
  for (std::uint32_t i = 0; i < n; ++i) r = poly_mul(r, a.coeffs);
  return r;
}

// b must be nonzero, since its last entry is used as the leading coefficient; when deg a < deg b
// the quotient is 0 and the remainder is a.
std::pair<Poly, Poly> poly_divmod(const Poly& a, const PolyCoeffs& b) {
  if (a.coeffs.size() < b.size()) return {poly_new({}, a.gen), a};
  PolyCoeffs r = a.coeffs;
  const mpq_class& lc = b.back();
  PolyCoeffs q(r.size() - b.size() + 1);
  mpq_class t;
  // Works from the highest quotient degree down, each step cancelling the top remaining entry r[k
  // + deg b]; e.g. x^2-1 = [-1,0,1] by x-1 = [-1,1] gives q = [1,1] and r all zeros.
  for (std::size_t k = q.size(); k-- > 0;) {
    mpq_class c = r[k + b.size() - 1] / lc;
    for (std::size_t j = 0; j < b.size(); ++j) {
      t = c * b[j];
      r[k + j] -= t;
    }
    q[k] = std::move(c);
  }
  // The cancelled upper entries of r are zeros, which poly_new strips.
  return {poly_new(std::move(q), a.gen), poly_new(std::move(r), a.gen)};
}

Poly poly_monic(const Poly& a) {
  if (is_zero_poly(a)) return poly_new({}, a.gen);
  mpq_class inv = 1 / a.coeffs.back();
  PolyCoeffs c(a.coeffs.size());
  for (std::size_t i = 0; i < c.size(); ++i) c[i] = a.coeffs[i] * inv;
  return poly_new(std::move(c), a.gen);
}

// Euclid on remainders, e.g. gcd(x^2-1, x-1): the first remainder is 0, leaving x-1; the result is
// made monic, and gcd(0, 0) is 0.
Poly poly_gcd(const Poly& a, const Poly& c) {
  Poly x = a, y = c;
  while (!is_zero_poly(y)) {
    Poly r = poly_divmod(x, y.coeffs).second;
    x = std::move(y);
    y = std::move(r);
  }
  return poly_monic(x);
}

// Coefficient k+1 times k+1, e.g. [1,2,3] gives [2,6]; a constant gives 0.
Poly poly_diff(const Poly& a) {
  if (a.coeffs.size() < 2) return poly_new({}, a.gen);
  PolyCoeffs c(a.coeffs.size() - 1);
  for (std::size_t i = 0; i < c.size(); ++i) c[i] = a.coeffs[i + 1] * static_cast<unsigned long>(i + 1);
  return poly_new(std::move(c), a.gen);
}

// Constant of integration 0, then entry k divided by k+1, e.g. [2,6] gives [0,2,3]; zero stays
// zero after stripping.
Poly poly_integrate(const Poly& a) {
  PolyCoeffs c;
  c.reserve(a.coeffs.size() + 1);
  c.emplace_back(0);
  for (std::size_t k = 0; k < a.coeffs.size(); ++k) c.push_back(a.coeffs[k] / static_cast<unsigned long>(k + 1));
  return poly_new(std::move(c), a.gen);
}

// Highest degree first; the zero polynomial gives the single entry 0.
std::vector<mpq_class> poly_all_coeffs(const Poly& a) {
  if (is_zero_poly(a)) return {mpq_class(0)};
  return std::vector<mpq_class>(a.coeffs.rbegin(), a.coeffs.rend());
}

// a divided by gcd(a, a') keeps each distinct factor once, e.g. (x-1)^2 (x+2) gives (x-1)(x+2),
// made monic.
Poly poly_sqf_part(const Poly& a) {
  if (a.coeffs.size() < 2) return poly_monic(a);
  Poly g = poly_gcd(a, poly_diff(a));
  return poly_monic(poly_divmod(a, g.coeffs).first);
}

// Yun's algorithm; the factors are monic gcds tagged with their multiplicity i. For (x-1)^2 the
// first round finds only a constant h, which is skipped, and the second records (x-1, 2).
SqfList poly_sqf_list(const Poly& a) {
  SqfList out;
  if (is_zero_poly(a)) {
    out.content = 0;
    return out;
  }
  // The content is the leading coefficient, because the factors are built from the monic f.
  out.content = a.coeffs.back();
  if (a.coeffs.size() < 2) return out;
  // c - b', the next d of the iteration.
  auto minus_diff = [](const Poly& c, const Poly& b) { return poly_add(c, poly_neg(poly_diff(b)).coeffs); };
  Poly f = poly_monic(a);
  Poly f1 = poly_diff(f);
  Poly g = poly_gcd(f, f1);
  Poly b = poly_divmod(f, g.coeffs).first;
  Poly c = poly_divmod(f1, g.coeffs).first;
  Poly d = minus_diff(c, b);
  std::uint32_t i = 1;
  while (b.coeffs.size() >= 2) {
    Poly h = poly_gcd(b, d);
    if (h.coeffs.size() >= 2) out.factors.emplace_back(h, i);
    b = poly_divmod(b, h.coeffs).first;
    c = poly_divmod(d, h.coeffs).first;
    d = minus_diff(c, b);
    ++i;
  }
  return out;
}

// Builds the sum of c_k * gen**k, skipping zero coefficients; sym_pow turns exponent 0 into 1 and
// exponent 1 into the generator itself.
Expr poly_as_expr(const Poly& a) {
  Expr g = sym_symbol(*a.gen);
  std::vector<Expr> terms;
  terms.reserve(a.coeffs.size());
  for (std::size_t k = 0; k < a.coeffs.size(); ++k) {
    if (sgn(a.coeffs[k]) == 0) continue;
    terms.push_back(sym_mul2(sym_rational(a.coeffs[k]), sym_pow(g, sym_integer(static_cast<long>(k)))));
  }
  return sym_add(std::move(terms));
}
