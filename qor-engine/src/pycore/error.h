// Runtime failures: the error kinds, PyError, PyOr<T> and its helpers, the order of two values,
// the limits every layer shares (integer size, nesting depth, result size) and their errors.
//
// [SECTION] Errors
// [SECTION] Operators
// [SECTION] Value-or-error
// [SECTION] Shared limits
//
// This header depends on nothing else of the runtime, so the symbolic kernel and the double
// routines can report failures without knowing the runtime's values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

// [SECTION] Errors

enum class PyErrorKind : std::uint8_t { Value, ZeroDivision, Overflow, Type, Key, Index, Unsupported, Other };

// "Value", "ZeroDivision", "Overflow", "Type", "Key", "Index", "Unsupported", "Other".
const char* py_error_kind_name(PyErrorKind kind);

struct PyError {
  PyErrorKind kind = PyErrorKind::Other;
  std::string message;  // empty for ZeroDivision, Overflow and Index
  bool operator==(const PyError&) const = default;
};

inline PyError py_err_value(std::string message) { return {PyErrorKind::Value, std::move(message)}; }
inline PyError py_err_zero_division() { return {PyErrorKind::ZeroDivision, {}}; }
inline PyError py_err_overflow() { return {PyErrorKind::Overflow, {}}; }
inline PyError py_err_type(std::string message) { return {PyErrorKind::Type, std::move(message)}; }
inline PyError py_err_key(std::string message) { return {PyErrorKind::Key, std::move(message)}; }
inline PyError py_err_index() { return {PyErrorKind::Index, {}}; }
inline PyError py_err_unsupported(std::string message) { return {PyErrorKind::Unsupported, std::move(message)}; }
inline PyError py_err_other(std::string message) { return {PyErrorKind::Other, std::move(message)}; }

// [SECTION] Operators

// The operators of the runtime. The arbitrary-precision and symbolic layers receive one of these
// and answer NotHandled for an operator they do not take.
enum class PyOp : std::uint8_t { Add, Sub, Mul, TrueDiv, Pow, Mod, Neg, Abs, Lt, Le };

// The operator's text in messages: "+", "-", "*", "/", "**", "%", "unary -", "abs", "<", "<=".
const char* py_op_text(PyOp op);
// The binary operator whose text is `text` ("+", "-", "*", "/", "**", "%", "<", "<="), or nothing.
std::optional<PyOp> py_op_from_text(std::string_view text);

// Type "unsupported operand for {}": an operator (or a named operation such as translate) that
// does not combine its operands' kinds. Every such failure is built here.
PyError py_err_operand(std::string_view what);
PyError py_err_operand(PyOp op);
// The arbitrary-precision layer's text for an operand that is no number of its kind: Type
// "unsupported operand type(s) for {}".
PyError py_err_operand_types(PyOp op);

// [SECTION] Value-or-error

// A T or a PyError. The error is boxed, so the success path carries only a null pointer beside
// the value.
template <class T>
class [[nodiscard]] PyOr {
 public:
  PyOr(T value) : value_(std::move(value)) {}
  PyOr(PyError error) : error_(std::make_unique<PyError>(std::move(error))) {}
  bool ok() const noexcept { return !error_; }
  const T& value() const& noexcept { return value_; }
  T& value() & noexcept { return value_; }
  T take() noexcept { return std::move(value_); }
  const PyError& error() const noexcept { return *error_; }
  PyError take_error() noexcept { return std::move(*error_); }

 private:
  T value_{};
  std::unique_ptr<PyError> error_;
};

// Success without a value, or a PyError.
using PyStatus = PyOr<std::monostate>;
inline PyStatus py_ok() { return PyStatus(std::monostate{}); }

// The order of two values. Less, Equal and Greater answer the public comparisons; Unordered is
// what the internal numeric comparisons answer when a NaN took part.
enum class PyOrdering : std::int8_t { Less, Equal, Greater, Unordered };

#define QOR_CONCAT_INNER(a, b) a##b
#define QOR_CONCAT(a, b) QOR_CONCAT_INNER(a, b)

