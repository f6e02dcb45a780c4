// The math module: the double routines' special values, gamma and the vector norm, a seeded
// differential sample against CPython's math module (the full comparison over millions of
// arguments is tools/mathcheck), and math_call, math_atan2 and math_hypot on values through
// pyeval: the edge cases, CPython's math_testcases.txt and a differential run.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "py/mathmodule.h"
#include "pymath/routines.h"
#include "support/pyeval_support.h"
#include "support/python_oracle.h"

namespace {

// Named IEEE specials let the tables list infinities and a quiet NaN directly.
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// bits and from_bits reinterpret the 64 bits unchanged; they are used for exact comparison, ulp
// distances and stepping to neighbouring doubles.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }
double from_bits(std::uint64_t b) { return std::bit_cast<double>(b); }

// Bit-for-bit equality, with every NaN equal to every NaN.
::testing::AssertionResult same_double(double actual, double expected) {
  // Comparing bit patterns keeps 0.0 and -0.0 apart, so a wrong sign of zero fails; NaN payloads
  // are not compared.
  if ((std::isnan(actual) && std::isnan(expected)) || bits(actual) == bits(expected))
    return ::testing::AssertionSuccess();
  char text[128];
  // %a shows the exact binary value and %.17g a decimal that identifies the double, so the message
  // shows exactly which bits differ.
  std::snprintf(text, sizeof text, "got %a (%.17g), expected %a (%.17g)", actual, actual, expected, expected);
  return ::testing::AssertionFailure() << text;
}

// The %a spelling is used in traces and as oracle input, where float.fromhex reads it back to the
// same double.
std::string hex(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", x);
  return text;
}

// [SECTION] Special values

struct UnaryCase {
  const char* name;
  // Routines are taken as plain double(double) function pointers, so each unary math_* routine
  // listed must have exactly that signature.
  double (*f)(double);
  double x;
  double expected;
};

// The raw routines report overflow only by returning inf, as exp(710) does here; outcome() later
// maps that to OverflowError. The rows cover zeros, infinities, NaN, overflow and underflow
// thresholds down to the smallest subnormal, and a few ordinary arguments.
TEST(PymathSpecialValues, FollowTheCLibraryMeaning) {
  const UnaryCase cases[] = {
      {"exp", math_exp, 0.0, 1.0},
      {"exp", math_exp, -0.0, 1.0},
      {"exp", math_exp, INF, INF},
      {"exp", math_exp, -INF, 0.0},
      {"exp", math_exp, NaN, NaN},
      {"exp", math_exp, 710.0, INF},
      {"exp", math_exp, -746.0, 0.0},
      {"exp", math_exp, 1.0, 0x1.5bf0a8b145769p+1},
      {"exp", math_exp, 709.782712893384, 0x1.fffffffffff2ap+1023},
      {"exp", math_exp, -740.0, 0x0.0000000000055p-1022},
      {"exp", math_exp, -745.1332191019411, 0x0.0000000000001p-1022},
      {"log", math_ln, 1.0, 0.0},
      {"log", math_ln, 0.0, -INF},
      {"log", math_ln, -0.0, -INF},
      {"log", math_ln, -1.0, NaN},
      {"log", math_ln, INF, INF},
      {"log", math_ln, -INF, NaN},
      {"log", math_ln, NaN, NaN},
      {"log", math_ln, 10.0, 0x1.26bb1bbb55516p+1},
      {"log2", math_log2, 1.0, 0.0},
      {"log2", math_log2, 8.0, 3.0},
      {"log2", math_log2, 0x1p-1074, -1074.0},
      {"log2", math_log2, 1e-310, -0x1.01730dabca5f6p+10},
      {"log2", math_log2, 0.0, -INF},
      {"log2", math_log2, -2.0, NaN},
      {"log10", math_log10, 1000.0, 3.0},
      {"log10", math_log10, 1e-320, -0x1.400000511df19p+8},
      {"log10", math_log10, 0.0, -INF},
      {"log10", math_log10, -1.0, NaN},
      {"log10", math_log10, INF, INF},
      {"expm1", math_expm1, 0.0, 0.0},
      {"expm1", math_expm1, -0.0, -0.0},
      {"expm1", math_expm1, -INF, -1.0},
      {"expm1", math_expm1, INF, INF},
      {"expm1", math_expm1, -40.0, -1.0},
      {"expm1", math_expm1, 710.0, INF},
      {"expm1", math_expm1, 1e-10, 0x1.b7cdfd9dda4e3p-34},
      {"expm1", math_expm1, 0x1p-60, 0x1p-60},
      {"log1p", math_log1p, 0.0, 0.0},
      {"log1p", math_log1p, -0.0, -0.0},
      {"log1p", math_log1p, -1.0, -INF},
      {"log1p", math_log1p, -2.0, NaN},
      {"log1p", math_log1p, INF, INF},
      {"log1p", math_log1p, -INF, NaN},
      {"log1p", math_log1p, NaN, NaN},
      {"log1p", math_log1p, 0x1p-60, 0x1p-60},
      {"log1p", math_log1p, 1e-10, 0x1.b7cdfd9d1d693p-34},
      {"sinh", math_sinh, -0.0, -0.0},
      {"sinh", math_sinh, INF, INF},
      {"sinh", math_sinh, -INF, -INF},
      {"sinh", math_sinh, 710.0, 0x1.3e21a464507fap+1023},
      {"sinh", math_sinh, 711.0, INF},
      {"sinh", math_sinh, -711.0, -INF},
      {"sinh", math_sinh, 0x1p-30, 0x1p-30},
      {"cosh", math_cosh, 0.0, 1.0},
      {"cosh", math_cosh, -INF, INF},
      {"cosh", math_cosh, NaN, NaN},
      {"cosh", math_cosh, -710.4, 0x1.da98a7371610ap+1023},
      {"cosh", math_cosh, 711.0, INF},
      {"tanh", math_tanh, -0.0, -0.0},
      {"tanh", math_tanh, INF, 1.0},
      {"tanh", math_tanh, -INF, -1.0},
      {"tanh", math_tanh, NaN, NaN},
      {"tanh", math_tanh, 30.0, 1.0},
      {"tanh", math_tanh, 0.5, 0x1.d9353d7568af3p-2},
      {"tanh", math_tanh, 0x1p-60, 0x1p-60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "(" + hex(c.x) + ")");
    EXPECT_TRUE(same_double(c.f(c.x), c.expected));
  }
}

// The rows cover the special-value table. x**±0 is 1 even for a NaN base, and 1**y is 1 even for
// NaN. A -0.0 or -inf base keeps its sign only with odd integer exponents. A negative finite base
// with a non-integer exponent gives NaN. (1+2^-52)**2^52 must round to the same double the exp
// table gives for exp(1).
TEST(PymathSpecialValues, PowerFollowsTheCLibraryTable) {
  struct Case {
    double x, y, expected;
  };
  const Case cases[] = {
      {NaN, 0.0, 1.0},
      {NaN, -0.0, 1.0},
      {1.0, NaN, 1.0},
      {1.0, INF, 1.0},
      {-1.0, INF, 1.0},
      {-1.0, -INF, 1.0},
      {2.0, NaN, NaN},
      {NaN, 2.0, NaN},
      {0.0, -3.0, INF},
      {-0.0, -3.0, -INF},
      {-0.0, -2.0, INF},
      {-0.0, -0.5, INF},
      {0.0, 3.0, 0.0},
      {-0.0, 3.0, -0.0},
      {-0.0, 2.0, 0.0},
      {0.5, INF, 0.0},
      {0.5, -INF, INF},
      {2.0, INF, INF},
      {2.0, -INF, 0.0},
      {-INF, 3.0, -INF},
      {-INF, 2.0, INF},
      {-INF, -3.0, -0.0},
      {-INF, -2.0, 0.0},
      {INF, -1.0, 0.0},
      {INF, 0.5, INF},
      {-8.0, 1.0 / 3, NaN},
      {-2.0, 3.0, -8.0},
      {-2.0, 2.0, 4.0},
      {2.0, -1074.0, 0x1p-1074},
      {2.0, 1024.0, INF},
      {-2.0, 1025.0, -INF},
      {10.0, -400.0, 0.0},
      {-10.0, -401.0, -0.0},
      {1.0000000000000002, 4503599627370496.0, 0x1.5bf0a8b145769p+1},
      {2.0, 0x1p-70, 1.0},
      {0.5, 0x1p63, 0.0},
      {0x1p-1074, 0.5, 0x1p-537},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("pow(" + hex(c.x) + ", " + hex(c.y) + ")");
    EXPECT_TRUE(same_double(math_pow(c.x, c.y), c.expected));
  }
}

// [SECTION] Gamma and sin(pi x)

TEST(PymathGamma, SpecialArgumentsAndFailures) {
  using K = GammaOutcome::Kind;
  // GammaOutcome carries a kind and, only when the kind is Value, a result; Domain and Range rows
  // leave expected at 0, and it is never read.
  struct Case {
    bool lgamma;
    double x;
    K kind;
    double expected;
  };
  // Zeros of either sign, negative integers and -inf are Domain. Results beyond the double range
  // are Range, including gamma of the smallest subnormal, whose value is about its reciprocal. The
  // rows at -250.5 and -251.5 underflow to zeros whose sign alternates with the interval.
  const Case cases[] = {
      {false, 0.0, K::Domain, 0},
      {false, -0.0, K::Domain, 0},
      {false, -2.0, K::Domain, 0},
      {false, -INF, K::Domain, 0},
      {false, INF, K::Value, INF},
      {false, NaN, K::Value, NaN},
      {false, 5.0, K::Value, 24.0},
      {false, 23.0, K::Value, 1124000727777607680000.0},
      {false, 24.0, K::Value, 0x1.5e5c335f8a4ccp+74},
      {false, 201.0, K::Range, 0},
      {false, 171.7, K::Range, 0},
      {false, 0x1p-1074, K::Range, 0},
      {false, 1e-300, K::Value, 0x1.7e43c8800759bp+996},
      {false, 0.5, K::Value, 0x1.c5bf891b4ef6ap+0},
      {false, -0.5, K::Value, -0x1.c5bf891b4ef6bp+1},
      {false, 171.5, K::Value, 0x1.0e1863dcad78ap+1023},
      {false, -250.5, K::Value, -0.0},
      {false, -251.5, K::Value, 0.0},
      {true, 1.0, K::Value, 0.0},
      {true, 2.0, K::Value, 0.0},
      {true, 0.0, K::Domain, 0},
      {true, -1.0, K::Domain, 0},
      {true, -INF, K::Value, INF},
      {true, INF, K::Value, INF},
      {true, NaN, K::Value, NaN},
      {true, 0.5, K::Value, 0x1.250d048e7a1c0p-1},
      {true, -0.5, K::Value, 0x1.43f89a3f0edd4p+0},
      {true, 2.55e305, K::Value, 0x1.fe001fb1fd3afp+1023},
      {true, 2.6e305, K::Range, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lgamma ? "lgamma(" : "gamma(") + hex(c.x) + ")");
    GammaOutcome g = c.lgamma ? math_lgamma(c.x) : math_gamma(c.x);
    // The kind is asserted first, so a wrong kind stops the case before a value that would be
    // meaningless is compared.
    ASSERT_EQ(static_cast<int>(g.kind), static_cast<int>(c.kind));
    if (c.kind == K::Value) {
      EXPECT_TRUE(same_double(g.value, c.expected));
    }
  }
}

