// Numeric evaluation of formula expression trees.
//
// [SECTION] Environment
// [SECTION] Complex functions
// [SECTION] Lambert W
// [SECTION] Evaluation
// [SECTION] Decimal logarithm estimates
#include "expr/eval.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pymath/routines.h"

namespace {

constexpr double PI_2 = 1.5707963267948966;
constexpr double LN_10 = 2.302585092994046;
constexpr double E = 2.718281828459045;
constexpr double E_LOW = 1.4456468917292502e-16;
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

bool is_real(Cx z) { return z.im == 0.0; }

// The running product step: the real shortcut when both are real.
Cx mul(Cx p, Cx c) {
  // The shortcut keeps an overflowed real product real: the general formula would give inf × 0 =
  // NaN in the imaginary part.
  if (p.im == 0.0 && c.im == 0.0) return {p.re * c.re, 0.0};
  return {p.re * c.re - p.im * c.im, c.re * p.im + p.re * c.im};
}

// (a + b i) / (c + d i) by the plain formula.
Cx div(Cx a, Cx b) {
  double n = b.re * b.re + b.im * b.im;
  return {(a.re * b.re + a.im * b.im) / n, (a.im * b.re - a.re * b.im) / n};
}

ExprValue fail(std::string text) { return {std::nullopt, std::move(text)}; }
ExprValue ok(Cx z) { return {z, {}}; }

}  // namespace

// [SECTION] Environment

const double* ExprEnv::find(std::string_view name) const {
  // Linear scan returning the first match; a later set that appends may move the vector and
  // invalidate the pointer.
  for (const auto& [n, v] : values)
    if (n == name) return &v;
  return nullptr;
}

void ExprEnv::set(std::string_view name, double value) {
  for (auto& [n, v] : values)
    if (n == name) {
      v = value;
      return;
    }
  values.emplace_back(std::string(name), value);
}

// [SECTION] Complex functions

double cx_abs(Cx z) {
  double a = std::fabs(z.re);
  double b = std::fabs(z.im);
  if (std::isinf(a) || std::isinf(b)) return INF;
  if (std::isnan(a) || std::isnan(b)) return NaN;
  double x = std::max(a, b);
  double y = std::min(a, b);
  if (y == 0.0) return x;
  // When the exponents differ by more than 64, y² is far below the rounding of x², so x + y stands
  // for the modulus.
  if (std::ilogb(x) - std::ilogb(y) > 64) return x + y;
  double scale = 1.0;
  // Power-of-two scaling is exact and keeps the squares in range: x = 2^600 is squared as 2^-100
  // and the root scaled back by 2^700; a y below 2^-450 is scaled up so its square does not
  // underflow.
  if (x >= 0x1p511) {
    x *= 0x1p-700;
    y *= 0x1p-700;
    scale = 0x1p700;
  } else if (y < 0x1p-450) {
    x *= 0x1p700;
    y *= 0x1p700;
    scale = 0x1p-700;
  }
  // Each square as an exact sum of two doubles (Dekker's splitting with 2^27 + 1).
  auto square = [](double v, double& low) {
    double c = 134217729.0 * v;
    double high_part = c - (c - v);
    double low_part = v - high_part;
    double sq = v * v;
    low = ((high_part * high_part - sq) + 2.0 * high_part * low_part) + low_part * low_part;
    return sq;
  };
  double xl = 0.0;
  double yl = 0.0;
  double x2 = square(x, xl);
  double y2 = square(y, yl);
  double high = x2 + y2;
  // Fast two-sum of the squares, exact since x² ≥ y², plus the low parts of both.
  double low = ((x2 - high) + y2) + (xl + yl);
  return std::sqrt(high + low) * scale;
}

Cx cx_log(Cx z) {
  // A positive real skips the modulus and atan2; a negative real gets imaginary part π, or −π when
  // im is −0.
  if (z.re > 0.0 && z.im == 0.0) return {math_ln(z.re), 0.0};
  return {math_ln(cx_abs(z)), std::atan2(z.im, z.re)};
}

Cx cx_exp(Cx z) {
  double r = math_exp(z.re);
  // The real shortcut avoids inf × sin 0 = NaN when e^re overflows.
  if (z.im == 0.0) return {r, 0.0};
  return {r * std::cos(z.im), r * std::sin(z.im)};
}

