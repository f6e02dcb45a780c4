// Symbolic algebra as the value runtime sees it: the payloads of the Expr and Poly kinds and the
// operations that the runtime's operators, comparisons, texts, conversions and methods call.
//
// [SECTION] Expressions and polynomials
// [SECTION] Value bodies
// [SECTION] Operator layer, equality and order
// [SECTION] Numeric evaluation and texts
// [SECTION] Building expressions
// [SECTION] Polynomial services
//
// An Expr is a tree in canonical order; a Poly is a polynomial in one named generator with exact
// rational coefficients. Both are immutable once made; a Value of kind Expr or Poly holds one in a
// shared body (ExprBody, PolyBody).
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "py/value.h"

// [SECTION] Expressions and polynomials

enum class ExprKind : std::uint8_t {
  Rational,         // an exact rational number
  Pi,               // the constant pi
  E,                // the constant e
  Symbol,           // a named symbol
  Add,              // a sum of terms
  Mul,              // a product of factors
  Pow,              // a base raised to an exponent
  Function,         // an elementary function applied to one argument
  ComplexInfinity,  // "zoo"
  Nan,              // "nan"
};

// The elementary functions an Expr of kind Function applies.
enum class SymFunc : std::uint8_t {
  Sin,
  Cos,
  Tan,
  Sec,
  Csc,
  Cot,
  Asin,
  Acos,
  Atan,
  Sinh,
  Cosh,
  Tanh,
  Exp,
  Log,
  Abs,
};

// A symbolic expression node. Which members are meaningful depends on the kind:
// - Rational: `q`, in lowest terms with a positive denominator;
// - Symbol: `name`, a shared text;
// - Add, Mul: `args`, the terms or factors in canonical order;
// - Pow: `args` = {base, exponent};
// - Function: `func` and `args` = {argument};
// - Pi, E, ComplexInfinity, Nan: nothing more.
struct Expr {
  ExprKind kind = ExprKind::Rational;
  SymFunc func = SymFunc::Sin;
  mpq_class q;
  std::shared_ptr<const std::string> name;
  std::vector<Expr> args;
};

// A polynomial in one generator.
// - `coeffs`: exact rationals in ascending powers with no trailing zeros; their count minus one is
//   the degree, and no coefficients at all is the zero polynomial.
// - `gen`: the generator's name, kept by every Poly result of a method.
// - `expr_coeffs`: present only for a polynomial whose coefficients are not all rational; then it
//   holds every coefficient as an Expr in ascending powers (the irrational form).
struct Poly {
  std::vector<mpq_class> coeffs;
  std::shared_ptr<const std::string> gen;
  std::shared_ptr<const std::vector<Expr>> expr_coeffs;
};

// [SECTION] Value bodies

struct ExprBody final : Body {
  Expr e;
  explicit ExprBody(Expr x) : e(std::move(x)) {}
};
struct PolyBody final : Body {
  Poly p;
  explicit PolyBody(Poly x) : p(std::move(x)) {}
};

// A Value of kind Expr holding the expression. Never fails.
Value sym_value_new(Expr e);

// [SECTION] Operator layer, equality and order

// The symbolic layer of the binary operators "+", "-", "*", "/" and "**": NotHandled when
// neither operand is an Expr or a Poly; otherwise Handled with the Expr or Poly result, or with
// Type "cannot use {} as an expression" (an operand beside a Poly that is no expression) or Type
// "unsupported operand for {}" (an operand beside an Expr that is no expression).
LayerResult sym_binop(const Value& a, const Value& b, std::string_view op);

// Structural equality: the same kind, and the same number, name, terms in order, base and
// exponent, or function and argument. Never fails.
bool sym_eq(const Expr& a, const Expr& b);

// The numeric order of two exact rationals (Less, Equal or Greater). Never fails.
PyOrdering sym_cmp(const mpq_class& a, const mpq_class& b);

// [SECTION] Numeric evaluation and texts

