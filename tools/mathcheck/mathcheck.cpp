// mathcheck: evaluates one of the runtime's double routines on a stream of arguments, for the
// differential comparison with CPython's math module and mpmath (mathcheck.py).
//
//   mathcheck NAME < arguments > results
//
// Arguments and results are little-endian binary doubles: one argument per call (two for pow and
// hypot), one result per call. A gamma or lgamma domain failure is written as the NaN with bits
// 0x7ff8dead00000001, a range failure as 0x7ff8dead00000002.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "pymath/routines.h"
#include "reference.h"

namespace {

constexpr std::uint64_t DOMAIN_BITS = 0x7ff8dead00000001;
constexpr std::uint64_t RANGE_BITS = 0x7ff8dead00000002;

double gamma_result(GammaOutcome g) {
  switch (g.kind) {
    case GammaOutcome::Kind::Domain:
      return std::bit_cast<double>(DOMAIN_BITS);
    case GammaOutcome::Kind::Range:
      return std::bit_cast<double>(RANGE_BITS);
    default:
      return g.value;
  }
}

double hypot2(double a, double b) {
  double v[2] = {std::fabs(a), std::fabs(b)};
  double max = 0.0;
  bool found_nan = false;
  for (double x : v) {
    found_nan |= std::isnan(x);
    if (x > max) max = x;
  }
  return math_vector_norm(v, max, found_nan);
}

using Unary = double (*)(double);
using Binary = double (*)(double, double);

struct Routine {
  std::string_view name;
  Unary unary;
  Binary binary;
};

const Routine ROUTINES[] = {
    {"exp", math_exp, nullptr},
    {"log", math_ln, nullptr},
    {"log2", math_log2, nullptr},
    {"log10", math_log10, nullptr},
    {"expm1", math_expm1, nullptr},
    {"log1p", math_log1p, nullptr},
    {"sinh", math_sinh, nullptr},
    {"cosh", math_cosh, nullptr},
    {"tanh", math_tanh, nullptr},
    {"sinpi", math_sinpi, nullptr},
    {"gamma", [](double x) { return gamma_result(math_gamma(x)); }, nullptr},
    {"lgamma", [](double x) { return gamma_result(math_lgamma(x)); }, nullptr},
    {"pow", nullptr, math_pow},
    {"hypot", nullptr, hypot2},
    // References for the builds CPython runs here (reference.cpp).
    {"log1p_fused", reference_log1p_fused, nullptr},
    {"hypot_py311", nullptr, reference_hypot_py311},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mathcheck NAME < arguments > results\n");
    return 2;
  }
  const Routine* routine = nullptr;
  for (const Routine& r : ROUTINES)
    if (r.name == argv[1]) routine = &r;
  if (!routine) {
    std::fprintf(stderr, "mathcheck: unknown routine %s\n", argv[1]);
    return 2;
  }
  std::size_t arity = routine->unary ? 1 : 2;
  std::vector<double> in(arity * 65536), out(65536);
  for (;;) {
    std::size_t n = std::fread(in.data(), sizeof(double) * arity, out.size(), stdin);
    if (n == 0) break;
    for (std::size_t i = 0; i < n; i++)
      out[i] = routine->unary ? routine->unary(in[i]) : routine->binary(in[2 * i], in[2 * i + 1]);
    if (std::fwrite(out.data(), sizeof(double), n, stdout) != n) return 1;
  }
  return std::ferror(stdin) ? 1 : 0;
}
