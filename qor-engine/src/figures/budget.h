// The figure budget: every solve a figure makes goes through one FigureBudget per figure request,
// which bounds the request three ways at once: a count of solves, a total of the engine's work
// steps and 250 ms of wall time from the request's start. A limited solve runs under a per-solve
// work limit on the thread's WorkBudget cells; the limit is lifted again on every way out of the
// solve, a panic included, so the thread's next solve never runs under a stale limit.
//
// The clock is injected: the program passes the monotonic clock, tests a manual one, so nothing a
// test checks depends on elapsed time.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "engine/engine_input.h"
#include "pack/pack.h"

// [SECTION] Clock

using FigureInstant = std::chrono::steady_clock::time_point;

// A monotonic clock as the figures read it. `solve_admitted` is told of every solve the budget
// admits (a manual clock may advance there); the monotonic clock ignores it.
class FigureClock {
 public:
  virtual ~FigureClock() = default;
  virtual FigureInstant now() = 0;
  virtual void solve_admitted() {}
};

// The process's monotonic clock (std::chrono::steady_clock); stateless, shared by every thread.
FigureClock& fig_monotonic_clock();

// A clock that stands still at its start until moved, and advances `step_us` microseconds on
// every admitted solve (0: it never moves by itself).
class FigureManualClock final : public FigureClock {
 public:
  explicit FigureManualClock(std::uint64_t step_us = 0) : step_us_(step_us) {}
  FigureInstant now() override { return now_; }
  void solve_admitted() override { advance_us(step_us_); }
  void advance_us(std::uint64_t us) { now_ += std::chrono::microseconds(static_cast<std::int64_t>(us)); }
  void set(FigureInstant t) { now_ = t; }

 private:
  FigureInstant now_{std::chrono::hours(24)};  // any fixed instant; one day leaves room before it
  std::uint64_t step_us_;
};

// [SECTION] Budget

// The wall time of one figure request, in microseconds.
inline constexpr std::uint64_t FIG_WALL_US = 250000;
// The smallest reference cost: a solve of fewer steps counts as this many.
inline constexpr std::uint64_t FIG_MIN_COST = 2000;
// The largest solve count of one request.
inline constexpr std::uint64_t FIG_MAX_POINTS = 400;

// One figure request's budget, owned by the driver and lent to each figure kind in turn.
struct FigureBudget {
  std::optional<double> ms;           // the user's own solve in ms; only finite values above 0
  std::optional<std::uint64_t> cost;  // reference cost of one solve, at least 2000 once set
  FigureInstant start;
  const Model* model = nullptr;
  std::string key;
  std::optional<std::string> target;
  std::uint64_t solves = 0;  // admitted solves, the measuring one included
  std::uint64_t points = FIG_MAX_POINTS;
  std::uint64_t measured_work = 0;  // steps of all limited solves
  std::uint64_t measured = 0;       // count of limited solves
  std::uint64_t work_used = 0;
  bool interrupted = false;  // the last limited solve passed its work limit
  FigureClock* clock = nullptr;
};

// A budget as the driver starts it: points = the given count or 400, capped at 400, 0 raised to 1;
// ms kept only when finite and above 0; start = the clock's reading now.
FigureBudget fig_budget_new(const Model& model, std::string key, std::optional<std::string> target,
                            std::optional<std::uint64_t> points, std::optional<double> ms, FigureClock& clock);

// 400 when ms and a cost of at least 20000 are present, else `points`.
std::uint64_t fig_count_limit(const FigureBudget& budget);

// The work total (only meaningful once `cost` is set): with ms, min(450 / ms, 400) × cost in
// double precision converted with saturation; without, cost × points × 3 / 2 with saturating
// multiplications and the halving rounded down. 0 while cost is absent.
std::uint64_t fig_work_total(const FigureBudget& budget);

// Whole microseconds since `start`; 0 when the clock reads earlier than `start`.
std::uint64_t fig_elapsed_us(const FigureBudget& budget);

// The budget is open (a further solve would be admitted): solves below the count limit, work used
// below the work total when a cost is known, and less than 250 ms passed.
bool fig_budget_open(const FigureBudget& budget);

// One budgeted solve of the budget's key and target with these inputs: the outcome when it was
// admitted, not interrupted and SOLVED; none otherwise (`interrupted` tells a solve stopped by its
// work limit from one without answer). The first solve without a cost measures it, unlimited.
std::optional<Outcome> fig_solve_within_budget(FigureBudget& budget,
                                               std::span<const std::pair<std::string, InputValue>> inputs);

// How many further solves fit, by count, by mean work and by mean time; changes nothing.
std::uint64_t fig_solves_left(const FigureBudget& budget);

// u64 helpers of the budget: saturating sum and product.
inline std::uint64_t fig_sat_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t s = a + b;
  return s < a ? UINT64_MAX : s;
}
inline std::uint64_t fig_sat_mul(std::uint64_t a, std::uint64_t b) {
  std::uint64_t p;
  return __builtin_mul_overflow(a, b, &p) ? UINT64_MAX : p;
}