// PY_TRY(decl, expr): evaluates the PyOr expression; an error returns from the enclosing function
// (whose result type must be constructible from PyError), a value initialises `decl`.
//   PY_TRY(Value sum, py_add(a, b));
#define PY_TRY(decl, expr)                                                                    \
  auto QOR_CONCAT(py_try_, __LINE__) = (expr);                                                \
  if (!QOR_CONCAT(py_try_, __LINE__).ok()) return QOR_CONCAT(py_try_, __LINE__).take_error(); \
  decl = QOR_CONCAT(py_try_, __LINE__).take()

// PY_CHECK(expr): returns the error of a PyOr expression from the enclosing function.
#define PY_CHECK(expr)                                  \
  do {                                                  \
    auto py_check_ = (expr);                            \
    if (!py_check_.ok()) return py_check_.take_error(); \
  } while (0)

// [SECTION] Shared limits

// An exact integer product or power whose magnitude has more bits than this is refused with
// Unsupported "an integer beyond 64 bits" (the text of every integer-size limit).
inline constexpr std::uint64_t MAX_BIG_BITS = 4194304;
// The largest exponent magnitude of an exact rational power.
inline constexpr std::int64_t MAX_EXACT_POWER = 100000;

PyError py_err_int_limit();  // Unsupported "an integer beyond 64 bits"

// Every walk that recurses into nested values (texts, equality, order) or expressions (the
// symbolic kernel's builders refuse a node deeper than this) stops past this many levels, as
// Python's recursion limit stops it, and the operation fails with py_err_too_deep.
inline constexpr int PY_MAX_DEPTH = 1000;

PyError py_err_too_deep();  // Unsupported "value nested too deeply"

// One level of a walk into a nested value, counted on this thread for the guard's lifetime. A
// level past PY_MAX_DEPTH is `exceeded`: the walk must not go further, and the thread's depth mark
// is set for the entry point that reports it (DepthMarkScope).
class DepthGuard {
 public:
  DepthGuard() noexcept : exceeded_(++depth() > PY_MAX_DEPTH) {
    if (exceeded_) mark() = true;
  }
  ~DepthGuard() { --depth(); }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  bool exceeded() const noexcept { return exceeded_; }

  // Answers whether a walk stopped at the limit since the mark was last taken, and clears it.
  static bool mark_take() noexcept { return std::exchange(mark(), false); }
  static void mark_set() noexcept { mark() = true; }

 private:
  bool exceeded_;
  static int& depth() noexcept {
    static thread_local int d = 0;
    return d;
  }
  static bool& mark() noexcept {
    static thread_local bool m = false;
    return m;
  }
};

// The depth mark of one entry point's walk. An entry point whose walk answers without an error
// (equality answers unequal past the limit) holds one of these around the walk and asks
// `stopped` after it; a mark left by an enclosing walk is kept for that walk.
class DepthMarkScope {
 public:
  DepthMarkScope() noexcept : outer_(DepthGuard::mark_take()) {}
  ~DepthMarkScope() {
    if (outer_) DepthGuard::mark_set();
  }
  DepthMarkScope(const DepthMarkScope&) = delete;
  DepthMarkScope& operator=(const DepthMarkScope&) = delete;
  bool stopped() noexcept { return stopped_ |= DepthGuard::mark_take(); }

 private:
  bool outer_;
  bool stopped_ = false;
};

// The largest result an operation builds: a text of this many bytes, or a sequence whose items
// take this many bytes (a Value is 24 bytes, so 11,184,810 items; a piece of text that becomes a
// Str of its own counts its body too). A larger one is refused before it is built, with
// py_err_too_large, so that no input makes an allocation fail.
inline constexpr std::uint64_t PY_MAX_RESULT_BYTES = std::uint64_t{1} << 28;

PyError py_err_too_large();  // Unsupported "a result beyond 256 MiB"

// Ok, or py_err_too_large when `bytes` passes PY_MAX_RESULT_BYTES.
inline PyStatus py_check_size(std::uint64_t bytes) {
  if (bytes > PY_MAX_RESULT_BYTES) return py_err_too_large();
  return py_ok();
}

// Runs `operation`; an allocation that fails inside it (the machine itself out of memory, as no
// single result passes PY_MAX_RESULT_BYTES) answers py_err_too_large instead of escaping.
template <class F>
auto py_guard_memory(F&& operation) -> decltype(operation()) {
  try {
    return operation();
  } catch (const std::bad_alloc&) {
    return py_err_too_large();
  }
}
