// Number formatting operators: the floor modulo operator %.
#pragma once

#include "py/value.h"

// Floor modulo a % b: the remainder takes the sign of the divisor; ZeroDivision for a zero
// divisor; Type "unsupported operand for %" for kinds it does not combine (Str % anything
// included: there is no printf-style formatting). Counts no work step and consults no layer.
PyResult py_mod(const Value& a, const Value& b);
