// math_exp, math_ln, math_log2 (ARM optimized-routines exp, log and log2, with every product
// that is added to another term fused into one multiply-add) and math_log10 (fdlibm's log10 on
// math_ln, plain products).
#include <cmath>
#include <limits>

#include "pymath/routines.h"
#include "pymath/tables.h"

using namespace pymath;

namespace {
constexpr double INF = std::numeric_limits<double>::infinity();
}  // namespace

namespace pymath {

// sign * 2^(k/N) * (1 + tmp) when the exponent may leave the normal range; sbits holds the
// (signed) scale's bits with an exponent that may have wrapped, ki the k of the reduction (its
// sign bit set when the result may underflow).
double exp_special(double tmp, std::uint64_t sbits, std::uint64_t ki) {
  if ((ki & 0x80000000) == 0) {
    // k > 0: the scale's exponent may have overflowed by up to 460.
    sbits -= 1009ull << 52;
    double scale = as_f64(sbits);
    return 0x1p1009 * fused(scale, tmp, scale);
  }
  // k < 0: round to the final precision before scaling into the subnormal range, so the result is
  // rounded once. The product scale * tmp is rounded on its own here.
  sbits += 1022ull << 52;
  double scale = as_f64(sbits);
  double st = scale * tmp;
  double y = scale + st;
  if (std::fabs(y) < 1.0) {
    double one = y < 0.0 ? -1.0 : 1.0;
    double lo = scale - y + st;
    double hi = one + y;
    lo = one - hi + y + lo;
    y = (hi + lo) - one;
    if (y == 0.0) y = as_f64(sbits & 0x8000000000000000);  // the zero takes the scale's sign
  }
  return 0x1p-1022 * y;
}

}  // namespace pymath

PYMATH_FMA_CLONES double math_exp(double x) {
  std::uint32_t abstop = top12(x) & 0x7ff;
  if (abstop - top12(0x1p-54) >= top12(512.0) - top12(0x1p-54)) {
    // |x| < 2^-54: 1 + x (0 is a common input).
    if (abstop - top12(0x1p-54) >= 0x80000000) return 1.0 + x;
    if (abstop >= top12(1024.0)) {
      if (as_u64(x) == as_u64(-INF)) return 0.0;
      if (abstop >= top12(INF)) return 1.0 + x;
      return (as_u64(x) >> 63) ? 0.0 : INF;
    }
    // 512 <= |x| < 1024: the result may leave the normal range.
    return exp_reduced(x, 0.0, 0, true);
  }
  return exp_reduced(x, 0.0, 0, false);
}

PYMATH_FMA_CLONES double math_ln(double x) {
  const LogData& d = LOG_DATA;
  std::uint64_t ix = as_u64(x);
  std::uint32_t top = top16(x);
  constexpr std::uint64_t LO = std::bit_cast<std::uint64_t>(1.0 - 0x1p-4);
  constexpr std::uint64_t HI = std::bit_cast<std::uint64_t>(1.0 + 0x1.09p-4);
  if (ix - LO < HI - LO) {
    // Close to 1: the table's log(c) would cancel, so evaluate log1p(r) directly.
    if (ix == as_u64(1.0)) return 0.0;
    const double* b = d.poly1;
    double r = x - 1.0;
    double r2 = r * r;
    double r3 = r * r2;
    double p3 = fused(r3, b[10], fused(r2, b[9], fused(r, b[8], b[7])));
    double p2 = fused(r3, p3, fused(r2, b[6], fused(r, b[5], b[4])));
    double p1 = fused(r3, p2, fused(r2, b[3], fused(r, b[2], b[1])));
    // r split so that rhi * rhi is exact; the r^2 term is added in two parts.
    double w = r * 0x1p27;
    double rhi = r + w - w;
    double rlo = r - rhi;
    w = rhi * rhi * b[0];  // b[0] = -0.5
    double hi = r + w;
    double lo = r - hi + w;
    lo = fused(b[0] * rlo, rhi + r, lo);
    double y = fused(r3, p1, lo);
    return y + hi;
  }
  double special;
  if (top - 0x0010 >= 0x7ff0 - 0x0010 && log_special(x, top, ix, special)) return special;
  // x = 2^k z; log(x) = k ln2 + log(c) + log1p(z/c - 1).
  LogReduction red = log_reduce(ix, 0x3fe6000000000000, LOG_TABLE_BITS);
  double invc = d.tab[red.i].invc;
  double logc = d.tab[red.i].logc;
  double r = fused(red.z, invc, -1.0);
  double kd = static_cast<double>(red.k);
  double w = fused(kd, d.ln2hi, logc);
  double hi = w + r;
  double lo = fused(kd, d.ln2lo, w - hi + r);
  const double* a = d.poly;
  double r2 = r * r;
  double p = fused(r2, fused(r, a[4], a[3]), fused(r, a[2], a[1]));
  double y = fused(r * r2, p, fused(r2, a[0], lo));
  return y + hi;
}

