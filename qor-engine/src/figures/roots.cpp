// Complex roots: the outputs that hold complex numbers ({"re", "im"} objects) as points in the
// complex plane with equal scales on both axes, a dashed unit circle when an output speaks of a
// radius, and, along the first sweep axis, each root's path solved under the figure budget.
#include <algorithm>
#include <cmath>

#include "figures/driver.h"
#include "figures/kinds.h"
#include "figures/outputs.h"
#include "figures/plot.h"
#include "figures/svg.h"
#include "figures/sweep_range.h"
#include "num.h"

namespace {

struct RootValue {
  std::string name;
  double re, im;
};

struct RootSample {
  double x;
  std::vector<std::optional<ComplexValue>> values;
};

// Decodes the first output whose symbol matches through fig_complex_value. No match, or a value
// that function rejects, gives nothing, so a root missing from a sweep outcome only leaves a hole
// in its path.
std::optional<ComplexValue> value_of(std::span<const FigureOutput> outputs, std::string_view name) {
  for (const auto& o : outputs)
    if (o.symbol == name) return fig_complex_value(o.value);
  return std::nullopt;
}

}  // namespace

std::optional<FigureBody> fig_roots(FigureBudget& budget, const FigureContext& context, const SweepAxis* axis) {
  // 1. Root names.
  std::vector<std::string> names;
  // Takes at most four outputs, in outcome order, whose value is an object holding both "re" and
  // "im". Four is also the number of line classes the paths use below. Without such an output the
  // kind answers nothing.
  for (const auto& o : context.outputs) {
    if (names.size() == 4) break;
    if (o.value.is_object() && o.value.find("re") && o.value.find("im")) names.push_back(o.symbol);
  }
  if (names.empty()) return std::nullopt;
  // 2. Roots for the user's inputs.
  std::vector<RootValue> roots;
  for (const auto& name : names)
    if (auto z = value_of(context.outputs, name)) roots.push_back({name, z->re, z->im});
  // 3. Unit circle.
  bool circle = false;
  // The circle is drawn when any output's meaning contains "radius" or any symbol is exactly
  // "radius". The test is case-sensitive.
  for (const auto& o : context.outputs)
    circle = circle || o.meaning.find("radius") != std::string::npos || o.symbol == "radius";
  // 4. Traced paths.
  std::vector<std::vector<PlotPoint>> paths(names.size());
  if (axis) {
    // The sample count is at least 2 and at most 31; in between it is the larger of min(n, 9) and
    // 30 % of n. For n = 0 that gives 2, for 20 it gives 9, for 100 it gives 30, and for 200 it is
    // capped at 31.
    const std::uint64_t n = fig_solves_left(budget);
    const std::uint64_t c = std::min<std::uint64_t>(
        std::max({std::min<std::uint64_t>(n, 9), static_cast<std::uint64_t>(std::floor(0.3 * static_cast<double>(n))),
                  std::uint64_t{2}}),
        31);
    const std::vector<double> xs = fig_axis_samples(*axis, c);
    std::vector<RootSample> samples;
    // Samples are solved in the order fig_spread_order gives, and solving stops once the budget
    // closes. A solve that yields no outcome drops its sample.
    for (std::size_t i : fig_spread_order(xs.size())) {
      if (!fig_budget_open(budget)) break;
      auto outcome = fig_solve_within_budget(budget, fig_inputs_at_axis(context.inputs, *axis, xs[i]));
      if (!outcome) continue;
      const auto outputs = fig_outcome_outputs(*budget.model, budget.key, *outcome);
      RootSample s{xs[i], {}};
      for (const auto& name : names) s.values.push_back(value_of(outputs, name));
      samples.push_back(std::move(s));
    }
    // Sorting by x puts the samples back in axis order, so each path joins its points along the
    // sweep. A root missing at a sample is skipped rather than breaking the line.
    std::stable_sort(samples.begin(), samples.end(), [](const RootSample& a, const RootSample& b) { return a.x < b.x; });
    for (const auto& s : samples)
      for (std::size_t k = 0; k < names.size(); ++k)
        if (s.values[k]) paths[k].push_back(PlotPoint::at(s.values[k]->re, s.values[k]->im));
  }
  // 5. Plot ranges: the square frame of the origin, the traced paths, the roots and the unit circle.
  std::vector<double> res = {0.0}, ims = {0.0};
  auto take = [&](double re, double im) {
    res.push_back(re);
    ims.push_back(im);
  };
  // Both lists start with 0, so the frame always contains the origin. The corners (−1, −1) and (1,
  // 1) make the whole unit circle fit when it is drawn.
  for (const auto& p : paths)
    for (const auto& pt : p) take(pt.x, pt.y);
  for (const auto& r : roots) take(r.re, r.im);
  if (circle) take(-1.0, -1.0), take(1.0, 1.0);
  const PlotFrame frame = fig_square_frame(res, ims);
  const PlotScale sx = frame.x_scale(), sy = frame.y_scale();
  // The roots' own placing, which rounds in another order than the frame's px and py.
  auto px = [&](double v) { return PLOT_LEFT + PLOT_WIDTH * (v - frame.xl) / (frame.xh - frame.xl); };
  auto py = [&](double u) { return PLOT_BOTTOM - PLOT_HEIGHT * (u - frame.yl) / (frame.yh - frame.yl); };
  // 6. Body.
  std::string body;
  fig_axes(body, sx, sy, "Real part", "Imaginary part", context.headline);
  fig_clip_open(body);
  if (circle) {
    // The radius is measured on the x scale alone, which also holds for y because the square frame
    // gives both axes one scale. When a value is not finite, the circle is left out.
    const double ox = px(0.0), oy = py(0.0), r = std::fabs(px(1.0) - px(0.0));
    if (std::isfinite(ox) && std::isfinite(oy) && std::isfinite(r)) {
      FigElement(body, "circle", "qorp-c4").attr("stroke-dasharray", "5 4").at("cx", ox).at("cy", oy).at("r", r).close();
    }
  }
  static const char* const LINE[] = {"qorp-c", "qorp-c2", "qorp-c3", "qorp-c4"};
  for (std::size_t k = 0; k < paths.size(); ++k) {
    fig_path(body, LINE[k], paths[k], sx, sy);
  }
  body += "</g>";
  std::string listed;
  // Every decoded root enters the caption list, even one whose position is not finite and so gets
  // no marker. Each label sits 16 px lower than the one before.
  for (std::size_t i = 0; i < roots.size(); ++i) {
    const auto& r = roots[i];
    const double x = px(r.re), y = py(r.im);
    const std::string label = r.name + " = " + fig_complex_text(r.re, r.im);
    if (i) listed += ", ";
    listed += label;
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    FigElement(body, "circle", "qorp-m").at("cx", x).at("cy", y).attr("r", "6").close();
    FigElement(body, "text", "qorp-mt").at("x", x + 9).at("y", y - 8 + 16.0 * static_cast<double>(i)).text(label);
  }
  FigureBody out;
  out.body = std::move(body);
  out.title = axis ? "The roots in the complex plane as " + fig_axis_symbol(*axis) + " varies"
                   : std::string("The roots in the complex plane");
  out.caption = "Your inputs give " + listed + ".";
  if (axis) {
    const auto [lo, hi] = fig_sweep_range(*axis);
    out.caption += " The lines trace each root as " + fig_axis_symbol(*axis) + " runs from " + fmt_sig(lo, 4) +
                   " to " + fmt_sig(hi, 4) + " (the other inputs as entered).";
  }
  if (circle) out.caption += " Dashed: the unit circle.";
  return out;
}
