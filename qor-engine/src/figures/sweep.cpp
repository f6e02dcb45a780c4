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

// The fewest values a sweep is asked to solve at.
constexpr std::uint64_t MIN_SWEEP_POINTS = 3;
// A list axis walks at most this many steps of 1 to each side of the entered value, and stops once
// more than LIST_ENOUGH_ANSWERS samples have an answer or after LIST_ATTEMPTS_PER_POINT attempts
// for each point asked for (counting at least LIST_MIN_POINTS points).
constexpr int LIST_MAX_STEPS = 400;
constexpr std::size_t LIST_ENOUGH_ANSWERS = 15;
constexpr std::uint64_t LIST_ATTEMPTS_PER_POINT = 4;
constexpr std::uint64_t LIST_MIN_POINTS = 24;
// A sample value within this share of the entered value's size (of 1e-300 at least) stands for the
// entered value.
constexpr double ENTERED_TOLERANCE = 1e-12;
constexpr double ENTERED_MIN_SIZE = 1e-300;
// The refining pass needs this many solves left; it divides the stretch with answers into half the
// solves left, at least REFINE_MIN_SOLVES parts (all the solves left when fewer) and at most
// REFINE_MAX_PARTS.
constexpr std::uint64_t REFINE_MIN_SOLVES = 8;
constexpr std::uint64_t REFINE_MAX_PARTS = 25;
// Values that spread over no more than this share of their size draw no line.
constexpr double FLAT_SPREAD = 1e-12;
// The x axis is shaded by 2 to 4 distinct text answers.
constexpr std::size_t MIN_SHADES = 2;
constexpr std::size_t MAX_SHADES = 4;
// An output's label this long or longer gives way to its name and unit on the y axis.
constexpr std::size_t MAX_Y_LABEL_CHARS = 35;
// The characters of the quantity and of the axis label in the title.
constexpr std::size_t TITLE_QUANTITY_CHARS = 60;
constexpr std::size_t TITLE_AXIS_CHARS = 50;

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

// A sweep in progress: what it solves through and along, the samples measured so far and the
// values left out as over the budget.
struct SweepRun {
  FigureBudget& budget;
  const FigureContext& context;
  const SweepAxis& axis;
  std::vector<SweepSample> samples;
  std::vector<double> over_budget;
};

