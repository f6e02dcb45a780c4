#include "figures/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "figures/chars.h"
#include "figures/svg.h"
#include "figures/sweep_range.h"
#include "figures/text.h"
#include "num.h"
#include "pymath/routines.h"

// [SECTION] Numbers

// x rounded correctly on the double's exact value with ties to even. The product x × 10^decimals
// is split into its rounded value and its exact remainder (a fused multiply-add), so the rounding
// decision sees the exact product, as the general routine does.
char* fig_fixed_backwards(char* end, double x, int decimals) {
  static constexpr double SCALE[] = {1.0, 10.0, 100.0};
  double ax = std::fabs(x);
  if (!(ax < 1e13) || decimals < 0 || decimals > 2) return nullptr;
  double p = ax * SCALE[decimals];
  double e = std::fma(ax, SCALE[decimals], -p);  // ax × scale = p + e exactly
  double n = std::floor(p);
  double f = p - n;  // exact: p and n share their binade's grid
  std::uint64_t r = static_cast<std::uint64_t>(n);
  if (f > 0.5 || (f == 0.5 && (e > 0 || (e == 0 && (r & 1) != 0)))) ++r;
  char* at = end;
  for (int d = 0; d < decimals; ++d) {
    *--at = static_cast<char>('0' + r % 10);
    r /= 10;
  }
  if (decimals > 0) *--at = '.';
  do {
    *--at = static_cast<char>('0' + r % 10);
    r /= 10;
  } while (r != 0);
  if (std::signbit(x)) *--at = '-';
  return at;
}

namespace {

void put_fixed_fast(std::string& out, double x, int decimals) {
  char buf[32];
  char* end = buf + sizeof buf;
  char* at = fig_fixed_backwards(end, x, decimals);
  if (!at) {
    fmt_float_fixed_append(out, x, decimals);
    return;
  }
  out.append(at, static_cast<std::size_t>(end - at));
}

}  // namespace

void fig_put_1(std::string& out, double x) { put_fixed_fast(out, x, 1); }

void fig_put_fixed(std::string& out, double x, int decimals) { put_fixed_fast(out, x, decimals); }

void fig_put_num(std::string& out, double x) { fmt_float_plain_append(out, x); }

// [SECTION] Scales and ticks

double fig_scale_map(const PlotScale& scale, double v) {
  double t = scale.log ? (math_log10(v) - math_log10(scale.lo)) / (math_log10(scale.hi) - math_log10(scale.lo))
                       : (v - scale.lo) / (scale.hi - scale.lo);
  return scale.from + t * (scale.to - scale.from);
}

namespace {

// The share of |lo| by which a range that cannot be spread grows on each side, and the growth when
// lo is 0.
constexpr double WIDEN_SHARE = 0.1;
constexpr double WIDEN_AT_ZERO = 1.0;
// Half a square frame's height over the points' larger spread: the points fill 1/1.16 of the box.
constexpr double FRAME_HALF_HEIGHT = 0.58;
// The smallest spread a square frame is built on: points that all coincide still get a frame.
constexpr double FRAME_MIN_SPREAD = 1e-300;
// The share of a range added as margin on each side.
constexpr double RANGE_PAD = 0.06;

}  // namespace

// `!std::isfinite` and `std::isinf` agree here: once lo < hi holds, neither end is NaN and hi - lo
// is a positive number or +inf, never NaN.
void fig_widen_range(double& lo, double& hi) {
  if (!(lo < hi) || !std::isfinite(hi - lo)) {
    const double d = lo == 0.0 ? WIDEN_AT_ZERO : WIDEN_SHARE * std::fabs(lo);
    lo -= d;
    hi += d;
  }
}

void fig_pad_range(double& lo, double& hi) {
  double pad = RANGE_PAD * (hi - lo);
  lo -= pad;
  hi += pad;
}

