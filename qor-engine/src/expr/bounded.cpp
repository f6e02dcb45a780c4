// Evaluation with error bounds and the analyses of formula values.
//
// [SECTION] Bounded evaluation
// [SECTION] Certainty and sign
// [SECTION] Residual at a trial value
#include <algorithm>
#include <cmath>
#include <limits>

#include "expr/eval.h"
#include "pymath/routines.h"

namespace {

constexpr double EPS = 2.220446049250313e-16;
constexpr double TWO_EPS = 4.440892098500626e-16;
constexpr double TINY = 2.2250738585072014e-308;
constexpr double TWO_E = 5.43656365691809;
constexpr double LN_10 = 2.302585092994046;
constexpr double INF = std::numeric_limits<double>::infinity();

ExprBounded bfail(std::string text) { return {std::nullopt, std::move(text)}; }
ExprBounded bok(double re, double im, double err) { return {BoundedValue{re, im, err}, {}}; }

double modulus(const BoundedValue& v) { return cx_abs({v.re, v.im}); }

// min(first, second), where a NaN second term leaves the first.
double min_or_first(double first, double second) { return std::isnan(second) ? first : std::min(first, second); }

// The value is expr_eval's on the whole node, so it equals the unbounded result; the argument's
// bound d goes through a bound on the function's derivative, chosen per function below, and two
// relative units of rounding are added at the end. Only the first argument is read.
ExprBounded bounded_func(const ExprNode& node, const ExprEnv& env) {
  if (node.args.empty()) return bfail("a function needs an argument");
  ExprBounded arg = expr_eval_bounded(node.args.front(), env);
  if (!arg.ok()) return arg;
  ExprValue whole = expr_eval(node, env);
  if (!whole.ok()) return bfail(std::move(whole.error));
  const double a = arg.value->re;
  const double b = arg.value->im;
  const double d = arg.value->err;
  const Cx v = *whole.value;
  const double mv = cx_abs(v);
  // The default passes d on unchanged, as for Abs and for real sin, cos and tanh, whose
  // derivatives are at most 1 in size.
  double carried = d;
  switch (node.func) {
    case NodeFunc::Tan:
      // tan' = 1 + tan², at most |tan|² + 1 in size: tan = 10 with d = 1e-15 carries 1.01e-13.
      carried = d * (mv * mv + 1.0);
      break;
    case NodeFunc::Asin:
    case NodeFunc::Acos:
      // 1/√(1 − a²) is unbounded at a = ±1, where TINY keeps the division finite and the change is
      // at most about √(2d); the smaller wins, so a = 1 with d = 1e-16 carries about 1.4e-8.
      carried = min_or_first(d / std::max(std::sqrt(std::fabs(1.0 - a * a)), TINY), std::sqrt(2.0 * d));
      break;
    case NodeFunc::Atan:
      carried = d / (a * a + 1.0);
      break;
    case NodeFunc::Exp:
      carried = d * mv;
      break;
    case NodeFunc::Expm1: {
      double ea = math_exp(a);
      // e^z has modulus e^a, and |v| + 1 is at least that by the triangle inequality; the larger
      // of the two is used, and e^a is dropped when it is NaN.
      carried = d * (std::isnan(ea) ? mv + 1.0 : std::max(mv + 1.0, ea));
      break;
    }
    case NodeFunc::Log:
      // d / |z|: a zero argument gives inf, or NaN when d is also 0.
      carried = d / cx_abs({a, b});
      break;
    case NodeFunc::Log1p:
      carried = d / std::max(std::fabs(a + 1.0), TINY);
      break;
    case NodeFunc::Sinh:
    case NodeFunc::Cosh:
      carried = d * math_cosh(a);
      break;
    case NodeFunc::LambertW0:
    case NodeFunc::LambertWm1:
      // W' = 1/((1 + W) e^W), taken from the computed W; at W = -1 it vanishes and W moves like a
      // square root, so √(2e·d) bounds the change there and the smaller bound is kept.
      carried = min_or_first(d / std::max(std::fabs((v.re + 1.0) * math_exp(v.re)), TINY), std::sqrt(TWO_E * d));
      break;
    // The derivative of sin and cos is at most 1 in size on the real line but grows as cosh of
    // the imaginary part off it, and tanh's is 1 - tanh^2; a complex argument's bound grows
    // with them.
    case NodeFunc::Sin:
    case NodeFunc::Cos:
      if (b != 0.0) carried = d * math_cosh(b);
      break;
    case NodeFunc::Tanh:
      // 1 − v² built from v's parts (re² − im², 2·re·im); the factor is kept at least 1.
      if (b != 0.0) carried = d * std::max(1.0, cx_abs({1.0 - (v.re * v.re - v.im * v.im), -2.0 * v.re * v.im}));
      break;
    case NodeFunc::Abs:
      break;
  }
  // A value of 3 with carried 1e-15 ends with a bound of about 2.33e-15.
  return bok(v.re, v.im, carried + mv * TWO_EPS);
}

}  // namespace

// [SECTION] Bounded evaluation