// A symbol's value for a numeric evaluation, or nothing when the symbol has none.
using SymLookup = std::function<std::optional<double>(std::string_view name)>;

// The value of the expression in doubles: rationals to the nearest double, pi and e as their
// doubles, sums, products, powers and functions evaluated on doubles. Nothing when a symbol has
// no value, or for complex infinity and nan.
std::optional<double> sym_to_f64(const Expr& e, const SymLookup& lookup);

// Why a numeric evaluation (sym_evalf) found no real value.
enum class SymEvalFailure : std::uint8_t {
  Complex,  // the value is complex: asin/acos beyond [-1, 1], log of a negative, negative base to a fractional power
  Other,    // a symbol without a value, complex infinity or nan, zero to a negative power
};
using SymEvalfResult = std::variant<double, SymEvalFailure>;

// The numeric value of the tree in double precision, or why there is none.
SymEvalfResult sym_evalf(const Expr& e, const SymLookup& lookup);

// The distinct symbols of the expression, compared by name, in the order met. Never fails.
std::vector<std::string> sym_symbols(const Expr& e);

// The printed text in SymPy's notation ("pi", "E", "zoo", "nan", "x**2", "sqrt(2)", "1/x",
// "2*x/3", "sin(x)", ...). Never fails.
std::string sym_repr(const Expr& e);

// [SECTION] Building expressions

// An equal, independent expression (shared parts gain a reference). Never fails.
Expr sym_clone(const Expr& e);

// The negation in canonical form, the product of -1 and the expression. Never fails.
Expr sym_neg(const Expr& e);

// A Poly becomes its poly_as_expr; Bool, Int, BigInt and Fraction the equal rational; a Float
// the exact rational of its binary value; an Expr a copy; any other kind fails with Type
// "cannot use {} as an expression" (the runtime type name in the placeholder).
PyOr<Expr> sym_as_expr(const Value& v);

// The canonical sum of the terms: like terms collected, zero terms dropped, a single term
// returned as itself. Never fails.
Expr sym_add(std::vector<Expr> terms);
// The canonical product of two factors. Never fails.
Expr sym_mul2(Expr a, Expr b);
// The canonical product of the factors. Never fails.
Expr sym_mul(std::vector<Expr> factors);
// The canonical power. Never fails.
Expr sym_pow(Expr base, Expr exponent);

// The expression with every occurrence of the symbol replaced, rebuilt canonically.
Expr sym_subs(const Expr& e, std::string_view name, const Expr& replacement);
// Sums expanded and products of sums multiplied out, recursively, rebuilt canonically.
Expr sym_expand(const Expr& e);
// The antiderivative, with constant term zero, of a polynomial in the symbol (its coefficients
// may be any expressions free of it); Unsupported "integrate of a non-polynomial" otherwise.
PyOr<Expr> sym_integrate(const Expr& e, std::string_view name);

// [SECTION] Polynomial services

// The sum, over the non-zero rational coefficients, of coefficient times the generator to the
// power k. Never fails.
Expr poly_as_expr(const Poly& p);
// The Poly with every coefficient negated, same generator. Never fails.
Poly poly_neg(const Poly& p);
// The rational coefficients as Exprs from the highest power down; a single zero for the zero
// polynomial. Never fails.
std::vector<Expr> poly_all_coeffs(const std::vector<mpq_class>& coeffs);
// Every coefficient divided by the leading one, same generator.
Poly poly_monic(const Poly& p);
// The polynomial divided by the greatest common divisor of itself and its derivative, same
// generator.
Poly poly_sqf_part(const Poly& p);
// The square-free decomposition: the content and the factors with their multiplicities, in the
// order the decomposition produces them.
struct PolySqfList {
  Expr content;
  std::vector<std::pair<Poly, std::uint32_t>> factors;
};
PolySqfList poly_sqf_list(const Poly& p);
// The antiderivative in the generator with constant term zero. Never fails.
Poly poly_integrate(const Poly& p);
