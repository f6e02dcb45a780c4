// Elementary functions: exact special values, the sine table at rational multiples of pi, and
// the odd and even symmetries.
#include "pysym/sym.h"

namespace {

// k with argument = k*pi, when the argument reads so.
std::optional<mpq_class> pi_coefficient(const Expr& a) {
  // Pi gives 1 and zero gives 0. A product qualifies only with exactly two factors, the rational
  // stored first and pi second.
  if (a.is(SymKind::Pi)) return mpq_class(1);
  if (sym_is_zero(a)) return mpq_class(0);
  if (a.is(SymKind::Mul) && a.items().size() == 2 && a.items()[0].is(SymKind::Rational) &&
      a.items()[1].is(SymKind::Pi)) {
    return a.items()[0].rational();
  }
  return std::nullopt;
}

// The result is built through the simplifying sym_pow and sym_mul, so it takes their canonical
// form.
Expr half_root(long n) {  // n**(1/2)/2
  std::vector<Expr> f;
  f.push_back(sym_pow(sym_integer(n), sym_rational(mpq_class(1, 2))));
  f.push_back(sym_pow(sym_integer(2), sym_integer(-1)));
  return sym_mul(std::move(f));
}

Expr pi_over(long n) { return sym_div(sym_pi(), sym_integer(n)); }

bool is_kind(const Expr& e, ExprFunc f) { return e.is(SymKind::Function) && e.func() == f; }

Expr trig(ExprFunc f, Expr a) {
  if (auto k = pi_coefficient(a)) {
    auto s = sym_sin_pi(*k);
    // cos(kπ) = sin((k + 1/2)π), so one table serves both. When either value is missing the exact
    // path is skipped.
    auto c = sym_sin_pi(*k + mpq_class(1, 2));
    if (s && c) {
      switch (f) {
        case ExprFunc::Sin:
          return std::move(*s);
        case ExprFunc::Cos:
          return std::move(*c);
        case ExprFunc::Tan:
          // A zero denominator gives complex infinity, as in tan(pi/2) or csc(0).
          return sym_is_zero(*c) ? sym_zoo() : sym_div(std::move(*s), std::move(*c));
        case ExprFunc::Sec:
          return sym_is_zero(*c) ? sym_zoo() : sym_div(sym_integer(1), std::move(*c));
        case ExprFunc::Csc:
          return sym_is_zero(*s) ? sym_zoo() : sym_div(sym_integer(1), std::move(*s));
        default:  // Cot
          return sym_is_zero(*s) ? sym_zoo() : sym_div(std::move(*c), std::move(*s));
      }
    }
  }
  // Cos and sec are even and drop the sign. The other functions are odd and carry it outside.
  if (auto n = sym_extract_minus(a)) {
    if (f == ExprFunc::Cos || f == ExprFunc::Sec) return sym_apply_func(f, std::move(*n));
    return sym_neg(sym_apply_func(f, std::move(*n)));
  }
  return sym_raw_func(f, std::move(a));
}

// asin, atan, sinh, tanh: zero at zero, odd.
Expr odd_inverse(ExprFunc f, Expr a) {
  if (sym_is_zero(a)) return sym_integer(0);
  if (f == ExprFunc::Asin || f == ExprFunc::Atan) {
    // Here asin(1) = pi/2 and atan(1) = pi/4.
    long quarter = f == ExprFunc::Asin ? 2 : 4;
    if (sym_is_rational(a, 1)) return pi_over(quarter);
    if (sym_is_rational(a, -1)) return sym_neg(pi_over(quarter));
  }
  if (auto n = sym_extract_minus(a)) return sym_neg(sym_apply_func(f, std::move(*n)));
  return sym_raw_func(f, std::move(a));
}

}  // namespace

