// Expression nodes: storage, canonical order, structural equality, symbol lists, size limits.
#include <algorithm>

#include "pycore/error.h"
#include "pysym/sym.h"

namespace {

// Each node kind with data has its own struct, and sym_node_free casts by kind to pick the
// matching type. Pi, E, ComplexInfinity and NaN are plain SymNodes.
struct RationalNode final : SymNode {
  mpq_class q;
  explicit RationalNode(mpq_class v) : SymNode(SymKind::Rational), q(std::move(v)) {}
};
struct SymbolNode final : SymNode {
  std::string name;
  explicit SymbolNode(std::string_view n) : SymNode(SymKind::Symbol), name(n) {}
};
struct ListNode final : SymNode {
  std::vector<Expr> items;
  ListNode(SymKind k, std::vector<Expr> xs) : SymNode(k), items(std::move(xs)) {}
};
struct PowNode final : SymNode {
  Expr base, exponent;
  PowNode(Expr b, Expr e) : SymNode(SymKind::Pow), base(std::move(b)), exponent(std::move(e)) {}
};
struct FuncNode final : SymNode {
  Expr arg;
  // The function's identity is kept in the base node's func field.
  FuncNode(ExprFunc f, Expr a) : SymNode(SymKind::Function), arg(std::move(a)) { func = f; }
};

}  // namespace

// The cast for each kind must match the struct that the builders below create for it, so any new
// node struct needs a case here.
void sym_node_free(SymNode* n) noexcept {
  switch (n->kind) {
    case SymKind::Rational:
      delete static_cast<RationalNode*>(n);
      return;
    case SymKind::Symbol:
      delete static_cast<SymbolNode*>(n);
      return;
    case SymKind::Add:
    case SymKind::Mul:
      delete static_cast<ListNode*>(n);
      return;
    case SymKind::Pow:
      delete static_cast<PowNode*>(n);
      return;
    case SymKind::Function:
      delete static_cast<FuncNode*>(n);
      return;
    default:
      delete n;
  }
}

namespace {

// The table is indexed by the ExprFunc value in sym_func_name, so its order must follow the
// enumerators.
const char* const FUNC_NAMES[EXPR_FUNC_COUNT] = {"sin",  "cos",  "tan",  "sec",  "csc", "cot", "asin", "acos",
                                                 "atan", "sinh", "cosh", "tanh", "exp", "log", "Abs"};

// The limit flags and the step counter are per thread, so evaluations on different threads do not
// see each other's marks.
thread_local bool limit_marked = false;
thread_local bool depth_marked = false;
// This counts every sym_order call, including recursive ones. It is read by sym_order_steps and is
// not reset in this file.
thread_local std::uint64_t order_steps = 0;

}  // namespace

const char* sym_func_name(ExprFunc f) { return FUNC_NAMES[static_cast<int>(f)]; }

// The accessors cast without checking the kind, so callers must test kind() first.
const mpq_class& Expr::rational() const noexcept { return static_cast<const RationalNode*>(n_)->q; }
std::string_view Expr::name() const noexcept { return static_cast<const SymbolNode*>(n_)->name; }
const std::vector<Expr>& Expr::items() const noexcept { return static_cast<const ListNode*>(n_)->items; }
const Expr& Expr::base() const noexcept { return static_cast<const PowNode*>(n_)->base; }
const Expr& Expr::exponent() const noexcept { return static_cast<const PowNode*>(n_)->exponent; }
const Expr& Expr::arg() const noexcept { return static_cast<const FuncNode*>(n_)->arg; }

