// Numeric evaluation of formula expression trees in double precision, with complex intermediate
// values: what procedure solving needs to check a procedure's conditions, compute its output
// expressions and measure its equations' residual.
//
// The complex evaluator, the same evaluation carrying a first-order absolute error bound (with
// which the formula branch tells results that cancellation has made unreliable), and the analyses
// built on both: certainty, decimal logarithm and its estimate, sign, residual at a trial value.
// The real functions exp, ln, pow, sinh, cosh, tanh, expm1 and log1p are the math module's
// routines; sin, cos, atan, atan2 and cbrt the platform's.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "expr/expr.h"

// The SI values of the known quantities by symbol name; evaluation only reads it. Few names, so a
// list in first-set order.
struct ExprEnv {
  std::vector<std::pair<std::string, double>> values;

  const double* find(std::string_view name) const;
  // Sets the value; a new name goes to the end.
  void set(std::string_view name, double value);
};

// A complex value; real when im is exactly 0.
struct Cx {
  double re = 0.0;
  double im = 0.0;
  bool operator==(const Cx&) const = default;
};

// A value, or the error text that ended the evaluation.
struct ExprValue {
  std::optional<Cx> value;
  std::string error;
  bool ok() const { return value.has_value(); }
};

// The tree's complex value in the environment. Error texts: "no value for {name}", "complex atan",
// "LambertW of a complex number", "LambertW of NaN", "LambertW below -1/e has no real value",
// "the lower branch of LambertW is real only for -1/e <= x < 0", "LambertW did not converge",
// "a function needs an argument". Overflow, NaN and infinities travel in the value.
ExprValue expr_eval(const ExprNode& node, const ExprEnv& env);

// The principal values of the complex functions.
Cx cx_pow(Cx z, Cx w);
Cx cx_log(Cx z);
Cx cx_exp(Cx z);
Cx cx_sin(Cx z);
Cx cx_cos(Cx z);
Cx cx_asin(Cx z);
Cx cx_acos(Cx z);
// The modulus with the C library's hypot semantics, without overflow or underflow on the way.
double cx_abs(Cx z);

// The real Lambert W on the principal branch or the lower branch (-1).
struct LambertW {
  std::optional<double> value;
  std::string error;
};
LambertW expr_lambert_w(double x, bool lower);

// log10 of the value's modulus (-inf for 0); nothing when the evaluation fails or a part is not
// finite.
std::optional<double> expr_log10_abs(const ExprNode& node, const ExprEnv& env);

// An estimate of log10 of the value's modulus that stays valid when the value itself overflows
// or underflows: products add their factors' estimates, powers scale their base's, exp(x) gives
// x / ln 10, and a sum takes its dominant term when one term outweighs all others by more than 17
// orders of magnitude. Nothing when no estimate can be made.
std::optional<double> expr_log10_estimate(const ExprNode& node, const ExprEnv& env);

// [SECTION] Error bounds

// A complex value with an absolute bound on its error: a first-order model of the rounding of
// each operation and of the propagation of the inputs' own rounding (each input counts as known
// to within one unit in the last place). err is non-negative or +inf (NaN where the model breaks
// down, for example an infinite value times a zero bound).
struct BoundedValue {
  double re = 0.0;
  double im = 0.0;
  double err = 0.0;
};

struct ExprBounded {
  std::optional<BoundedValue> value;
  std::string error;
  bool ok() const { return value.has_value(); }
};

// The tree's value as expr_eval computes it (except that a one-third power is not taken as a real
// cube root) with its error bound; the same error texts.
ExprBounded expr_eval_bounded(const ExprNode& node, const ExprEnv& env);

// [SECTION] Analyses

// The bounded evaluation succeeds with finite parts and bound, and the bound is at most half the
// value's modulus: the value is known to within half its size.
bool expr_value_certain(const ExprNode& node, const ExprEnv& env);

// Whether the decimal exponent of the value is certain: its uncertainty is at most half a unit or
// at most 1e-9 of its own size. Sums, products, powers and exp are judged through their parts, so
// a value that overflows can still have a certain exponent.
bool expr_exponent_certain(const ExprNode& node, const ExprEnv& env);

// The sign of the real value (+1 or -1), also when it overflows; nothing when it is not settled.
std::optional<int> expr_sign(const ExprNode& node, const ExprEnv& env);

// The residual terms at a trial value of one symbol: the sum of their real values and the sum of
// their error bounds; nothing when a term fails, is not finite or is not real.
struct ResidualSum {
  double value = 0.0;
  double err = 0.0;
};
std::optional<ResidualSum> expr_residual_at(std::span<const ExprNode> terms, const ExprEnv& env,
                                            std::string_view symbol, double trial);
