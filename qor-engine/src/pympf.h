// Arbitrary-precision floats: the Mpf kind's payload, the per-thread working precision, the
// conversion of numbers to the arbitrary-precision form, the operator layer that + - * / and **
// consult first, the comparison of an Mpf with a number, and the conversions of a result back into
// a Value, to a given precision and to a double.
//
// [SECTION] Numbers
// [SECTION] Precision and constants
// [SECTION] Conversions
// [SECTION] Operators and comparison
//
// The numbers are MPFR's: a sign, a normalised binary mantissa and an exponent, plus NaN and the
// infinities, every operation rounded to nearest, ties to even, at a requested precision.
#pragma once

#include <mpfr.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "py/value.h"

// [SECTION] Numbers

// An arbitrary-precision number that owns its storage; its precision is its own.
class MpfNumber {
 public:
  explicit MpfNumber(mpfr_prec_t precision) { mpfr_init2(v_, precision); }
  MpfNumber(const MpfNumber& other) {
    mpfr_init2(v_, mpfr_get_prec(other.v_));
    mpfr_set(v_, other.v_, MPFR_RNDN);
  }
  MpfNumber& operator=(const MpfNumber& other) {
    if (this != &other) {
      mpfr_set_prec(v_, mpfr_get_prec(other.v_));
      mpfr_set(v_, other.v_, MPFR_RNDN);
    }
    return *this;
  }
  MpfNumber(MpfNumber&& other) noexcept : MpfNumber(MPFR_PREC_MIN) { mpfr_swap(v_, other.v_); }
  MpfNumber& operator=(MpfNumber&& other) noexcept {
    mpfr_swap(v_, other.v_);
    return *this;
  }
  ~MpfNumber() { mpfr_clear(v_); }

  mpfr_ptr get() { return v_; }
  mpfr_srcptr get() const { return v_; }

 private:
  mpfr_t v_;
};

// The payload of an Mpf Value: one number (NaN, +-infinity or finite) at its own precision.
struct MpfBody final : Body {
  mpfr_t v;
  explicit MpfBody(mpfr_prec_t precision) { mpfr_init2(v, precision); }
  ~MpfBody() override { mpfr_clear(v); }
};

// [SECTION] Precision and constants

// This thread's working precision in bits: 53 on the thread's first use; nothing in the program
// changes it, so every arbitrary-precision result comes back as a Float.
std::uint32_t& mpf_precision();

// The precision of the operator layer: mpf_precision + 64 bits, and 117 while it is below 54.
mpfr_prec_t mpf_working_precision();

// [SECTION] Conversions

// A number of the arbitrary-precision layer at max(mpf_precision, 64) bits: Bool and Int exactly,
// a Float exactly, a BigInt rounded once, a Fraction as its numerator over its denominator (each
// rounded, then the quotient: up to three roundings), an Mpf as a copy; nothing for the kinds that
// are not numbers of this layer (Complex, texts, containers, symbolic values ...).
std::optional<MpfNumber> py_to_mpf(const Value& v);

// The decimal number in `text` (an optional sign, digits with an optional fraction and exponent,
// or inf / nan) rounded to p bits; nothing when the text is not such a number.
std::optional<MpfNumber> mpf_from_text(std::string_view text, mpfr_prec_t p);

// A result number as a Value: a Float (mpf_to_f64) while the working precision is below 54 bits,
// else a new Mpf holding the number rounded to the working precision.
Value mpf_result(mpfr_srcptr x);

// x rounded to p bits, to nearest with ties to even; NaN, the infinities, zero and p = 0 unchanged.
// A carry past the largest exponent gives the infinity of x's sign.
MpfNumber mpf_round(mpfr_srcptr x, mpfr_prec_t p);

// The double nearest to x's top 64 mantissa bits and a sticky bit (ties to even), scaled by
// powers of two as scalbn does, so a subnormal result is rounded a second time; zero gives +0.0.
double mpf_to_f64(mpfr_srcptr x);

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
