#include "lib/checks.h"

#include <cmath>
#include <string>

#include "py/mathmodule.h"
#include "pycore/value.h"
#include "pyfmt/pyfmt.h"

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

// A bound shown in a refusal whose text cannot fail to compose: a Float formatted with any spec
// used here, an Int with an empty spec or "g". Such a text is composed only when it is shown;
// every other value is formatted on every call, as composing it could fail.
bool formats_surely(const Num& shown) {
  return shown.ok() && (shown.value().is(ValueKind::Float) || shown.value().is(ValueKind::Int));
}

// check_finite on one item under `key`, the range test, then the two bounds converted for
// printing (two counted steps, on every call, also when the test passed), then require. The
// texts of the bounds are formatted only for a refusal when formatting them cannot fail; the
// conversions stay on every call, so the counted steps and any failure of them are unchanged.
PyResult check_range(std::string_view key, const Num& value, const Num& lo, const Num& hi, std::string_view name,
                     Scale scale, std::string_view unit) {
  PY_CHECK(check_finite({{key, value}}));
  PY_TRY(bool inside, within(lo, value, hi));
  Num lo_shown = scale == Scale::KelvinToCelsius ? lo - F(273.15) : lo / I(100);
  std::string lo_text;
  if (!inside || !formats_surely(lo_shown)) {
    PY_TRY(lo_text, format_text(lo_shown, "g"));
  }
  Num hi_shown = scale == Scale::KelvinToCelsius ? hi - F(273.15) : hi / I(100);
  std::string hi_text;
  if (!inside || !formats_surely(hi_shown)) {
    PY_TRY(hi_text, format_text(hi_shown, "g"));
  }
  if (inside) return Value::none();
  std::string message;
  message.reserve(name.size() + lo_text.size() + hi_text.size() + 32);
  message.append(name).append(" must lie between ").append(lo_text).append(" and ").append(hi_text).append(unit);
  return require(false, message);
}

// The limit test of a latitude or coordinate: -limit <= value <= limit, then the text
// "{name} must be between -{limit} and {limit} degrees" with the limit formatted by `spec`
// (composed only for a refusal when formatting the limit cannot fail).
PyResult check_limit(std::string_view name, const Num& value, const Num& limit, std::string_view spec) {
  PY_TRY(bool inside, within(-limit, value, limit));
  if (inside && formats_surely(limit)) return Value::none();
  PY_TRY(std::string limit_text, format_text(limit, spec));
  if (inside) return Value::none();
  std::string message;
  message.reserve(name.size() + 2 * limit_text.size() + 32);
  message.append(name)
      .append(" must be between -")
      .append(limit_text)
      .append(" and ")
      .append(limit_text)
      .append(" degrees");
  return require(false, message);
}

}  // namespace

PyResult check_finite(std::span<const CheckItem> values) {
  for (const CheckItem& item : values) {
    if (!item.value.ok()) return item.value.error();
    const Value& v = item.value.value();
    bool refused = true;
    if (v.is(ValueKind::Float)) {
      refused = !std::isfinite(v.as_float());
    } else if (v.is(ValueKind::Int)) {
      refused = false;  // the nearest double of a 64-bit integer is finite
    } else if (v.is(ValueKind::BigInt)) {
      // Its conversion to a double may overflow: math isfinite decides, failure included.
      PY_TRY(Value finite, math_call("isfinite", v));
      refused = !py_truthy(finite);
    }
    if (refused) return py_err_value(std::string(item.name) + " must be a finite number");
  }
  return Value::none();
}

PyResult require_refused(std::string_view message) { return py_err_value(std::string(message)); }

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
