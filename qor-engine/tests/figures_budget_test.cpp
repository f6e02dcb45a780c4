// The figure budget on the figures fixture: the three bounds (solve count, work total, wall time),
// the measuring solve, the per-solve work limit and its lifting on every way out of a solve.
#include <gtest/gtest.h>

#include <limits>

#include "figures/budget.h"
#include "panic.h"
#include "pycore/value.h"
#include "support/figures_fixture.h"

namespace {

constexpr std::uint64_t U64_MAX = std::numeric_limits<std::uint64_t>::max();

FigureBudget budget_for(std::string key, FigureClock& clock, std::optional<std::uint64_t> points = std::nullopt,
                        std::optional<double> ms = std::nullopt) {
  return fig_budget_new(figures_fixture_model(), std::move(key), std::nullopt, points, ms, clock);
}

InputList spend(std::uint64_t steps) {
  return {{"x", InputValue::text("2 m")}, {"steps", InputValue::integer(static_cast<std::int64_t>(steps))}};
}

// The steps a solve of `spend` takes besides the ones it is asked to spend.
std::uint64_t spend_overhead() {
  const std::uint64_t c0 = work_budget().steps;
  Outcome o = solve(figures_fixture_model(), "spend", spend(0));
  EXPECT_EQ(o.outcome, OutcomeCode::Solved);
  return work_budget().steps - c0;
}

}  // namespace

TEST(FigureBudget, PointsAndCountLimit) {
  FigureManualClock clock;
  struct Case {
    std::optional<std::uint64_t> points;
    std::uint64_t expected;
  };
  for (const Case& c : {Case{std::nullopt, 400}, Case{0, 1}, Case{1000, 400}, Case{7, 7}, Case{400, 400}}) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(budget_for("step", clock, c.points).points, c.expected);
  }
  FigureBudget b = budget_for("step", clock, 5, 3.0);
  b.cost = 20000;
  EXPECT_EQ(fig_count_limit(b), 400u);
  b.cost = 19999;
  EXPECT_EQ(fig_count_limit(b), 5u);
  b.ms.reset();
  b.cost = 20000;
  EXPECT_EQ(fig_count_limit(b), 5u);
  // ms is kept only when finite and above 0.
  EXPECT_FALSE(budget_for("step", clock, 5, 0.0).ms);
  EXPECT_FALSE(budget_for("step", clock, 5, -1.0).ms);
  EXPECT_FALSE(budget_for("step", clock, 5, std::numeric_limits<double>::infinity()).ms);
  EXPECT_EQ(budget_for("step", clock, 5, 4.5).ms, 4.5);
}

TEST(FigureBudget, WorkTotal) {
  FigureManualClock clock;
  struct Case {
    std::optional<double> ms;
    std::uint64_t cost, points, expected;
  };
  const Case cases[] = {
      {std::nullopt, 2000, 400, 1200000},
      {std::nullopt, 2001, 1, 3001},  // 6003 / 2 rounds down
      {1.0, 2000, 5, 800000},         // 400 x cost
      {4.5, 2000, 5, 200000},         // 100 x cost
      {900.0, 2000, 5, 1000},         // cost / 2
      {std::nullopt, U64_MAX / 2, 400, U64_MAX / 2},  // the product saturates, then halves
      {1e-300, U64_MAX, 1, U64_MAX},                  // above the u64 range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    FigureBudget b = budget_for("step", clock, c.points, c.ms);
    EXPECT_EQ(fig_work_total(b), 0u);  // no cost yet
    b.cost = c.cost;
    EXPECT_EQ(fig_work_total(b), c.expected);
  }
}

