// Exact rationals and doubles: the exact value of a double and the correctly rounded double of an
// exact rational or integer (GMP's own conversions truncate). Used by the runtime's numbers and by
// the symbolic kernel, which need nothing else of the runtime.
#pragma once

#include <gmpxx.h>

#include "pycore/error.h"

// The exact rational value of a double; Value "cannot convert NaN to integer ratio" for NaN,
// Overflow for the infinities.
PyOr<mpq_class> py_float_ratio(double x);

// The nearest double to an exact rational (ties to even, an infinity beyond the range, a zero of
// the right sign below half the smallest subnormal).
double py_ratio_to_float(const mpq_class& q);
// The same for n / d with d > 0, n and d not necessarily in lowest terms.
double py_ratio_to_float(const mpz_class& n, const mpz_class& d);

// The nearest double to an integer of unlimited size, or Overflow beyond the double range.
PyOr<double> py_big_to_float(const mpz_class& n);
