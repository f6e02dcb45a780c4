// The search and ask bridges on canned rankings and reader replies: hit order, names from the catalog, the
// one-entry cache with its limits and its poisoned lock, and every miss and reading case of the ask bridge.
#include "search/search.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// What the canned ranking and reader answer, and what they were asked.
std::string ranking_text;
// reply_text is what the canned reader returns; ranked records each (query, limit) passed to the
// ranking, read each question passed to the reader.
std::string reply_text;
std::vector<std::pair<std::string, std::size_t>> ranked;
std::vector<std::string> read;

std::string canned_rank(std::string_view query, std::size_t limit) {
  ranked.emplace_back(query, limit);
  return ranking_text;
}
std::string canned_read(std::string_view question) {
  read.emplace_back(question);
  return reply_text;
}
// Both search_capabilities_on and search_ask_on receive this backend, so no test reaches a real
// ranking or reader.
const SearchBackend CANNED{canned_rank, canned_read};

struct Canned {
  // Each Canned resets the answers and both call records, so a second Canned in one test starts a
  // fresh count while the test keeps its cache.
  explicit Canned(std::string ranking = "[]", std::string reply = "{}") {
    ranking_text = std::move(ranking);
    reply_text = std::move(reply);
    ranked.clear();
    read.clear();
  }
};

std::vector<std::string> keys(const std::vector<Hit>& hits) {
  std::vector<std::string> out;
  for (const Hit& h : hits) out.push_back(h.key);
  return out;
}

TEST(SearchHit, NamesAndTopicsFromTheCatalogWithFallbacks) {
  // A key the catalog lists takes its name and topic from the catalog and ignores the given ones.
  Hit h = search_make_hit("halvorn", "heat_index", "ignored", "ignored", 1.5f);
  EXPECT_EQ(h.name, "Heat index (NWS)");
  EXPECT_EQ(h.topic, "Applied meteorology");
  EXPECT_EQ(h.model_display, "Halvorn");
  EXPECT_EQ(h.model_id, "halvorn");
  EXPECT_EQ(h.score, 1.5f);
  Hit unknown = search_make_hit("halvorn", "not_listed", "Given name", "Given topic", 0);
  EXPECT_EQ(unknown.name, "Given name");
  EXPECT_EQ(unknown.topic, "Given topic");
  // With no given name, an unlisted key falls back to the key itself.
  EXPECT_EQ(search_make_hit("halvorn", "not_listed", "", "", 0).name, "not_listed");
  std::string id = "aldren";
  Hit other = search_make_hit(id, "thin_lens", "Thin lens", "", 0);
  id = "changed";
  EXPECT_EQ(other.model_id, "aldren");  // the hit's id outlives the caller's text
  // An unlisted model id is used as its display name unchanged.
  EXPECT_EQ(other.model_display, "aldren");
  EXPECT_EQ(search_hit_clone(h), h);
}

TEST(SearchCapabilities, HitOrderScoresAndSkippedElements) {
  // Elements with a non-text or missing key are dropped; ties such as heat_index and wind_chill at
  // 2 come in key order, and airy_isostasy, big and dew_point, whose scores are a string, 1e300
  // and null, sort after tiny's 0.1, in key order among themselves.
  Canned canned(R"([{"key":"wind_chill","score":2},{"key":"heat_index","score":2},{"key":"dew_point","score":null},)"
                R"({"key":5,"score":9},{"score":9},{"key":"zz_unknown","name":"Zed","topic":"T","score":3.25},)"
                R"({"key":"airy_isostasy","score":"7"},{"key":"big","score":1e300},{"key":"tiny","score":0.1}])");
  SearchCache cache;
  std::vector<Hit> hits = search_capabilities_on(CANNED, cache, "  wind", 60);
  EXPECT_EQ(keys(hits), (std::vector<std::string>{"zz_unknown", "heat_index", "wind_chill", "tiny", "airy_isostasy",
                                                  "big", "dew_point"}));
  EXPECT_EQ(hits[0].name, "Zed");
  EXPECT_EQ(hits[0].topic, "T");
  EXPECT_EQ(hits[3].score, 0.1f);
  EXPECT_EQ(hits[6].score, 0.0f);
  ASSERT_EQ(ranked.size(), 1u);
  // Leading spaces are trimmed before ranking, and the limit is passed on as given.
  EXPECT_EQ(ranked[0], (std::pair<std::string, std::size_t>{"wind", 60}));
  // The canned ranking ignores the limit, so only two hits shows the limit cuts the result itself.
  EXPECT_EQ(keys(search_capabilities_on(CANNED, cache, "wind", 2)), (std::vector<std::string>{"zz_unknown", "heat_index"}));
}

