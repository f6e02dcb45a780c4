// Genotype figures: for two or more text inputs written as letter pairs over the same genes, the
// answer with single genes changed: bars for the three genotypes of every gene of the last input,
// and a 3 x 3 grid over the first gene of the first two inputs. Every variant is solved under the
// figure budget; the user's own genotype reuses the computed answer.
#include <cmath>

#include "engine/engine_input.h"
#include "figures/charts.h"
#include "figures/driver.h"
#include "figures/kinds.h"
#include "figures/outputs.h"
#include "figures/text.h"
#include "num.h"
#include "utf8.h"

namespace {

// ASCII-only tests, so bytes of multibyte UTF-8 characters never count as letters and such text is
// rejected as a genotype.
bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Empty when the budget refuses the solve or the solve fails; otherwise the watched output's
// number, read from the new outcome's outputs.
std::optional<double> solve_value(FigureBudget& budget, const InputList& inputs, const WatchedOutput& w0) {
  auto outcome = fig_solve_within_budget(budget, inputs);
  if (!outcome) return std::nullopt;
  return fig_output_number(fig_outcome_outputs(*budget.model, budget.key, *outcome), w0);
}

}  // namespace

// Accepts an even trimmed length from 2 to 16, so 1 to 8 genes, each two ASCII letters that match
// ignoring case: "AaBb" gives {"Aa", "Bb"}, while "AaB" (odd length) and "Ab" (different letters)
// give nothing.
std::optional<std::vector<std::string>> fig_read_genotype(std::string_view text) {
  text = utf8_trim_space(text);
  if (text.size() < 2 || text.size() > 16 || text.size() % 2 != 0) return std::nullopt;
  std::vector<std::string> genes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const char a = text[i], b = text[i + 1];
    if (!ascii_letter(a) || !ascii_letter(b) || lower(a) != lower(b)) return std::nullopt;
    genes.push_back(std::string{a, b});
  }
  return genes;
}

// Lowercased first letter of each gene, e.g. {"Aa", "bB"} gives "ab"; comparing these strings
// checks that inputs name the same genes in the same order.
std::string fig_gene_letters(const GenotypeInput& genotype) {
  std::string out;
  for (const auto& g : genotype.genes) out += lower(g[0]);
  return out;
}

// Dominant homozygote, heterozygote, recessive homozygote. A heterozygote keeps the order given,
// so ('b', 'B') gives {"BB", "bB", "bb"}, and the user's own pair is among the three and matches
// by text at the comparisons below.
std::vector<std::string> fig_gene_genotypes(char first, char second) {
  const char u = upper(first), l = lower(first);
  std::string het = first != second ? std::string{first, second} : std::string{u, l};
  return {std::string{u, u}, het, std::string{l, l}};
}

// Concatenates all genes with gene i replaced by pair: {"Aa", "Bb"}, i = 1, "bb" gives "Aabb".
std::string fig_genotype_with_gene(std::span<const std::string> genes, std::size_t i, std::string_view pair) {
  std::string out;
  for (std::size_t k = 0; k < genes.size(); ++k) out += k == i ? std::string(pair) : genes[k];
  return out;
}