PlotFrame fig_square_frame(std::span<const double> xs, std::span<const double> ys) {
  double xmin = NAN, xmax = NAN, ymin = NAN, ymax = NAN;
  for (double x : xs) {
    xmin = std::fmin(xmin, x);
    xmax = std::fmax(xmax, x);
  }
  for (double y : ys) {
    ymin = std::fmin(ymin, y);
    ymax = std::fmax(ymax, y);
  }
  double spread = std::fmax(xmax - xmin, ymax - ymin);
  if (!(spread >= FRAME_MIN_SPREAD)) spread = FRAME_MIN_SPREAD;
  const double cx = (xmin + xmax) / 2, cy = (ymin + ymax) / 2;
  const double hy = FRAME_HALF_HEIGHT * spread, hx = hy * PLOT_WIDTH / PLOT_HEIGHT;
  PlotFrame frame{cx - hx, cx + hx, cy - hy, cy + hy};
  fig_widen_range(frame.xl, frame.xh);
  fig_widen_range(frame.yl, frame.yh);
  return frame;
}

namespace {

// A double's integer part as a 64-bit integer, saturating; NaN gives 0.
std::int64_t saturate_i64(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (x <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

}  // namespace

std::vector<double> fig_ticks(const PlotScale& scale) {
  std::vector<double> ticks;
  if (scale.log) {
    // 64-bit exponents with a wide difference: an infinite end saturates its exponent without
    // overflowing the count or the loop.
    std::int64_t a = saturate_i64(std::ceil(math_log10(scale.lo)));
    std::int64_t b = saturate_i64(std::floor(math_log10(scale.hi)));
    if (b < a) {
      ticks.push_back(scale.lo * std::sqrt(scale.hi / scale.lo));
      return ticks;
    }
    __int128 m = static_cast<__int128>(b) - a + 1;
    if (m < 1) m = 1;
    __int128 step = (m + 5) / 6;
    if (step < 1) step = 1;
    for (__int128 e = a; e <= b; e += step) ticks.push_back(math_pow(10.0, static_cast<double>(e)));
    return ticks;
  }
  double span = scale.hi - scale.lo;
  if (!(std::isfinite(span) && span > 0)) {
    ticks.push_back(scale.lo);
    return ticks;
  }
  double raw = span / 5;
  double magnitude = math_pow(10.0, std::floor(math_log10(raw)));
  double r = raw / magnitude;
  double step = magnitude * (r < 1.5 ? 1 : r < 3 ? 2 : r < 7 ? 5 : 10);
  double t = std::ceil(scale.lo / step) * step;
  double eps = step * 1e-9;
  while (t <= scale.hi + eps && ticks.size() < 12) {
    ticks.push_back(std::fabs(t) < eps ? 0.0 : t);
    t = t + step;
  }
  return ticks;
}

// [SECTION] Axes

namespace {

// The texts around the box, placed from its edges: the right end of the y tick labels, the axis
// titles beyond the tick labels, and the note line and the legend above the box.
constexpr double Y_TICK_LABEL_X = PLOT_LEFT - 6;
constexpr double X_TITLE_Y = PLOT_BOTTOM + 48;
constexpr double Y_TITLE_X = PLOT_LEFT - 80;
constexpr double NOTE_Y = PLOT_TOP - 24;
constexpr double LEGEND_SWATCH_Y = PLOT_TOP - 16;
constexpr double LEGEND_TEXT_Y = PLOT_TOP - 7;

// The plot box as a rect: the frame, or (with no class) the clip.
void put_box(std::string& body, std::string_view cls) {
  FigElement(body, "rect", cls)
      .whole("x", PLOT_LEFT)
      .whole("y", PLOT_TOP)
      .whole("width", PLOT_WIDTH)
      .whole("height", PLOT_HEIGHT)
      .close();
}

}  // namespace

void fig_marker_text(std::string& body, std::string_view note) {
  if (note.empty()) return;
  FigElement(body, "text", "qorp-mt").whole("x", PLOT_LEFT).whole("y", NOTE_Y).text(note);
}

void fig_axes(std::string& body, const std::optional<PlotScale>& x, const std::optional<PlotScale>& y,
              std::string_view x_label, std::string_view y_label, std::string_view note) {
  if (x) {
    for (double v : fig_ticks(*x)) {
      double px = fig_scale_map(*x, v);
      if (!std::isfinite(px)) continue;
      FigElement(body, "line", "qorp-g")
          .at("x1", px)
          .whole("y1", PLOT_TOP)
          .at("x2", px)
          .whole("y2", PLOT_BOTTOM)
          .close();
      FigElement(body, "text", "qorp-t")
          .at("x", px)
          .whole("y", PLOT_X_LABEL_Y)
          .attr("text-anchor", "middle")
          .text_sig(v, 4);
    }
  }
  if (y) {
    for (double v : fig_ticks(*y)) {
      double py = fig_scale_map(*y, v);
      if (!std::isfinite(py) || !std::isfinite(py + 5)) continue;
      FigElement(body, "line", "qorp-g")
          .whole("x1", PLOT_LEFT)
          .at("y1", py)
          .whole("x2", PLOT_RIGHT)
          .at("y2", py)
          .close();
      FigElement(body, "text", "qorp-t")
          .whole("x", Y_TICK_LABEL_X)
          .at("y", py + 5)
          .attr("text-anchor", "end")
          .text_sig(v, 4);
    }
  }
  put_box(body, "qorp-f");
  if (!x_label.empty())
    FigElement(body, "text", "qorp-l")
        .at("x", PLOT_CENTRE_X)
        .whole("y", X_TITLE_Y)
        .attr("text-anchor", "middle")
        .text(fig_truncate(x_label, 62));
  if (!y_label.empty()) {
    FigElement title(body, "text", "qorp-l");
    title.open_value("transform");
    body += "translate(";
    body += FigWholeNumber(Y_TITLE_X).text();
    body += ',';
    fig_put_1(body, PLOT_CENTRE_Y);
    body += ") rotate(-90)\"";
    title.attr("text-anchor", "middle").text(fig_truncate(y_label, 34));
  }
  fig_marker_text(body, note);
}

// [SECTION] Paths

namespace {

// A jump across zero taller than this share of the box is a pole, not a steep stretch of the
// curve: the line is not joined across it.
constexpr double POLE_JUMP = 0.6 * PLOT_HEIGHT;

}  // namespace

void fig_path_data_append(std::string& out, std::span<const PlotPoint> points, const PlotScale& x,
                          const PlotScale& y) {
  bool down = false;
  bool have_last = false;
  double last_y = 0.0;
  double last_py = 0.0;
  for (const PlotPoint& p : points) {
    if (!p.present || (x.log && !(p.x > 0)) || (y.log && !(p.y > 0))) {
      down = false;
      continue;
    }
    double px = fig_scale_map(x, p.x);
    double py = fig_scale_map(y, p.y);
    if (!std::isfinite(px) || !std::isfinite(py)) {
      down = false;
      continue;
    }
    bool move = !down;
    if (have_last && last_y * p.y < 0 && std::fabs(py - last_py) > POLE_JUMP) move = true;
    out += move ? 'M' : 'L';
    fig_put_1(out, px);
    out += ',';
    fig_put_1(out, py);
    out += ' ';
    down = true;
    have_last = true;
    last_y = p.y;
    last_py = py;
  }
}

std::string fig_path_data(std::span<const PlotPoint> points, const PlotScale& x, const PlotScale& y) {
  std::string out;
  fig_path_data_append(out, points, x, y);
  return out;
}

void fig_path(std::string& body, std::string_view cls, std::span<const PlotPoint> points, const PlotScale& x,
              const PlotScale& y, bool keep_empty) {
  const std::size_t mark = body.size();
  FigElement(body, "path", cls).open_value("d");
  const std::size_t data = body.size();
  fig_path_data_append(body, points, x, y);
  if (body.size() == data && !keep_empty)
    body.resize(mark);
  else
    body += "\"/>";  // the path data as written, its final space included
}

// [SECTION] Legend

void fig_legend(std::string& body, std::span<const LegendEntry> entries) {
  double x = PLOT_RIGHT;
  int drawn = 0;
  for (std::size_t k = entries.size(); k-- > 0 && drawn < 4;) {
    const LegendEntry& e = entries[k];
    if (e.label.empty()) continue;
    std::string label = fig_truncate(e.label, 22);
    x -= 7.0 * static_cast<double>(fig_char_count(label)) + 22;
    FigElement(body, "rect")
        .escaped("class", e.cls)
        .at("x", x)
        .whole("y", LEGEND_SWATCH_Y)
        .attr("width", "12")
        .attr("height", "10")
        .close();
    FigElement(body, "text", "qorp-lt").at("x", x + 16).whole("y", LEGEND_TEXT_Y).text(label);
    ++drawn;
  }
}

// [SECTION] Sweep samples

namespace {

// NaN after every number, so the order is a strict weak order on all doubles.
bool sample_less(double a, double b) { return !std::isnan(a) && (std::isnan(b) || a < b); }

std::uint64_t saturate_u64(double x) {
  if (!(x > 0)) return 0;
  if (x >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(x);
}

}  // namespace

std::vector<double> fig_axis_samples(const SweepAxis& axis, std::size_t n) {
  auto [lo, hi] = fig_sweep_range(axis);
  double v = axis.value;
  std::vector<double> out;
  if (axis.samples) {
    for (double s : *axis.samples) {
      if (out.size() >= 64) break;
      if (std::isfinite(s)) out.push_back(s);
    }
  } else if (axis.step) {
    double s = *axis.step;
    std::int64_t h = n < 2 ? 1 : n < 16 ? static_cast<std::int64_t>(n / 2) : 8;
    for (std::int64_t k = -h; k <= h; ++k) {
      double value = static_cast<double>(k) * s + v;
      if (lo <= value && value <= hi) out.push_back(value);
    }
  } else if (axis.integer) {
    std::uint64_t total = saturate_u64(hi - lo);
    if (total < std::numeric_limits<std::uint64_t>::max()) ++total;
    std::uint64_t count_n = n == 0 ? 1 : n;
    std::uint64_t step = std::max<std::uint64_t>(total / count_n + (total % count_n != 0 ? 1 : 0), 1);
    std::uint64_t count = total / step + (total % step != 0 ? 1 : 0);
    out.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) out.push_back(lo + static_cast<double>(i) * static_cast<double>(step));
  } else {
    std::size_t m = std::max<std::size_t>(n, 2);
    out.reserve(m + 1);
    double d = static_cast<double>(m - 1);
    if (axis.log && lo > 0) {
      for (std::size_t i = 0; i < m; ++i) out.push_back(lo * math_pow(hi / lo, static_cast<double>(i) / d));
    } else {
      for (std::size_t i = 0; i < m; ++i) out.push_back(lo + (static_cast<double>(i) * (hi - lo)) / d);
    }
  }
  double tol = std::max(std::fabs(v), 1e-300) * 1e-12;
  bool present = std::any_of(out.begin(), out.end(), [&](double s) { return std::fabs(s - v) <= tol; });
  if (!present) {
    out.push_back(v);
    if (out.size() <= 20) {
      for (std::size_t i = 1; i < out.size(); ++i) {
        double x = out[i];
        std::size_t j = i;
        for (; j > 0 && sample_less(x, out[j - 1]); --j) out[j] = out[j - 1];
        out[j] = x;
      }
    } else {
      std::stable_sort(out.begin(), out.end(), sample_less);
    }
  }
  return out;
}

// [SECTION] Elements

void FigElement::open_value(std::string_view name) {
  put(" ");
  put(name);
  put("=\"");
  flush();
}

FigElement& FigElement::fixed_general(std::string_view name, double v, int decimals) {
  open_value(name);
  put_fixed_fast(out_, v, decimals);
  put("\"");
  return *this;
}

FigElement& FigElement::num(std::string_view name, double v) {
  open_value(name);
  fig_put_num(out_, v);
  put("\"");
  return *this;
}

FigElement& FigElement::escaped(std::string_view name, std::string_view text) {
  open_value(name);
  fig_xml_escape_append(out_, text);
  put("\"");
  return *this;
}

void FigElement::end_tag() {
  put("</");
  put(tag_);
  put(">");
  flush();
}

void FigElement::text(std::string_view content) {
  put(">");
  flush();
  fig_xml_escape_append(out_, content);
  end_tag();
}

void FigElement::text_sig(double v, int figures) {
  put(">");
  flush();
  fmt_sig_append(out_, v, figures);
  end_tag();
}

void FigElement::text_raw(std::string_view content) {
  put(">");
  put(content);
  end_tag();
}

void fig_clip_open(std::string& body) {
  body += "<clipPath id=\"CLIPID\">";
  put_box(body, {});
  body += "</clipPath><g clip-path=\"url(#CLIPID)\">";
}
