// Sweep axes: the numbers of a request that a sweep can vary, derived in a fixed order of
// preference; writing a value at an axis's place; and the ranking that probes each axis with a
// few solves, keeps those that move the answer and decides how each is swept.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/coerce.h"
#include "engine/engine_input.h"
#include "figures/driver.h"
#include "figures/outputs.h"
#include "figures/sweep_range.h"
#include "figures/text.h"
#include "num.h"

namespace {

// Half away from zero, to a saturating 64-bit integer (NaN gives 0).
std::int64_t round_to_i64(double v) {
  // Derives sweep axes from a request's inputs and rewrites an input at an axis's place.
  // `fig_derive_axes` walks the inputs alongside their views and files candidates into three
  // lists: plain numbers and integers, vector entries and integers found inside text, and matrix
  // cells. It then tops up the first list from the second and uses matrix cells only when both are
  // empty. After that it drops axes whose value names an edge-list node, and caps the count by the
  // solves the budget has left. `fig_inputs_at_axis` rebuilds the input list with one value
  // replaced by text for a chosen point.
  if (std::isnan(v)) return 0;
  double r = std::round(v);
  // The comparison is made on the rounded double because casting an out-of-range double is
  // undefined. 2^63 is the first double past the int64 maximum, so 1e19 saturates to the maximum.
  if (r >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (r < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

std::string view_label(const InputView& view) { return view.meaning.empty() ? view.symbol : view.meaning; }

// Every field other than `input` keeps its default, so `place` stays at its default unless set
// below.
SweepAxis new_axis(const std::string& input) {
  SweepAxis a;
  a.input = input;
  return a;
}

// Up to two plain decimal integers of at most 6 digits in the text, with their byte ranges.
struct FoundNumber {
  std::size_t start, end;
  std::uint64_t value;
};
std::vector<FoundNumber> scan_numbers(std::string_view t) {
  std::vector<FoundNumber> found;
  std::size_t i = 0;
  // The bounds check makes a position past the end read as a non-digit, which ends the digit run
  // safely.
  auto digit = [&](std::size_t k) { return k < t.size() && t[k] >= '0' && t[k] <= '9'; };
  while (i < t.size() && found.size() < 2) {
    if (!digit(i)) {
      ++i;
      continue;
    }
    std::size_t s = i;
    while (digit(i)) ++i;
    // Runs are skipped when they follow a dot, when they are followed by a dot and a digit, or
    // when they are longer than 6 digits. Example: in "v1.5 of 12 and 3", the 1 and the 5 are
    // skipped and 12 and 3 are found. A skipped run is still consumed, and scanning resumes after
    // it.
    bool skip = (s > 0 && t[s - 1] == '.') || (i < t.size() && t[i] == '.' && digit(i + 1)) || i - s > 6;
    if (skip) continue;
    std::uint64_t v = 0;
    // At most six digits, so the value stays below one million.
    for (std::size_t k = s; k < i; ++k) v = v * 10 + static_cast<std::uint64_t>(t[k] - '0');
    found.push_back({s, i, v});
  }
  return found;
}

}  // namespace

// [SECTION] Derivation

std::vector<SweepAxis> fig_derive_axes(const FigureContext& context, const FigureBudget& budget) {
  std::vector<SweepAxis> a_list, b_list, c_list;
  for (const auto& [name, value] : context.inputs) {
    const InputView* view = fig_find_view(context.views, name);
    if (!view) continue;
    const std::string& type = view->type;
    if (type == "number" || type == "integer") {
      auto text = fig_value_string(value);
      if (!text) continue;
      auto reading = fig_number_tokens(*text);
      if (!reading) continue;
      SweepAxis axis = new_axis(name);
      axis.value = reading->value;
      axis.min = view->min;
      axis.max = view->max;
      axis.label = view_label(*view);
      if (type == "number") {
        axis.unit_text = reading->rest;
        // The unit written by the user is kept separately so `fig_inputs_at_axis` can append it
        // again. The view's unit is only a fallback for display.
        axis.unit = reading->rest.empty() ? view->unit : reading->rest;
      } else {
        double x = reading->value;
        // Integers must have no trailing text, must be whole and must be at most 1e15 in
        // magnitude. NaN fails the magnitude test. "2.5" is dropped, while "3.0" is kept.
        if (!reading->rest.empty() || !(std::fabs(x) <= 1e15) || x != std::trunc(x)) continue;
        axis.integer = true;
      }
      a_list.push_back(std::move(axis));
    } else if (type == "vector" || type == "matrix") {
      if (!view->spec) continue;
      auto coerced = coerce_input(*view->spec, value);
      if (!coerced.is_coerced()) continue;
      const CoercedValue& cv = coerced.value();
      if (type == "vector") {
        const auto* vec = std::get_if<std::vector<double>>(&cv.data);
        // Vectors of 1 to 64 entries qualify. Only the first 6 entries become axes, each carrying
        // a full copy of the vector so the rest can be written back unchanged.
        if (!vec || vec->empty() || vec->size() > 64) continue;
        for (std::size_t i = 0; i < vec->size() && i < 6; ++i) {
          SweepAxis axis = new_axis(name);
          axis.place = AxisPlace::Entry;
          axis.index = i;
          axis.value = (*vec)[i];
          axis.entries = *vec;
          axis.label = view_label(*view) + ", entry " + std::to_string(i + 1);
          axis.unit = view->unit;
          b_list.push_back(std::move(axis));
        }
      } else {
        const auto* rows = std::get_if<CoercedValue::Matrix>(&cv.data);
        if (!rows || rows->empty()) continue;
        // The column count comes from the first row. Cells are flattened row by row, and only the
        // first 4 become axes. Example: with 2 columns, cell 3 is labelled "row 2 column 2".
        const std::size_t cols = (*rows)[0].size();
        if (cols == 0 || rows->size() * cols > 400) continue;
        std::vector<double> cells;
        for (const auto& r : *rows) cells.insert(cells.end(), r.begin(), r.end());
        for (std::size_t i = 0; i < cells.size() && i < 4; ++i) {
          SweepAxis axis = new_axis(name);
          axis.place = AxisPlace::Entry;
          axis.index = i;
          axis.columns = cols;
          axis.value = cells[i];
          axis.entries = cells;
          axis.label = view_label(*view) + ", row " + std::to_string(i / cols + 1) + " column " +
                       std::to_string(i % cols + 1);
          axis.unit = view->unit;
          c_list.push_back(std::move(axis));
        }
      }
    } else if (type == "text") {
      auto text = fig_value_string(value);
      // Text longer than 400 bytes is skipped, as is text that reads as an item list or a logic
      // expression.
      if (!text || text->size() > 400 || fig_split_items(*text) || fig_parse_logic(*text)) continue;
      for (const auto& n : scan_numbers(*text)) {
        SweepAxis axis = new_axis(name);
        axis.text = *text;
        axis.span = {n.start, n.end};
        axis.value = static_cast<double>(n.value);
        axis.integer = true;
        // Scanned numbers carry no sign, so the sweep is kept at zero or above.
        axis.min = 0.0;
        axis.label = "the number " + std::to_string(n.value) + " in " + view_label(*view) + " (" +
                     fig_truncate(*text, 24) + ")";
        b_list.push_back(std::move(axis));
      }
    }
  }
  std::vector<SweepAxis> axes;
  if (a_list.size() < 10) {
    // With 3 plain axes there is room for 7 more from the second list. With none there is room for
    // 8 (the cap). Second-list axes past that room are dropped.
    std::size_t extra = std::min<std::size_t>(10 - a_list.size(), 8);
    for (std::size_t i = 0; i < b_list.size() && i < extra; ++i) a_list.push_back(std::move(b_list[i]));
  }
  // Matrix cells are used only when no plain, vector or text axis exists.
  if (!a_list.empty()) {
    for (std::size_t i = 0; i < a_list.size() && i < 10; ++i) axes.push_back(std::move(a_list[i]));
  } else {
    for (std::size_t i = 0; i < c_list.size() && i < 10; ++i) axes.push_back(std::move(c_list[i]));
  }
  // Numbers that name a node of an edge list are node names, not quantities.
  std::vector<std::string> names;
  for (const auto& [name, value] : context.inputs) {
    const InputView* view = fig_find_view(context.views, name);
    if (!view || view->type != "edges" || !view->spec) continue;
    auto coerced = coerce_input(*view->spec, value);
    if (!coerced.is_coerced()) continue;
    const auto* edges = std::get_if<CoercedValue::Edges>(&coerced.value().data);
    if (!edges) continue;
    // Both endpoints of the first 200 edges are collected once each, in order of appearance.
    for (std::size_t i = 0; i < edges->size() && i < 200; ++i) {
      for (const std::string* node : {&(*edges)[i].u, &(*edges)[i].v})
        if (std::find(names.begin(), names.end(), *node) == names.end()) names.push_back(*node);
    }
  }
  if (!names.empty()) {
    std::vector<SweepAxis> kept;
    for (auto& axis : axes)
      if (fig_axis_allowed(names, context.views, axis)) kept.push_back(std::move(axis));
    axes = std::move(kept);
  }
  // Example: 45 solves left allows 4 axes. At least one axis is always allowed, and the earliest
  // axes are the ones kept.
  std::size_t cap = std::max<std::uint64_t>(1, fig_solves_left(budget) / 10);
  if (axes.size() > cap) axes.resize(cap);
  return axes;
}

InputList fig_inputs_at_axis(const InputList& inputs, const SweepAxis& axis, double v) {
  std::string text;
  if (axis.text) {
    const std::string& t = *axis.text;
    // Example: text "take 12 steps" with span [5, 7) and v = 13.4 becomes "take 13 steps".
    text = t.substr(0, axis.span.first) + std::to_string(round_to_i64(v)) + t.substr(axis.span.second);
  } else if (axis.place == AxisPlace::Entry) {
    std::vector<double> entries = axis.entries;
    // The index check keeps an out-of-range index from writing. The entries are still reformatted
    // unchanged.
    if (axis.index < entries.size()) entries[axis.index] = v;
    if (axis.columns) {
      const std::size_t cols = *axis.columns;
      for (std::size_t i = 0; i < entries.size(); ++i) {
        // Matrix cells are joined with spaces within a row and "; " between rows, so entries a b c
        // d with 2 columns read "a b; c d". Vectors use ", ".
        if (i > 0) text += (i % cols == 0) ? "; " : " ";
        text += fmt_float_repr(entries[i]);
      }
    } else {
      for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) text += ", ";
        text += fmt_float_repr(entries[i]);
      }
    }
  } else if (axis.integer) {
    text = std::to_string(round_to_i64(v));
  } else {
    text = fmt_float_repr(v);
    // The unit text goes back after a space, as it was read.
    if (!axis.unit_text.empty()) text += " " + axis.unit_text;
  }
  InputList out;
  out.reserve(inputs.size());
  // Every input is copied in order. Only the axis's input is replaced, always as text.
  for (const auto& [name, value] : inputs) {
    if (name == axis.input)
      out.emplace_back(name, InputValue::text(text));
    else
      out.emplace_back(name, value);
  }
  return out;
}

bool fig_axis_allowed(std::span<const std::string> names, std::span<const InputView> views, const SweepAxis& axis) {
  double v = axis.value;
  // A value counts as listed only when it is finite, whole, and its decimal form is an edge-node
  // name.
  bool listed = std::isfinite(v) && v == std::trunc(v) &&
                std::find(names.begin(), names.end(), std::to_string(round_to_i64(v))) != names.end();
  if (!listed) return true;
  const InputView* view = fig_find_view(views, axis.input);
  // A listed value removes only number and vector axes. For example, with a node named "3", a
  // number axis at 3 is dropped, while integer, text and matrix axes at 3 stay.
  return !(view && (view->type == "number" || view->type == "vector"));
}
