// math_sinh, math_cosh and math_tanh: fdlibm's algorithms on math_exp and math_expm1, plain
// products and sums.
#include <cmath>
#include <limits>

#include "pymath/routines.h"
#include "pymath/tables.h"

using namespace pymath;

double math_sinh(double x) {
  constexpr double SHUGE = 1.0e307;
  std::int32_t jx = static_cast<std::int32_t>(high_word(x));
  std::int32_t ix = jx & 0x7fffffff;
  if (ix >= 0x7ff00000) return x + x;  // infinity or NaN
  double h = jx < 0 ? -0.5 : 0.5;
  if (ix < 0x40360000) {            // |x| < 22
    if (ix < 0x3e300000) return x;  // |x| < 2^-28
    double t = math_expm1(std::fabs(x));
    if (ix < 0x3ff00000) return h * (2.0 * t - t * t / (t + 1.0));
    return h * (t + t / (t + 1.0));
  }
  // |x| in [22, log(DBL_MAX)]: h * exp(|x|).
  if (ix < 0x40862E42) return h * math_exp(std::fabs(x));
  // Up to the overflow threshold: (h * w) * w with w = exp(|x|/2).
  std::uint32_t lx = low_word(x);
  if (ix < 0x408633CE || (ix == 0x408633CE && lx <= 0x8fb9f87du)) {
    double w = math_exp(0.5 * std::fabs(x));
    double t = h * w;
    return t * w;
  }
  return x * SHUGE;  // overflow
}

double math_cosh(double x) {
  std::int32_t ix = static_cast<std::int32_t>(high_word(x)) & 0x7fffffff;
  if (ix < 0x40360000) {                // |x| < 22
    if (ix < 0x3fd62e43) {              // |x| < ln2/2: 1 + expm1(|x|)^2 / (2 exp(|x|))
      if (ix < 0x3c800000) return 1.0;  // |x| < 2^-55
      double t = math_expm1(std::fabs(x));
      double w = 1.0 + t;
      return 1.0 + (t * t) / (w + w);
    }
    double t = math_exp(std::fabs(x));
    return 0.5 * t + 0.5 / t;
  }
  if (ix < 0x40862E42) return 0.5 * math_exp(std::fabs(x));
  std::uint32_t lx = low_word(x);
  if (ix < 0x408633CE || (ix == 0x408633CE && lx <= 0x8fb9f87du)) {
    double w = math_exp(0.5 * std::fabs(x));
    double t = 0.5 * w;
    return t * w;
  }
  if (ix >= 0x7ff00000) return x * x;  // infinity or NaN
  return std::numeric_limits<double>::infinity();
}

double math_tanh(double x) {
  std::int32_t jx = static_cast<std::int32_t>(high_word(x));
  std::int32_t ix = jx & 0x7fffffff;
  std::int32_t lx = static_cast<std::int32_t>(low_word(x));
  if (ix >= 0x7ff00000) {  // tanh(+-inf) = +-1, tanh(NaN) = NaN
    if (jx >= 0) return 1.0 / x + 1.0;
    return 1.0 / x - 1.0;
  }
  double z;
  if (ix < 0x40360000) {                        // |x| < 22
    if ((ix | lx) == 0) return x;               // +-0
    if (ix < 0x3c800000) return x * (1.0 + x);  // |x| < 2^-55
    if (ix >= 0x3ff00000) {                     // |x| >= 1
      double t = math_expm1(2.0 * std::fabs(x));
      z = 1.0 - 2.0 / (t + 2.0);
    } else {
      double t = math_expm1(-2.0 * std::fabs(x));
      z = -t / (t + 2.0);
    }
  } else {
    z = 1.0;  // |x| >= 22: +-1
  }
  return jx >= 0 ? z : -z;
}
