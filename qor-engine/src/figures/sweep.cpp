// The sweep figure: a line chart of the watched outputs while one axis runs over its range, every
// other input as entered; the user's point marked, values without answer left out, values that
// would take too long noted, and the x axis shaded by a short text answer when there is one.
#include <algorithm>
#include <cmath>

#include "figures/charts.h"
#include "figures/driver.h"
#include "figures/outputs.h"
#include "figures/plot.h"
#include "figures/sweep_range.h"
#include "figures/text.h"
#include "num.h"
#include "utf8.h"

namespace {

struct SweepSample {
  std::vector<std::optional<double>> values;
  double x = 0.0;
  std::optional<std::string> answer;
  bool answered() const {
    if (answer) return true;
    for (const auto& v : values)
      if (v) return true;
    return false;
  }
};

SweepSample sample_from(std::span<const FigureOutput> outputs, const SweepAxis& axis, double x) {
  SweepSample s;
  s.x = x;
  for (const auto& w : axis.watched) s.values.push_back(fig_output_number(outputs, w));
  s.answer = fig_output_answer(outputs, axis.text_answer);
  return s;
}

void sort_by_x(std::vector<SweepSample>& samples) {
  if (samples.size() >= 2)
    std::stable_sort(samples.begin(), samples.end(), [](const SweepSample& a, const SweepSample& b) { return a.x < b.x; });
}

std::string sig(double x) { return fmt_sig(x, 4); }

}  // namespace

