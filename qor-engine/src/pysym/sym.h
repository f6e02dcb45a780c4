// The symbolic kernel: immutable expression nodes in canonical form over exact rationals, their
// printer and numeric evaluators, polynomials in one generator, substitution, expansion and
// integration. It knows nothing of the runtime's values: it reports failures with the runtime's
// error types and uses its rational conversions (pycore/error.h, pycore/rational.h), and the runtime
// reaches it through its own glue (py/symbolic.h).
//
// [SECTION] Expression nodes
// [SECTION] Canonical order, equality, symbols
// [SECTION] Sums, products, powers, functions
// [SECTION] Size limits
// [SECTION] Printer
// [SECTION] Numeric evaluation
// [SECTION] Coefficient lists
// [SECTION] Substitution, expansion, integration
// [SECTION] Polynomials
//
// Every builder takes its inputs by value, returns one canonical Expr and never fails: complex
// infinity and NaN are values, and where no exact simplification exists the node stays
// unevaluated. Nodes are reference counted with plain counters: an Expr lives on one thread, like
// the Value that holds it.
#pragma once

#include <gmpxx.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pycore/error.h"

// [SECTION] Expression nodes

// The ten variants in canonical order: the index is the first key of sym_order.
enum class SymKind : std::uint8_t { Rational, Pi, E, Symbol, Add, Mul, Pow, Function, ComplexInfinity, NaN };

// The elementary functions, in order: the value is the second key of sym_order for functions.
enum class ExprFunc : std::uint8_t {
  Sin,
  Cos,
  Tan,
  Sec,
  Csc,
  Cot,
  Asin,
  Acos,
  Atan,
  Sinh,
  Cosh,
  Tanh,
  Exp,
  Log,
  Abs,
};
inline constexpr int EXPR_FUNC_COUNT = 15;

// "sin", "cos", ..., "exp", "log", "Abs".
const char* sym_func_name(ExprFunc f);

// The node header; the variant's payload follows in a record chosen by kind (expr.cpp). Shared
// constants (small integers, pi, E, zoo, nan) are immortal: their count is never written, so
// every thread may hold them.
struct SymNode {
  static constexpr std::uint32_t IMMORTAL = 0xFFFFFFFFu;
  std::uint32_t refs = 1;
  SymKind kind;
  ExprFunc func = ExprFunc::Sin;
  std::uint16_t height = 1;  // levels from this node down to its deepest leaf (a leaf is 1)
  explicit SymNode(SymKind k) : kind(k) {}
};

// Frees a node whose last handle went.
void sym_node_free(SymNode* n) noexcept;

// A shared handle to an immutable node. The default handle is empty and only a placeholder
// (moved-from values and error results); every accessor needs a node.
struct Expr {
 public:
  Expr() noexcept = default;
  explicit Expr(SymNode* adopted) noexcept : n_(adopted) {}
  Expr(const Expr& o) noexcept : n_(o.n_) { retain(n_); }
  Expr(Expr&& o) noexcept : n_(o.n_) { o.n_ = nullptr; }
  Expr& operator=(const Expr& o) noexcept {
    retain(o.n_);
    release(n_);
    n_ = o.n_;
    return *this;
  }
  Expr& operator=(Expr&& o) noexcept {
    if (this != &o) {
      release(n_);
      n_ = o.n_;
      o.n_ = nullptr;
    }
    return *this;
  }
  ~Expr() { release(n_); }

  bool empty() const noexcept { return n_ == nullptr; }
  SymKind kind() const noexcept { return n_->kind; }
  bool is(SymKind k) const noexcept { return n_->kind == k; }
  bool same(const Expr& o) const noexcept { return n_ == o.n_; }
  // The node's identity, and whether more than this handle holds it (shared constants always).
  const void* node() const noexcept { return n_; }
  bool shared() const noexcept { return n_->refs > 1; }
  // The levels from this node down to its deepest leaf; a leaf is 1.
  int height() const noexcept { return n_->height; }

  const mpq_class& rational() const noexcept;          // Rational
  std::string_view name() const noexcept;              // Symbol
  const std::vector<Expr>& items() const noexcept;     // Add terms, Mul factors
  const Expr& base() const noexcept;                   // Pow
  const Expr& exponent() const noexcept;               // Pow
  ExprFunc func() const noexcept { return n_->func; }  // Function
  const Expr& arg() const noexcept;                    // Function