TEST(FigureBudget, MeasuringSolve) {
  FixtureReset reset;
  FigureManualClock clock;
  const std::uint64_t overhead = spend_overhead();
  ASSERT_LT(overhead, 500u);
  struct Case {
    std::uint64_t total, cost;
  };
  for (const Case& c : {Case{500, 2000}, Case{3000, 3000}}) {
    SCOPED_TRACE(c.total);
    FigureBudget b = budget_for("spend", clock);
    auto outcome = fig_solve_within_budget(b, spend(c.total - overhead));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(b.cost, c.cost);
    EXPECT_EQ(b.work_used, c.cost);
    EXPECT_EQ(b.solves, 1u);
    EXPECT_EQ(b.measured, 0u);
    EXPECT_EQ(b.measured_work, 0u);
    EXPECT_EQ(work_budget().limit, U64_MAX);
  }
}

TEST(FigureBudget, AllowanceExactAndOneStepMore) {
  FixtureReset reset;
  FigureManualClock clock;
  const std::uint64_t overhead = spend_overhead();
  // cost 2000, 400 points, no ms: total 1,200,000, allowance max(3000, 150000) = 150000.
  FigureBudget b = budget_for("spend", clock);
  b.cost = 2000;
  auto ok = fig_solve_within_budget(b, spend(150000 - overhead));
  ASSERT_TRUE(ok);
  EXPECT_FALSE(b.interrupted);
  EXPECT_EQ(b.work_used, 150000u);
  EXPECT_EQ(b.measured_work, 150000u);
  EXPECT_EQ(b.measured, 1u);
  EXPECT_EQ(work_budget().limit, U64_MAX);

  auto over = fig_solve_within_budget(b, spend(150001 - overhead));
  EXPECT_FALSE(over);
  EXPECT_TRUE(b.interrupted);
  EXPECT_FALSE(work_budget().exceeded);
  EXPECT_EQ(work_budget().limit, U64_MAX);
  EXPECT_EQ(b.measured, 2u);
  EXPECT_GE(b.work_used, 300001u);  // interrupted steps are charged too

  // Fewer steps left than the allowance: the rest bounds the solve.
  FigureBudget tight = budget_for("spend", clock);
  tight.cost = 2000;
  tight.work_used = 1200000 - 100;
  EXPECT_FALSE(fig_solve_within_budget(tight, spend(200)));
  EXPECT_TRUE(tight.interrupted);
}

TEST(FigureBudget, RefusalsChangeOnlyInterrupted) {
  FixtureReset reset;
  FigureManualClock clock;
  FigureBudget b = budget_for("spend", clock, 1);
  ASSERT_TRUE(fig_solve_within_budget(b, spend(0)));
  b.interrupted = true;
  const FigureBudget before = b;
  EXPECT_FALSE(fig_solve_within_budget(b, spend(0)));  // the count limit 1 is reached
  EXPECT_FALSE(b.interrupted);
  EXPECT_EQ(b.solves, before.solves);
  EXPECT_EQ(b.work_used, before.work_used);

  FigureBudget spent = budget_for("spend", clock);
  spent.cost = 2000;
  spent.work_used = 1200000;
  EXPECT_FALSE(fig_solve_within_budget(spent, spend(0)));
  EXPECT_EQ(spent.solves, 0u);
  EXPECT_FALSE(fig_budget_open(spent));
}

TEST(FigureBudget, OnlySolvedOutcomesReachAFigure) {
  FixtureReset reset;
  FigureManualClock clock;
  fixture_step() = [](double) { return std::numeric_limits<double>::quiet_NaN(); };  // a refusal
  FigureBudget b = budget_for("step", clock);
  EXPECT_FALSE(fig_solve_within_budget(b, InputList{{"x", InputValue::text("2 m")}}));
  EXPECT_FALSE(b.interrupted);
  EXPECT_EQ(b.solves, 1u);
  EXPECT_TRUE(b.cost);  // the measuring solve still measured
}

