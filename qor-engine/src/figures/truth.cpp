// Truth tables: the answer for every combination of true and false values of a few logical
// variables, from a text input written as assignments ("a=1, b=0", solved once per other row) or
// from logic-formula text inputs (the capability evaluates each formula with the variables
// replaced by constants). Up to 4 variables draw as a table of rows, 5 or 6 as a Karnaugh grid.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/engine_input.h"
#include "figures/driver.h"
#include "figures/kinds.h"
#include "figures/outputs.h"
#include "figures/plot.h"
#include "figures/svg.h"
#include "figures/sweep_range.h"
#include "figures/text.h"
#include "json.h"
#include "num.h"
#include "utf8.h"

namespace {

// [SECTION] Renderers

void put_text(std::string& out, const char* cls, double x, double y, double font, std::string_view text) {
  // Text centred on x, with the font size written to no decimal places.
  FigElement(out, "text", cls).at("x", x).at("y", y).attr("text-anchor", "middle").fixed("font-size", font, 0).text(text);
}

void put_rect(std::string& out, const char* cls, double x, double y, double w, double h) {
  FigElement(out, "rect", cls).at("x", x).at("y", y).at("width", w).at("height", h).close();
}

void put_line(std::string& out, double x1, double y1, double x2, double y2) {
  FigElement(out, "line", "qorp-g").at("x1", x1).at("y1", y1).at("x2", x2).at("y2", y2).close();
}

// A value cell: the shaded box and the value's text.
void put_cell(std::string& out, double value, double x, double y, double w, double h, double tx, double ty,
              double font) {
  // A zero value gets the class qorp-b4 and any other value qorp-b; the text shows the value to 4
  // significant figures.
  put_rect(out, value != 0.0 ? "qorp-b" : "qorp-b4", x, y, w, h);
  FigElement(out, "text", "qorp-bt")
      .at("x", tx)
      .at("y", ty)
      .attr("text-anchor", "middle")
      .fixed("font-size", font, 0)
      .text_sig(value, 4);
}

// The binary-reflected Gray code: b = 0, 1, 2, 3 give 0, 1, 3, 2. Neighbouring codes differ in one
// bit, which is what lets adjacent Karnaugh cells differ in one variable.
std::uint64_t gray(std::uint64_t b) { return b ^ (b >> 1); }

// [SECTION] Values

// A counted value: a finite number, or 1 / 0 for a boolean.
std::optional<double> counted(const Json& value) {
  // A boolean counts as 1 or 0. A number goes through fig_collect_numbers, and only the first
  // value it collects is used. Strings, objects, arrays and null give none.
  if (value.is_bool()) return value.as_bool() ? 1.0 : 0.0;
  if (value.is_number()) {
    auto xs = fig_collect_numbers(std::span<const Json>(&value, 1));
    if (xs && !xs->empty()) return (*xs)[0];
  }
  return std::nullopt;
}

std::optional<double> answer_in(std::span<const FigureOutput> outputs, std::string_view symbol) {
  // The first output with the symbol decides, even when its value can't be counted.
  for (const auto& o : outputs)
    if (o.symbol == symbol) return counted(o.value);
  return std::nullopt;
}

std::optional<double> solve_answer(FigureBudget& budget, const InputList& inputs, std::string_view symbol) {
  auto outcome = fig_solve_within_budget(budget, inputs);
  // A solve with no outcome, whether from inputs with no answer or a stopped budget, gives none,
  // just like an output that can't be counted.
  if (!outcome) return std::nullopt;
  return answer_in(fig_outcome_outputs(*budget.model, budget.key, *outcome), symbol);
}

struct TextInput {
  std::string name;
  std::string text;
};

// Only inputs whose view has type "text" and whose value reads as a string, kept in the order of
// context.inputs.
std::vector<TextInput> text_inputs(const FigureContext& context) {
  std::vector<TextInput> out;
  for (const auto& [name, value] : context.inputs) {
    const InputView* view = fig_find_view(context.views, name);
    if (!view || view->type != "text") continue;
    if (auto text = fig_value_string(value)) out.push_back({name, std::move(*text)});
  }
  return out;
}

bool all_upper(std::string_view s) {
  // An empty string is not all upper case, so an empty old value keeps the lower-case word.
  if (s.empty()) return false;
  for (char c : s)
    if (!(c >= 'A' && c <= 'Z')) return false;
  return true;
}

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The replacement of an assignment's old value for bit b, in the old value's form and case.
std::string replacement(std::string_view old, int b) {
  // Keeps the old value's spelling. '0' and b = 1 give '1'; 'T' and b = 0 give 'F'; 'True' and b =
  // 0 give 'False'. Any other word, such as 'yes', becomes true or false in the old word's case.
  const std::string low = utf8_ascii_lower(old);
  std::string word;
  if (low == "0" || low == "1")
    word = b ? "1" : "0";
  else if (low == "t" || low == "f")
    word = b ? "t" : "f";
  else
    word = b ? "true" : "false";
  if (all_upper(old)) return upper_ascii(word);
  if (!old.empty() && old[0] >= 'A' && old[0] <= 'Z') return fig_upper_first(word);
  return word;
}

// [SECTION] The table of an assignment list

std::optional<FigureBody> assignment_table(FigureBudget& budget, const FigureContext& context, const TextInput& input,
                                           const std::vector<FigureAssignment>& items, const std::string& answer) {
  const std::size_t n = items.size();
  // One row per combination of the n items; item 0 is the most significant bit of the row number.
  const std::uint64_t rows = std::uint64_t{1} << n;
  // The entered row reuses the answer the request already has, so only rows - 1 solves are needed;
  // hence the + 1 on the solves left.
  if (fig_solves_left(budget) + 1 < rows) return std::nullopt;
  std::uint64_t u = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const std::string v =
        utf8_ascii_lower(std::string_view(input.text).substr(items[k].start, items[k].end - items[k].start));
    // Only true, 1 and t (in any case) set the item's bit; any other value counts as 0. Example:
    // "a=1, b=0" gives u = binary 10 = 2.
    if (v == "true" || v == "1" || v == "t") u |= std::uint64_t{1} << (n - 1 - k);
  }
  const std::optional<double> own = answer_in(context.outputs, answer);
  TruthColumn column{answer, {}};
  std::size_t present = 0, nonzero = 0;
  for (std::uint64_t r = 0; r < rows; ++r) {
    std::optional<double> value;
    // The entered row is not solved again; it takes the answer from context.outputs.
    if (r == u) {
      value = own;
    } else {
      std::string text;
      std::size_t at = 0;
      // The text between items is copied as it stands, and only each item's value span is swapped,
      // so spacing and separators survive.
      for (std::size_t k = 0; k < n; ++k) {
        text.append(input.text, at, items[k].start - at);
        const int bit = static_cast<int>((r >> (n - 1 - k)) & 1);
        text += replacement(std::string_view(input.text).substr(items[k].start, items[k].end - items[k].start), bit);
        at = items[k].end;
      }
      text.append(input.text, at, std::string::npos);
      // The rebuilt text replaces only this input; every other input stays as entered, and each
      // such row costs one solve.
      value = solve_answer(budget, fig_inputs_with(context.inputs, input.name, text), answer);
    }
    if (value) {
      ++present;
      if (*value != 0.0) ++nonzero;
    }
    column.values.push_back(value);
  }
  // Fewer than two answered rows make no figure.
  if (present < 2) return std::nullopt;
  std::vector<std::string> names;
  for (const auto& it : items) names.push_back(it.name);
  FigureBody body;
  // Up to 4 items (16 rows) draw as a table and more as a Karnaugh grid; u rings the entered row
  // in either.
  if (n <= 4) {
    std::vector<TruthColumn> columns{std::move(column)};
    body.body = fig_truth_rows(names, columns, true, u, context.headline);
  } else {
    body.body = fig_karnaugh_grid(names, column.values, true, u, context.headline);
  }
  const std::string joined = engine_join(names, ", ");
  body.title = "Truth table: " + answer + " for every value of " + fig_truncate(joined, 40);
  // nonzero counts the answered rows with a nonzero value; a missing own answer leaves nothing
  // after "=".
  body.caption = fig_upper_first(fig_split_paren(fig_output_name(context.outputs, answer))) + " for each of the " +
                 std::to_string(rows) + " assignments of 0 and 1 to " + joined +
                 (n <= 4 ? "" : " (cells ordered as a Karnaugh map)") + ", each computed with that assignment as " +
                 input.name + " and your other inputs as entered; " + std::to_string(nonzero) + " of " +
                 std::to_string(rows) + " give a nonzero value. " + (n <= 4 ? "Ringed row" : "Ringed cell") +
                 ": your " + input.name + " (" + fig_truncate(input.text, 40) + ") gives " + answer + " = " +
                 (own ? fmt_sig(*own, 4) : std::string()) + ".";
  return body;
}

