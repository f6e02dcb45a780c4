// The formula layer: each operator is the runtime operation, with its kinds, operand order, work
// steps and failures.
#include "lib/formula.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "lib/answer.h"
#include "py/compare.h"
#include "py/containers.h"
#include "py/mathmodule.h"
#include "py/numeric.h"
#include "py/text.h"
#include "support/python_oracle.h"

namespace {

// Steps counted by the work budget while `f` runs.
template <class Fn>
std::uint64_t steps_of(Fn f) {
  // Difference of the shared step counter around f, so anything else counting inside f is
  // included.
  std::uint64_t before = work_budget().steps;
  f();
  return work_budget().steps - before;
}

// A value's repr, or "error <kind> <message>", so values and failures compare as one string.
std::string shown(const Num& x) {
  return x.ok() ? py_repr(x.value())
                : "error " + std::string(py_error_kind_name(x.error().kind)) + " " + x.error().message;
}

// The work budget limited to `n` more steps for one scope.
struct BudgetScope {
  // Saves the whole budget (steps, limit, exceeded) and restores it on exit, so steps counted
  // inside the scope are dropped afterwards too. The limit is relative: n more steps from now.
  WorkBudget saved = work_budget();
  explicit BudgetScope(std::uint64_t n) { work_budget().limit = work_budget().steps + n; }
  ~BudgetScope() { work_budget() = saved; }
};

// Kinds follow the runtime. Int arithmetic stays exact: 2**62 * 4 is 2**64, beyond int64, yet it
// prints exactly. Int / Int gives the rounded exact quotient as a float, and mixing with a float
// gives a float. Floor modulo takes the divisor's sign: -180.0 % 360.0 is 180.0, where fmod would
// give -180.0.
TEST(Formula, LiteralKindsAndResultKinds) {
  struct Case {
    const char* what;
    Num x;
    const char* repr;
  };
  Num big = I(4611686018427387904);  // 2**62
  Case cases[] = {
      {"int + int stays int", I(2) + 3, "5"},
      {"int * int grows exactly", big * 4, "18446744073709551616"},
      {"int / int is the rounded exact quotient", I(11) / 72, "0.1527777777777778"},
      {"int / int exact", I(110000) / 100, "1100.0"},
      {"int + float is float", 1 + F(0.5), "1.5"},
      {"C++ double literal is a Float", F(2.0) * 3, "6.0"},
      {"C++ int literal is an Int", I(7) - 10, "-3"},
      {"unary minus keeps Int", -I(500), "-500"},
      {"unary minus of 0.0", -F(0.0), "-0.0"},
      {"int ** int exact", pow(I(3), 40), "12157665459056928801"},
      {"float ** int", pow(F(1.5), 2), "2.25"},
      {"floor modulo", F(-180.0) % 360.0, "180.0"},
      {"math module", sqrt(I(16)), "4.0"},
      {"degrees", degrees(F(M_PI)), "180.0"},
      {"atan2 signed zero", atan2(-F(0.0), F(-1.0)), "-3.141592653589793"},
      {"hypot", hypot(I(3), I(4)), "5.0"},
      {"abs keeps Int", abs(I(-4)), "4"},
      {"float of int", to_float(I(3)), "3.0"},
      {"augmented add",
       [] {
         Num d = F(-90.0);
         d += 360.0;
         return d;
       }(),
       "270.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shown(c.x), c.repr);
  }
}

// 0.1 + 0.2 is 0.30000000000000004, so adding 0.3 gives 0.6000000000000001, while grouping on the
// right gives 0.6. 1e16 + 1 rounds back to 1e16, so the chain is 0.0, while subtracting first
// keeps the 1.
TEST(Formula, OperationsRunLeftToRightAsWritten) {
  // Left-associative chains and operand order change the last bits; the layer keeps them.
  EXPECT_EQ(shown(F(0.1) + 0.2 + 0.3), "0.6000000000000001");
  EXPECT_EQ(shown(F(0.1) + (F(0.2) + 0.3)), "0.6");
  EXPECT_EQ(shown(1 - F(1e-17) - 1), "0.0");
  EXPECT_EQ(shown(1 - (F(1e-17) + 1)), "0.0");
  EXPECT_EQ(shown(F(1e16) + 1 - F(1e16)), "0.0");
  EXPECT_EQ(shown(F(1e16) - F(1e16) + 1), "1.0");
}

// In the vapour-pressure line the counted operations are 6.112 *, 17.67 *, / and + (4). T < 1 is
// false, so T <= 2 runs too (2); T < 400 is true and stops the or (1); a false left stops the and
// (1). eq and is_none count nothing.
TEST(Formula, OneStepPerCountedOperation) {
  Num T = F(293.15);
  Num e;
  // Two additions/divisions/multiplications each count; exp, pow, unary minus and modulo do not.
  EXPECT_EQ(steps_of([&] { e = 6.112 * exp(17.67 * T / (T + 243.5)); }), 4u);
  EXPECT_EQ(steps_of([&] { e = pow(-T, 2) % 7.0; }), 0u);
  EXPECT_EQ(steps_of([&] { (void)test(T < 1 || T <= 2); }), 2u);
  EXPECT_EQ(steps_of([&] { (void)test(T < 400 || T <= 2); }), 1u);
  EXPECT_EQ(steps_of([&] { (void)test(T < 1 && T <= 2); }), 1u);
  EXPECT_EQ(steps_of([&] { (void)test(eq(T, 1) || is_none(T)); }), 0u);
}

// The C++ expressions are the script's, with pow where Python writes **, and the same
// left-to-right order: ((x * 11) / 72). Both sides print reprs, so any difference in the last bit
// fails.
TEST(Formula, MatchesTheSameFormulaInPython) {
  const char* script =
      "import math\n"
      "for T in (173.15, 233.15, 273.15, 293.15, 313.15):\n"
      "    print(repr(6.112 * math.exp(17.67 * (T - 273.15) / ((T - 273.15) + 243.5))))\n"
      "    print(repr(1 - (T / 288.0) ** (9.80665 / (287.04749097718457 * 0.0065)) * 11 / 72))\n";
  std::vector<std::string> want;
  ASSERT_EQ(python_run(script, "", [&](std::string_view line) { want.emplace_back(line); }), 0);
  std::vector<std::string> got;
  for (double t : {173.15, 233.15, 273.15, 293.15, 313.15}) {
    Num T = F(t);
    got.push_back(shown(6.112 * exp(17.67 * (T - 273.15) / ((T - 273.15) + 243.5))));
    got.push_back(shown(1 - pow(T / 288.0, F(9.80665) / (F(287.04749097718457) * 0.0065)) * 11 / 72));
  }
  EXPECT_EQ(got, want);
}

// A failed Num carries its first error through later operations unchanged. When both operands have
// failed, the left one's error wins, whatever order C++ evaluated them in. 0.0 / 0.0 is a zero
// division, not NaN, and a str times a float is a type error.
TEST(Formula, FirstFailureIsCarriedUnchanged) {
  struct Case {
    const char* what;
    Num x;
    PyError error;
  };
  Num zero = F(0.0);
  Case cases[] = {
      {"divide by zero", F(1.0) / zero, py_err_zero_division()},
      {"int zero divisor", I(1) / 0, py_err_zero_division()},
      {"0.0 / 0.0", zero / zero, py_err_zero_division()},
      {"passes through later steps", (F(1.0) / zero + 1) * 2 - sqrt(F(4.0)), py_err_zero_division()},
      {"math domain error", log(-F(1.0)) + 1, py_err_value("math domain error")},
      {"left failure before right", F(1.0) / zero + log(-F(1.0)), py_err_zero_division()},
      {"right failure when left is fine", F(1.0) + log(zero), py_err_value("math domain error")},
      {"overflow of a power", pow(F(10.0), 400.0), py_err_overflow()},
      {"kind error", S("a") * F(1.5), py_err_type("unsupported operand for *")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.x.ok());
    EXPECT_EQ(c.x.error(), c.error);
  }
}

TEST(Formula, ConditionsStopAtTheFirstDecidingComparison) {
  Num zero = F(0.0);
  // A Num holding a ZeroDivision failure; an answer of ZeroDivision shows the comparison actually
  // reached it.
  Num bad = F(1.0) / zero;  // a failed step
  struct Case {
    const char* what;
    PyOr<bool> got;
    const char* want;  // "true", "false" or the error kind
  };
  auto text = [](const PyOr<bool>& r) -> std::string {
    return r.ok() ? (r.value() ? "true" : "false") : py_error_kind_name(r.error().kind);
  };
  Num nan = F(NAN);
  // A false left side of && never surfaces a failing right side; a true left side does. NaN
  // compares false both ways. -0.0 equals Int 0. contains matches strings exactly, case included,
  // and an empty string is falsy.
  Case cases[] = {
      {"chain holds", test(0 <= F(0.03) && F(0.03) <= 0.06), "true"},
      {"inclusive bound", test(0 <= F(0.06) && F(0.06) <= 0.06), "true"},
      {"strict bound", test(0 < F(0.0) && F(0.0) <= 0.06), "false"},
      {"false first skips a failing second", test(F(1.0) < 0 && bad < 1), "false"},
      {"true first reaches a failing second", test(F(1.0) > 0 && bad < 1), "ZeroDivision"},
      {"or stops at true", test(F(1.0) > 0 || bad < 1), "true"},
      {"NaN compares false", test(nan <= 1 || 1 <= nan), "false"},
      {"not", test(!(F(1.0) < 0)), "true"},
      {"ne of -0.0 and Int 0", test(ne(-F(0.0), 0)), "false"},
      {"is None", test(is_none(NONE())), "true"},
      {"contains",
       test(contains(Num(py_tuple_new({py_str_new("cyclonic"), py_str_new("anticyclonic")})), S("cyclonic"))), "true"},
      {"contains is exact", test(contains(Num(py_tuple_new({py_str_new("cyclonic")})), S("Cyclonic"))), "false"},
      {"truth", test(truth(S(""))), "false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text(c.got), c.want);
  }
}

// blame rewrites zero division and overflow as value errors that name the input. Other errors,
// such as a domain error, and successful values pass unchanged.
TEST(Formula, BlameNamesTheInput) {
  Num L = F(0.0);
  EXPECT_EQ(blame(F(1.0) / L, "L").error(), py_err_value("L makes the formula divide by zero"));
  EXPECT_EQ(blame(exp(F(1000.0)), "t").error(), py_err_value("t makes the result too large to compute"));
  EXPECT_EQ(blame(log(L), "L").error(), py_err_value("math domain error"));
  EXPECT_EQ(shown(blame(F(1.0) / 4, "L")), "0.25");
}

// With two steps left, + and * fit; the / is the third counted step, so it fails with the
// work-limit error and e keeps it.
TEST(Formula, WorkLimitFailsTheStepThatPassesIt) {
  Num T = F(300.0);
  Num e;
  {
    BudgetScope scope(2);
    e = (T + 1) * 2 / 3;
  }
  ASSERT_FALSE(e.ok());
  EXPECT_EQ(e.error(), py_err_unsupported("work limit"));
}

// Every operator, comparison and inlined math function of the layer against the runtime operation
// it stands for, on
// every pair of a set of operands of many kinds (the pairs the layer computes itself and the pairs
// it hands to the runtime): the same value (kind and bits), the same error, the same counted steps,
// and with no step left the same work-limit failure with the budget marked exceeded.
TEST(Formula, OperatorsAreTheRuntimeOperations) {
  // Operands cover small Ints, the int64 bounds, 2**70 as a big Int, bool, both zeros, a
  // subnormal, values near float overflow for exp and multiplication, both infinities, NaN,
  // complex, a Fraction, str, list and None.
  std::vector<Value> operands = {
      Value::from_int(0),
      Value::from_int(1),
      Value::from_int(-7),
      Value::from_int(9007199254740993),  // 2^53 + 1: rounds on the way to a double
      Value::from_int(std::numeric_limits<std::int64_t>::max()),
      Value::from_int(std::numeric_limits<std::int64_t>::min()),
      py_int_from_big(mpz_class(1) << 70),
      Value::from_bool(true),
      Value::from_float(0.0),
      Value::from_float(-0.0),
      Value::from_float(1.5),
      Value::from_float(-2.25),
      Value::from_float(0.1),
      Value::from_float(1e308),
      Value::from_float(710.0),
      Value::from_float(-1000.0),
      Value::from_float(5e-324),
      Value::from_float(9007199254740992.0),
      Value::from_float(INFINITY),
      Value::from_float(-INFINITY),
      Value::from_float(NAN),
      Value::from_complex(1.0, 2.0),
      py_fraction_new(mpq_class(1, 3)),
      py_str_new("x"),
      py_list_new({Value::from_int(1)}),
      Value::none(),
  };
  // The value, bit for bit (repr round-trips doubles; the kind shows in the repr), or the error.
  auto text = [](const PyResult& r) {
    // The type name goes with the repr, so 1 and 1.0 or True differ.
    return r.ok() ? std::string(py_type_name(r.value().kind())) + " " + py_repr(r.value())
                  : "error " + std::string(py_error_kind_name(r.error().kind)) + " " + r.error().message;
  };
  auto truth_text = [](const PyOr<bool>& r) {
    return r.ok() ? std::string(r.value() ? "True" : "False")
                  : "error " + std::string(py_error_kind_name(r.error().kind)) + " " + r.error().message;
  };
  struct Op {
    const char* name;
    std::function<std::string(const Value&, const Value&)> layer, runtime;
  };
  Op ops[] = {
      {"+", [&](auto& a, auto& b) { return text((Num(a) + Num(b)).result()); },
       [&](auto& a, auto& b) { return text(py_add(a, b)); }},
      {"-", [&](auto& a, auto& b) { return text((Num(a) - Num(b)).result()); },
       [&](auto& a, auto& b) { return text(py_sub(a, b)); }},
      {"*", [&](auto& a, auto& b) { return text((Num(a) * Num(b)).result()); },
       [&](auto& a, auto& b) { return text(py_mul(a, b)); }},
      {"/", [&](auto& a, auto& b) { return text((Num(a) / Num(b)).result()); },
       [&](auto& a, auto& b) { return text(py_truediv(a, b)); }},
      {"+=",
       [&](auto& a, auto& b) {
         Num x(a);
         x += Num(b);
         return text(x.result());
       },
       [&](auto& a, auto& b) { return text(py_iadd(a, b)); }},
      {"<", [&](auto& a, auto& b) { return truth_text(test(Num(a) < Num(b))); },
       [&](auto& a, auto& b) { return truth_text(py_lt(a, b)); }},
      {"<=", [&](auto& a, auto& b) { return truth_text(test(Num(a) <= Num(b))); },
       [&](auto& a, auto& b) { return truth_text(py_le(a, b)); }},
      {">", [&](auto& a, auto& b) { return truth_text(test(Num(a) > Num(b))); },
       [&](auto& a, auto& b) { return truth_text(py_lt(b, a)); }},
      {">=", [&](auto& a, auto& b) { return truth_text(test(Num(a) >= Num(b))); },
       [&](auto& a, auto& b) { return truth_text(py_le(b, a)); }},
      {"unary -", [&](auto& a, auto&) { return text((-Num(a)).result()); },
       [&](auto& a, auto&) { return text(py_neg(a)); }},
      {"sqrt", [&](auto& a, auto&) { return text(sqrt(Num(a)).result()); },
       [&](auto& a, auto&) { return text(math_call("sqrt", a)); }},
      {"exp", [&](auto& a, auto&) { return text(exp(Num(a)).result()); },
       [&](auto& a, auto&) { return text(math_call("exp", a)); }},
      {"log", [&](auto& a, auto&) { return text(log(Num(a)).result()); },
       [&](auto& a, auto&) { return text(math_call("log", a)); }},
      {"tanh", [&](auto& a, auto&) { return text(tanh(Num(a)).result()); },
       [&](auto& a, auto&) { return text(math_call("tanh", a)); }},
      {"sin", [&](auto& a, auto&) { return text(sin(Num(a)).result()); },
       [&](auto& a, auto&) { return text(math_call("sin", a)); }},
      {"cos", [&](auto& a, auto&) { return text(cos(Num(a)).result()); },
       [&](auto& a, auto&) { return text(math_call("cos", a)); }},
  };
  // What a run answers, the steps it counted and whether it marked the budget exceeded.
  auto run = [](std::uint64_t steps_left, const std::function<std::string()>& f) {
    // A fresh scope per run, with exceeded cleared, so the flag and the count describe this run
    // alone.
    BudgetScope scope(steps_left);
    work_budget().exceeded = false;
    std::uint64_t before = work_budget().steps;
    std::string answer = f();
    return answer + " | steps " + std::to_string(work_budget().steps - before) +
           (work_budget().exceeded ? " exceeded" : "");
  };
  std::size_t compared = 0;
  for (const Op& op : ops) {
    for (const Value& a : operands) {
      for (const Value& b : operands) {
        // A sequence repeated a huge number of times is a memory question, not an operator's.
        auto huge_repeat = [](const Value& seq, const Value& n) {
          // A str or list paired with an Int above 1000, in either order, is skipped.
          return (seq.is(ValueKind::Str) || seq.is(ValueKind::List)) && n.is(ValueKind::Int) && n.as_int() > 1000;
        };
        if (huge_repeat(a, b) || huge_repeat(b, a)) continue;
        SCOPED_TRACE(py_repr(a) + " " + op.name + " " + py_repr(b));
        // 1000 steps exercise the normal result; 0 steps demand that the first counted step fail
        // the same way and mark the budget exceeded.
        for (std::uint64_t left : {std::uint64_t{1000}, std::uint64_t{0}}) {
          // += extends a List in place: each run gets its own.
          auto fresh = [](const Value& v) { return v.is(ValueKind::List) ? py_list_new({Value::from_int(1)}) : v; };
          EXPECT_EQ(run(left, [&] { return op.layer(fresh(a), fresh(b)); }),
                    run(left, [&] { return op.runtime(fresh(a), fresh(b)); }));
          ++compared;
        }
      }
    }
  }
  // Two runs count per pair, so passing needs fewer than half of all pairs skipped.
  EXPECT_GT(compared, std::size(ops) * operands.size() * operands.size());
}

// answer rounds each output to 12 significant digits (2/3 becomes 0.666666666667), turns an Int
// into a float (5.0), and -0.0 into 0.0, keeping the given order. Given failures, the first
// failing output in order decides the error. Answer builds the same dict step by step; result() is
// taken from an rvalue.
TEST(Formula, AnswerRoundsEachOutputAndKeepsOrder) {
  PyResult r = answer({{"b", F(2.0) / 3}, {"a", I(5)}, {"z", -F(0.0)}});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(py_repr(r.value()), "{'b': 0.666666666667, 'a': 5.0, 'z': 0.0}");
  PyResult failed = answer({{"b", F(2.0)}, {"a", F(1.0) / 0}, {"c", log(F(-1.0))}});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), py_err_zero_division());
  Answer out;
  out.add("x", F(1.5));
  out.add("y", F(2.5));
  EXPECT_EQ(py_repr(std::move(out).result().value()), "{'x': 1.5, 'y': 2.5}");
}

}  // namespace
