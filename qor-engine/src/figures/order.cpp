// The figure order: the kinds tried in one fixed order of priority, with point counts taken from
// the solves left at the moment of use; and the figures the driver draws itself (choice bars, the
// matrix heat map, the letter shift).
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

#include "figures/charts.h"
#include "figures/driver.h"
#include "figures/outputs.h"
#include "figures/svg.h"
#include "figures/text.h"
#include "utf8.h"

namespace {

// The text with the full lower-case mapping of every character.
std::string fig_lower_text(std::string_view s) {
  // Converts from UTF-8, lower-cases with the ICU root locale (no language-specific rules), and
  // converts back to UTF-8.
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::uint64_t floor_times(double f, std::uint64_t n) {
  // Example: f = 0.4 and n = 23 give floor(9.2) = 9.
  return static_cast<std::uint64_t>(std::floor(f * static_cast<double>(n)));
}

// Trimmed of white space at both ends and lower-cased: an entered choice as the engine reads it.
std::string trim_lower(std::string_view s) { return fig_lower_text(utf8_trim_space(s)); }

std::vector<char> letters_of(std::string_view s) {
  std::vector<char> out;
  // Only ASCII letters are kept; every other byte, including UTF-8 bytes of other letters, is
  // dropped. Position i then pairs the i-th letters of two texts.
  for (char c : s)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out.push_back(c);
  return out;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// [SECTION] The driver's own figures

std::optional<FigureBody> fig_choice_bars(const FigureContext& context, FigureBudget& budget) {
  // The bars show only the first watched output.
  if (context.watched.empty()) return std::nullopt;
  const WatchedOutput& w0 = context.watched[0];
  const std::string label = fig_output_label(context.outputs, w0);
  const std::optional<double> base = fig_output_number(context.outputs, w0);
  for (const auto& [name, value] : context.inputs) {
    const InputView* view = fig_find_view(context.views, name);
    if (!view || (view->type != "boolean" && view->type != "choice")) continue;
    const std::size_t k = view->choices.size();
    // Needs 2 to 12 choices, and k - 1 solves, because the entered choice reuses `base` instead of
    // being solved again. The k >= 2 test runs first, so k - 1 cannot wrap.
    if (k < 2 || k > 12 || fig_solves_left(budget) < k - 1) continue;
    const std::string current = trim_lower(fig_value_string(value).value_or(""));
    std::vector<std::pair<std::string, std::optional<double>>> bars;
    std::optional<std::size_t> entered;
    for (std::size_t i = 0; i < k; ++i) {
      const std::string& c = view->choices[i];
      std::optional<double> y;
      // Both sides are lower-cased, and the entered value is also trimmed. Only the first matching
      // choice is marked as entered, but any later duplicate also takes `base`.
      if (fig_lower_text(c) == current) {
        y = base;
        if (!entered) entered = i;
      } else if (auto outcome = fig_solve_within_budget(budget, fig_inputs_with(context.inputs, name, c))) {
        y = fig_output_number(fig_outcome_outputs(*budget.model, budget.key, *outcome), w0);
      }
      bars.emplace_back(c, y);
    }
    std::vector<double> present;
    for (const auto& b : bars)
      if (b.second) present.push_back(*b.second);
    if (present.size() < 2) continue;
    auto [mn, mx] = std::minmax_element(present.begin(), present.end());
    // Skips inputs whose bars are equal to within a relative 1e-12. Example: 100 and
    // 100.00000000001 differ by 1e-11, which is not above 1e-10, so they are skipped. Two zeros
    // fail as well.
    if (!(*mx - *mn > 1e-12 * std::max(std::fabs(*mn), std::fabs(*mx)))) continue;
    std::vector<std::string> categories;
    BarGroup group;
    for (const auto& b : bars) {
      categories.push_back(b.first);
      group.values.push_back(b.second);
    }
    const std::string meaning = fig_truncate(view->meaning, 50);
    FigureBody body;
    body.body = fig_bar_chart_single(categories, group, entered, fig_upper_first(meaning), label, context.headline);
    body.title = fig_truncate(fig_split_paren(label), 60) + " for each choice of " + fig_lower_first(meaning);
    std::string values;
    auto items = fig_labelled_values(bars);
    for (std::size_t i = 0; i < items.size(); ++i) values += (i ? "; " : "") + items[i];
    body.caption = fig_upper_first(fig_split_paren(label)) + " for every choice of " + name +
                   ", every other input as you entered it (highlighted: your choice). " + values + ".";
    // The first input that qualifies gives the only figure; later inputs are not tried.
    return body;
  }
  return std::nullopt;
}

std::optional<FigureBody> fig_matrix_heat_map(const FigureContext& context) {
  for (const auto& o : context.outputs) {
    // Outputs whose symbol contains "edge" never get a heat map.
    if (o.symbol.find("edge") != std::string::npos) continue;
    auto rows = fig_matrix_rows(o.value);
    if (!rows || rows->size() * (*rows)[0].size() < 2) continue;
    const std::size_t r = rows->size(), c = (*rows)[0].size();
    std::vector<std::string> row_labels, col_labels;
    // Row and column labels count from 1.
    for (std::size_t i = 1; i <= r; ++i) row_labels.push_back(std::to_string(i));
    for (std::size_t i = 1; i <= c; ++i) col_labels.push_back(std::to_string(i));
    FigureBody body;
    body.body = fig_heat_map(*rows, row_labels, col_labels, context.headline);
    const std::string label = o.meaning.empty() ? o.symbol : o.meaning;
    body.title = fig_computed_title(fig_truncate(label, 60)) + " (" + std::to_string(r) + " x " + std::to_string(c) + ")";
    body.caption = "Each cell is one entry of " + o.symbol + " for your inputs (row by row; shade by size and sign).";
    return body;
  }
  return std::nullopt;
}

std::optional<FigureBody> fig_letter_shift(const FigureContext& context) {
  for (const auto& [name, value] : context.inputs) {
    const InputView* view = fig_find_view(context.views, name);
    if (!view || view->type != "text") continue;
    auto text = fig_value_string(value);
    if (!text) continue;
    const std::vector<char> in = letters_of(*text);
    for (const auto& o : context.outputs) {
      if (!o.value.is_string()) continue;
      const std::vector<char> out = letters_of(o.value.as_string());
      const std::size_t n = in.size();
      // Needs equal letter counts of 2 to 400. Letters are paired by position, so any letter
      // dropped from one text shifts the pairing.
      if (out.size() != n || n < 2 || n > 400) continue;
      std::vector<std::string> labels;
      BarGroup group;
      // At most 40 bars are shown.
      for (std::size_t i = 0; i < n && labels.size() < 40; ++i) {
        labels.push_back(std::string{in[i], out[i]});
        // The shift ignores case and is kept in 0..25. Example: 'Y' to 'B' gives ('B' - 'Y') % 26
        // = -23, then (-23 + 26) % 26 = 3.
        group.values.push_back(static_cast<double>(((upper(out[i]) - upper(in[i])) % 26 + 26) % 26));
      }
      if (labels.size() < 2) continue;
      FigureBody body;
      body.body = fig_bar_chart_single(labels, group, std::nullopt, "Letter (in, out)", "Shift in the alphabet",
                                       context.headline);
      body.title = "How far each letter of " + name + " moves";
      body.caption = "For each letter of " + name + " and the same position of " + o.symbol +
                     ": how many places along the alphabet (A to Z, wrapping round) it moved" +
                     (n >= 41 ? " (first 40 letters)" : "") + ".";
      return body;
    }
  }
  return std::nullopt;
}

// [SECTION] Figure order

std::uint64_t fig_first_sweep_points(std::uint64_t n) {
  // Examples: n = 50 gives max(9, 20) = 20; n = 200 gives 80, capped at 41; n = 5 gives 5.
  return std::min<std::uint64_t>(41, std::max(std::min<std::uint64_t>(n, 9), floor_times(0.4, n)));
}

std::uint64_t fig_second_sweep_points(std::uint64_t n) {
  // Uncapped here; the caller limits it to 29.
  return std::max(std::min<std::uint64_t>(n, 9), floor_times(0.6, n));
}

void fig_figure_order(const FigureContext& context, std::vector<SweepAxis> axes, FigureBudget& budget,
                      std::string_view suffix, std::string_view slug_base, std::vector<Figure>& figures) {
  auto add = [&](std::optional<FigureBody> body) { fig_svg_document(suffix, slug_base, figures, body); };
  auto count = [&] { return figures.size(); };

  // 1. Budget gate and first sweep.
  bool first_swept = false;
  // A closed budget empties `axes`, so the first sweep, the roots axis, the grid and the second
  // sweep all see no axes.
  if (!fig_budget_open(budget)) {
    axes.clear();
  } else if (!axes.empty()) {
    // The point count comes from the solves left now. Every later step sees only what this sweep
    // leaves.
    auto body = fig_sweep(budget, context, axes[0], fig_first_sweep_points(fig_solves_left(budget)));
    first_swept = body.has_value();
    add(std::move(body));
  }
  // 2. Choice bars.
  if (!context.watched.empty()) add(fig_choice_bars(context, budget));
  // 3. Truth table. 4. Genotypes.
  add(fig_truth_table(budget, context));
  for (auto& body : fig_genotypes(budget, context)) add(std::move(body));
  // 5. At most two of seven, all seven computed.
  {
    std::vector<std::optional<FigureBody>> seven;
    seven.push_back(fig_graph(context));
    seven.push_back(fig_points(context));
    seven.push_back(fig_roots(budget, context, axes.empty() ? nullptr : &axes[0]));
    seven.push_back(fig_series(context));
    seven.push_back(fig_matrix_heat_map(context));
    seven.push_back(fig_record_bars(context, 2));
    seven.push_back(fig_letter_shift(context));
    // The first two present bodies, in the listed order, are handed to `add`; the rest are
    // dropped.
    std::size_t shown = 0;
    for (auto& body : seven) {
      if (!body || shown >= 2) continue;
      ++shown;
      add(std::move(body));
    }
  }
  // 6. Grid.
  if (axes.size() >= 2 && axes[0].text_answer && axes[0].place == AxisPlace::Whole && !axes[0].text &&
      axes[1].place == AxisPlace::Whole && !axes[1].text)
    add(fig_grid(budget, context, axes[0], axes[1]));
  // 7. Second sweep.
  const std::size_t swept = first_swept ? 1 : 0;
  if (axes.size() > swept) {
    // Returning here also skips the prefix figure and the answer bars.
    if (count() >= 3) return;
    const std::size_t candidate = first_swept ? 1 : 0;
    auto points_now = [&] { return fig_second_sweep_points(fig_solves_left(budget)); };
    // Recounted after the truth table, genotypes, roots and grid have spent solves.
    std::uint64_t pts = points_now();
    if (pts >= 5) {
      auto body = fig_sweep(budget, context, axes[candidate], std::min<std::uint64_t>(pts, 29));
      const bool drawn = body.has_value();
      add(std::move(body));
      // The next axis is tried only when the candidate drew nothing. Its point count is read
      // afresh, since the failed sweep may have spent solves.
      if (!drawn && candidate + 1 < axes.size()) {
        if (count() >= 3) return;
        pts = points_now();
        if (pts >= 5) add(fig_sweep(budget, context, axes[candidate + 1], std::min<std::uint64_t>(pts, 29)));
      }
    }
  }
  // 8. Prefix figures.
  if (count() >= 2) return;
  // The prefix figure applies only when the first watched output is a whole value, not one entry
  // of a list.
  if (!context.watched.empty() && !context.watched[0].entry) add(fig_prefix_figure(context, budget));
  // 9. Answer bars.
  if (count() >= 2) return;
  add(fig_unit_answer_bars(context, 2));
  // Fallbacks used only when nothing else gave a figure: first record bars, then answer bars, each
  // passed 1.
  if (count() == 0) add(fig_record_bars(context, 1));
  if (count() == 0) add(fig_unit_answer_bars(context, 1));
}