namespace {

// The integers -32 to 32, which is 65 values, get shared nodes.
constexpr long SMALL_MIN = -32, SMALL_MAX = 32;

SymNode* immortal(SymNode* n) {
  n->refs = SymNode::IMMORTAL;
  return n;
}

// The shared constants, built once and never freed or written again.
struct Constants {
  SymNode* small[SMALL_MAX - SMALL_MIN + 1];
  SymNode *half, *minus_half, *pi, *e, *zoo, *nan;
  Constants() {
    // A value v sits at index v + 32, so -32 is at 0 and 32 is at 64.
    for (long v = SMALL_MIN; v <= SMALL_MAX; ++v) small[v - SMALL_MIN] = immortal(new RationalNode(mpq_class(v)));
    half = immortal(new RationalNode(mpq_class(1, 2)));
    minus_half = immortal(new RationalNode(mpq_class(-1, 2)));
    pi = immortal(new SymNode(SymKind::Pi));
    e = immortal(new SymNode(SymKind::E));
    zoo = immortal(new SymNode(SymKind::ComplexInfinity));
    nan = immortal(new SymNode(SymKind::NaN));
  }
};

const Constants& constants() {
  // The function-local static is built on first use, and C++ makes that initialization
  // thread-safe.
  static const Constants c;
  return c;
}

// A shared constant for q when there is one.
SymNode* shared_rational(const mpq_class& q) {
  const mpz_class& d = q.get_den();
  const mpz_class& n = q.get_num();
  if (d == 1) {
    // For example 7/1 maps to small[39]. Among non-integers only 1/2 and -1/2 are shared, and
    // everything else gets nullptr.
    if (mpz_cmp_si(n.get_mpz_t(), SMALL_MIN) >= 0 && mpz_cmp_si(n.get_mpz_t(), SMALL_MAX) <= 0) {
      return constants().small[n.get_si() - SMALL_MIN];
    }
  } else if (d == 2 && (n == 1 || n == -1)) {
    return n == 1 ? constants().half : constants().minus_half;
  }
  return nullptr;
}

}  // namespace

Expr sym_rational(mpq_class q) {
  if (SymNode* c = shared_rational(q)) return Expr(c);
  return Expr(new RationalNode(std::move(q)));
}
Expr sym_integer(long v) {
  // This checks the range directly, so small values need no mpq_class.
  if (v >= SMALL_MIN && v <= SMALL_MAX) return Expr(constants().small[v - SMALL_MIN]);
  return Expr(new RationalNode(mpq_class(v)));
}
Expr sym_integer(const mpz_class& v) { return sym_rational(mpq_class(v)); }
Expr sym_pi() { return Expr(constants().pi); }
Expr sym_e() { return Expr(constants().e); }
// Symbols are never shared: each call makes a new node, and equality compares names.
Expr sym_symbol(std::string_view name) { return Expr(new SymbolNode(name)); }
Expr sym_zoo() { return Expr(constants().zoo); }
Expr sym_nan() { return Expr(constants().nan); }

namespace {

// Sets the node's height one above its highest child's, marking the depth flag past the limit.
SymNode* with_height(SymNode* n, int highest_child) {
  int h = highest_child + 1;
  // Going past the depth limit only sets the flag, and the caller reports it later. The stored
  // height saturates at 0xFFFF, so a height of 70000 is stored as 65535.
  if (h > PY_MAX_DEPTH) sym_depth_mark();
  n->height = static_cast<std::uint16_t>(std::min(h, 0xFFFF));
  return n;
}

int highest(const std::vector<Expr>& xs) {
  int h = 0;
  // For an empty list the highest height is 0.
  for (const Expr& x : xs) h = std::max(h, x.height());
  return h;
}

}  // namespace

// The raw builders neither simplify nor sort, and they keep the children in the order given.
Expr sym_raw_add(std::vector<Expr> terms) {
  int h = highest(terms);
  return Expr(with_height(new ListNode(SymKind::Add, std::move(terms)), h));
}
Expr sym_raw_mul(std::vector<Expr> factors) {
  int h = highest(factors);
  return Expr(with_height(new ListNode(SymKind::Mul, std::move(factors)), h));
}
Expr sym_raw_pow(Expr base, Expr exponent) {
  int h = std::max(base.height(), exponent.height());
  return Expr(with_height(new PowNode(std::move(base), std::move(exponent)), h));
}
Expr sym_raw_func(ExprFunc f, Expr arg) {
  int h = arg.height();
  return Expr(with_height(new FuncNode(f, std::move(arg)), h));
}

bool sym_is_rational(const Expr& e, long v) { return e.is(SymKind::Rational) && e.rational() == v; }
bool sym_is_zero(const Expr& e) { return e.is(SymKind::Rational) && sgn(e.rational()) == 0; }
bool sym_is_integer(const Expr& e) { return e.is(SymKind::Rational) && e.rational().get_den() == 1; }