std::optional<Expr> sym_sin_pi(const mpq_class& k) {
  // x = k mod 2 with the sign of k, then moved into [0, 2).
  mpz_class two_den = k.get_den() * 2, whole;
  // tdiv truncates toward zero. For k = -7/3, two_den is 6, whole is -1 and x = -1/3, which +2
  // moves to 5/3. Then x >= 1 gives 2/3 with sign -1, the reflection gives 1/3, and the result is
  // -3**(1/2)/2.
  mpz_tdiv_q(whole.get_mpz_t(), k.get_num_mpz_t(), two_den.get_mpz_t());
  mpq_class x = k - mpq_class(whole * 2);
  if (sgn(x) < 0) x += 2;
  long sign = 1;
  if (x >= 1) {
    x -= 1;
    sign = -1;
  }
  // This folds into [0, 1/2] using sin(π - y) = sin y.
  if (x > mpq_class(1, 2)) x = 1 - x;
  Expr value;
  if (sgn(x) == 0) {
    value = sym_integer(0);
  } else if (x == mpq_class(1, 6)) {
    value = sym_rational(mpq_class(1, 2));
  } else if (x == mpq_class(1, 4)) {
    value = half_root(2);
  } else if (x == mpq_class(1, 3)) {
    value = half_root(3);
  } else if (x == mpq_class(1, 2)) {
    value = sym_integer(1);
  } else {
    // Multiples outside the table, such as 1/5, have no exact value here.
    return std::nullopt;
  }
  return sym_mul2(sym_integer(sign), std::move(value));
}

bool sym_looks_negative(const Expr& e) {
  // Either the leading coefficient from sym_split_coeff is negative, or in a sum the first term
  // that is not a rational decides.
  auto [c, rest] = sym_split_coeff(e);
  if (sgn(c) < 0) return true;
  if (!e.is(SymKind::Add)) return false;
  for (const Expr& t : e.items()) {
    if (t.is(SymKind::Rational)) continue;
    return sgn(sym_split_coeff(t).first) < 0;
  }
  return false;
}

std::optional<Expr> sym_extract_minus(const Expr& e) {
  if (!sym_looks_negative(e)) return std::nullopt;
  Expr n = sym_mul2(sym_integer(-1), e);
  // When both e and -e look negative, -e is returned only if it sorts first. Applying this to the
  // result then gives nullopt instead of flipping back.
  if (sym_looks_negative(n) && sym_order(n, e) > 0) return std::nullopt;
  return n;
}

Expr sym_apply_func(ExprFunc f, Expr a) {
  if (a.is(SymKind::ComplexInfinity)) {
    // Log and Abs of complex infinity stay complex infinity, and every other function gives NaN.
    return f == ExprFunc::Log || f == ExprFunc::Abs ? a : sym_nan();
  }
  if (a.is(SymKind::NaN)) return a;
  switch (f) {
    case ExprFunc::Sin:
    case ExprFunc::Cos:
    case ExprFunc::Tan:
    case ExprFunc::Sec:
    case ExprFunc::Csc:
    case ExprFunc::Cot:
      return trig(f, std::move(a));
    case ExprFunc::Asin:
    case ExprFunc::Atan:
    case ExprFunc::Sinh:
    case ExprFunc::Tanh:
      return odd_inverse(f, std::move(a));
    case ExprFunc::Acos:
      if (sym_is_zero(a)) return pi_over(2);
      if (sym_is_rational(a, 1)) return sym_integer(0);
      if (sym_is_rational(a, -1)) return sym_pi();
      return sym_raw_func(f, std::move(a));
    case ExprFunc::Cosh:
      if (sym_is_zero(a)) return sym_integer(1);
      if (auto n = sym_extract_minus(a)) return sym_apply_func(f, std::move(*n));
      return sym_raw_func(f, std::move(a));
    case ExprFunc::Exp:
      if (sym_is_zero(a)) return sym_integer(1);
      if (sym_is_rational(a, 1)) return sym_e();
      // exp of a log returns the log's argument, and log of exp, below, does the same.
      if (is_kind(a, ExprFunc::Log)) return a.arg();
      return sym_raw_func(f, std::move(a));
    case ExprFunc::Log:
      if (sym_is_rational(a, 1)) return sym_integer(0);
      if (sym_is_zero(a)) return sym_zoo();
      if (a.is(SymKind::E)) return sym_integer(1);
      if (is_kind(a, ExprFunc::Exp)) return a.arg();
      return sym_raw_func(f, std::move(a));
    case ExprFunc::Abs:
      if (a.is(SymKind::Rational)) return sym_rational(abs(a.rational()));
      if (auto n = sym_extract_minus(a)) return sym_apply_func(f, std::move(*n));
      if (is_kind(a, ExprFunc::Abs)) return a;
      // Even integer powers are returned without an Abs around them.
      if (a.is(SymKind::Pow) && sym_is_integer(a.exponent()) &&
          mpz_even_p(a.exponent().rational().get_num_mpz_t()) != 0) {
        return a;
      }
      return sym_raw_func(f, std::move(a));
  }
  return sym_raw_func(f, std::move(a));
}
