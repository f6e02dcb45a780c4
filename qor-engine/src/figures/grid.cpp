// The two-input sweep grid: the short text answer over side x side combinations of two inputs
// around the entered values, one coloured cell per answered combination, the user's own
// combination ringed.
#include <algorithm>
#include <cmath>

#include "engine/engine_input.h"
#include "figures/driver.h"
#include "figures/outputs.h"
#include "figures/plot.h"
#include "figures/sweep_range.h"
#include "figures/text.h"

namespace {

// Each answered combination: `column` indexes `a`, `row` indexes `b`, and `answer` indexes
// `answers` and `ANSWER_CLASSES`. Combinations that gave no text answer get no cell.
struct GridCell {
  std::uint64_t column = 0;
  std::uint64_t row = 0;
  std::size_t answer = 0;
};

const char* const ANSWER_CLASSES[4] = {"qorp-b", "qorp-b2", "qorp-b3", "qorp-b4"};

// The scale of one grid axis: widened when the span is empty or not finite, then padded.
PlotScale grid_scale(double lo, double hi, double from, double to) {
  fig_widen_range(lo, hi);
  fig_pad_range(lo, hi);
  return PlotScale{lo, hi, from, to, false};
}

// The edges of cell i along sample values xs.
std::pair<double, double> cell_edges(const std::vector<double>& xs, std::size_t i) {
  const std::size_t n = xs.size();
  double left, right;
  if (n == 1) return {xs[0], xs[0]};
  // The inner edges are midpoints, and each outer cell mirrors half of its one gap outward.
  // Example: xs = {1, 2, 4} gives the cells 0.5..1.5, 1.5..3 and 3..5.
  left = i == 0 ? xs[0] - (xs[1] - xs[0]) / 2.0 : (xs[i - 1] + xs[i]) / 2.0;
  right = i + 1 == n ? xs[i] + (xs[i] - xs[i - 1]) / 2.0 : (xs[i] + xs[i + 1]) / 2.0;
  return {left, right};
}

}  // namespace

// Takes values at indices i*(len-1)/(n-1), with whole-number division, so the first and last
// values are always kept. Example: len 7 and n 5 pick the indices 0, 1, 3, 4 and 6. When len <= n
// or n < 2, every value is returned.
std::vector<double> fig_pick_evenly(std::span<const double> values, std::size_t n) {
  if (values.size() <= n || n < 2) return std::vector<double>(values.begin(), values.end());
  std::vector<double> out;
  const std::size_t len = values.size();
  for (std::size_t i = 0; i < n; ++i) out.push_back(values[i * (len - 1) / (n - 1)]);
  return out;
}