PYMATH_FMA_CLONES double math_log2(double x) {
  const Log2Data& d = LOG2_DATA;
  std::uint64_t ix = as_u64(x);
  std::uint32_t top = top16(x);
  constexpr std::uint64_t LO = std::bit_cast<std::uint64_t>(1.0 - 0x1.5b51p-5);
  constexpr std::uint64_t HI = std::bit_cast<std::uint64_t>(1.0 + 0x1.6ab2p-5);
  if (ix - LO < HI - LO) {
    // Close to 1.
    if (ix == as_u64(1.0)) return 0.0;
    const double* b = d.poly1;
    double r = x - 1.0;
    double hi = r * d.invln2hi;
    double lo = fused(r, d.invln2lo, fused(r, d.invln2hi, -hi));
    double r2 = r * r;
    double r4 = r2 * r2;
    double q = fused(r, b[1], b[0]);
    double y = fused(r2, q, hi);
    lo += fused(r2, q, hi - y);
    double p_hi = fused(r2, fused(r, b[9], b[8]), fused(r, b[7], b[6]));
    double p_lo = fused(r2, fused(r, b[5], b[4]), fused(r, b[3], b[2]));
    lo = fused(r4, fused(r4, p_hi, p_lo), lo);
    return y + lo;
  }
  double special;
  if (top - 0x0010 >= 0x7ff0 - 0x0010 && log_special(x, top, ix, special)) return special;
  // x = 2^k z; log2(x) = k + log2(c) + log2(z/c).
  LogReduction red = log_reduce(ix, 0x3fe6000000000000, LOG2_TABLE_BITS);
  double invc = d.tab[red.i].invc;
  double logc = d.tab[red.i].logc;
  double kd = static_cast<double>(red.k);
  double r = fused(red.z, invc, -1.0);
  double t1 = r * d.invln2hi;
  double t2 = fused(r, d.invln2lo, fused(r, d.invln2hi, -t1));
  double t3 = kd + logc;
  double hi = t3 + t1;
  double lo = t3 - hi + t1 + t2;
  const double* a = d.poly;
  double r2 = r * r;
  double r4 = r2 * r2;
  double p = fused(r4, fused(r, a[5], a[4]), fused(r2, fused(r, a[3], a[2]), fused(r, a[1], a[0])));
  return fused(r2, p, lo) + hi;
}

double math_log10(double x) {
  constexpr double TWO54 = 0x1p54;
  constexpr double IVLN10 = 4.34294481903251816668e-01;     // 0x3FDBCB7B 1526E50E
  constexpr double LOG10_2HI = 3.01029995663611771306e-01;  // 0x3FD34413 509F6000
  constexpr double LOG10_2LO = 3.69423907715893078616e-13;  // 0x3D59FEF3 11F12B36
  std::int32_t hx = static_cast<std::int32_t>(high_word(x));
  std::uint32_t lx = low_word(x);
  std::int32_t k = 0;
  if (hx < 0x00100000) {
    // x < 2^-1022.
    if (((hx & 0x7fffffff) | lx) == 0) return -TWO54 / std::fabs(x);
    if (hx < 0) return (x - x) / (x - x);
    k -= 54;
    x *= TWO54;
    hx = static_cast<std::int32_t>(high_word(x));
  }
  if (hx >= 0x7ff00000) return x + x;
  k += (hx >> 20) - 1023;
  // The mantissa goes into [1, 2), or into [0.5, 1) with k raised by one when k < 0.
  std::int32_t i = static_cast<std::int32_t>((static_cast<std::uint32_t>(k) & 0x80000000) >> 31);
  hx = (hx & 0x000fffff) | ((0x3ff - i) << 20);
  double y = static_cast<double>(k + i);
  x = with_high_word(x, static_cast<std::uint32_t>(hx));
  double z = y * LOG10_2LO + IVLN10 * math_ln(x);
  return z + y * LOG10_2HI;
}
