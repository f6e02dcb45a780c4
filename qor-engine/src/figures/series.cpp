// Number series: the list outputs of 2 to 400 finite numbers. A strictly rising list with a
// fractional list of its length draws an x-y figure (lines, dots, stems for short lists);
// otherwise the first list and up to two alike it are drawn entry by entry, as bars up to 40
// entries and as a line chart above. Nothing is solved.
#include <algorithm>
#include <cmath>

#include "figures/chars.h"
#include "figures/charts.h"
#include "figures/driver.h"
#include "figures/kinds.h"
#include "figures/outputs.h"
#include "figures/plot.h"
#include "figures/text.h"
#include "num.h"

namespace {

// True when every value equals its truncation, so an empty series counts as whole: 2.0 passes and
// 2.5 does not.
bool whole(const NumberSeries& s) {
  for (double v : s.values)
    if (v != std::trunc(v)) return false;
  return true;
}

// Needs at least four values, each strictly above the one before. [1, 2, 2, 3] fails on the
// repeated 2, and the negated comparison also rejects NaN.
bool rising(const NumberSeries& s) {
  if (s.values.size() < 4) return false;
  for (std::size_t i = 1; i < s.values.size(); ++i)
    if (!(s.values[i] > s.values[i - 1])) return false;
  return true;
}

// Decodes the string into code points, relying on fig_char_at to set `next` past each character it
// reads.
std::vector<char32_t> chars_of(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t next = 0;
    out.push_back(fig_char_at(s, i, next));
    i = next;
  }
  return out;
}

// Symbols are alike when they are equal, when both are under three bytes, or when they share at
// least three leading or three trailing code points. "vel_x" and "vel_y" share "vel" and are
// alike. "v_in" and "v_out" share only "v_" in front and nothing at the end, so they are not.
bool alike_symbols(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (a.size() < 3 && b.size() < 3) return true;
  const auto ca = chars_of(a), cb = chars_of(b);
  std::size_t lead = 0, trail = 0;
  while (lead < ca.size() && lead < cb.size() && ca[lead] == cb[lead]) ++lead;
  while (trail < ca.size() && trail < cb.size() && ca[ca.size() - 1 - trail] == cb[cb.size() - 1 - trail]) ++trail;
  return lead >= 3 || trail >= 3;
}

std::string symbols(const std::vector<const NumberSeries*>& list, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out += sep;
    out += list[i]->output->symbol;
  }
  return out;
}

// Widens an empty or unbounded range, then pads it at both ends.
void widen(double& lo, double& hi) {
  fig_widen_range(lo, hi);
  fig_pad_range(lo, hi);
}

WatchedOutput whole_output(const NumberSeries& s) { return WatchedOutput{s.output->symbol, std::nullopt}; }

}  // namespace

// Keeps array outputs of 2 to 400 items that fig_collect_numbers turns into numbers. Each record
// points at its output inside `outputs`, so that span must outlive the result.
std::vector<NumberSeries> fig_number_series(std::span<const FigureOutput> outputs) {
  std::vector<NumberSeries> out;
  for (const auto& o : outputs) {
    if (!o.value.is_array()) continue;
    const auto& items = o.value.items();
    if (items.size() < 2 || items.size() > 400) continue;
    auto xs = fig_collect_numbers(items);
    if (!xs) continue;
    out.push_back({&o, std::move(*xs)});
  }
  return out;
}

// The first series always passes its own tests, so the result starts with series[0] and is empty
// only for empty input. Other series join, up to three in all, when they match its length, unit,
// wholeness and, by alike_symbols, its symbol.
std::vector<const NumberSeries*> fig_alike_series(std::span<const NumberSeries> series) {
  std::vector<const NumberSeries*> out;
  if (series.empty()) return out;
  const NumberSeries& S = series[0];
  const bool S_whole = whole(S);
  for (const auto& s : series) {
    if (out.size() == 3) break;
    if (s.values.size() == S.values.size() && s.output->unit == S.output->unit && whole(s) == S_whole &&
        alike_symbols(s.output->symbol, S.output->symbol))
      out.push_back(&s);
  }
  return out;
}

