// Arbitrary-precision numbers on MPFR: the precision and the constants cache, decimal texts,
// rounding, the conversion to a double and the real power.
//
// [SECTION] Precision and the constants cache
// [SECTION] Conversions
// [SECTION] Rounding and doubles
// [SECTION] Power
#include "pympf/number.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "panic.h"

// [SECTION] Precision and the constants cache

std::uint32_t& mpf_precision() {
  static thread_local std::uint32_t precision = 53;
  return precision;
}

mpfr_prec_t mpf_working_precision() {
  std::uint32_t p = mpf_precision();
  return p < 54 ? 117 : static_cast<mpfr_prec_t>(p) + 64;
}

namespace {

// This thread's slot for the package's cache of mathematical constants, which its decimal
// conversion and its real power use. MPFR keeps that cache per thread (a thread-safe build is
// required: otherwise threads would share it); the slot checks that once, on the first use on a
// thread, and drops the thread's cache when the thread ends. One conversion or power borrows it at
// a time.
class MpfConstants {
 public:
  MpfConstants() {
    if (!mpfr_buildopt_tls_p()) qor_panic("mpmath constants");
  }
  ~MpfConstants() { mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE); }
  MpfConstants(const MpfConstants&) = delete;
  MpfConstants& operator=(const MpfConstants&) = delete;

  // Holds the cache exclusively for its own lifetime.
  class Borrow {
   public:
    explicit Borrow(MpfConstants& c) : c_(c) {
      qor_assert(!c_.borrowed_, "the arbitrary-precision constants are borrowed once at a time");
      c_.borrowed_ = true;
    }
    ~Borrow() { c_.borrowed_ = false; }
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;

   private:
    MpfConstants& c_;
  };

 private:
  bool borrowed_ = false;
};

MpfConstants& mpf_constants() {
  static thread_local MpfConstants constants;
  return constants;
}

}  // namespace

// [SECTION] Conversions

mpfr_prec_t mpf_conversion_precision() { return std::max<mpfr_prec_t>(mpf_precision(), 64); }

std::optional<MpfNumber> mpf_from_text(std::string_view text, mpfr_prec_t p) {
  std::string t(text);
  // MPFR's reader also takes hexadecimal and other bases' prefixes and its own @inf@ spellings;
  // only decimal texts are numbers here.
  bool decimal = !t.empty() && t.find_first_not_of("0123456789+-.eEinfatyINFATY") == std::string::npos;
  if (!decimal) return std::nullopt;
  MpfNumber x(p);
  MpfConstants::Borrow constants(mpf_constants());
  char* end = nullptr;
  mpfr_strtofr(x.get(), t.c_str(), &end, 10, MPFR_RNDN);
  if (end != t.c_str() + t.size()) return std::nullopt;
  return x;
}

// [SECTION] Rounding and doubles

MpfNumber mpf_round(mpfr_srcptr x, mpfr_prec_t p) {
  // Special values, zero, p = 0 and a precision that already holds every mantissa bit: unchanged.
  if (!mpfr_regular_p(x) || p == 0 || p >= mpfr_get_prec(x)) {
    MpfNumber same(mpfr_get_prec(x));
    mpfr_set(same.get(), x, MPFR_RNDN);
    return same;
  }
  MpfNumber r(p);
  mpfr_set(r.get(), x, MPFR_RNDN);  // to nearest, ties to even; past the largest exponent: infinity
  return r;
}

double mpf_to_f64(mpfr_srcptr x) {
  if (mpfr_nan_p(x)) return std::numeric_limits<double>::quiet_NaN();
  if (mpfr_inf_p(x)) return mpfr_signbit(x) ? -HUGE_VAL : HUGE_VAL;
  if (mpfr_zero_p(x)) return 0.0;
  // x = 0.m * 2^e: the top 64 mantissa bits g (the most significant limb) and whether any lower
  // limb is non-zero.
  static_assert(GMP_NUMB_BITS == 64, "64-bit mantissa limbs");
  const mp_limb_t* limbs = static_cast<const mp_limb_t*>(mpfr_custom_get_significand(x));
  std::size_t count = static_cast<std::size_t>((mpfr_get_prec(x) + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS);
  std::uint64_t g = limbs[count - 1];
  bool sticky = false;
  for (std::size_t i = 0; i + 1 < count; ++i) sticky |= limbs[i] != 0;
  // Round to 53 bits, half to even, on the 11 dropped bits with the sticky flag.
  std::uint64_t n = g >> 11;
  std::uint64_t dropped = g & 0x7ff;
  if (dropped > 0x400 || (dropped == 0x400 && (sticky || (n & 1)))) ++n;
  // n * 2^(e - 53), scaled as scalbn does it: steps of 2^1023 or of 2^-969 while the exponent is
  // outside the normal range, then one multiplication (a subnormal result is rounded again there).
  double y = static_cast<double>(n);
  long k = static_cast<long>(mpfr_custom_get_exp(x)) - 53;
  if (k > 1023) {
    y *= 0x1p1023;
    k -= 1023;
    if (k > 1023) {
      y *= 0x1p1023;
      k -= 1023;
      if (k > 1023) k = 1023;
    }
  } else if (k < -1022) {
    y *= 0x1p-969;
    k += 969;
    if (k < -1022) {
      y *= 0x1p-969;
      k += 969;
      if (k < -1022) k = -1022;
    }
  }
  y *= std::bit_cast<double>(static_cast<std::uint64_t>(0x3ff + k) << 52);
  return mpfr_signbit(x) ? -y : y;
}

// [SECTION] Power

PyStatus mpf_pow(mpfr_ptr r, mpfr_srcptr base, mpfr_srcptr y) {
  mpfr_prec_t w = mpfr_get_prec(r);
  // An integer power: y finite and integral, of magnitude below 1e9 as a double.
  if (mpfr_number_p(y) && mpfr_integer_p(y)) {
    double yd = mpf_to_f64(y);
    if (std::fabs(yd) < 1e9) {
      long n = static_cast<long>(yd);
      if (mpfr_zero_p(base) && n < 0) return py_err_zero_division();
      if (n >= 0) {
        mpfr_pow_si(r, base, n, MPFR_RNDN);
      } else {
        MpfNumber t(w);
        mpfr_pow_si(t.get(), base, -n, MPFR_RNDN);
        mpfr_ui_div(r, 1, t.get(), MPFR_RNDN);
      }
      return py_ok();
    }
  }
  // A real power: NaN, +infinity or a positive base.
  if (mpfr_nan_p(base) || (!mpfr_signbit(base) && (mpfr_inf_p(base) || mpfr_regular_p(base)))) {
    MpfConstants::Borrow constants(mpf_constants());
    mpfr_pow(r, base, y, MPFR_RNDN);
    return py_ok();
  }
  if (mpfr_zero_p(base) && !mpfr_signbit(base)) {
    if (mpfr_inf_p(y) ? mpfr_signbit(y) : (mpfr_number_p(y) && mpfr_sgn(y) < 0)) return py_err_zero_division();
    mpfr_set_ui(r, mpfr_zero_p(y) ? 1 : 0, MPFR_RNDN);
    return py_ok();
  }
  return py_err_unsupported("a complex power (mpc) of a negative mpf");
}

