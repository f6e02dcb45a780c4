// math_expm1 (fdlibm's expm1 with glibc's evaluation order of its rational approximation, every
// product that is added to another term fused into one multiply-add) and math_log1p (fdlibm's
// log1p, plain products and sums; see log1p_eval.h).
#include <cmath>
#include <limits>

#include "pymath/routines.h"
#include "pymath/log1p_eval.h"
#include "pymath/tables.h"

using namespace pymath;

PYMATH_FMA_CLONES double math_expm1(double x) {
  constexpr double LN2_HI = 6.93147180369123816490e-01;       // 0x3fe62e42 fee00000
  constexpr double LN2_LO = 1.90821492927058770002e-10;       // 0x3dea39ef 35793c76
  constexpr double O_THRESHOLD = 7.09782712893383973096e+02;  // 0x40862E42 FEFA39EF
  constexpr double INVLN2 = 1.44269504088896338700e+00;       // 0x3ff71547 652b82fe
  // Coefficients of R1(z) ~ 1 + Q1 z + ... + Q5 z^5, scaled by 2^i.
  constexpr double Q1 = -3.33333333333331316428e-02;  // BFA11111 111110F4
  constexpr double Q2 = 1.58730158725481460165e-03;   // 3F5A01A0 19FE5585
  constexpr double Q3 = -7.93650757867487942473e-05;  // BF14CE19 9EAADBB7
  constexpr double Q4 = 4.00821782732936239552e-06;   // 3ED0CFCA 86E65239
  constexpr double Q5 = -2.01099218183624371326e-07;  // BE8AFDB7 6E09C32D

  std::uint32_t hx = high_word(x);
  bool negative = (hx & 0x80000000) != 0;
  hx &= 0x7fffffff;

  // Huge and non-finite arguments.
  if (hx >= 0x4043687A) {    // |x| >= 56 ln2
    if (hx >= 0x40862E42) {  // |x| >= 709.78...
      if (hx >= 0x7ff00000) {
        if (((hx & 0xfffff) | low_word(x)) != 0) return x + x;  // NaN
        return negative ? -1.0 : x;
      }
      if (x > O_THRESHOLD) return std::numeric_limits<double>::infinity();
    }
    if (negative) return -1.0;  // x < -56 ln2
  }

  // Reduction: x = k ln2 + r with |r| <= ln2/2, c the rounding error of r.
  double hi, lo, c = 0.0;
  std::int32_t k;
  if (hx > 0x3fd62e42) {    // |x| > ln2/2
    if (hx < 0x3FF0A2B2) {  // and |x| < 1.5 ln2
      if (!negative) {
        hi = x - LN2_HI;
        lo = LN2_LO;
        k = 1;
      } else {
        hi = x + LN2_HI;
        lo = -LN2_LO;
        k = -1;
      }
    } else {
      k = static_cast<std::int32_t>(INVLN2 * x + (negative ? -0.5 : 0.5));
      double t = k;
      hi = fused(-t, LN2_HI, x);  // t * LN2_HI is exact here
      lo = t * LN2_LO;
    }
    x = hi - lo;
    c = (hi - x) - lo;
  } else if (hx < 0x3c900000) {  // |x| < 2^-54
    return x;
  } else {
    k = 0;
  }

  // x is now in the primary range.
  double hfx = 0.5 * x;
  double hxs = x * hfx;
  double r1_ = fused(hxs, Q1, 1.0);
  double h2 = hxs * hxs;
  double r2_ = fused(hxs, Q3, Q2);
  double h4 = h2 * h2;
  double r3_ = fused(hxs, Q5, Q4);
  double r1 = fused(h4, r3_, fused(h2, r2_, r1_));
  double t = fused(-r1, hfx, 3.0);
  double e = hxs * ((r1 - t) / fused(-x, t, 6.0));
  if (k == 0) return x - fused(x, e, -hxs);
  e = fused(x, e - c, -c);
  e -= hxs;
  if (k == -1) return 0.5 * (x - e) - 0.5;
  if (k == 1) {
    if (x < -0.25) return -2.0 * (e - (x + 0.5));
    return 1.0 + 2.0 * (x - e);
  }
  if (k <= -2 || k > 56) {
    // exp(x) - 1 suffices: add k to the exponent of 1 - (e - x).
    double y = 1.0 - (e - x);
    y = with_high_word(y, high_word(y) + (static_cast<std::uint32_t>(k) << 20));
    return y - 1.0;
  }
  double y;
  if (k < 20) {
    double t1 = as_f64(static_cast<std::uint64_t>(0x3ff00000 - (0x200000 >> k)) << 32);  // 1 - 2^-k
    y = t1 - (e - x);
  } else {
    double t2 = as_f64(static_cast<std::uint64_t>((0x3ff - k) << 20) << 32);  // 2^-k
    y = x - (e + t2);
    y += 1.0;
  }
  return with_high_word(y, high_word(y) + (static_cast<std::uint32_t>(k) << 20));
}

double math_log1p(double x) { return log1p_eval<false>(x); }