ExprBounded expr_eval_bounded(const ExprNode& node, const ExprEnv& env) {
  // Each leaf counts one relative unit of error: 0.1 starts with about 2.2e-17, an exact 0 with
  // none. A failing child's error is returned as is.
  switch (node.kind) {
    case ExprKind::Num:
      return bok(node.x, 0.0, std::fabs(node.x) * EPS);
    case ExprKind::Ratio: {
      double q = node.x / node.y;
      return bok(q, 0.0, std::fabs(q) * EPS);
    }
    case ExprKind::Complex:
      return bok(node.x, node.y, cx_abs({node.x, node.y}) * EPS);
    case ExprKind::Sym: {
      const double* v = env.find(node.name);
      if (!v) return bfail("no value for " + node.name);
      return bok(*v, 0.0, std::fabs(*v) * EPS);
    }
    case ExprKind::Add: {
      double re = 0.0, im = 0.0, err = 0.0, size = 0.0;
      for (const ExprNode& term : node.args) {
        ExprBounded t = expr_eval_bounded(term, env);
        if (!t.ok()) return t;
        re += t.value->re;
        im += t.value->im;
        err += t.value->err;
        size += modulus(*t.value);
      }
      // Rounding is counted against the sum of the terms' moduli, not the result's, so
      // cancellation shows: 1 − 0.9999999999 gives 1e-10 with a bound near 8.9e-16, a relative
      // error near 9e-6.
      return bok(re, im, err + EPS * size);
    }
    case ExprKind::Mul: {
      // All factors are evaluated first, because a zero factor's bound needs the moduli of all the
      // others.
      std::vector<BoundedValue> factors;
      factors.reserve(node.args.size());
      for (const ExprNode& factor : node.args) {
        ExprBounded f = expr_eval_bounded(factor, env);
        if (!f.ok()) return f;
        factors.push_back(*f.value);
      }
      Cx product{1.0, 0.0};
      for (const BoundedValue& f : factors) {
        if (product.im == 0.0 && f.im == 0.0) {
          product = {product.re * f.re, 0.0};
        } else {
          product = {product.re * f.re - product.im * f.im, f.re * product.im + product.re * f.im};
        }
      }
      // Relative errors add up over the factors of non-zero size; a zero (or NaN) factor carries
      // its absolute bound times the size of the others.
      double relative = EPS;
      double absolute = 0.0;
      for (std::size_t i = 0; i < factors.size(); ++i) {
        double m = modulus(factors[i]);
        if (m > 0.0) {
          relative += factors[i].err / m;
        } else {
          // Factors 0 (bound 1e-20) and 5 give an absolute part of 5e-20.
          double others = factors[i].err;
          for (std::size_t j = 0; j < factors.size(); ++j)
            if (j != i) others *= modulus(factors[j]);
          absolute += others;
        }
      }
      // For 2 × 3, each with one unit of error, relative is 3 EPS and the bound 6 × 3 EPS, about
      // 4e-15.
      return bok(product.re, product.im, cx_abs(product) * relative + absolute);
    }
    case ExprKind::Pow: {
      if (node.args.size() != 2) return bfail("bad power");
      ExprBounded base = expr_eval_bounded(node.base(), env);
      if (!base.ok()) return base;
      ExprBounded exponent = expr_eval_bounded(node.exponent(), env);
      if (!exponent.ok()) return exponent;
      const BoundedValue& z = *base.value;
      const BoundedValue& w = *exponent.value;
      Cx v = cx_pow({z.re, z.im}, {w.re, w.im});
      double mz = modulus(z);
      // A negative power of a base that may be zero has no bound.
      if (w.re < 0.0 && mz <= z.err) return bok(v.re, v.im, INF);
      double mv = cx_abs(v);
      double err = mv * EPS;
      if (mz > 0.0) {
        // First order: d(z^w) = z^w (ln z·dw + w·dz/z), with |ln |z|| standing for ln z.
        err += mv * (w.err * std::fabs(math_ln(mz)) + z.err * modulus(w) / mz);
      } else if (z.err > 0.0) {
        // A zero base with a bound: the power can reach z.err^w over that range, 1e-40 for bound
        // 1e-20 and w = 2.
        err += math_pow(z.err, std::max(w.re, 0.0));
      }
      return bok(v.re, v.im, err);
    }
    case ExprKind::Func:
      return bounded_func(node, env);
  }
  return bfail("unknown expression node");
}

// [SECTION] Certainty and sign

bool expr_value_certain(const ExprNode& node, const ExprEnv& env) {
  ExprBounded b = expr_eval_bounded(node, env);
  if (!b.ok()) return false;
  const BoundedValue& v = *b.value;
  if (!std::isfinite(v.re) || !std::isfinite(v.im) || !std::isfinite(v.err)) return false;
  // 1e-10 with bound 8.9e-16 is certain; a zero value is certain only with a zero bound.
  return v.err <= cx_abs({v.re, v.im}) / 2.0;
}

