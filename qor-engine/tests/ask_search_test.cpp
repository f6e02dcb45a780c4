// Finding capabilities from words: retrieval scoring, fuzzy matching, search ranking, and the
// orderings of the reader's stages.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "ask/build.h"
#include "ask/order.h"
#include "ask/search.h"
#include "json.h"
#include "support/ask_support.h"
#include "utf8.h"

namespace {

// [SECTION] Models made for one test

Procedure procedure(std::string key, std::string name, std::string method) {
  // Sets only key, name and method; every other field of the procedure stays default-constructed.
  Procedure p;
  p.key = std::move(key);
  p.name = std::move(name);
  p.method = std::move(method);
  return p;
}

// [SECTION] Retrieval scoring

QueryTerm exact(std::string word) { return {{std::move(word), 1.0f}}; }

// The score straight from its definition: every set of every entry tested by hash lookups.
std::vector<ScoredEntry> score_by_definition(const AskIndex& index, const std::vector<QueryTerm>& terms) {
  std::vector<ScoredEntry> out;
  // An empty index or an empty term list yields no entries, matching what ask_score_capabilities
  // returns for a default Model in the Cases test.
  if (index.entries.empty() || terms.empty()) return out;
  // Only alternatives weighted 1.0 or more are exact words, and only these can earn the name
  // bonus, so a prefix alternative at 0.85 or 0.7 never does.
  std::set<std::string> exact_words;
  for (const QueryTerm& t : terms) {
    for (const auto& [w, a] : t) {
      if (a >= 1.0f) exact_words.insert(w);
    }
  }
  for (std::size_t e = 0; e < index.entries.size(); ++e) {
    float s = 0.0f;
    for (const QueryTerm& t : terms) {
      // Within one term only the best product over its alternatives and the entry's word sets
      // counts. Terms are then summed, so asking the same term twice counts it twice.
      float best = 0.0f;
      for (const auto& [w, a] : t) {
        auto it = index.idf.find(w);
        // A word missing from the idf table contributes zero however well it matches.
        float idf = it == index.idf.end() ? 0.0f : it->second;
        for (const WeightedWordSet& set : index.entries[e].word_sets) {
          // The grouping (set weight times alternative weight, then times idf) is kept as written.
          // describe prints nine significant digits, so a different float rounding order could
          // make this sum and the implementation's disagree.
          if (!set.words.empty() && set.words.count(w)) best = std::max(best, (set.weight * a) * idf);
        }
      }
      s = s + best;
    }
    // Entries whose sum is not positive, including a NaN sum, are left out of the result entirely.
    if (!(s > 0.0f)) continue;
    // The name bonus is 4 times the idf of the exactly asked name words, over the idf of all name
    // words. For heat_index, whose name words heat, index and nws each have idf ln 4, asking
    // "heat" adds 4 ln 4 / 3 ln 4 = 4/3.
    float r = index.name_words[e].idf_total;
    // A name with no idf weight gets no bonus, so there is no division by zero.
    if (r > 0.0f) {
      float asked = 0.0f;
      for (const std::string& w : index.name_words[e].words) {
        if (exact_words.count(w)) asked = asked + (index.idf.count(w) ? index.idf.at(w) : 0.0f);
      }
      s = s + (4.0f * asked) / r;
    }
    out.push_back({e, s});
  }
  // Orders by score descending and breaks ties by key ascending, the order the implementation must
  // reproduce.
  std::stable_sort(out.begin(), out.end(), [&](const ScoredEntry& a, const ScoredEntry& b) {
    if (a.score != b.score) return a.score > b.score;
    return index.entries[a.entry].key < index.entries[b.entry].key;
  });
  return out;
}

// Prints each hit as "key=score " with nine significant digits, enough to round-trip any float, so
// equal strings mean equal scores.
std::string describe(const AskIndex& index, const std::vector<ScoredEntry>& scored) {
  std::string out;
  for (const ScoredEntry& s : scored) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s=%.9g ", index.entries[s.entry].key.c_str(), s.score);
    out += buf;
  }
  return out;
}

