// Arithmetic operators + - * / , unary minus, abs and in-place +=.
//
// [SECTION] Kind tests and shared steps
// [SECTION] Addition and subtraction
// [SECTION] Multiplication
// [SECTION] True division
// [SECTION] Unary minus, abs, in-place addition
//
// Each binary operator runs a fixed sequence of steps and the first that applies decides: count a
// work step, the arbitrary-precision layer, the symbolic layer, then the numeric kinds from the
// narrowest (64-bit integers) to the widest (doubles), with sequences in between. The common
// Float and Int pairs are served before the general sequence, which they would reach unchanged.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "py/compare.h"
#include "py/mpf.h"
#include "py/numeric.h"
#include "py/symbolic.h"
#include "pycore/rational.h"
#include "pycore/value.h"
#include "pymath/routines.h"

namespace {

// [SECTION] Kind tests and shared steps

bool is_rational(const Value& v) { return py_is_integer(v) || v.is(ValueKind::Fraction); }
// Fraction and Complex are left out, so a Fraction with a Float reaches fraction_float_pair
// instead of the double step.
bool is_real(const Value& v) { return py_is_integer(v) || v.is(ValueKind::Float) || v.is(ValueKind::Mpf); }
bool is_symbolic(const Value& v) { return v.is(ValueKind::Expr) || v.is(ValueKind::Poly); }

// The arbitrary-precision layer, then the symbolic layer; each is asked only when one of its
// kinds takes part, which is exactly when it could answer Handled.
LayerResult layers(const Value& a, const Value& b, PyOp op) {
  // Mpf is asked first; when mpf_binop answers nothing, the symbolic layer still gets its turn, so
  // an Mpf paired with an Expr can reach sym_binop.
  if (a.is(ValueKind::Mpf) || b.is(ValueKind::Mpf)) {
    LayerResult r = mpf_binop(a, b, op);
    if (r) return r;
  }
  // The symbolic answer is returned as it comes, so an empty one lets the caller's numeric steps
  // run.
  if (is_symbolic(a) || is_symbolic(b)) return sym_binop(a, b, op);
  return std::nullopt;
}

// The same for the unary operators.
LayerResult unary_layers(const Value& a, PyOp op) {
  // Unlike the binary form, an Mpf operand never reaches the symbolic layer; whatever mpf_unop
  // answers is final.
  if (a.is(ValueKind::Mpf)) return mpf_unop(a, op);
  if (is_symbolic(a)) return sym_unop(a, op);
  return std::nullopt;
}

// A Fraction with a Float: both as Floats, for the operator to run again.
bool fraction_float_pair(const Value& a, const Value& b, Value& x, Value& y) {
  // Only the mixed pair qualifies: two Fractions were served exactly by the rational step before
  // this, and two Floats take the double step.
  bool pair =
      (a.is(ValueKind::Fraction) && b.is(ValueKind::Float)) || (a.is(ValueKind::Float) && b.is(ValueKind::Fraction));
  if (!pair) return false;
  // The Fraction side is rounded through py_ratio_to_float; the caller then reruns its public
  // operator on two Floats, which meets the Float fast path.
  x = Value::from_float(a.is(ValueKind::Float) ? a.as_float() : py_ratio_to_float(a.fraction()));
  y = Value::from_float(b.is(ValueKind::Float) ? b.as_float() : py_ratio_to_float(b.fraction()));
  return true;
}

std::optional<std::pair<PyComplex, PyComplex>> complex_pair(const Value& a, const Value& b) {
  // Taken only when one side is Complex; if the other side does not convert through py_as_complex,
  // the caller goes on to its later steps.
  if (!a.is(ValueKind::Complex) && !b.is(ValueKind::Complex)) return std::nullopt;
  std::optional<PyComplex> x = py_as_complex(a);
  if (!x) return std::nullopt;
  std::optional<PyComplex> y = py_as_complex(b);
  if (!y) return std::nullopt;
  return std::pair{*x, *y};
}

// An exact product, refused past MAX_BIG_BITS.
PyResult checked_product(mpz_class p) {
  // The bit length comes from mpz_sizeinbase in base 2; only the exact integer product goes
  // through this test, while sums and differences go straight to py_int_from_big.
  if (sgn(p) != 0 && mpz_sizeinbase(p.get_mpz_t(), 2) > MAX_BIG_BITS) return py_err_int_limit();
  return py_int_from_big(std::move(p));
}

// Both operands as doubles, a first.
PyOr<std::pair<double, double>> double_pair(const Value& a, const Value& b) {
  // a is converted first, so when both fail it is a's error that comes back.
  PY_TRY(double x, py_to_float(a));
  PY_TRY(double y, py_to_float(b));
  return std::pair{x, y};
}

// [SECTION] Addition and subtraction

PyResult concat(const Value& a, const Value& b) {
  if (a.is(ValueKind::Str) && b.is(ValueKind::Str)) {
    // The combined size is checked before any copy, and the reserve makes the two appends a single
    // allocation.
    PY_CHECK(py_check_size(a.str().size() + b.str().size()));
    std::string text;
    text.reserve(a.str().size() + b.str().size());
    text += a.str();
    text += b.str();
    return py_str_new(std::move(text));
  }
  bool lists = a.is(ValueKind::List) && b.is(ValueKind::List);
  bool tuples = a.is(ValueKind::Tuple) && b.is(ValueKind::Tuple);
  // A List with a Tuple, or any other pair, is the addition operand error; this is the last step
  // of add_general.
  if (!lists && !tuples) return py_err_operand(PyOp::Add);
  // The result is built in the vector py_iter returned for a, and b's items are moved from their
  // own returned vector.
  PY_TRY(std::vector<Value> items, py_iter(a));
  PY_TRY(std::vector<Value> more, py_iter(b));
  // The limit is checked in bytes, items times sizeof(Value), the same check a Str's byte length
  // goes through.
  PY_CHECK(py_check_size((items.size() + more.size()) * sizeof(Value)));
  items.insert(items.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  return lists ? py_list_new(std::move(items)) : py_tuple_new(std::move(items));
}

PyResult add_general(const Value& a, const Value& b) {
  if (LayerResult r = layers(a, b, PyOp::Add)) return std::move(*r);
  if (py_is_small_int(a) && py_is_small_int(b)) {
    std::int64_t s;
    // On int64 overflow, such as INT64_MAX + 1, the exact sum is formed in mpz and py_int_from_big
    // makes the integer.
    if (!__builtin_add_overflow(py_small_int(a), py_small_int(b), &s)) return Value::from_int(s);
    return py_int_from_big(py_integer_mpz(a) + py_integer_mpz(b));
  }
  // Any other integer pair, at least one side past the small range, adds exactly in mpz.
  if (py_is_integer(a) && py_is_integer(b)) return py_int_from_big(py_integer_mpz(a) + py_integer_mpz(b));
  if (auto z = complex_pair(a, b)) return Value::from_complex(z->first.re + z->second.re, z->first.im + z->second.im);
  // A Fraction with an integer or another Fraction stays exact: 1/3 + 1 gives 4/3 through mpq.
  if ((a.is(ValueKind::Fraction) || b.is(ValueKind::Fraction)) && is_rational(a) && is_rational(b)) {
    return py_fraction_new(py_rational_mpq(a) + py_rational_mpq(b));
  }
  Value x, y;
  // The rerun goes through py_add again on two Floats, which counts a second work step.
  if (fraction_float_pair(a, b, x, y)) return py_add(x, y);
  // Remaining real pairs, such as a BigInt with a Float, meet as doubles; a failed conversion is
  // returned as the result.
  if (is_real(a) && is_real(b)) {
    PY_TRY(auto xy, double_pair(a, b));
    return Value::from_float(xy.first + xy.second);
  }
  // Anything not numeric falls to concatenation, which also reports the operand error for
  // unsupported pairs.
  return concat(a, b);
}

// The items of a (List or Set) equal to no item of b (List or Set), made distinct: a Set.
PyResult collection_difference(const Value& a, const Value& b) {
  // Each item of a is compared with py_eq against every item of b, so there are len(a) times
  // len(b) comparisons; duplicates are removed only after filtering, so [1, 2, 2, 3] minus [3]
  // gives the set {1, 2}.
  PY_TRY(std::vector<Value> xs, py_iter(a));
  PY_TRY(std::vector<Value> ys, py_iter(b));
  std::vector<Value> kept;
  for (Value& x : xs) {
    bool found = false;
    for (const Value& y : ys) {
      if (py_eq(x, y)) {
        found = true;
        break;
      }
    }
    if (!found) kept.push_back(std::move(x));
  }
  return py_set_from_distinct(py_unique(std::move(kept)));
}

PyResult sub_general(const Value& a, const Value& b) {
  if (LayerResult r = layers(a, b, PyOp::Sub)) return std::move(*r);
  // Collections are tested right after the layers, so a List with a Set gives a Set difference
  // rather than reaching the numeric steps.
  bool a_coll = a.is(ValueKind::List) || a.is(ValueKind::Set);
  bool b_coll = b.is(ValueKind::List) || b.is(ValueKind::Set);
  if (a_coll && b_coll) return collection_difference(a, b);
  if (py_is_small_int(a) && py_is_small_int(b)) {
    std::int64_t s;
    if (!__builtin_sub_overflow(py_small_int(a), py_small_int(b), &s)) return Value::from_int(s);
    return py_int_from_big(py_integer_mpz(a) - py_integer_mpz(b));
  }
  if (py_is_integer(a) && py_is_integer(b)) return py_int_from_big(py_integer_mpz(a) - py_integer_mpz(b));
  if (auto z = complex_pair(a, b)) return Value::from_complex(z->first.re - z->second.re, z->first.im - z->second.im);
  if ((a.is(ValueKind::Fraction) || b.is(ValueKind::Fraction)) && is_rational(a) && is_rational(b)) {
    return py_fraction_new(py_rational_mpq(a) - py_rational_mpq(b));
  }
  Value x, y;
  if (fraction_float_pair(a, b, x, y)) return py_sub(x, y);
  if (is_real(a) && is_real(b)) {
    PY_TRY(auto xy, double_pair(a, b));
    return Value::from_float(xy.first - xy.second);
  }
  // Unlike addition there is no sequence step, so Str minus Str is the operand error.
  return py_err_operand(PyOp::Sub);
}

// [SECTION] Multiplication

// Str or List repeated `count` times (a count below zero counts as 0).
PyResult repeat(const Value& seq, std::int64_t count) {
  // A negative count gives an empty result, as zero does: "ab" repeated -2 times is "".
  std::size_t n = count < 0 ? 0 : static_cast<std::size_t>(count);
  if (seq.is(ValueKind::Str)) {
    std::string_view text = seq.str();
    // The division test catches size times n overflowing size_t before the product is formed; n of
    // zero is skipped so nothing is divided by it.
    if (n > 0 && text.size() > std::string().max_size() / n) return py_err_overflow();
    PY_CHECK(py_check_size(text.size() * n));
    // The first copy, then the filled part copied after itself until the text is whole.
    std::size_t total = text.size() * n;
    std::string out(total, '\0');
    if (total > 0) std::memcpy(out.data(), text.data(), text.size());
    // Doubling copy: each memcpy takes min(filled, remaining) bytes from the start, so source and
    // target never overlap; "ab" times 5 (10 bytes) fills 2, then 4, 8 and 10 bytes.
    for (std::size_t filled = text.size(); filled < total;) {
      std::size_t k = std::min(filled, total - filled);
      std::memcpy(out.data() + filled, out.data(), k);
      filled += k;
    }
    return py_str_new(std::move(out));
  }
  // Callers pass only Str or List, so this path copies a List's items n times and always answers a
  // List.
  PY_TRY(std::vector<Value> items, py_iter(seq));
  if (n > 0 && items.size() > std::vector<Value>().max_size() / n) return py_err_overflow();
  PY_CHECK(py_check_size(items.size() * n * sizeof(Value)));
  std::vector<Value> out;
  out.reserve(items.size() * n);
  for (std::size_t i = 0; i < n; ++i) out.insert(out.end(), items.begin(), items.end());
  return py_list_new(std::move(out));
}

PyResult mul_general(const Value& a, const Value& b) {
  if (LayerResult r = layers(a, b, PyOp::Mul)) return std::move(*r);
  if (py_is_small_int(a) && py_is_small_int(b)) {
    std::int64_t p;
    if (!__builtin_mul_overflow(py_small_int(a), py_small_int(b), &p)) return Value::from_int(p);
    return py_int_from_big(py_integer_mpz(a) * py_integer_mpz(b));
  }
  // Products wider than int64 go through checked_product, so an oversized product is the
  // integer-limit error rather than a huge value.
  if (py_is_integer(a) && py_is_integer(b)) return checked_product(py_integer_mpz(a) * py_integer_mpz(b));
  if (auto z = complex_pair(a, b)) {
    auto [x, y] = *z;
    // The textbook product: (1+2j)(3+4j) gives 3 - 8 = -5 for the real part and 2*3 + 1*4 = 10 for
    // the imaginary part.
    return Value::from_complex(x.re * y.re - x.im * y.im, x.im * y.re + x.re * y.im);
  }
  if ((a.is(ValueKind::Fraction) || b.is(ValueKind::Fraction)) && is_rational(a) && is_rational(b)) {
    return py_fraction_new(py_rational_mpq(a) * py_rational_mpq(b));
  }
  Value x, y;
  if (fraction_float_pair(a, b, x, y)) return py_mul(x, y);
  bool a_seq = a.is(ValueKind::Str) || a.is(ValueKind::List);
  bool b_seq = b.is(ValueKind::Str) || b.is(ValueKind::List);
  // Only an Int count repeats a sequence, on either side; a BigInt count falls through and, with a
  // Str or List not being real, ends in the operand error.
  if (a_seq && b.is(ValueKind::Int)) return repeat(a, b.as_int());
  if (b_seq && a.is(ValueKind::Int)) return repeat(b, a.as_int());
  if (is_real(a) && is_real(b)) {
    PY_TRY(auto xy, double_pair(a, b));
    return Value::from_float(xy.first * xy.second);
  }
  return py_err_operand(PyOp::Mul);
}

// [SECTION] True division

PyResult complex_div(PyComplex x, PyComplex y) {
  double a = x.re, b = x.im, c = y.re, d = y.im;
  // Scales by the larger of |c| and |d| so that c*c + d*d is never formed; (1+1j)/(2j) takes this
  // branch with ratio 0 and denom 2, giving 0.5 - 0.5j.
  if (std::fabs(c) < std::fabs(d)) {
    double ratio = c / d;
    double denom = c * ratio + d;
    return Value::from_complex((a * ratio + b) / denom, (b * ratio - a) / denom);
  }
  // Zero division shows only here: in the branch above |d| > |c| makes d nonzero, and here |d| is
  // at most |c|, so c == 0 means both parts are zero.
  if (c == 0.0) return py_err_zero_division();
  double ratio = d / c;
  double denom = d * ratio + c;
  return Value::from_complex((a + b * ratio) / denom, (b - a * ratio) / denom);
}

PyResult div_general(const Value& a, const Value& b) {
  if (LayerResult r = layers(a, b, PyOp::TrueDiv)) return std::move(*r);
  // There is no int64 step in division, so two Ints divide through the double step below, 7 / 2
  // giving 3.5.
  if (auto z = complex_pair(a, b)) return complex_div(z->first, z->second);
  // The divisor is tested before dividing: 1/2 over 0 is the zero-division error, 1/2 over 3 gives
  // 1/6 exactly.
  if ((a.is(ValueKind::Fraction) || b.is(ValueKind::Fraction)) && is_rational(a) && is_rational(b)) {
    mpq_class y = py_rational_mpq(b);
    if (sgn(y) == 0) return py_err_zero_division();
    return py_fraction_new(py_rational_mpq(a) / y);
  }
  Value x, y;
  if (fraction_float_pair(a, b, x, y)) return py_truediv(x, y);
  // With a BigInt involved, the quotient is rounded once from the exact integers by
  // py_ratio_to_float rather than dividing two converted doubles; the sign is moved onto n so d is
  // positive.
  if ((a.is(ValueKind::BigInt) || b.is(ValueKind::BigInt)) && py_is_integer(a) && py_is_integer(b)) {
    mpz_class n = py_integer_mpz(a), d = py_integer_mpz(b);
    if (sgn(d) == 0) return py_err_zero_division();
    if (sgn(d) < 0) {
      n = -n;
      d = -d;
    }
    double q = py_ratio_to_float(n, d);
    // An infinite quotient lies past the double range and is reported as an overflow error rather
    // than inf.
    if (std::isinf(q)) return py_err_overflow();
    return Value::from_float(q);
  }
  if (is_real(a) && is_real(b)) {
    // The divisor is converted and tested first, so a zero divisor is reported even when the
    // dividend would not convert.
    PY_TRY(double dy, py_to_float(b));
    if (dy == 0.0) return py_err_zero_division();
    PY_TRY(double dx, py_to_float(a));
    return Value::from_float(dx / dy);
  }
  return py_err_operand(PyOp::TrueDiv);
}

}  // namespace

PyResult py_add(const Value& a, const Value& b) {
  // Every call counts one work step before anything else, and a failed tick ends the operation.
  PY_CHECK(work_tick());
  // Float pairs and Int pairs that do not overflow are answered ahead of the layers and the memory
  // guard; an overflowing Int pair goes on to add_general, which redoes it in mpz.
  if (a.is(ValueKind::Float) && b.is(ValueKind::Float)) return Value::from_float(a.as_float() + b.as_float());
  if (a.is(ValueKind::Int) && b.is(ValueKind::Int)) {
    std::int64_t s;
    if (!__builtin_add_overflow(a.as_int(), b.as_int(), &s)) return Value::from_int(s);
  }
  return py_guard_memory([&] { return add_general(a, b); });
}

PyResult py_sub(const Value& a, const Value& b) {
  PY_CHECK(work_tick());
  if (a.is(ValueKind::Float) && b.is(ValueKind::Float)) return Value::from_float(a.as_float() - b.as_float());
  if (a.is(ValueKind::Int) && b.is(ValueKind::Int)) {
    std::int64_t s;
    if (!__builtin_sub_overflow(a.as_int(), b.as_int(), &s)) return Value::from_int(s);
  }
  return py_guard_memory([&] { return sub_general(a, b); });
}

PyResult py_mul(const Value& a, const Value& b) {
  PY_CHECK(work_tick());
  if (a.is(ValueKind::Float) && b.is(ValueKind::Float)) return Value::from_float(a.as_float() * b.as_float());
  if (a.is(ValueKind::Int) && b.is(ValueKind::Int)) {
    std::int64_t p;
    if (!__builtin_mul_overflow(a.as_int(), b.as_int(), &p)) return Value::from_int(p);
  }
  return py_guard_memory([&] { return mul_general(a, b); });
}

PyResult py_truediv(const Value& a, const Value& b) {
  PY_CHECK(work_tick());
  if (a.is(ValueKind::Float) && b.is(ValueKind::Float)) {
    // The test with 0.0 also catches -0.0; Int pairs have no fast path here and go to div_general.
    if (b.as_float() == 0.0) return py_err_zero_division();
    return Value::from_float(a.as_float() / b.as_float());
  }
  return py_guard_memory([&] { return div_general(a, b); });
}

// [SECTION] Unary minus, abs, in-place addition

PyResult py_neg(const Value& a) {
  // Neg and abs count no work step and run without py_guard_memory, unlike the binary operators.
  if (LayerResult r = unary_layers(a, PyOp::Neg)) return std::move(*r);
  switch (a.kind()) {
    case ValueKind::Bool:
      // Bool negates to an Int: -True is -1, -False is 0.
      return Value::from_int(a.as_bool() ? -1 : 0);
    case ValueKind::Int:
      // INT64_MIN has no int64 negation, so it goes through mpz: -(-2^63) becomes 2^63 as a big
      // integer.
      if (a.as_int() == std::numeric_limits<std::int64_t>::min()) return py_int_from_big(-py_integer_mpz(a));
      return Value::from_int(-a.as_int());
    case ValueKind::BigInt:
      return py_int_from_big(-a.big());
    case ValueKind::Float:
      return Value::from_float(-a.as_float());
    case ValueKind::Complex:
      return Value::from_complex(-a.real(), -a.imag());
    case ValueKind::Fraction:
      return py_fraction_new(-a.fraction());
    default:
      return py_err_operand(PyOp::Neg);
  }
}

PyResult py_abs(const Value& a) {
  if (LayerResult r = unary_layers(a, PyOp::Abs)) return std::move(*r);
  switch (a.kind()) {
    case ValueKind::Bool:
      return Value::from_int(a.as_bool() ? 1 : 0);
    case ValueKind::Int:
      if (a.as_int() == std::numeric_limits<std::int64_t>::min()) return py_int_from_big(-py_integer_mpz(a));
      return Value::from_int(a.as_int() < 0 ? -a.as_int() : a.as_int());
    case ValueKind::BigInt:
      return py_int_from_big(abs(a.big()));
    case ValueKind::Float:
      return Value::from_float(std::fabs(a.as_float()));
    case ValueKind::Fraction:
      return py_fraction_new(abs(a.fraction()));
    case ValueKind::Complex: {
      double re = a.real(), im = a.imag();
      // A complex with one infinite part has infinite magnitude even when the other part is NaN,
      // so that pair is settled before the norm.
      if ((std::isnan(re) && std::isinf(im)) || (std::isinf(re) && std::isnan(im))) {
        return Value::from_float(std::numeric_limits<double>::infinity());
      }
      double v[2] = {std::fabs(re), std::fabs(im)};
      double r = math_vector_norm(v, std::fmax(v[0], v[1]), std::isnan(re) || std::isnan(im));
      // Finite parts can still give an infinite norm: re = im = 1.5e308 gives about 2.1e308, past
      // the double range, and that is the overflow error.
      if (std::isfinite(re) && std::isfinite(im) && std::isinf(r)) return py_err_overflow();
      return Value::from_float(r);
    }
    default:
      return py_err_operand(PyOp::Abs);
  }
}

PyResult py_iadd(const Value& a, const Value& b) {
  // List += List or Tuple extends a's own items in place under a write borrow and answers a clone
  // of a; other pairs fall back to py_add, which builds a new value.
  if (a.is(ValueKind::List) && (b.is(ValueKind::List) || b.is(ValueKind::Tuple))) {
    // b's items are taken out before the borrow starts, so x += x reads x before writing to it.
    PY_TRY(std::vector<Value> items, py_iter(b));
    BorrowWrite w(a.list().borrow);
    std::vector<Value>& dst = a.list().items;
    dst.insert(dst.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    return value_clone(a);
  }
  // The in-place branch counts no work step; only this fallback counts one, through py_add.
  return py_add(a, b);
}
