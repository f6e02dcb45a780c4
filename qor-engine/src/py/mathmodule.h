// The math module: Python's math functions on runtime values, over the runtime's own double
// routines (pymath/routines.h).
//
// [SECTION] The math module on values
#pragma once

#include <span>
#include <string_view>

#include "pycore/value.h"

// [SECTION] The math module on values

// The one-argument math function `name` applied to x: Python's math module, with its errors
// ("math domain error" as Value, Overflow); an integer result for floor, ceil and trunc, a Bool for
// isnan, isinf and isfinite, else a Float. Logarithms of integers beyond the double range are
// exact to double precision. Non-numbers fail with py_to_float's error, even for an unknown name;
// an unknown name with a number fails with Unsupported "math.{name}".
PyResult math_call(std::string_view name, const Value& x);

// atan2(y, x) of the two numbers (y converted first; the first failure is returned).
PyResult math_atan2(const Value& y, const Value& x);

// The Euclidean norm of the numbers (two of them for hypot), converted in order; the first
// conversion failure is returned.
PyResult math_hypot(std::span<const Value> args);
