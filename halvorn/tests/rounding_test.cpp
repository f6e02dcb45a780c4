// Output rounding and the function values wrap_degrees and snap_zero.
#include "lib/rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <sstream>

#include "lib/formula.h"
#include "py/containers.h"
#include "py/numeric.h"
#include "py/text.h"
#include "pyfmt/pyfmt.h"
#include "support/python_oracle.h"

namespace {

std::string cleaned(const Value& x) {
  PyResult r = clean_number(x);
  return r.ok() ? py_repr(r.value()) : std::string("error ") + py_error_kind_name(r.error().kind);
}

TEST(CleanNumber, TwelveSignificantDigits) {
  struct Case {
    const char* what;
    Value x;
    const char* want;
  };
  Case cases[] = {
      {"0.1 + 0.2", Value::from_float(0.1 + 0.2), "0.3"},
      {"2/3", Value::from_float(2.0 / 3.0), "0.666666666667"},
      {"twelve digits unchanged", Value::from_float(123456.789012), "123456.789012"},
      {"integer of 13 digits", Value::from_int(1234567890123), "1234567890120.0"},
      {"small integer", Value::from_int(5), "5.0"},
      {"bool", Value::from_bool(true), "1.0"},
      {"-0.0", Value::from_float(-0.0), "0.0"},
      {"int zero", Value::from_int(0), "0.0"},
      {"nan", Value::from_float(NAN), "nan"},
      {"inf", Value::from_float(INFINITY), "inf"},
      {"-inf", Value::from_float(-INFINITY), "-inf"},
      {"smallest subnormal", Value::from_float(5e-324), "5e-324"},
      {"negative", Value::from_float(-273.15000000000003), "-273.15"},
      {"integer beyond doubles", py_int_from_big(mpz_class(1) << 1100), "error Overflow"},
      {"text", py_str_new("1.5"), "1.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(cleaned(c.x), c.want);
  }
  // The positive zero, not -0.0.
  EXPECT_FALSE(std::signbit(clean_number(Value::from_float(-0.0)).value().as_float()));
  // One counted step (the addition of 0.0) for a rounded value, none for zero or non-finite.
  std::uint64_t before = work_budget().steps;
  (void)clean_number(Value::from_float(1.25));
  EXPECT_EQ(work_budget().steps - before, 1u);
  (void)clean_number(Value::from_float(-0.0));
  (void)clean_number(Value::from_float(NAN));
  EXPECT_EQ(work_budget().steps - before, 1u);
}

// Doubles on which 12-figure rounding is hard: exact midpoints of two 12-figure decimals (ties go
// to the even figure), values next to powers of ten and to a carry into a 13th figure, the
// neighbours of both, the bounds of the exact integer computation (about 1e-11 and 1e34), the
// extremes of the double range and subnormals.
std::vector<double> hard_doubles() {
  std::vector<double> xs = {1234567890125.0,
                            1234567890135.0,
                            1234567890.125,
                            1234567890.375,
                            123456789012.5,
                            123456789013.5,
                            0.5,
                            9.999999999995,
                            9.9999999999949,
                            99999999999.95,
                            999999999999.5,
                            999999999998.5,
                            1e12,
                            1e-11,
                            1e-12,
                            1.00000000000005e-11,
                            1e22,
                            1e23,
                            9.999999999995e33,
                            1e34,
                            1.2345678901235e35,
                            0x1p-1022,
                            0x1.fffffffffffffp+1023,
                            5e-324,
                            2.2250738585072e-308,
                            0.1,
                            1.0 / 3.0,
                            2.0 / 3.0,
                            4503599627370495.5,
                            9007199254740993.0,
                            1e15 + 0.5,
                            0.000123456789012345};
  for (int e = -30; e <= 40; ++e) {
    double p = std::pow(10.0, e);
    xs.push_back(p);
    xs.push_back(5 * p);
    xs.push_back(9.999999999995 * p);
    xs.push_back(1.000000000005 * p);
    xs.push_back(1.234567890125 * p);
  }
  std::size_t n = xs.size();
  for (std::size_t i = 0; i < n; ++i) {
    xs.push_back(std::nextafter(xs[i], 0.0));
    xs.push_back(std::nextafter(xs[i], INFINITY));
  }
  n = xs.size();
  for (std::size_t i = 0; i < n; ++i) xs.push_back(-xs[i]);
  return xs;
}

// `count` random doubles of every magnitude (any bit pattern, random decimal magnitudes, values
// next to short decimals) after the hard ones.
std::vector<double> sample_doubles(std::size_t count) {
  std::vector<double> xs = hard_doubles();
  std::mt19937_64 rng(20240517);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-320, 308);
  for (std::size_t i = 0; i < count; ++i) {
    double x;
    switch (i % 3) {
      case 0:
        x = std::bit_cast<double>(rng());
        break;  // any bit pattern
      case 1:
        x = unit(rng) * std::pow(10.0, exponent(rng));
        break;
      default:
        x = std::round(unit(rng) * 1e6) / 1000.0 + unit(rng) * 1e-12;
        break;  // near short decimals
    }
    if (std::isfinite(x)) xs.push_back(x);
  }
  return xs;
}

// The number of random doubles compared: QOR_CLEAN_NUMBER_SAMPLES when set (a longer local run),
// else 20,000.
std::size_t sample_count() {
  const char* text = std::getenv("QOR_CLEAN_NUMBER_SAMPLES");
  return text != nullptr ? std::strtoull(text, nullptr, 10) : 20000;
}

// The rounding computed without a text equals the float formatter's ".12g" text read back by the
// float text rule, bit for bit, with one counted step for each finite nonzero value.
TEST(CleanNumber, AgreesWithTheFormatter) {
  std::size_t mismatches = 0;
  std::vector<double> xs = sample_doubles(sample_count());
  std::uint64_t before = work_budget().steps;
  for (double x : xs) {
    PyResult r = clean_number(Value::from_float(x));
    ASSERT_TRUE(r.ok());
    PyOr<std::string> text = fmt_float_spec(x, ".12g");
    ASSERT_TRUE(text.ok());
    std::optional<double> back = coerce_parse_float(text.value());
    ASSERT_TRUE(back.has_value());
    double want = *back + 0.0;
    if (std::bit_cast<std::uint64_t>(r.value().as_float()) != std::bit_cast<std::uint64_t>(want)) {
      if (++mismatches < 10) ADD_FAILURE() << "x = " << py_repr(Value::from_float(x));
    }
  }
  EXPECT_EQ(mismatches, 0u) << "of " << xs.size();
  // Zero and the infinities (neighbours of 5e-324 and of the largest double) cost no step.
  auto counted = std::count_if(xs.begin(), xs.end(), [](double x) { return x != 0.0 && std::isfinite(x); });
  EXPECT_EQ(work_budget().steps - before, static_cast<std::uint64_t>(counted));
}

// Random doubles of every magnitude against CPython's float(f"{x:.12g}") + 0.0.
TEST(CleanNumber, AgreesWithCPython) {
  std::vector<double> xs = sample_doubles(sample_count());
  std::ostringstream input;
  for (double x : xs) input << std::bit_cast<std::uint64_t>(x) << "\n";
  const char* script =
      "import sys, struct\n"
      "for line in sys.stdin:\n"
      "    x = struct.unpack('<d', struct.pack('<Q', int(line)))[0]\n"
      "    y = 0.0 if x == 0.0 else float(f'{x:.12g}') + 0.0\n"
      "    print(struct.unpack('<Q', struct.pack('<d', y))[0])\n";
  std::vector<std::uint64_t> want;
  int status =
      python_run(script, input.str(), [&](std::string_view line) { want.push_back(std::stoull(std::string(line))); });
  ASSERT_EQ(status, 0);
  ASSERT_EQ(want.size(), xs.size());
  std::size_t mismatches = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    PyResult r = clean_number(Value::from_float(xs[i]));
    ASSERT_TRUE(r.ok());
    if (std::bit_cast<std::uint64_t>(r.value().as_float()) != want[i]) {
      if (++mismatches < 10) ADD_FAILURE() << "x = " << py_repr(Value::from_float(xs[i]));
    }
  }
  EXPECT_EQ(mismatches, 0u) << "of " << xs.size();
}

