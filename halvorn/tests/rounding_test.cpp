// Output rounding and the function values wrap_degrees and snap_zero.
#include "lib/rounding.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>

#include "lib/formula.h"
#include "py/containers.h"
#include "py/numeric.h"
#include "py/text.h"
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

// Random doubles of every magnitude against CPython's float(f"{x:.12g}") + 0.0.
TEST(CleanNumber, AgreesWithCPython) {
  std::mt19937_64 rng(20240517);
  std::vector<double> xs;
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-320, 308);
  for (int i = 0; i < 20000; ++i) {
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
