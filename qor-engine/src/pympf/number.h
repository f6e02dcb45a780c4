// Arbitrary-precision numbers on MPFR: the number type, the per-thread working precision, decimal
// texts, rounding to a precision and to a double, and the real power of the operator layer. They
// need nothing of the runtime's values; the glue that makes them the Mpf kind is py/mpf.h.
//
// [SECTION] Numbers
// [SECTION] Precision and constants
// [SECTION] Texts, rounding and doubles
// [SECTION] Power
//
// The numbers are MPFR's: a sign, a normalised binary mantissa and an exponent, plus NaN and the
// infinities, every operation rounded to nearest, ties to even, at a requested precision.
#pragma once

#include <mpfr.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "pycore/error.h"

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

// [SECTION] Precision and constants

// This thread's working precision in bits: 53 on the thread's first use; nothing in the program
// changes it, so every arbitrary-precision result comes back as a Float.
std::uint32_t& mpf_precision();

// The precision of the operator layer: mpf_precision + 64 bits, and 117 while it is below 54.
mpfr_prec_t mpf_working_precision();

// The precision at which numbers enter the layer: max(mpf_precision, 64) bits.
mpfr_prec_t mpf_conversion_precision();

// [SECTION] Texts, rounding and doubles

// The decimal number in `text` (an optional sign, digits with an optional fraction and exponent,
// or inf / nan) rounded to p bits; nothing when the text is not such a number.
std::optional<MpfNumber> mpf_from_text(std::string_view text, mpfr_prec_t p);

// x rounded to p bits, to nearest with ties to even; NaN, the infinities, zero and p = 0 unchanged.
// A carry past the largest exponent gives the infinity of x's sign.
MpfNumber mpf_round(mpfr_srcptr x, mpfr_prec_t p);

// The double nearest to x's top 64 mantissa bits and a sticky bit (ties to even), scaled by
// powers of two as scalbn does, so a subnormal result is rounded a second time; zero gives +0.0.
double mpf_to_f64(mpfr_srcptr x);

// [SECTION] Power

// r = base ** y at r's precision: an integer power for a finite integral y below 1e9 in magnitude
// (ZeroDivision for a zero base to a negative one), MPFR's real power for NaN, +infinity and a
// positive base, 1 or 0 for a positive zero base (ZeroDivision for a negative or -infinite y),
// else Unsupported "a complex power (mpc) of a negative mpf". r is unspecified after a failure.
PyStatus mpf_pow(mpfr_ptr r, mpfr_srcptr base, mpfr_srcptr y);