TEST(WrapDegrees, IntoTheHalfOpenCircle) {
  Value wrap = make_wrap_degrees();
  struct Case {
    Value a;
    const char* want;
  };
  Case cases[] = {
      {Value::from_int(190), "-170.0"},
      {Value::from_int(-190), "170.0"},
      {Value::from_int(180), "-180.0"},
      {Value::from_int(540), "-180.0"},
      {Value::from_int(-180), "-180.0"},
      {Value::from_int(360), "0.0"},
      {Value::from_int(0), "0.0"},
      {Value::from_float(-0.0), "0.0"},
      {Value::from_float(-5.7e-14), "-5.684341886080802e-14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(py_repr(c.a));
    PyResult r = py_call(wrap, c.a);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(py_repr(r.value()), c.want);
  }
  PyResult bad = py_call(wrap, py_str_new("x"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().kind, PyErrorKind::Type);
}

TEST(SnapZero, NegligibleComponentsBecomeZero) {
  Value snap = make_snap_zero(Value::from_float(10.0));
  struct Case {
    double x;
    const char* want;
  };
  Case cases[] = {{1e-11, "0.0"}, {-1e-11, "0.0"}, {-2e-11, "-2e-11"}, {-0.0, "0.0"}, {3.5, "3.5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    PyResult r = py_call(snap, Value::from_float(c.x));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(py_repr(r.value()), c.want);
  }
  Value calm = make_snap_zero(Value::from_float(0.0));
  EXPECT_EQ(py_repr(py_call(calm, Value::from_float(1e-312)).value()), "0.0");
  EXPECT_EQ(py_repr(py_call(calm, Value::from_float(2e-312)).value()), "2e-312");
  Value nan_speed = make_snap_zero(Value::from_float(NAN));
  EXPECT_EQ(py_repr(py_call(nan_speed, Value::from_float(-0.0)).value()), "-0.0");
  EXPECT_EQ(py_repr(py_call(nan_speed, Value::from_float(1e-300)).value()), "1e-300");
}

}  // namespace
