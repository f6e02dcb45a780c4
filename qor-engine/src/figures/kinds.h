// The figure kinds for inputs of words, logic, genotypes, networks, points and complex numbers,
// and for list outputs: prefix figures of letter inputs, truth tables with their two renderers,
// genotype bars and grid, the network graph, points and vectors in the plane, complex roots and
// number series. The kinds themselves are declared with the figure driver; these are the pieces
// they are built from, each a pure function of its arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/coerce.h"
#include "engine/engine_input.h"
#include "figures/outputs.h"
#include "figures/records.h"

// [SECTION] Shared by the kinds

// The coerced value of a request input by its view's declaration; nothing when the input has no
// declaration or does not coerce.
std::optional<CoercedValue> fig_coerced(const InputView* view, const InputValue& value);
// Whether every coordinate of an element can be written; one that cannot (coordinates spread
// beyond the doubles) is left out, as the plot primitives leave out such elements.
bool fig_placeable(std::initializer_list<double> xs);

// [SECTION] Prefix figures

// Walks the request inputs from `pos` on and yields the next input declared "text" whose text has
// 3 to 400 characters, each an ASCII letter, a space or an alphabetic character from U+00AA up;
// `left` counts the yields still allowed (each call uses one).
std::optional<std::pair<std::string, std::string>> fig_next_letter_input(std::size_t& pos,
                                                                         const FigureContext& context,
                                                                         std::size_t& left);
// The prefix lengths 1 .. len spread evenly over at most n lengths (the last always len).
std::vector<std::uint64_t> fig_prefix_lengths(std::uint64_t len, std::uint64_t n);
// The first k characters of the text for each length k, cut to 6 characters from the left.
std::vector<std::string> fig_prefix_row_labels(std::span<const std::uint64_t> lengths, std::string_view text);
std::vector<std::string> fig_prefix_col_labels(std::span<const std::uint64_t> lengths, std::string_view text);

// [SECTION] Truth tables

// One column of a truth table: a name and one optional value per row.
struct TruthColumn {
  std::string name;
  std::vector<std::optional<double>> values;
};
// The n bits of row r, the first variable the most significant.
std::vector<std::uint8_t> fig_row_bits(std::size_t n, std::uint64_t r);
// The bits of the value from bit b - 1 down to bit a as "0" and "1".
std::string fig_bits_text(std::uint64_t value, unsigned a, unsigned b);
// The table of up to 4 variables: a header, one line per row with the bits and the columns.
std::string fig_truth_rows(std::span<const std::string> variables, std::span<const TruthColumn> columns,
                           bool ringed, std::uint64_t ring_row, std::string_view note);
// The Karnaugh grid of 5 or 6 variables: one cell per row number in Gray-code order.
std::string fig_karnaugh_grid(std::span<const std::string> variables, std::span<const std::optional<double>> values,
                              bool ringed, std::uint64_t ring_index, std::string_view note);
// The formula text with every occurrence of a variable replaced by the true or false text.
std::string fig_substitute_vars(std::string_view text, std::span<const LogicOccurrence> occurrences,
                                std::span<const std::string> variables, std::span<const std::uint8_t> bits,
                                std::string_view true_text, std::string_view false_text);

// [SECTION] Genotypes

// A text input written as letter pairs, one per gene.
struct GenotypeInput {
  std::string name;
  std::string text;  // trimmed
  std::vector<std::string> genes;  // each two characters as written
};
// The trimmed text as genes: 1 to 8 pairs of one ASCII letter in either case; none otherwise.
std::optional<std::vector<std::string>> fig_read_genotype(std::string_view text);
// The first letter of every gene, lower-cased.
std::string fig_gene_letters(const GenotypeInput& genotype);
// The three genotypes of a gene: "AA", the heterozygote (as written when mixed, else "Aa"), "aa".
std::vector<std::string> fig_gene_genotypes(char first, char second);
// The genes written one after the other, gene i replaced by `pair`.
std::string fig_genotype_with_gene(std::span<const std::string> genes, std::size_t i, std::string_view pair);

// [SECTION] Network graph

// The next piece of the text split at ',', ';' and ' ' and trimmed; empty pieces are passed over.
std::optional<std::string> fig_split_words_next(std::string_view text, std::size_t& pos);

// [SECTION] Series

// A list output of 2 to 400 finite numbers.
struct NumberSeries {
  const FigureOutput* output = nullptr;
  std::vector<double> values;
};
std::vector<NumberSeries> fig_number_series(std::span<const FigureOutput> outputs);
// The first series and up to two more alike it (length, unit, wholeness and symbol).
std::vector<const NumberSeries*> fig_alike_series(std::span<const NumberSeries> series);
