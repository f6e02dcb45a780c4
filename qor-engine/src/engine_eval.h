// Numeric evaluation of formula expression trees in double precision, with complex intermediate
// values: what procedure solving needs to check a procedure's conditions, compute its output
// expressions and measure its equations' residual.
//
// This is the complex evaluator and the decimal-logarithm estimate; the evaluator with error
// bounds and the other analyses of the formula branch build on the same functions and belong with
// it. The real functions exp, ln, pow, sinh, cosh, tanh, expm1 and log1p are the math module's
// routines; sin, cos, atan, atan2 and cbrt the platform's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "expr.h"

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
