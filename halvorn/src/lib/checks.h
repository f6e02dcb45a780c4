// Input checks: the tests every procedure runs before its formula, each answering None or its
// first failure, a refusal (a Value error whose text the user reads after the procedure's name)
// or, unchanged, an error of a runtime operation it used. A procedure returns a failure at once:
//   PY_CHECK(check_temperature(T, 150, 350, "temperature"));
//   PY_CHECK(check_finite({{"gamma", gamma}, {"z", z}}));
//   PY_CHECK(require(0 < gamma && gamma <= 0.0098, "the lapse rate must be positive and at most 9.8 K/km"));
// Bounds keep their literal kinds (150 is the Int 150, 228.15 the Float 228.15): the kind decides
// how the bound prints in the refusal. A check given a Num that carries a failure answers that
// failure.
#pragma once

#include <cmath>
#include <initializer_list>
#include <span>
#include <string_view>

#include "lib/formula.h"
#include "pycore/value.h"

// One named value of a check: the input symbol (or coordinate name) and the value.
struct CheckItem {
  std::string_view name;
  Num value;
};

// In order, the first value that is a Bool, is not an Int, BigInt or Float, or is not finite
// (math isfinite) is refused with "{name} must be a finite number"; later items are not examined.
// An integer too large for a double fails with the Overflow of that conversion.
PyResult check_finite(std::span<const CheckItem> values);
inline PyResult check_finite(std::initializer_list<CheckItem> values) {
  // Finite Floats and Ints pass here; anything else is decided by the full check.
  for (const CheckItem& item : values) {
    const Value& v = item.value.value();  // None when the item carries a failure
    bool passes = v.is(ValueKind::Float) ? std::isfinite(v.as_float()) : v.is(ValueKind::Int);
    if (!passes) [[unlikely]]
      return check_finite(std::span<const CheckItem>(values.begin(), values.size()));
  }
  return Value::none();
}

// When the truth value of the condition is false, the refusal `message`; otherwise None.
PyResult require_refused(std::string_view message);  // the refusal of require
inline PyResult require(bool condition, std::string_view message) {
  if (!condition) [[unlikely]]
    return require_refused(message);
  return Value::none();
}
PyResult require(const Num& condition, std::string_view message);
template <TestChain C>
PyResult require(const C& condition, std::string_view message) {
  PyOr<bool> holds = condition.eval();
  if (!holds.ok()) return holds.take_error();
  return require(holds.value(), message);
}

// "T must be a finite number" (whatever the name), then lo <= value <= hi (kelvin), refused with
// "{name} must lie between {lo - 273.15:g} and {hi - 273.15:g} °C".
PyResult check_temperature(const Num& value, const Num& lo, const Num& hi, std::string_view name);

// "p must be a finite number" (whatever the name), then lo <= value <= hi (pascal), refused with
// "{name} must lie between {lo / 100:g} and {hi / 100:g} hPa".
PyResult check_pressure(const Num& value, const Num& lo, const Num& hi, std::string_view name);

// "lat must be a finite number" (whatever the name), then -limit <= value <= limit (degrees),
// refused with "{name} must be between -{limit:g} and {limit:g} degrees".
PyResult check_latitude(const Num& value, const Num& limit, std::string_view name);

// Each coordinate in order, completely before the next: "{name} must be a finite number", then
// -limit <= value <= limit with the Int 90 for a name starting with "lat", else the Int 360,
// refused with "{name} must be between -{limit} and {limit} degrees".
PyResult check_lat_lon(std::span<const CheckItem> coordinates);
PyResult check_lat_lon(std::initializer_list<CheckItem> coordinates);
