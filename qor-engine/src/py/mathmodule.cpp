// The math module on runtime values: math_call (one argument, matched by the name's length and
// then its text), math_atan2 and math_hypot.
#include "py/mathmodule.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "py/numeric.h"
#include "pycore/rational.h"
#include "pymath/routines.h"

namespace {

constexpr double DEG_TO_RAD = 0.017453292519943295;
constexpr double RAD_TO_DEG = 57.29577951308232;
constexpr double LOG10_2 = 0.3010299956639812;

PyError domain_error() { return py_err_value("math domain error"); }

PyResult float_result(double r) { return Value::from_float(r); }

// After exp, expm1, sinh and cosh: a NaN from a finite argument is a domain error, an infinity
// from a finite argument Overflow.
PyResult range_checked(double r, double x) {
  if (std::isnan(r) && std::isfinite(x)) return domain_error();
  if (std::isinf(r) && std::isfinite(x)) return py_err_overflow();
  return float_result(r);
}

PyResult gamma_result(GammaOutcome g) {
  switch (g.kind) {
    case GammaOutcome::Kind::Domain:
      return domain_error();
    case GammaOutcome::Kind::Range:
      return py_err_overflow();
    default:
      return float_result(g.value);
  }
}

enum class Rounding { Floor, Ceil, Trunc };

// floor, ceil or trunc of a double as an exact integer Value.
PyResult rounded_to_int(double x, Rounding how) {
  if (std::isnan(x)) return py_err_value("cannot convert float NaN to integer");
  if (std::isinf(x)) return py_err_overflow();
  double r = how == Rounding::Floor ? std::floor(x) : how == Rounding::Ceil ? std::ceil(x) : std::trunc(x);
  return py_float_to_int(r);
}

// floor, ceil or trunc of a Fraction: the division of its numerator by its denominator.
Value fraction_to_int(const mpq_class& q, Rounding how) {
  mpz_class r;
  if (how == Rounding::Floor) {
    mpz_fdiv_q(r.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
  } else if (how == Rounding::Ceil) {
    mpz_cdiv_q(r.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
  } else {
    mpz_tdiv_q(r.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
  }
  return py_int_from_big(std::move(r));
}

std::optional<Rounding> rounding_of(std::string_view name) {
  if (name == "floor") return Rounding::Floor;
  if (name == "ceil") return Rounding::Ceil;
  if (name == "trunc") return Rounding::Trunc;
  return std::nullopt;
}

// The logarithm of an integer whose nearest double is infinite: with n = m * 2^c, m in [0.5, 1)
// rounded once, log(n) = log(m) + c log(2).
PyResult huge_log(std::string_view name, const mpz_class& n) {
  if (sgn(n) < 0) return domain_error();
  long c = static_cast<long>(mpz_sizeinbase(n.get_mpz_t(), 2));
  mpz_class den;
  mpz_setbit(den.get_mpz_t(), static_cast<mp_bitcnt_t>(c));
  double m = py_ratio_to_float(n, den);
  if (m == 1.0) {
    m = 0.5;
    c += 1;
  }
  double dc = static_cast<double>(c);
  if (name == "log") {
    double k = math_ln(2.0);
    return float_result(math_ln(m) + dc * k);
  }
  if (name == "log2") return float_result(math_log2(m) + dc * 1.0);
  return float_result(math_log10(m) + dc * LOG10_2);
}

// floor, ceil or trunc: an Int argument is the result itself.
PyResult rounded(std::string_view name, const Value& arg, double x) {
  if (arg.is(ValueKind::Int)) return arg;
  return rounded_to_int(x, *rounding_of(name));
}

bool is_log_name(std::string_view name) { return name == "log" || name == "log2" || name == "log10"; }

// The one-argument functions of a double, by name; Unsupported "math.{name}" for an unknown name.
PyResult call_on_double(std::string_view name, const Value& arg, double x) {
  auto is = [&](const char* text) { return name == text; };
  switch (name.size()) {
    case 3:
      if (is("exp")) return range_checked(math_exp(x), x);
      if (is("log")) return x <= 0 ? domain_error() : float_result(math_ln(x));
      if (is("sin") || is("cos") || is("tan")) {
        if (std::isinf(x)) return domain_error();
        return float_result(is("sin") ? std::sin(x) : is("cos") ? std::cos(x) : std::tan(x));
      }
      if (is("erf")) return float_result(std::erf(x));
      break;
    case 4:
      if (is("ceil")) return rounded(name, arg, x);
      if (is("sqrt")) return x < 0 ? domain_error() : float_result(std::sqrt(x));
      if (is("sinh")) return range_checked(math_sinh(x), x);
      if (is("cosh")) return range_checked(math_cosh(x), x);
      if (is("tanh")) return float_result(math_tanh(x));
      if (is("log2")) return x <= 0 ? domain_error() : float_result(math_log2(x));
      if (is("fabs")) return float_result(std::fabs(x));
      if (is("asin") || is("acos")) {
        if (!(std::fabs(x) <= 1.0)) return domain_error();
        return float_result(is("asin") ? std::asin(x) : std::acos(x));
      }
      if (is("atan")) return float_result(std::atan(x));
      if (is("erfc")) return float_result(std::erfc(x));
      break;
    case 5:
      if (is("expm1")) return range_checked(math_expm1(x), x);
      if (is("log10")) return x <= 0 ? domain_error() : float_result(math_log10(x));
      if (is("log1p")) return x <= -1 ? domain_error() : float_result(math_log1p(x));
      if (is("floor") || is("trunc")) return rounded(name, arg, x);
      if (is("asinh")) return float_result(std::asinh(x));
      if (is("acosh")) return x < 1 ? domain_error() : float_result(std::acosh(x));
      if (is("atanh")) return std::fabs(x) >= 1 ? domain_error() : float_result(std::atanh(x));
      if (is("isnan")) return Value::from_bool(std::isnan(x));
      if (is("isinf")) return Value::from_bool(std::isinf(x));
      if (is("gamma")) return gamma_result(math_gamma(x));
      break;
    case 6:
      if (is("lgamma")) return gamma_result(math_lgamma(x));
      break;
    case 7:
      if (is("radians")) return float_result(x * DEG_TO_RAD);
      if (is("degrees")) return float_result(x * RAD_TO_DEG);
      break;
    case 8:
      if (is("isfinite")) return Value::from_bool(std::isfinite(x));
      break;
    default:
      break;
  }
  return py_err_unsupported("math." + std::string(name));
}

// Each argument converted to a double and made non-negative into `out` (as long as `args`), with
// the largest of them (NaN never becomes the largest) and whether any is NaN; the first
// conversion failure ends it.
struct FloatArgs {
  double max = 0.0;
  bool found_nan = false;
};
PyOr<FloatArgs> math_float_args(std::span<const Value> args, std::span<double> out) {
  FloatArgs f;
  for (std::size_t i = 0; i < args.size(); i++) {
    PyOr<double> x = py_to_float(args[i]);
    if (!x.ok()) return x.take_error();
    double m = std::fabs(x.value());
    f.found_nan |= std::isnan(m);
    if (m > f.max) f.max = m;
    out[i] = m;
  }
  return f;
}

}  // namespace

PyResult math_call(std::string_view name, const Value& x) {
  // Integer rules decided before any conversion to a double.
  if (x.is(ValueKind::BigInt)) {
    if (rounding_of(name)) return x;
    if (is_log_name(name) && !py_big_to_float(x.big()).ok()) return huge_log(name, x.big());
  } else if (x.is(ValueKind::Fraction)) {
    if (std::optional<Rounding> how = rounding_of(name)) return fraction_to_int(x.fraction(), *how);
  }
  if (x.is(ValueKind::Float)) return call_on_double(name, x, x.as_float());
  PyOr<double> d = py_to_float(x);
  if (!d.ok()) return d.take_error();
  return call_on_double(name, x, d.value());
}

PyResult math_atan2(const Value& y, const Value& x) {
  PyOr<double> a = py_to_float(y);
  if (!a.ok()) return a.take_error();
  PyOr<double> b = py_to_float(x);
  if (!b.ok()) return b.take_error();
  return Value::from_float(std::atan2(a.value(), b.value()));
}

PyResult math_hypot(std::span<const Value> args) {
  constexpr std::size_t INLINE = 8;
  double inline_buffer[INLINE];
  std::vector<double> heap;
  std::span<double> v(inline_buffer, args.size() <= INLINE ? args.size() : 0);
  if (args.size() > INLINE) {
    heap.resize(args.size());
    v = heap;
  }
  PyOr<FloatArgs> f = math_float_args(args, v);
  if (!f.ok()) return f.take_error();
  return Value::from_float(math_vector_norm(v, f.value().max, f.value().found_nan));
}
