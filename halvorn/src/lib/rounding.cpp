#include "lib/rounding.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "lib/formula.h"
#include "py/containers.h"
#include "py/numeric.h"
#include "pyfmt/pyfmt.h"

namespace {

using Wide = unsigned __int128;

// The powers of ten that doubles hold exactly: 1e0 .. 1e22, and the same as integers.
constexpr double EXACT_POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int MAX_EXACT_POWER = 22;
constexpr auto WIDE_POWERS_OF_TEN = [] {
  std::array<Wide, MAX_EXACT_POWER + 1> p{};
  p[0] = 1;
  for (int i = 1; i <= MAX_EXACT_POWER; ++i) p[i] = p[i - 1] * 10;
  return p;
}();
Wide power_of_ten(int n) { return WIDE_POWERS_OF_TEN[n]; }
constexpr std::uint64_t TWELVE_FIGURES = 1000000000000;  // 10^12

// |x| * 10^k for |x| = m * 2^e2 (m < 2^53), split exactly into its integer part and the side of
// one half its fraction lies on (-1 below, 0 exactly one half, +1 above). False when the exact
// product does not fit the integers used here (the caller then formats and reads back).
bool scaled_exactly(std::uint64_t m, int e2, int k, std::uint64_t& whole, int& half) {
  if (k < -MAX_EXACT_POWER || k > MAX_EXACT_POWER) return false;
  auto side = [](Wide rest, Wide unit) {  // rest / unit against 1/2
    Wide twice = rest * 2;
    return twice < unit ? -1 : twice == unit ? 0 : 1;
  };
  if (k >= 0) {
    // m * 10^k < 2^127; the shift 2^e2 makes the fraction.
    Wide p = static_cast<Wide>(m) * power_of_ten(k);
    if (e2 >= 0 || e2 < -126) return false;
    int shift = -e2;
    whole = static_cast<std::uint64_t>(p >> shift);
    Wide unit = static_cast<Wide>(1) << shift;
    half = side(p & (unit - 1), unit);
    return true;
  }
  Wide ten = power_of_ten(-k);
  if (e2 >= 0) {
    if (e2 > 127 - 53) return false;
    Wide n = static_cast<Wide>(m) << e2;
    whole = static_cast<std::uint64_t>(n / ten);
    half = side(n % ten, ten);
    return true;
  }
  if (e2 < -(127 - 74)) return false;
  Wide d = ten << -e2;
  whole = static_cast<std::uint64_t>(m / d);
  half = side(m % d, d);
  return true;
}

// float(format(x, ".12g")) for a finite, nonzero, normal x, found without a text: the 12 figures
// are |x| * 10^k rounded to an integer D in [10^11, 10^12] with ties to even, computed on the exact
// binary value (as the float formatter rounds), and the double nearest to D * 10^-k is one
// correctly rounded IEEE quotient or product, as D < 2^53 and 10^|k| <= 10^22 are exact doubles
// (as float() reads the text). Nothing outside those bounds (subnormal x, |x| below about 1e-11 or
// from about 1e34 on): the caller formats and reads back.
std::optional<double> twelve_figures(double x) {
  double a = std::fabs(x);
  if (a < 0x1p-1022) return std::nullopt;
  int b;  // a = f * 2^b, f in [1, 2)
  double f = std::frexp(a, &b);
  --b;
  std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(f, 53));  // in [2^52, 2^53)
  int e2 = b - 52;
  // floor(b log10 2) is floor(log10 a) or one less; so |x| 10^k lies in [10^11, 10^13).
  int e10 = (b * 78913) >> 18;
  int k = 11 - e10;
  std::uint64_t whole;
  int half;
  if (!scaled_exactly(m, e2, k, whole, half)) return std::nullopt;
  if (whole >= TWELVE_FIGURES) {
    --k;
    if (!scaled_exactly(m, e2, k, whole, half)) return std::nullopt;
  } else if (whole < TWELVE_FIGURES / 10) {  // not expected; kept so the figures are always 12
    ++k;
    if (!scaled_exactly(m, e2, k, whole, half)) return std::nullopt;
  }
  if (whole < TWELVE_FIGURES / 10 || whole >= TWELVE_FIGURES) return std::nullopt;
  if (half > 0 || (half == 0 && (whole & 1) != 0)) ++whole;  // up to 10^12: the same value
  double digits = static_cast<double>(whole);
  double r = k >= 0 ? digits / EXACT_POWERS_OF_TEN[k] : digits * EXACT_POWERS_OF_TEN[-k];
  return x < 0 ? -r : r;
}

}  // namespace

PyResult clean_number(const Value& x) {
  double d;
  Value f;
  if (x.is(ValueKind::Float)) {
    d = x.as_float();
  } else {
    PY_TRY(f, py_float(x));
    d = f.as_float();
  }
  if (d == 0.0) return Value::from_float(0.0);
  if (!std::isfinite(d)) return Value::from_float(d);
  std::optional<double> rounded = twelve_figures(d);
  if (!rounded) {
    // format(x, ".12g") read back by float(): the float formatter and the float text rule,
    // without making the intermediate Str.
    PY_TRY(std::string text, fmt_float_spec(d, ".12g"));
    rounded = coerce_parse_float(text);
    if (!rounded) return py_err_value("could not convert string to float: '" + text + "'");
  }
  // The addition of 0.0 is a runtime addition of two Floats: one counted step.
  if (!num_detail::count_step()) return py_err_work_limit();
  return Value::from_float(*rounded + 0.0);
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
