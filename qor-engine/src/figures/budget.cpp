// The figure budget and budgeted solving.
#include "figures/budget.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/engine_input.h"
#include "pack/pack.h"
#include "pycore/value.h"

namespace {

// Tracks how much solving a figure may do and runs solves within that limit. The first admitted
// solve runs without a work limit, and its step count, raised to `FIG_MIN_COST`, becomes the
// reference cost. Later solves get a step allowance through `WorkLimitScope`, which sets and then
// lifts the shared `work_budget()` limit. `fig_budget_open` and `fig_solves_left` combine three
// limits: a solve count, a total of work steps derived from the reference cost, and `FIG_WALL_US`
// of wall time measured from the budget's start on its clock.
constexpr std::uint64_t U64_MAX = std::numeric_limits<std::uint64_t>::max();

class MonotonicClock final : public FigureClock {
 public:
  // A steady clock never goes backwards with system time changes.
  FigureInstant now() override { return std::chrono::steady_clock::now(); }
};

// A double to u64: NaN and negative values give 0, values beyond the range the maximum.
std::uint64_t saturate_u64(double x) {
  // The negated test also catches NaN.
  if (!(x >= 0.0)) return 0;
  // 2^64 is the first double past the u64 range.
  if (x >= 18446744073709551616.0) return U64_MAX;
  return static_cast<std::uint64_t>(x);
}

// Lifts the per-solve work limit on every way out of a limited solve, a panic included; on a
// normal exit the owner reads the exceeded flag first through take_exceeded.
class WorkLimitScope {
 public:
  explicit WorkLimitScope(std::uint64_t allowance) {
    WorkBudget& b = work_budget();
    // The limit is relative to the steps already counted, saturating instead of wrapping.
    b.limit = fig_sat_add(b.steps, allowance);
    b.exceeded = false;
  }
  ~WorkLimitScope() {
    WorkBudget& b = work_budget();
    b.limit = U64_MAX;
    b.exceeded = false;
  }
  WorkLimitScope(const WorkLimitScope&) = delete;
  WorkLimitScope& operator=(const WorkLimitScope&) = delete;

  // Lifts the limit now and answers whether the solve passed it.
  bool take_exceeded() {
    WorkBudget& b = work_budget();
    // The limit is lifted before the flag is read, so code after the solve runs unlimited even
    // before the scope ends.
    b.limit = U64_MAX;
    bool exceeded = b.exceeded;
    b.exceeded = false;
    return exceeded;
  }
};

}  // namespace

FigureClock& fig_monotonic_clock() {
  // One shared instance, created on first use.
  static MonotonicClock clock;
  return clock;
}

FigureBudget fig_budget_new(const Model& model, std::string key, std::optional<std::string> target,
                            std::optional<std::uint64_t> points, std::optional<double> ms, FigureClock& clock) {
  FigureBudget b;
  b.model = &model;
  b.key = std::move(key);
  b.target = std::move(target);
  std::uint64_t p = points.value_or(FIG_MAX_POINTS);
  // A request of 0 points becomes 1, and anything above `FIG_MAX_POINTS` becomes `FIG_MAX_POINTS`.
  b.points = p > FIG_MAX_POINTS ? FIG_MAX_POINTS : (p == 0 ? 1 : p);
  // A time target counts only when it is finite and positive. Otherwise the points set the work
  // total.
  if (ms && std::isfinite(*ms) && *ms > 0.0) b.ms = *ms;
  b.clock = &clock;
  b.start = clock.now();
  return b;
}

std::uint64_t fig_count_limit(const FigureBudget& budget) {
  // With a time target and a reference cost of at least 20000 steps, the count limit rises to the
  // maximum, leaving the work total to bound the solves.
  if (budget.ms && budget.cost && *budget.cost >= 20000) return FIG_MAX_POINTS;
  return budget.points;
}

std::uint64_t fig_work_total(const FigureBudget& budget) {
  if (!budget.cost) return 0;
  std::uint64_t cost = *budget.cost;
  // Example with a time target: 3 ms gives 150 × cost, while 1 ms would give 450 and is capped at
  // 400 × cost. Without one, cost 1000 and 100 points give 1000 × 100 × 3 / 2 = 150000.
  if (budget.ms) return saturate_u64(std::min(450.0 / *budget.ms, 400.0) * static_cast<double>(cost));
  return fig_sat_mul(fig_sat_mul(cost, budget.points), 3) / 2;
}

