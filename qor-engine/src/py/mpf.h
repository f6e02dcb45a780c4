// The runtime's side of arbitrary-precision floats: the Mpf kind's body and truth, the conversion
// of numbers into the layer and of results back into values, the operator layer that + - * / **,
// unary minus and abs consult first, and the order of an Mpf and a number. The numbers themselves
// are pympf/number.h's.
//
// [SECTION] Body and conversions
// [SECTION] Operators and comparison
#pragma once

#include <mpfr.h>

#include <optional>
#include <string_view>

#include "pycore/value.h"
#include "pympf/number.h"

// [SECTION] Body and conversions

// The payload of an Mpf Value: one number (NaN, +-infinity or finite) at its own precision.
struct MpfBody final : Body {
  mpfr_t v;
  explicit MpfBody(mpfr_prec_t precision) { mpfr_init2(v, precision); }
  ~MpfBody() override { mpfr_clear(v); }
};

// An Mpf is true unless it is zero.
bool mpf_truthy(const Value& v);

// A number of the arbitrary-precision layer at max(mpf_precision, 64) bits: Bool and Int exactly,
// a Float exactly, a BigInt rounded once, a Fraction as its numerator over its denominator (each
// rounded, then the quotient: up to three roundings), an Mpf as a copy; nothing for the kinds that
// are not numbers of this layer (Complex, texts, containers, symbolic values ...).
std::optional<MpfNumber> py_to_mpf(const Value& v);

// A result number as a Value: a Float (mpf_to_f64) while the working precision is below 54 bits,
// else a new Mpf holding the number rounded to the working precision.
Value mpf_result(mpfr_srcptr x);

// [SECTION] Operators and comparison

// The arbitrary-precision layer of + - * / and **: NotHandled for every other operator, and unless
// an operand is an Mpf and neither is a Complex; otherwise Handled with the result (through
// mpf_result) or the error: Type "unsupported operand type(s) for {op}" for an operand that is not
// a number, ZeroDivision for a division by zero and a zero base to a negative power, Unsupported
// "a complex power (mpc) of a negative mpf" for a negative base to a power that is not a small
// integer.
LayerResult mpf_binop(const Value& a, const Value& b, PyOp op);
// The same with the operator's text ("+", "-", "*", "/", "**"); NotHandled for any other text.
LayerResult mpf_binop(const Value& a, const Value& b, std::string_view op);

// Unary minus and abs of an Mpf, through mpf_result (exact at the operand's precision); NotHandled
// for every other operator and operand.
LayerResult mpf_unop(const Value& a, PyOp op);

// The order of two values of which one is an Mpf, both converted with py_to_mpf; Unordered when
// either does not convert or is NaN.
PyOrdering mpf_cmp(const Value& a, const Value& b);
