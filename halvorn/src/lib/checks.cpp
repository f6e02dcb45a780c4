#include "lib/checks.h"

#include <string>

#include "pyfmt.h"
#include "pymath.h"

namespace {

PyOr<std::string> format_text(const Num& x, std::string_view spec) {
  if (!x.ok()) return x.error();
  PyResult text = py_format(x.value(), spec);
  if (!text.ok()) return text.take_error();
  return std::string(text.value().str());
}

// The chained test lo <= value <= hi, the second comparison only when the first holds.
PyOr<bool> within(const Num& lo, const Num& value, const Num& hi) { return (lo <= value && value <= hi).eval(); }

enum class Scale { KelvinToCelsius, PascalToHectopascal };

// check_finite on one item under `key`, the range test, the two bounds converted for printing
// (computed on every call, also when the test passed: they are counted steps), then require with
// the text. The text is written only for a refusal: formatting a number with "g" cannot fail, so
// composing it on every call would change nothing but the time.
PyResult check_range(std::string_view key, const Num& value, const Num& lo, const Num& hi, std::string_view name,
                     Scale scale, std::string_view unit) {
  PY_CHECK(check_finite({{key, value}}));
  PY_TRY(bool inside, within(lo, value, hi));
  Num lo_shown = scale == Scale::KelvinToCelsius ? lo - F(273.15) : lo / I(100);
  PY_CHECK(lo_shown.status());
  Num hi_shown = scale == Scale::KelvinToCelsius ? hi - F(273.15) : hi / I(100);
  PY_CHECK(hi_shown.status());
  if (inside) return Value::none();
  PY_TRY(std::string lo_text, format_text(lo_shown, "g"));
  PY_TRY(std::string hi_text, format_text(hi_shown, "g"));
  std::string message;
  message.reserve(name.size() + lo_text.size() + hi_text.size() + 32);
  message.append(name).append(" must lie between ").append(lo_text).append(" and ").append(hi_text).append(unit);
  return require(inside, message);
}

// The limit test of a latitude or coordinate: -limit <= value <= limit, refused with the text
// "{name} must be between -{limit} and {limit} degrees" with the limit formatted by `spec`.
PyResult check_limit(std::string_view name, const Num& value, const Num& limit, std::string_view spec) {
  PY_TRY(bool inside, within(-limit, value, limit));
  if (inside) return Value::none();
  PY_TRY(std::string limit_text, format_text(limit, spec));
  std::string message;
  message.reserve(name.size() + 2 * limit_text.size() + 32);
  message.append(name)
      .append(" must be between -")
      .append(limit_text)
      .append(" and ")
      .append(limit_text)
      .append(" degrees");
  return require(inside, message);
}

}  // namespace

PyResult check_finite(std::span<const CheckItem> values) {
  for (const CheckItem& item : values) {
    if (!item.value.ok()) return item.value.error();
    const Value& v = item.value.value();
    bool refused = true;
    if (v.is(ValueKind::Int) || v.is(ValueKind::BigInt) || v.is(ValueKind::Float)) {
      PY_TRY(Value finite, math_call("isfinite", v));
      refused = !py_truthy(finite);
    }
    if (refused) return py_err_value(std::string(item.name) + " must be a finite number");
  }
  return Value::none();
}

PyResult check_finite(std::initializer_list<CheckItem> values) {
  return check_finite(std::span<const CheckItem>(values.begin(), values.size()));
}

PyResult require(bool condition, std::string_view message) {
  if (!condition) return py_err_value(std::string(message));
  return Value::none();
}

PyResult require(const Num& condition, std::string_view message) {
  if (!condition.ok()) return condition.error();
  return require(py_truthy(condition.value()), message);
}

PyResult check_temperature(const Num& value, const Num& lo, const Num& hi, std::string_view name) {
  return check_range("T", value, lo, hi, name, Scale::KelvinToCelsius, " °C");
}

PyResult check_pressure(const Num& value, const Num& lo, const Num& hi, std::string_view name) {
  return check_range("p", value, lo, hi, name, Scale::PascalToHectopascal, " hPa");
}

PyResult check_latitude(const Num& value, const Num& limit, std::string_view name) {
  PY_CHECK(check_finite({{"lat", value}}));
  return check_limit(name, value, limit, "g");
}

PyResult check_lat_lon(std::span<const CheckItem> coordinates) {
  for (const CheckItem& c : coordinates) {
    PY_CHECK(check_finite({{c.name, c.value}}));
    Num limit = c.name.starts_with("lat") ? I(90) : I(360);
    PY_CHECK(check_limit(c.name, c.value, limit, ""));
  }
  return Value::none();
}

PyResult check_lat_lon(std::initializer_list<CheckItem> coordinates) {
  return check_lat_lon(std::span<const CheckItem>(coordinates.begin(), coordinates.size()));
}
