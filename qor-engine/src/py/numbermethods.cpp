// Methods of the numbers: conjugate, is_integer and bit_length.
#include <bit>
#include <cmath>

#include "py/kind_methods.h"
#include "pycore/value.h"

namespace {

// Bool becomes the Int 0 or 1 and a Complex keeps its real part with the imaginary part negated;
// every other receiver comes back as the same value.
PyResult conjugate(const Value& x) {
  switch (x.kind()) {
    case ValueKind::Bool:
      return Value::from_int(x.as_bool() ? 1 : 0);
    case ValueKind::Complex:
      return Value::from_complex(x.real(), -x.imag());
    default:
      return x;
  }
}

// A Float counts only when finite and equal to its truncation, so inf and NaN give False; a
// Fraction counts when its denominator is 1; any other kind reaching here gives True.
PyResult is_integer(const Value& x) {
  switch (x.kind()) {
    case ValueKind::Float: {
      double f = x.as_float();
      return Value::from_bool(std::isfinite(f) && f == std::trunc(f));
    }
    case ValueKind::Fraction:
      return Value::from_bool(x.fraction().get_den() == 1);
    default:
      return Value::from_bool(true);
  }
}

PyResult bit_length(const Value& x) {
  switch (x.kind()) {
    case ValueKind::Bool:
      return Value::from_int(x.as_bool() ? 1 : 0);
    case ValueKind::Int: {
      std::int64_t i = x.as_int();
      // The magnitude is taken in unsigned arithmetic so the most negative Int works: -2^63
      // becomes 2^63, with no leading zeros, so 64; -5 becomes 5, 61 leading zeros, so 3; 0 gives
      // 0.
      std::uint64_t m = i < 0 ? 0 - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
      return Value::from_int(64 - std::countl_zero(m));
    }
    default:  // a BigInt is never zero
      return Value::from_int(static_cast<std::int64_t>(mpz_sizeinbase(x.big().get_mpz_t(), 2)));
  }
}

bool is_integer_kind(ValueKind k) { return k == ValueKind::Bool || k == ValueKind::Int || k == ValueKind::BigInt; }

}  // namespace

// The arguments are ignored; conjugate answers for any receiver, is_integer for all but Complex,
// bit_length only for Bool, Int and BigInt, and every other pairing is method_unknown.
PyResult number_method(const Value& receiver, std::string_view name, std::span<const Value> /*args*/) {
  ValueKind k = receiver.kind();
  if (name == "conjugate") return conjugate(receiver);
  if (name == "is_integer" && k != ValueKind::Complex) return is_integer(receiver);
  if (name == "bit_length" && is_integer_kind(k)) return bit_length(receiver);
  return method_unknown(name);
}