 private:
  SymNode* n_ = nullptr;
  static void retain(SymNode* n) noexcept {
    if (n && n->refs != SymNode::IMMORTAL) ++n->refs;
  }
  static void release(SymNode* n) noexcept {
    if (n && n->refs != SymNode::IMMORTAL && --n->refs == 0) sym_node_free(n);
  }
};

// Leaf constructors.
Expr sym_rational(mpq_class q);  // q must be canonical (lowest terms, positive denominator)
Expr sym_integer(long v);
Expr sym_integer(const mpz_class& v);
Expr sym_pi();
Expr sym_e();
Expr sym_symbol(std::string_view name);
Expr sym_zoo();
Expr sym_nan();

// Raw nodes, built as given without any simplification; only the builders use them.
Expr sym_raw_add(std::vector<Expr> terms);
Expr sym_raw_mul(std::vector<Expr> factors);
Expr sym_raw_pow(Expr base, Expr exponent);
Expr sym_raw_func(ExprFunc f, Expr arg);

// Tests on rationals, by value.
bool sym_is_rational(const Expr& e, long v);
bool sym_is_zero(const Expr& e);
bool sym_is_integer(const Expr& e);  // a Rational with denominator 1

// [SECTION] Canonical order, equality, symbols

// The canonical total order: negative, zero or positive.
int sym_order(const Expr& a, const Expr& b);
// The nodes that sym_order has visited on this thread so far: a meter of the work of sorting and
// collecting, read before and after a piece of work.
std::uint64_t sym_order_steps();
struct SymOrderLess {
  bool operator()(const Expr& a, const Expr& b) const { return sym_order(a, b) < 0; }
};
// A short list kept inline up to N elements (the temporaries of sums and products).
template <class T, std::size_t N>
class SymSmallVec {
 public:
  SymSmallVec() noexcept = default;
  SymSmallVec(const SymSmallVec&) = delete;
  SymSmallVec& operator=(const SymSmallVec&) = delete;
  ~SymSmallVec() {
    for (std::size_t i = 0; i < size_; ++i) data_[i].~T();
    if (data_ != inline_data()) ::operator delete(data_);
  }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  T& operator[](std::size_t i) noexcept { return data_[i]; }
  const T& operator[](std::size_t i) const noexcept { return data_[i]; }
  T* begin() noexcept { return data_; }
  T* end() noexcept { return data_ + size_; }
  T& front() noexcept { return data_[0]; }
  template <class... A>
  T& emplace_back(A&&... a) {
    if (size_ == cap_) grow();
    T* p = new (data_ + size_) T(std::forward<A>(a)...);
    ++size_;
    return *p;
  }
  void push_back(T x) { emplace_back(std::move(x)); }

 private:
  alignas(T) unsigned char buf_[N * sizeof(T)];
  T* data_ = inline_data();
  std::size_t size_ = 0, cap_ = N;
  T* inline_data() noexcept { return reinterpret_cast<T*>(buf_); }
  void grow() {
    std::size_t cap = cap_ * 2;
    T* fresh = static_cast<T*>(::operator new(cap * sizeof(T)));
    for (std::size_t i = 0; i < size_; ++i) {
      new (fresh + i) T(std::move(data_[i]));
      data_[i].~T();
    }
    if (data_ != inline_data()) ::operator delete(data_);
    data_ = fresh;
    cap_ = cap;
  }
};

// Stable sort under `less`: insertion sort for the short lists of sums and products (no buffer to
// allocate), std::stable_sort beyond.
template <class V, class Less>
void sym_stable_sort(V& v, Less less) {
  if (v.size() > 24) {
    std::stable_sort(v.begin(), v.end(), less);
    return;
  }
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (!less(v[i], v[i - 1])) continue;
    auto x = std::move(v[i]);
    std::size_t j = i;
    do {
      v[j] = std::move(v[j - 1]);
      --j;
    } while (j > 0 && less(x, v[j - 1]));
    v[j] = std::move(x);
  }
}

// Structural equality; NaN equals NaN.
bool sym_eq(const Expr& a, const Expr& b);
// A copy that shares every child.
Expr sym_clone(const Expr& e);
// The distinct symbol names of e in order of first occurrence (views into e's nodes).
std::vector<std::string_view> sym_symbols(const Expr& e);
bool sym_has_symbol(const Expr& e, std::string_view name);
// The most bits of any numerator or denominator in e.
std::uint64_t sym_rational_bits(const Expr& e);