// Gives zero, one or two bodies; empty without a watched output, with fewer than two genotype
// inputs, or when their gene letters differ.
std::vector<FigureBody> fig_genotypes(FigureBudget& budget, const FigureContext& context) {
  std::vector<FigureBody> result;
  if (context.watched.empty()) return result;
  const WatchedOutput& q = context.watched[0];
  std::vector<GenotypeInput> inputs;
  // Inputs are taken in the context's order; those that are not declared text or do not read as
  // genotypes are skipped silently.
  for (const auto& [name, value] : context.inputs) {
    const InputView* view = fig_find_view(context.views, name);
    if (!view || view->type != "text") continue;
    auto text = fig_value_string(value);
    if (!text) continue;
    auto genes = fig_read_genotype(*text);
    if (!genes) continue;
    std::string joined;
    for (const auto& g : *genes) joined += g;
    inputs.push_back({name, std::move(joined), std::move(*genes)});
  }
  if (inputs.size() < 2) return result;
  const std::string letters = fig_gene_letters(inputs[0]);
  for (const auto& g : inputs)
    if (fig_gene_letters(g) != letters) return result;
  // The user's own value comes from the outputs already computed and is never solved again;
  // own_text stays empty when it is missing.
  const std::optional<double> own = fig_output_number(context.outputs, q);
  const std::string L = fig_output_label(context.outputs, q);
  const std::string N = fig_split_paren(L);
  const std::string quantity = fig_entry_label(q);
  const std::string own_text = own ? fmt_sig(*own, 4) : std::string();

  // The bars of the last genotype input.
  const GenotypeInput& G = inputs.back();
  const std::size_t g = G.genes.size();
  // Each gene has three genotypes, one of them the user's reused value, so g genes need 2g solves:
  // g = 3 gives 9 bars for 6 solves.
  if (fig_solves_left(budget) >= 2 * g) {
    std::vector<std::string> categories;
    BarGroup group;
    std::vector<std::size_t> highlight;
    std::size_t present = 0;
    for (std::size_t i = 0; i < g; ++i)
      for (const auto& t : fig_gene_genotypes(G.genes[i][0], G.genes[i][1])) {
        std::optional<double> y;
        if (t == G.genes[i]) {
          y = own;
          // The highlight holds the index this bar will take in categories.
          highlight.push_back(categories.size());
        } else {
          y = solve_value(budget, fig_inputs_with(context.inputs, G.name, fig_genotype_with_gene(G.genes, i, t)), q);
        }
        // Counts bars with a value; a chart needs at least two.
        present += y.has_value();
        categories.push_back(t);
        group.values.push_back(y);
      }
    if (present >= 2) {
      FigureBody body;
      std::vector<BarGroup> groups{std::move(group)};
      body.body = fig_bar_chart(categories, groups, highlight, "Genotype of one gene of " + G.name, L, context.headline);
      body.title = fig_truncate(fig_upper_first(N), 50) + " for each genotype of each gene of " + G.name;
      body.caption = "Each bar: " + fig_lower_first(N) + " with one gene of " + G.name +
                     " changed to the genotype under it, every other gene and input as you entered them. "
                     "Highlighted: your " + G.name + " = " + G.text + ", which gives " + quantity + " = " + own_text + ".";
      result.push_back(std::move(body));
    }
  }

  // The grid over the first gene of the first two inputs.
  if (fig_solves_left(budget) >= 8) {
    // Nine cells minus the user's own reused cell need the 8 solves checked above.
    const GenotypeInput& A = inputs[0];
    const GenotypeInput& B = inputs[1];
    const auto rows = fig_gene_genotypes(A.genes[0][0], A.genes[0][1]);
    const auto cols = fig_gene_genotypes(B.genes[0][0], B.genes[0][1]);
    std::vector<std::vector<double>> grid(3, std::vector<double>(3, std::nan("")));
    std::size_t finite = 0;
    for (std::size_t r = 0; r < 3; ++r)
      for (std::size_t c = 0; c < 3; ++c) {
        std::optional<double> y;
        // Reuse is only for the cell where both the row and the column equal the user's first
        // genes.
        if (rows[r] == A.genes[0] && cols[c] == B.genes[0]) {
          y = own;
        } else {
          InputList in = fig_inputs_with(context.inputs, A.name, fig_genotype_with_gene(A.genes, 0, rows[r]));
          in = fig_inputs_with(in, B.name, fig_genotype_with_gene(B.genes, 0, cols[c]));
          y = solve_value(budget, in, q);
        }
        // Failed or non-finite results leave the cell NaN and are not counted.
        if (y && std::isfinite(*y)) {
          grid[r][c] = *y;
          ++finite;
        }
      }
    // At least 4 of the 9 cells must hold finite values for the heat map to be drawn.
    if (finite > 3) {
      std::vector<std::string> row_labels, col_labels;
      for (const auto& t : rows) row_labels.push_back(A.name + " " + t);
      for (const auto& t : cols) col_labels.push_back(B.name + " " + t);
      FigureBody body;
      body.body = fig_heat_map(grid, row_labels, col_labels, context.headline);
      body.title = fig_truncate(fig_upper_first(N), 40) + " for every genotype of the first gene of " + A.name +
                   " and " + B.name;
      body.caption = "Each cell: " + fig_lower_first(N) + " with the first gene of " + A.name + " (row) and of " +
                     B.name + " (column) as labelled, every other gene and input as you entered them (your " + A.name +
                     " = " + A.text + ", " + B.name + " = " + B.text + "; " + quantity + " = " + own_text + ").";
      result.push_back(std::move(body));
    }
  }
  return result;
}
