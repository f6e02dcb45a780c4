// Symbolic algebra with its runtime values: the kernel (pysym/sym.h) and the runtime's glue
// (py/symbolic.h), for callers that use both. Code inside the kernel includes pysym/sym.h only.
#pragma once

#include "py/symbolic.h"
#include "pysym/sym.h"