// The order is total: kind first, then contents. Pi, E, ComplexInfinity and NaN of the same kind
// tie.
int sym_order(const Expr& a, const Expr& b) {
  ++order_steps;
  if (a.same(b)) return 0;  // shared subtrees (powers' bases, repeated factors) compare at once
  if (a.kind() != b.kind()) return a.kind() < b.kind() ? -1 : 1;
  switch (a.kind()) {
    case SymKind::Rational: {
      int c = cmp(a.rational(), b.rational());
      return (c > 0) - (c < 0);
    }
    case SymKind::Symbol: {
      int c = a.name().compare(b.name());  // bytes compared as unsigned, prefix first
      return (c > 0) - (c < 0);
    }
    case SymKind::Add:
    case SymKind::Mul: {
      const auto& x = a.items();
      const auto& y = b.items();
      std::size_t n = std::min(x.size(), y.size());
      for (std::size_t i = 0; i < n; ++i) {
        // Lists compare lexicographically, and a proper prefix sorts first, so x + y comes before
        // x + y + z.
        if (int c = sym_order(x[i], y[i])) return c;
      }
      return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
    }
    case SymKind::Pow:
      if (int c = sym_order(a.base(), b.base())) return c;
      return sym_order(a.exponent(), b.exponent());
    case SymKind::Function:
      if (a.func() != b.func()) return a.func() < b.func() ? -1 : 1;
      return sym_order(a.arg(), b.arg());
    default:  // Pi, E, ComplexInfinity, NaN
      return 0;
  }
}

// Structural equality mirrors sym_order: nodes are equal exactly where the order would tie, NaN
// against NaN included.
bool sym_eq(const Expr& a, const Expr& b) {
  if (a.same(b)) return true;
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case SymKind::Rational:
      return a.rational() == b.rational();
    case SymKind::Symbol:
      return a.name() == b.name();
    case SymKind::Add:
    case SymKind::Mul: {
      const auto& x = a.items();
      const auto& y = b.items();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (!sym_eq(x[i], y[i])) return false;
      }
      return true;
    }
    case SymKind::Pow:
      return sym_eq(a.base(), b.base()) && sym_eq(a.exponent(), b.exponent());
    case SymKind::Function:
      return a.func() == b.func() && sym_eq(a.arg(), b.arg());
    default:
      return true;
  }
}

Expr sym_clone(const Expr& e) { return e; }

namespace {

// Visits the symbols of e depth first in stored order; stops when visit answers false.
template <class Visit>
bool walk_symbols(const Expr& e, Visit& visit) {
  switch (e.kind()) {
    case SymKind::Symbol:
      return visit(e.name());
    case SymKind::Add:
    case SymKind::Mul:
      for (const Expr& t : e.items()) {
        if (!walk_symbols(t, visit)) return false;
      }
      return true;
    case SymKind::Pow:
      return walk_symbols(e.base(), visit) && walk_symbols(e.exponent(), visit);
    case SymKind::Function:
      return walk_symbols(e.arg(), visit);
    default:
      return true;
  }
}

}  // namespace

std::vector<std::string_view> sym_symbols(const Expr& e) {
  std::vector<std::string_view> names;
  auto visit = [&](std::string_view n) {
    // The first occurrence is kept and later duplicates are skipped by a linear search. The views
    // refer to names stored in e's nodes.
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    return true;
  };
  walk_symbols(e, visit);
  return names;
}

bool sym_has_symbol(const Expr& e, std::string_view name) {
  bool found = false;
  auto visit = [&](std::string_view n) {
    // Answering false stops the walk at the first match, which leaves found set.
    found = n == name;
    return !found;
  };
  walk_symbols(e, visit);
  return found;
}

std::uint64_t sym_order_steps() { return order_steps; }

void sym_limit_mark() { limit_marked = true; }
void sym_depth_mark() { depth_marked = true; }
// Either flag, the size limit or the depth, counts as marked.
bool sym_limit_marked() { return limit_marked || depth_marked; }
void sym_limit_clear() { limit_marked = depth_marked = false; }
// The mark state is returned and both flags are cleared in one step.
bool sym_limit_take() {
  bool was = limit_marked || depth_marked;
  sym_limit_clear();
  return was;
}
std::optional<PyError> sym_limit_error() {
  std::optional<PyError> error;
  // Depth is reported ahead of the size limit when both are set, and both flags are cleared either
  // way.
  if (depth_marked) {
    error = py_err_too_deep();
  } else if (limit_marked) {
    error = py_err_int_limit();
  }
  sym_limit_clear();
  return error;
}

PyOrdering sym_cmp(const mpq_class& a, const mpq_class& b) {
  int c = cmp(a, b);
  return c < 0 ? PyOrdering::Less : c > 0 ? PyOrdering::Greater : PyOrdering::Equal;
}
