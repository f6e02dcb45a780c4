// Random expression trees of the pack's grammar, decoded from the bytes, through every evaluator
// and analysis and through the value search: no crash, no hang, the bounded evaluation gives the
// evaluator's own value with a bound that is never negative, and a value called certain is finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "expr/eval.h"

namespace {

// A cursor over the fuzz input, read front to back. Once at reaches size, next answers 0, so a
// spent input keeps decoding as zeros instead of failing.
struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint8_t next() { return at < size ? data[at++] : 0; }
  // A byte below 16 picks from the table. A byte from 16 to 31 takes the next eight bytes as a
  // big-endian bit pattern, which can be any double, NaN and infinities included. Any higher byte
  // b maps to (b - 144) / 8, e.g. 152 gives 1.0 and 255 gives 13.875.
  double number() {
    static const double table[] = {0.0,
                                   1.0,
                                   -1.0,
                                   2.0,
                                   -2.0,
                                   0.5,
                                   3.0,
                                   1e-3,
                                   1e3,
                                   1e300,
                                   -1e300,
                                   1e-310,
                                   0.36787944117144233,
                                   -0.36787944117144233,
                                   1e-16,
                                   1.0 + 1e-15};
    std::uint8_t b = next();
    if (b < 16) return table[b];
    if (b < 32) {
      double d;
      std::uint64_t bits = 0;
      for (int i = 0; i < 8; ++i) bits = (bits << 8) | next();
      __builtin_memcpy(&d, &bits, 8);
      return d;
    }
    return (static_cast<double>(b) - 144.0) / 8.0;
  }
};

// True when any Pow in the tree has a Ratio exponent whose y is 3.0. Such trees skip the exact
// value match against the bounded evaluation.
bool one_third(const ExprNode& n) {
  if (n.kind == ExprKind::Pow && n.exponent().kind == ExprKind::Ratio && n.exponent().y == 3.0) return true;
  for (const ExprNode& c : n.args)
    if (one_third(c)) return true;
  return false;
}

// Builds one node per op byte. op % 9 chooses number, ratio, complex, symbol, Add, Mul or Pow, and
// 7 or 8 gives a one-argument call. At depth 0 the op is cut to 0..3, so only leaves appear there,
// and decode(in, 6) yields at most seven levels.
ExprNode decode(Bytes& in, int depth) {
  std::uint8_t op = in.next();
  if (depth == 0) op %= 4;
  switch (op % 9) {
    case 0:
      return ExprNode::num(in.number());
    case 1: {
      // p is the byte read as signed, -128..127, and q takes 0..7, zero included.
      double p = static_cast<double>(static_cast<std::int8_t>(in.next()));
      double q = static_cast<double>(in.next() % 8);
      return ExprNode::ratio(p, q);
    }
    case 2:
      return ExprNode::complex(in.number(), in.number());
    case 3:
      return ExprNode::sym((in.next() & 1) ? "x" : "y");
    case 4:
    case 5: {
      std::vector<ExprNode> kids;
      // Zero to three children, so empty Add and Mul nodes are produced too.
      int n = in.next() % 4;
      for (int i = 0; i < n; ++i) kids.push_back(decode(in, depth - 1));
      return op % 9 == 4 ? ExprNode::add(std::move(kids)) : ExprNode::mul(std::move(kids));
    }
    case 6: {
      ExprNode base = decode(in, depth - 1);
      return ExprNode::pow(std::move(base), decode(in, depth - 1));
    }
    default: {
      // The byte modulo 16 is cast straight to NodeFunc.
      NodeFunc f = static_cast<NodeFunc>(in.next() % 16);
      std::vector<ExprNode> args;
      args.push_back(decode(in, depth - 1));
      return ExprNode::call(f, std::move(args));
    }
  }
}

// Equal values or two NaNs; 0.0 and -0.0 count as the same because they compare equal.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in{data, size};
  // Bytes are taken in order: x's number, a byte, then y's number only when that byte is odd, then
  // the tree. A sym "y" may therefore be unbound, and both evaluators must then fail alike.
  ExprEnv env;
  env.set("x", in.number());
  if (in.next() & 1) env.set("y", in.number());
  ExprNode node = decode(in, 6);

  ExprValue v = expr_eval(node, env);
  ExprBounded b = expr_eval_bounded(node, env);
  // Both evaluators must agree on success. On failure, the check below also needs their error
  // texts to be identical.
  if (v.ok() != b.ok()) std::abort();
  if (v.ok() && !one_third(node)) {
    if (!same(v.value->re, b.value->re) || !same(v.value->im, b.value->im)) std::abort();
  }
  if (b.ok() && b.value->err < 0.0) std::abort();
  if (!v.ok() && v.error != b.error) std::abort();
  // A value called certain must come out of the bounded evaluation with a finite value and a
  // finite bound.
  if (expr_value_certain(node, env)) {
    if (!b.ok() || !std::isfinite(b.value->re) || !std::isfinite(b.value->err)) std::abort();
  }
  (void)expr_exponent_certain(node, env);
  (void)expr_log10_abs(node, env);
  (void)expr_log10_estimate(node, env);
  // The analyses above are only run for crashes; a sign, when given, must be exactly 1 or -1.
  std::optional<int> s = expr_sign(node, env);
  if (s && *s != 1 && *s != -1) std::abort();

  // The tree as the only form of a target t, with t - tree as the residual.
  Relation r;
  r.key = "fuzz";
  r.name = "Fuzz";
  RelationSymbol t;
  t.name = "t";
  t.kind = "length";
  // This byte follows the decoded tree, so a spent input gives 0 here and the sign "any".
  t.sign = (in.next() & 1) ? "positive" : "any";
  r.symbols.push_back(t);
  RelationForm form;
  form.form = node;
  r.forms["t"].push_back(form);
  r.residual_terms.push_back(ExprNode::sym("t"));
  r.residual_terms.push_back(ExprNode::mul({ExprNode::num(-1.0), node}));
  r.dimensions_consistent = true;
  // Solving the relation for t must, when it succeeds, give a finite value with a non-negative
  // error.
  CheckResult c = check_constraints(r, "t", env);
  if (c.ok()) {
    if (!std::isfinite(c.value->value)) std::abort();
    if (c.value->err < 0.0) std::abort();
  }
  return 0;
}
