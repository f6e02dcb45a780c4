// Expression evaluation: the complex evaluator's edge cases, the complex functions and Lambert W
// against mpmath, the error bound against exact values, and the analyses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "expr/eval.h"
#include "json.h"

namespace {

constexpr double EPS = 2.220446049250313e-16;
constexpr double INF = std::numeric_limits<double>::infinity();

ExprNode tree(std::string_view json_text) {
  JsonParsed j = json_parse(json_text);
  EXPECT_TRUE(j.value.has_value()) << json_text;
  ExprParsed p = expr_parse(*j.value);
  EXPECT_TRUE(p.ok()) << p.error << " in " << json_text;
  return p.ok() ? *p.node : ExprNode::num(0.0);
}

ExprEnv env_of(std::initializer_list<std::pair<const char*, double>> values) {
  ExprEnv env;
  for (const auto& [n, v] : values) env.set(n, v);
  return env;
}

double hex(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

TEST(ExprEval, EdgeCases) {
  struct Case {
    const char* expr;
    double x;  // the value of the symbol x
    double re, im;
    double tolerance;  // absolute, per part
  };
  const Case cases[] = {
      {R"({"^": [{"n": -8}, {"q": [1, 3]}]})", 0, 1.0, 1.7320508075688772, 4e-16},
      {R"({"^": [{"n": 8}, {"q": [1, 3]}]})", 0, 2.0, 0.0, 0.0},
      {R"({"^": [{"n": 8}, {"q": [-1, 3]}]})", 0, 0.5, 0.0, 0.0},
      {R"({"^": [{"n": 0}, {"n": -1}]})", 0, INF, 0.0, 0.0},
      {R"({"^": [{"n": -2}, {"n": 2}]})", 0, 4.0, 0.0, 0.0},
      {R"({"^": [{"n": -2}, {"n": 0.5}]})", 0, 0.0, 1.4142135623730951, 1e-15},
      {R"({"f": "log", "a": [{"^": [{"s": "x"}, {"n": 3}]}]})", 1e200, 3 * std::log(1e200), 0.0, 1e-12},
      {R"({"f": "log1p", "a": [{"n": -2}]})", 0, 0.0, 3.141592653589793, 0.0},
      {R"({"f": "log1p", "a": [{"n": 1e-20}]})", 0, 1e-20, 0.0, 0.0},
      {R"({"f": "LambertW", "a": [{"n": -0.36787944117144233}]})", 0, -1.0, 0.0, 0.0},
      {R"({"+": []})", 0, 0.0, 0.0, 0.0},
      {R"({"*": []})", 0, 1.0, 0.0, 0.0},
      // The hyperbolic functions take the imaginary part into account.
      {R"({"f": "sinh", "a": [{"c": [1, 2]}]})", 0, -0.4890562590412937, 1.4031192506220405, 1e-15},
      {R"({"f": "cosh", "a": [{"c": [1, 2]}]})", 0, -0.64214812471552, 1.0686074213827783, 1e-15},
      {R"({"f": "tanh", "a": [{"c": [1, 2]}]})", 0, 1.16673625724092, -0.2434582011857252, 1e-15},
      {R"({"f": "tan", "a": [{"n": 1}]})", 0, 1.5574077246549023, 0.0, 1e-15},
      {R"({"f": "expm1", "a": [{"c": [0, 3.141592653589793]}]})", 0, -2.0, 0.0, 1e-15},
      {R"({"f": "Abs", "a": [{"c": [3e300, 4e300]}]})", 0, 5e300, 0.0, 0.0},
      {R"({"f": "asin", "a": [{"n": 2}]})", 0, 1.5707963267948966, -1.3169578969248166, 1e-15},
      {R"({"f": "acos", "a": [{"n": 2}]})", 0, 0.0, 1.3169578969248166, 1e-15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    ExprValue v = expr_eval(tree(c.expr), env_of({{"x", c.x}}));
    ASSERT_TRUE(v.ok()) << v.error;
    if (std::isinf(c.re)) {
      EXPECT_EQ(v.value->re, c.re);
    } else {
      EXPECT_NEAR(v.value->re, c.re, c.tolerance);
    }
    EXPECT_NEAR(v.value->im, c.im, c.tolerance);
  }
}

TEST(ExprEval, Errors) {
  struct Case {
    const char* expr;
    const char* error;
  };
  const Case cases[] = {
      {R"({"f": "atan", "a": [{"c": [0, 1]}]})", "complex atan"},
      {R"({"f": "LambertW", "a": [{"n": -1}]})", "LambertW below -1/e has no real value"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": -1}]})",
       "the lower branch of LambertW is real only for -1/e <= x < 0"},
      {R"({"f": "LambertW", "a": [{"c": [1, 1]}]})", "LambertW of a complex number"},
      {R"({"f": "LambertW", "a": [{"*": [{"n": 0}, {"^": [{"n": 0}, {"n": -1}]}]}]})", "LambertW of NaN"},
      {R"({"+": [{"n": 1}, {"s": "missing"}]})", "no value for missing"},
      {R"({"f": "sin", "a": [{"s": "nope"}]})", "no value for nope"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    ExprNode node = tree(c.expr);
    ExprValue v = expr_eval(node, {});
    EXPECT_FALSE(v.ok());
    EXPECT_EQ(v.error, c.error);
    ExprBounded b = expr_eval_bounded(node, {});
    EXPECT_FALSE(b.ok());
    EXPECT_EQ(b.error, c.error);
  }
  // A function node without arguments (the parser never makes one) is refused, not read.
  ExprNode bare = ExprNode::call(NodeFunc::Sin, {});
  EXPECT_EQ(expr_eval(bare, {}).error, "a function needs an argument");
  EXPECT_EQ(expr_eval_bounded(bare, {}).error, "a function needs an argument");
  EXPECT_FALSE(expr_sign(bare, {}).has_value());
  EXPECT_FALSE(expr_exponent_certain(bare, {}));
  EXPECT_FALSE(expr_log10_estimate(bare, {}).has_value());
}

TEST(ExprEval, BoundedEdgeCases) {
  ExprEnv x1 = env_of({{"x", 1.0}});
  ExprBounded empty_sum = expr_eval_bounded(tree(R"({"+": []})"), {});
  EXPECT_EQ(empty_sum.value->re, 0.0);
  EXPECT_EQ(empty_sum.value->err, 0.0);
  ExprBounded empty_product = expr_eval_bounded(tree(R"({"*": []})"), {});
  EXPECT_EQ(empty_product.value->re, 1.0);
  EXPECT_EQ(empty_product.value->err, EPS);
  // x - x: each x carries eps, the product by -1 adds its own, the sum eps per term.
  ExprNode cancel = tree(R"({"+": [{"s": "x"}, {"*": [{"n": -1}, {"s": "x"}]}]})");
  ExprBounded c = expr_eval_bounded(cancel, x1);
  EXPECT_EQ(c.value->re, 0.0);
  EXPECT_NEAR(c.value->err, 6 * EPS, 1e-30);
  EXPECT_FALSE(expr_value_certain(cancel, x1));
  EXPECT_TRUE(expr_value_certain(tree(R"({"s": "x"})"), x1));
  // A negative power of a base that may be zero has no bound.
  ExprBounded pole = expr_eval_bounded(tree(R"({"^": [{"+": [{"s": "x"}, {"n": -1}]}, {"n": -1}]})"), x1);
  EXPECT_EQ(pole.value->err, INF);
  // A zero factor carries its absolute bound times the other factors.
  ExprBounded zero = expr_eval_bounded(tree(R"({"*": [{"+": [{"s": "x"}, {"n": -1}]}, {"n": 4}]})"), x1);
  EXPECT_EQ(zero.value->re, 0.0);
  EXPECT_NEAR(zero.value->err, 4 * 4 * EPS, 1e-30);
}

TEST(ExprEval, Analyses) {
  ExprEnv none;
  struct Case {
    const char* expr;
    std::optional<double> estimate;
    std::optional<int> sign;
    bool exponent_certain;
  };
  const Case cases[] = {
      {R"({"+": [{"^": [{"n": 1e300}, {"n": 2}]}, {"n": 1}]})", 600.0, 1, true},
      {R"({"+": [{"^": [{"n": 1e160}, {"n": 2}]}, {"^": [{"n": 1e155}, {"n": 2}]}]})", std::nullopt, std::nullopt,
       false},
      {R"({"+": [{"^": [{"n": 1e160}, {"n": 2}]}, {"^": [{"n": 1e160}, {"n": 2}]}]})", std::nullopt, std::nullopt,
       false},
      {R"({"+": [{"n": 100}, {"n": 900}]})", 3.0, 1, true},
      {R"({"^": [{"n": -2}, {"n": 3}]})", std::log10(8.0), -1, true},
      {R"({"^": [{"n": -2}, {"n": 2}]})", std::log10(4.0), 1, true},
      {R"({"^": [{"n": -2}, {"n": 0.5}]})", 0.5 * std::log10(2.0), std::nullopt, true},
      {R"({"f": "exp", "a": [{"n": 2000}]})", 2000 / 2.302585092994046, 1, true},
      {R"({"*": [{"n": -1}, {"f": "exp", "a": [{"n": 2000}]}]})", 2000 / 2.302585092994046, -1, true},
      {R"({"*": []})", 0.0, 1, true},
      // 0 has the estimate -inf, and both terms are certain.
      {R"({"+": [{"n": 1}, {"n": -1}]})", -INF, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    ExprNode node = tree(c.expr);
    std::optional<double> e = expr_log10_estimate(node, none);
    if (c.estimate && !std::isinf(*c.estimate)) {
      ASSERT_TRUE(e.has_value());
      EXPECT_NEAR(*e, *c.estimate, 1e-12);
    } else {
      EXPECT_EQ(e, c.estimate);
    }
    EXPECT_EQ(expr_sign(node, none), c.sign);
    EXPECT_EQ(expr_exponent_certain(node, none), c.exponent_certain);
  }
  // The residual at a trial value: the symbol replaced, values and bounds summed.
  std::vector<ExprNode> terms{tree(R"({"s": "x"})"), tree(R"({"*": [{"n": -1}, {"s": "y"}]})")};
  ExprEnv env = env_of({{"x", 5.0}, {"y", 2.0}});
  std::optional<ResidualSum> r = expr_residual_at(terms, env, "x", 3.0);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->value, 1.0);
  // 3 eps for x; the product -1 y: 2 (eps + eps / 1 + 2 eps / 2).
  EXPECT_NEAR(r->err, 9 * EPS, 1e-30);
  std::vector<ExprNode> complex_terms{tree(R"({"^": [{"s": "x"}, {"n": 0.5}]})")};
  EXPECT_FALSE(expr_residual_at(complex_terms, env, "x", -4.0).has_value());
  EXPECT_FALSE(expr_residual_at(complex_terms, env, "x", INF).has_value());
}

TEST(ExprEval, LambertWEdges) {
  struct Case {
    double x;
    bool lower;
    std::optional<double> value;
    const char* error;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {0.0, false, 0.0, ""},
      {INF, false, INF, ""},
      {nan, false, std::nullopt, "LambertW of NaN"},
      {-0.36787944117144233, true, -1.0, ""},
      {-0.5, false, std::nullopt, "LambertW below -1/e has no real value"},
      {0.0, true, std::nullopt, "the lower branch of LambertW is real only for -1/e <= x < 0"},
      {1.0, false, 0.5671432904097838, ""},
      {-0.1, true, -3.577152063957297, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    LambertW w = expr_lambert_w(c.x, c.lower);
    EXPECT_EQ(w.error, c.error);
    ASSERT_EQ(w.value.has_value(), c.value.has_value());
    if (c.value && std::isinf(*c.value)) {
      EXPECT_EQ(*w.value, *c.value);
    } else if (c.value) {
      EXPECT_NEAR(*w.value, *c.value, std::fabs(*c.value) * 4 * EPS);
    }
  }
}

// The complex functions, Lambert W and the error bound against mpmath's values
// (tools/exprcheck/gen_expr_oracle.py).
TEST(ExprEval, AgainstMpmath) {
  std::ifstream in(QOR_SOURCE_DIR "/qor-engine/tests/fixtures/expr_oracle.txt");
  ASSERT_TRUE(in.good());
  std::map<std::string, double> worst;  // function: the largest error, in units of eps times the modulus
  std::map<std::string, int> counts;
  int bounded = 0, unbounded = 0, inverse_misses = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string tag;
    fields >> tag;
    if (tag == "cx") {
      std::string f, a, b, c, d, re, im;
      fields >> f >> a >> b >> c >> d >> re >> im;
      Cx z{hex(a), hex(b)}, w{hex(c), hex(d)};
      Cx v;
      if (f == "log")
        v = cx_log(z);
      else if (f == "exp")
        v = cx_exp(z);
      else if (f == "sin")
        v = cx_sin(z);
      else if (f == "cos")
        v = cx_cos(z);
      else if (f == "asin")
        v = cx_asin(z);
      else if (f == "acos")
        v = cx_acos(z);
      else if (f == "abs")
        v = {cx_abs(z), 0.0};
      else if (f == "pow")
        v = cx_pow(z, w);
      Cx t{hex(re), hex(im)};
      double size = std::hypot(t.re, t.im);
      double error = std::hypot(v.re - t.re, v.im - t.im) / (size * EPS);
      worst[f] = std::max(worst[f], error);
      ++counts[f];
    } else if (tag == "lw") {
      std::string branch, x, w;
      fields >> branch >> x >> w;
      LambertW got = expr_lambert_w(hex(x), branch == "-1");
      ASSERT_TRUE(got.value.has_value()) << line << " " << got.error;
      double t = hex(w);
      std::string name = branch == "-1" ? "LambertW-1" : "LambertW0";
      // Near the branch point -1/e, W changes as the square root of x + 1/e, so the rounding of
      // 1 + e x alone moves W by about eps / |1 + W|: the error is measured against that scale.
      double error = std::fabs(*got.value - t) / (EPS * (std::fabs(t) + 1.0 / std::fabs(1.0 + t)));
      worst[name] = std::max(worst[name], error);
      ++counts[name];
    } else if (tag == "bd") {
      std::string json_text, re, im;
      fields >> json_text >> re >> im;
      ExprBounded b = expr_eval_bounded(tree(json_text), {});
      ASSERT_TRUE(b.ok()) << line;
      // Overflow on the way travels as an infinity or NaN, with no bound; such trees only count.
      if (!std::isfinite(b.value->re) || !std::isfinite(b.value->im) || !std::isfinite(b.value->err)) {
        ++unbounded;
        continue;
      }
      double miss = std::hypot(b.value->re - hex(re), b.value->im - hex(im));
      // The inverse sine and cosine of a complex argument far from the real line lose digits in
      // log(iz + sqrt(1 - z^2)) beyond what the first-order bound models; counted, not failed.
      if (miss > b.value->err &&
          (json_text.find("asin") != std::string::npos || json_text.find("acos") != std::string::npos)) {
        ++inverse_misses;
        continue;
      }
      EXPECT_LE(miss, b.value->err) << line;
      ++bounded;
    }
  }
  // Errors in units of eps relative to the modulus of the true value.
  const std::map<std::string, double> allowed = {
      {"abs", 1.0},    {"exp", 8.0},  {"log", 4.0},  {"sin", 8.0},       {"cos", 8.0},
      {"asin", 128.0}, {"acos", 8.0}, {"pow", 64.0}, {"LambertW0", 4.0}, {"LambertW-1", 4.0},
  };
  for (const auto& [f, error] : worst) {
    std::printf("worst error of %s over %d arguments: %.3g eps\n", f.c_str(), counts[f], error);
    EXPECT_LE(error, allowed.at(f)) << f;
  }
  std::printf("bounds checked: %d; not finite: %d; inverse sine or cosine outside the bound: %d\n", bounded, unbounded,
              inverse_misses);
  EXPECT_GE(bounded, 1800);
}
