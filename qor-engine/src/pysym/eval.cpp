// Numeric evaluation on doubles: sym_to_f64 (float() and JSON: real and finite or a failure) and
// sym_evalf (evalf(): infinities pass, failures become NaN results in the caller).
#include <cmath>
#include <cstdint>

#include "pycore/rational.h"
#include "pymath/routines.h"
#include "pysym/sym.h"

namespace {

constexpr double PI = 3.141592653589793;
constexpr double E = 2.718281828459045;

// Why float() finds no value: no real double, or a complex one (callers treat both alike).
enum class FloatEvalError : std::uint8_t { Undefined, ComplexResult };

// A set error marks failure, and value then stays at the default 0.0.
template <class Err>
struct SymEval {
  double value = 0.0;
  std::optional<Err> error;
  bool ok() const { return !error; }
};

// The nearest double of an exact rational; one division when both parts are exact doubles.
double rational_to_double(const mpq_class& q) {
  // mpz_sizeinbase(…, 2) is the bit length. Parts of at most 53 bits convert to doubles exactly,
  // so one division gives the correctly rounded quotient, as for 1/3 giving 1.0 / 3.0. Larger
  // parts go through py_ratio_to_float.
  if (mpz_sizeinbase(q.get_num_mpz_t(), 2) <= 53 && mpz_sizeinbase(q.get_den_mpz_t(), 2) <= 53) {
    return q.get_num().get_d() / q.get_den().get_d();
  }
  return py_ratio_to_float(q);
}

// The two evaluators share the walk; they differ where a Policy says so.
struct ToF64 {
  using Error = FloatEvalError;
  // Finite-only is the float() policy: any infinite or NaN result of a node that is not exempt
  // becomes Undefined.
  static constexpr bool FINITE_ONLY = true;
};
struct Evalf {
  using Error = EvalfError;
  static constexpr bool FINITE_ONLY = false;
};

template <class P>
using Result = SymEval<typename P::Error>;

template <class P>
Result<P> fail(typename P::Error e) {
  Result<P> r;
  r.error = e;
  return r;
}
template <class P>
Result<P> value(double x) {
  Result<P> r;
  r.value = x;
  return r;
}

// These map a failure kind onto each policy's error type. Under float() both no-value and
// divide-by-zero fold into Undefined.
template <class P>
typename P::Error no_value() {
  if constexpr (P::FINITE_ONLY) {
    return FloatEvalError::Undefined;
  } else {
    return EvalfError::NoValue;
  }
}
template <class P>
typename P::Error divide_by_zero() {
  if constexpr (P::FINITE_ONLY) {
    return FloatEvalError::Undefined;
  } else {
    return EvalfError::DivideByZero;
  }
}
template <class P>
typename P::Error complex_result() {
  if constexpr (P::FINITE_ONLY) {
    return FloatEvalError::ComplexResult;
  } else {
    return EvalfError::ComplexResult;
  }
}

template <class P>
Result<P> eval(const Expr& e, const SymLookup& lookup);

// A node's value before the finiteness test; integer and square-root powers mark themselves
// exempt from it.
template <class P>
Result<P> eval_pow(const Expr& e, const SymLookup& lookup, bool& exempt) {
  auto b = eval<P>(e.base(), lookup);
  if (!b.ok()) return b;
  double x = b.value;
  const Expr& c = e.exponent();
  // An integer exponent is used exactly as a long. Beyond the int32 range float() fails, while
  // evalf() clamps, so an exponent of 2**40 becomes INT32_MAX.
  if (sym_is_integer(c)) {
    // Exempt results skip the finiteness test, so under float() 10**400 gives inf instead of a
    // failure.
    exempt = true;
    const mpz_class& n = c.rational().get_num();
    long k;
    if (mpz_cmp_si(n.get_mpz_t(), INT32_MIN) < 0) {
      if constexpr (P::FINITE_ONLY) return fail<P>(FloatEvalError::Undefined);
      k = INT32_MIN;
    } else if (mpz_cmp_si(n.get_mpz_t(), INT32_MAX) > 0) {
      if constexpr (P::FINITE_ONLY) return fail<P>(FloatEvalError::Undefined);
      k = INT32_MAX;
    } else {
      k = n.get_si();
    }
    // A zero base with a negative exponent is DivideByZero for evalf() and Undefined for float().
    if (x == 0.0 && k < 0) return fail<P>(divide_by_zero<P>());
    return value<P>(math_pow(x, static_cast<double>(k)));
  }
  // Only the exact exponent 1/2 uses sqrt, and a negative base then counts as complex.
  if (c.is(SymKind::Rational) && c.rational() == mpq_class(1, 2)) {
    exempt = true;
    if (x < 0) return fail<P>(complex_result<P>());
    return value<P>(std::sqrt(x));
  }
  auto y = eval<P>(c, lookup);
  if (!y.ok()) return y;
  if constexpr (P::FINITE_ONLY) {
    // A negative base with a non-integral exponent has no real value. evalf() applies this only to
    // finite exponents, so an infinite exponent is passed to math_pow.
    if (x < 0 && y.value != std::trunc(y.value)) return fail<P>(FloatEvalError::ComplexResult);
    if (x == 0 && y.value < 0) return fail<P>(FloatEvalError::Undefined);
  } else {
    if (x == 0 && y.value < 0) return fail<P>(EvalfError::DivideByZero);
    if (x < 0 && std::isfinite(y.value) && y.value != std::trunc(y.value)) {
      return fail<P>(EvalfError::ComplexResult);
    }
  }
  return value<P>(math_pow(x, y.value));
}

template <class P>
Result<P> eval_func(ExprFunc f, double a) {
  switch (f) {
    case ExprFunc::Sin:
      return value<P>(std::sin(a));
    case ExprFunc::Cos:
      return value<P>(std::cos(a));
    case ExprFunc::Tan:
      return value<P>(std::tan(a));
    case ExprFunc::Sec:
      // There is no zero test for Sec. Under float() an infinite quotient is caught by the
      // finiteness test in eval.
      return value<P>(1.0 / std::cos(a));
    case ExprFunc::Csc:
    case ExprFunc::Cot: {
      double s = std::sin(a);
      // evalf() fails on an exact zero sine. Under float() the division gives inf, which the
      // finiteness test in eval turns into Undefined.
      if constexpr (!P::FINITE_ONLY) {
        if (s == 0.0) return fail<P>(EvalfError::DivideByZero);
      }
      return value<P>(f == ExprFunc::Csc ? 1.0 / s : std::cos(a) / s);
    }
    case ExprFunc::Asin:
    case ExprFunc::Acos:
      if (std::fabs(a) > 1.0) return fail<P>(complex_result<P>());
      return value<P>(f == ExprFunc::Asin ? std::asin(a) : std::acos(a));
    case ExprFunc::Atan:
      return value<P>(std::atan(a));
    case ExprFunc::Sinh:
      return value<P>(math_sinh(a));
    case ExprFunc::Cosh:
      return value<P>(math_cosh(a));
    case ExprFunc::Tanh:
      return value<P>(math_tanh(a));
    case ExprFunc::Exp:
      return value<P>(math_exp(a));
    case ExprFunc::Log:
      // For a negative argument the log is complex. At zero, evalf() gives -inf and float() fails.
      if (a < 0) return fail<P>(complex_result<P>());
      if (a == 0) {
        if constexpr (P::FINITE_ONLY) {
          return fail<P>(FloatEvalError::Undefined);
        } else {
          return value<P>(-HUGE_VAL);
        }
      }
      return value<P>(math_ln(a));
    case ExprFunc::Abs:
      return value<P>(std::fabs(a));
  }
  // This is reached only for a value outside the listed enumerators.
  return value<P>(NAN);
}

template <class P>
Result<P> eval(const Expr& e, const SymLookup& lookup) {
  Result<P> r;
  bool exempt = false;
  switch (e.kind()) {
    case SymKind::Rational:
      r = value<P>(rational_to_double(e.rational()));
      break;
    case SymKind::Pi:
      r = value<P>(PI);
      break;
    case SymKind::E:
      r = value<P>(E);
      break;
    case SymKind::Symbol: {
      // A symbol without a lookup, or one the lookup cannot resolve, has no value.
      auto v = lookup ? lookup(e.name()) : std::nullopt;
      if (!v) return fail<P>(no_value<P>());
      r = value<P>(*v);
      break;
    }
    case SymKind::Add:
    case SymKind::Mul: {
      bool add = e.is(SymKind::Add);
      const auto& items = e.items();
      // float() starts from 0 or 1; evalf() from the first element.
      double acc = add ? 0.0 : 1.0;
      std::size_t i = 0;
      // Starting from the first element keeps its sign: a sum led by -0.0 stays -0.0 here, whereas
      // 0.0 + -0.0 gives +0.0.
      if constexpr (!P::FINITE_ONLY) {
        auto first = eval<P>(items[0], lookup);
        if (!first.ok()) return first;
        acc = first.value;
        i = 1;
      }
      for (; i < items.size(); ++i) {
        auto t = eval<P>(items[i], lookup);
        // The first failing element ends the walk, and its error is returned unchanged.
        if (!t.ok()) return t;
        acc = add ? acc + t.value : acc * t.value;
      }
      r = value<P>(acc);
      break;
    }
    case SymKind::Pow:
      r = eval_pow<P>(e, lookup, exempt);
      break;
    case SymKind::Function: {
      auto a = eval<P>(e.arg(), lookup);
      if (!a.ok()) return a;
      r = eval_func<P>(e.func(), a.value);
      break;
    }
    case SymKind::ComplexInfinity:
    case SymKind::NaN:
      return fail<P>(no_value<P>());
  }
  if constexpr (P::FINITE_ONLY) {
    // Every non-exempt node is tested where it is computed, so an inner exp(1000) fails float()
    // even when an outer node would bring the value back to finite.
    if (r.ok() && !exempt && !std::isfinite(r.value)) return fail<P>(FloatEvalError::Undefined);
  }
  return r;
}

}  // namespace

std::optional<double> sym_to_f64(const Expr& e, const SymLookup& lookup) {
  auto r = eval<ToF64>(e, lookup);
  if (!r.ok()) return std::nullopt;
  return r.value;
}

EvalfResult sym_evalf(const Expr& e, const SymLookup& lookup) {
  auto r = eval<Evalf>(e, lookup);
  // On failure the value is the default 0.0 and the error says why. The caller decides what to
  // show.
  return EvalfResult{r.value, r.error};
}
