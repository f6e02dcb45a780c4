// Plot primitives: the fixed plot box (x 96 to 504, y 44 to 278) with its axes, grid lines, tick
// labels, frame, axis titles and note line; the path data of a series; the legend; the values at
// which a sweep solves. Computed coordinates carry one decimal, layout numbers their shortest
// text, tick labels 4 significant figures. No figure text ever holds a number that is not
// finite: an element whose position or size is not finite is left out.
#pragma once

#include <cstddef>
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
// cannot be placed break the line, and a jump across zero of more than 140.4 units is not joined.
std::string fig_path_data(std::span<const PlotPoint> points, const PlotScale& x, const PlotScale& y);
void fig_path_data_append(std::string& out, std::span<const PlotPoint> points, const PlotScale& x,
                          const PlotScale& y);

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

// [SECTION] Layout numbers in the written SVG

// x with exactly one decimal, correctly rounded ("-0.0" stays).
void fig_put_1(std::string& out, double x);
// x with exactly `decimals` decimals, correctly rounded.
void fig_put_fixed(std::string& out, double x, int decimals);
// A layout number as its shortest decimal text, never with an exponent ("96", "161.4").
void fig_put_num(std::string& out, double x);
