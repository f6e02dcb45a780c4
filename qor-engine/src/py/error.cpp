// Runtime failures: the error kind names and the errors of the shared limits.
#include "py/error.h"

namespace {
const char* const ERROR_KIND_NAMES[] = {"Value", "ZeroDivision", "Overflow",    "Type",
                                        "Key",   "Index",        "Unsupported", "Other"};
}  // namespace

const char* py_error_kind_name(PyErrorKind kind) { return ERROR_KIND_NAMES[static_cast<int>(kind)]; }

PyError py_err_int_limit() { return py_err_unsupported("an integer beyond 64 bits"); }

PyError py_err_too_deep() { return py_err_unsupported("value nested too deeply"); }

PyError py_err_too_large() { return py_err_unsupported("a result beyond 256 MiB"); }
