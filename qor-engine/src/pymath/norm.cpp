// math_vector_norm: the Euclidean norm with lossless scaling by a power of two, exact squares,
// compensated summation and one differential correction of the square root (Python's vector
// norm), correctly rounded in nearly every case.
#include <cmath>
#include <limits>

#include "pymath/routines.h"
#include "pymath/tables.h"

namespace {

// a + b as hi + lo exactly, for |a| >= |b|.
struct DoubleLength {
  double hi, lo;
};
PYMATH_INLINE DoubleLength fast_sum(double a, double b) {
  double x = a + b;
  return {x, (a - x) + b};
}
// x * y as hi + lo exactly.
PYMATH_INLINE DoubleLength exact_product(double x, double y) {
  double z = x * y;
  return {z, pymath::fused(x, y, -z)};
}

}  // namespace

PYMATH_FMA_CLONES double math_vector_norm(std::span<double> v, double max, bool found_nan) {
  if (std::isinf(max)) return max;
  if (found_nan) return std::numeric_limits<double>::quiet_NaN();
  if (max == 0.0 || v.size() <= 1) return max;
  int max_e;
  std::frexp(max, &max_e);
  if (max_e < -1023) {
    // 2^-max_e would overflow: make the subnormals normal first.
    for (double& x : v) x *= 0x1p1022;
    return 0x1p-1022 * math_vector_norm(v, max * 0x1p1022, found_nan);
  }
  double scale = std::ldexp(1.0, -max_e);
  double csum = 1.0, frac1 = 0.0, frac2 = 0.0;
  for (double x : v) {
    x *= scale;  // lossless
    DoubleLength pr = exact_product(x, x);
    DoubleLength sm = fast_sum(csum, pr.hi);
    csum = sm.hi;
    frac1 += pr.lo;
    frac2 += sm.lo;
  }
  double h = std::sqrt(csum - 1.0 + (frac1 + frac2));
  DoubleLength pr = exact_product(-h, h);
  DoubleLength sm = fast_sum(csum, pr.hi);
  csum = sm.hi;
  frac1 += pr.lo;
  frac2 += sm.lo;
  double x = csum - 1.0 + (frac1 + frac2);
  h += x / (2.0 * h);
  return h / scale;
}
