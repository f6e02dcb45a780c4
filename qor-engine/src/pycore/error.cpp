// Runtime failures: the error kind names and the errors of the shared limits.
#include "pycore/error.h"

namespace {
// Indexed by the PyErrorKind value, so the order must match the enum's.
const char* const ERROR_KIND_NAMES[] = {"Value", "ZeroDivision", "Overflow",    "Type",
                                        "Key",   "Index",        "Unsupported", "Other"};
}  // namespace

const char* py_error_kind_name(PyErrorKind kind) { return ERROR_KIND_NAMES[static_cast<int>(kind)]; }

namespace {
// Indexed by the PyOp value, so the order must match the enum, Neg and Abs included.
const char* const OP_TEXTS[] = {"+", "-", "*", "/", "**", "%", "unary -", "abs", "<", "<="};
// Neg and Abs are left out, so "unary -" and "abs" find nothing and only binary operators come
// back.
constexpr PyOp BINARY_OPS[] = {PyOp::Add, PyOp::Sub, PyOp::Mul, PyOp::TrueDiv,
                               PyOp::Pow, PyOp::Mod, PyOp::Lt,  PyOp::Le};
}  // namespace

const char* py_op_text(PyOp op) { return OP_TEXTS[static_cast<int>(op)]; }

std::optional<PyOp> py_op_from_text(std::string_view text) {
  for (PyOp op : BINARY_OPS) {
    if (text == py_op_text(op)) return op;
  }
  return std::nullopt;
}

// Example: py_err_operand(PyOp::Pow) gives Type "unsupported operand for **".
PyError py_err_operand(std::string_view what) { return py_err_type("unsupported operand for " + std::string(what)); }

PyError py_err_operand(PyOp op) { return py_err_operand(std::string_view(py_op_text(op))); }

PyError py_err_operand_types(PyOp op) { return py_err_type(std::string("unsupported operand type(s) for ") + py_op_text(op)); }

PyError py_err_int_limit() { return py_err_unsupported("an integer beyond 64 bits"); }

PyError py_err_too_deep() { return py_err_unsupported("value nested too deeply"); }

PyError py_err_too_large() { return py_err_unsupported("a result beyond 256 MiB"); }