TEST(AskScore, Cases) {
  AskIndex index = ask_build_index_of(ask_fixture_model());
  // The idf values the fixture's words are expected to have; the expected scores below are built
  // from them.
  const float ln4 = static_cast<float>(std::log(4.0)), ln25 = static_cast<float>(std::log(2.5));
  // The idf total of heat_index's name words, the denominator of its name bonus.
  const float heat_name = (ln4 + ln4) + ln4;  // heat, index, nws
  struct Case {
    const char* what;
    std::vector<QueryTerm> terms;
    std::string scored;
  };
  // Formats expected pairs exactly as describe formats results, so floats are compared as text at
  // full precision.
  auto fmt = [](std::vector<std::pair<const char*, float>> list) {
    std::string out;
    for (auto& [k, s] : list) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%s=%.9g ", k, s);
      out += buf;
    }
    return out;
  };
  // Worked example for the best-alternative case: "hot" at 1.0 in a set of weight 1.0 gives ln 4,
  // while "heat" at 0.5 in the set of weight 4.0 gives 2 ln 4. The max is 2 ln 4, and "hot",
  // though exact, is not a name word, so it earns no bonus.
  const std::vector<Case> cases = {
      {"no terms", {}, ""},
      {"a word nowhere", {exact("nothing")}, ""},
      {"an empty term adds nothing", {exact("heat"), {}}, fmt({{"heat_index", 4.0f * ln4 + (4.0f * ln4) / heat_name}})},
      {"name word asked exactly: best set 4.0 and the bonus",
       {exact("heat")},
       fmt({{"heat_index", 4.0f * ln4 + (4.0f * ln4) / heat_name}})},
      {"prefix weight earns no bonus", {{{"heat", 0.85f}}}, fmt({{"heat_index", (4.0f * 0.85f) * ln4}})},
      {"the same term twice counts twice",
       {{{"heat", 0.7f}}, {{"heat", 0.7f}}},
       fmt({{"heat_index", (4.0f * 0.7f) * ln4 + (4.0f * 0.7f) * ln4}})},
      {"only the best alternative of a term counts",
       {{{"hot", 1.0f}, {"heat", 0.5f}}},
       fmt({{"heat_index", std::max((1.0f * 1.0f) * ln4, (4.0f * 0.5f) * ln4)}})},
      {"temperature: ideal gas set 1.5, heat index set 1.5",
       {exact("temperature")},
       fmt({{"heat_index", (1.5f * 1.0f) * ln25}, {"ideal_gas", (1.5f * 1.0f) * ln25}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ScoredEntry> scored = ask_score_capabilities(index, c.terms);
    EXPECT_EQ(describe(index, scored), c.scored);
    // Each case is also checked against the definition, so the expectations and the reference
    // cannot drift apart.
    EXPECT_EQ(describe(index, scored), describe(index, score_by_definition(index, c.terms)));
  }
  // A default Model builds an index with no entries, and scoring against it returns nothing.
  EXPECT_TRUE(ask_score_capabilities(ask_build_index_of(Model{}), {exact("heat")}).empty());
}

TEST(AskScore, PostingsAgreeWithTheDefinitionOnTheRealPack) {
  AskIndex index = ask_build_index_of(ask_real_model());
  // A fixed seed keeps the 300 random queries the same on every run.
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> pick(0, index.vocabulary.size() - 1);
  const float weights[] = {1.0f, 0.85f, 0.7f, 0.65f, 0.5f};
  for (int round = 0; round < 300; ++round) {
    // Each round has one to four terms, and each term has one to five alternatives drawn from the
    // five weights the fuzzy matcher can produce.
    std::vector<QueryTerm> terms(1 + round % 4);
    for (QueryTerm& t : terms) {
      for (std::size_t k = 0; k < 1 + rng() % 5; ++k) t.emplace_back(index.vocabulary[pick(rng)], weights[rng() % 5]);
    }
    // Every seventh round adds a word outside the vocabulary, which must add nothing to any score.
    if (round % 7 == 0) terms[0].emplace_back("notaword", 1.0f);
    // Stops at the first round that disagrees and reports its number.
    ASSERT_EQ(describe(index, ask_score_capabilities(index, terms)), describe(index, score_by_definition(index, terms)))
        << round;
  }
}

TEST(AskScore, SinglePrecisionDecidesTheOrder) {
  // ln(1 + 11/3) + ln(1 + 11/7) = ln 12 = ln(1 + 11/1): equal in exact arithmetic. In f32 the
  // two-word capability "zeta" scores above the one-word "alpha"; in double it scores below, and
  // an equal score would put "alpha" first.
  Model m;
  // All entries share the name "the", so only the method words separate them. With 11 entries,
  // wone is in 3 (zeta and two "fa"), wtwo in 7 (zeta and six "fb"), and wthree only in alpha.
  m.procedures.push_back(procedure("zeta", "the", "wone wtwo"));
  m.procedures.push_back(procedure("alpha", "the", "wthree"));
  for (int k = 0; k < 2; ++k) m.procedures.push_back(procedure("fa" + std::string(1, 'a' + k), "the", "wone"));
  for (int k = 0; k < 6; ++k) m.procedures.push_back(procedure("fb" + std::string(1, 'a' + k), "the", "wtwo"));
  m.procedures.push_back(procedure("fc", "the", "other"));
  AskIndex index = ask_build_index_of(m);
  // The 11 entries are zeta, alpha, two fa, six fb and fc; this count is the 11 in the idf formula
  // above.
  ASSERT_EQ(index.entries.size(), 11u);
  std::vector<ScoredEntry> scored = ask_score_capabilities(index, {exact("wone"), exact("wtwo"), exact("wthree")});
  ASSERT_GE(scored.size(), 2u);
  EXPECT_EQ(index.entries[scored[0].entry].key, "zeta");
  EXPECT_EQ(index.entries[scored[1].entry].key, "alpha");
  // The exact float scores, each printed to nine digits; zeta is one unit in the last place above
  // alpha.
  EXPECT_EQ(scored[0].score, 1.73943472f);
  EXPECT_EQ(scored[1].score, 1.7394346f);
  // Recomputes the two scores in double with 0.7 as the method-set weight, the weight these
  // expectations assume.
  double zeta = 0.7 * std::log(1.0 + 11.0 / 3.0) + 0.7 * std::log(1.0 + 11.0 / 7.0);
  double alpha = 0.7 * std::log(1.0 + 11.0 / 1.0);
  EXPECT_LT(zeta, alpha);  // the double computation orders them the other way
}

// [SECTION] Fuzzy matching

// The distance test as the row-by-row walk, with its early stop.
std::optional<std::size_t> walk_distance(const std::vector<char32_t>& q, const std::vector<char32_t>& v,
                                         std::size_t allowance) {
  // Levenshtein distance kept in two rows, where row i holds the cost of turning the first i query
  // characters into each prefix of v.
  std::vector<std::size_t> prev(v.size() + 1), cur(v.size() + 1);
  // Row 0 is the cost of inserting the first j characters of v.
  for (std::size_t j = 0; j <= v.size(); ++j) prev[j] = j;
  for (std::size_t i = 1; i <= q.size(); ++i) {
    // Column 0 is the cost of deleting the first i query characters.
    cur[0] = i;
    for (std::size_t j = 1; j <= v.size(); ++j)
      cur[j] = std::min({cur[j - 1] + 1, prev[j] + 1, prev[j - 1] + (q[i - 1] == v[j - 1] ? 0 : 1)});
    // A row's minimum never decreases in later rows, so once every cell exceeds the allowance the
    // final distance must too, and the walk stops with nullopt.
    if (std::all_of(cur.begin(), cur.end(), [&](std::size_t c) { return c > allowance; })) return std::nullopt;
    std::swap(prev, cur);
  }
  // After the last swap, prev holds the full last row, and its final cell is the distance.
  return prev[v.size()];
}

// Decodes at most limit code points. The loop relies on utf8_next moving i past each character it
// reads.
std::vector<char32_t> chars(std::string_view s, std::size_t limit = 1000) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  while (i < s.size() && out.size() < limit) out.push_back(utf8_next(s, i));
  return out;
}

// The matcher straight from its definition.
QueryTerm fuzzy_by_definition(const std::vector<std::string>& vocabulary, const std::string& word, bool typing) {
  // The length is counted in characters, not bytes. Words under 7 characters allow one edit;
  // longer words allow two.
  const std::size_t n = chars(word).size();
  const std::size_t allowance = n < 7 ? 1 : 2;
  QueryTerm out;
  for (const std::string& v : vocabulary) {
    // The prefix test compares bytes.
    bool prefix = v.size() >= word.size() && v.compare(0, word.size(), word) == 0;
    // An exact match is weighted 1.0 at any length, including a single character.
    if (v == word) {
      out.emplace_back(v, 1.0f);
    } else if (n <= 1) {
    } else if (n <= 3) {
      // Two- and three-character words match only words they begin, with no distance test. Two
      // characters count only while typing; three count either way. The weight is 0.85 while
      // typing and 0.7 once the word is finished.
      if (prefix && (typing || n == 3)) out.emplace_back(v, typing ? 0.85f : 0.7f);
    } else if (prefix) {
      out.emplace_back(v, typing ? 0.85f : 0.7f);
    } else {
      // The distance is measured on the first 40 characters only. That is why a query equal to two
      // vocabulary words on their first 40 characters matches both at distance 0.
      std::vector<char32_t> q = chars(word, 40), c = chars(v, 40);
      // A length gap larger than the allowance already needs more edits than allowed, so the walk
      // is skipped.
      if ((q.size() > c.size() ? q.size() - c.size() : c.size() - q.size()) > allowance) continue;
      std::optional<std::size_t> d = walk_distance(q, c, allowance);
      // Distance 0 or 1 weighs 0.65 and distance 2 weighs 0.5.
      if (d && *d <= allowance) out.emplace_back(v, *d < 2 ? 0.65f : 0.5f);
    }
  }
  // Sorts by weight descending, then by bytes ascending, and keeps at most the best 40.
  std::stable_sort(out.begin(), out.end(), [](const FuzzyMatch& a, const FuzzyMatch& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  if (out.size() > 40) out.resize(40);
  return out;
}

// Joins each match as "word:weight", with %g so 0.85f prints as 0.85.
std::string describe(const QueryTerm& t) {
  std::string out;
  for (const auto& [w, a] : t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, ":%g", a);
    out += (out.empty() ? "" : " ") + w + buf;
  }
  return out;
}

TEST(AskFuzzy, Cases) {
  const std::vector<std::string> vocab = {"a",
                                          "ab",
                                          "abc",
                                          "abcd",
                                          "dens",
                                          "density",
                                          "depth",
                                          "heat",
                                          "heap",
                                          "hat",
                                          "heats",
                                          "heated",
                                          "wave",
                                          "waves",
                                          "tempera",
                                          "temperature",
                                          "temprature",
                                          "\u00E9t\u00E9",
                                          "\u00E9t\u00E9s",
                                          "x" + std::string(45, 'y') + "a",
                                          "x" + std::string(45, 'y') + "b"};
  struct Case {
    std::string word;
    bool typing;
    std::string matches;
  };
  // Worked example: "temperatur" has 10 characters, so it allows two edits. temperature is a
  // prefix hit at 0.7. temprature is two edits away (drop the e, append one), giving 0.5. tempera
  // is three characters shorter, so it is skipped.
  const Case cases[] = {
      {"", true, ""},
      {"a", true, "a:1"},
      {"z", true, ""},
      {"ab", true, "ab:1 abc:0.85 abcd:0.85"},
      {"ab", false, "ab:1"},
      {"de", false, ""},
      {"de", true, "dens:0.85 density:0.85 depth:0.85"},
      {"abc", false, "abc:1 abcd:0.7"},
      {"hea", true, "heap:0.85 heat:0.85 heated:0.85 heats:0.85"},
      {"hez", true, ""},  // three characters: no distance test
      {"heat", false, "heat:1 heated:0.7 heats:0.7 hat:0.65 heap:0.65"},
      {"heat", true, "heat:1 heated:0.85 heats:0.85 hat:0.65 heap:0.65"},
      {"haet", false, "hat:0.65"},  // a swap is two edits; four characters allow one
      {"wave", false, "wave:1 waves:0.7"},
      {"temperatur", false, "temperature:0.7 temprature:0.5"},
      {"tmperature", false, "temperature:0.65 temprature:0.5"},
      {"\u00E9t\u00E9x", false, "\u00E9t\u00E9:0.65 \u00E9t\u00E9s:0.65"},  // lengths in characters
      {"x" + std::string(45, 'y') + "c", false,
       "x" + std::string(45, 'y') + "a:0.65 x" + std::string(45, 'y') + "b:0.65"},  // equal on the first 40
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word + (c.typing ? " typing" : ""));
    // The implementation and the definition must both give exactly the expected list.
    EXPECT_EQ(describe(ask_fuzzy_matches(vocab, c.word, c.typing)), c.matches);
    EXPECT_EQ(describe(fuzzy_by_definition(vocab, c.word, c.typing)), c.matches);
  }
  // An empty vocabulary gives no matches.
  EXPECT_TRUE(ask_fuzzy_matches({}, "heat", true).empty());
}

TEST(AskFuzzy, AtMostFortyBestFirst) {
  // The numbered words are pushed in reverse, so the ascending order checked below must come from
  // the sort, not from the input.
  std::vector<std::string> vocab;
  for (int k = 59; k >= 0; --k) vocab.push_back("pre" + std::to_string(100 + k));
  vocab.push_back("pre");
  // "pre" has three characters and is being typed, so "pre" itself weighs 1.0 and the 60 longer
  // words weigh 0.85. The cap of 40 then keeps pre100 through pre138 after "pre".
  QueryTerm t = ask_fuzzy_matches(vocab, "pre", true);
  ASSERT_EQ(t.size(), 40u);
  EXPECT_EQ(t[0], (FuzzyMatch{"pre", 1.0f}));
  EXPECT_EQ(t[1].first, "pre100");
  EXPECT_EQ(t[39].first, "pre138");
}

TEST(AskFuzzy, AgreesWithTheDefinitionOnTheRealVocabulary) {
  AskIndex index = ask_build_index_of(ask_real_model());
  std::mt19937 rng(11);
  const std::string letters = "abcdeilmnorstu\u00E9";
  std::size_t compared = 0;
  // Every vocabulary word of the real model is mutated once and matched, comparing three ways:
  // index-based, list-based, and by definition.
  for (std::size_t k = 0; k < index.vocabulary.size(); ++k) {
    std::string word = index.vocabulary[k];
    // Mutate: cut, substitute, insert or delete a byte-safe ASCII letter.
    std::vector<char32_t> c = chars(word);
    // Of five choices, the last leaves the word unchanged, so exact matches are compared too. A
    // cut always keeps at least one character.
    switch (rng() % 5) {
      case 0:
        c.resize(std::max<std::size_t>(1, c.size() - std::min<std::size_t>(c.size(), rng() % 3)));
        break;
      case 1:
        c[rng() % c.size()] = static_cast<char32_t>('a' + rng() % 26);
        break;
      case 2:
        c.insert(c.begin() + static_cast<long>(rng() % (c.size() + 1)), 'e');
        break;
      case 3:
        if (c.size() > 1) c.erase(c.begin() + static_cast<long>(rng() % c.size()));
        break;
      default:
        break;
    }
    std::string q;
    // The word is re-encoded from code points, so a substituted ASCII letter may replace a
    // multi-byte character.
    for (char32_t ch : c) utf8_append(q, ch);
    bool typing = rng() % 2;
    SCOPED_TRACE(q);
    ASSERT_EQ(describe(ask_fuzzy_matches_in(index, q, typing)),
              describe(fuzzy_by_definition(index.vocabulary, q, typing)));
    ASSERT_EQ(describe(ask_fuzzy_matches(index.vocabulary, q, typing)),
              describe(ask_fuzzy_matches_in(index, q, typing)));
    ++compared;
  }
  // compared equals the vocabulary size when no assertion stops the loop, so this requires the
  // real vocabulary to have more than 600 words.
  EXPECT_GT(compared, 600u);
  (void)letters;
}

TEST(AskFuzzy, SortMatches) {
  std::vector<FuzzyMatch> m = {{"density", 0.7f}, {"depth", 0.7f}, {"dens", 0.85f}};
  ask_sort_matches(m);
  EXPECT_EQ(m, (std::vector<FuzzyMatch>{{"dens", 0.85f}, {"density", 0.7f}, {"depth", 0.7f}}));
  // Beyond 20 matches the same order: weight descending, then bytes, the shorter first.
  std::vector<FuzzyMatch> many;
  // k % 3 and k % 5 repeat every 15, so k and k + 15 give the same word with opposite weights,
  // which tests that weight decides before bytes.
  for (int k = 0; k < 30; ++k)
    many.emplace_back(std::string(1 + k % 3, static_cast<char>('z' - k % 5)), k % 2 ? 0.5f : 1.0f);
  many.emplace_back("\u00E9", 1.0f);
  std::vector<FuzzyMatch> expected = many;
  std::stable_sort(expected.begin(), expected.end(), [](const FuzzyMatch& a, const FuzzyMatch& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  ask_sort_matches(many);
  EXPECT_EQ(many, expected);
  // The weight 1.0 entries (even k) with the letter v are "vv", "vvv" and "v" (k = 4, 14, 24). "v"
  // is the shortest, and U+00E9 begins with byte 0xC3, so it sorts after every ASCII word.
  EXPECT_EQ(many[0].first, "v");  // ASCII before U+00E9 (bytes compare unsigned)
}

// [SECTION] Search ranking

TEST(AskRank, FixtureByteForByte) {
  // Each case compares the whole JSON text, including rounded scores and snippets, byte for byte.
  AskIndex index = ask_build_index_of(ask_fixture_model());
  struct Case {
    std::string text;
    std::size_t limit;
    std::string json;
  };
  // Blank, punctuation-only and unknown text, and a limit of 0, all give an empty array. A
  // trailing space leaves the score unchanged, while a doubled inner space costs exactly 10.
  const Case cases[] = {
      {"", 60, "[]"},
      {"   ", 60, "[]"},
      {"?!", 60, "[]"},
      {"zzzz", 60, "[]"},
      {"heat", 0, "[]"},
      {"heat index", 60,
       R"j([{"key":"heat_index","name":"Heat index (NWS)","kind":"procedure","topic":"other","score":25.757,)j"
       R"j("snippet":"Heat index with temperature = 32 °C and relative humidity = 70 %."}])j"},
      {"heat index ", 60,
       R"j([{"key":"heat_index","name":"Heat index (NWS)","kind":"procedure","topic":"other","score":25.757,)j"
       R"j("snippet":"Heat index with temperature = 32 °C and relative humidity = 70 %."}])j"},
      {"heat  index", 60,
       R"j([{"key":"heat_index","name":"Heat index (NWS)","kind":"procedure","topic":"other","score":15.757,)j"
       R"j("snippet":"Heat index with temperature = 32 °C and relative humidity = 70 %."}])j"},
      {"gas temperature", 60,
       R"j([{"key":"ideal_gas","name":"Ideal gas law","kind":"formula","topic":"formulas","score":9.253,)j"
       R"j("snippet":"Pressure of a gas in a closed volume"},{"key":"heat_index","name":"Heat index (NWS)","kind":"procedure",)j"
       R"j("topic":"other","score":1.374,"snippet":"Heat index with temperature = 32 °C and relative humidity = 70 %."}])j"},
      {"gas temperature", 1,
       R"j([{"key":"ideal_gas","name":"Ideal gas law","kind":"formula","topic":"formulas","score":9.253,)j"
       R"j("snippet":"Pressure of a gas in a closed volume"}])j"},
      {"rho_m", 60,
       R"j([{"key":"airy_isostasy","name":"Mountain root by Airy isostasy","kind":"procedure","topic":"geodynamics",)j"
       R"j("score":0.97,"snippet":"r = h rho_c/(rho_m - rho_c)"}])j"},
  };
  // ask_rank_in is called with the given limit, which caps the number of hits: "gas temperature"
  // with limit 1 keeps only ideal_gas.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ask_rank_in(index, c.text, c.limit), c.json);
  }
}

// The keys of a ranking, in order, with their scores.
std::vector<std::pair<std::string, double>> hits(const std::string& json) {
  JsonParsed parsed = json_parse(json);
  EXPECT_TRUE(parsed.ok()) << json;
  std::vector<std::pair<std::string, double>> out;
  for (const Json& h : parsed.value->items())
    out.emplace_back(h.find("key")->as_string(), json_number_f64(*h.find("score")).value_or(NAN));
  return out;
}

TEST(AskRank, TypingStopWordsHyphensAndCuts) {
  Model m;
  m.procedures.push_back(procedure("storm_surge", "Storm surge height", "surge from wind-driven setup"));
  m.procedures.push_back(procedure("wind_chill", "Wind chill", "chill of the wind"));
  m.procedures.push_back(procedure("valuer", "Valuer", "valuer"));
  // The method is 160 ASCII characters; long_b adds U+00E9, which is one character but two bytes,
  // so the snippet cut must count characters.
  std::string long_method = "w" + std::string(159, 'x');
  m.procedures.push_back(procedure("long_a", "Snip", long_method));
  m.procedures.push_back(procedure("long_b", "Snip", long_method + "\u00E9"));
  AskIndex index = ask_build_index_of(m);
  auto keys = [&](const std::string& text) {
    std::string out;
    for (auto& [k, s] : hits(ask_rank_in(index, text, 60))) out += k + " ";
    return out;
  };
  // A final stop word is matched while typed ("value" begins "valuer"), dropped once finished.
  EXPECT_EQ(keys("value"), "valuer ");
  EXPECT_EQ(keys("value "), "");
  // Two characters match the words they begin only while typed.
  EXPECT_EQ(keys("wi"), "wind_chill storm_surge ");
  EXPECT_EQ(keys("wi "), "");
  // The pieces of a hyphenated word are terms of their own.
  EXPECT_EQ(keys("wind-driven"), "wind_chill storm_surge ");
  // The name bonus needs three characters; the key bonus the whole key.
  auto score_of = [&](const std::string& text, const std::string& key) {
    for (auto& [k, s] : hits(ask_rank_in(index, text, 60))) {
      if (k == key) return s;
    }
    return -1.0;
  };
  EXPECT_GT(score_of("wind chill", "wind_chill"), 10.0);
  // Adding an unrelated word "x" removes exactly 10 from wind_chill's score.
  EXPECT_NEAR(score_of("wind chill", "wind_chill") - score_of("wind chill x", "wind_chill"), 10.0, 1e-9);
  // Capitals give an identical score because the tokenizer lower-cases words.
  EXPECT_NEAR(score_of("WIND CHILL", "wind_chill"), score_of("wind chill", "wind_chill"), 0.0);
  // Snippets: 160 characters whole, 161 cut to 160 and U+2026.
  JsonParsed a = json_parse(ask_rank_in(index, "snip", 60));
  ASSERT_TRUE(a.ok());
  ASSERT_EQ(a.value->items().size(), 2u);
  EXPECT_EQ(a.value->items()[0].find("snippet")->as_string(), long_method);
  EXPECT_EQ(a.value->items()[1].find("snippet")->as_string(), long_method + "\u2026");
  // Words after the twelfth are ignored; the text is read up to 200 characters.
  std::string eleven;
  for (int k = 0; k < 11; ++k) eleven += "zz ";
  EXPECT_EQ(keys(eleven + "chill"), "wind_chill ");
  EXPECT_EQ(keys(eleven + "zz chill"), "");
  // 195 spaces plus "chill" is exactly 200 characters. With 200 spaces nothing of "chill" is left
  // after the cut.
  EXPECT_EQ(keys(std::string(195, ' ') + "chill"), "wind_chill ");
  EXPECT_EQ(keys(std::string(196, ' ') + "chill"), "wind_chill ");  // "chil" typed: a prefix
  EXPECT_EQ(keys(std::string(200, ' ') + "chill"), "");
  // Bytes that are not UTF-8 are read, not rejected.
  EXPECT_EQ(keys("chill\xFF"), "wind_chill ");
}

TEST(AskRank, RealPack) {
  // rank_capabilities takes no index, so it ranks against the model installed here.
  ask_install_model(ask_real_model());
  auto heat = hits(rank_capabilities("heat index", 60));
  ASSERT_FALSE(heat.empty());
  EXPECT_EQ(heat[0].first, "heat_index");
  EXPECT_GT(heat[0].second, 10.0);  // the key bonus
  EXPECT_EQ(hits(rank_capabilities("energy", 1)).size(), 1u);
  EXPECT_EQ(rank_capabilities("", 60), "[]");
  // Scores for a short prefix query must still be finite numbers.
  for (const auto& [k, s] : hits(rank_capabilities("temp", 60))) EXPECT_TRUE(std::isfinite(s)) << k;
}

// [SECTION] Orderings

TEST(AskOrder, Candidates) {
  struct Candidate {
    std::string key;
    float score;
  };
  // The two dewpoint keys tie at 2.0 and are ordered by key, "relative" before "vapor". The
  // duplicate "b" entries are both kept.
  std::vector<Candidate> c = {{"dewpoint_from_vapor_pressure", 2.0f},
                              {"b", 1.0f},
                              {"dewpoint_from_relative_humidity", 2.0f},
                              {"a", 3.0f},
                              {"b", 1.0f}};
  c[4].score = 1.0f;
  ask_sort_candidates(
      c, [](const Candidate& x) { return x.score; }, [](const Candidate& x) -> const std::string& { return x.key; });
  std::vector<std::string> keys;
  for (auto& x : c) keys.push_back(x.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "dewpoint_from_relative_humidity", "dewpoint_from_vapor_pressure", "b",
                                            "b"}));
}