// [SECTION] The table of logic formulas

struct Formula {
  std::string name;
  std::string text;
  std::vector<LogicOccurrence> occurrences;
};

std::pair<bool, double> probe(FigureBudget& budget, const InputList& inputs, std::span<const Formula> formulas,
                              const std::string& answer, std::string_view constant) {
  InputList in = inputs;
  for (const auto& f : formulas) in = fig_inputs_with(in, f.name, constant);
  auto value = solve_answer(budget, in, answer);
  return value ? std::make_pair(true, *value) : std::make_pair(false, 0.0);
}

std::optional<FigureBody> formula_table(FigureBudget& budget, const FigureContext& context,
                                        const std::vector<TextInput>& texts) {
  // 1. A boolean answer.
  const FigureOutput* answer_out = nullptr;
  // The primary output is taken only when its value is a boolean. The search stops at the primary
  // output either way, then falls back to the first boolean output.
  for (const auto& o : context.outputs)
    if (o.symbol == context.primary) {
      if (o.value.is_bool()) answer_out = &o;
      break;
    }
  if (!answer_out)
    for (const auto& o : context.outputs)
      if (o.value.is_bool()) {
        answer_out = &o;
        break;
      }
  if (!answer_out) return std::nullopt;
  const std::string answer = answer_out->symbol;
  // 2. Up to 3 formula inputs.
  std::vector<Formula> formulas;
  // A text that fig_parse_logic can't read is skipped; at most three parsed inputs are kept, in
  // input order.
  for (const auto& t : texts) {
    if (formulas.size() == 3) break;
    if (auto reading = fig_parse_logic(t.text)) formulas.push_back({t.name, t.text, std::move(reading->occurrences)});
  }
  if (formulas.empty()) return std::nullopt;
  // 3. The variables.
  std::vector<std::string> vars;
  for (const auto& f : formulas)
    for (const auto& o : f.occurrences) vars.push_back(o.name);
  // Sorting and de-duplicating gives each variable one position. That position is its bit, with
  // vars[0] most significant, and fig_substitute_vars finds it by lower_bound on this sorted list.
  std::sort(vars.begin(), vars.end());
  vars.erase(std::unique(vars.begin(), vars.end()), vars.end());
  // More than 6 variables (64 cells) make no figure.
  if (vars.size() > 6) return std::nullopt;
  const std::size_t n = vars.size();
  const std::uint64_t rows = std::uint64_t{1} << n;
  // The probe plus at least one full column must fit in the solves left.
  if (fig_solves_left(budget) < rows + 1) return std::nullopt;
  // 5. The constant texts.
  std::string t_text = "1", f_text = "0";
  // A probe with "1" that gets no answer is retried with "true". The first probe that answers
  // fixes both constant spellings, and c, the answer when every formula is replaced by true. Each
  // probe costs a solve.
  auto [ok, c] = probe(budget, context.inputs, formulas, answer, "1");
  if (!ok) {
    std::tie(ok, c) = probe(budget, context.inputs, formulas, answer, "true");
    if (!ok) return std::nullopt;
    t_text = "true";
    f_text = "false";
  }
  // 6. Base inputs.
  InputList base = context.inputs;
  // base has every formula set to true; step 7 then changes one formula at a time away from it.
  for (const auto& f : formulas) base = fig_inputs_with(base, f.name, t_text);
  // 7. Which formulas matter.
  std::vector<const Formula*> matter;
  for (const auto& f : formulas) {
    const std::uint64_t left = fig_solves_left(budget);
    const std::uint64_t k = matter.size();
    // A formula is tried only when, after this test, solves remain for a column for each formula
    // kept so far, one for this formula and one for the answer: (k + 2) * rows. Otherwise it is
    // skipped.
    if ((left == 0 ? 0 : left - 1) < (k + 2) * rows) continue;
    auto v = solve_answer(budget, fig_inputs_with(base, f.name, f_text), answer);
    // A formula is kept when setting it alone to false changes the answer from c; a failed solve
    // or an unchanged answer drops it.
    if (v && *v != c) matter.push_back(&f);
  }
  // 8. Formula columns.
  std::vector<TruthColumn> columns;
  for (const Formula* f : matter) {
    TruthColumn col{f->name, {}};
    for (std::uint64_t r = 0; r < rows; ++r) {
      const auto bits = fig_row_bits(n, r);
      auto v = solve_answer(budget,
                            fig_inputs_with(base, f->name, fig_substitute_vars(f->text, f->occurrences, vars, bits,
                                                                                t_text, f_text)),
                            answer);
      // A cell is 1 when the answer with this formula's variables set from the row equals c, else
      // 0, and a failed solve leaves a gap. The other formulas stay true, as in base.
      col.values.push_back(v ? std::optional<double>(*v == c ? 1.0 : 0.0) : std::nullopt);
    }
    columns.push_back(std::move(col));
  }
  // 9. The answer column.
  const bool answer_column = !(formulas.size() == 1 && matter.size() == 1);
  if (answer_column) {
    TruthColumn col{answer, {}};
    for (std::uint64_t r = 0; r < rows; ++r) {
      const auto bits = fig_row_bits(n, r);
      // Unlike the formula columns, this one starts from the entered inputs and gives every
      // formula the row's values at once. Its solves are not checked against the budget here.
      InputList in = context.inputs;
      for (const auto& f : formulas)
        in = fig_inputs_with(in, f.name, fig_substitute_vars(f.text, f.occurrences, vars, bits, t_text, f_text));
      col.values.push_back(solve_answer(budget, in, answer));
    }
    columns.push_back(std::move(col));
  }
  // 10. Some column with 2 values.
  bool enough = false;
  // At least one column needs two answered rows, or there is no figure.
  for (const auto& col : columns) {
    std::size_t present = 0;
    for (const auto& v : col.values) present += v.has_value();
    if (present >= 2) enough = true;
  }
  if (!enough) return std::nullopt;
  // 11. The ring.
  bool ringed = false;
  std::uint64_t ring = 0;
  std::string ring_symbol;
  // The first output that is a JSON object with 1 to n members, every key a variable and every
  // value a boolean or a countable number, gives the ringed row. Missing variables count as 0.
  // Example: vars a, b, c and {a: true, c: 1} give row 101 = 5.
  for (const auto& o : context.outputs) {
    if (!o.value.is_object()) continue;
    const auto& members = o.value.members();
    if (members.empty() || members.size() > n) continue;
    bool good = true;
    std::uint64_t row = 0;
    for (const auto& [key, v] : members) {
      auto it = std::find(vars.begin(), vars.end(), key);
      if (it == vars.end()) {
        good = false;
        break;
      }
      bool on = false;
      if (v.is_bool()) {
        on = v.as_bool();
      } else if (v.is_number()) {
        auto x = counted(v);
        if (!x) {
          good = false;
          break;
        }
        on = *x != 0.0;
      } else {
        good = false;
        break;
      }
      if (on) row |= std::uint64_t{1} << (n - 1 - static_cast<std::size_t>(it - vars.begin()));
    }
    if (!good) continue;
    ringed = true;
    ring = row;
    ring_symbol = o.symbol;
    break;
  }
  // 12. The body.
  FigureBody body;
  // The Karnaugh grid shows only the last column: the answer column when there is one, else the
  // single kept formula.
  if (n <= 4)
    body.body = fig_truth_rows(vars, columns, ringed, ring, context.headline);
  else
    body.body = fig_karnaugh_grid(vars, columns.back().values, ringed, ring, context.headline);
  // 13. The count of the last column.
  std::size_t count = 0;
  // The caption's count is taken from that last column and counts nonzero cells, so gaps don't
  // count.
  for (const auto& v : columns.back().values) count += (v && *v != 0.0);
  std::vector<std::string> names;
  for (const auto& f : formulas) names.push_back(f.name);
  const std::string formula_names = engine_join(names, " and ");
  const std::string var_names = engine_join(vars, ", ");
  body.title = "Truth table of " + fig_truncate(formula_names, 30) + " over " + fig_truncate(var_names, 30);
  std::string caption = "Every assignment of true (1) and false (0) to " + var_names + " (" + std::to_string(rows) +
                        " " + (n <= 4 ? "rows" : "cells, ordered as a Karnaugh map") +
                        "), each computed with the variables of " + formula_names + " replaced by those values. ";
  std::vector<std::string> formula_cols;
  for (const auto& col : columns)
    if (col.name != answer) formula_cols.push_back(col.name);
  // This branch holds when a single formula is drawn without an answer column.
  if (formula_cols.size() == 1 && !answer_column) {
    caption += "Column " + formula_cols[0] + ": the formula's value in that row; " + std::to_string(count) + " of " +
               std::to_string(rows) + " rows make it true.";
  } else {
    // The formula columns are named only in a table, since a Karnaugh grid does not draw them.
    if (!formula_cols.empty() && n <= 4)
      caption += "Columns " + engine_join(formula_cols, ", ") + ": each formula's value in that row; ";
    caption += "column " + answer + " (" + fig_lower_first(fig_output_name(context.outputs, answer)) +
               "): the answer for that row's values alone; " + std::to_string(count) + " of " + std::to_string(rows) +
               " rows give true.";
  }
  if (ringed) {
    std::vector<std::string> items;
    // The ringed row's bits are listed in vars order, most significant first.
    for (std::size_t k = 0; k < n; ++k)
      items.push_back(vars[k] + " = " + std::to_string((ring >> (n - 1 - k)) & 1));
    caption += " Ringed: " + ring_symbol + " (" + engine_join(items, ", ") + ").";
  }
  body.caption = std::move(caption);
  return body;
}

}  // namespace

