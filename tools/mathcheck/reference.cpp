// Reference evaluations of the builds that this machine's CPython 3.11 runs, used only to explain
// the differences between the runtime's routines and CPython (mathcheck.py):
// - log1p as the fused-multiply-add build of glibc evaluates it (GCC contracts every product that
//   is added to another term within one basic block); the runtime's math_log1p keeps plain
//   products and sums;
// - Debian's CPython 3.11.2 vector norm: Veltkamp-Dekker splitting of the squares into three
//   fractional accumulators, and for a largest element below 2^-1022 a division by that element
//   without lossless rescaling; the runtime follows the later vector norm (exact squares by fused
//   multiply-add, subnormals rescaled by 2^1022).
#include "reference.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "pymath/log1p_eval.h"

double reference_log1p_fused(double x) { return pymath::log1p_eval<true>(x); }

double reference_hypot_py311(double a, double b) {
  constexpr double T27 = 134217729.0;  // 2^27 + 1
  double vec[2] = {std::fabs(a), std::fabs(b)};
  double max = 0.0;
  bool found_nan = false;
  for (double x : vec) {
    found_nan |= std::isnan(x);
    if (x > max) max = x;
  }
  if (std::isinf(max)) return max;
  if (found_nan) return NAN;
  if (max == 0.0) return max;
  int max_e;
  std::frexp(max, &max_e);
  double csum = 1.0, frac1 = 0.0, frac2 = 0.0, frac3 = 0.0, oldcsum, x, t, hi, lo;
  if (max_e >= -1023) {
    double scale = std::ldexp(1.0, -max_e);
    for (double v : vec) {
      x = v * scale;
      t = x * T27;
      hi = t - (t - x);
      lo = x - hi;
      x = hi * hi;
      oldcsum = csum;
      csum += x;
      frac1 += (oldcsum - csum) + x;
      x = 2.0 * hi * lo;
      oldcsum = csum;
      csum += x;
      frac2 += (oldcsum - csum) + x;
      frac3 += lo * lo;
    }
    double h = std::sqrt(csum - 1.0 + (frac1 + frac2 + frac3));
    x = h;
    t = x * T27;
    hi = t - (t - x);
    lo = x - hi;
    x = -hi * hi;
    oldcsum = csum;
    csum += x;
    frac1 += (oldcsum - csum) + x;
    x = -2.0 * hi * lo;
    oldcsum = csum;
    csum += x;
    frac2 += (oldcsum - csum) + x;
    x = -lo * lo;
    frac3 += x;
    x = csum - 1.0 + (frac1 + frac2 + frac3);
    return (h + x / (2.0 * h)) / scale;
  }
  for (double v : vec) {
    x = v / max;
    x = x * x;
    oldcsum = csum;
    csum += x;
    frac1 += (oldcsum - csum) + x;
  }
  return max * std::sqrt(csum - 1.0 + frac1);
}