// What the chart shows of the samples: those with an answer, those within the x range, the
// distinct text answers, and the x range of the answered samples without and with the entered
// value.
struct SweepView {
  std::vector<const SweepSample*> answered;
  std::vector<const SweepSample*> retained;
  std::vector<std::string> distinct;
  bool shading = false;
  bool flat = false;
  double xmin = 0.0, xmax = 0.0;
  double x_min = 0.0, x_max = 0.0;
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

// The significant figures of the numbers in the marker's text and the caption.
constexpr int CAPTION_FIGURES = 4;

std::string sig(double x) { return fmt_sig(x, CAPTION_FIGURES); }

std::size_t answered_count(std::span<const SweepSample> samples) {
  std::size_t n = 0;
  for (const auto& s : samples) n += s.answered() ? 1 : 0;
  return n;
}

// Solves at x through the budget: a sample (without values when the inputs admit no answer), or x
// on the over-budget list when the budget stopped the solve.
void measure(SweepRun& run, double x) {
  auto outcome = fig_solve_within_budget(run.budget, fig_inputs_at_axis(run.context.inputs, run.axis, x));
  if (!outcome) {
    if (run.budget.interrupted) {
      run.over_budget.push_back(x);
      return;
    }
    SweepSample s;
    s.x = x;
    s.values.assign(run.axis.watched.size(), std::nullopt);
    run.samples.push_back(std::move(s));
    return;
  }
  auto outputs = fig_outcome_outputs(*run.budget.model, run.budget.key, *outcome);
  run.samples.push_back(sample_from(outputs, run.axis, x));
}

// The entered value's sample, from the answer the request already has.
void add_entered(SweepRun& run) { run.samples.push_back(sample_from(run.context.outputs, run.axis, run.axis.value)); }

// Steps of 1 to either side of the entered value, within the axis's bounds, until the walk has
// enough answers, attempts or budget.
void step_along_list(SweepRun& run, std::uint64_t points) {
  const double v = run.axis.value;
  const std::uint64_t max_attempts = LIST_ATTEMPTS_PER_POINT * std::max<std::uint64_t>(points, LIST_MIN_POINTS);
  std::uint64_t attempts = 0;
  for (int k = 1; k <= LIST_MAX_STEPS; ++k) {
    for (double x : {v - k, v + k}) {
      if (attempts >= max_attempts || answered_count(run.samples) > LIST_ENOUGH_ANSWERS || !fig_budget_open(run.budget))
        return;
      if ((run.axis.min && x < *run.axis.min) || (run.axis.max && x > *run.axis.max)) continue;
      ++attempts;
      measure(run, x);
    }
  }
}

// A list axis: the entered value and the steps around it, sorted by x.
void walk_list(SweepRun& run, std::uint64_t points) {
  add_entered(run);
  step_along_list(run, points);
  sort_by_x(run.samples);
}

// Measures the values not seen yet, spread over the list first, while the budget lasts; a value
// within tol of the entered value stands for it. The samples end sorted by x.
void measure_pass(SweepRun& run, std::span<const double> xs, double tol) {
  const double v = run.axis.value;
  for (std::size_t pos : fig_spread_order(xs.size())) {
    const double x = xs[pos];
    bool seen = std::any_of(run.samples.begin(), run.samples.end(), [&](const SweepSample& s) { return s.x == x; }) ||
                std::find(run.over_budget.begin(), run.over_budget.end(), x) != run.over_budget.end();
    if (seen) continue;
    if (std::fabs(x - v) <= tol) {
      // The entered sample stands once, whichever sample value lies within tol of it.
      if (std::none_of(run.samples.begin(), run.samples.end(), [&](const SweepSample& s) { return s.x == v; }))
        add_entered(run);
      continue;
    }
    if (!fig_budget_open(run.budget)) continue;
    measure(run, x);
  }
  sort_by_x(run.samples);
}

// When fewer than half the samples have an answer and the budget has solves left, a second pass
// over evenly spaced values from the sample before the first answered one to the sample after the
// last.
void refine_answered(SweepRun& run, double tol) {
  const std::vector<SweepSample>& samples = run.samples;
  const std::size_t answered = answered_count(samples);
  if (!(answered >= 1 && 2 * answered < samples.size() && fig_solves_left(run.budget) >= REFINE_MIN_SOLVES)) return;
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
  const std::uint64_t s = fig_solves_left(run.budget);
  const std::uint64_t c = std::min<std::uint64_t>(
      std::max<std::uint64_t>(std::min<std::uint64_t>(s, REFINE_MIN_SOLVES), s / 2), REFINE_MAX_PARTS);
  if (c < 2) return;
  std::vector<double> more;
  for (std::uint64_t j = 1; j < c; ++j)
    more.push_back((static_cast<double>(j) * (hi - lo)) / static_cast<double>(c) + lo);
  measure_pass(run, more, tol);
}

// Any other axis: its sample values, then, on a continuous axis (no integers, step or explicit
// samples), the refining pass.
void measure_values(SweepRun& run, std::span<const double> values) {
  const SweepAxis& axis = run.axis;
  const double tol = std::max(std::fabs(axis.value), ENTERED_MIN_SIZE) * ENTERED_TOLERANCE;
  measure_pass(run, values, tol);
  if (!axis.integer && !axis.step && !axis.samples) refine_answered(run, tol);
}

std::vector<std::string> distinct_answers(std::span<const SweepSample* const> answered) {
  std::vector<std::string> distinct;
  for (const auto* s : answered)
    if (s->answer && std::find(distinct.begin(), distinct.end(), *s->answer) == distinct.end())
      distinct.push_back(*s->answer);
  return distinct;
}

// Whether the answered samples hold no value, or values that hardly spread.
bool flat_values(std::span<const SweepSample* const> answered) {
  std::vector<double> ys;
  for (const auto* s : answered)
    for (const auto& y : s->values)
      if (y) ys.push_back(*y);
  if (ys.empty()) return true;
  auto [mn, mx] = std::minmax_element(ys.begin(), ys.end());
  return *mx - *mn <= FLAT_SPREAD * std::max(std::fabs(*mn), std::fabs(*mx));
}

// What the chart shows; none when too few samples have an answer, or the values are flat and no
// text answer shades the axis.
std::optional<SweepView> sweep_view(std::span<const SweepSample> samples, const SweepAxis& axis) {
  SweepView view;
  for (const auto& s : samples)
    if (s.answered()) view.answered.push_back(&s);
  const std::size_t minimum = (axis.integer || axis.step) ? 2 : 3;
  if (view.answered.size() < minimum) return std::nullopt;

  view.distinct = distinct_answers(view.answered);
  view.shading = view.distinct.size() >= MIN_SHADES && view.distinct.size() <= MAX_SHADES;
  view.flat = flat_values(view.answered);
  if (view.flat && !view.shading) return std::nullopt;

  view.xmin = view.answered.front()->x;
  view.xmax = view.answered.front()->x;
  for (const auto* s : view.answered) {
    view.xmin = std::min(view.xmin, s->x);
    view.xmax = std::max(view.xmax, s->x);
  }
  view.x_min = std::min(view.xmin, axis.value);
  view.x_max = std::max(view.xmax, axis.value);
  for (const auto& s : samples)
    if (s.x >= view.x_min && s.x <= view.x_max) view.retained.push_back(&s);
  return view;
}

// A line for each watched output present at two samples or more.
std::vector<LineSeries> sweep_series(const SweepAxis& axis, std::span<const SweepSample* const> retained) {
  std::vector<LineSeries> series;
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
  return series;
}

// An output's unit as a title shows it: none for a number without unit.
std::string output_unit(const FigureContext& context, const std::string& symbol) {
  for (const auto& o : context.outputs)
    if (o.symbol == symbol) return (o.unit.empty() || o.unit == "1") ? "" : o.unit;
  return "";
}

// The y axis's title: the one line's output label (its name and unit when the label is long), or
// "Value" with the first output's unit for several lines.
std::string sweep_y_title(const FigureContext& context, const SweepAxis& axis, std::size_t lines) {
  if (lines == 0) return "";
  const WatchedOutput& w0 = axis.watched[0];
  if (axis.watched.size() == 1 || lines == 1) {
    std::string label = fig_output_label(context.outputs, w0);
    if (utf8_length(label) < MAX_Y_LABEL_CHARS) return label;
    std::string u = output_unit(context, w0.name);
    return fig_entry_label(w0) + (u.empty() ? "" : " (" + u + ")");
  }
  std::string u = w0.entry ? "" : output_unit(context, w0.name);
  return u.empty() ? "Value" : "Value (" + u + ")";
}

// The quantity the figure follows: the first watched output when it draws a line, else the text
// answer.
std::string sweep_quantity(const FigureContext& context, const SweepAxis& axis, bool flat) {
  std::string q;
  if (!axis.watched.empty() && !flat)
    q = fig_output_label(context.outputs, axis.watched[0]);
  else if (axis.text_answer)
    q = fig_output_name(context.outputs, *axis.text_answer);
  return fig_split_paren(q);
}

// The caption: the range and the solutions, the values left out (no answer, over the budget), the
// marked point at the entered value (`marked`, its y) and the shading.
std::string sweep_caption(const FigureContext& context, const SweepAxis& axis, const SweepView& view,
                          std::span<const double> over_budget, std::string_view quantity,
                          std::optional<double> marked) {
  const std::string symbol = fig_axis_symbol(axis);
  const std::string u = (axis.unit.empty() || axis.unit == "1") ? "" : " " + axis.unit;
  std::string caption = fig_upper_first(quantity) + " as " + symbol + " runs from " + sig(view.xmin) + " to " +
                        sig(view.xmax) + u + ", every other input as you entered it (" +
                        std::to_string(view.answered.size()) + " solutions).";
  std::size_t unanswered = 0;
  for (const auto* s : view.retained) unanswered += s->answered() ? 0 : 1;
  if (unanswered > 0)
    caption += " Values in this range where the inputs admit no answer (" + std::to_string(unanswered) + " of " +
               std::to_string(view.retained.size()) + ") are left out.";
  std::size_t d = 0;
  for (double x : over_budget) d += (x >= view.x_min && x <= view.x_max) ? 1 : 0;
  if (d > 0)
    caption += " " + std::to_string(d) + " value" + (d == 1 ? "" : "s") + " that would take too long to compute here " +
               (d == 1 ? "is" : "are") + " left out.";
  if (marked)
    caption += " Marked: your " + symbol + " = " + sig(axis.value) + u + " gives " + fig_entry_label(axis.watched[0]) +
               " = " + sig(*marked) + ".";
  if (view.shading) {
    std::string joined;
    for (std::size_t i = 0; i < view.distinct.size(); ++i) joined += (i ? ", " : "") + view.distinct[i];
    caption += " Shaded by " + fig_lower_first(fig_output_name(context.outputs, *axis.text_answer)) + ": " + joined + ".";
  }
  return caption;
}

}  // namespace