std::uint64_t fig_elapsed_us(const FigureBudget& budget) {
  FigureInstant now = budget.clock->now();
  // A clock reading at or before the start counts as no time elapsed.
  if (now <= budget.start) return 0;
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(now - budget.start).count();
  return static_cast<std::uint64_t>(us);
}

bool fig_budget_open(const FigureBudget& budget) {
  if (budget.solves >= fig_count_limit(budget)) return false;
  if (budget.cost && fig_work_total(budget) <= budget.work_used) return false;
  return fig_elapsed_us(budget) < FIG_WALL_US;
}

std::optional<Outcome> fig_solve_within_budget(FigureBudget& budget,
                                               std::span<const std::pair<std::string, InputValue>> inputs) {
  // Cleared first, so a refused call never reports an interruption left over from the last solve.
  budget.interrupted = false;
  if (!fig_budget_open(budget)) return std::nullopt;
  budget.solves += 1;
  budget.clock->solve_admitted();
  WorkBudget& cells = work_budget();
  const std::uint64_t c0 = cells.steps;
  std::optional<std::string_view> target;
  if (budget.target) target = *budget.target;
  Outcome outcome;
  if (!budget.cost) {
    // The measuring solve runs unlimited and sets the reference cost.
    outcome = solve(*budget.model, budget.key, inputs, target);
    // Floored at `FIG_MIN_COST`. This measuring solve is not added to `measured`, which counts
    // only limited solves.
    std::uint64_t used = std::max<std::uint64_t>(cells.steps - c0, FIG_MIN_COST);
    budget.cost = used;
    budget.work_used = used;
  } else {
    const std::uint64_t total = fig_work_total(budget);
    const std::uint64_t rest = total > budget.work_used ? total - budget.work_used : 0;
    const std::uint64_t cost = *budget.cost;
    // Example: cost 1000, total 150000 and 1000 steps used give rest 149000 and allowance
    // min(149000, max(1500, 18750)) = 18750.
    std::uint64_t allowance = std::min(rest, std::max(fig_sat_add(cost, cost / 2), total / 8));
    // An allowance of 0 would set the limit to the current step count.
    if (allowance == 0) allowance = 1;
    {
      WorkLimitScope scope(allowance);
      outcome = solve(*budget.model, budget.key, inputs, target);
      // Read inside the scope, because the destructor clears the flag.
      budget.interrupted = scope.take_exceeded();
    }
    const std::uint64_t d = cells.steps - c0;
    // Steps are charged even when the solve was interrupted.
    budget.work_used = fig_sat_add(budget.work_used, d);
    budget.measured_work = fig_sat_add(budget.measured_work, d);
    budget.measured += 1;
    if (budget.interrupted) return std::nullopt;
  }
  // Interrupted solves and outcomes other than Solved both give no outcome.
  if (outcome.outcome != OutcomeCode::Solved) return std::nullopt;
  return outcome;
}

std::uint64_t fig_solves_left(const FigureBudget& budget) {
  const std::uint64_t limit = fig_count_limit(budget);
  std::uint64_t left = limit > budget.solves ? limit - budget.solves : 0;
  if (budget.cost) {
    // The mean steps of the limited solves, or the reference cost before any has run.
    std::uint64_t mean = budget.measured == 0 ? *budget.cost : budget.measured_work / budget.measured;
    if (mean == 0) mean = 1;
    const std::uint64_t total = fig_work_total(budget);
    const std::uint64_t work_left = (total > budget.work_used ? total - budget.work_used : 0) / mean;
    left = std::min(left, work_left);
  }
  const std::uint64_t elapsed = fig_elapsed_us(budget);
  if (elapsed >= FIG_WALL_US) return 0;
  if (budget.solves == 0) return left;
  // Example: 200000 µs over 4 solves is 50000 µs each, so (`FIG_WALL_US` − 200000) / 50000 more
  // solves fit, if the other limits allow.
  std::uint64_t mean_time = elapsed / budget.solves;
  if (mean_time == 0) mean_time = 1;
  return std::min((FIG_WALL_US - elapsed) / mean_time, left);
}