Cx cx_pow(Cx z, Cx w) {
  double a = z.re, b = z.im, c = w.re, d = w.im;
  if (b == 0.0) {
    // A positive real base, or a real base with an integer exponent, stays in real pow: (-2)^3 =
    // -8.
    if (d == 0.0 && (a > 0.0 || c == std::trunc(c))) return {math_pow(a, c), 0.0};
    // A zero base with a non-integer real exponent: 0 for a positive one, inf otherwise.
    if (d == 0.0 && a == 0.0) return {c > 0.0 ? 0.0 : INF, 0.0};
    // A zero base with a complex exponent: 0 when its real part is positive, NaN otherwise.
    if (d != 0.0 && a == 0.0) return {c > 0.0 ? 0.0 : NaN, 0.0};
  }
  Cx lt = cx_log(z);
  double l = lt.re, t = lt.im;
  if (d == 0.0 && t == 0.0) return {math_exp(c * l), 0.0};
  // Otherwise exp(w log z) with log z = l + ti: modulus exp(c·l − d·t), angle l·d + c·t.
  // (-8)^(1/3) gives l = ln 8, t = π, modulus 2, angle π/3, so 1 + 1.732i.
  double r = math_exp(c * l - d * t);
  double phi = l * d + c * t;
  if (phi == 0.0) return {r, 0.0};
  return {r * std::cos(phi), r * std::sin(phi)};
}

Cx cx_sin(Cx z) {
  if (z.im == 0.0) return {std::sin(z.re), 0.0};
  // sin(a + bi) = sin a cosh b + i cos a sinh b; cx_cos likewise with −sin a sinh b.
  return {std::sin(z.re) * math_cosh(z.im), std::cos(z.re) * math_sinh(z.im)};
}

Cx cx_cos(Cx z) {
  if (z.im == 0.0) return {std::cos(z.re), 0.0};
  return {std::cos(z.re) * math_cosh(z.im), -std::sin(z.re) * math_sinh(z.im)};
}

namespace {

// log(i z + sqrt(1 - z^2)), shared by the inverse sine and cosine.
Cx asin_log(Cx z) {
  Cx zz = mul(z, z);
  Cx m = z.im == 0.0 ? Cx{1.0 - z.re * z.re, 0.0} : [&] {
    Cx p = mul({-1.0, 0.0}, zz);
    return Cx{1.0 + p.re, p.im};
  }();
  // The principal root through cx_pow; for z = 2, m = -3 and the root has modulus √3 at angle π/2.
  Cx s = cx_pow(m, {0.5, 0.0});
  // (iz + s)(s - iz) = s^2 + z^2 = 1: when iz + s is the smaller of the two it has lost digits to
  // cancellation, and its logarithm is taken as minus that of the other.
  Cx plus{s.re - z.im, s.im + z.re};
  Cx minus{s.re + z.im, s.im - z.re};
  if (cx_abs(plus) < cx_abs(minus)) {
    Cx l = cx_log(minus);
    return {-l.re, -l.im};
  }
  return cx_log(plus);
}

}  // namespace

Cx cx_asin(Cx z) {
  // A real argument in [-1, 1] uses the platform's asin; any other goes through the logarithm.
  if (z.im == 0.0 && std::fabs(z.re) <= 1.0) return {std::asin(z.re), 0.0};
  Cx uv = asin_log(z);
  // asin z = −i log(iz + √(1 − z²)), and −i(u + vi) = v − ui.
  return {uv.im, -uv.re};
}

Cx cx_acos(Cx z) {
  if (z.im == 0.0 && std::fabs(z.re) <= 1.0) return {std::acos(z.re), 0.0};
  Cx uv = asin_log(z);
  // acos z = π/2 − asin z, so the parts are π/2 − v and u.
  return {PI_2 - uv.im, uv.re};
}

// [SECTION] Lambert W

