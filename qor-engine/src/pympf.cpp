// Arbitrary-precision floats on MPFR: conversions, the operator layer, rounding and the
// conversion to a double.
//
// [SECTION] Precision and the constants cache
// [SECTION] Conversions
// [SECTION] Rounding and doubles
// [SECTION] Operator layer and comparison
#include "pympf.h"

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

// [SECTION] Conversions

mpfr_prec_t conversion_precision() { return std::max<mpfr_prec_t>(mpf_precision(), 64); }

// The integer rounded to p bits. Equal to reading its decimal text at p bits (both round once,
// to nearest), and defined for integers of any size.
MpfNumber from_integer(const mpz_class& n, mpfr_prec_t p) {
  MpfNumber x(p);
  mpfr_set_z(x.get(), n.get_mpz_t(), MPFR_RNDN);
  return x;
}

}  // namespace

std::optional<MpfNumber> py_to_mpf(const Value& v) {
  mpfr_prec_t p = conversion_precision();
  switch (v.kind()) {
    case ValueKind::Bool:
    case ValueKind::Int: {
      MpfNumber x(p);
      mpfr_set_si(x.get(), v.is(ValueKind::Bool) ? (v.as_bool() ? 1 : 0) : v.as_int(), MPFR_RNDN);
      return x;
    }
    case ValueKind::Float: {
      MpfNumber x(p);
      mpfr_set_d(x.get(), v.as_float(), MPFR_RNDN);
      return x;
    }
    case ValueKind::BigInt:
      return from_integer(v.big(), p);
    case ValueKind::Fraction: {
      MpfNumber num = from_integer(v.fraction().get_num(), p);
      MpfNumber den = from_integer(v.fraction().get_den(), p);
      MpfNumber q(p);
      mpfr_div(q.get(), num.get(), den.get(), MPFR_RNDN);
      return q;
    }
    case ValueKind::Mpf: {
      const MpfBody& m = v.as<MpfBody>();
      MpfNumber x(mpfr_get_prec(m.v));
      mpfr_set(x.get(), m.v, MPFR_RNDN);
      return x;
    }
    default:
      return std::nullopt;
  }
}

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

Value mpf_result(mpfr_srcptr x) {
  std::uint32_t p = mpf_precision();
  if (p < 54) return Value::from_float(mpf_to_f64(x));
  MpfNumber r = mpf_round(x, p);
  auto* body = new MpfBody(mpfr_get_prec(r.get()));
  mpfr_swap(body->v, r.get());
  return Value::from_body(ValueKind::Mpf, body);
}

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

// [SECTION] Operator layer and comparison

namespace {

// base ** y at precision w, by the rules of the layer.
PyResult mpf_power(mpfr_srcptr base, mpfr_srcptr y, mpfr_prec_t w) {
  MpfNumber r(w);
  // An integer power: y finite and integral, of magnitude below 1e9 as a double.
  if (mpfr_number_p(y) && mpfr_integer_p(y)) {
    double yd = mpf_to_f64(y);
    if (std::fabs(yd) < 1e9) {
      long n = static_cast<long>(yd);
      if (mpfr_zero_p(base) && n < 0) return py_err_zero_division();
      if (n >= 0) {
        mpfr_pow_si(r.get(), base, n, MPFR_RNDN);
      } else {
        MpfNumber t(w);
        mpfr_pow_si(t.get(), base, -n, MPFR_RNDN);
        mpfr_ui_div(r.get(), 1, t.get(), MPFR_RNDN);
      }
      return mpf_result(r.get());
    }
  }
  // A real power: NaN, +infinity or a positive base.
  if (mpfr_nan_p(base) || (!mpfr_signbit(base) && (mpfr_inf_p(base) || mpfr_regular_p(base)))) {
    MpfConstants::Borrow constants(mpf_constants());
    mpfr_pow(r.get(), base, y, MPFR_RNDN);
    return mpf_result(r.get());
  }
  if (mpfr_zero_p(base) && !mpfr_signbit(base)) {
    if (mpfr_inf_p(y) ? mpfr_signbit(y) : (mpfr_number_p(y) && mpfr_sgn(y) < 0)) return py_err_zero_division();
    mpfr_set_ui(r.get(), mpfr_zero_p(y) ? 1 : 0, MPFR_RNDN);
    return mpf_result(r.get());
  }
  return py_err_unsupported("a complex power (mpc) of a negative mpf");
}

}  // namespace

LayerResult mpf_binop(const Value& a, const Value& b, PyOp op) {
  bool taken = op == PyOp::Add || op == PyOp::Sub || op == PyOp::Mul || op == PyOp::TrueDiv || op == PyOp::Pow;
  if (!taken) return std::nullopt;
  if (!a.is(ValueKind::Mpf) && !b.is(ValueKind::Mpf)) return std::nullopt;
  if (a.is(ValueKind::Complex) || b.is(ValueKind::Complex)) return std::nullopt;
  std::optional<MpfNumber> x = py_to_mpf(a);
  std::optional<MpfNumber> y = x ? py_to_mpf(b) : std::nullopt;
  if (!x || !y) return PyResult(py_err_operand_types(op));
  mpfr_prec_t w = mpf_working_precision();
  MpfNumber r(w);
  switch (op) {
    case PyOp::Add:
      mpfr_add(r.get(), x->get(), y->get(), MPFR_RNDN);
      break;
    case PyOp::Sub:
      mpfr_sub(r.get(), x->get(), y->get(), MPFR_RNDN);
      break;
    case PyOp::Mul:
      mpfr_mul(r.get(), x->get(), y->get(), MPFR_RNDN);
      break;
    case PyOp::TrueDiv:
      if (mpfr_zero_p(y->get())) return PyResult(py_err_zero_division());
      mpfr_div(r.get(), x->get(), y->get(), MPFR_RNDN);
      break;
    default:  // PyOp::Pow
      return mpf_power(x->get(), y->get(), w);
  }
  return mpf_result(r.get());
}

LayerResult mpf_binop(const Value& a, const Value& b, std::string_view op) {
  std::optional<PyOp> o = py_op_from_text(op);
  if (!o) return std::nullopt;
  return mpf_binop(a, b, *o);
}

LayerResult mpf_unop(const Value& a, PyOp op) {
  if (!a.is(ValueKind::Mpf) || (op != PyOp::Neg && op != PyOp::Abs)) return std::nullopt;
  const MpfBody& m = a.as<MpfBody>();
  MpfNumber r(mpfr_get_prec(m.v));
  if (op == PyOp::Neg) {
    mpfr_neg(r.get(), m.v, MPFR_RNDN);
  } else {
    mpfr_abs(r.get(), m.v, MPFR_RNDN);
  }
  return mpf_result(r.get());
}

PyOrdering mpf_cmp(const Value& a, const Value& b) {
  std::optional<MpfNumber> x = py_to_mpf(a);
  std::optional<MpfNumber> y = x ? py_to_mpf(b) : std::nullopt;
  if (!x || !y || mpfr_nan_p(x->get()) || mpfr_nan_p(y->get())) return PyOrdering::Unordered;
  int c = mpfr_cmp(x->get(), y->get());
  return c < 0 ? PyOrdering::Less : c > 0 ? PyOrdering::Greater : PyOrdering::Equal;
}

bool mpf_truthy(const Value& v) { return !mpfr_zero_p(v.as<MpfBody>().v); }
