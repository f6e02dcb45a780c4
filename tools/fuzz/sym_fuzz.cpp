// Symbolic algebra from arbitrary bytes: a small stack machine builds Expr and Poly values through
// the runtime's operators, methods and conversions; every result is either a value or a runtime
// error, and every expression built keeps the canonical-form invariants.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine_data.h"
#include "json.h"
#include "panic.h"
#include "py/compare.h"
#include "py/methods.h"
#include "py/numeric.h"
#include "py/symbolic.h"
#include "py/text.h"
#include "pysym/sym.h"

namespace {

class Bytes {
 public:
  Bytes(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}
  bool done() const { return i_ >= n_; }
  std::uint8_t next() { return i_ < n_ ? d_[i_++] : 0; }

 private:
  const std::uint8_t* d_;
  std::size_t n_, i_ = 0;
};

std::size_t nodes(const Expr& e, std::size_t limit) {
  std::size_t n = 1;
  switch (e.kind()) {
    case SymKind::Add:
    case SymKind::Mul:
      for (const Expr& t : e.items()) {
        n += nodes(t, limit);
        if (n > limit) return n;
      }
      return n;
    case SymKind::Pow:
      return n + nodes(e.base(), limit) + nodes(e.exponent(), limit);
    case SymKind::Function:
      return n + nodes(e.arg(), limit);
    default:
      return n;
  }
}

// A rough count of the terms that multiplying out every whole power would make (saturating).
// Expansion goes into the bases of the powers it leaves (reciprocals, roots) and into function
// arguments, so those weigh what their insides weigh.
double expansion_weight(const Expr& e) {
  switch (e.kind()) {
    case SymKind::Add: {
      double w = 0;
      for (const Expr& t : e.items()) w += expansion_weight(t);
      return std::min(w, 1e9);
    }
    case SymKind::Mul: {
      double w = 1;
      for (const Expr& t : e.items()) w *= expansion_weight(t);
      return std::min(w, 1e9);
    }
    case SymKind::Pow:
      if (sym_is_integer(e.exponent()) && mpz_cmp_ui(e.exponent().rational().get_num_mpz_t(), 1) > 0) {
        // The terms that n successive products of a sum of w terms make along the way: the
        // monomials of its powers 1 to n, C(n + w, w) - 1 (a power's conversion to a coefficient
        // list makes all of them, up to the 512th power).
        double w = expansion_weight(e.base());
        double n = std::min(1e6, mpz_get_d(e.exponent().rational().get_num_mpz_t()));
        return std::min(1e9, std::exp(std::lgamma(n + w + 1) - std::lgamma(n + 1) - std::lgamma(w + 1)) - 1);
      }
      return expansion_weight(e.base());
    case SymKind::Function:
      return expansion_weight(e.arg());
    default:
      return 1;
  }
}

// Expansion, integration and conversions to polynomials multiply powers out: kept to light work.
bool light(const Value& v) { return !v.is(ValueKind::Expr) || expansion_weight(v.as<ExprBody>().e) <= 200; }

bool small_bound(const Value& v) {
  return !(v.is(ValueKind::Poly) || (v.is(ValueKind::Expr) && nodes(v.as<ExprBody>().e, 8) > 6));
}

void check(bool ok, const char* what, const Expr& e) {
  if (!ok) qor_panic(std::string("canonical form broken (") + what + "): " + sym_repr(e));
}

// The invariants every builder keeps.
void check_canonical(const Expr& e) {
  check(sym_order(e, e) == 0 && sym_eq(e, e), "order or equality not reflexive", e);
  switch (e.kind()) {
    case SymKind::Rational:
      check(e.rational().get_den() > 0, "denominator", e);
      return;
    case SymKind::Add: {
      const auto& t = e.items();
      check(t.size() >= 2, "sum of fewer than two terms", e);
      for (std::size_t i = 0; i < t.size(); ++i) {
        check(!t[i].is(SymKind::Add) && !t[i].is(SymKind::ComplexInfinity) && !t[i].is(SymKind::NaN), "term kind", e);
        check(!t[i].is(SymKind::Rational) || (i == 0 && !sym_is_zero(t[i])), "rational term", e);
        if (i) check(sym_order(t[i - 1], t[i]) < 0, "terms out of order", e);
        check_canonical(t[i]);
      }
      return;
    }
    case SymKind::Mul: {
      const auto& f = e.items();
      check(f.size() >= 2, "product of fewer than two factors", e);
      std::size_t first = f[0].is(SymKind::Rational) ? 1 : 0;
      if (first) check(!sym_is_rational(f[0], 1) && !sym_is_zero(f[0]), "coefficient", e);
      // The one unsorted form: two powers of integers that an exact root builds.
      bool root_pair = f.size() - first == 2 && f[first].is(SymKind::Pow) && f[first + 1].is(SymKind::Pow) &&
                       f[first].base().is(SymKind::Rational) && f[first + 1].base().is(SymKind::Rational);
      for (std::size_t i = 0; i < f.size(); ++i) {
        check(!f[i].is(SymKind::Mul) && !f[i].is(SymKind::ComplexInfinity) && !sym_is_zero(f[i]), "factor kind", e);
        if (i) check(!f[i].is(SymKind::Rational), "second rational factor", e);
        if (i > first && !root_pair) check(sym_order(f[i - 1], f[i]) <= 0, "factors out of order", e);
        check_canonical(f[i]);
      }
      return;
    }
    case SymKind::Pow:
      check(!sym_is_zero(e.exponent()) && !sym_is_rational(e.exponent(), 1), "trivial exponent", e);
      check(!e.base().is(SymKind::E) && !sym_is_rational(e.base(), 1), "trivial base", e);
      check_canonical(e.base());
      check_canonical(e.exponent());
      return;
    case SymKind::Function:
      check_canonical(e.arg());
      return;
    default:
      return;
  }
}

void check_value(const Value& v) {
  if (v.is(ValueKind::Expr)) {
    const Expr& e = v.as<ExprBody>().e;
    if (nodes(e, 5000) <= 5000) check_canonical(e);
    if (!py_eq(v, v)) qor_panic("an expression is not equal to itself: " + py_repr(v));
  } else if (v.is(ValueKind::Poly)) {
    const Poly& p = v.as<PolyBody>().p;
    if (!p.coeffs.empty() && sgn(p.coeffs.back()) == 0) qor_panic("polynomial with a trailing zero");
    // Its expression reads back (powers of the generator up to 512 read as polynomials).
    if (p.coeffs.size() <= 513) {
      auto back = poly_from_value(p.gen, sym_value_new(poly_as_expr(p)));
      if (!back || back->coeffs != p.coeffs) qor_panic("polynomial does not read back: " + py_repr(v));
    }
  }
}

Value small_int(Bytes& b) { return Value::from_int(static_cast<int>(b.next()) - 128); }

Value fraction(Bytes& b) {
  long n = static_cast<long>(b.next()) - 128, d = static_cast<long>(b.next() % 64) + 1;
  mpq_class q(n, d);
  q.canonicalize();
  return py_fraction_new(std::move(q));
}

const char* const POLY_METHODS[] = {"monic", "degree", "as_expr", "sqf_part", "sqf_list", "integrate", "all_coeffs"};
const char* const BINARY[] = {"+", "-", "*", "/", "**"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes b(data, size);
  std::vector<Value> stack;
  const Value x = sym_value_new(sym_symbol("x")), y = sym_value_new(sym_symbol("y"));
  auto pop = [&]() {
    Value v = stack.back();
    stack.pop_back();
    return v;
  };
  auto push = [&](PyResult r) {
    if (!r.ok()) return;
    check_value(r.value());
    // Keep runs quick: no large trees, no polynomials of high degree (a polynomial power is n
    // successive products), no numbers of thousands of bits (the exact limits have been met).
    if (r.value().is(ValueKind::Expr) && (nodes(r.value().as<ExprBody>().e, 400) > 400 || !light(r.value()))) return;
    if (r.value().is(ValueKind::Poly)) {
      const Poly& p = r.value().as<PolyBody>().p;
      if (p.coeffs.size() > 17) return;
      for (const mpq_class& c : p.coeffs) {
        if (mpz_sizeinbase(c.get_num_mpz_t(), 2) + mpz_sizeinbase(c.get_den_mpz_t(), 2) > 1024) return;
      }
    }
    if (r.value().is(ValueKind::Expr) && sym_rational_bits(r.value().as<ExprBody>().e) > 1024) return;
    stack.push_back(r.take());
  };
  while (!b.done() && stack.size() < 64) {
    std::uint8_t op = b.next() % 24;
    if (op < 8) {
      const Value leaves[] = {x,
                              y,
                              small_int(b),
                              fraction(b),
                              sym_value_new(sym_pi()),
                              sym_value_new(sym_e()),
                              Value::from_float(static_cast<double>(b.next()) / 8.0),
                              x};
      push(leaves[op]);
      continue;
    }
    if (stack.empty()) continue;
    switch (op) {
      case 8: {  // a binary operator on the top two
        if (stack.size() < 2) break;
        Value rhs = pop(), lhs = pop();
        const char* o = BINARY[b.next() % 5];
        if (LayerResult r = sym_binop(lhs, rhs, o)) push(std::move(*r));
        break;
      }
      case 9: {  // a power with a small exponent
        Value base = pop();
        if (LayerResult r = sym_binop(base, Value::from_int(static_cast<int>(b.next() % 9) - 3), "**")) {
          push(std::move(*r));
        }
        break;
      }
      case 10: {  // a root or a small rational power
        Value base = pop();
        mpq_class e(static_cast<long>(b.next() % 11) - 5, static_cast<long>(b.next() % 4) + 1);
        e.canonicalize();
        if (LayerResult r = sym_binop(base, py_fraction_new(std::move(e)), "**")) push(std::move(*r));
        break;
      }
      case 11: {  // an exponent past every exact limit
        Value base = pop();
        if (base.is(ValueKind::Poly)) break;
        mpz_class e = mpz_class(1) << (b.next() % 70);
        if (LayerResult r = sym_binop(base, py_int_from_big(e + 1), "**")) push(std::move(*r));
        break;
      }
      case 12:
        push(py_neg(pop()));
        break;
      case 13: {  // an elementary function
        auto e = sym_as_expr(pop());
        if (!e.ok()) break;
        sym_limit_clear();
        Expr r = sym_apply_func(static_cast<ExprFunc>(b.next() % EXPR_FUNC_COUNT), e.take());
        if (!sym_limit_take()) push(sym_value_new(std::move(r)));
        break;
      }
      case 14:
        push(call_method(pop(), "expand", {}));
        break;
      case 15:
        push(call_method(pop(), "integrate", std::vector<Value>{b.next() & 1 ? x : y}));
        break;
      case 16: {  // a definite integral
        if (stack.size() < 3) break;
        Value hi = pop(), lo = pop(), f = pop();
        if (!small_bound(lo) || !small_bound(hi)) break;  // the bounds are substituted, then expanded
        push(call_method(f, "integrate", std::vector<Value>{py_tuple_new({x, lo, hi})}));
        break;
      }
      case 17:
        (void)call_method(stack.back(), "evalf", {});
        (void)py_to_float(stack.back());
        (void)json_write(value_to_json(stack.back()));
        break;
      case 18: {  // substitution of the top for x in the one below
        if (stack.size() < 2) break;
        auto r = sym_as_expr(pop());
        auto e = sym_as_expr(pop());
        if (!r.ok() || !e.ok()) break;
        sym_limit_clear();
        Expr s = sym_subs(e.value(), "x", r.value());
        if (!sym_limit_take()) push(sym_value_new(std::move(s)));
        break;
      }
      case 19: {  // the polynomial in x, and one of its methods
        sym_limit_clear();
        auto p = poly_from_value(std::make_shared<const std::string>("x"), stack.back());
        if (sym_limit_take() || !p) break;
        Value pv = poly_value_new(std::move(*p));
        check_value(pv);
        PyResult r = call_method(pv, POLY_METHODS[b.next() % 7], {});
        if (r.ok() && (r.value().is(ValueKind::Poly) || r.value().is(ValueKind::Expr))) push(std::move(r));
        push(std::move(pv));
        break;
      }
      case 20:
        if (stack.size() >= 2) (void)py_eq(stack[stack.size() - 1], stack[stack.size() - 2]);
        (void)py_repr(stack.back());
        break;
      case 21:
        push(stack.back());
        break;
      case 22:
        if (stack.size() >= 2) std::swap(stack[stack.size() - 1], stack[stack.size() - 2]);
        break;
      default:
        stack.pop_back();
        break;
    }
  }
  return 0;
}