LambertW expr_lambert_w(double x, bool lower) {
  if (std::isnan(x)) return {std::nullopt, "LambertW of NaN"};
  // p is zero at the branch point x = −1/e and negative below it.
  double p = (E * x + 1.0) + E_LOW * x;
  if (p < 0.0) {
    // A p within 2^-49 below zero is taken as rounding at the branch point, where both branches
    // give -1.
    if (p >= -0x1p-49) return {-1.0, {}};
    return {std::nullopt, "LambertW below -1/e has no real value"};
  }
  if (lower && x >= 0.0) return {std::nullopt, "the lower branch of LambertW is real only for -1/e <= x < 0"};
  if (!lower && x == 0.0) return {0.0, {}};
  if (!lower && x == INF) return {INF, {}};
  // q = √(2p), its sign choosing the branch: negative for the lower one.
  double q = std::sqrt(2.0 * p);
  if (lower) q = -q;
  double w;
  // Near the branch point a series in q is the start; below |q| = 0.001 it is returned without
  // iteration, so x = −1/e gives about -1.
  if (std::fabs(q) < 0.5) {
    double series =
        ((-1.0 + q) + q * q / -3.0) + 0.1527777777777778 * q * q * q + (-0.07962962962962963) * q * q * q * q;
    if (std::fabs(q) < 0.001) return {series, {}};
    w = series;
  } else if (!lower) {
    // Principal branch away from the branch point: ln(1 + x) below 3, the asymptotic L1 − L2 +
    // L2/L1 above; x = 10 starts near 1.83 against W(10) ≈ 1.745.
    if (x < 3.0) {
      w = math_ln(1.0 + x);
    } else {
      double l1 = math_ln(x);
      double l2 = math_ln(l1);
      w = l1 - l2 + l2 / l1;
    }
  } else {
    // Lower branch, −1/e < x < 0: L1 = ln(−x) is negative, so L2 = ln(−L1) exists.
    double l1 = math_ln(-x);
    double l2 = math_ln(-l1);
    w = l1 - l2 + l2 / l1;
  }
  for (int step = 0; step < 64; ++step) {
    double e = math_exp(w);
    double f = w * e - x;
    // Halley's iteration on f(w) = w·e^w − x: d is its denominator, and the loop returns once a
    // step falls below 2^-50 of |w| + 1.
    double d = e * (w + 1.0) - (w + 2.0) * f / (2.0 * (w + 1.0));
    if (d == 0.0 || !std::isfinite(d)) break;
    double delta = f / d;
    w -= delta;
    if ((std::fabs(w) + 1.0) * 0x1p-50 >= std::fabs(delta)) return {w, {}};
  }
  // After the loop, or an early stop on a zero or non-finite denominator, w is still accepted when
  // w·e^w is within 1e-13 of x relative to |x|, with 1e-300 as the least scale.
  if (std::isfinite(w) && std::fabs(math_exp(w) * w - x) <= std::max(std::fabs(x), 1e-300) * 1e-13) return {w, {}};
  return {std::nullopt, "LambertW did not converge"};
}

// [SECTION] Evaluation