TEST(SearchCapabilities, TheOneEntryCache) {
  Canned canned(R"([{"key":"heat_index","score":1}])");
  SearchCache cache;
  struct Step {
    const char* text;
    std::size_t limit;
    bool ranks;
  };
  // Traced: leading whitespace is trimmed ("  heat" hits the "heat" entry) but trailing is not
  // ("heat " ranks anew); a new limit ranks again, and switching back to 60 ranks once more
  // because only one entry is kept; blank texts return nothing without ranking and leave the entry
  // alone, so it ends as "heat "/60.
  const Step steps[] = {
      {"heat", 60, true},    {"heat", 60, false},  {"  heat", 60, false}, {"heat ", 60, true},
      {"heat ", 60, false},  {"heat ", 6, true},   {"heat ", 60, true},   {" \t\u3000", 60, false},
      {"heat ", 60, false},  {"", 6, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.text) + "/" + std::to_string(s.limit));
    std::size_t before = ranked.size();
    std::vector<Hit> hits = search_capabilities_on(CANNED, cache, s.text, s.limit);
    EXPECT_EQ(ranked.size() - before, s.ranks ? 1u : 0u);
    // The ideographic space U+3000 is counted as blank only by the literal comparison, since
    // find_first_not_of knows just space and tab.
    bool blank = std::string_view(s.text).find_first_not_of(" \t") == std::string_view::npos ||
                 std::string_view(s.text) == " \t\u3000";
    EXPECT_EQ(hits.size(), blank ? 0u : 1u);
  }
  ASSERT_TRUE(cache.entry);
  EXPECT_EQ(cache.entry->query, "heat ");
  EXPECT_EQ(cache.entry->limit, 60u);

  // An empty answer is cached like any other; a text that is not an array gives none.
  Canned broken("not json");
  EXPECT_TRUE(search_capabilities_on(CANNED, cache, "x", 6).empty());
  EXPECT_TRUE(search_capabilities_on(CANNED, cache, "x", 6).empty());
  // The first "x" ranked once and the second used the cached empty answer.
  EXPECT_EQ(ranked.size(), 1u);
}