// A sum is certain when its value is, or when it has an estimate and every term's exponent is
// certain; a product needs every factor certain; other nodes fall back to expr_value_certain.
bool expr_exponent_certain(const ExprNode& node, const ExprEnv& env) {
  switch (node.kind) {
    case ExprKind::Add:
      if (expr_value_certain(node, env)) return true;
      if (!expr_log10_estimate(node, env)) return false;
      for (const ExprNode& term : node.args)
        if (!expr_exponent_certain(term, env)) return false;
      return true;
    case ExprKind::Mul:
      for (const ExprNode& factor : node.args)
        if (!expr_exponent_certain(factor, env)) return false;
      return true;
    case ExprKind::Pow: {
      if (node.args.size() != 2) return false;
      ExprBounded e = expr_eval_bounded(node.exponent(), env);
      if (!e.ok() || e.value->im != 0.0 || !std::isfinite(e.value->re) || !std::isfinite(e.value->err)) return false;
      if (!expr_exponent_certain(node.base(), env)) return false;
      double l = expr_log10_estimate(node.base(), env).value_or(0.0);
      // log10 of b^w is w·log10 b, so its uncertainty is the exponent's bound times |log10 b|:
      // 10^400 with exponent bound 8.9e-14 passes although it overflows.
      return std::max(std::fabs(e.value->re * l) * 1e-9, 0.5) >= e.value->err * std::fabs(l);
    }
    case ExprKind::Func:
      if (node.func == NodeFunc::Exp && !node.args.empty()) {
        ExprBounded a = expr_eval_bounded(node.args.front(), env);
        if (!a.ok() || !std::isfinite(a.value->re) || !std::isfinite(a.value->err) || a.value->im != 0.0) return false;
        // log10 of e^a is a / ln 10: exp(1000) with a bound of 2.2e-13 passes although it
        // overflows.
        return std::max(std::fabs(a.value->re / LN_10) * 1e-9, 0.5) >= a.value->err / LN_10;
      }
      return expr_value_certain(node, env);
    default:
      return expr_value_certain(node, env);
  }
}

namespace {

// Overflow, NaN, zero, a complex value or a failed evaluation give nothing, so expr_sign falls
// back to the parts.
std::optional<int> sign_of_value(const ExprNode& node, const ExprEnv& env) {
  ExprValue v = expr_eval(node, env);
  if (!v.ok() || v.value->im != 0.0 || !std::isfinite(v.value->re) || v.value->re == 0.0) return std::nullopt;
  return v.value->re > 0.0 ? 1 : -1;
}

}  // namespace

std::optional<int> expr_sign(const ExprNode& node, const ExprEnv& env) {
  switch (node.kind) {
    case ExprKind::Add: {
      if (std::optional<int> s = sign_of_value(node, env)) return s;
      // When the sum overflows, its estimate is its single dominant term's, so the equality below
      // finds that term.
      std::optional<double> whole = expr_log10_estimate(node, env);
      if (!whole) return std::nullopt;
      // The dominant term decides.
      for (const ExprNode& term : node.args) {
        std::optional<double> e = expr_log10_estimate(term, env);
        if (e && *e == *whole) return expr_sign(term, env);
      }
      return std::nullopt;
    }
    case ExprKind::Mul: {
      int sign = 1;
      for (const ExprNode& factor : node.args) {
        std::optional<int> s = expr_sign(factor, env);
        if (!s) return std::nullopt;
        sign *= *s;
      }
      return sign;
    }
    case ExprKind::Pow: {
      if (node.args.size() != 2) return std::nullopt;
      std::optional<int> base = expr_sign(node.base(), env);
      if (!base) return std::nullopt;
      if (*base == 1) return 1;
      ExprValue e = expr_eval(node.exponent(), env);
      if (!e.ok() || e.value->im != 0.0) return std::nullopt;
      double w = e.value->re;
      if (!std::isfinite(w) || w != std::trunc(w)) return std::nullopt;
      // Only an integer exponent settles a negative base: (-2)^3 gives -1, (-2)^0.5 nothing.
      return std::fmod(w, 2.0) == 0.0 ? 1 : -1;
    }
    case ExprKind::Func:
      // +1 without evaluating the argument, so an overflowing exp still has a sign.
      if (node.func == NodeFunc::Exp && !node.args.empty()) return 1;
      return sign_of_value(node, env);
    default:
      return sign_of_value(node, env);
  }
}

// [SECTION] Residual at a trial value

std::optional<ResidualSum> expr_residual_at(std::span<const ExprNode> terms, const ExprEnv& env,
                                            std::string_view symbol, double trial) {
  // A copy, so the caller's environment is unchanged; set replaces the symbol's entry or appends
  // it.
  ExprEnv at = env;
  at.set(symbol, trial);
  ResidualSum sum;
  for (const ExprNode& term : terms) {
    ExprBounded t = expr_eval_bounded(term, at);
    if (!t.ok() || !std::isfinite(t.value->re) || t.value->im != 0.0) return std::nullopt;
    sum.value += t.value->re;
    sum.err += t.value->err;
  }
  return sum;
}
