// Plot primitives: the fixed plot box (its edges and size the PLOT_ constants below) with its axes,
// grid lines, tick labels, frame, axis titles and note line; the path data of a series; the
// legend; the values at which a sweep solves. Computed coordinates carry one decimal, layout
// numbers their shortest text, tick labels 4 significant figures. No figure text ever holds a
// number that is not finite: an element whose position or size is not finite is left out.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "figures/records.h"

// The SVG coordinate of v on the scale (through log10 on a logarithmic scale).
double fig_scale_map(const PlotScale& scale, double v);

// Appends the x ticks (grid line and label), the y ticks, the frame, the axis titles (x cut to 62
// characters, y to 34) and the note line.
void fig_axes(std::string& body, const std::optional<PlotScale>& x, const std::optional<PlotScale>& y,
              std::string_view x_label, std::string_view y_label, std::string_view note);

// The tick values of a scale: a 1-2-5 step over a linear span (at most 12), powers of ten on a
// logarithmic one (at most 7), a single tick when the span is no positive finite number.
std::vector<double> fig_ticks(const PlotScale& scale);

// The path data of a series ("M" / "L" px,py commands, each followed by one space); points that
// cannot be placed break the line, and a jump across zero of more than 0.6 of the plot box's height
// (140.4 units) is not joined.
std::string fig_path_data(std::span<const PlotPoint> points, const PlotScale& x, const PlotScale& y);
void fig_path_data_append(std::string& out, std::span<const PlotPoint> points, const PlotScale& x,
                          const PlotScale& y);

// Appends the series as "<path class=\"{cls}\" d=\"{data}\"/>"; when no point can be placed the
// path is left out, unless `keep_empty` asks for it with its empty data.
void fig_path(std::string& body, std::string_view cls, std::span<const PlotPoint> points, const PlotScale& x,
              const PlotScale& y, bool keep_empty = false);

// Appends up to 4 legend entries right-aligned above the plot, the last entry rightmost; entries
// with an empty label are skipped.
void fig_legend(std::string& body, std::span<const LegendEntry> entries);

// Appends the note line above the plot's left edge; an empty note adds nothing.
void fig_marker_text(std::string& body, std::string_view note);

// The values at which a sweep along the axis solves (n >= 2): explicit samples, steps around the
// entered value, integer strides, or n values spaced linearly or logarithmically over the sweep
// range; the entered value is always among them, and a generated list is ascending (a value that
// is not a number sorts last).
std::vector<double> fig_axis_samples(const SweepAxis& axis, std::size_t n);

// [SECTION] Ranges and frames

// The plot box in SVG units: its left edge and width across, its bottom edge and height up; every
// axis, grid line, frame, clip and scale of the charts reads its edges and size from these.
inline constexpr double PLOT_LEFT = 96.0;
inline constexpr double PLOT_WIDTH = 408.0;
inline constexpr double PLOT_BOTTOM = 278.0;
inline constexpr double PLOT_HEIGHT = 234.0;
inline constexpr double PLOT_RIGHT = PLOT_LEFT + PLOT_WIDTH;
inline constexpr double PLOT_TOP = PLOT_BOTTOM - PLOT_HEIGHT;
// The box's middle across and up (where the axis titles are centred).
inline constexpr double PLOT_CENTRE_X = PLOT_LEFT + PLOT_WIDTH / 2;
inline constexpr double PLOT_CENTRE_Y = PLOT_BOTTOM - PLOT_HEIGHT / 2;
// The baseline of the labels under the x axis (tick values, bar categories).
inline constexpr double PLOT_X_LABEL_Y = PLOT_BOTTOM + 20;

// Makes lo .. hi a range a scale can spread over the plot box: a range that is empty, reversed or
// wider than the doubles reach (or has an end that is not a number) grows on both sides by a tenth
// of |lo|, or by 1 when lo is 0. Every chart and frame widens its ranges with this one rule.
void fig_widen_range(double& lo, double& hi);

// Adds a margin of 6 % of lo .. hi on each side, so that no line, bar or cell touches the frame.
void fig_pad_range(double& lo, double& hi);

// Data coordinates spread over the whole plot box: x from xl to xh across, y from yl to yh up.
struct PlotFrame {
  double xl, xh, yl, yh;
  // The SVG coordinates of x and y.
  double px(double x) const { return (x - xl) / (xh - xl) * PLOT_WIDTH + PLOT_LEFT; }
  double py(double y) const { return PLOT_BOTTOM - (y - yl) / (yh - yl) * PLOT_HEIGHT; }
  // The scales of the frame's axes, for fig_axes.
  PlotScale x_scale() const { return PlotScale{xl, xh, PLOT_LEFT, PLOT_RIGHT, false}; }
  PlotScale y_scale() const { return PlotScale{yl, yh, PLOT_BOTTOM, PLOT_TOP, false}; }
};

// The frame in which points (x from xs, y from ys; NaN passed over) keep their shape, one scale
// across and up: centred on the points, its height 1.16 times the larger of the two spreads (at
// least 1e-300), its width as the box's proportions give, each range widened by fig_widen_range.
PlotFrame fig_square_frame(std::span<const double> xs, std::span<const double> ys);

// [SECTION] Layout numbers in the written SVG

// x with exactly one decimal, correctly rounded ("-0.0" stays).
void fig_put_1(std::string& out, double x);
// x with exactly `decimals` decimals, correctly rounded.
void fig_put_fixed(std::string& out, double x, int decimals);
// A layout number as its shortest decimal text, never with an exponent ("96", "161.4").
void fig_put_num(std::string& out, double x);

