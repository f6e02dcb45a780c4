// The runtime's side of symbolic algebra: the Expr and Poly kinds' bodies, their truth, the operator
// layer that + - * / ** and unary minus consult, the conversions between values and expressions or
// polynomials, and the Expr and Poly methods. The kernel (pysym/sym.h) knows nothing of values;
// this glue connects it to them.
//
// [SECTION] Bodies and truth
// [SECTION] Operator layer
// [SECTION] Conversions and methods
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pycore/value.h"
#include "pysym/sym.h"

// [SECTION] Bodies and truth

struct ExprBody final : Body {
  Expr e;
  explicit ExprBody(Expr x) : e(std::move(x)) {}
};
struct PolyBody final : Body {
  Poly p;
  explicit PolyBody(Poly x) : p(std::move(x)) {}
};

// A Value of kind Expr or Poly holding e or p. Never fails.
Value sym_value_new(Expr e);
Value poly_value_new(Poly p);

// An Expr is true unless it is the rational zero, a Poly unless it is the zero polynomial.
bool sym_truthy(const Value& v);

// [SECTION] Operator layer

// The symbolic layer of the binary operators + - * / and **: NotHandled for every other operator,
// and when neither operand is an Expr or a Poly; otherwise Handled with the Expr or Poly result,
// or with Type "cannot use {} as an expression" (an operand beside a Poly that is no expression),
// Type "unsupported operand for {}" (an operand beside an Expr that is no expression), the size
// limit's Unsupported "an integer beyond 64 bits" or the depth limit's "value nested too deeply".
LayerResult sym_binop(const Value& a, const Value& b, PyOp op);
// The same with the operator's text ("+", "-", "*", "/", "**"); NotHandled for any other text.
LayerResult sym_binop(const Value& a, const Value& b, std::string_view op);

// Unary minus of an Expr (its negation, canonical) or a Poly (every coefficient negated);
// NotHandled for every other operator and operand (abs of an Expr or Poly included).
LayerResult sym_unop(const Value& a, PyOp op);

// [SECTION] Conversions and methods

// Bool, Int, BigInt and Fraction as the rational number; a Float as the rational of its exact
// binary value (nothing for NaN and the infinities); an Expr as a copy; nothing otherwise.
std::optional<Expr> py_to_expr(const Value& v);

// A Poly becomes its poly_as_expr; Bool, Int, BigInt and Fraction the equal rational; a Float
// the exact rational of its binary value; an Expr a copy; any other kind fails with Type
// "cannot use {} as an expression" (the runtime type name in the placeholder).
PyOr<Expr> sym_as_expr(const Value& v);

// The value as a polynomial in gen: a Poly in that generator, or a value whose expression is a
// polynomial in gen with rational coefficients; nothing otherwise.
std::optional<Poly> poly_from_value(const std::shared_ptr<const std::string>& gen, const Value& v);

// The methods of Expr and Poly receivers (evalf, expand, as_expr, integrate; monic, degree,
// as_expr, sqf_part, sqf_list, integrate, all_coeffs).
PyResult sym_call_method(const Value& receiver, std::string_view name, std::span<const Value> args);
