// Arbitrary-precision floats with their runtime values: the numbers (pympf/number.h) and the
// runtime's glue (py/mpf.h), for callers that use both.
#pragma once

#include "py/mpf.h"
#include "pympf/number.h"