TEST(FigureBudget, WallTime) {
  FixtureReset reset;
  FigureManualClock clock;
  FigureBudget b = budget_for("spend", clock);
  b.cost = 2000;
  clock.advance_us(249999);
  EXPECT_TRUE(fig_budget_open(b));
  EXPECT_EQ(fig_elapsed_us(b), 249999u);
  clock.advance_us(1);
  EXPECT_FALSE(fig_budget_open(b));
  EXPECT_EQ(fig_solves_left(b), 0u);
  EXPECT_FALSE(fig_solve_within_budget(b, spend(0)));
  EXPECT_EQ(b.solves, 0u);

  // A clock that reads earlier than the start counts as no time at all.
  FigureBudget early = budget_for("spend", clock);
  clock.set(early.start - std::chrono::seconds(5));
  EXPECT_EQ(fig_elapsed_us(early), 0u);
  EXPECT_TRUE(fig_budget_open(early));
}

TEST(FigureBudget, SolvesLeft) {
  FixtureReset reset;
  // Before any solve: the count and work bounds alone.
  {
    FigureManualClock clock;
    FigureBudget b = budget_for("spend", clock, 50);
    EXPECT_EQ(fig_solves_left(b), 50u);
    b.cost = 2000;  // work total 150000: 75 solves of the reference cost
    EXPECT_EQ(fig_solves_left(b), 50u);
    b.points = 400;  // 1,200,000 / 2000 = 600 against 400
    EXPECT_EQ(fig_solves_left(b), 400u);
    b.work_used = 1200000 - 3999;
    EXPECT_EQ(fig_solves_left(b), 1u);
    b.measured = 2;
    b.measured_work = 1;  // mean work 0 raised to 1
    EXPECT_EQ(fig_solves_left(b), 400u);
  }
  // Mean time over every admitted solve, the measuring one included.
  {
    FigureManualClock clock(1000);
    FigureBudget b = budget_for("spend", clock);
    ASSERT_TRUE(fig_solve_within_budget(b, spend(0)));
    ASSERT_TRUE(fig_solve_within_budget(b, spend(0)));
    EXPECT_EQ(fig_elapsed_us(b), 2000u);
    EXPECT_EQ(fig_solves_left(b), 248u);  // (250000 - 2000) / 1000
  }
  // The fixture procedure that advances the clock: 100 ms per solve leaves room for one more.
  {
    FigureManualClock clock;
    fixture_clock() = &clock;
    FigureBudget b = budget_for("clocked", clock);
    InputList in = {{"x", InputValue::text("1 m")}, {"us", InputValue::integer(100000)}};
    ASSERT_TRUE(fig_solve_within_budget(b, in));
    EXPECT_EQ(fig_solves_left(b), 1u);
    ASSERT_TRUE(fig_solve_within_budget(b, in));
    EXPECT_EQ(fig_solves_left(b), 0u);
    EXPECT_TRUE(fig_budget_open(b));  // 200 ms passed: still open, though no solve is expected to fit
    ASSERT_TRUE(fig_solve_within_budget(b, in));
    EXPECT_FALSE(fig_budget_open(b));
    EXPECT_FALSE(fig_solve_within_budget(b, in));
    EXPECT_EQ(b.solves, 3u);
  }
}

TEST(FigureBudget, LimitLiftedAfterAPanic) {
  FixtureReset reset;
  FigureManualClock clock;
  FigureBudget b = budget_for("boom", clock);
  b.cost = 2000;
  InputList in = {{"x", InputValue::text("1 m")}, {"panic", InputValue::boolean(true)}};
  PanicHook previous = panic_set_hook([](const std::string&) {});
  EXPECT_THROW(fig_solve_within_budget(b, in), Panic);
  panic_set_hook(previous);
  EXPECT_EQ(work_budget().limit, U64_MAX);
  EXPECT_FALSE(work_budget().exceeded);
  // The thread's next solve runs without a limit.
  const std::uint64_t c0 = work_budget().steps;
  EXPECT_EQ(solve(figures_fixture_model(), "spend", spend(500000)).outcome, OutcomeCode::Solved);
  EXPECT_GE(work_budget().steps - c0, 500000u);
}