std::optional<FigureBody> fig_sweep(FigureBudget& budget, const FigureContext& context, const SweepAxis& axis,
                                    std::uint64_t points) {
  if (axis.watched.empty() && !axis.text_answer) return std::nullopt;
  const double v = axis.value;
  const std::vector<double> values = fig_axis_samples(axis, static_cast<std::size_t>(std::max<std::uint64_t>(points, 3)));
  std::vector<SweepSample> samples;
  std::vector<double> over_budget;

  // Measures x through the budget: a sample, or x on the over-budget list.
  auto measure = [&](double x) {
    auto outcome = fig_solve_within_budget(budget, fig_inputs_at_axis(context.inputs, axis, x));
    if (!outcome) {
      if (budget.interrupted) {
        over_budget.push_back(x);
        return;
      }
      SweepSample s;
      s.x = x;
      s.values.assign(axis.watched.size(), std::nullopt);
      samples.push_back(std::move(s));
      return;
    }
    auto outputs = fig_outcome_outputs(*budget.model, budget.key, *outcome);
    samples.push_back(sample_from(outputs, axis, x));
  };
  auto entered = [&] { samples.push_back(sample_from(context.outputs, axis, v)); };

  if (axis.list) {
    entered();
    const std::uint64_t max_attempts = 4 * std::max<std::uint64_t>(points, 24);
    std::uint64_t attempts = 0;
    auto answered_count = [&] {
      std::size_t n = 0;
      for (const auto& s : samples) n += s.answered() ? 1 : 0;
      return n;
    };
    bool stop = false;
    for (int k = 1; k <= 400 && !stop; ++k) {
      for (double x : {v - k, v + k}) {
        if (attempts >= max_attempts || answered_count() > 15 || !fig_budget_open(budget)) {
          stop = true;
          break;
        }
        if ((axis.min && x < *axis.min) || (axis.max && x > *axis.max)) continue;
        ++attempts;
        measure(x);
      }
    }
    sort_by_x(samples);
  } else {
    const double tol = std::max(std::fabs(v), 1e-300) * 1e-12;
    auto pass = [&](const std::vector<double>& xs) {
      for (std::size_t pos : fig_spread_order(xs.size())) {
        const double x = xs[pos];
        bool seen = std::any_of(samples.begin(), samples.end(), [&](const SweepSample& s) { return s.x == x; }) ||
                    std::find(over_budget.begin(), over_budget.end(), x) != over_budget.end();
        if (seen) continue;
        if (std::fabs(x - v) <= tol) {
          // The entered sample stands once, whichever sample value lies within tol of it.
          if (std::none_of(samples.begin(), samples.end(), [&](const SweepSample& s) { return s.x == v; })) entered();
          continue;
        }
        if (!fig_budget_open(budget)) continue;
        measure(x);
      }
      sort_by_x(samples);
    };
    pass(values);
    if (!axis.integer && !axis.step && !axis.samples) {
      std::size_t answered = 0;
      for (const auto& s : samples) answered += s.answered() ? 1 : 0;
      if (answered >= 1 && 2 * answered < samples.size() && fig_solves_left(budget) >= 8) {
        std::size_t first = 0, last = 0;
        bool found = false;
        for (std::size_t i = 0; i < samples.size(); ++i) {
          if (!samples[i].answered()) continue;
          if (!found) first = i;
          last = i;
          found = true;
        }
        const double lo = samples[first == 0 ? 0 : first - 1].x;
        const double hi = samples[last + 1 < samples.size() ? last + 1 : last].x;
        const std::uint64_t s = fig_solves_left(budget);
        const std::uint64_t c = std::min<std::uint64_t>(std::max<std::uint64_t>(std::min<std::uint64_t>(s, 8), s / 2), 25);
        if (c >= 2) {
          std::vector<double> more;
          for (std::uint64_t j = 1; j < c; ++j)
            more.push_back((static_cast<double>(j) * (hi - lo)) / static_cast<double>(c) + lo);
          pass(more);
        }
      }
    }
  }

  std::vector<const SweepSample*> answered;
  for (const auto& s : samples)
    if (s.answered()) answered.push_back(&s);
  const std::size_t minimum = (axis.integer || axis.step) ? 2 : 3;
  if (answered.size() < minimum) return std::nullopt;

  std::vector<double> ys;
  std::vector<std::string> distinct;
  for (const auto* s : answered) {
    for (const auto& y : s->values)
      if (y) ys.push_back(*y);
    if (s->answer && std::find(distinct.begin(), distinct.end(), *s->answer) == distinct.end())
      distinct.push_back(*s->answer);
  }
  const bool shading = distinct.size() >= 2 && distinct.size() <= 4;
  bool flat = ys.empty();
  if (!flat) {
    auto [mn, mx] = std::minmax_element(ys.begin(), ys.end());
    flat = *mx - *mn <= 1e-12 * std::max(std::fabs(*mn), std::fabs(*mx));
  }
  if (flat && !shading) return std::nullopt;

  double xmin = answered.front()->x, xmax = answered.front()->x;
  for (const auto* s : answered) {
    xmin = std::min(xmin, s->x);
    xmax = std::max(xmax, s->x);
  }
  const double x_min = std::min(xmin, v), x_max = std::max(xmax, v);
  std::vector<const SweepSample*> retained;
  for (const auto& s : samples)
    if (s.x >= x_min && s.x <= x_max) retained.push_back(&s);

  std::vector<LineSeries> series;
  if (!flat) {
    for (std::size_t k = 0; k < axis.watched.size(); ++k) {
      LineSeries line;
      line.name = fig_entry_label(axis.watched[k]);
      std::size_t present = 0;
      for (const auto* s : retained) {
        if (s->values[k]) {
          line.points.push_back(PlotPoint::at(s->x, *s->values[k]));
          ++present;
        } else {
          line.points.push_back(PlotPoint::gap());
        }
      }
      if (present >= 2) series.push_back(std::move(line));
    }
  }
  std::vector<ShadeSample> shades;
  if (shading)
    for (const auto* s : retained) shades.push_back({s->x, s->answer});

  auto unit_of = [&](const std::string& symbol) -> std::string {
    for (const auto& o : context.outputs)
      if (o.symbol == symbol) return (o.unit.empty() || o.unit == "1") ? "" : o.unit;
    return "";
  };
  const std::string x_title = fig_axis_title(axis);
  std::string y_title;
  if (!series.empty()) {
    const WatchedOutput& w0 = axis.watched[0];
    if (axis.watched.size() == 1 || series.size() == 1) {
      std::string label = fig_output_label(context.outputs, w0);
      if (utf8_length(label) < 35) {
        y_title = label;
      } else {
        std::string u = unit_of(w0.name);
        y_title = fig_entry_label(w0) + (u.empty() ? "" : " (" + u + ")");
      }
    } else {
      std::string u = w0.entry ? "" : unit_of(w0.name);
      y_title = u.empty() ? "Value" : "Value (" + u + ")";
    }
  }

  std::optional<double> y0;
  if (!axis.watched.empty()) y0 = fig_output_number(context.outputs, axis.watched[0]);
  std::optional<PlotMarker> marker;
  std::string marker_caption;
  const std::string symbol = fig_axis_symbol(axis);
  if (!flat && y0) {
    marker = PlotMarker{v, *y0};
    marker_caption = fig_entry_label(axis.watched[0]) + " = " + sig(*y0) + " at " + symbol + " = " + sig(v);
  }
  FigureBody body;
  body.body = fig_line_chart(series, shades, x_min, x_max, x_title, y_title, marker, marker_caption, context.headline,
                             axis.integer || axis.step.has_value(), axis.log);

  std::string q;
  if (!axis.watched.empty() && !flat)
    q = fig_output_label(context.outputs, axis.watched[0]);
  else if (axis.text_answer)
    q = fig_output_name(context.outputs, *axis.text_answer);
  const std::string n = fig_split_paren(q);
  body.title = fig_upper_first(fig_truncate(n, 60)) + " as " + fig_lower_first(fig_truncate(axis.label, 50)) + " varies";

  const std::string u = (axis.unit.empty() || axis.unit == "1") ? "" : " " + axis.unit;
  std::string caption = fig_upper_first(n) + " as " + symbol + " runs from " + sig(xmin) + " to " + sig(xmax) + u +
                        ", every other input as you entered it (" + std::to_string(answered.size()) + " solutions).";
  std::size_t unanswered = 0;
  for (const auto* s : retained) unanswered += s->answered() ? 0 : 1;
  if (unanswered > 0)
    caption += " Values in this range where the inputs admit no answer (" + std::to_string(unanswered) + " of " +
               std::to_string(retained.size()) + ") are left out.";
  std::size_t d = 0;
  for (double x : over_budget) d += (x >= x_min && x <= x_max) ? 1 : 0;
  if (d > 0)
    caption += " " + std::to_string(d) + " value" + (d == 1 ? "" : "s") + " that would take too long to compute here " +
               (d == 1 ? "is" : "are") + " left out.";
  if (marker)
    caption += " Marked: your " + symbol + " = " + sig(v) + u + " gives " + fig_entry_label(axis.watched[0]) + " = " +
               sig(*y0) + ".";
  if (shading) {
    std::string joined;
    for (std::size_t i = 0; i < distinct.size(); ++i) joined += (i ? ", " : "") + distinct[i];
    caption += " Shaded by " + fig_lower_first(fig_output_name(context.outputs, *axis.text_answer)) + ": " + joined + ".";
  }
  body.caption = std::move(caption);
  return body;
}
