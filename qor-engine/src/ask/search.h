// Finding capabilities from words: the retrieval score of every capability for a list of query
// terms, the fuzzy matching of one typed word against the index's vocabulary, and the search
// ranking that answers the search box with RankedHit JSON.
//
// [SECTION] Retrieval scoring
// [SECTION] Fuzzy matching
// [SECTION] Search ranking
//
// All scores and weights are f32, computed in the stated order with no wider intermediates.
// Orderings are stable, ties broken by the capability key or the word compared bytewise.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ask/index.h"

// [SECTION] Retrieval scoring

// One query word as its weighted alternatives: (vocabulary word, weight).
using FuzzyMatch = std::pair<std::string, float>;
using QueryTerm = std::vector<FuzzyMatch>;

struct ScoredEntry {
  std::size_t entry;  // position in the index's entries
  float score;
};

// Every capability whose base score is above zero, with the name bonus, ordered by score
// descending, then key ascending. The base score sums over the terms the best
// (set weight × alternative weight) × idf; the name bonus is 4 × (idf of the name words asked
// for exactly, with weight 1.0 or more) / (idf of all the name words).
std::vector<ScoredEntry> ask_score_capabilities(const AskIndex& index, const std::vector<QueryTerm>& terms);

// [SECTION] Fuzzy matching

// Sorts matches by weight descending, then word ascending bytewise; stable.
void ask_sort_matches(std::vector<FuzzyMatch>& matches);

inline constexpr std::size_t ASK_MAX_MATCHES = 40;

// The vocabulary words that `word` (lower-cased, normalised) may stand for, best first, at most 40:
// the word itself (1.0); a word it begins (0.85 while typed, 0.7 otherwise; from 2 characters
// while typed, from 3 always); from 4 characters a word within one edit (0.65), from 7 characters
// within two (0.5 for two). Lengths count characters; equality and prefixes compare bytes.
QueryTerm ask_fuzzy_matches(const std::vector<std::string>& vocabulary, std::string_view word, bool typing);
// The same over an index's vocabulary, through its length-bucketed characters.
QueryTerm ask_fuzzy_matches_in(const AskIndex& index, std::string_view word, bool typing);

// [SECTION] Search ranking

inline constexpr std::size_t ASK_SEARCH_CHARS = 200;
inline constexpr std::size_t ASK_SEARCH_WORDS = 12;
inline constexpr std::size_t ASK_SNIPPET_CHARS = 160;

// The compact JSON array of at most `limit` RankedHit objects {"key", "name", "kind", "topic",
// "score", "snippet"}, best first, for a search text, over the shared index of the installed Model.
std::string rank_capabilities(std::string_view text, std::size_t limit);
// The same over a given index.
std::string ask_rank_in(const AskIndex& index, std::string_view text, std::size_t limit);