std::optional<FigureBody> fig_grid(FigureBudget& budget, const FigureContext& context, const SweepAxis& first,
                                   const SweepAxis& second) {
  const std::uint64_t n = fig_solves_left(budget);
  // Cells are allowed by the solves left, and the result is capped at 121. Examples: n = 40 gives
  // max(25, 24) = 25; n = 100 gives 60; n = 300 gives 180, cut to 121.
  std::uint64_t s2 = std::min<std::uint64_t>(std::max<std::uint64_t>(std::min<std::uint64_t>(n, 25), static_cast<std::uint64_t>(std::floor(0.6 * static_cast<double>(n)))), 121);
  std::uint64_t side = 0;
  while ((side + 1) * (side + 1) <= s2) ++side;
  // A side below 5 means fewer than 25 cells are allowed, which only happens when fewer than 25
  // solves are left.
  if (side < 5) return std::nullopt;
  const std::vector<double> a = fig_pick_evenly(fig_axis_samples(first, side - 1), side);
  const std::vector<double> b = fig_pick_evenly(fig_axis_samples(second, side - 1), side);
  if (a.empty() || b.empty()) return std::nullopt;

  std::vector<std::string> answers;
  std::vector<GridCell> cells;
  // Rows walk the second axis and columns the first, so the solves run row by row. Each solve
  // spends budget, and once the budget runs out the remaining cells stay blank.
  for (std::size_t r = 0; r < b.size(); ++r) {
    for (std::size_t c = 0; c < a.size(); ++c) {
      // Sets the first axis to a[c], then the second axis to b[r]. Every other input stays as
      // entered.
      InputList inputs = fig_inputs_at_axis(fig_inputs_at_axis(context.inputs, first, a[c]), second, b[r]);
      auto outcome = fig_solve_within_budget(budget, inputs);
      if (!outcome) continue;
      auto outputs = fig_outcome_outputs(*budget.model, budget.key, *outcome);
      std::optional<std::string> text;
      for (const auto& o : outputs)
        if (first.text_answer && o.symbol == *first.text_answer) {
          text = fig_answer_text(o.value);
          break;
        }
      if (!text) continue;
      auto it = std::find(answers.begin(), answers.end(), *text);
      if (it == answers.end()) {
        if (answers.size() >= 4) return std::nullopt;
        answers.push_back(*text);
        it = answers.end() - 1;
      }
      // The answer's index is its position in `answers`, which is the order in which it was first
      // seen.
      cells.push_back({c, r, static_cast<std::size_t>(it - answers.begin())});
    }
  }
  // A grid needs at least two distinct answers and eight answered cells; otherwise there is no
  // figure.
  if (answers.size() < 2 || cells.size() < 8) return std::nullopt;

  // NaN-free: the samples are finite values of the axes, so a[0] and the last exist.
  const PlotScale xs = grid_scale(a.front(), a.back(), PLOT_LEFT, PLOT_RIGHT);
  // The y scale runs from `PLOT_BOTTOM` to `PLOT_TOP`, so higher values of the second axis sit
  // nearer `PLOT_TOP`.
  const PlotScale ys = grid_scale(b.front(), b.back(), PLOT_BOTTOM, PLOT_TOP);
  std::string body;
  for (const auto& cell : cells) {
    auto [x0, x1] = cell_edges(a, cell.column);
    auto [y0, y1] = cell_edges(b, cell.row);
    double left = std::max(fig_scale_map(xs, x0), PLOT_LEFT);
    double right = std::min(fig_scale_map(xs, x1), PLOT_RIGHT);
    // The higher edge y1 gives the top side. The `max`/`min` calls clamp the cell to the plot box.
    double top = std::max(fig_scale_map(ys, y1), PLOT_TOP);
    double bottom = std::min(fig_scale_map(ys, y0), PLOT_BOTTOM);
    // A cell clamped to nothing is skipped, and so is one whose edges coincide (a single sample
    // gives zero width). A NaN edge also fails this comparison.
    if (!(right > left && bottom > top)) continue;
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom)) continue;
    FigElement(body, "rect", ANSWER_CLASSES[cell.answer])
        .at("x", left)
        .at("y", top)
        .at("width", right - left)
        .at("height", bottom - top)
        .close();
  }
  // The axes are written after the cells, so in SVG paint order they lie over them.
  fig_axes(body, xs, ys, fig_axis_title(first), fig_axis_title(second), context.headline);
  // The ring marks the entered values of both axes: an 8-radius circle with a 4-radius one drawn
  // over it. It is left out when either position does not map to a finite coordinate.
  const double px = fig_scale_map(xs, first.value), py = fig_scale_map(ys, second.value);
  if (std::isfinite(px) && std::isfinite(py)) {
    FigElement(body, "circle", "qorp-k").at("cx", px).at("cy", py).attr("r", "8").close();
    FigElement(body, "circle", "qorp-m").at("cx", px).at("cy", py).attr("r", "4").close();
  }
  std::vector<LegendEntry> legend;
  // The legend uses the same index as the cell classes, so each swatch matches its cells.
  for (std::size_t i = 0; i < answers.size(); ++i) legend.push_back({answers[i], ANSWER_CLASSES[i]});
  fig_legend(body, legend);

  const std::string name = fig_upper_first(fig_output_name(context.outputs, first.text_answer.value_or("")));
  FigureBody out;
  out.body = std::move(body);
  out.title = fig_truncate(name, 50) + " over " + fig_axis_symbol(first) + " and " + fig_axis_symbol(second);
  // The count is of answered cells, next to the full a.size() by b.size() grid. The ringed answer
  // comes from the user's own outputs, not from a grid cell.
  out.caption = name + " for " + std::to_string(cells.size()) + " " + std::to_string(a.size()) + " x " +
                std::to_string(b.size()) + " combinations of " + fig_axis_symbol(first) + " and " +
                fig_axis_symbol(second) + " around your inputs (the other inputs as entered); the ring marks your " +
                "inputs, which give " + fig_output_answer(context.outputs, first.text_answer).value_or("") +
                ". Blank cells admit no answer.";
  return out;
}
