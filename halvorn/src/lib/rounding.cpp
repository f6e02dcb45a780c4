#include "lib/rounding.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <span>
#include <string>

#include "lib/formula.h"
#include "py/containers.h"
#include "py/numeric.h"
#include "pyfmt.h"

PyResult clean_number(const Value& x) {
  PY_TRY(Value f, py_float(x));
  double d = f.as_float();
  if (d == 0.0) return Value::from_float(0.0);
  if (!std::isfinite(d)) return f;
  // format(x, ".12g") read back by float(): only the value of the text matters, and both it and
  // std::to_chars with 12 significant digits are the exactly rounded 12-digit decimal, which
  // std::from_chars reads back exactly rounded.
  char digits[40];
  auto [end, wrote] = std::to_chars(digits, digits + sizeof digits, d, std::chars_format::general, 12);
  double read = 0.0;
  auto [stop, parsed] = std::from_chars(digits, end, read);
  std::optional<double> rounded;
  if (wrote == std::errc() && parsed == std::errc() && stop == end) {
    rounded = read;
  } else {
    PY_TRY(std::string text, fmt_float_spec(d, ".12g"));
    rounded = coerce_parse_float(text);
    if (!rounded) return py_err_value("could not convert string to float: '" + text + "'");
  }
  return py_add(Value::from_float(*rounded), Value::from_float(0.0));
}

namespace {

Num first_argument(std::span<const Value> args) { return args.empty() ? Num() : Num(args[0]); }

}  // namespace

Value make_wrap_degrees() {
  return py_function_new([](std::span<const Value> args) -> PyResult {
    Num a = first_argument(args);
    return ((a + 180.0) % 360.0 - 180.0).result();
  });
}

Value make_snap_zero(const Value& speed) {
  return py_function_new([v = Num(speed)](std::span<const Value> args) -> PyResult {
    Num x = first_argument(args);
    Num a = abs(x);
    PY_TRY(bool tiny, test(v < 1e-300));
    Num m = tiny ? F(1e-300) : v;
    Num t = 1e-12 * m;
    PY_TRY(bool snapped, test(a <= t));
    return snapped ? PyResult(Value::from_float(0.0)) : x.result();
  });
}
