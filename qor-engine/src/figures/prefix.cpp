// Prefix figures: the answer over growing prefixes of one letter input (a line), or of two letter
// inputs (a grid), solved under the figure budget; the last length is always the full text, whose
// value is the user's own answer.
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "engine/engine_input.h"
#include "figures/chars.h"
#include "figures/charts.h"
#include "figures/driver.h"
#include "figures/kinds.h"
#include "figures/outputs.h"
#include "figures/text.h"
#include "num.h"

namespace {

// A space or an ASCII letter passes at once; from U+00AA up, a code point passes only when ICU
// gives it the Alphabetic property, and U+FFFD is always refused, whether it came from bad bytes
// or was written out.
bool letter_or_space(char32_t c) {
  if (c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return c >= 0xAA && c != 0xFFFD && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

// True for a text of 3 to 400 characters, as fig_char_count counts them, made only of letters and
// spaces; an empty or two-character text is refused before any character is read.
bool letter_text(std::string_view text) {
  const std::size_t n = fig_char_count(text);
  if (n < 3 || n > 400) return false;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t next = 0;
    const char32_t c = fig_char_at(text, i, next);
    // An ill-formed byte reads as U+FFFD, which is no letter.
    if (c == 0xFFFD && text.substr(i, next - i) != "\xEF\xBF\xBD") return false;
    if (!letter_or_space(c)) return false;
    i = next;
  }
  return true;
}

// The first k characters of text, cut at the byte offset fig_char_offset gives for k rather than
// at byte k.
std::string prefix(std::string_view text, std::uint64_t k) { return std::string(text.substr(0, fig_char_offset(text, k))); }

// Rows and columns label their prefixes alike, each shortened by fig_range_label with a limit of
// 6.
std::vector<std::string> labels_of(std::span<const std::uint64_t> lengths, std::string_view text) {
  std::vector<std::string> out;
  out.reserve(lengths.size());
  for (std::uint64_t k : lengths) out.push_back(fig_range_label(prefix(text, k), 6));
  return out;
}

// One solve of the changed inputs, charged to the budget; nullopt when no outcome comes back, else
// the watched output's number read from that solve's own outputs.
std::optional<double> solve_value(FigureBudget& budget, const InputList& inputs, const WatchedOutput& w0) {
  auto outcome = fig_solve_within_budget(budget, inputs);
  if (!outcome) return std::nullopt;
  return fig_output_number(fig_outcome_outputs(*budget.model, budget.key, *outcome), w0);
}

}  // namespace

// Returns the next text-typed input, from pos on, whose value is a letter text. pos moves past
// every input looked at, so repeated calls never see one input twice. left is the number of calls
// still allowed: each call spends one even when it finds nothing, and at 0 it returns nullopt
// without reading.
std::optional<std::pair<std::string, std::string>> fig_next_letter_input(std::size_t& pos,
                                                                         const FigureContext& context,
                                                                         std::size_t& left) {
  if (left == 0) return std::nullopt;
  --left;
  while (pos < context.inputs.size()) {
    const auto& [name, value] = context.inputs[pos++];
    const InputView* view = fig_find_view(context.views, name);
    if (!view) continue;
    auto text = fig_value_string(value);
    if (!text || view->type != "text" || !letter_text(*text)) continue;
    return std::make_pair(name, std::move(*text));
  }
  return std::nullopt;
}

// Up to n lengths from 1 to len, always ending at len when len is not 0. With n below len they are
// spread by floor division: len 10 and n 4 give 0*9/3+1, 3*1+1, ... = 1, 4, 7, 10. An n of 0 or 1
// gives only len; len 0 gives an empty list.
std::vector<std::uint64_t> fig_prefix_lengths(std::uint64_t len, std::uint64_t n) {
  std::vector<std::uint64_t> out;
  if (n >= len) {
    for (std::uint64_t k = 1; k <= len; ++k) out.push_back(k);
  } else if (n <= 1) {
    out.push_back(len);
  } else {
    for (std::uint64_t i = 0; i < n; ++i) out.push_back(i * (len - 1) / (n - 1) + 1);
  }
  return out;
}

std::vector<std::string> fig_prefix_row_labels(std::span<const std::uint64_t> lengths, std::string_view text) {
  return labels_of(lengths, text);
}

std::vector<std::string> fig_prefix_col_labels(std::span<const std::uint64_t> lengths, std::string_view text) {
  return labels_of(lengths, text);
}

std::optional<FigureBody> fig_prefix_figure(const FigureContext& context, FigureBudget& budget) {
  // A watched output that picks one entry of a list is not drawn as a prefix figure.
  if (context.watched.empty() || context.watched[0].entry) return std::nullopt;
  const WatchedOutput& w0 = context.watched[0];
  // left = 2 stops the search after two letter inputs.
  std::size_t pos = 0, left = 2;
  std::vector<std::pair<std::string, std::string>> letters;
  while (auto next = fig_next_letter_input(pos, context, left)) letters.push_back(std::move(*next));
  if (letters.empty()) return std::nullopt;
  const std::string label = fig_output_label(context.outputs, w0);
  // base is the answer from the user's own solve; the full-length point reuses it instead of
  // solving again.
  const std::optional<double> base = fig_output_number(context.outputs, w0);

  if (letters.size() == 1) {
    const auto& [a, t] = letters[0];
    const std::uint64_t T = fig_char_count(t);
    // As many lengths as solves left, at most 40; the last length is T and reuses base, so it
    // costs no solve.
    const auto lengths = fig_prefix_lengths(T, std::min<std::uint64_t>(fig_solves_left(budget), 40));
    LineSeries series;
    std::vector<double> present;
    for (std::uint64_t m : lengths) {
      // Failed solves still add a point, as a gap, so the line breaks there instead of joining its
      // neighbours.
      std::optional<double> y = m == T ? base : solve_value(budget, fig_inputs_with(context.inputs, a, prefix(t, m)), w0);
      if (y) {
        present.push_back(*y);
        series.points.push_back(PlotPoint::at(static_cast<double>(m), *y));
      } else {
        series.points.push_back(PlotPoint::gap());
      }
    }
    if (present.size() < 3 || !base) return std::nullopt;
    auto [mn, mx] = std::minmax_element(present.begin(), present.end());
    // The values must spread by more than 1e-12 of the larger magnitude: values all equal to 2.0
    // give 0 > 2e-12, which is false, so a flat line is not drawn. Written as a negation, the test
    // also refuses a NaN spread.
    if (!(*mx - *mn > 1e-12 * std::max(std::fabs(*mn), std::fabs(*mx)))) return std::nullopt;
    FigureBody body;
    std::vector<LineSeries> lines{std::move(series)};
    body.body = fig_line_chart(lines, {}, 1.0, static_cast<double>(T), "Length of the prefix of " + a, label,
                               PlotMarker{static_cast<double>(T), *base}, "your full input", context.headline, true,
                               false);
    body.title = fig_truncate(fig_split_paren(label), 50) + " for growing prefixes of " + a;
    body.caption = fig_upper_first(fig_split_paren(label)) + " for the first 1, 2, ... letters of " + a +
                   "; the last point is your full input (" + fig_entry_label(w0) + " = " + fmt_sig(*base, 4) + ").";
    return body;
  }

  const auto& [a1, t1] = letters[0];
  const auto& [a2, t2] = letters[1];
  // The grid side is the floored square root of the solves left, at least 3 and at most 10: 50
  // solves left give side 7, so up to 7 by 7 cells, one of which reuses base.
  const std::uint64_t side = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(fig_solves_left(budget))));
  if (side < 3) return std::nullopt;
  const std::uint64_t k = std::min<std::uint64_t>(side, 10);
  const std::uint64_t T1 = fig_char_count(t1), T2 = fig_char_count(t2);
  const auto R = fig_prefix_lengths(T1, k), C = fig_prefix_lengths(T2, k);
  // NaN marks each cell whose solve failed or gave no finite number.
  std::vector<std::vector<double>> grid(R.size(), std::vector<double>(C.size(), std::nan("")));
  std::size_t finite = 0;
  for (std::size_t i = 0; i < R.size(); ++i)
    for (std::size_t j = 0; j < C.size(); ++j) {
      std::optional<double> y;
      // Only the cell where both prefixes are full reuses base; every other cell solves with both
      // letter inputs replaced.
      if (R[i] == T1 && C[j] == T2)
        y = base;
      else
        y = solve_value(budget, fig_inputs_with(fig_inputs_with(context.inputs, a1, prefix(t1, R[i])), a2, prefix(t2, C[j])),
                        w0);
      if (y && std::isfinite(*y)) {
        grid[i][j] = *y;
        ++finite;
      }
    }
  if (finite <= 3) return std::nullopt;
  FigureBody body;
  body.body = fig_heat_map(grid, fig_prefix_row_labels(R, t1), fig_prefix_col_labels(C, t2), context.headline);
  body.title = fig_truncate(fig_split_paren(label), 50) + " for the prefixes of " + a1 + " and " + a2;
  body.caption = "Each cell: " + fig_lower_first(fig_split_paren(label)) + " for the first letters of " + a1 +
                 " (row, its last letters shown) and of " + a2 +
                 " (column); the bottom-right cell is your full input.";
  return body;
}