TEST(PymathGamma, SinPiIsExactAtIntegersAndHalfIntegers) {
  struct Case {
    double x, expected;
  };
  const Case cases[] = {{0.0, 0.0},   {-0.0, -0.0}, {1.0, 0.0},  {-1.0, -0.0}, {2.0, 0.0},  {0.5, 1.0},
                        {-0.5, -1.0}, {1.5, -1.0},  {-1.5, 1.0}, {2.5, 1.0},   {1e20, 0.0}, {-3.0, -0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("sinpi(" + hex(c.x) + ")");
    EXPECT_TRUE(same_double(math_sinpi(c.x), c.expected));
  }
  // 0.25 rounds to n = 1 (half away from zero): cos(pi (y - 0.5)).
  EXPECT_TRUE(same_double(math_sinpi(0.25), std::cos(3.141592653589793 * (0.25 - 0.5))));
}

// [SECTION] Euclidean norm

TEST(PymathNorm, TwoElements) {
  // math_vector_norm takes the elements with the largest value and a NaN flag that the caller
  // computes. The loop below builds them the way a caller would, with max starting at 0.0; the
  // elements here are already non-negative.
  struct Case {
    double a, b, expected;
  };
  // An infinity wins over a NaN. Two values of 1e308 still give a finite result, while two of the
  // largest finite double overflow to inf. Two smallest subnormals round back to the smallest
  // subnormal.
  const Case cases[] = {
      {3.0, 4.0, 5.0},
      {INF, NaN, INF},
      {NaN, 1.0, NaN},
      {0.0, 0.0, 0.0},
      {0x1p-1074, 0x1p-1074, 0x1p-1074},
      {1e308, 1e308, 0x1.92c80954c51f5p+1023},
      {1.7976931348623157e308, 1.7976931348623157e308, INF},
      {5.0, 0.0, 5.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("norm(" + hex(c.a) + ", " + hex(c.b) + ")");
    double v[2] = {c.a, c.b};
    double max = 0.0;
    bool nan = false;
    for (double x : v) {
      nan |= std::isnan(x);
      if (x > max) max = x;
    }
    EXPECT_TRUE(same_double(math_vector_norm(v, max, nan), c.expected));
  }
}

TEST(PymathNorm, ManyElementsAndOne) {
  double v[4] = {1.0, 2.0, 2.0, 4.0};
  EXPECT_TRUE(same_double(math_vector_norm(v, 4.0, false), 5.0));
  double one[1] = {7.0};
  EXPECT_TRUE(same_double(math_vector_norm(one, 7.0, false), 7.0));
  // An empty element list with max 0.0 gives 0.0.
  EXPECT_TRUE(same_double(math_vector_norm({}, 0.0, false), 0.0));
}

// [SECTION] Differential sample against CPython

// The routines under comparison, named as mathcheck.py names them.
double evaluate(const std::string& name, double x, double y) {
  if (name == "exp") return math_exp(x);
  if (name == "log") return math_ln(x);
  if (name == "log2") return math_log2(x);
  if (name == "log10") return math_log10(x);
  if (name == "expm1") return math_expm1(x);
  if (name == "log1p") return math_log1p(x);
  if (name == "sinh") return math_sinh(x);
  if (name == "cosh") return math_cosh(x);
  if (name == "tanh") return math_tanh(x);
  if (name == "pow") return math_pow(x, y);
  // hypot is the two-element norm of absolute values; the NaN flag comes from the arguments as
  // given.
  if (name == "hypot") {
    double v[2] = {std::fabs(x), std::fabs(y)};
    double max = 0.0;
    for (double e : v) {
      if (e > max) max = e;
    }
    return math_vector_norm(v, max, std::isnan(x) || std::isnan(y));
  }
  // Any name not matched above, "lgamma" included, falls through to math_lgamma.
  GammaOutcome g = name == "gamma" ? math_gamma(x) : math_lgamma(x);
  return g.kind == GammaOutcome::Kind::Value    ? g.value
         : g.kind == GammaOutcome::Kind::Domain ? from_bits(0x7ff8dead00000001)
                                                : from_bits(0x7ff8dead00000002);
}

// Our raw result as the math module's outcome: "v <hex>" or "E <exception>".
std::string outcome(const std::string& name, double x, double y, double r) {
  // Every NaN prints as "v nan", so NaN payloads, including the gamma sentinels once checked,
  // never cause a mismatch.
  auto value = [&](double v) { return std::isnan(v) ? std::string("v nan") : "v " + hex(v); };
  auto err = [](const char* e) { return std::string("E ") + e; };
  if (name == "gamma" || name == "lgamma") {
    if (bits(r) == 0x7ff8dead00000001) return err("ValueError");
    if (bits(r) == 0x7ff8dead00000002) return err("OverflowError");
    return value(r);
  }
  if (name == "exp" || name == "expm1" || name == "sinh" || name == "cosh") {
    // Only a finite argument turns NaN or inf into an error; exp(inf) = inf stays a value.
    if (std::isnan(r) && std::isfinite(x)) return err("ValueError");
    if (std::isinf(r) && std::isfinite(x)) return err("OverflowError");
  }
  // -0.0 <= 0 holds, so log(-0.0) is a ValueError even though the raw routine returns -inf.
  if ((name == "log" || name == "log2" || name == "log10") && x <= 0) return err("ValueError");
  if (name == "log1p" && x <= -1) return err("ValueError");
  if (name == "pow" && std::isfinite(x) && std::isfinite(y)) {
    if (std::isnan(r)) return err("ValueError");
    // Among finite arguments, pow(0, negative) gives inf raw but ValueError in the module; any
    // other inf is an overflow.
    if (std::isinf(r)) return err(x == 0 ? "ValueError" : "OverflowError");
  }
  return value(r);
}

struct Sample {
  std::string name;
  // y is used only by pow and hypot; every other routine gets 0.0.
  double x, y;
};

// A seeded sample over each routine's domain: random bit patterns, its main range, small
// arguments, and the doubles around the thresholds its algorithm branches on.
std::vector<Sample> differential_sample() {
  // A fixed seed makes the sample, and so any failure, the same on every run.
  std::mt19937_64 rng(20240611);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto any = [&] { return from_bits(rng()); };
  // logu returns a random sign times a mantissa in [1, 2) times 2^e, with e uniform in [lo, hi),
  // so magnitudes spread evenly over binades; logu(-60, 4) ranges from 2^-60 up to just below 16.
  auto logu = [&](int lo, int hi) {
    return std::ldexp(1.0 + uniform(0.0, 1.0), std::uniform_int_distribution<int>(lo, hi - 1)(rng)) *
           (rng() & 1 ? -1.0 : 1.0);
  };
  std::vector<Sample> s;
  // Adds the 13 doubles from six steps below to six above each point by stepping its bit pattern;
  // for these nonzero finite points, each step moves to the adjacent double.
  auto add_around = [&](const std::string& name, std::initializer_list<double> points) {
    for (double p : points)
      for (int d = -6; d <= 6; d++) s.push_back({name, from_bits(bits(p) + d), 0.0});
  };
  struct Range {
    const char* name;
    double lo, hi;
  };
  const Range ranges[] = {{"exp", -745.2, 709.8},  {"log", 0.0, 1e6},     {"log2", 0.0, 1e6},   {"log10", 0.0, 1e6},
                          {"expm1", -40.0, 709.8}, {"log1p", -1.0, 10.0}, {"sinh", -711, 711},  {"cosh", -711, 711},
                          {"tanh", -25.0, 25.0},   {"gamma", -200, 172},  {"lgamma", -200, 1e5}};
  // Each routine gets 300 arbitrary bit patterns (NaN, infinities and subnormals included), 1500
  // uniform values over its main range, 500 near zero and 300 log-spread small magnitudes.
  for (const Range& r : ranges) {
    for (int i = 0; i < 300; i++) s.push_back({r.name, any(), 0.0});
    for (int i = 0; i < 1500; i++) s.push_back({r.name, uniform(r.lo, r.hi), 0.0});
    for (int i = 0; i < 500; i++) s.push_back({r.name, uniform(-1.5, 1.5), 0.0});
    for (int i = 0; i < 300; i++) s.push_back({r.name, logu(-60, 4), 0.0});
  }
  for (const char* log : {"log", "log2", "log10"}) {
    // fabs makes the values positive, from subnormals up to the top binade, together with many
    // values close to 1.
    for (int i = 0; i < 500; i++) s.push_back({log, std::fabs(logu(-1074, 1024)), 0.0});
    for (int i = 0; i < 500; i++) s.push_back({log, uniform(0.93, 1.07), 0.0});
    add_around(log, {1.0, 1 - 0x1p-4, 1 + 0x1.09p-4, 1 - 0x1.5b51p-5, 1 + 0x1.6ab2p-5, 0x1p-1022});
  }
  add_around("exp", {709.782712893384, -745.1332191019411, -708.3964185322641, 512.0, -512.0, 0x1p-54});
  add_around("expm1", {0.34657359027997264, 1.0397207708399179, 38.816242111356935, -38.816242111356935,
                       709.782712893384, 0x1p-54});
  add_around("log1p", {0.41422, -0.2929, 0x1p-29, 0x1p-54, 0x1p53});
  add_around("sinh", {22.0, 0x1p-28, 709.782712893384, 710.4758600739439, 1.0});
  add_around("cosh", {22.0, 0x1p-55, 0.34657359027997264, 709.782712893384, 710.4758600739439});
  add_around("tanh", {1.0, 22.0, 0x1p-55});
  add_around("gamma", {1e-20, 5.0, 140.0, -140.0, 200.0, -200.0, 5.524680040776729, -2.5, -3.5});
  add_around("lgamma", {1e-20, 1.0, 2.0, 5.0, -2.5, -2.457024738220800});
  for (int i = 0; i < 3000; i++) s.push_back({"pow", uniform(0.0, 10.0), uniform(-300.0, 300.0)});
  for (int i = 0; i < 1000; i++) s.push_back({"pow", uniform(0.99, 1.01), uniform(-1e5, 1e5)});
  for (int i = 0; i < 500; i++) s.push_back({"pow", any(), any()});
  // Negative bases with integer exponents are accepted by pow, and the sign of the result follows
  // the exponent's parity.
  for (int i = 0; i < 500; i++) s.push_back({"pow", -uniform(0.0, 4.0), std::round(uniform(-600.0, 600.0))});
  for (int i = 0; i < 500; i++) {
    double x = std::fabs(logu(-1074, 1024));
    // y is chosen so that y·ln(x) lies in [-746, 710), spreading x**y from underflow to overflow;
    // x == 1 is skipped because ln(1) = 0 would make y infinite.
    if (x != 1.0) s.push_back({"pow", x, uniform(-746.0, 710.0) / std::log(x)});
  }
  for (int i = 0; i < 2000; i++) s.push_back({"hypot", logu(-1000, 1000), logu(-1000, 1000)});
  for (int i = 0; i < 1000; i++) s.push_back({"hypot", uniform(0.0, 10.0), uniform(0.0, 10.0)});
  return s;
}

// Where the runtime deliberately differs from the builds that this machine's CPython runs:
// - log1p: this machine's glibc dispatches log1p to a build in which every product that is added
//   to another term is fused; the runtime keeps fdlibm's plain products and sums, so a small share
//   of results differ by one ulp;
// - hypot: Debian's CPython 3.11.2 squares by Veltkamp-Dekker splitting and, when the largest
//   element is below 2^-1022, divides by it without lossless rescaling; the runtime squares
//   exactly with a fused multiply-add and rescales subnormals by 2^1022, so results can differ
//   by one ulp, essentially only in the subnormal range.
bool deliberate_one_ulp_difference(const Sample& c, const std::string& ours, const std::string& theirs) {
  // A mismatch is accepted only for log1p and hypot, only when both sides are hex values (not nan
  // or an error), and only when their bit patterns differ by exactly one.
  if (c.name != "log1p" && c.name != "hypot") return false;
  if (ours.rfind("v 0x", 0) != 0 && ours.rfind("v -0x", 0) != 0) return false;
  if (theirs.rfind("v ", 0) != 0) return false;
  double a = std::strtod(ours.c_str() + 2, nullptr), b = std::strtod(theirs.c_str() + 2, nullptr);
  // For two doubles of the same sign, the difference of the signed bit patterns is their distance
  // in ulps; 1.0 and the next double up differ by 1.
  std::int64_t d = static_cast<std::int64_t>(bits(a)) - static_cast<std::int64_t>(bits(b));
  return d == 1 || d == -1;
}

// Reads "name hexarg [hexarg]" lines, calls CPython's math function, and prints one line per input
// in the form outcome() produces; all lines are printed together at the end.
constexpr const char* ORACLE = R"PY(
import math, sys
F = {"exp": math.exp, "log": math.log, "log2": math.log2, "log10": math.log10, "expm1": math.expm1,
     "log1p": math.log1p, "sinh": math.sinh, "cosh": math.cosh, "tanh": math.tanh, "gamma": math.gamma,
     "lgamma": math.lgamma, "pow": math.pow, "hypot": math.hypot}
out = []
for line in sys.stdin:
    name, *args = line.split()
    try:
        v = F[name](*(float.fromhex(a) for a in args))
        out.append("v nan" if v != v else "v " + v.hex())
    except ValueError:
        out.append("E ValueError")
    except OverflowError:
        out.append("E OverflowError")
print("\n".join(out))
)PY";

// Builds one input line per sample, adding y only for pow and hypot, and runs the oracle once.
// More than 99.9% of results must be identical, and any mismatch that is not a permitted one-ulp
// difference is reported.
TEST(PymathDifferential, SeededSampleMatchesCPythonBitForBit) {
  std::vector<Sample> sample = differential_sample();
  std::string input;
  for (const Sample& c : sample) {
    input += c.name + " " + hex(c.x);
    if (c.name == "pow" || c.name == "hypot") input += " " + hex(c.y);
    input += "\n";
  }
  std::vector<std::string> theirs;
  // The oracle must exit with status 0 and give exactly one line per sample before any line is
  // compared by index.
  ASSERT_EQ(python_run(ORACLE, input, [&](std::string_view line) { theirs.emplace_back(line); }), 0);
  ASSERT_EQ(theirs.size(), sample.size());
  std::size_t identical = 0, deliberate = 0;
  for (std::size_t i = 0; i < sample.size(); i++) {
    const Sample& c = sample[i];
    std::string ours = outcome(c.name, c.x, c.y, evaluate(c.name, c.x, c.y));
    // Python's float.hex and C's %a spell the same double differently; compare values.
    auto normal = [](const std::string& o) {
      // Error lines and "v nan" pass through unchanged; values are read with strtod and respelled
      // with %a, so both sides use C's spelling.
      if (o.rfind("v ", 0) != 0 || o == "v nan") return o;
      return "v " + hex(std::strtod(o.c_str() + 2, nullptr));
    };
    if (normal(ours) == normal(theirs[i])) {
      identical++;
    } else if (deliberate_one_ulp_difference(c, normal(ours), normal(theirs[i]))) {
      deliberate++;
    } else {
      ADD_FAILURE() << c.name << "(" << hex(c.x) << (c.name == "pow" || c.name == "hypot" ? ", " + hex(c.y) : "")
                    << "): ours " << ours << ", CPython " << theirs[i];
    }
  }
  // Integer arithmetic: with 40000 samples, for example, more than 39960 must be identical.
  EXPECT_GT(identical, sample.size() * 999 / 1000);
  // The counts go into the test's recorded properties, so the number of permitted differences can
  // be seen on passing runs.
  RecordProperty("compared", static_cast<int>(sample.size()));
  RecordProperty("deliberate", static_cast<int>(deliberate));
}

// The deliberate differences as explicit cases: ours, then what this machine's CPython answers.
TEST(PymathDifferential, DeliberateDifferencesFromCPythonBuilds) {
  // glibc's fused build gives -0x1.c2bb2a58a8b2bp-3 (-0.22007256508606787) here.
  EXPECT_TRUE(same_double(math_log1p(-0.19753943477030955), -0.22007256508606785));
  // CPython 3.11.2 gives 3.436269315730774e-309, the nearer double; the runtime's rescaling rounds
  // twice here.
  double v[2] = {6.7611494e-316, 3.43626931573071e-309};
  // The largest element, v[1], is passed as max, as a caller of math_vector_norm would.
  EXPECT_TRUE(same_double(math_vector_norm(v, v[1], false), 3.43626931573078e-309));
}

// [SECTION] The math module on values

TEST(PymathCall, EdgeCases) {
  // Each row is an expression run through pyeval and its expected repr, or a '!'-prefixed error.
  // math.floor(1e300) is the exact integer value of the double, not 10**300. log2(2**2000 - 1) is
  // 2000.0 because the int rounds to a double first. isfinite(10**400) overflows in that
  // conversion.
  expect_pyeval({
      {"math.floor(5)", "5"},
      {"math.floor(2.5)", "2"},
      {"math.ceil(-0.5)", "0"},
      {"math.trunc(-2.7)", "-2"},
      {"math.floor(1e300) == 10**300", "False"},
      {"math.floor(1e300)",
       "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043704443"
       "832883878176942523235360430575644792184786706982848387200926575803737830233794788090059368953234970799945081"
       "119038967640880074652742780142494579258788820056842838115669472196386865459400540160"},
      {"math.floor(True)", "1"},
      {"math.floor(10**30)", "1000000000000000000000000000000"},
      {"math.ceil(-(10**30))", "-1000000000000000000000000000000"},
      {"math.floor(Fraction(7, 2))", "3"},
      {"math.ceil(Fraction(7, 2))", "4"},
      {"math.floor(Fraction(-7, 2))", "-4"},
      {"math.trunc(Fraction(-7, 2))", "-3"},
      {"math.ceil(Fraction(-7, 2))", "-3"},
      {"math.floor(Fraction(10**30 + 1, 2))", "500000000000000000000000000000"},
      {"math.floor(float('nan'))", "!Value: cannot convert float NaN to integer"},
      {"math.floor(float('inf'))", "!Overflow"},
      {"math.trunc(float('-inf'))", "!Overflow"},
      {"math.log(0)", "!Value: math domain error"},
      {"math.log(-1)", "!Value: math domain error"},
      {"math.log(-(10**400))", "!Value: math domain error"},
      {"math.log(float('nan'))", "nan"},
      {"math.log2(2**2000)", "2000.0"},
      {"math.log2(2**2000 - 1)", "2000.0"},
      {"math.log(10**400)", "921.0340371976182"},
      {"math.log10(10**400)", "400.0"},
      {"math.log10(-(10**400))", "!Value: math domain error"},
      {"math.sqrt(10**400)", "!Overflow"},
      {"math.exp(10**400)", "!Overflow"},
      {"math.sqrt(-0.0)", "-0.0"},
      {"math.sqrt(-1)", "!Value: math domain error"},
      {"math.asin(float('nan'))", "!Value: math domain error"},
      {"math.acos(float('nan'))", "!Value: math domain error"},
      {"math.asin(1.0000000000000002)", "!Value: math domain error"},
      {"math.atanh(float('nan'))", "nan"},
      {"math.atanh(1)", "!Value: math domain error"},
      {"math.acosh(1)", "0.0"},
      {"math.acosh(0.5)", "!Value: math domain error"},
      {"math.exp(710)", "!Overflow"},
      {"math.exp(float('-inf'))", "0.0"},
      {"math.exp(float('inf'))", "inf"},
      {"math.expm1(710)", "!Overflow"},
      {"math.sinh(-711)", "!Overflow"},
      {"math.cosh(711)", "!Overflow"},
      {"math.tanh(711)", "1.0"},
      {"math.sin(float('inf'))", "!Value: math domain error"},
      {"math.cos(float('-inf'))", "!Value: math domain error"},
      {"math.tan(float('nan'))", "nan"},
      {"math.log1p(-1)", "!Value: math domain error"},
      {"math.log1p(-0.0)", "-0.0"},
      {"math.gamma(0)", "!Value: math domain error"},
      {"math.gamma(-2)", "!Value: math domain error"},
      {"math.gamma(float('-inf'))", "!Value: math domain error"},
      {"math.gamma(5)", "24.0"},
      {"math.gamma(23)", "1.1240007277776077e+21"},
      {"math.gamma(23) == 1124000727777607680000", "True"},
      {"math.gamma(201)", "!Overflow"},
      {"math.gamma(float('nan'))", "nan"},
      {"math.lgamma(1)", "0.0"},
      {"math.lgamma(2)", "0.0"},
      {"math.lgamma(0)", "!Value: math domain error"},
      {"math.lgamma(float('-inf'))", "inf"},
      {"math.lgamma(1e306)", "!Overflow"},
      {"math.radians(180)", "3.141592653589793"},
      {"math.degrees(3.141592653589793)", "180.0"},
      {"math.isnan(float('nan')), math.isinf(-1e309)", "(True, True)"},
      {"math.isfinite(10**400)", "!Overflow"},
      {"math.isfinite(1e308), math.isinf(1), math.isnan(Fraction(1, 3))", "(True, False, False)"},
      {"math.fabs(-2)", "2.0"},
      {"math.exp('a')", "!Type: a number is required"},
      {"math.floor([1])", "!Type: a number is required"},
      {"math.hypot(3, 4)", "5.0"},
      {"math.hypot(float('inf'), float('nan'))", "inf"},
      {"math.hypot(float('nan'), 1)", "nan"},
      {"math.hypot(0, 0)", "0.0"},
      {"math.hypot(-3, Fraction(4))", "5.0"},
      {"math.hypot(10**400, 'a')", "!Overflow"},
      {"math.hypot(1, 'a')", "!Type: a number is required"},
      {"math.atan2(1, 1)", "0.7853981633974483"},
      {"math.atan2(0.0, -0.0)", "3.141592653589793"},
      {"math.atan2('a', 10**400)", "!Type: a number is required"},
      {"math.atan2(10**400, 'a')", "!Overflow"},
  });
}

// math_call converts the argument before reading the name. An unknown name with a float fails as
// Unsupported naming "math.cbrt". A str fails first with Type, and a BigInt beyond the double
// range fails first with Overflow.
TEST(PymathCall, UnknownNamesAfterTheConversion) {
  PyResult r = math_call("cbrt", Value::from_float(1.0));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), py_err_unsupported("math.cbrt"));
  PyResult t = math_call("cbrt", py_str_new("x"));
  ASSERT_FALSE(t.ok());
  EXPECT_EQ(t.error().kind, PyErrorKind::Type);
  // A BigInt beyond the double range fails with the conversion's Overflow before the name is read.
  PyResult o = math_call("cbrt", py_int_from_big(mpz_class(1) << 2000));
  ASSERT_FALSE(o.ok());
  EXPECT_EQ(o.error().kind, PyErrorKind::Overflow);
}

