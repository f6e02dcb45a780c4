// math_pow: ARM optimized-routines pow, with every product that is added to another term fused
// into one multiply-add. log(x) is computed to about 68 bits as hi + lo, multiplied by y as a
// double-double and fed to the exponential on the exp table.
#include <cmath>
#include <limits>

#include "pymath/routines.h"
#include "pymath/tables.h"

using namespace pymath;

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

// log(x) as hi + tail for x's bits ix (subnormals normalised with the exponent running negative).
PYMATH_INLINE double log_inline(std::uint64_t ix, double* tail) {
  const PowLogData& d = POW_LOG_DATA;
  LogReduction red = log_reduce(ix, 0x3fe6955500000000, POW_LOG_TABLE_BITS);
  double z = red.z;
  double kd = static_cast<double>(red.k);
  double invc = d.tab[red.i].invc;
  double logc = d.tab[red.i].logc;
  double logctail = d.tab[red.i].logctail;
  // z/c - 1 is exact: 1/c has few significant bits.
  double r = fused(z, invc, -1.0);
  // k ln2 + log(c) + r.
  double t1 = fused(kd, d.ln2hi, logc);
  double t2 = t1 + r;
  double lo1 = fused(kd, d.ln2lo, logctail);
  double lo2 = t1 - t2 + r;
  const double* a = d.poly;
  double ar = a[0] * r;  // a[0] = -0.5
  double ar2 = r * ar;
  double ar3 = r * ar2;
  // k ln2 + log(c) + r + a[0] r^2.
  double hi = t2 + ar2;
  double lo3 = fused(ar, r, -ar2);
  double lo4 = t2 - hi + ar2;
  // log1p(r) - r - a[0] r^2.
  double q = fused(ar2, fused(ar2, fused(r, a[6], a[5]), fused(r, a[4], a[3])), fused(r, a[2], a[1]));
  double lo = fused(ar3, q, lo1 + lo2 + lo3 + lo4);
  double y = hi + lo;
  *tail = hi - y + lo;
  return y;
}

// sign * exp(x + xtail) with |xtail| < 2^-8/N and |xtail| <= |x|; sign_bias is SIGN_BIAS or 0.
PYMATH_INLINE double exp_inline(double x, double xtail, std::uint32_t sign_bias) {
  std::uint32_t abstop = top12(x) & 0x7ff;
  if (abstop - top12(0x1p-54) >= top12(512.0) - top12(0x1p-54)) {
    if (abstop - top12(0x1p-54) >= 0x80000000) {
      double one = 1.0 + x;
      return sign_bias ? -one : one;
    }
    if (abstop >= top12(1024.0)) {
      // Infinities and NaN were handled by the caller.
      if (as_u64(x) >> 63) return sign_bias ? -0.0 : 0.0;
      return sign_bias ? -INF : INF;
    }
    return exp_reduced(x, xtail, sign_bias, true);
  }
  return exp_reduced(x, xtail, sign_bias, false);
}

// 0 when iy (non-zero, finite) is not an integer, 1 when it is odd, 2 when even.
int check_int(std::uint64_t iy) {
  int e = static_cast<int>(iy >> 52 & 0x7ff);
  if (e < 0x3ff) return 0;
  if (e > 0x3ff + 52) return 2;
  if (iy & ((1ull << (0x3ff + 52 - e)) - 1)) return 0;
  if (iy & (1ull << (0x3ff + 52 - e))) return 1;
  return 2;
}

// Whether i is the bits of a zero, an infinity or a NaN.
bool zero_inf_nan(std::uint64_t i) { return 2 * i - 1 >= 2 * as_u64(INF) - 1; }

}  // namespace

PYMATH_FMA_CLONES double math_pow(double x, double y) {
  std::uint32_t sign_bias = 0;
  std::uint64_t ix = as_u64(x);
  std::uint64_t iy = as_u64(y);
  std::uint32_t topx = top12(x);
  std::uint32_t topy = top12(y);
  if (topx - 0x001 >= 0x7ff - 0x001 || (topy & 0x7ff) - 0x3be >= 0x43e - 0x3be) {
    // x is zero, subnormal, negative, infinite or NaN, or |y| < 2^-65, |y| >= 2^63 or NaN.
    if (zero_inf_nan(iy)) {
      if (2 * iy == 0) return 1.0;
      if (ix == as_u64(1.0)) return 1.0;
      if (2 * ix > 2 * as_u64(INF) || 2 * iy > 2 * as_u64(INF)) return x + y;
      if (2 * ix == 2 * as_u64(1.0)) return 1.0;
      if ((2 * ix < 2 * as_u64(1.0)) == !(iy >> 63)) return 0.0;  // |x| < 1, y = inf or |x| > 1, y = -inf
      return y * y;
    }
    if (zero_inf_nan(ix)) {
      double x2 = x * x;
      if ((ix >> 63) && check_int(iy) == 1) x2 = -x2;
      return (iy >> 63) ? 1 / x2 : x2;
    }
    // x and y are non-zero and finite.
    if (ix >> 63) {
      int yint = check_int(iy);
      if (yint == 0) return (x - x) / (x - x);
      if (yint == 1) sign_bias = SIGN_BIAS;
      ix &= 0x7fffffffffffffff;
      topx &= 0x7ff;
    }
    if ((topy & 0x7ff) - 0x3be >= 0x43e - 0x3be) {
      // y is not odd here, so the sign is positive.
      if (ix == as_u64(1.0)) return 1.0;
      // |y| < 2^-65: x^y ~= 1 + y log(x).
      if ((topy & 0x7ff) < 0x3be) return ix > as_u64(1.0) ? 1.0 + y : 1.0 - y;
      return (ix > as_u64(1.0)) == (topy < 0x800) ? INF : 0.0;
    }
    if (topx == 0) {
      // Subnormal x: normalise so that the exponent runs negative.
      ix = as_u64(x * 0x1p52);
      ix &= 0x7fffffffffffffff;
      ix -= 52ull << 52;
    }
  }
  double lo;
  double hi = log_inline(ix, &lo);
  double ehi = y * hi;
  double elo = fused(y, lo, fused(y, hi, -ehi));
  return exp_inline(ehi, elo, sign_bias);
}
