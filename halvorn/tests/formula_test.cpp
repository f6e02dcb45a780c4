// The formula layer: each operator is the runtime operation, with its kinds, operand order, work
// steps and failures.
#include "lib/formula.h"

#include <gtest/gtest.h>

#include <cmath>

#include "py/text.h"
#include "support/python_oracle.h"

namespace {

// Steps counted by the work budget while `f` runs.
template <class Fn>
std::uint64_t steps_of(Fn f) {
  std::uint64_t before = work_budget().steps;
  f();
  return work_budget().steps - before;
}

std::string shown(const Num& x) {
  return x.ok() ? py_repr(x.value())
                : "error " + std::string(py_error_kind_name(x.error().kind)) + " " + x.error().message;
}

// The work budget limited to `n` more steps for one scope.
struct BudgetScope {
  WorkBudget saved = work_budget();
  explicit BudgetScope(std::uint64_t n) { work_budget().limit = work_budget().steps + n; }
  ~BudgetScope() { work_budget() = saved; }
};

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

TEST(Formula, OperationsRunLeftToRightAsWritten) {
  // Left-associative chains and operand order change the last bits; the layer keeps them.
  EXPECT_EQ(shown(F(0.1) + 0.2 + 0.3), "0.6000000000000001");
  EXPECT_EQ(shown(F(0.1) + (F(0.2) + 0.3)), "0.6");
  EXPECT_EQ(shown(1 - F(1e-17) - 1), "0.0");
  EXPECT_EQ(shown(1 - (F(1e-17) + 1)), "0.0");
  EXPECT_EQ(shown(F(1e16) + 1 - F(1e16)), "0.0");
  EXPECT_EQ(shown(F(1e16) - F(1e16) + 1), "1.0");
}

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

TEST(Formula, BlameNamesTheInput) {
  Num L = F(0.0);
  EXPECT_EQ(blame(F(1.0) / L, "L").error(), py_err_value("L makes the formula divide by zero"));
  EXPECT_EQ(blame(exp(F(1000.0)), "t").error(), py_err_value("t makes the result too large to compute"));
  EXPECT_EQ(blame(log(L), "L").error(), py_err_value("math domain error"));
  EXPECT_EQ(shown(blame(F(1.0) / 4, "L")), "0.25");
}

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
