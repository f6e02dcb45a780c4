// The math module's double routines: special values, gamma and the vector norm, and a seeded
// differential sample against CPython's math module (the full comparison over millions of
// arguments is tools/mathcheck).
#include "pymath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/python_oracle.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }
double from_bits(std::uint64_t b) { return std::bit_cast<double>(b); }

// Bit-for-bit equality, with every NaN equal to every NaN.
::testing::AssertionResult same_double(double actual, double expected) {
  if ((std::isnan(actual) && std::isnan(expected)) || bits(actual) == bits(expected))
    return ::testing::AssertionSuccess();
  char text[128];
  std::snprintf(text, sizeof text, "got %a (%.17g), expected %a (%.17g)", actual, actual, expected, expected);
  return ::testing::AssertionFailure() << text;
}

std::string hex(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", x);
  return text;
}

// [SECTION] Special values

struct UnaryCase {
  const char* name;
  double (*f)(double);
  double x;
  double expected;
};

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
      {"log1p", expr_log1p, 0.0, 0.0},
      {"log1p", expr_log1p, -0.0, -0.0},
      {"log1p", expr_log1p, -1.0, -INF},
      {"log1p", expr_log1p, -2.0, NaN},
      {"log1p", expr_log1p, INF, INF},
      {"log1p", expr_log1p, -INF, NaN},
      {"log1p", expr_log1p, NaN, NaN},
      {"log1p", expr_log1p, 0x1p-60, 0x1p-60},
      {"log1p", expr_log1p, 1e-10, 0x1.b7cdfd9d1d693p-34},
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
  struct Case {
    bool lgamma;
    double x;
    K kind;
    double expected;
  };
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
  struct Case {
    double a, b, expected;
  };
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
  if (name == "log1p") return expr_log1p(x);
  if (name == "sinh") return math_sinh(x);
  if (name == "cosh") return math_cosh(x);
  if (name == "tanh") return math_tanh(x);
  if (name == "pow") return math_pow(x, y);
  if (name == "hypot") {
    double v[2] = {std::fabs(x), std::fabs(y)};
    double max = 0.0;
    for (double e : v) {
      if (e > max) max = e;
    }
    return math_vector_norm(v, max, std::isnan(x) || std::isnan(y));
  }
  GammaOutcome g = name == "gamma" ? math_gamma(x) : math_lgamma(x);
  return g.kind == GammaOutcome::Kind::Value    ? g.value
         : g.kind == GammaOutcome::Kind::Domain ? from_bits(0x7ff8dead00000001)
                                                : from_bits(0x7ff8dead00000002);
}

// Our raw result as the math module's outcome: "v <hex>" or "E <exception>".
std::string outcome(const std::string& name, double x, double y, double r) {
  auto value = [&](double v) { return std::isnan(v) ? std::string("v nan") : "v " + hex(v); };
  auto err = [](const char* e) { return std::string("E ") + e; };
  if (name == "gamma" || name == "lgamma") {
    if (bits(r) == 0x7ff8dead00000001) return err("ValueError");
    if (bits(r) == 0x7ff8dead00000002) return err("OverflowError");
    return value(r);
  }
  if (name == "exp" || name == "expm1" || name == "sinh" || name == "cosh") {
    if (std::isnan(r) && std::isfinite(x)) return err("ValueError");
    if (std::isinf(r) && std::isfinite(x)) return err("OverflowError");
  }
  if ((name == "log" || name == "log2" || name == "log10") && x <= 0) return err("ValueError");
  if (name == "log1p" && x <= -1) return err("ValueError");
  if (name == "pow" && std::isfinite(x) && std::isfinite(y)) {
    if (std::isnan(r)) return err("ValueError");
    if (std::isinf(r)) return err(x == 0 ? "ValueError" : "OverflowError");
  }
  return value(r);
}

struct Sample {
  std::string name;
  double x, y;
};

// A seeded sample over each routine's domain: random bit patterns, its main range, small
// arguments, and the doubles around the thresholds its algorithm branches on.
std::vector<Sample> differential_sample() {
  std::mt19937_64 rng(20240611);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto any = [&] { return from_bits(rng()); };
  auto logu = [&](int lo, int hi) {
    return std::ldexp(1.0 + uniform(0.0, 1.0), std::uniform_int_distribution<int>(lo, hi - 1)(rng)) *
           (rng() & 1 ? -1.0 : 1.0);
  };
  std::vector<Sample> s;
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
  for (const Range& r : ranges) {
    for (int i = 0; i < 300; i++) s.push_back({r.name, any(), 0.0});
    for (int i = 0; i < 1500; i++) s.push_back({r.name, uniform(r.lo, r.hi), 0.0});
    for (int i = 0; i < 500; i++) s.push_back({r.name, uniform(-1.5, 1.5), 0.0});
    for (int i = 0; i < 300; i++) s.push_back({r.name, logu(-60, 4), 0.0});
  }
  for (const char* log : {"log", "log2", "log10"}) {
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
  for (int i = 0; i < 500; i++) s.push_back({"pow", -uniform(0.0, 4.0), std::round(uniform(-600.0, 600.0))});
  for (int i = 0; i < 500; i++) {
    double x = std::fabs(logu(-1074, 1024));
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
  if (c.name != "log1p" && c.name != "hypot") return false;
  if (ours.rfind("v 0x", 0) != 0 && ours.rfind("v -0x", 0) != 0) return false;
  if (theirs.rfind("v ", 0) != 0) return false;
  double a = std::strtod(ours.c_str() + 2, nullptr), b = std::strtod(theirs.c_str() + 2, nullptr);
  std::int64_t d = static_cast<std::int64_t>(bits(a)) - static_cast<std::int64_t>(bits(b));
  return d == 1 || d == -1;
}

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

TEST(PymathDifferential, SeededSampleMatchesCPythonBitForBit) {
  std::vector<Sample> sample = differential_sample();
  std::string input;
  for (const Sample& c : sample) {
    input += c.name + " " + hex(c.x);
    if (c.name == "pow" || c.name == "hypot") input += " " + hex(c.y);
    input += "\n";
  }
  std::vector<std::string> theirs;
  ASSERT_EQ(python_run(ORACLE, input, [&](std::string_view line) { theirs.emplace_back(line); }), 0);
  ASSERT_EQ(theirs.size(), sample.size());
  std::size_t identical = 0, deliberate = 0;
  for (std::size_t i = 0; i < sample.size(); i++) {
    const Sample& c = sample[i];
    std::string ours = outcome(c.name, c.x, c.y, evaluate(c.name, c.x, c.y));
    // Python's float.hex and C's %a spell the same double differently; compare values.
    auto normal = [](const std::string& o) {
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
  EXPECT_GT(identical, sample.size() * 999 / 1000);
  RecordProperty("compared", static_cast<int>(sample.size()));
  RecordProperty("deliberate", static_cast<int>(deliberate));
}

// The deliberate differences as explicit cases: ours, then what this machine's CPython answers.
TEST(PymathDifferential, DeliberateDifferencesFromCPythonBuilds) {
  // glibc's fused build gives -0x1.c2bb2a58a8b2bp-3 (-0.22007256508606787) here.
  EXPECT_TRUE(same_double(expr_log1p(-0.19753943477030955), -0.22007256508606785));
  // CPython 3.11.2 gives 3.436269315730774e-309, the nearer double; the runtime's rescaling rounds
  // twice here.
  double v[2] = {6.7611494e-316, 3.43626931573071e-309};
  EXPECT_TRUE(same_double(math_vector_norm(v, v[1], false), 3.43626931573078e-309));
}

}  // namespace