std::optional<FigureBody> fig_sweep(FigureBudget& budget, const FigureContext& context, const SweepAxis& axis,
                                    std::uint64_t points) {
  if (axis.watched.empty() && !axis.text_answer) return std::nullopt;
  const double v = axis.value;
  const std::vector<double> values =
      fig_axis_samples(axis, static_cast<std::size_t>(std::max<std::uint64_t>(points, MIN_SWEEP_POINTS)));
  SweepRun run{budget, context, axis, {}, {}};
  if (axis.list)
    walk_list(run, points);
  else
    measure_values(run, values);

  const std::optional<SweepView> view = sweep_view(run.samples, axis);
  if (!view) return std::nullopt;
  const std::vector<LineSeries> series = view->flat ? std::vector<LineSeries>{} : sweep_series(axis, view->retained);
  std::vector<ShadeSample> shades;
  if (view->shading)
    for (const auto* s : view->retained) shades.push_back({s->x, s->answer});

  std::optional<double> y0;
  if (!axis.watched.empty()) y0 = fig_output_number(context.outputs, axis.watched[0]);
  std::optional<PlotMarker> marker;
  std::string marker_caption;
  if (!view->flat && y0) {
    marker = PlotMarker{v, *y0};
    marker_caption =
        fig_entry_label(axis.watched[0]) + " = " + sig(*y0) + " at " + fig_axis_symbol(axis) + " = " + sig(v);
  }
  FigureBody body;
  body.body = fig_line_chart(series, shades, view->x_min, view->x_max, fig_axis_title(axis),
                             sweep_y_title(context, axis, series.size()), marker, marker_caption, context.headline,
                             axis.integer || axis.step.has_value(), axis.log);
  const std::string quantity = sweep_quantity(context, axis, view->flat);
  body.title = fig_upper_first(fig_truncate(quantity, TITLE_QUANTITY_CHARS)) + " as " +
               fig_lower_first(fig_truncate(axis.label, TITLE_AXIS_CHARS)) + " varies";
  body.caption = sweep_caption(context, axis, *view, run.over_budget, quantity, marker ? y0 : std::nullopt);
  return body;
}
