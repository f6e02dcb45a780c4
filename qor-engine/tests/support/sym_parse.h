// Test support: expressions from text through the canonical builders.
#pragma once

#include <string_view>

#include "py/symbolic.h"
#include "pysym/sym.h"

// Numbers are exact rationals, "a/b" is a quotient (complex infinity for a zero divisor, as the
// operator layer makes it), "**" binds tighter than unary minus and to the right; names are
// symbols except pi, E, zoo, nan and the function names (sin ... Abs, and sqrt for a power of
// 1/2), which take one argument.
// Bad text throws std::runtime_error.
Expr sym_parse(std::string_view text);
