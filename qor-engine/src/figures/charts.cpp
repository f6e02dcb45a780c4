/*
 * Renders the SVG body of three chart kinds, the line chart, the bar chart and the heat map, and
 * reads a JSON matrix for the heat map. Each renderer first scans its values to choose a scale:
 * linear and padded, or logarithmic when the ratio of the largest to the smallest positive value
 * is large. It then appends elements through FigElement to one growing string, using the shared
 * scale, axis, path and legend helpers. Styles come from four-entry class tables indexed by series
 * or group number modulo 4. Any value whose mapped coordinates are not finite is skipped rather
 * than drawn.
 */
#include "figures/charts.h"

#include <algorithm>
#include <cmath>

#include "figures/chars.h"
#include "figures/plot.h"
#include "figures/svg.h"
#include "figures/text.h"
#include "json.h"
#include "num.h"

namespace {

// Each table holds four styles, picked by index % 4, so a fifth series or group reuses the first
// style.
constexpr const char* LINE_CLASSES[] = {"qorp-c", "qorp-c2", "qorp-c3", "qorp-c4"};
constexpr const char* DOT_CLASSES[] = {"qorp-d", "qorp-d2", "qorp-d3", "qorp-d4"};
constexpr const char* BAR_CLASSES[] = {"qorp-b", "qorp-b2", "qorp-b3", "qorp-b4"};
constexpr const char* SHADE_CLASSES[] = {"qorp-s", "qorp-s2", "qorp-s3", "qorp-s4"};

bool is_finite(double x) { return std::isfinite(x); }

// NaN after every number: a strict weak order on all doubles.
bool nan_last_less(double a, double b) { return !std::isnan(a) && (std::isnan(b) || a < b); }

// The smallest and largest values that are not NaN (+inf and -inf when there is none).
std::pair<double, double> extent(const std::vector<double>& values) {
  // Starting at +inf and -inf lets the first non-NaN value replace both; with no such value the
  // pair stays reversed, lo above hi.
  double lo = INFINITY;
  double hi = -INFINITY;
  for (double v : values) {
    if (std::isnan(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  return {lo, hi};
}

// min is applied last, so when lo exceeds hi the result is hi; the marker placement relies on this
// when its text is wider than the box.
double clamp_to(double x, double lo, double hi) { return std::min(std::max(x, lo), hi); }

// The factor by which a logarithmic range reaches beyond its values at each end.
constexpr double LOG_MARGIN = 1.3;
// The ratio of the largest to the smallest value above which a line chart's y axis, and a bar
// chart's, is logarithmic.
constexpr double LINE_LOG_RATIO = 1000;
constexpr double BAR_LOG_RATIO = 10000;

// The band key's swatches and texts, inside the box's lower left corner, its last line this far
// above the bottom edge.
constexpr double BAND_KEY_SWATCH_X = PLOT_LEFT + 8;
constexpr double BAND_KEY_TEXT_X = PLOT_LEFT + 24;
constexpr double BAND_KEY_LAST_Y = PLOT_BOTTOM - 8;
// A marker closer than this to the box's top edge has its text written below it.
constexpr double MARKER_TEXT_BELOW_Y = PLOT_TOP + 30;
// The highest baseline of a bar's value text: just inside the box's top edge.
constexpr double BAR_TEXT_MIN_Y = PLOT_TOP + 11;
// The heat map's cells fill a box of their own, which ends at the plot box's right edge: from
// HEAT_LEFT (the row labels left of it) across, and at most HEAT_HEIGHT down from HEAT_TOP.
constexpr double HEAT_LEFT = 110;
constexpr double HEAT_WIDTH = PLOT_RIGHT - HEAT_LEFT;
constexpr double HEAT_TOP = 52;
constexpr double HEAT_HEIGHT = 254;

// Only meaningful for a positive lo: 1..1000 becomes about 0.769..1300, so the end values sit
// inside the box rather than on its edges.
void pad_log_range(double& lo, double& hi) {
  lo = lo / LOG_MARGIN;
  hi = hi * LOG_MARGIN;
}

}  // namespace

// [SECTION] Line chart

std::string fig_entry_label(const WatchedOutput& quantity) {
  // entry is zero-based but shown one-based: entry 0 of "v" gives "v[1]".
  if (!quantity.entry) return quantity.name;
  return quantity.name + "[" + std::to_string(*quantity.entry + 1) + "]";
}

std::string fig_line_chart(std::span<const LineSeries> series, std::span<const ShadeSample> shading, double x_min,
                           double x_max, std::string_view x_label, std::string_view y_label,
                           const std::optional<PlotMarker>& marker, std::string_view marker_text,
                           std::string_view note, bool discrete, bool log_x) {
  std::string body;
  body.reserve(4096);

  // The marker's y joins the values so the y range always contains it; n also decides whether a y
  // axis is drawn at all.
  std::vector<double> ys;
  for (const LineSeries& s : series) {
    for (const PlotPoint& p : s.points) {
      if (p.present) ys.push_back(p.y);
    }
  }
  if (marker) ys.push_back(marker->y);
  std::size_t n = ys.size();

  // X range.
  PlotScale xs{x_min, x_max, PLOT_LEFT, PLOT_RIGHT, false};
  // A log x axis needs a strictly positive, increasing range; anything else falls back to linear.
  // Only discrete log ranges are padded, so their end dots stay off the edges.
  if (log_x && x_min > 0 && x_max > x_min) {
    xs.log = true;
    if (discrete) pad_log_range(xs.lo, xs.hi);
  } else {
    // equal is read before fig_widen_range can change the bounds, so a single x value always gets
    // padding.
    bool equal = x_min == x_max;
    fig_widen_range(xs.lo, xs.hi);
    if (discrete || equal) fig_pad_range(xs.lo, xs.hi);
  }

  // Y range.
  PlotScale yscale{0, 1, PLOT_BOTTOM, PLOT_TOP, false};
  if (n > 0) {
    auto [lo, hi] = extent(ys);
    // lo > 0 keeps the log scale off zero and negatives. For example, lo 0.5 and hi 800 give a
    // ratio of 1600, above 1000, so the axis is logarithmic.
    if (lo > 0 && hi / lo > LINE_LOG_RATIO) {
      yscale.log = true;
      pad_log_range(lo, hi);
    } else {
      // Outlier trimming. With 20 values 1..19 and 1000, q1 = sorted[2] = 3 and q9 = sorted[18] =
      // 19, so d = 16; 8 × 16 = 128 is below 999, and the range becomes max(1, −13)..min(1000, 35)
      // = 1..35.
      if (n >= 10) {
        std::vector<double> sorted = ys;
        // NaN sorts last, so it can only land at the q9 index; a NaN q9 then fails the q9 > q1
        // test and nothing is trimmed.
        std::stable_sort(sorted.begin(), sorted.end(), nan_last_less);
        double q1 = sorted[n / 10];
        double q9 = sorted[9 * n / 10];
        double d = q9 - q1;
        if (q9 > q1 && 8 * d < hi - lo) {
          lo = std::max(lo, q1 - d);
          hi = std::min(hi, q9 + d);
          // Trimming must not cut the marker out, so its y is added back after the cut.
          if (marker) {
            lo = std::min(lo, marker->y);
            hi = std::max(hi, marker->y);
          }
        }
      }
      fig_widen_range(lo, hi);
      fig_pad_range(lo, hi);
    }
    yscale.lo = lo;
    yscale.hi = hi;
  }

  // Shaded bands, under everything else.
  std::vector<std::string_view> labels;
  // Consecutive samples with the same label form one band, and unlabelled samples start none.
  // Edges are midpoints to the neighbouring samples, while the first and last samples end at their
  // own x. With x = 0,1,2,3 labelled A,A,B,none, band A spans 0..1.5 and band B spans 1.5..2.5.
  for (std::size_t i = 0; i < shading.size();) {
    if (!shading[i].label) {
      ++i;
      continue;
    }
    const std::string& label = *shading[i].label;
    std::size_t last = i;
    while (last + 1 < shading.size() && shading[last + 1].label && *shading[last + 1].label == label) ++last;
    std::size_t next = last + 1;
    // Categories are numbered in order of first appearance, so a label that appears again after a
    // gap keeps its style.
    auto found = std::find(labels.begin(), labels.end(), std::string_view(label));
    std::size_t category = static_cast<std::size_t>(found - labels.begin());
    if (found == labels.end()) labels.push_back(label);
    double left = i == 0 ? shading[0].x : (shading[i - 1].x + shading[i].x) / 2;
    double right = next < shading.size() ? (shading[last].x + shading[next].x) / 2 : shading[last].x;
    // Bands are cut to the box horizontally. Empty or non-finite extents, such as a band left of
    // the box, are dropped.
    double pl = std::max(fig_scale_map(xs, left), PLOT_LEFT);
    double pr = std::min(fig_scale_map(xs, right), PLOT_RIGHT);
    if (pr > pl && is_finite(pl) && is_finite(pr - pl)) {
      FigElement(body, "rect", SHADE_CLASSES[category % 4])
          .at("x", pl)
          .whole("y", PLOT_TOP)
          .at("width", pr - pl)
          .whole("height", PLOT_HEIGHT)
          .close();
    }
    i = next;
  }
  // Band key, lower left.
  std::size_t m = std::min<std::size_t>(labels.size(), 4);
  if (m > 0) {
    double y0 = BAND_KEY_LAST_Y - 16 * static_cast<double>(m - 1);
    for (std::size_t j = 0; j < m; ++j) {
      double yj = y0 + 16 * static_cast<double>(j);
      FigElement(body, "rect", SHADE_CLASSES[j])
          .whole("x", BAND_KEY_SWATCH_X)
          .at("y", yj - 9)
          .attr("width", "12")
          .attr("height", "10")
          .close();
      FigElement(body, "text", "qorp-lt").whole("x", BAND_KEY_TEXT_X).at("y", yj).text(fig_truncate(labels[j], 40));
    }
  }

  // The y axis is omitted when there is no value to scale.
  fig_axes(body, xs, n > 0 ? std::optional<PlotScale>(yscale) : std::nullopt, x_label, y_label, note);

  // With no values, only a vertical line at the marker's x is drawn. The function returns before
  // the clip group, dots, legend and marker text.
  if (n == 0) {
    if (marker) {
      double px = fig_scale_map(xs, marker->x);
      if (is_finite(px)) {
        FigElement(body, "line", "qorp-k")
            .at("x1", px)
            .whole("y1", PLOT_TOP)
            .at("x2", px)
            .whole("y2", PLOT_BOTTOM)
            .close();
      }
    }
    return body;
  }

  // The group opened here is closed by the literal "</g>" below, and only lines and dots go inside
  // it.
  fig_clip_open(body);
  for (std::size_t k = 0; k < series.size(); ++k) {
    const LineSeries& s = series[k];
    fig_path(body, LINE_CLASSES[k % 4], s.points, xs, yscale);
    std::size_t present = 0;
    for (const PlotPoint& p : s.points) present += p.present ? 1 : 0;
    // Dots appear on every discrete chart, and on others only for series with fewer than 13
    // present points. dots is counted before the log and finiteness checks, so skipped points
    // still use up the 64-dot cap.
    if (discrete || present < 13) {
      std::size_t dots = 0;
      for (const PlotPoint& p : s.points) {
        if (!p.present) continue;
        if (dots++ >= 64) break;
        if (yscale.log && !(p.y > 0)) continue;
        double px = fig_scale_map(xs, p.x);
        double py = fig_scale_map(yscale, p.y);
        if (!is_finite(px) || !is_finite(py)) continue;
        FigElement(body, "circle", DOT_CLASSES[k % 4]).at("cx", px).at("cy", py).attr("r", "3").close();
      }
    }
  }
  body += "</g>";

  // A legend appears only for two or more series, with swatches from BAR_CLASSES at the same index
  // k % 4 as the line.
  if (series.size() >= 2) {
    std::vector<LegendEntry> entries;
    entries.reserve(series.size());
    for (std::size_t k = 0; k < series.size(); ++k) entries.push_back(LegendEntry{series[k].name, BAR_CLASSES[k % 4]});
    fig_legend(body, entries);
  }

  // On a log y axis a marker whose y is not positive has no position and is left out.
  if (marker && !(yscale.log && !(marker->y > 0))) {
    double px = fig_scale_map(xs, marker->x);
    double py = fig_scale_map(yscale, marker->y);
    if (is_finite(px) && is_finite(py)) {
      std::string text = fig_truncate(marker_text, 40);
      // Text width is estimated at 9 units per character. With 10 characters (w = 90), the text is
      // anchored at px + 10 if px + 100 fits inside PLOT_RIGHT. Otherwise it is end-anchored left
      // of the point, and failing both it is centred in the box.
      double w = 9.0 * static_cast<double>(fig_char_count(text));
      double tx = 0;
      const char* anchor = "middle";
      if (px + 10 + w <= PLOT_RIGHT) {
        anchor = "start";
        tx = px + 10;
      } else if (px - 10 - w >= PLOT_LEFT) {
        anchor = "end";
        tx = px - 10;
      } else {
        tx = clamp_to(PLOT_CENTRE_X, PLOT_LEFT + w / 2, PLOT_RIGHT - w / 2);
      }
      // A marker within 30 units of the top would push its text out of the box, so the text goes
      // 22 units below it instead of 10 above.
      double ty = py >= MARKER_TEXT_BELOW_Y ? py - 10 : py + 22;
      FigElement(body, "circle", "qorp-m").at("cx", px).at("cy", py).attr("r", "6").close();
      FigElement(body, "text", "qorp-mt").at("x", tx).at("y", ty).attr("text-anchor", anchor).text(text);
    }
  }
  return body;
}

// [SECTION] Bar chart

std::string fig_bar_chart(std::span<const std::string> categories, std::span<const BarGroup> groups,
                          std::span<const std::size_t> highlight, std::string_view x_label, std::string_view y_label,
                          std::string_view note) {
  // Absent values are skipped; the chart is empty when no group has any value.
  std::vector<double> values;
  for (const BarGroup& g : groups) {
    for (const std::optional<double>& v : g.values) {
      if (v) values.push_back(*v);
    }
  }
  std::string body;
  if (categories.empty() || values.empty()) return body;
  body.reserve(2048);

  auto [lo, hi] = extent(values);
  PlotScale yscale{0, 1, PLOT_BOTTOM, PLOT_TOP, false};
  // The log scale takes over above a ratio of 10000. Otherwise the range is stretched to include
  // 0, so every bar grows from a zero baseline, either up or down.
  if (lo > 0 && hi / lo > BAR_LOG_RATIO) {
    yscale.log = true;
    pad_log_range(lo, hi);
  } else {
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
    fig_widen_range(lo, hi);
    fig_pad_range(lo, hi);
  }
  yscale.lo = lo;
  yscale.hi = hi;
  fig_axes(body, std::nullopt, yscale, x_label, y_label, note);

  double n = static_cast<double>(categories.size());
  std::size_t group_count = groups.empty() ? 1 : groups.size();
  double g = static_cast<double>(group_count);
  // Slots share the box width equally. 78% of a slot is split among the groups and capped at 60,
  // and each bar is drawn one unit narrower for a gap, never under 1. With s = 100 and two groups,
  // b = 39 and drawn = 38.
  double s = PLOT_WIDTH / n;
  double b = std::min(0.78 * s / g, 60.0);
  double drawn = std::max(b - 1, 1.0);
  // On a linear scale the baseline is the y of 0. With lo = −10 and hi = 30 it sits a quarter of
  // the box height above the bottom.
  double baseline = yscale.log ? PLOT_BOTTOM : PLOT_BOTTOM - PLOT_HEIGHT * (0 - lo) / (hi - lo);
  // Category labels are thinned to at most 14: 30 categories give step 3, so 10 labels. Value
  // texts appear only when there are at most 16 bars. Highlighting applies only to a single group.
  std::size_t label_step = std::max<std::size_t>(1, (categories.size() + 13) / 14);
  std::size_t cut = categories.size() <= 8 ? 12 : 6;
  bool texts = group_count * categories.size() <= 16;
  bool highlighting = !highlight.empty() && groups.size() == 1;

  for (std::size_t i = 0; i < categories.size(); ++i) {
    double cx = PLOT_LEFT + (static_cast<double>(i) + 0.5) * s;
    for (std::size_t j = 0; j < groups.size(); ++j) {
      const BarGroup& group = groups[j];
      // A group may hold fewer values than there are categories; missing and absent entries leave
      // a gap.
      if (i >= group.values.size() || !group.values[i]) continue;
      double v = *group.values[i];
      if (yscale.log && !(v > 0)) continue;
      // A slot's bars stand side by side, centred on cx, with the first starting g × b / 2 left of
      // it.
      double x = cx - g * b / 2 + static_cast<double>(j) * b;
      double vy = fig_scale_map(yscale, v);
      double top = std::min(vy, baseline);
      // The 0.5 minimum keeps a zero value visible as a thin bar.
      double height = std::max(std::fabs(vy - baseline), 0.5);
      if (!is_finite(x) || !is_finite(top) || !is_finite(height)) continue;
      const char* cls = BAR_CLASSES[j % 4];
      if (highlighting) {
        // Highlighting replaces the group's style: marked categories get qorp-b and all others
        // qorp-b4.
        cls = std::find(highlight.begin(), highlight.end(), i) != highlight.end() ? "qorp-b" : "qorp-b4";
      }
      FigElement(body, "rect", cls).at("x", x).at("y", top).at("width", drawn).at("height", height).close();
      if (texts) {
        // A negative bar on a linear scale has its text under its lower end; all other bars have
        // it above their top, but never higher than BAR_TEXT_MIN_Y.
        double ty = (!yscale.log && v < 0) ? top + height + 13 : top - 4;
        ty = std::max(ty, BAR_TEXT_MIN_Y);
        FigElement(body, "text", "qorp-bt").at("x", x + b / 2).at("y", ty).attr("text-anchor", "middle").text_sig(v, 4);
      }
    }
    if (i % label_step == 0) {
      FigElement(body, "text", "qorp-t")
          .at("x", cx)
          .whole("y", PLOT_X_LABEL_Y)
          .attr("text-anchor", "middle")
          .text(fig_truncate(categories[i], cut));
    }
  }

  if (groups.size() >= 2) {
    std::vector<LegendEntry> entries;
    entries.reserve(groups.size());
    for (std::size_t j = 0; j < groups.size(); ++j) entries.push_back(LegendEntry{groups[j].name, BAR_CLASSES[j % 4]});
    fig_legend(body, entries);
  }
  return body;
}

std::string fig_bar_chart_single(std::span<const std::string> categories, const BarGroup& group,
                                 std::optional<std::size_t> highlight, std::string_view x_label,
                                 std::string_view y_label, std::string_view note) {
  std::vector<std::size_t> marked;
  if (highlight) marked.push_back(*highlight);
  // The single group is viewed as a one-element span; with no highlight the list stays empty and
  // nothing is highlighted.
  return fig_bar_chart(categories, std::span<const BarGroup>(&group, 1), marked, x_label, y_label, note);
}

// [SECTION] Heat map

std::string fig_heat_map(const std::vector<std::vector<double>>& rows, std::span<const std::string> row_labels,
                         std::span<const std::string> column_labels, std::string_view note) {
  std::string body;
  // The note is written even when there are no rows.
  fig_marker_text(body, note);
  if (rows.empty()) return body;
  double r_count = static_cast<double>(rows.size());
  std::size_t columns = rows[0].size();
  double c_count = static_cast<double>(columns);
  // Cells are squares whose side fits both the width per column and the height per row, and never
  // exceeds 70. x0 centres the grid within the heat box.
  double s = std::min({HEAT_WIDTH / c_count, HEAT_HEIGHT / r_count, 70.0});
  double x0 = HEAT_LEFT + (HEAT_WIDTH - s * c_count) / 2;
  // m is the largest finite magnitude. Opacity runs linearly from 0.12 to 0.90 in |v| / m: with m
  // = 10 and v = −5 it is 0.51 with the negative style, and an all-zero map uses 0.12 throughout.
  double m = 0;
  for (const auto& row : rows) {
    for (double v : row) {
      if (is_finite(v)) m = std::max(m, std::fabs(v));
    }
  }
  // The cell font is 0.32 of the side, clamped to 8..14; numbers are written only when there are
  // at most 144 cells.
  double f = clamp_to(0.32 * s, 8, 14);
  bool texts = rows.size() * columns <= 144;
  // A cell narrower than one unit has no room inside its one-unit gap.
  double side = std::max(s - 1, 0.0);
  body.reserve(body.size() + rows.size() * columns * (texts ? 200 : 100) + 512);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      double v = rows[r][c];
      double x = x0 + static_cast<double>(c) * s;
      double y = HEAT_TOP + static_cast<double>(r) * s;
      if (!is_finite(x) || !is_finite(y)) continue;
      if (is_finite(v)) {
        double opacity = m == 0 ? 0.12 : 0.12 + 0.78 * std::fabs(v) / m;
        FigElement(body, "rect", v < 0 ? "qorp-hn" : "qorp-hp")
            .at("x", x)
            .at("y", y)
            .at("width", side)
            .at("height", side)
            .fixed("fill-opacity", opacity, 2)
            .close();
        if (texts) {
          FigElement(body, "text", "qorp-ht")
              .at("x", x + s / 2)
              .at("y", y + s / 2 + 0.35 * f)
              .attr("text-anchor", "middle")
              .fixed("font-size", f, 0)
              .text_sig(v, 3);
        }
      } else {
        // A non-finite cell is drawn full-size, without the one-unit gap, in the blank style.
        FigElement(body, "rect", "qorp-f").at("x", x).at("y", y).at("width", s).at("height", s).close();
      }
    }
  }
  // Label font is 0.6 of the side, clamped to 8..12. Labels on each axis are thinned to at most 16
  // by a step of ceil(count / 16).
  double g = clamp_to(0.6 * s, 8, 12);
  std::size_t row_step = std::max<std::size_t>(1, (rows.size() + 15) / 16);
  std::size_t col_step = std::max<std::size_t>(1, (columns + 15) / 16);
  for (std::size_t i = 0; i < row_labels.size(); i += row_step) {
    double ly = HEAT_TOP + (static_cast<double>(i) + 0.5) * s + 4;
    if (!is_finite(ly) || !is_finite(x0 - 5)) continue;
    FigElement(body, "text", "qorp-lt")
        .at("x", x0 - 5)
        .at("y", ly)
        .attr("text-anchor", "end")
        .fixed("font-size", g, 0)
        .text(fig_truncate(row_labels[i], 10));
  }
  // k is the number of characters a column label gets: the space across col_step cells at about
  // 7.5 units per character, clamped to 2..8. With s = 30 and step 1, k = 4.
  double k_raw = std::floor(s * static_cast<double>(col_step) / 7.5);
  std::size_t k = static_cast<std::size_t>(clamp_to(std::isnan(k_raw) ? 2 : k_raw, 2, 8));
  for (std::size_t j = 0; j < column_labels.size(); j += col_step) {
    double lx = x0 + (static_cast<double>(j) + 0.5) * s;
    double ly = HEAT_TOP + r_count * s + 15;
    if (!is_finite(lx) || !is_finite(ly)) continue;
    FigElement(body, "text", "qorp-lt")
        .at("x", lx)
        .at("y", ly)
        .attr("text-anchor", "middle")
        .fixed("font-size", g, 0)
        .text(fig_range_label(column_labels[j], k));
  }
  return body;
}

// Any malformed row or element rejects the whole matrix. The first row fixes the width that every
// later row must match.
std::optional<std::vector<std::vector<double>>> fig_matrix_rows(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  const Json::Array& rows = value.items();
  if (rows.empty() || rows.size() > 40) return std::nullopt;
  std::vector<std::vector<double>> out;
  out.reserve(rows.size());
  std::size_t width = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (!rows[r].is_array()) return std::nullopt;
    const Json::Array& row = rows[r].items();
    if (r == 0) {
      width = row.size();
      if (width == 0 || width > 40) return std::nullopt;
    } else if (row.size() != width) {
      return std::nullopt;
    }
    std::vector<double> values;
    values.reserve(width);
    for (const Json& item : row) {
      std::optional<double> x = json_finite_number(item);
      if (!x) return std::nullopt;
      values.push_back(*x);
    }
    out.push_back(std::move(values));
  }
  return out;
}