TEST(SearchCapabilities, APoisonedCacheIsNeitherReadNorWritten) {
  Canned canned(R"([{"key":"heat_index","score":1}])");
  SearchCache cache;
  search_capabilities_on(CANNED, cache, "heat", 60);
  try {
    auto hold = cache.mutex.lock();
    // The lock guard is destroyed while this exception unwinds, which marks the mutex poisoned.
    throw std::runtime_error("a holder stops");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(cache.mutex.poisoned());
  EXPECT_EQ(search_capabilities_on(CANNED, cache, "heat", 60).size(), 1u);
  EXPECT_EQ(search_capabilities_on(CANNED, cache, "other", 60).size(), 1u);
  // One initial ranking plus one for each call after poisoning: "heat" is not read from the cache,
  // and "other" does not replace the entry.
  EXPECT_EQ(ranked.size(), 3u);
  EXPECT_EQ(cache.entry->query, "heat");
}

// ---------------------------------------------------------------------------------------------------------------
// Ask
// ---------------------------------------------------------------------------------------------------------------

const char* const NO_READING =
    "No model reads this question. Try other words, use a worked example's wording, or search on the left.";

TEST(SearchAsk, Misses) {
  struct Case {
    const char* name;
    const char* reply;
    const char* message;
    std::vector<std::string> hits;
    bool searches;
  };
  // When the reply names alternatives they are used in its order, duplicates kept, the entry
  // without a capability skipped, capped at six so a4 drops, with scores of 0 and no search;
  // otherwise the miss searches with limit 6, giving heat_index (2) before dew_point (1).
  const Case cases[] = {
      {"alternatives in the reply's order, duplicates kept, at most 6",
       R"({"outcome":"OUT_OF_SCOPE","capability":null,"message":"m","alternatives":[{"capability":"wind_chill"},)"
       R"({"capability":"heat_index","name":"x"},{"capability":"wind_chill"},{"name":"no key"},{"capability":"a1"},)"
       R"({"capability":"a2"},{"capability":"a3"},{"capability":"a4"}]})",
       NO_READING, {"wind_chill", "heat_index", "wind_chill", "a1", "a2", "a3"}, false},
      {"no alternatives: the closest capabilities", R"({"outcome":"OUT_OF_SCOPE","capability":null,"message":"m"})",
       NO_READING, {"heat_index", "dew_point"}, true},
      {"an ambiguous refusal shows its message", R"({"outcome":"AMBIGUOUS","capability":null,"message":"Which one?"})",
       "Which one?", {"heat_index", "dew_point"}, true},
      {"an ambiguous refusal without a message", R"({"outcome":"AMBIGUOUS","capability":null,"message":""})",
       NO_READING, {"heat_index", "dew_point"}, true},
      {"an ambiguous refusal whose message is not text", R"({"outcome":"AMBIGUOUS","message":5})", NO_READING,
       {"heat_index", "dew_point"}, true},
      {"a reply that is not JSON", "no", NO_READING, {"heat_index", "dew_point"}, true},
      {"a capability that is not text", R"({"capability":7,"alternatives":[{"capability":"a1"}]})", NO_READING,
       {"a1"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canned canned(R"([{"key":"dew_point","score":1},{"key":"heat_index","score":2}])", c.reply);
    SearchCache cache;
    // The question is trimmed on both sides before the reader sees it.
    AskAnswer answer = search_ask_on(CANNED, cache, "  heat?  ");
    ASSERT_TRUE(std::holds_alternative<AskMiss>(answer));
    const AskMiss& miss = std::get<AskMiss>(answer);
    EXPECT_EQ(miss.message, c.message);
    EXPECT_EQ(keys(miss.hits), c.hits);
    EXPECT_EQ(read, std::vector<std::string>{"heat?"});
    EXPECT_EQ(ranked.size(), c.searches ? 1u : 0u);
    if (c.searches) {
      EXPECT_EQ(ranked[0].second, 6u);
    }
    for (const Hit& h : miss.hits) {
      if (!c.searches) {
        EXPECT_EQ(h.score, 0.0f);
      }
    }
  }
  Canned canned;
  SearchCache cache;
  // A question of only spaces, including U+3000, reaches neither the reader nor the ranking.
  AskAnswer blank = search_ask_on(CANNED, cache, " \u3000 ");
  EXPECT_EQ(std::get<AskMiss>(blank), (AskMiss{"Type a question, e.g. one of the worked examples.", {}}));
  EXPECT_TRUE(read.empty());
  EXPECT_TRUE(ranked.empty());
}

TEST(SearchAsk, ReadInputs) {
  struct Case {
    const char* json;
    const char* value;
    const char* unit;
  };
  // Numbers and strings keep the text as written; a string splits into value and unit only when a
  // number is followed by whitespace (a no-break space counts), so "5km" and "1e m" stay whole;
  // arrays of scalars join with ", ", strings inside untrimmed; nested arrays and objects stay
  // JSON; null gives an empty value.
  const Case cases[] = {
      {"null", "", ""},
      {"true", "true", ""},
      {"-1.50e3", "-1.50e3", ""},
      {R"("305.15 K")", "305.15", "K"},
      {R"("  32   °C  ")", "32", "°C"},
      {R"("5km")", "5km", ""},
      {R"("5")", "5", ""},
      {R"("5 ")", "5", ""},
      {R"("1e5 m")", "1e5", "m"},
      {R"("1e m")", "1e m", ""},
      {R"("-.5e-3 kg m^-3")", "-.5e-3", "kg m^-3"},
      {R"(". m")", ". m", ""},
      {R"("cyclonic")", "cyclonic", ""},
      {R"("7\u00a0kg")", "7", "kg"},
      {R"([0.5, "1.2 ", null, true])", "0.5, 1.2 , null, true", ""},
      {R"([[1,2],[3]])", "[[1,2],[3]]", ""},
      {R"({"a":1})", R"({"a":1})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    ReadInput in = search_read_input("x", *json_parse(c.json).value);
    EXPECT_EQ(in, (ReadInput{"x", c.value, c.unit}));
  }
}

TEST(SearchAsk, Readings) {
  const char* ranking = R"([{"key":"wind_chill","score":3.5},{"key":"heat_index","score":2.25}])";
  struct Case {
    const char* name;
    const char* reply;
    std::vector<ReadInput> inputs;
    std::vector<std::string> alternatives;
    const char* outcome;
    std::vector<std::string> needs;
    std::optional<std::string> target;
    bool answered;
    float score;
  };
  // Traced: the request's inputs win over the top-level ones when they are an object, else the
  // top-level ones are used; the target comes from the request; needs keeps only strings;
  // alternatives drop the read capability and duplicates, capped at six; answered needs a non-null
  // answer and an outcome other than AMBIGUOUS; a capability the ranking lacks scores 0.
  const Case cases[] = {
      {"a solved reading",
       R"({"capability":"heat_index","name":"HI","kind":"procedure","inputs":{"T":"32 °C"},"target":null,)"
       R"("request":{"key":"heat_index","inputs":{"T":"305.15 K","RH":0.7},"target":null},"outcome":"SOLVED",)"
       R"("message":"ok","answer":{"outcome":"SOLVED"}})",
       {{"T", "305.15", "K"}, {"RH", "0.7", ""}}, {}, "SOLVED", {}, std::nullopt, true, 2.25f},
      {"needs input, inputs from the reply itself, a target from the request",
       R"({"capability":"heat_index","inputs":{"T":"32 °C"},"target":"ignored","request":{"inputs":5,"target":"HI"},)"
       R"("outcome":"NEEDS_INPUT","needs":["RH",7,"x"],"message":"need RH"})",
       {{"T", "32", "°C"}}, {}, "NEEDS_INPUT", {"RH", "x"}, "HI", false, 2.25f},
      {"ambiguous with an answer is not answered; alternatives without the read one, each once",
       R"({"capability":"heat_index","outcome":"AMBIGUOUS","answer":{"x":1},"alternatives":[{"capability":"heat_index"},)"
       R"({"capability":"wind_chill"},{"capability":"wind_chill"},{"capability":"a1"},{"capability":"a2"},)"
       R"({"capability":"a3"},{"capability":"a4"},{"capability":"a5"},{"capability":"a6"}]})",
       {}, {"wind_chill", "a1", "a2", "a3", "a4", "a5"}, "AMBIGUOUS", {}, std::nullopt, false, 2.25f},
      {"a null answer and no outcome", R"({"capability":"heat_index","answer":null,"outcome":5})", {}, {}, "", {},
       std::nullopt, false, 2.25f},
      {"a capability the ranking does not list", R"({"capability":"dew_point","answer":1})", {}, {}, "", {},
       std::nullopt, true, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canned canned(ranking, c.reply);
    SearchCache cache;
    AskAnswer answer = search_ask_on(CANNED, cache, "question");
    ASSERT_TRUE(std::holds_alternative<AskReading>(answer));
    const AskReading& r = std::get<AskReading>(answer);
    EXPECT_EQ(r.inputs, c.inputs);
    EXPECT_EQ(keys(r.alternatives), c.alternatives);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.needs, c.needs);
    EXPECT_EQ(r.target, c.target);
    EXPECT_EQ(r.answered, c.answered);
    EXPECT_EQ(r.hit.score, c.score);
    EXPECT_EQ(r.hit.model_id, "halvorn");
    ASSERT_EQ(ranked.size(), 1u);
    // Each reading ranks the question once with limit 20, outside the cache.
    EXPECT_EQ(ranked[0], (std::pair<std::string, std::size_t>{"question", 20}));
    EXPECT_FALSE(cache.entry);  // a reading does not search
    EXPECT_EQ(search_reading_clone(r), r);
  }
  // With an empty ranking, the catalog name still wins over the reply's "Fallback".
  Canned canned("[]", R"({"capability":"heat_index","name":"Fallback"})");
  SearchCache cache;
  const AskReading r = std::get<AskReading>(search_ask_on(CANNED, cache, "q"));
  EXPECT_EQ(r.hit.name, "Heat index (NWS)");
  EXPECT_EQ(r.hit.topic, "Applied meteorology");
  // The cache from the previous reading is reused; an unlisted key takes the reply's name, no
  // topic and score 0 when the ranking text does not parse.
  Canned unlisted("not json", R"({"capability":"zz","name":"Fallback"})");
  const AskReading z = std::get<AskReading>(search_ask_on(CANNED, cache, "q"));
  EXPECT_EQ(z.hit.name, "Fallback");
  EXPECT_EQ(z.hit.topic, "");
  EXPECT_EQ(z.hit.score, 0.0f);
}

TEST(SearchAsk, JsonStrings) {
  Json list = *json_parse(R"(["a",1,null,"b",["c"],"",{"d":1}])").value;
  // Only string items come out, the empty string included; next() returns an empty optional once
  // the list is exhausted.
  SearchJsonStrings it = search_json_strings(list.items());
  std::vector<std::string> got;
  while (auto s = it.next()) got.push_back(*s);
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", ""}));
}

}  // namespace