// [SECTION] Pieces

std::vector<std::uint8_t> fig_row_bits(std::size_t n, std::uint64_t r) {
  // bits[k] is bit n - 1 - k of r: r = 5 and n = 3 give 1, 0, 1, the same order in which
  // fig_truth_rows labels its rows.
  std::vector<std::uint8_t> out(n);
  for (std::size_t k = 0; k < n; ++k) out[k] = static_cast<std::uint8_t>((r >> (n - 1 - k)) & 1);
  return out;
}

std::string fig_bits_text(std::uint64_t value, unsigned a, unsigned b) {
  std::string out;
  // Bits b - 1 down to a, most significant first: value 6 with a = 0 and b = 3 gives "110"; a >= b
  // gives an empty text.
  for (unsigned i = b; i-- > a;) out += ((value >> i) & 1) ? '1' : '0';
  return out;
}

std::string fig_substitute_vars(std::string_view text, std::span<const LogicOccurrence> occurrences,
                                std::span<const std::string> variables, std::span<const std::uint8_t> bits,
                                std::string_view true_text, std::string_view false_text) {
  std::string out;
  std::size_t at = 0;
  for (const auto& o : occurrences) {
    // Occurrences are taken in order. One that starts before the end of the last one replaced,
    // runs past the text or ends before it starts is skipped, and its text is copied unchanged
    // with the text that follows.
    if (o.start < at || o.end > text.size() || o.end < o.start) continue;
    out.append(text.substr(at, o.start - at));
    bool on = false;
    // variables must be sorted for lower_bound. A name not among them, or with no bit, gets
    // false_text.
    auto it = std::lower_bound(variables.begin(), variables.end(), o.name);
    if (it != variables.end() && *it == o.name) {
      const std::size_t k = static_cast<std::size_t>(it - variables.begin());
      on = k < bits.size() && bits[k];
    }
    out += on ? true_text : false_text;
    at = o.end;
  }
  out.append(text.substr(at));
  return out;
}

