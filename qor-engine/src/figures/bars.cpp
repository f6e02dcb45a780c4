// Answer and record bars: the numeric answers of one unit side by side, or the numeric fields of
// an answer that is a record; and the title of one computed quantity.
#include <algorithm>

#include "figures/charts.h"
#include "figures/driver.h"
#include "figures/outputs.h"
#include "figures/text.h"
#include "json.h"
#include "num.h"
#include "utf8.h"

// Builds bar-chart figures from computed outputs. `fig_unit_answer_bars` keeps the finite numeric
// outputs, groups them by unit text and charts up to 12 bars of the largest group.
// `fig_record_bars` charts the finite numeric fields of the first output that is a record of
// suitable size. Both return nothing when there is too little to show, and both phrase titles
// through `fig_computed_title`. Each result carries the chart, a title and a caption listing the
// values to four significant figures.
std::string fig_computed_title(std::string_view label) {
  std::string cut = fig_truncate(label, 70);
  std::string lower = utf8_ascii_lower(cut);
  // The test runs on lowercased text, so "The mean speed" becomes "The mean speed, as computed". A
  // label without that opening becomes "The computed " followed by the label through
  // `fig_lower_first`.
  if (lower.size() > 3 && lower.starts_with("the ")) return fig_upper_first(cut) + ", as computed";
  return "The computed " + fig_lower_first(cut);
}

std::optional<FigureBody> fig_unit_answer_bars(const FigureContext& context, std::size_t min_count) {
  std::vector<std::pair<const FigureOutput*, double>> numeric;
  for (const auto& o : context.outputs)
    if (auto x = json_finite_number(o.value)) numeric.emplace_back(&o, *x);
  if (numeric.empty()) return std::nullopt;
  // Groups by exact unit text, in order of first appearance; the largest wins, the first on ties.
  std::vector<std::string> units;
  std::vector<std::size_t> counts;
  for (const auto& [o, x] : numeric) {
    auto it = std::find(units.begin(), units.end(), o->unit);
    if (it == units.end()) {
      units.push_back(o->unit);
      counts.push_back(1);
    } else {
      counts[static_cast<std::size_t>(it - units.begin())] += 1;
    }
  }
  std::size_t best = 0;
  for (std::size_t i = 1; i < counts.size(); ++i)
    if (counts[i] > counts[best]) best = i;
  if (counts[best] < min_count) return std::nullopt;
  std::vector<std::pair<const FigureOutput*, double>> kept;
  for (const auto& p : numeric)
    if (p.first->unit == units[best] && kept.size() < 12) kept.push_back(p);
  std::vector<std::string> categories;
  BarGroup group;
  for (const auto& [o, x] : kept) {
    categories.push_back(fig_truncate(o->symbol, 12));
    group.values.push_back(x);
  }
  const std::string& unit = kept[0].first->unit;
  // An empty unit or "1" counts as dimensionless and gets no unit in the axis label.
  const std::string y_label = (unit.empty() || unit == "1") ? "Value" : "Value (" + unit + ")";
  FigureBody body;
  body.body = fig_bar_chart(categories, std::span<const BarGroup>(&group, 1), {}, "", y_label, context.headline);
  std::string lead;
  if (kept.size() == 1) {
    body.title = fig_computed_title(fig_split_paren(fig_output_label(context.outputs, {kept[0].first->symbol, std::nullopt})));
    lead = "The answer";
  } else {
    body.title = "The computed values side by side";
    lead = "Every answer of one unit";
  }
  std::string items;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const FigureOutput& o = *kept[i].first;
    if (i) items += "; ";
    // Each item reads "symbol (meaning) = value", using the symbol again when there is no meaning.
    items += o.symbol + " (" + (o.meaning.empty() ? o.symbol : o.meaning) + ") = " + fmt_sig(kept[i].second, 4);
  }
  body.caption = lead + " for your inputs: " + items + ".";
  return body;
}

std::optional<FigureBody> fig_record_bars(const FigureContext& context, std::size_t min_count) {
  for (const auto& o : context.outputs) {
    if (!o.value.is_object()) continue;
    const auto& members = o.value.members();
    // An object with both "re" and "im" is a complex value, not a record.
    if (o.value.find("re") && o.value.find("im")) continue;
    if (members.size() > 30 || members.size() < min_count) continue;
    std::vector<std::pair<std::string, double>> fields;
    for (const auto& [k, v] : members)
      if (auto x = json_finite_number(v)) fields.emplace_back(k, *x);
    // The empty test also refuses a record with no numeric field when `min_count` is 0.
    if (fields.size() < min_count || fields.empty()) continue;
    const std::string label = fig_output_label(context.outputs, {o.symbol, std::nullopt});
    const std::string name = fig_split_paren(label);
    std::vector<std::string> categories;
    BarGroup group;
    group.name = o.symbol;
    std::string items;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      categories.push_back(fig_truncate(fields[i].first, 10));
      group.values.push_back(fields[i].second);
      if (i) items += ", ";
      items += fields[i].first + " " + fmt_sig(fields[i].second, 4);
    }
    FigureBody body;
    body.body = fig_bar_chart(categories, std::span<const BarGroup>(&group, 1), {}, "", label, context.headline);
    body.title = fig_computed_title(name);
    body.caption = fig_upper_first(name) + " for your inputs: " + items + ".";
    // Only the first qualifying output is charted.
    return body;
  }
  return std::nullopt;
}
