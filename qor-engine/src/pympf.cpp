// Arbitrary-precision floats, first form: Mpf values exist, convert, compare and print; the
// operator layer answers NotHandled, so an Mpf operand takes the operators' double paths.
#include "pympf.h"

#include <algorithm>
#include <optional>

namespace {

// An mpfr number that releases itself.
class Mpfr {
 public:
  explicit Mpfr(mpfr_prec_t precision) { mpfr_init2(v_, precision); }
  ~Mpfr() { mpfr_clear(v_); }
  Mpfr(const Mpfr&) = delete;
  Mpfr& operator=(const Mpfr&) = delete;
  mpfr_ptr get() { return v_; }

 private:
  mpfr_t v_;
};

// Sets `out` (already at the conversion precision) to the value of a number; false for the
// kinds that are not numbers of this layer.
bool to_mpf(const Value& v, mpfr_ptr out) {
  switch (v.kind()) {
    case ValueKind::Bool:
      mpfr_set_si(out, v.as_bool() ? 1 : 0, MPFR_RNDN);
      return true;
    case ValueKind::Int:
      mpfr_set_si(out, v.as_int(), MPFR_RNDN);
      return true;
    case ValueKind::Float:
      mpfr_set_d(out, v.as_float(), MPFR_RNDN);
      return true;
    case ValueKind::BigInt:
      mpfr_set_z(out, v.big().get_mpz_t(), MPFR_RNDN);
      return true;
    case ValueKind::Fraction: {
      Mpfr den(mpfr_get_prec(out));
      mpfr_set_z(out, v.fraction().get_num_mpz_t(), MPFR_RNDN);
      mpfr_set_z(den.get(), v.fraction().get_den_mpz_t(), MPFR_RNDN);
      mpfr_div(out, out, den.get(), MPFR_RNDN);
      return true;
    }
    case ValueKind::Mpf:
      mpfr_set(out, v.as<MpfBody>().v, MPFR_RNDN);
      return true;
    default:
      return false;
  }
}

}  // namespace

std::uint32_t& mpf_precision() {
  static thread_local std::uint32_t precision = 53;
  return precision;
}

bool mpf_truthy(const Value& v) { return !mpfr_zero_p(v.as<MpfBody>().v); }

LayerResult mpf_binop(const Value&, const Value&, std::string_view) { return std::nullopt; }

double mpf_to_f64(mpfr_srcptr x) { return mpfr_get_d(x, MPFR_RNDN); }

Value mpf_result(mpfr_srcptr x) {
  std::uint32_t p = mpf_precision();
  if (p < 54) return Value::from_float(mpf_to_f64(x));
  auto* body = new MpfBody(p);
  mpfr_set(body->v, x, MPFR_RNDN);
  return Value::from_body(ValueKind::Mpf, body);
}

PyOrdering mpf_cmp(const Value& a, const Value& b) {
  mpfr_prec_t p = std::max<mpfr_prec_t>(mpf_precision(), 64);
  Mpfr x(p), y(p);
  if (!to_mpf(a, x.get()) || !to_mpf(b, y.get())) return PyOrdering::Unordered;
  if (mpfr_nan_p(x.get()) || mpfr_nan_p(y.get())) return PyOrdering::Unordered;
  int c = mpfr_cmp(x.get(), y.get());
  return c < 0 ? PyOrdering::Less : c > 0 ? PyOrdering::Greater : PyOrdering::Equal;
}
