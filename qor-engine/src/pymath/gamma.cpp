// math_gamma and math_lgamma: Python's own gamma and lgamma (Lanczos' approximation with N = 13
// and g = 6.024680040776729583740234375 as a rational function, corrected for the rounding of
// x + g - 0.5, with the reflection formula for negative x), and math_sinpi.
#include <cmath>
#include <limits>

#include "pymath/routines.h"

namespace {

constexpr double PI = 3.141592653589793;
constexpr double LOG_PI = 1.1447298858494002;
constexpr double LANCZOS_G = 6.024680040776729583740234375;
constexpr double LANCZOS_G_MINUS_HALF = 5.524680040776729583740234375;
constexpr int LANCZOS_N = 13;
// Numerator coefficients, from the x^0 term to the x^12 term.
constexpr double LANCZOS_NUM[LANCZOS_N] = {
    23531376880.41076,  42919803642.6491,   35711959237.35567,  17921034426.03721,  6039542586.352028,
    1439720407.3117216, 248874557.86205417, 31426415.585400194, 2876370.6289353725, 186056.26539522348,
    8071.672002365816,  210.82427775157936, 2.5066282746310002,
};
// x (x + 1) ... (x + 11), from the x^0 term.
constexpr double LANCZOS_DEN[LANCZOS_N] = {0.0,        39916800.0, 120543840.0, 150917976.0, 105258076.0,
                                           45995730.0, 13339535.0, 2637558.0,   357423.0,    32670.0,
                                           1925.0,     66.0,       1.0};
// Gamma(k) = (k - 1)! for k = 1 .. 23, exact.
constexpr int GAMMA_INTEGRAL_COUNT = 23;
constexpr double GAMMA_INTEGRAL[GAMMA_INTEGRAL_COUNT] = {
    1.0,
    1.0,
    2.0,
    6.0,
    24.0,
    120.0,
    720.0,
    5040.0,
    40320.0,
    362880.0,
    3628800.0,
    39916800.0,
    479001600.0,
    6227020800.0,
    87178291200.0,
    1307674368000.0,
    20922789888000.0,
    355687428096000.0,
    6402373705728000.0,
    121645100408832000.0,
    2432902008176640000.0,
    51090942171709440000.0,
    1124000727777607680000.0,
};

// The Lanczos sum for x > 0. For large x the polynomials are evaluated in 1/x to avoid overflow.
double lanczos_sum(double x) {
  double num = 0.0, den = 0.0;
  if (x < 5.0) {
    for (int i = LANCZOS_N; --i >= 0;) {
      num = num * x + LANCZOS_NUM[i];
      den = den * x + LANCZOS_DEN[i];
    }
  } else {
    for (int i = 0; i < LANCZOS_N; i++) {
      num = num / x + LANCZOS_NUM[i];
      den = den / x + LANCZOS_DEN[i];
    }
  }
  return num / den;
}

GammaOutcome value(double v) { return {GammaOutcome::Kind::Value, v}; }
GammaOutcome domain() { return {GammaOutcome::Kind::Domain, 0.0}; }
GammaOutcome range() { return {GammaOutcome::Kind::Range, 0.0}; }

}  // namespace

double math_sinpi(double x) {
  double y = std::fmod(std::fabs(x), 2.0);
  int n = static_cast<int>(std::round(2.0 * y));
  double r;
  switch (n) {
    case 0:
      r = std::sin(PI * y);
      break;
    case 1:
      r = std::cos(PI * (y - 0.5));
      break;
    case 2:
      // -sin(pi (y - 1)) would give -0.0 at y = 1.
      r = std::sin(PI * (1.0 - y));
      break;
    case 3:
      r = -std::cos(PI * (y - 1.5));
      break;
    default:
      r = std::sin(PI * (y - 2.0));
      break;
  }
  return std::copysign(1.0, x) * r;
}

GammaOutcome math_gamma(double x) {
  if (!std::isfinite(x)) {
    if (std::isnan(x) || x > 0.0) return value(x);
    return domain();
  }
  if (x == 0.0) return domain();
  if (x == std::floor(x)) {
    if (x < 0.0) return domain();
    if (x <= GAMMA_INTEGRAL_COUNT) return value(GAMMA_INTEGRAL[static_cast<int>(x) - 1]);
  }
  double absx = std::fabs(x);
  if (absx < 1e-20) {
    double r = 1.0 / x;
    if (std::isinf(r)) return range();
    return value(r);
  }
  if (absx > 200.0) {
    if (x < 0.0) return value(0.0 / math_sinpi(x));
    return range();
  }
  double y = absx + LANCZOS_G_MINUS_HALF;
  // z: the rounding error of y, times g / y (the first-order correction for it).
  double z;
  if (absx > LANCZOS_G_MINUS_HALF) {
    double q = y - absx;
    z = q - LANCZOS_G_MINUS_HALF;
  } else {
    double q = y - LANCZOS_G_MINUS_HALF;
    z = q - absx;
  }
  z = z * LANCZOS_G / y;
  double r;
  if (x < 0.0) {
    r = -PI / math_sinpi(absx) / absx * math_exp(y) / lanczos_sum(absx);
    r -= z * r;
    if (absx < 140.0) {
      r /= math_pow(y, absx - 0.5);
    } else {
      double sqrtpow = math_pow(y, absx / 2.0 - 0.25);
      r /= sqrtpow;
      r /= sqrtpow;
    }
  } else {
    r = lanczos_sum(absx) / math_exp(y);
    r += z * r;
    if (absx < 140.0) {
      r *= math_pow(y, absx - 0.5);
    } else {
      double sqrtpow = math_pow(y, absx / 2.0 - 0.25);
      r *= sqrtpow;
      r *= sqrtpow;
    }
  }
  if (std::isinf(r)) return range();
  return value(r);
}

GammaOutcome math_lgamma(double x) {
  if (!std::isfinite(x)) {
    if (std::isnan(x)) return value(x);
    return value(std::numeric_limits<double>::infinity());
  }
  if (x == std::floor(x) && x <= 2.0) {
    if (x <= 0.0) return domain();
    return value(0.0);
  }
  double absx = std::fabs(x);
  if (absx < 1e-20) return value(-math_ln(absx));
  double r = math_ln(lanczos_sum(absx)) - LANCZOS_G;
  r += (absx - 0.5) * (math_ln(absx + LANCZOS_G - 0.5) - 1);
  if (x < 0.0) r = LOG_PI - math_ln(std::fabs(math_sinpi(absx))) - math_ln(absx) - r;
  if (std::isinf(r)) return range();
  return value(r);
}