// [SECTION] Sums, products, powers, functions

Expr sym_add(std::vector<Expr> terms);
// The canonical sum of n terms, which it moves from.
Expr sym_add_n(Expr* terms, std::size_t n);
Expr sym_add2(Expr a, Expr b);
Expr sym_sub(Expr a, Expr b);
// (coefficient, rest): 3*x gives (3, x), 7 gives (7, 1), pi gives (1, pi).
std::pair<mpq_class, Expr> sym_split_coeff(const Expr& term);
// The term coefficient*rest.
Expr sym_scale(mpq_class coefficient, Expr rest);

Expr sym_mul(std::vector<Expr> factors);
// The canonical product of n factors, which it moves from.
Expr sym_mul_n(Expr* factors, std::size_t n);
Expr sym_mul2(Expr a, Expr b);
Expr sym_div(Expr a, Expr b);
Expr sym_neg(Expr x);

Expr sym_pow(Expr base, Expr exponent);
// The exact value of a rational to a rational power; none when there is none.
std::optional<Expr> sym_rational_pow(const mpq_class& base, const mpq_class& exponent);
// n = outside**degree * inside, with the perfect degree-th powers found moved outside.
std::pair<mpz_class, mpz_class> sym_split_perfect_power(const mpz_class& n, std::uint32_t degree);

Expr sym_apply_func(ExprFunc f, Expr arg);
// The exact value of sin(k*pi) from the table of sines; none when the table has none.
std::optional<Expr> sym_sin_pi(const mpq_class& k);
bool sym_looks_negative(const Expr& e);
// -e when e reads as negative, none otherwise.
std::optional<Expr> sym_extract_minus(const Expr& e);

// [SECTION] Size limits
//
// Exact arithmetic that would need an integer past the runtime's size limit does not happen: the
// builder leaves the plain power and marks this thread's limit flag, and the operator layer turns
// the mark into Unsupported "an integer beyond 64 bits" before any value leaves the kernel.

// The largest exact integer power, in bits of magnitude.
inline constexpr std::uint64_t SYM_MAX_POW_BITS = MAX_BIG_BITS;
// The largest integer that the perfect-power search takes apart, in bits.
inline constexpr std::uint64_t SYM_MAX_ROOT_BITS = 65536;
// The most factors that one expansion takes into its pairwise products, in all (2**21). Multiplying
// two sums out builds the product of every term of one with every term of the other before like
// terms are collected, and each product holds the factors of both its terms (a term that is no
// product counts one), so this bounds the memory and the time of an expansion: some 150 MB and a
// second at most. Readable results stay below it: (x + y + z)**64 takes about 670,000 factors
// (2,145 terms), (a + b + c + d + e)**20 about 1,270,000 (10,626 terms), the product of two
// 500-term sums of the form c*x about 1,000,000. An expansion that would pass it stops and marks
// the limit.
inline constexpr std::uint64_t SYM_MAX_EXPAND_FACTORS = std::uint64_t{1} << 21;
// A coefficient list (sym_poly_coeffs) is bounded the same way: the handles that its products of
// two polynomials in the generator take in count against SYM_MAX_EXPAND_FACTORS, and the nodes
// that collecting those products compares (sym_order_steps) against SYM_MAX_COEFF_STEPS (2**28,
// about a second). Its entries are not multiplied out, so the products of a power's repeated
// multiplication nest ever deeper. Rational entries count for neither: their numbers are bounded
// by SYM_MAX_POW_BITS. (y + z + x)**100 takes about 30,000,000 steps; a list that passes either
// bound is absent, with the limit marked.
inline constexpr std::uint64_t SYM_MAX_COEFF_STEPS = std::uint64_t{1} << 28;

// Nesting: a node may stand at most PY_MAX_DEPTH levels above its deepest leaf. A builder whose
// node would stand higher still builds it but marks this thread's depth flag, which the operator
// layer turns into Unsupported "value nested too deeply" before any value leaves the kernel. So no
// expression that a value holds is deeper than the limit, and every walk over an expression (the
// printer, the evaluators, coefficient lists, substitution, expansion) recurses within a few times
// the limit.

// The size flag (an integer past the size limit) and the depth flag.
void sym_limit_mark();
void sym_depth_mark();
// Whether either flag is set.
bool sym_limit_marked();
// Clears both flags.
void sym_limit_clear();
// Answers whether either flag was set and clears both.
bool sym_limit_take();
// The error of the flags set since they were last cleared, the depth's Unsupported "value nested
// too deeply" before the size's Unsupported "an integer beyond 64 bits", or nothing; clears both.
std::optional<PyError> sym_limit_error();

