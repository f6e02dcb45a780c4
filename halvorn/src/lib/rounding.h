// Output rounding and the two small function values procedures make.
#pragma once

#include "pycore/value.h"

// Every output of every procedure passes through here: float(x); a zero (also -0.0) gives the Float
// 0.0; a NaN or infinity comes back unchanged; otherwise float(format(x, ".12g")) + 0.0, the value
// rounded to 12 significant digits (the addition is a runtime step). Fails only when float() of x
// fails (an integer beyond the double range: Overflow).
PyResult clean_number(const Value& x);

// A function value (call it with py_call) answering (a + 180.0) % 360.0 - 180.0: an angle in
// degrees brought into [-180, 180) (180.0 itself only when a tiny negative sum rounds up).
Value make_wrap_degrees();

// A function value capturing a copy of the speed V, answering the Float 0.0 for a component x with
// abs(x) <= 1e-12 * (1e-300 when V < 1e-300, else V), and x itself otherwise.
Value make_snap_zero(const Value& speed);
