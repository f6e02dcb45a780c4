// fdlibm's log1p (with glibc's evaluation order of its series) under an evaluation policy: with
// FUSED false every product is rounded on its own (the runtime's math_log1p); with FUSED true the
// products that a fused-multiply-add build of the C library contracts into the following sum are
// fused (the build that tools/mathcheck compares against).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "pymath/tables.h"

namespace pymath {

template <bool FUSED>
inline double madd(double a, double b, double c) {
  if constexpr (FUSED) {
    return std::fma(a, b, c);
  } else {
    return a * b + c;
  }
}

template <bool FUSED>
double log1p_eval(double x) {
  constexpr double LN2_HI = 6.93147180369123816490e-01;  // 0x3fe62e42 fee00000
  constexpr double LN2_LO = 1.90821492927058770002e-10;  // 0x3dea39ef 35793c76
  constexpr double LP1 = 6.666666666666735130e-01;       // 3FE55555 55555593
  constexpr double LP2 = 3.999999999940941908e-01;       // 3FD99999 9997FA04
  constexpr double LP3 = 2.857142874366239149e-01;       // 3FD24924 94229359
  constexpr double LP4 = 2.222219843214978396e-01;       // 3FCC71C5 1D8E78AF
  constexpr double LP5 = 1.818357216161805012e-01;       // 3FC74664 96CB03DE
  constexpr double LP6 = 1.531383769920937332e-01;       // 3FC39A09 D078C69F
  constexpr double LP7 = 1.479819860511658591e-01;       // 3FC2F112 DF3E5244

  std::int32_t hx = static_cast<std::int32_t>(high_word(x));
  std::int32_t ax = hx & 0x7fffffff;
  std::int32_t k = 1;
  std::int32_t hu = 0;
  double f = 0.0, c = 0.0;
  if (hx < 0x3FDA827A) {     // x < 0.41422
    if (ax >= 0x3ff00000) {  // x <= -1
      if (x == -1.0) return -std::numeric_limits<double>::infinity();
      return std::numeric_limits<double>::quiet_NaN();
    }
    if (ax < 0x3e200000) {            // |x| < 2^-29
      if (ax < 0x3c900000) return x;  // |x| < 2^-54
      return madd<FUSED>(-(x * x), 0.5, x);
    }
    if (hx > 0 || hx <= static_cast<std::int32_t>(0xbfd2bec3)) {  // -0.2929 < x < 0.41422
      k = 0;
      f = x;
      hu = 1;
    }
  } else if (hx >= 0x7ff00000) {
    return x + x;
  }
  if (k != 0) {
    // 1 + x = 2^k (1 + f) with sqrt(2)/2 < 1 + f < sqrt(2), c the rounding error of 1 + x over u.
    double u;
    if (hx < 0x43400000) {
      u = 1.0 + x;
      hu = static_cast<std::int32_t>(high_word(u));
      k = (hu >> 20) - 1023;
      c = (k > 0) ? 1.0 - (u - x) : x - (u - 1.0);
      c /= u;
    } else {
      u = x;
      hu = static_cast<std::int32_t>(high_word(u));
      k = (hu >> 20) - 1023;
      c = 0.0;
    }
    hu &= 0x000fffff;
    if (hu < 0x6a09e) {
      u = with_high_word(u, static_cast<std::uint32_t>(hu | 0x3ff00000));  // normalise u
    } else {
      k += 1;
      u = with_high_word(u, static_cast<std::uint32_t>(hu | 0x3fe00000));  // normalise u/2
      hu = (0x00100000 - hu) >> 2;
    }
    f = u - 1.0;
  }
  double hfsq = 0.5 * f * f;
  double dk = k;
  if (hu == 0) {  // |f| < 2^-20
    if (f == 0.0) {
      if (k == 0) return 0.0;
      c = madd<FUSED>(dk, LN2_LO, c);
      return madd<FUSED>(dk, LN2_HI, c);
    }
    double r = hfsq * madd<FUSED>(-0.66666666666666666, f, 1.0);
    if (k == 0) return f - r;
    return madd<FUSED>(dk, LN2_HI, -((r - madd<FUSED>(dk, LN2_LO, c)) - f));
  }
  // log(1 + f) = 2s + s R(s^2) with s = f / (2 + f).
  double s = f / (2.0 + f);
  double z = s * s;
  double r2 = madd<FUSED>(z, LP3, LP2), r3 = madd<FUSED>(z, LP5, LP4), r4 = madd<FUSED>(z, LP7, LP6);
  double z2 = z * z, z4 = z2 * z2, z6 = z4 * z2;
  double r = madd<FUSED>(z6, r4, madd<FUSED>(z4, r3, madd<FUSED>(z, LP1, z2 * r2)));
  double shr = s * (hfsq + r);
  if (k == 0) return f - (hfsq - shr);
  return madd<FUSED>(dk, LN2_HI, -((hfsq - (shr + madd<FUSED>(dk, LN2_LO, c))) - f));
}

}  // namespace pymath
