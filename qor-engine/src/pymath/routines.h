// The runtime's own double routines: exp, the logarithms, powers, the hyperbolic functions, gamma,
// sin(pi x) and the Euclidean norm. The value runtime, the symbolic kernel, the units, the
// expressions, the engine, the figures, the procedure library and the question reader's word
// weights call the routines here, so one input gives the same bits in all of them and on every
// machine. One caller keeps the C library's function, which differs from the routine for some
// inputs, so that its outputs stay as they were: the question reader's threshold of distinctive
// words (logf, a float logarithm, which this module does not have). They need nothing of the
// runtime's values.
//
// [SECTION] Double routines
// [SECTION] Gamma and sin(pi x)
// [SECTION] Euclidean norm
//
// The double routines carry published algorithms unchanged: the ARM optimized-routines exp, log,
// log2 and pow (with every product that is added to another term fused into one multiply-add, as
// the fused-multiply-add builds evaluate them), fdlibm's expm1 (fused the same way) and fdlibm's
// log10, log1p, sinh, cosh and tanh (plain products and sums). They never fail: their special
// values are those of the C library functions of the same meaning, but that pow answers 1 for a
// signaling NaN to the power 0, where the C library answers NaN. Their notices are in
// THIRD-PARTY-NOTICES at the top of the repository.
#pragma once

#include <span>

// [SECTION] Double routines

double math_exp(double x);
double math_ln(double x);
double math_log2(double x);
double math_log10(double x);
double math_pow(double x, double y);
double math_expm1(double x);
double math_log1p(double x);
double math_sinh(double x);
double math_cosh(double x);
double math_tanh(double x);

// [SECTION] Gamma and sin(pi x)

// What gamma and lgamma answer: a double, or a domain failure ("math domain error"), or a range
// failure (Overflow).
struct GammaOutcome {
  enum class Kind { Value, Domain, Range };
  Kind kind = Kind::Value;
  double value = 0.0;
};

// Python's own gamma and lgamma: Lanczos' approximation (N = 13, g = 6.024680040776729583740234375)
// with the reflection formula for negative arguments.
GammaOutcome math_gamma(double x);
GammaOutcome math_lgamma(double x);

// sin(pi x) for finite x, exact at the integers and half-integers.
double math_sinpi(double x);

// [SECTION] Euclidean norm

// The Euclidean norm of non-negative finite-or-infinite doubles whose largest is `max`, with
// lossless scaling, exact squares and compensated summation, then one differential correction of
// the square root (Python's vector norm). An infinite max gives max, then found_nan gives NaN.
// May scale the elements in place.
double math_vector_norm(std::span<double> v, double max, bool found_nan);

