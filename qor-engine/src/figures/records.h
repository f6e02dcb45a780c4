// The records that the figure driver and the figure kinds share: what a kind answers and what the
// driver makes of it, the request context lent to every kind, the sweep slot of one number, the
// outputs a figure follows, and the plot records the renderers and drawing primitives take.
// One definition of each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_input.h"
#include "json.h"
#include "pack/pack.h"

// [SECTION] Figures

// One finished figure: "{base}-live-{n}", the plain title, the complete SVG document and the plain
// caption with the inputs suffix.
struct Figure {
  std::string slug;
  std::string title;
  std::string svg;
  std::string caption;
  bool operator==(const Figure&) const = default;
};

// What a figure kind answers: a plain title, the SVG elements of the figure (drawn for the
// 520 x 340 document, with "CLIPID" wherever the figure's clip-path id goes) and a plain caption.
struct FigureBody {
  std::string title;
  std::string body;
  std::string caption;
};

// [SECTION] Outputs

// One output of a solved outcome as the figures see it; a unit that is empty or "1" means none.
struct FigureOutput {
  std::string symbol;
  std::string unit;
  std::string meaning;
  Json value;
};

// A numeric quantity a figure follows: the whole output `name`, or entry `entry` (0-based) of the
// list output `name`.
struct WatchedOutput {
  std::string name;
  std::optional<std::uint64_t> entry;
  bool operator==(const WatchedOutput&) const = default;
};

// [SECTION] Request context

// The driver's description of one declared input (a procedure's InputSpec or a formula
// capability's variable).
struct InputView {
  std::optional<double> min;
  std::optional<double> max;
  std::optional<InputSpec> spec;  // none for a variable of a formula capability
  std::string symbol;
  std::string meaning;
  std::string type;  // "number" when the declaration leaves it empty
  std::string unit;  // SI unit of the input's kind; empty for "number" and unknown kinds
  std::vector<std::string> choices;  // "true", "false" for a boolean input
};

// Built once per request after the first outcome and lent read-only to every figure kind.
struct FigureContext {
  std::string primary;                 // symbol of the capability's main output
  std::vector<FigureOutput> outputs;   // of the request's own outcome, in outcome order
  std::vector<WatchedOutput> watched;  // 0 to 4, most important first
  std::string headline;                // at most 64 characters; the note written above plots
  std::vector<InputView> views;        // one per declared input, in declaration order
  std::optional<std::string> text_answer;  // symbol of the first yes/no or text output followed
  InputList inputs;                        // the request's inputs, in request order
};

// [SECTION] Sweep axes

// Where the number of a sweep axis sits in its input.
enum class AxisPlace : std::uint8_t {
  Whole,  // the input's whole value, or a number inside its text (see `text`)
  Entry,  // one entry of a vector or one cell of a matrix
};

// One number of the request that a sweep can vary while every other input stays as entered.
struct SweepAxis {
  std::string input;  // name of the request input that holds the number
  AxisPlace place = AxisPlace::Whole;
  std::uint64_t index = 0;               // entry, or matrix cell counted row by row
  std::optional<std::uint64_t> columns;  // row width of a matrix
  std::vector<double> entries;           // all entries / cells as entered, for an entry axis
  std::optional<std::string> text;       // the whole text, for a number inside a text input
  std::pair<std::uint64_t, std::uint64_t> span{0, 0};  // byte range of that number in `text`
  double value = 0.0;                                  // the entered value
  std::string label;                                   // how figures name the axis
  std::string unit_text;                               // the unit written after a number input's value
  std::string unit;                                    // the unit the value is shown in
  std::optional<double> min;
  std::optional<double> max;
  std::optional<double> step;  // set by the ranking
  bool integer = false;
  bool signed_ = false;  // sweep symmetrically around the value
  bool log = false;      // sweep on a logarithmic scale
  bool list = false;     // the admissible values are walked in steps of 1
  std::optional<std::vector<double>> samples;  // explicit sample values
  std::vector<WatchedOutput> watched;          // what a sweep along this axis plots
  std::optional<std::string> text_answer;      // the yes/no or text output a sweep follows
};

// [SECTION] Plot records

// How one axis maps data values to SVG coordinates: `from` + t × (`to` − `from`) with
// t = (v − lo) / (hi − lo), through log10 when `log` is set.
struct PlotScale {
  double lo = 0.0;
  double hi = 1.0;
  double from = 0.0;
  double to = 1.0;
  bool log = false;
};

// One point of a series; an absent point breaks the line.
struct PlotPoint {
  bool present = false;
  double x = 0.0;
  double y = 0.0;
  static PlotPoint at(double x, double y) { return {true, x, y}; }
  static PlotPoint gap() { return {}; }
};

// A line of a line chart: the legend text (empty: no legend entry) and its points.
struct LineSeries {
  std::string name;
  std::vector<PlotPoint> points;
};

// A position on the x axis and the category that shades it (none: not shaded).
struct ShadeSample {
  double x = 0.0;
  std::optional<std::string> label;
};

// A legend item: its text and the stylesheet class of its swatch.
struct LegendEntry {
  std::string label;
  std::string cls;
};

// One group of a bar chart: the legend text and one optional value per category.
struct BarGroup {
  std::string name;
  std::vector<std::optional<double>> values;
};

// A marked point of a line chart (the user's own input).
struct PlotMarker {
  double x = 0.0;
  double y = 0.0;
};
