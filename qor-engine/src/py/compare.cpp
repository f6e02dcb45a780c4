// Comparison, equality and ordering across the kinds.
#include "py/compare.h"

#include <cmath>

#include "py/mpf.h"
#include "py/numeric.h"
#include "py/symbolic.h"
#include "pycore/rational.h"
#include "pysym/sym.h"

namespace {

// The fast paths read these two kinds straight into a double; a BigInt is not one of them and goes
// to the exact or py_to_float paths.
bool is_real_double_kind(const Value& v) { return py_is_small_int(v) || v.is(ValueKind::Float); }

// The caller must already know v is a small int or a Float; an int above 2^53 in size may round on
// the way to double.
double small_or_float(const Value& v) {
  return v.is(ValueKind::Float) ? v.as_float() : static_cast<double>(py_small_int(v));
}

// A BigInt or Fraction on either side sends py_eq and py_order to py_num_cmp, so no side is
// rounded through a double.
bool is_exact_kind(const Value& v) { return v.is(ValueKind::BigInt) || v.is(ValueKind::Fraction); }

// Only < is used, so two NaN doubles would come out Equal; py_order rejects NaN before it gets
// here.
template <class T>
PyOrdering order_of(const T& x, const T& y) {
  return x < y ? PyOrdering::Less : y < x ? PyOrdering::Greater : PyOrdering::Equal;
}

// Lengths are checked before the guard is taken. At the depth limit the answer is false; callers
// that need an error read it from a DepthMarkScope, as py_eq_checked does.
bool items_equal(const std::vector<Value>& a, const std::vector<Value>& b) {
  if (a.size() != b.size()) return false;
  DepthGuard depth;
  if (depth.exceeded()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!py_eq(a[i], b[i])) return false;
  }
  return true;
}

// A linear scan, so set equality and inclusion built on it are quadratic in the set sizes.
bool contains_equal(const std::vector<Value>& items, const Value& x) {
  DepthGuard depth;
  if (depth.exceeded()) return false;
  for (const Value& item : items) {
    if (py_eq(x, item)) return true;
  }
  return false;
}

bool poly_eq(const Poly& a, const Poly& b) {
  // Generators compare by value, and coefficients compare one by one through sym_cmp, so the lists
  // must match in length and position.
  if (*a.gen != *b.gen || a.coeffs.size() != b.coeffs.size()) return false;
  for (std::size_t i = 0; i < a.coeffs.size(); ++i) {
    if (sym_cmp(a.coeffs[i], b.coeffs[i]) != PyOrdering::Equal) return false;
  }
  // When only one side has expression coefficients the polys are unequal; when both share the same
  // storage the loop is skipped.
  if (!a.expr_coeffs || !b.expr_coeffs) return !a.expr_coeffs && !b.expr_coeffs;
  if (a.expr_coeffs == b.expr_coeffs) return true;
  const std::vector<Expr>& x = *a.expr_coeffs;
  const std::vector<Expr>& y = *b.expr_coeffs;
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!sym_eq(x[i], y[i])) return false;
  }
  return true;
}