std::string fig_truth_rows(std::span<const std::string> variables, std::span<const TruthColumn> columns,
                           bool ringed, std::uint64_t ring_row, std::string_view note) {
  const std::size_t n = variables.size(), c = columns.size();
  const std::uint64_t m = std::uint64_t{1} << n;
  // The table fits a 520 by 300 area starting 34 down, with the header as one extra row. Example:
  // n = 3 and c = 2 give m = 8, v = min(33.3, 24) = 24, C = min(88, 72) = 72, x0 = (520 - 360) / 2
  // = 80 and f = min(17.28, 14) = 14.
  const double v = std::min(300.0 / static_cast<double>(m + 1), 24.0);
  const double C = std::min(440.0 / static_cast<double>(std::max<std::size_t>(n + c, 1)), 72.0);
  const double y0 = (300.0 - v * static_cast<double>(m + 1)) / 2.0 + 34.0;
  const double x0 = (520.0 - C * static_cast<double>(n + c)) / 2.0;
  const double D = C * static_cast<double>(n + c);
  const double f = std::min(std::max(0.72 * v, 8.0), 14.0);
  // A header name keeps about one character per 6.8 units of column width, and at least 3; C = 72
  // keeps 10.
  const std::size_t cut = std::max<std::size_t>(static_cast<std::size_t>(std::floor(C / 6.8)), 3);
  std::string out;
  fig_marker_text(out, note);
  for (std::size_t j = 0; j < n + c; ++j) {
    const std::string& name = j < n ? variables[j] : columns[j - n].name;
    put_text(out, "qorp-bt", (static_cast<double>(j) + 0.5) * C + x0, y0 + 0.72 * v, f, fig_truncate(name, cut));
  }
  // The vertical rule separates the variable columns from the value columns, and the horizontal
  // rule sits under the header row.
  const double rule_x = static_cast<double>(n) * C + x0;
  put_line(out, rule_x, y0, rule_x, y0 + v * static_cast<double>(m + 1));
  put_line(out, x0, y0 + v, x0 + D, y0 + v);
  for (std::uint64_t r = 0; r < m; ++r) {
    const double t = static_cast<double>(r + 1) * v + y0;
    for (std::size_t k = 0; k < n; ++k)
      put_text(out, "qorp-t", (static_cast<double>(k) + 0.5) * C + x0, t + 0.72 * v, f,
               ((r >> (n - 1 - k)) & 1) ? "1" : "0");
    for (std::size_t j = 0; j < c; ++j) {
      const double L = rule_x + static_cast<double>(j) * C;
      const auto& values = columns[j].values;
      // A missing value, or a column shorter than the rows, shows "-".
      if (r < values.size() && values[r])
        put_cell(out, *values[r], L + 3, t + 1, C - 6, v - 2, L + C / 2, t + 0.72 * v, f);
      else
        put_text(out, "qorp-t", L + C / 2, t + 0.72 * v, f, "-");
    }
    // The ring is drawn after the row's cells so it lies over them.
    if (ringed && r == ring_row) put_rect(out, "qorp-k", x0 - 2, t, D + 4, v);
  }
  return out;
}