// [SECTION] Elements

// A whole layout number known when compiling (an edge of the plot box, or a place at a whole
// offset from one), its text made then as fig_put_num writes it ("96", "-6"), so that writing it
// costs no more than writing a constant text. A number that is not whole, or not below 10^15 in
// size, does not compile.
class FigWholeNumber {
 public:
  consteval FigWholeNumber(double v) {
    if (!(v > -1e15 && v < 1e15) || v != static_cast<double>(static_cast<long long>(v)))
      throw "not a whole layout number";
    if (std::bit_cast<std::uint64_t>(v) >> 63) chars_[size_++] = '-';
    unsigned long long n = static_cast<unsigned long long>(v < 0 ? -v : v);
    char reversed[15] = {};
    std::size_t k = 0;
    do {
      reversed[k++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    while (k > 0) chars_[size_++] = reversed[--k];
  }
  constexpr std::string_view text() const { return {chars_, size_}; }

 private:
  char chars_[16] = {};
  std::size_t size_ = 0;
};

// x rounded to `decimals` (0 to 2) digits after the point, written backwards so that it ends just
// before `end` (at most 18 characters); answers where it starts, or null when |x| is not below
// 1e13 (an infinity or NaN included), which fig_put_fixed writes through the general routine.
char* fig_fixed_backwards(char* end, double x, int decimals);

// One SVG element appended to a body, its attributes in the order they are added, so that a
// figure kind reads as what it draws:
//   FigElement(body, "line", "qorp-k").at("x1", x1).at("y1", y1).at("x2", x2).at("y2", y2).close();
//   FigElement(body, "text", "qorp-bt").at("x", x).at("y", y).attr("text-anchor", "middle").text(name);
// The tag, the class, the attribute names and the values given to attr() are the kind's own
// constant texts, written as they stand; any other text goes through escaped() or text(). Every
// element ends with close() or one of the text calls. The element is put together in a small
// buffer and appended at its end: the figure kinds write thousands of elements.
class FigElement {
 public:
  // "<tag", then class="cls" unless cls is empty.
  [[gnu::always_inline]] FigElement(std::string& out, std::string_view tag, std::string_view cls = {})
      : out_(out), tag_(tag) {
    put("<");
    put(tag);
    if (!cls.empty()) {
      put(" class=\"");
      put(cls);
      put("\"");
    }
  }
  FigElement(const FigElement&) = delete;
  FigElement& operator=(const FigElement&) = delete;
  ~FigElement() {
    if (n_ != 0) flush();
  }

  // name="v" with one decimal (fig_put_1).
  [[gnu::always_inline]] FigElement& at(std::string_view name, double v) { return fixed(name, v, 1); }
  // name="v" with exactly `decimals` (0 to 2) decimals (fig_put_fixed).
  [[gnu::always_inline]] FigElement& fixed(std::string_view name, double v, int decimals) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* first = fig_fixed_backwards(end, v, decimals);
    if (!first) return fixed_general(name, v, decimals);
    put(" ");
    put(name);
    put("=\"");
    put(std::string_view(first, static_cast<std::size_t>(end - first)));
    put("\"");
    return *this;
  }
  // name="v" as a layout number (fig_put_num).
  FigElement& num(std::string_view name, double v);
  // name="v", a whole layout number known when compiling, its text made then.
  [[gnu::always_inline]] FigElement& whole(std::string_view name, FigWholeNumber v) { return attr(name, v.text()); }
  // name="value", the value a constant text written as it stands.
  [[gnu::always_inline]] FigElement& attr(std::string_view name, std::string_view value) {
    put(" ");
    put(name);
    put("=\"");
    put(value);
    put("\"");
    return *this;
  }
  // name="text", the text escaped for an attribute.
  FigElement& escaped(std::string_view name, std::string_view text);

  // Ends an element without content: "/>".
  [[gnu::always_inline]] void close() {
    put("/>");
    flush();
  }
  // The content, escaped, and the end tag.
  void text(std::string_view content);
  // A number with `figures` significant figures as the content (a number text needs no escaping).
  void text_sig(double v, int figures);
  // A content that holds nothing to escape (digits, bits), written as it stands.
  void text_raw(std::string_view content);
  // Writes ' name="' into the body and leaves the value to the caller, who ends it with '"'.
  void open_value(std::string_view name);

 private:
  // Inlined, so that a constant piece is copied without a call.
  [[gnu::always_inline]] void put(std::string_view piece) {
    if (piece.size() > sizeof buf_ - n_) {
      flush();
      if (piece.size() > sizeof buf_) {
        out_ += piece;
        return;
      }
    }
    std::memcpy(buf_ + n_, piece.data(), piece.size());
    n_ += piece.size();
  }
  void flush() {
#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizers GCC loses track of n_ and warns that the unwritten part of buf_ may be read;
// only the n_ bytes written so far are.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    out_.append(buf_, n_);
#if defined(__SANITIZE_ADDRESS__)
#pragma GCC diagnostic pop
#endif
    n_ = 0;
  }
  FigElement& fixed_general(std::string_view name, double v, int decimals);
  void end_tag();

  std::string& out_;
  std::string_view tag_;
  std::size_t n_ = 0;
  char buf_[160];
};

// The clip path of the plot box (its id written "CLIPID") and the opening of the group it clips.
void fig_clip_open(std::string& body);
