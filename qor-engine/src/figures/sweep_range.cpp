/*
 * Chooses the interval a sweep axis covers around its entered value and the order in which a sweep
 * visits sample positions: both ends first, then ever finer midpoints. It also builds the axis's
 * title and its name inside a sentence, and an output's display name and short answer. The range
 * and the visit order are independent of each other. The text helpers look outputs up by symbol
 * and take the first match.
 */
#include "figures/sweep_range.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "figures/text.h"

// The first matching case decides: step, then log (only for a positive value), signed, integer of
// at least 10, small integer, nonzero, and zero. Example: integer v = 3 gives d = max(ceil(2.25),
// 4) = 4, so hi = 7 and lo = max(-1, 0) = 0, since a nonnegative integer is not swept below zero.
std::pair<double, double> fig_sweep_range(const SweepAxis& axis) {
  double v = axis.value;
  double lo = 0.0;
  double hi = 0.0;
  if (axis.step) {
    lo = v - 8 * *axis.step;
    hi = v + 8 * *axis.step;
  } else if (axis.log && v > 0) {
    lo = v / 10;
    hi = 10 * v;
  } else if (axis.signed_) {
    double d = v == 0 ? 3 : 2 * std::fabs(v);
    lo = v - d;
    hi = v + d;
  } else if (axis.integer && v >= 10) {
    lo = v - 20;
    hi = v + 20;
  } else if (axis.integer) {
    double d = std::max(std::ceil(0.75 * std::fabs(v)), 4.0);
    hi = v + d;
    lo = v < 0 ? v - d : std::max(v - d, 0.0);
  } else if (v != 0) {
    // For a negative v, 0.25v lies above 1.75v, hence the min and max: v = -4 gives [-7, -1].
    double a = 0.25 * v;
    double b = 1.75 * v;
    lo = std::min(a, b);
    hi = std::max(a, b);
  } else {
    lo = -1;
    hi = 1;
  }
  if (axis.min) lo = std::max(lo, *axis.min);
  if (axis.max) hi = std::min(hi, *axis.max);
  // Clipping to the bounds can leave lo at or above hi; hi is then set one unit (four for an
  // integer axis) above lo, even past axis.max.
  if (lo >= hi) hi = lo + (axis.integer ? 4 : 1);
  return {lo, hi};
}

// Example n = 5: 0 and 4, then 2 from (0,4), then 1 from (0,2) and 3 from (2,4), giving 0,4,2,1,3.
// An interval whose midpoint equals one of its ends is not split, so no index repeats; n = 1 gives
// just 0.
std::vector<std::size_t> fig_spread_order(std::size_t n) {
  std::vector<std::size_t> out;
  if (n == 0) return out;
  out.reserve(n);
  out.push_back(0);
  if (n > 1) out.push_back(n - 1);
  std::deque<std::pair<std::size_t, std::size_t>> queue{{0, n - 1}};
  while (!queue.empty()) {
    auto [lo, hi] = queue.front();
    queue.pop_front();
    std::size_t mid = lo + (hi - lo) / 2;
    if (mid != lo && mid != hi) {
      out.push_back(mid);
      queue.emplace_back(lo, mid);
      queue.emplace_back(mid, hi);
    }
  }
  return out;
}

std::string fig_axis_title(const SweepAxis& axis) {
  std::string out = fig_truncate(fig_upper_first(axis.label), 52);
  if (!axis.unit.empty() && axis.unit != "1") {
    out += " (";
    out += axis.unit;
    out += ')';
  }
  return out;
}

// The zero-based index is shown one-based; with columns it is split row-major, so index 5 with 3
// columns gives [2,3], and a columns value of 0 counts as 1.
std::string fig_axis_symbol(const SweepAxis& axis) {
  if (axis.text) return "the number in " + axis.input;
  if (axis.place == AxisPlace::Whole) return axis.input;
  if (!axis.columns) return axis.input + "[" + std::to_string(axis.index + 1) + "]";
  std::uint64_t c = std::max<std::uint64_t>(*axis.columns, 1);
  return axis.input + "[" + std::to_string(axis.index / c + 1) + "," + std::to_string(axis.index % c + 1) + "]";
}

std::string fig_output_name(std::span<const FigureOutput> outputs, std::string_view symbol) {
  for (const FigureOutput& o : outputs) {
    if (o.symbol == symbol) return o.meaning.empty() ? o.symbol : o.meaning;
  }
  return std::string(symbol);
}

std::optional<std::string> fig_output_answer(std::span<const FigureOutput> outputs,
                                             const std::optional<std::string>& symbol) {
  // None without a symbol or without a matching output; the first match's fig_answer_text can
  // itself be none, and later outputs with the same symbol are never consulted.
  if (!symbol || outputs.empty()) return std::nullopt;
  for (const FigureOutput& o : outputs) {
    if (o.symbol == *symbol) return fig_answer_text(o.value);
  }
  return std::nullopt;
}