bool dict_eq(const Value& a, const Value& b) {
  // Both bodies stay under read for the whole scan. Pair order does not matter: each pair of a
  // needs a pair of b with an equal key and an equal value, which is quadratic.
  BorrowRead ra(a.dict().borrow);
  BorrowRead rb(b.dict().borrow);
  const auto& pa = a.dict().pairs;
  const auto& pb = b.dict().pairs;
  if (pa.size() != pb.size()) return false;
  DepthGuard depth;
  if (depth.exceeded()) return false;
  for (const auto& [key, value] : pa) {
    bool found = false;
    for (const auto& [k2, v2] : pb) {
      if (py_eq(key, k2) && py_eq(value, v2)) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

// The exact value of one side of py_num_cmp; `nan` marks a Float NaN.
PyOr<mpq_class> exact_side(const Value& v, bool& nan) {
  // A finite Float becomes its exact ratio. A NaN only sets the flag and yields 0, which
  // py_num_cmp ignores once the flag is set.
  if (v.is(ValueKind::Float)) {
    if (std::isnan(v.as_float())) {
      nan = true;
      return mpq_class(0);
    }
    return py_float_ratio(v.as_float());
  }
  std::optional<mpq_class> q = py_to_rational(v);
  // A kind with no rational value gives the < operand error even under py_eq, which then counts
  // the values as unequal.
  if (!q) return py_err_operand(PyOp::Lt);
  return std::move(*q);
}

// Str, List and Tuple orders, and the error for every kind without one.
PyOr<PyOrdering> sequence_order(const Value& a, const Value& b) {
  if (a.is(ValueKind::Str) && b.is(ValueKind::Str)) {
    // A plain byte-wise comparison of the two texts.
    int c = a.str().compare(b.str());
    return c < 0 ? PyOrdering::Less : c > 0 ? PyOrdering::Greater : PyOrdering::Equal;
  }
  bool lists = a.is(ValueKind::List) && b.is(ValueKind::List);
  bool tuples = a.is(ValueKind::Tuple) && b.is(ValueKind::Tuple);
  // A List never orders against a Tuple, and neither orders against other kinds.
  if (!lists && !tuples) return py_err_type("'<' not supported");
  PY_TRY(std::vector<Value> xs, py_iter(a));
  PY_TRY(std::vector<Value> ys, py_iter(b));
  std::size_t n = std::min(xs.size(), ys.size());
  DepthGuard depth;
  if (depth.exceeded()) return py_err_too_deep();
  // Lexicographic: the first unequal pair decides through py_order, which may itself fail. When
  // all shared items are equal the shorter sequence is less, e.g. [1, 2] < [1, 2, 0].
  for (std::size_t i = 0; i < n; ++i) {
    if (!py_eq(xs[i], ys[i])) return py_order(xs[i], ys[i]);
  }
  return order_of(xs.size(), ys.size());
}

}  // namespace

bool py_eq(const Value& a, const Value& b) {
  // Same-kind containers are settled in the switch; every other pairing breaks out to the numeric
  // rules below, where a non-number ends as false.
  switch (a.kind()) {
    case ValueKind::None:
      return b.is(ValueKind::None);
    case ValueKind::Str:
      if (b.is(ValueKind::Str)) return a.str() == b.str();
      break;
    case ValueKind::List:
      if (b.is(ValueKind::List)) {
        BorrowRead ra(a.list().borrow);
        BorrowRead rb(b.list().borrow);
        return items_equal(a.list().items, b.list().items);
      }
      break;
    case ValueKind::Tuple:
      if (b.is(ValueKind::Tuple)) return items_equal(a.tuple().items, b.tuple().items);
      break;
    case ValueKind::Set:
      if (b.is(ValueKind::Set)) {
        BorrowRead ra(a.set().borrow);
        BorrowRead rb(b.set().borrow);
        if (a.set().items.size() != b.set().items.size()) return false;
        for (const Value& x : a.set().items) {
          if (!contains_equal(b.set().items, x)) return false;
        }
        return true;
      }
      break;
    case ValueKind::Poly:
      if (b.is(ValueKind::Poly)) return poly_eq(a.as<PolyBody>().p, b.as<PolyBody>().p);
      break;
    case ValueKind::Mpf:
      // An Mpf compares with any kind through mpf_cmp; Unordered counts as unequal.
      return mpf_cmp(a, b) == PyOrdering::Equal;
    default:
      break;
  }
  if (b.is(ValueKind::Mpf)) return mpf_cmp(a, b) == PyOrdering::Equal;
  // A Poly equals only a Poly, and that case was handled in the switch.
  if (a.is(ValueKind::Poly) || b.is(ValueKind::Poly)) return false;
  // Both sides must convert to Expr; a failed conversion means unequal.
  if (a.is(ValueKind::Expr) || b.is(ValueKind::Expr)) {
    std::optional<Expr> x = py_to_expr(a);
    if (!x) return false;
    std::optional<Expr> y = py_to_expr(b);
    return y && sym_eq(*x, *y);
  }
  if (a.is(ValueKind::Dict) && b.is(ValueKind::Dict)) return dict_eq(a, b);
  if (a.is(ValueKind::Complex) || b.is(ValueKind::Complex)) {
    std::optional<PyComplex> x = py_as_complex(a);
    // If either side has no complex form, this does not return and falls on to the later checks.
    std::optional<PyComplex> y = x ? py_as_complex(b) : std::nullopt;
    if (x && y) return x->re == y->re && x->im == y->im;
  }
  // Exact, so Fraction 1/2 == 0.5 holds. An error or Unordered from py_num_cmp counts as unequal.
  if (is_exact_kind(a) || is_exact_kind(b)) {
    PyOr<PyOrdering> c = py_num_cmp(a, b);
    return c.ok() && c.value() == PyOrdering::Equal;
  }
  bool a_num = is_real_double_kind(a) || a.is(ValueKind::BigInt);
  bool b_num = is_real_double_kind(b) || b.is(ValueKind::BigInt);
  if (!a_num || !b_num) return false;
  // Two small ints compare as integers, with no rounding.
  if (py_is_small_int(a) && py_is_small_int(b)) return py_small_int(a) == py_small_int(b);
  PyOr<double> x = py_to_float(a);
  PyOr<double> y = py_to_float(b);
  // A failed conversion becomes NaN, which equals nothing, not even another NaN.
  double dx = x.ok() ? x.value() : NAN;
  double dy = y.ok() ? y.value() : NAN;
  return dx == dy;
}

PyOr<bool> py_eq_checked(const Value& a, const Value& b) {
  // The scope records whether any DepthGuard below stopped, since py_eq itself only returns false
  // then.
  DepthMarkScope scope;
  bool equal = py_eq(a, b);
  if (scope.stopped()) return py_err_too_deep();
  return equal;
}

PyOr<PyOrdering> py_num_cmp(const Value& a, const Value& b) {
  // An infinite Float has no rational value, so infinities are decided here before exact_side. b
  // is tested before a.
  if (b.is(ValueKind::Float) && std::isinf(b.as_float())) {
    return b.as_float() > 0 ? PyOrdering::Less : PyOrdering::Greater;
  }
  if (a.is(ValueKind::Float) && std::isinf(a.as_float())) {
    return a.as_float() > 0 ? PyOrdering::Greater : PyOrdering::Less;
  }
  bool nan = false;
  // Both sides are converted even after a NaN, so a side with no numeric value still reports its
  // error.
  PY_TRY(mpq_class x, exact_side(a, nan));
  PY_TRY(mpq_class y, exact_side(b, nan));
  if (nan) return PyOrdering::Unordered;
  int c = cmp(x, y);
  return c < 0 ? PyOrdering::Less : c > 0 ? PyOrdering::Greater : PyOrdering::Equal;
}

PyOr<PyOrdering> py_order(const Value& a, const Value& b) {
  // Small ints take the integer order first. An Mpf takes mpf_cmp. Exact kinds go through
  // py_num_cmp. Any remaining pair that is not both double kinds goes to sequence_order, which
  // also produces the type error.
  if (py_is_small_int(a) && py_is_small_int(b)) return order_of(py_small_int(a), py_small_int(b));
  if (a.is(ValueKind::Mpf) || b.is(ValueKind::Mpf)) {
    PyOrdering o = mpf_cmp(a, b);
    if (o == PyOrdering::Unordered) return py_err_unsupported("nan or not a number");
    return o;
  }
  // An Expr on either side skips those branches and is ordered through py_to_float.
  if (!a.is(ValueKind::Expr) && !b.is(ValueKind::Expr)) {
    if (is_exact_kind(a) || is_exact_kind(b)) {
      PY_TRY(PyOrdering o, py_num_cmp(a, b));
      if (o == PyOrdering::Unordered) return py_err_unsupported("nan");
      return o;
    }
    if (!is_real_double_kind(a) || !is_real_double_kind(b)) return sequence_order(a, b);
  }
  PY_TRY(double x, py_to_float(a));
  PY_TRY(double y, py_to_float(b));
  if (std::isnan(x) || std::isnan(y)) return py_err_unsupported("nan");
  return order_of(x, y);
}

PyOr<bool> py_lt(const Value& a, const Value& b) {
  PY_CHECK(work_tick());
  // Two Floats compare directly, so a NaN here gives false rather than py_order's error.
  if (a.is(ValueKind::Float) && b.is(ValueKind::Float)) return a.as_float() < b.as_float();
  if (a.is(ValueKind::Set) || b.is(ValueKind::Set)) {
    if (!a.is(ValueKind::Set) || !b.is(ValueKind::Set)) return py_err_operand(PyOp::Lt);
    DepthMarkScope scope;
    // Inclusion one way but not the other: {1} < {1, 2} holds, while {1} < {1} does not.
    bool proper = py_subset(a, b) && !py_subset(b, a);
    if (scope.stopped()) return py_err_too_deep();
    return proper;
  }
  // An Unordered result from mpf_cmp reads as false, not as an error.
  if (a.is(ValueKind::Mpf) || b.is(ValueKind::Mpf)) return mpf_cmp(a, b) == PyOrdering::Less;
  if ((py_is_small_int(a) && b.is(ValueKind::Float)) || (a.is(ValueKind::Float) && is_real_double_kind(b))) {
    double x = a.is(ValueKind::Float) ? a.as_float() : static_cast<double>(py_small_int(a));
    double y = b.is(ValueKind::Float) ? b.as_float() : static_cast<double>(py_small_int(b));
    return x < y;
  }
  PY_TRY(PyOrdering o, py_order(a, b));
  return o == PyOrdering::Less;
}

PyOr<bool> py_le(const Value& a, const Value& b) {
  PY_CHECK(work_tick());
  if (a.is(ValueKind::Set) || b.is(ValueKind::Set)) {
    if (!a.is(ValueKind::Set) || !b.is(ValueKind::Set)) return py_err_operand(PyOp::Le);
    DepthMarkScope scope;
    bool subset = py_subset(a, b);
    if (scope.stopped()) return py_err_too_deep();
    return subset;
  }
  // An Mpf is ordered exactly, as in <: through doubles two values that differ beyond double
  // precision could be both <= and >.
  bool a_num = py_is_small_int(a) || a.is(ValueKind::Float) || a.is(ValueKind::Mpf);
  bool b_num = py_is_small_int(b) || b.is(ValueKind::Float) || b.is(ValueKind::Mpf);
  // An Mpf paired with a non-number goes on to py_order, which fails on Unordered.
  if ((a.is(ValueKind::Mpf) || b.is(ValueKind::Mpf)) && a_num && b_num) {
    PyOrdering o = mpf_cmp(a, b);
    return o == PyOrdering::Less || o == PyOrdering::Equal;
  }
  // Direct doubles: a NaN makes this false.
  if ((py_is_small_int(a) && b.is(ValueKind::Float)) || (a.is(ValueKind::Float) && (py_is_small_int(b) || b.is(ValueKind::Float)))) {
    return small_or_float(a) <= small_or_float(b);
  }
  PY_TRY(PyOrdering o, py_order(a, b));
  // Errors from py_order pass through; anything other than Greater counts as <=.
  return o != PyOrdering::Greater;
}

bool py_subset(const Value& a, const Value& b) {
  // Both values must be Sets. An empty a is a subset of every Set.
  BorrowRead ra(a.set().borrow);
  BorrowRead rb(b.set().borrow);
  for (const Value& x : a.set().items) {
    if (!contains_equal(b.set().items, x)) return false;
  }
  return true;
}

// Takes the vector by value so each kept item can be moved out; with no hashing the pass is
// quadratic.
std::vector<Value> py_unique(std::vector<Value> items) {
  std::vector<Value> out;
  out.reserve(items.size());
  for (Value& x : items) {
    bool seen = false;
    for (const Value& y : out) {
      if (py_eq(y, x)) {
        seen = true;
        break;
      }
    }
    if (!seen) out.push_back(std::move(x));
  }
  return out;
}

bool py_is(const Value& a, const Value& b) {
  switch (a.kind()) {
    case ValueKind::None:
      return b.is(ValueKind::None);
    case ValueKind::Bool:
      return b.is(ValueKind::Bool) && a.as_bool() == b.as_bool();
    case ValueKind::Int:
      // Identity of Ints holds only inside the small range: 7 is 7, but 300 is not 300.
      return b.is(ValueKind::Int) && a.as_int() == b.as_int() && a.as_int() >= -5 && a.as_int() <= 256;
    case ValueKind::Str:
    case ValueKind::List:
    case ValueKind::Tuple:
    case ValueKind::Dict:
    case ValueKind::Set:
      return a.same_body(b);
    default:
      return false;
  }
}