// [SECTION] Printer

std::string sym_repr(const Expr& e);
mpq_class sym_print_degree(const Expr& e);

// [SECTION] Numeric evaluation

// A symbol's value, or none; an empty lookup has no value for any symbol.
using SymLookup = std::function<std::optional<double>(std::string_view name)>;

// Why sym_evalf found no value: a pole (zero to a negative power, a cosecant or cotangent where
// the sine is exactly zero), no value (a symbol without one, complex infinity, NaN) or a complex
// value (an inverse sine or cosine beyond -1..1, the logarithm of a negative number, a negative
// base to a fractional power).
enum class EvalfError : std::uint8_t { DivideByZero, NoValue, ComplexResult };

struct EvalfResult {
  double value = 0.0;
  std::optional<EvalfError> error;
  bool ok() const { return !error; }
};

// The value in doubles for float() and JSON: real, and finite except the result of an integer
// power; nothing otherwise (a symbol without a value, complex infinity, NaN, a pole, a complex
// value, an integer exponent beyond 32 bits, a value that is not finite).
std::optional<double> sym_to_f64(const Expr& e, const SymLookup& lookup);
// The value in doubles for evalf(): infinities pass; the failures above are told apart.
EvalfResult sym_evalf(const Expr& e, const SymLookup& lookup);

// [SECTION] Coefficient lists
//
// Entry k is the coefficient of gen**k, an Expr free of gen; never empty, not trimmed.

std::optional<std::vector<Expr>> sym_poly_coeffs(const Expr& e, std::string_view gen);

// [SECTION] Substitution, expansion, integration

Expr sym_subs(const Expr& e, std::string_view var, const Expr& replacement);
// The expansion, or, when multiplying out would take more than SYM_MAX_EXPAND_FACTORS factors into
// products, a partly expanded equal expression with the limit marked.
Expr sym_expand(const Expr& e);
// a*b with their sums multiplied out, under the same bound as one expansion.
Expr sym_distribute(const Expr& a, const Expr& b);
// An antiderivative without a constant; Unsupported "integrate of a non-polynomial" outside the
// rules, or the size limit's Unsupported "an integer beyond 64 bits" (with the limit marked) when
// the expansion of e stops at its bound.
PyOr<Expr> sym_integrate(const Expr& e, std::string_view var);
Expr sym_integrate_poly(const std::vector<Expr>& coeffs, std::string_view var);

// [SECTION] Polynomials

// A polynomial in one generator with exact rational coefficients in ascending powers; the last
// coefficient is never zero and no coefficients is the zero polynomial.
struct Poly {
  std::vector<mpq_class> coeffs;
  std::shared_ptr<const std::string> gen;  // the generator's name
  // The coefficients as expressions, ascending, for coefficients that are not all rational;
  // absent in every record the kernel builds.
  std::shared_ptr<const std::vector<Expr>> expr_coeffs;
};

// The square-free decomposition: the content and the factors with their multiplicities.
struct SqfList {
  mpq_class content;
  std::vector<std::pair<Poly, std::uint32_t>> factors;
};

using PolyCoeffs = std::vector<mpq_class>;

void poly_strip(PolyCoeffs& c);
Poly poly_new(PolyCoeffs coeffs, std::shared_ptr<const std::string> gen);  // strips
Poly poly_add(const Poly& a, const PolyCoeffs& b);
Poly poly_neg(const Poly& a);
Poly poly_mul(const Poly& a, const PolyCoeffs& b);
Poly poly_pow(const Poly& a, std::uint32_t n);
std::pair<Poly, Poly> poly_divmod(const Poly& a, const PolyCoeffs& b);
Poly poly_gcd(const Poly& a, const Poly& c);
Poly poly_monic(const Poly& a);
Poly poly_diff(const Poly& a);
Poly poly_integrate(const Poly& a);
std::vector<mpq_class> poly_all_coeffs(const Poly& a);
Poly poly_sqf_part(const Poly& a);
SqfList poly_sqf_list(const Poly& a);
Expr poly_as_expr(const Poly& a);

// The numeric order of two exact rationals (Less, Equal or Greater). Never fails.
PyOrdering sym_cmp(const mpq_class& a, const mpq_class& b);
