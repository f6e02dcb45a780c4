// qor-figures: the figures' line-driven test driver. One JSON object per line in, one compact JSON
// line out; blank lines and lines starting with "#" are skipped.
//
//   {"render": "line_chart", "series": [{"name", "points": [[x, y] or null, ...]}], "shading":
//    [{"x", "label"}], "x_min", "x_max", "x_label", "y_label", "marker": [x, y] or null,
//    "marker_text", "note", "discrete", "log_x"}
//   {"render": "bar_chart", "categories": [...], "groups": [{"name", "values": [v or null]}],
//    "highlight": [i, ...], "x_label", "y_label", "note"}
//   {"render": "heat_map", "rows": [[v or null, ...]], "row_labels", "column_labels", "note"}
//   {"render": "truth_rows", "variables": [1 to 6 names], "columns": [{"name", "values": [v or
//    null]}] (at most 8), "ring": row or null, "note"}
//   {"render": "karnaugh_grid", "variables": [1 to 6 names], "values": [v or null], "ring": row or
//    null, "note"}
//
// answer {"body", "svg"}: the renderer's body and the figure document around it (title "render",
// empty caption and suffix, slug base "render"). A line the driver cannot read answers
// "!Driver: {reason}".
#pragma once

#include <optional>
#include <string>
#include <string_view>

// What one line answers.
struct FiguresAnswer {
  std::string line;                // the output line, without its line feed
  std::optional<std::string> svg;  // the document of a render line, for the check
};

// The answer of one input line, or none for a blank or "#" line.
std::optional<FiguresAnswer> qor_figures_line(std::string_view line);