std::optional<FigureBody> fig_series(const FigureContext& context) {
  const std::vector<NumberSeries> series = fig_number_series(context.outputs);
  if (series.empty()) return std::nullopt;
  FigureBody out;
  // 2. An x series with y series.
  for (const auto& X : series) {
    if (!rising(X)) continue;
    std::vector<const NumberSeries*> ys;
    for (const auto& s : series) {
      if (ys.size() == 3) break;
      if (s.output->symbol != X.output->symbol && s.values.size() == X.values.size() && !whole(s)) ys.push_back(&s);
    }
    if (ys.empty()) continue;
    const std::size_t n = X.values.size(), k = ys.size();
    const std::string x_label = fig_output_label(context.outputs, whole_output(X));
    const std::string y_label = k == 1 ? fig_output_label(context.outputs, whole_output(*ys[0])) : "Value";
    double xlo = *std::min_element(X.values.begin(), X.values.end());
    double xhi = *std::max_element(X.values.begin(), X.values.end());
    widen(xlo, xhi);
    // The y range starts from 0, so the zero line always lies inside it: ys of [2, 5] give 0 to 5
    // before widening.
    double ylo = 0.0, yhi = 0.0;
    for (const auto* s : ys)
      for (double v : s->values) ylo = std::min(ylo, v), yhi = std::max(yhi, v);
    widen(ylo, yhi);
    const PlotScale sx{xlo, xhi, PLOT_LEFT, PLOT_RIGHT, false}, sy{ylo, yhi, PLOT_BOTTOM, PLOT_TOP, false};
    std::string body;
    fig_axes(body, sx, sy, x_label, y_label, context.headline);
    const double y0 = fig_scale_map(sy, 0.0);
    static const char* const LINE[] = {"qorp-c", "qorp-c2", "qorp-c3"};
    static const char* const DOT[] = {"qorp-d", "qorp-d2", "qorp-d3"};
    static const char* const SWATCH[] = {"qorp-b", "qorp-b2", "qorp-b3"};
    std::vector<PlotPoint> points(n);
    for (std::size_t j = 0; j < k; ++j) {
      for (std::size_t i = 0; i < n; ++i) points[i] = PlotPoint::at(X.values[i], ys[j]->values[i]);
      fig_path(body, LINE[j], points, sx, sy, true);
      // Dots go on the first 200 points only, and stems down to the zero line only when there are
      // 40 entries or fewer. A point that maps to a non-finite position is skipped.
      for (std::size_t i = 0; i < n && i < 200; ++i) {
        const double px = fig_scale_map(sx, X.values[i]), py = fig_scale_map(sy, ys[j]->values[i]);
        if (!std::isfinite(px) || !std::isfinite(py)) continue;
        if (n <= 40 && std::isfinite(y0)) {
          FigElement(body, "line", "qorp-g").at("x1", px).at("y1", y0).at("x2", px).at("y2", py).close();
        }
        FigElement(body, "circle", DOT[j]).at("cx", px).at("cy", py).attr("r", "3.5").close();
      }
    }
    // A single y series is already named by the axis label, so a legend is drawn only for two or
    // three.
    if (k >= 2) {
      std::vector<LegendEntry> entries;
      for (std::size_t j = 0; j < k; ++j) entries.push_back({ys[j]->output->symbol, SWATCH[j]});
      fig_legend(body, entries);
    }
    out.body = std::move(body);
    out.title = fig_truncate(fig_split_paren(y_label), 50) + " against " +
                fig_lower_first(fig_truncate(fig_split_paren(x_label), 50));
    out.caption = "The computed " + symbols(ys, " and ") + " plotted against " + X.output->symbol + " (" +
                  std::to_string(n) + " points, from your inputs).";
    return out;
  }
  // 4. The entry figure.
  const std::vector<const NumberSeries*> P = fig_alike_series(series);
  // P is not empty here, because series is not.
  const NumberSeries& S = *P[0];
  const std::size_t n = S.values.size(), m = P.size();
  const std::string& unit = S.output->unit;
  const std::string y_label = m == 1 ? fig_output_label(context.outputs, whole_output(S))
                                     : "Value" + ((unit.empty() || unit == "1") ? std::string() : " (" + unit + ")");
  // Lists of 41 or more entries become a line chart over entry numbers 1 to n; shorter ones become
  // bars.
  if (n >= 41) {
    std::vector<LineSeries> lines;
    for (const auto* s : P) {
      LineSeries line{s->output->symbol, {}};
      for (std::size_t i = 0; i < n; ++i) line.points.push_back(PlotPoint::at(static_cast<double>(i + 1), s->values[i]));
      lines.push_back(std::move(line));
    }
    out.body = fig_line_chart(lines, {}, 1.0, static_cast<double>(n), "Entry", y_label, std::nullopt, "",
                              context.headline, true, false);
  } else {
    std::vector<std::string> labels;
    // Category labels come from the first output that is a list of exactly n strings, each cut to
    // 10 characters. Without one, the entries are numbered from 1.
    for (const auto& o : context.outputs) {
      if (!o.value.is_array() || o.value.items().size() != n) continue;
      bool strings = true;
      for (const auto& it : o.value.items()) strings = strings && it.is_string();
      if (!strings) continue;
      for (const auto& it : o.value.items()) labels.push_back(fig_truncate(it.as_string(), 10));
      break;
    }
    if (labels.empty())
      for (std::size_t i = 1; i <= n; ++i) labels.push_back(std::to_string(i));
    std::vector<BarGroup> groups;
    for (const auto* s : P) {
      BarGroup g{s->output->symbol, {}};
      for (double v : s->values) g.values.emplace_back(v);
      groups.push_back(std::move(g));
    }
    out.body = fig_bar_chart(labels, groups, {}, "Entry", y_label, context.headline);
  }
  out.title = m == 1 ? fig_computed_title(fig_split_paren(y_label)) : "The computed " + symbols(P, ", ");
  std::string first;
  // The caption quotes the first eight values of the first series and adds "..." from nine entries
  // on. For 12 entries it lists eight values, then ", ...".
  for (std::size_t i = 0; i < n && i < 8; ++i) first += (i ? ", " : "") + fmt_sig(S.values[i], 4);
  out.caption = "Every entry of " + symbols(P, ", ") + " as computed for your inputs (" + std::to_string(n) +
                " entries" + (m >= 2 ? ", " + S.output->symbol + " first" : std::string()) + ": " + first +
                (n >= 9 ? ", ..." : "") + ").";
  return out;
}
