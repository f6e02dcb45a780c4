// Symbolic algebra: build and print (x + 1)**5 expanded, integrate a degree-10 polynomial in x,
// and evaluate a 50-node expression to a double.
#include <benchmark/benchmark.h>

#include "py/symbolic.h"
#include "pysym/sym.h"

namespace {

// Counts every node once: Add and Mul count themselves plus each item, Pow its base and exponent,
// Function its single argument; any other kind counts as a leaf.
std::size_t node_count(const Expr& e) {
  switch (e.kind()) {
    case SymKind::Add:
    case SymKind::Mul: {
      std::size_t n = 1;
      for (const Expr& t : e.items()) n += node_count(t);
      return n;
    }
    case SymKind::Pow:
      return 1 + node_count(e.base()) + node_count(e.exponent());
    case SymKind::Function:
      return 1 + node_count(e.arg());
    default:
      return 1;
  }
}

// An exact rational n/d as an expression; d defaults to 1 for integers.
Expr q(long n, long d = 1) { return sym_rational(mpq_class(n, d)); }

// The symbol, the power and the expansion are all rebuilt each iteration, so the time includes
// construction, sym_expand and sym_repr.
void BM_ExpandPrint(benchmark::State& state) {
  for (auto _ : state) {
    Expr x = sym_symbol("x");
    Expr e = sym_expand(sym_pow(sym_add2(x, q(1)), q(5)));
    std::string text = sym_repr(e);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_ExpandPrint);

// sum_{k=0}^{10} (k + 1)/(k + 2) * x**k, built once.
Expr degree10() {
  Expr x = sym_symbol("x");
  std::vector<Expr> terms;
  // Coefficients run from 1/2 for x**0 to 11/12 for x**10.
  for (long k = 0; k <= 10; ++k) terms.push_back(sym_mul2(q(k + 1, k + 2), sym_pow(x, q(k))));
  return sym_add(std::move(terms));
}

void BM_IntegrateDegree10(benchmark::State& state) {
  // Built before the loop, so only sym_integrate is timed.
  Expr p = degree10();
  for (auto _ : state) {
    auto r = sym_integrate(p, "x");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_IntegrateDegree10);

// 6 terms k*exp(1/k)*sin(k/7), then sqrt(pi)*log(3), cos(2/3)**2 and 3*2**(1/3): 50 nodes.
Expr fifty_nodes() {
  // The node total depends on how sym_mul and sym_add fold these terms; the label at 626 reports
  // the count of the tree actually built.
  std::vector<Expr> terms;
  for (long k = 1; k <= 6; ++k) {
    terms.push_back(sym_mul({q(k), sym_apply_func(ExprFunc::Exp, q(1, k)), sym_apply_func(ExprFunc::Sin, q(k, 7))}));
  }
  terms.push_back(sym_mul2(sym_pow(sym_pi(), q(1, 2)), sym_apply_func(ExprFunc::Log, q(3))));
  terms.push_back(sym_pow(sym_apply_func(ExprFunc::Cos, q(2, 3)), q(2)));
  terms.push_back(sym_mul2(q(3), sym_pow(q(2), q(1, 3))));
  return sym_add(std::move(terms));
}

void BM_EvaluateFiftyNodes(benchmark::State& state) {
  Expr e = fifty_nodes();
  state.SetLabel(std::to_string(node_count(e)) + " nodes");
  for (auto _ : state) {
    // Evaluated with a default-constructed SymLookup on each iteration.
    auto v = sym_to_f64(e, SymLookup());
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_EvaluateFiftyNodes);

}  // namespace
