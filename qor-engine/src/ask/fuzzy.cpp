// Fuzzy vocabulary matching: exact, prefix and edit-distance matches of one typed word.
//
// The distance test is the Levenshtein distance of the two words' first 40 characters, computed
// bit-parallel (Myers, in Hyyrö's form for whole-word distance) with the query's characters as
// the 40-bit pattern; it gives the row-by-row walk's result exactly.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "ask/search.h"
#include "utf8.h"

// Higher scores come first, equal scores by word ascending; short lists use an insertion sort and
// longer ones stable_sort, both stable with the same comparator, so the order is the same either
// way.
void ask_sort_matches(std::vector<FuzzyMatch>& matches) {
  auto before = [](const FuzzyMatch& a, const FuzzyMatch& b) {
    if (a.second != b.second) return a.second > b.second;
    return a.first < b.first;
  };
  if (matches.size() <= 20) {
    for (std::size_t i = 1; i < matches.size(); ++i) {
      for (std::size_t j = i; j > 0 && before(matches[j], matches[j - 1]); --j) std::swap(matches[j], matches[j - 1]);
    }
  } else {
    std::stable_sort(matches.begin(), matches.end(), before);
  }
}

namespace {

constexpr float EXACT = 1.0f, PREFIX_TYPED = 0.85f, PREFIX = 0.7f, ONE_EDIT = 0.65f, TWO_EDITS = 0.5f;
// Forty characters keep every pattern within the 64-bit masks.
constexpr std::size_t DISTANCE_CHARS = 40;

// The query's characters as a bit pattern per character.
class Pattern {
 public:
  // Bit i of a character's mask marks position i of the query; ASCII goes in a direct table, other
  // characters in a short list, and repeated characters OR their bits together. Example: "abca"
  // gives 'a' the mask 0b1001.
  explicit Pattern(const std::vector<char32_t>& chars) : length_(chars.size()) {
    for (std::size_t i = 0; i < chars.size(); ++i) {
      std::uint64_t bit = std::uint64_t{1} << i;
      char32_t c = chars[i];
      if (c < 128) {
        ascii_[c] |= bit;
      } else {
        auto it = std::find_if(other_.begin(), other_.end(), [&](const auto& p) { return p.first == c; });
        if (it == other_.end()) {
          other_.emplace_back(c, bit);
        } else {
          it->second |= bit;
        }
      }
    }
  }

  // A character absent from the query has mask 0, matching no position.
  std::uint64_t mask(char32_t c) const {
    if (c < 128) return ascii_[c];
    for (const auto& [ch, bits] : other_) {
      if (ch == c) return bits;
    }
    return 0;
  }

  // The Levenshtein distance between the pattern and `text`.
  std::size_t distance(const std::vector<char32_t>& text) const {
    // An empty pattern is as far from the text as the text's length.
    if (length_ == 0) return text.size();
    const std::uint64_t last = std::uint64_t{1} << (length_ - 1);
    const std::uint64_t all = length_ == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << length_) - 1;
    std::uint64_t pv = all, mv = 0;
    // pv and mv hold the column's vertical +1 and -1 differences, and score the last row's cell,
    // which starts at the pattern length against the empty text.
    std::size_t score = length_;
    for (char32_t c : text) {
      const std::uint64_t eq = mask(c);
      const std::uint64_t xv = eq | mv;
      const std::uint64_t xh = (((eq & pv) + pv) ^ pv) | eq;
      std::uint64_t ph = mv | ~(xh | pv);
      std::uint64_t mh = pv & xh;
      // The horizontal difference at the last row moves the score by one for each text character.
      if (ph & last) ++score;
      if (mh & last) --score;
      // Shifting in a low bit of 1 makes the top row grow by one per text character, giving the
      // whole-word distance rather than a substring search.
      ph = (ph << 1) | 1;
      mh <<= 1;
      // Masking with `all` drops bits beyond the pattern length.
      pv = (mh | ~(xv | ph)) & all;
      mv = ph & xv & all;
    }
    return score;
  }

 private:
  std::size_t length_;
  std::array<std::uint64_t, 128> ascii_{};
  std::vector<std::pair<char32_t, std::uint64_t>> other_;
};

// Decodes UTF-8, keeps at most the first 40 characters and sets `count` to the full character
// count.
std::vector<char32_t> chars_of(std::string_view word, std::size_t& count) {
  std::vector<char32_t> out;
  count = 0;
  std::size_t i = 0;
  while (i < word.size()) {
    char32_t c = utf8_next(word, i);
    if (out.size() < DISTANCE_CHARS) out.push_back(c);
    ++count;
  }
  return out;
}

// The walk over the vocabulary; `chars` gives a vocabulary word's characters (cut to 40).
template <class CharsOf>
QueryTerm fuzzy(const std::vector<std::string>& vocabulary, std::string_view word, bool typing, CharsOf chars) {
  // n is the query's full character count; the allowance is 1 edit below 7 characters and 2 from
  // there, and only queries of 4 or more characters build a pattern, as shorter ones never reach
  // the distance test.
  std::size_t n = 0;
  std::vector<char32_t> query = chars_of(word, n);
  const std::size_t allowance = n < 7 ? 1 : 2;
  std::optional<Pattern> pattern;
  if (n >= 4) pattern.emplace(query);
  QueryTerm out;
  for (std::size_t k = 0; k < vocabulary.size(); ++k) {
    const std::string& v = vocabulary[k];
    if (v == word) {
      out.emplace_back(v, EXACT);
      continue;
    }
    // Single-character queries match only exactly; two- and three-character ones only as prefixes,
    // and two-character ones only while typing.
    if (n <= 1) continue;
    const bool prefix = v.size() >= word.size() && v.compare(0, word.size(), word) == 0;
    if (n <= 3) {
      if (prefix && (typing || n == 3)) out.emplace_back(v, typing ? PREFIX_TYPED : PREFIX);
      continue;
    }
    if (prefix) {
      out.emplace_back(v, typing ? PREFIX_TYPED : PREFIX);
      continue;
    }
    const std::vector<char32_t>& cut = chars(k);
    const std::size_t m = cut.size(), q = query.size();
    // The distance is at least the length difference, so words whose cut lengths differ by more
    // than the allowance skip the bit walk. Example: "speed" against "spead" passes, and distance
    // 1 scores 0.65.
    if ((m > q ? m - q : q - m) > allowance) continue;
    const std::size_t d = pattern->distance(cut);
    if (d <= allowance) out.emplace_back(v, d < 2 ? ONE_EDIT : TWO_EDITS);
  }
  ask_sort_matches(out);
  // Truncating after the sort keeps the best-scored matches.
  if (out.size() > ASK_MAX_MATCHES) out.resize(ASK_MAX_MATCHES);
  return out;
}

}  // namespace

QueryTerm ask_fuzzy_matches(const std::vector<std::string>& vocabulary, std::string_view word, bool typing) {
  // The scratch buffer is refilled for each vocabulary word; fuzzy uses the returned reference
  // before the next call overwrites it.
  std::vector<char32_t> scratch;
  return fuzzy(vocabulary, word, typing, [&](std::size_t k) -> const std::vector<char32_t>& {
    std::size_t count = 0;
    scratch = chars_of(vocabulary[k], count);
    return scratch;
  });
}

QueryTerm ask_fuzzy_matches_in(const AskIndex& index, std::string_view word, bool typing) {
  // Reads the characters the index decoded at build time, cut to the same 40.
  return fuzzy(index.vocabulary, word, typing,
               [&](std::size_t k) -> const std::vector<char32_t>& { return index.vocabulary_chars[k].head; });
}