TEST(AskOrder, WordsPairsLabelsSymbolsOutputs) {
  // Words sort by bytes, so "a" precedes "ab", and U+00E9 (lead byte 0xC3) comes after all ASCII.
  std::vector<std::string_view> words = {"\u00E9", "b", "ab", "a"};
  ask_sort_words(words);
  EXPECT_EQ(words, (std::vector<std::string_view>{"a", "ab", "b", "\u00E9"}));

  // Pairs sort by their first string, then by their second.
  std::vector<std::pair<std::string, std::string>> pairs = {
      {"integer", "number"}, {"choice", "number"}, {"number", "length"}, {"number", "angle"}};
  ask_sort_input_pairs(pairs);
  EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{
                       {"choice", "number"}, {"integer", "number"}, {"number", "angle"}, {"number", "length"}}));

  Model m;
  m.labels.emplace("height", PackLabel{"length", "plain"});
  m.labels.emplace("crust density", PackLabel{"density", "crust"});
  m.labels.emplace("Height", PackLabel{"length", "plain"});
  // Labels sort by phrase bytes, so capital "Height" (0x48) precedes "crust density", which
  // precedes "height".
  std::vector<AskLabel> labels = ask_sorted_labels(m);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].phrase, "Height");
  EXPECT_EQ(labels[1].phrase, "crust density");
  EXPECT_EQ(labels[2].phrase, "height");

  std::vector<std::pair<std::uint64_t, std::string>> symbols = {{1, "a"}, {2, "b"}, {1, "c"}, {2, "d"}};
  // Counts sort descending, and equal counts are ordered by name.
  ask_sort_symbol_counts(symbols);
  EXPECT_EQ(symbols, (std::vector<std::pair<std::uint64_t, std::string>>{{2, "b"}, {2, "d"}, {1, "a"}, {1, "c"}}));

  using Outputs = std::vector<std::pair<std::uint64_t, std::string>>;
  struct Case {
    Outputs outputs;
    std::optional<std::size_t> asked;
  };
  // The expectations pick the index of a single highest count only when that count is nonzero. A
  // tie at the top, all zeros, or no outputs gives nullopt.
  const Case cases[] = {
      {{{3, "a"}, {3, "b"}}, std::nullopt},
      {{{0, "a"}, {0, "b"}}, std::nullopt},
      {{{1, "a"}}, 0},
      {{{0, "a"}}, std::nullopt},
      {{{1, "a"}, {2, "b"}, {0, "c"}}, 1},
      {{{2, "a"}, {1, "b"}, {2, "c"}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ask_asked_output(c.outputs), c.asked);
}

}  // namespace