// floor keeps an Int result as Int and gives a BigInt for 1e300; the predicates give Bool, and
// sqrt of an Int gives a Float.
TEST(PymathCall, ResultKinds) {
  EXPECT_TRUE(math_call("floor", Value::from_int(5)).value().is(ValueKind::Int));
  EXPECT_TRUE(math_call("floor", Value::from_float(1e300)).value().is(ValueKind::BigInt));
  EXPECT_TRUE(math_call("isnan", Value::from_float(1.0)).value().is(ValueKind::Bool));
  EXPECT_TRUE(math_call("sqrt", Value::from_int(4)).value().is(ValueKind::Float));
}

// Every name over arguments of every numeric kind, against CPython's math module. Error messages
// are the runtime's own for conversions (CPython says "must be real number, not str"), so errors
// compare by kind; the runtime's deliberate differences are listed.
TEST(PymathCall, SameAsCPython) {
  // Each of the 32 names is applied to each of the 36 arguments below, which gives 1152
  // one-argument lines.
  const char* names[] = {"floor", "ceil",  "trunc", "fabs",     "sqrt",  "exp",    "expm1",   "sinh",
                         "cosh",  "tanh",  "log",   "log2",     "log10", "log1p",  "sin",     "cos",
                         "tan",   "asin",  "acos",  "atan",     "asinh", "acosh",  "atanh",   "erf",
                         "erfc",  "isnan", "isinf", "isfinite", "gamma", "lgamma", "radians", "degrees"};
  const char* args[] = {"0",
                        "-0.0",
                        "0.5",
                        "-0.5",
                        "1",
                        "-1",
                        "2",
                        "-2.5",
                        "3.7",
                        "1e-300",
                        "-1e-300",
                        "5e-324",
                        "20.5",
                        "-20.5",
                        "170.5",
                        "-170.5",
                        "710",
                        "-745.5",
                        "1e300",
                        "-1e300",
                        "float('inf')",
                        "-float('inf')",
                        "float('nan')",
                        "True",
                        "10**30",
                        "-(10**30)",
                        "10**400",
                        "-(10**400)",
                        "Fraction(7, 2)",
                        "Fraction(-1, 3)",
                        "2**1023 * 2",
                        "'a'",
                        "1j",
                        "[1]",
                        "None",
                        "0.9999999999999999"};
  std::vector<std::string> lines;
  for (const char* n : names)
    for (const char* a : args) lines.push_back(std::string("math.") + n + "(" + a + ")");
  // atan2 and hypot each get every pair from 8 first and 7 second arguments, mixing signed zeros,
  // infinities, NaN, a huge int, a Fraction and strings, for 112 more lines.
  for (const char* y : {"0.0", "-0.0", "1", "-1", "float('inf')", "float('nan')", "10**400", "'a'"})
    for (const char* x : {"0.0", "-0.0", "2", "-3", "float('-inf')", "Fraction(1, 3)", "'b'"}) {
      lines.push_back(std::string("math.atan2(") + y + ", " + x + ")");
      lines.push_back(std::string("math.hypot(") + y + ", " + x + ")");
    }
  CpythonDiffOptions opt;
  // Conversion errors are worded differently from CPython, so errors match by kind only.
  opt.errors_by_kind = true;
  // asin and acos test that |x| <= 1 holds, so NaN is a domain error here.
  opt.deviations = {{"math.asin(float('nan'))", "!Value: math domain error"},
                    {"math.acos(float('nan'))", "!Value: math domain error"}};
  expect_same_as_cpython(lines, opt);
}