namespace {

ExprValue eval_func(const ExprNode& node, const ExprEnv& env) {
  if (node.args.empty()) return fail("a function needs an argument");
  const ExprNode& arg = node.args.front();
  if (node.func == NodeFunc::Log && arg.kind == ExprKind::Pow && arg.args.size() == 2) {
    // log(b^w) as w ln b, so that a power that overflows still has its logarithm.
    ExprValue base = expr_eval(arg.base(), env);
    if (!base.ok()) return base;
    ExprValue exponent = expr_eval(arg.exponent(), env);
    if (!exponent.ok()) return exponent;
    Cx b = *base.value, w = *exponent.value;
    // log(10^400) gives 400 × 2.3026 ≈ 921.03 although 10^400 overflows.
    if (b.im == 0.0 && b.re > 0.0 && w.im == 0.0) return ok({w.re * math_ln(b.re), 0.0});
    return ok(cx_log(cx_pow(b, w)));
  }
  ExprValue first = expr_eval(arg, env);
  if (!first.ok()) return first;
  Cx z = *first.value;
  switch (node.func) {
    case NodeFunc::Sin:
      return ok(cx_sin(z));
    case NodeFunc::Cos:
      return ok(cx_cos(z));
    case NodeFunc::Tan: {
      Cx s = cx_sin(z), c = cx_cos(z);
      double n = c.re * c.re + c.im * c.im;
      // sin/cos by multiplying by the conjugate of cos and dividing by |cos|².
      return ok({(s.re * c.re + s.im * c.im) / n, (s.im * c.re - s.re * c.im) / n});
    }
    case NodeFunc::Asin:
      return ok(cx_asin(z));
    case NodeFunc::Acos:
      return ok(cx_acos(z));
    case NodeFunc::Atan:
      if (!is_real(z)) return fail("complex atan");
      return ok({std::atan(z.re), 0.0});
    case NodeFunc::Exp:
      return ok(cx_exp(z));
    case NodeFunc::Expm1: {
      // A real argument uses math_expm1, which stays accurate near 0 where e^z − 1 cancels.
      if (is_real(z)) return ok({math_expm1(z.re), 0.0});
      Cx e = cx_exp(z);
      return ok({e.re - 1.0, e.im});
    }
    case NodeFunc::Log:
      return ok(cx_log(z));
    case NodeFunc::Log1p:
      if (is_real(z) && z.re > -1.0) return ok({math_log1p(z.re), 0.0});
      // Otherwise log(1 + z): z = -2 gives log(-1) = πi.
      return ok(cx_log({1.0 + z.re, z.im}));
    case NodeFunc::Abs:
      return ok({cx_abs(z), 0.0});
    // The hyperbolic functions of a complex argument from its parts: sinh(a + bi) = sinh a cos b
    // + i cosh a sin b, cosh(a + bi) = cosh a cos b + i sinh a sin b, tanh their quotient.
    case NodeFunc::Sinh:
      if (is_real(z)) return ok({math_sinh(z.re), 0.0});
      return ok({math_sinh(z.re) * std::cos(z.im), math_cosh(z.re) * std::sin(z.im)});
    case NodeFunc::Cosh:
      if (is_real(z)) return ok({math_cosh(z.re), 0.0});
      return ok({math_cosh(z.re) * std::cos(z.im), math_sinh(z.re) * std::sin(z.im)});
    case NodeFunc::Tanh: {
      if (is_real(z)) return ok({math_tanh(z.re), 0.0});
      Cx s{math_sinh(z.re) * std::cos(z.im), math_cosh(z.re) * std::sin(z.im)};
      Cx c{math_cosh(z.re) * std::cos(z.im), math_sinh(z.re) * std::sin(z.im)};
      return ok(div(s, c));
    }
    case NodeFunc::LambertW0:
    case NodeFunc::LambertWm1: {
      // An imaginary part within 1e-12 of max(|re|, 1) passes and is dropped: 5 + 1e-12i is
      // accepted, the limit there being 5e-12.
      if (std::fabs(z.im) > std::max(std::fabs(z.re), 1.0) * 1e-12) return fail("LambertW of a complex number");
      LambertW w = expr_lambert_w(z.re, node.func == NodeFunc::LambertWm1);
      if (!w.value) return fail(std::move(w.error));
      return ok({*w.value, 0.0});
    }
  }
  return fail("a function needs an argument");
}

}  // namespace

ExprValue expr_eval(const ExprNode& node, const ExprEnv& env) {
  switch (node.kind) {
    case ExprKind::Num:
      return ok({node.x, 0.0});
    case ExprKind::Ratio:
      return ok({node.x / node.y, 0.0});
    case ExprKind::Complex:
      return ok({node.x, node.y});
    case ExprKind::Sym: {
      const double* v = env.find(node.name);
      if (!v) return fail("no value for " + node.name);
      return ok({*v, 0.0});
    }
    case ExprKind::Add: {
      Cx sum{0.0, 0.0};
      for (const ExprNode& term : node.args) {
        ExprValue t = expr_eval(term, env);
        if (!t.ok()) return t;
        sum.re += t.value->re;
        sum.im += t.value->im;
      }
      return ok(sum);
    }
    case ExprKind::Mul: {
      Cx product{1.0, 0.0};
      for (const ExprNode& factor : node.args) {
        ExprValue f = expr_eval(factor, env);
        if (!f.ok()) return f;
        // Through mul, so real factors never get a NaN imaginary part from an overflow.
        product = mul(product, *f.value);
      }
      return ok(product);
    }
    case ExprKind::Pow: {
      if (node.args.size() != 2) return fail("bad power");
      const ExprNode& exponent = node.exponent();
      // Only a literal ratio ±1/3 takes the cube-root path; an exponent that merely evaluates to
      // 1/3 goes to cx_pow.
      if (exponent.kind == ExprKind::Ratio && exponent.y == 3.0 && (exponent.x == 1.0 || exponent.x == -1.0)) {
        // A cube root: the real root of a non-negative real base.
        ExprValue base = expr_eval(node.base(), env);
        if (!base.ok()) return base;
        Cx b = *base.value;
        if (b.re >= 0.0 && b.im == 0.0) {
          double root = std::cbrt(b.re);
          // 8^(1/3) gives 2 and 8^(-1/3) gives 0.5; a zero base with -1/3 gives 1/0 = inf.
          return ok({exponent.x == 1.0 ? root : 1.0 / root, 0.0});
        }
        // A negative or complex base gets the principal value: (-8)^(1/3) is 1 + 1.732i, not -2.
        return ok(cx_pow(b, {exponent.x / 3.0, 0.0}));
      }
      ExprValue base = expr_eval(node.base(), env);
      if (!base.ok()) return base;
      ExprValue power = expr_eval(exponent, env);
      if (!power.ok()) return power;
      return ok(cx_pow(*base.value, *power.value));
    }
    case ExprKind::Func:
      return eval_func(node, env);
  }
  return fail("unknown expression node");
}

