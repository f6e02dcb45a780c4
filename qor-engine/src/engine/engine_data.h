// Values and engine data: a coerced procedure input as a runtime value, and a value a procedure
// answers as a JSON value for the engine's results.
#pragma once

#include "engine/coerce.h"
#include "json.h"
#include "pycore/value.h"

// Number: a Float; Integer: an Int; Text: a Str; Bool: a Bool; Vector: a List of Floats; Matrix: a
// List of Lists of Floats; Edges: a List of Tuples (u, v) or (u, v, weight). Every container is new.
Value value_from_input(const CoercedValue& input);

// The JSON value of a runtime value; kinds without a JSON form, doubles JSON cannot hold (an
// infinity or NaN) and integers past the integer text limit give null. Containers nested deeper
// than JSON_MAX_DEPTH (only a container that holds itself gets there) give null at that depth.
Json value_to_json(const Value& v);

// The JSON number of a double: the shortest round-trip digits, without an exponent when the power
// of ten of the first digit lies in -5..15 ("0.00001", "123.0", "1e15" as its 16 digits and ".0"),
// else with a bare exponent ("1e-7", "1.5e300", "1e16"); -0.0 as "0.0"; null for an infinity or NaN.
// The engine's results are JSON for the program to read and show, so they take the JSON float text
// and a zero without a sign, where a value written as the runtime prints it (the question reader's
// values, which fill a form's fields) takes Python's repr (json_float_repr: "1e+16", "-0.0").
Json value_float_json(double x);
