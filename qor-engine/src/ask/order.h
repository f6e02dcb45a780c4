// The orders in which the question reader's stages walk their lists: candidate readings,
// distinguishing words, input pairs, labels, formula symbols and the asked output. Every one is
// stable (equal elements keep the order in which the stage built the list); texts compare
// bytewise on their UTF-8 bytes, the shorter first on a common prefix; scores are f32.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pack/pack.h"

// Candidate readings: score descending, then capability key ascending. `score` and `key` read an
// element's f32 score and its capability key.
template <class T, class Score, class Key>
void ask_sort_candidates(std::vector<T>& candidates, Score score, Key key) {
  std::stable_sort(candidates.begin(), candidates.end(), [&](const T& a, const T& b) {
    const float sa = score(a), sb = score(b);
    if (sa != sb) return sa > sb;
    return std::string_view(key(a)) < std::string_view(key(b));
  });
}

// Distinguishing words (texts or views of texts): ascending.
template <class Text>
void ask_sort_words(std::vector<Text>& words) {
  std::stable_sort(words.begin(), words.end());
}

// Input pairs (type, kind): type, then kind, ascending.
void ask_sort_input_pairs(std::vector<std::pair<std::string, std::string>>& pairs);

// The model's labels table as (phrase, kind name, role), ordered by phrase, then kind, then role.
struct AskLabel {
  std::string_view phrase;
  std::string_view kind;
  std::string_view role;
};
std::vector<AskLabel> ask_sorted_labels(const Model& model);

// Formula symbols as (count, symbol), the symbol as its name or a reference to it: count
// descending; equal counts keep the formula's order.
template <class Symbol>
void ask_sort_symbol_counts(std::vector<std::pair<std::uint64_t, Symbol>>& symbols) {
  std::stable_sort(symbols.begin(), symbols.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
}

// The asked output among (count, output symbol) elements in the procedure's output order: the
// position of the output with the greatest count when that count is above zero and above every
// other output's; none when no output is named or two share the greatest count.
std::optional<std::size_t> ask_asked_output(const std::vector<std::pair<std::uint64_t, std::string>>& outputs);
