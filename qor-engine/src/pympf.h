// Arbitrary-precision floats: the Mpf kind's payload, the per-thread working precision, the
// operator layer that the arithmetic consults first, the comparison of an Mpf with a number and
// the conversions of a result back into a Value and to a double.
#pragma once

#include <mpfr.h>

#include <cstdint>
#include <string_view>

#include "py/value.h"

// The payload of an Mpf Value: one number (NaN, +-infinity or finite) at its own precision.
struct MpfBody final : Body {
  mpfr_t v;
  explicit MpfBody(mpfr_prec_t precision) { mpfr_init2(v, precision); }
  ~MpfBody() override { mpfr_clear(v); }
};

// This thread's working precision in bits; 53 on a thread's first use.
std::uint32_t& mpf_precision();

// The arbitrary-precision layer of "+", "-", "*", "/" and "**": NotHandled unless an operand is an
// Mpf (and neither is a Complex); otherwise Handled with the result or the error.
LayerResult mpf_binop(const Value& a, const Value& b, std::string_view op);

// A result number as a Value: a Float (the nearest double) while the working precision is below
// 54 bits, else an Mpf rounded to the working precision.
Value mpf_result(mpfr_srcptr x);

// The nearest double, ties to even.
double mpf_to_f64(mpfr_srcptr x);

// The order of two values of which one is an Mpf, both taken as arbitrary-precision numbers;
// Unordered when either does not convert or is NaN.
PyOrdering mpf_cmp(const Value& a, const Value& b);