std::string fig_karnaugh_grid(std::span<const std::string> variables, std::span<const std::optional<double>> values,
                              bool ringed, std::uint64_t ring_index, std::string_view note) {
  const unsigned n = static_cast<unsigned>(variables.size());
  // The first n / 2 variables index the rows and the rest the columns: n = 5 gives 2 row bits (4
  // rows) and 3 column bits (8 columns). The cell size is then o = min(47.5, 60, 48) = 47.5.
  const unsigned down = n / 2, across = n - n / 2;
  const std::uint64_t R = std::uint64_t{1} << down, K = std::uint64_t{1} << across;
  const double o = std::min({380.0 / static_cast<double>(K), 240.0 / static_cast<double>(R), 48.0});
  const double u = (380.0 - static_cast<double>(K) * o) / 2.0 + 120.0;
  const double f = std::min(std::max(0.4 * o, 8.0), 14.0);
  std::string out;
  out.reserve(static_cast<std::size_t>(R * K) * 200 + 1024);  // a shaded cell and its value each
  fig_marker_text(out, note);
  std::vector<std::string> cols(variables.begin() + down, variables.end());
  std::vector<std::string> rows(variables.begin(), variables.begin() + down);
  FigElement(out, "text", "qorp-l")
      .at("x", u + static_cast<double>(K) * o / 2.0)
      .attr("y", "48")
      .attr("text-anchor", "middle")
      .text(engine_join(cols, " "));
  FigElement(out, "text", "qorp-l").at("x", u - 40).at("y", 68).attr("text-anchor", "end").text(engine_join(rows, " "));
  for (std::uint64_t j = 0; j < K; ++j)
    FigElement(out, "text", "qorp-lt")
        .at("x", (static_cast<double>(j) + 0.5) * o + u)
        .at("y", 68)
        .attr("text-anchor", "middle")
        .text_raw(fig_bits_text(gray(j), 0, across));
  for (std::uint64_t b = 0; b < R; ++b) {
    const double t = static_cast<double>(b) * o + 74.0;
    FigElement(out, "text", "qorp-lt")
        .at("x", u - 6)
        .at("y", t + o / 2 + 4)
        .attr("text-anchor", "end")
        .text_raw(fig_bits_text(gray(b), 0, down));
    for (std::uint64_t j = 0; j < K; ++j) {
      const double x = static_cast<double>(j) * o + u;
      // Values come in row-number order. The cell index joins the Gray codes of the row and the
      // column, so row-number 2 (binary 010 in the columns) lands in column j = 3, where gray(3) =
      // 2.
      const std::uint64_t i = (gray(b) << across) | gray(j);
      if (i < values.size() && values[i])
        put_cell(out, *values[i], x, t, o - 2, o - 2, x + o / 2 - 1, t + o / 2 + 0.35 * f, f);
      else
        put_rect(out, "qorp-f", x, t, o - 2, o - 2);
      if (ringed && i == ring_index) put_rect(out, "qorp-k", x - 2, t - 2, o + 2, o + 2);
    }
  }
  return out;
}

// [SECTION] The kind

std::optional<FigureBody> fig_truth_table(FigureBudget& budget, const FigureContext& context) {
  if (context.outputs.empty()) return std::nullopt;
  // 1. The answer output.
  std::optional<std::string> answer;
  // The primary output is used only when it can be counted. The search stops at it either way,
  // then falls back to the first countable output.
  for (const auto& o : context.outputs)
    if (o.symbol == context.primary) {
      if (counted(o.value)) answer = o.symbol;
      break;
    }
  if (!answer)
    for (const auto& o : context.outputs)
      if (counted(o.value)) {
        answer = o.symbol;
        break;
      }
  if (!answer) return std::nullopt;
  const std::vector<TextInput> texts = text_inputs(context);
  // 2. An input written as assignments.
  for (const auto& t : texts)
    if (auto items = fig_split_items(t.text)) return assignment_table(budget, context, t, *items, *answer);
  // 3. Otherwise the logic-formula inputs.
  return formula_table(budget, context, texts);
}
