// Exact rationals and doubles: conversions correctly rounded to nearest, ties to even.
#include "pycore/rational.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

std::uint64_t double_bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// 2^k for an integer k in [-1022, 1023].
double pow2(int k) { return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52); }

// s * 2^k, with the exponent applied in steps of 2^1000 so that every step but the last is exact.
double scale_pow2(double s, long k) {
  while (k > 1000) {
    s *= pow2(1000);
    k -= 1000;
  }
  while (k < -1000) {
    s *= pow2(-1000);
    k += 1000;
  }
  return s * pow2(static_cast<int>(k));
}

std::uint64_t bit_length(const mpz_class& n) { return sgn(n) == 0 ? 0 : mpz_sizeinbase(n.get_mpz_t(), 2); }

}  // namespace

PyOr<mpq_class> py_float_ratio(double x) {
  if (std::isnan(x)) return py_err_value("cannot convert NaN to integer ratio");
  if (std::isinf(x)) return py_err_overflow();
  std::uint64_t bits = double_bits(x);
  int b = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t f = bits & ((std::uint64_t{1} << 52) - 1);
  mpq_class q;
  if (b == 0) {
    mpz_set_ui(q.get_num_mpz_t(), 2 * f);
    mpz_set_ui(q.get_den_mpz_t(), 1);
    mpz_mul_2exp(q.get_den_mpz_t(), q.get_den_mpz_t(), 1075);
  } else {
    mpz_set_ui(q.get_num_mpz_t(), f + (std::uint64_t{1} << 52));
    mpz_set_ui(q.get_den_mpz_t(), 1);
    if (b > 1074) {
      mpz_mul_2exp(q.get_num_mpz_t(), q.get_num_mpz_t(), b - 1075);
    } else {
      mpz_mul_2exp(q.get_den_mpz_t(), q.get_den_mpz_t(), 1075 - b);
    }
  }
  if (bits >> 63) mpz_neg(q.get_num_mpz_t(), q.get_num_mpz_t());
  q.canonicalize();
  return q;
}

double py_ratio_to_float(const mpz_class& n, const mpz_class& d) {
  int sign = sgn(n);
  if (sign == 0) return 0.0;
  mpz_class num = abs(n);
  mpz_class den = d;
  long g = static_cast<long>(bit_length(den)) + 55 - static_cast<long>(bit_length(num));
  if (g >= 0) {
    mpz_mul_2exp(num.get_mpz_t(), num.get_mpz_t(), g);
  } else {
    mpz_mul_2exp(den.get_mpz_t(), den.get_mpz_t(), -g);
  }
  mpz_class q, r;
  mpz_fdiv_qr(q.get_mpz_t(), r.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
  long qbits = static_cast<long>(bit_length(q));  // 55 or 56
  long e = qbits - g - 1;                         // 2^e <= |n/d| < 2^(e+1)
  long k = 53;
  double result;
  if (e <= -1023) {
    if (e < -1075) return sign < 0 ? -0.0 : 0.0;
    k = e + 1075;
  }
  if (k == 0) {
    // The value lies in [2^-1075, 2^-1074): the smallest subnormal, except the tie at exactly
    // 2^-1075, which goes to the even zero.
    bool exact_half = mpz_scan1(q.get_mpz_t(), 0) == static_cast<mp_bitcnt_t>(qbits - 1) && sgn(r) == 0;
    result = exact_half ? 0.0 : std::bit_cast<double>(std::uint64_t{1});
  } else {
    long drop = qbits - k;  // at least 2
    // q has at most 56 bits, so one limb holds it whole.
    std::uint64_t top = static_cast<std::uint64_t>(mpz_get_ui(q.get_mpz_t()));
    std::uint64_t s = top >> drop;
    std::uint64_t rest = top & ((std::uint64_t{1} << drop) - 1);
    std::uint64_t half = std::uint64_t{1} << (drop - 1);
    if (rest > half || (rest == half && (sgn(r) != 0 || (s & 1) != 0))) ++s;
    result = scale_pow2(static_cast<double>(s), e - k + 1);
  }
  return sign < 0 ? -result : result;
}

double py_ratio_to_float(const mpq_class& q) { return py_ratio_to_float(q.get_num(), q.get_den()); }

PyOr<double> py_big_to_float(const mpz_class& n) {
  std::uint64_t bits = bit_length(n);
  if (bits <= 64) {
    // Fits one limb: the hardware conversion rounds to nearest, ties to even.
    double m = static_cast<double>(static_cast<std::uint64_t>(mpz_getlimbn(n.get_mpz_t(), 0)));
    return sgn(n) < 0 ? -m : m;
  }
  std::uint64_t dropped = bits - 64;
  if (dropped > 1024) return py_err_overflow();
  mpz_class top;
  mpz_tdiv_q_2exp(top.get_mpz_t(), n.get_mpz_t(), dropped);
  std::uint64_t g = static_cast<std::uint64_t>(mpz_getlimbn(top.get_mpz_t(), 0));
  // Sticky bit: any dropped bit set marks the lowest kept bit, so ties round correctly.
  if (mpz_scan1(n.get_mpz_t(), 0) < dropped) g |= 1;
  double m = std::ldexp(static_cast<double>(g), static_cast<int>(dropped));
  if (std::isinf(m)) return py_err_overflow();
  return sgn(n) < 0 ? -m : m;
}