// [SECTION] Decimal logarithm estimates

std::optional<double> expr_log10_abs(const ExprNode& node, const ExprEnv& env) {
  ExprValue v = expr_eval(node, env);
  if (!v.ok() || !std::isfinite(v.value->re) || !std::isfinite(v.value->im)) return std::nullopt;
  double m = cx_abs(*v.value);
  // A zero value still yields an estimate, −inf.
  if (m == 0.0) return -INF;
  return math_log10(m);
}

std::optional<double> expr_log10_estimate(const ExprNode& node, const ExprEnv& env) {
  switch (node.kind) {
    case ExprKind::Add: {
      // The direct value is used when finite; the terms are consulted only when it overflows, is
      // NaN or fails.
      if (std::optional<double> direct = expr_log10_abs(node, env)) return direct;
      std::vector<double> estimates;
      estimates.reserve(node.args.size());
      for (const ExprNode& term : node.args) {
        std::optional<double> e = expr_log10_estimate(term, env);
        if (!e) return std::nullopt;
        estimates.push_back(*e);
      }
      std::optional<double> largest;
      for (double e : estimates)
        if (!std::isnan(e) && (!largest || e > *largest)) largest = e;
      if (!largest) return std::nullopt;
      double next = -INF;
      int at_largest = 0;
      for (double e : estimates) {
        if (e == *largest) {
          ++at_largest;
        } else if (e < *largest && e > next) {
          next = e;
        }
      }
      // One largest term more than 17 orders above the next: 10^400 + 1 gives 400; a tie at the
      // top, as in 10^400 − 10^400, gives nothing, since those terms may cancel.
      if (*largest - next > 17.0 && at_largest == 1) return largest;
      return std::nullopt;
    }
    case ExprKind::Mul: {
      double sum = 0.0;
      for (const ExprNode& factor : node.args) {
        std::optional<double> e = expr_log10_estimate(factor, env);
        if (!e) return std::nullopt;
        sum += *e;
      }
      // log10 of a product is the sum: 10^400 × 10^-400 gives 0.
      return sum;
    }
    case ExprKind::Pow: {
      if (node.args.size() != 2) return std::nullopt;
      ExprValue exponent = expr_eval(node.exponent(), env);
      if (!exponent.ok() || !std::isfinite(exponent.value->re) || exponent.value->im != 0.0) return std::nullopt;
      std::optional<double> base = expr_log10_estimate(node.base(), env);
      if (!base) return std::nullopt;
      // The exponent must be real and finite; 10^400 gives 400 × 1.
      return exponent.value->re * *base;
    }
    case ExprKind::Func:
      if (node.func == NodeFunc::Exp && !node.args.empty()) {
        ExprValue arg = expr_eval(node.args.front(), env);
        if (!arg.ok() || !std::isfinite(arg.value->re) || arg.value->im != 0.0) return std::nullopt;
        // exp(1000) gives 1000 / ln 10 ≈ 434.29.
        return arg.value->re / LN_10;
      }
      return expr_log10_abs(node, env);
    default:
      return expr_log10_abs(node, env);
  }
}
