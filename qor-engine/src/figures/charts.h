// The chart renderers every figure kind draws with: the line chart (lines, shaded bands, dots,
// legend and a marked point), the bar chart (slots of bars with their values) and the heat map
// (a grid of shaded cells). Each is a pure function of its arguments and answers the SVG
// elements of the figure body, with "CLIPID" where the figure's clip-path id goes.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "figures/records.h"
#include "json.h"

// The body of a line chart. `discrete` pads the x range and always draws dots; `log_x` asks for
// a logarithmic x axis, which applies when 0 < x_min < x_max.
std::string fig_line_chart(std::span<const LineSeries> series, std::span<const ShadeSample> shading, double x_min,
                           double x_max, std::string_view x_label, std::string_view y_label,
                           const std::optional<PlotMarker>& marker, std::string_view marker_text,
                           std::string_view note, bool discrete, bool log_x);

// The name of a plotted quantity: a whole output's name, or "{name}[{entry + 1}]".
std::string fig_entry_label(const WatchedOutput& quantity);

// The body of a bar chart: one slot per category, one bar per group in each; empty when there is
// no category or no present value.
std::string fig_bar_chart(std::span<const std::string> categories, std::span<const BarGroup> groups,
                          std::span<const std::size_t> highlight, std::string_view x_label, std::string_view y_label,
                          std::string_view note);

// fig_bar_chart with one group and at most one highlighted category.
std::string fig_bar_chart_single(std::span<const std::string> categories, const BarGroup& group,
                                 std::optional<std::size_t> highlight, std::string_view x_label,
                                 std::string_view y_label, std::string_view note);

// The body of a heat map of the rows (at least one; NaN or an infinity marks a blank cell).
std::string fig_heat_map(const std::vector<std::vector<double>>& rows, std::span<const std::string> row_labels,
                         std::span<const std::string> column_labels, std::string_view note);

// 1 to 40 rows of equal length 1 to 40, every element a finite JSON number; none otherwise.
std::optional<std::vector<std::vector<double>>> fig_matrix_rows(const Json& value);