// The rows of CPython's own math_testcases.txt (erf, erfc, expm1, gamma, lgamma, log1p, log2), with
// the tolerances of CPython's test_math: 5 ulps by default, 20 for gamma, an absolute 1e-15 for
// lgamma, and up to 1000 ulps for erfc of large arguments.
TEST(PymathCall, CPythonMathTestcases) {
  // Finds the directory of CPython's test package by running Python, then opens math_testcases.txt
  // there; the test stops if the file is absent.
  std::string dir;
  ASSERT_EQ(python_run("import test, os; print(os.path.dirname(test.__file__))", "",
                       [&](std::string_view line) { dir = line; }),
            0);
  std::FILE* f = std::fopen((dir + "/math_testcases.txt").c_str(), "r");
  ASSERT_NE(f, nullptr) << "math_testcases.txt (Debian's libpython3.11-testsuite) not found in " << dir;
  struct Row {
    std::string id, fn;
    double arg, expected;
    std::string flags;
  };
  std::vector<Row> rows;
  char buf[512];
  // Each row reads "id fn arg -> expected flags", where "--" starts a comment; lines without "->"
  // or with missing fields are skipped.
  while (std::fgets(buf, sizeof buf, f)) {
    std::string line(buf);
    if (auto c = line.find("--"); c != std::string::npos) line.resize(c);
    auto arrow = line.find("->");
    if (arrow == std::string::npos) continue;
    char id[64], fn[32], arg[64], expected[64];
    // The widths 63 and 31 keep sscanf within the buffers, one byte short of their sizes to leave
    // room for the terminator.
    if (std::sscanf(line.substr(0, arrow).c_str(), "%63s %31s %63s", id, fn, arg) != 3) continue;
    std::string rhs = line.substr(arrow + 2);
    int used = 0;
    // %n records how many characters the expected value took, so the rest of the right-hand side
    // becomes the flag text.
    if (std::sscanf(rhs.c_str(), "%63s%n", expected, &used) != 1) continue;
    rows.push_back({id, fn, std::strtod(arg, nullptr), std::strtod(expected, nullptr), rhs.substr(used)});
  }
  std::fclose(f);
  // Requiring over 400 rows catches a file that parses to little or nothing.
  ASSERT_GT(rows.size(), 400u);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id + ": " + row.fn + "(" + hex(row.arg) + ")");
    PyResult r = math_call(row.fn, Value::from_float(row.arg));
    // Rows flagged invalid or divide-by-zero must fail with the exact "math domain error"
    // ValueError; overflow rows are checked by kind only.
    if (row.flags.find("invalid") != std::string::npos || row.flags.find("divide-by-zero") != std::string::npos) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), py_err_value("math domain error"));
      continue;
    }
    if (row.flags.find("overflow") != std::string::npos) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().kind, PyErrorKind::Overflow);
      continue;
    }
    ASSERT_TRUE(r.ok()) << py_error_kind_name(r.error().kind) << " " << r.error().message;
    double got = r.value().as_float(), want = row.expected;
    if (same_double(got, want) || (std::isnan(got) && std::isnan(want))) continue;
    // Only finite pairs go on to the tolerance check; an infinity or NaN on only one side fails
    // here.
    ASSERT_TRUE(std::isfinite(got) && std::isfinite(want)) << hex(got) << " vs " << hex(want);
    double ulp_tol = 5, abs_tol = 0;
    if (row.fn == "gamma") ulp_tol = 20;
    if (row.fn == "lgamma") abs_tol = 1e-15;
    // The erfc tolerance grows with a non-negative argument: 10 ulps below 1, 100 below 10 and
    // 1000 beyond, so erfc(5.0) allows 100.
    if (row.fn == "erfc" && row.arg >= 0) ulp_tol = row.arg < 1 ? 10 : row.arg < 10 ? 100 : 1000;
    // The ulp distance is the difference of the bit patterns, which counts doubles between the two
    // when both have the same sign.
    double ulps =
        std::fabs(static_cast<double>(static_cast<std::int64_t>(bits(got)) - static_cast<std::int64_t>(bits(want))));
    // Either bound is enough; for lgamma an absolute error up to 1e-15 passes even where the ulp
    // count exceeds 5.
    EXPECT_TRUE(std::fabs(got - want) <= abs_tol || ulps <= ulp_tol) << hex(got) << " vs " << hex(want);
  }
}

}  // namespace
