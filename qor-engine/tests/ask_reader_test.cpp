// The procedure reader, its phrase toolkit, the reply builders and the ask decision, on a fixture
// pack of small procedures (tests/fixtures/ask_reader_pack.json) whose outputs are expressions,
// so that complete readings solve without the model's native procedures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>

#include "ask/ask.h"
#include "ask/build.h"
#include "ask/index.h"
#include "ask/literal.h"
#include "ask/phrases.h"
#include "ask/reader.h"
#include "json.h"
#include "support/ask_support.h"

namespace {

// Loads the fixture pack once, on first use, and keeps the model for every test here. A failed
// load is recorded as a test failure with the pack's error.
const Model& reader_model() {
  static const Model model = [] {
    PackLoaded loaded = pack_load_text(ask_fixture_text("ask_reader_pack.json"));
    if (!loaded.ok()) ADD_FAILURE() << loaded.error;
    return std::move(*loaded.model);
  }();
  return model;
}

// The reader's index is built once from the same model, so all readings share it and its idf
// weights.
const AskIndex& reader_index() {
  static const AskIndex index = ask_build_index_of(reader_model());
  return index;
}

// find(key) is dereferenced without a check, so key must name a procedure in the fixture pack.
const Procedure& procedure(std::string_view key) {
  const Model& m = reader_model();
  return m.procedures[m.procedure_index.find(key)->second];
}

// Joins strings with " | ", as the expected texts are written; an empty vector gives "".
std::string joined(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& s : v) out += (out.empty() ? "" : " | ") + s;
  return out;
}

// Writes read values as a compact JSON object through ask_input_to_json: a text input shows as a
// string ("25 °C") and a number as a number.
std::string values_json(const InputList& values) {
  Json o = Json::object();
  for (const auto& [k, v] : values) o.set(k, ask_input_to_json(v));
  return json_write(o);
}

// Reads one named procedure against every token of the question; nothing is stripped first.
ReaderCandidate read(std::string_view key, std::string_view question) {
  return ask_read_procedure(reader_index(), reader_model(), procedure(key), ask_tokenize(question));
}

}  // namespace

// Each case gives where the phrase starts and its expected head and complement. In the first case,
// reading starts at "is": "is the" does not enter, dew point is the head, and "of" opens the
// complement "air", which ends before "at". The head holds at most eight words here: "a b c d e f
// g h i j" gives b to i and leaves j out.
TEST(AskPhrases, NounPhrase) {
  struct Case {
    const char* text;
    std::size_t start;
    const char* head;
    const char* complement;
  };
  const Case cases[] = {
      {"What is the dew point of air at sea level?", 1, "dew | point", "air"},
      {"What is given here", 1, "given | here", ""},
      {"What is the 2 m temperature", 1, "m | temperature", ""},
      {"eastward component (m/s)", 0, "eastward | component", ""},
      {"a b c d e f g h i j", 0, "b | c | d | e | f | g | h | i", ""},
      {"b c d e f g h i of the air", 0, "b | c | d | e | f | g | h | i", "air"},
      {"the % ' value", 0, "", ""},
      {"", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<QuestionToken> tokens = ask_tokenize(c.text);
    NounPhrase np = ask_noun_phrase(tokens, c.start, tokens.size());
    EXPECT_EQ(joined(np.head), c.head);
    EXPECT_EQ(joined(np.complement), c.complement);
  }
}

// ask_question_span gives a half-open token range for the asked part. In the dew point question
// "What" is token 0 and "?" is token 10, so 0 to 10 covers all but the mark. After "then" the span
// is 5 to 8, "state the density", and a period ends it at 4, before "More".
TEST(AskPhrases, QuestionWords) {
  struct Case {
    const char* text;
    std::size_t start, end;
    const char* asked;
  };
  const Case cases[] = {
      {"What is the dew point of air at sea level?", 0, 10, "dew | point"},
      {"Find the pressure, then state the density", 5, 8, "density"},
      {"Check the dew point", 0, 4, ""},
      {"3 km mountain root", 0, 4, ""},
      {"Dew point of air. More", 0, 4, "dew | point"},
      {"", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<QuestionToken> tokens = ask_tokenize(c.text);
    EXPECT_EQ(ask_question_span(tokens), std::make_pair(c.start, c.end));
    EXPECT_EQ(joined(ask_asked_words(tokens)), c.asked);
  }
  // A hyphenated word adds its pieces after itself, and "the" is dropped. A double hyphen gives an
  // empty middle piece, and "" still gives one piece. Choice words split on both "_" and "-".
  EXPECT_EQ(joined(ask_word_forms({"heat", "sea-level", "the"})), "heat | sea-level | sea | level");
  EXPECT_EQ(joined(ask_hyphen_pieces("a--b")), "a |  | b");
  EXPECT_EQ(ask_hyphen_pieces("").size(), 1u);
  EXPECT_EQ(joined(ask_choice_words("sea_level-pressure")), "sea | level | pressure");
  EXPECT_EQ(ask_overlap_count({}, {}), 0u);
  // An input's words come from its meaning, its kind and its symbol split at "_". "density"
  // appears in both kind and meaning but is expected once.
  InputSpec rho;
  rho.symbol = "rho_c";
  rho.kind = "density";
  rho.meaning = "crust density";
  WordSet w = ask_input_words(rho);
  EXPECT_EQ(w, (WordSet{"crust", "density", "rho", "c"}));
  // Distinctive words are lower-cased, "densities" becomes "density", and "sea-level" gives only
  // its pieces. "co" and "value" are not kept.
  WordSet d = ask_distinctive_words("Air co value sea-level densities");
  EXPECT_EQ(d, (WordSet{"air", "density", "sea", "level"}));
}

TEST(AskPhrases, ValueContextAndScore) {
  std::vector<QuestionToken> t = ask_tokenize("temperature is 30");
  // For the value at token 2 ("30"), "is" is passed over and "temperature" takes weight 1.0.
  std::vector<ContextWord> c = ask_value_context(t, 2, 0);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].text, "temperature");
  EXPECT_EQ(c[0].weight, 1.0f);
  // A value at token 0 has nothing before it, so either no context comes back or its first word
  // weighs 1.5.
  EXPECT_TRUE(ask_value_context(t, 0, 0).empty() || ask_value_context(t, 0, 0)[0].weight == 1.5f);
  // Ends: a comma, "and", a number; "=" passed over; words after: 1.5, 0.5, 0.5.
  t = ask_tokenize("wind, speed and a b c d e f g = 5 m/s deep warm cold hot");
  // The value "5" is token 12. Counting back from it, g and f weigh 1.0 and the next four 0.8,
  // while "a" does not appear. After the value, "m/s" does not appear, three words are read and
  // hot is left out. substr(0, 3) cuts std::to_string's six decimals, so 0.8 prints as "0.8".
  c = ask_value_context(t, 12, 3);
  std::string got;
  for (const ContextWord& w : c) got += w.text + ":" + std::to_string(w.weight).substr(0, 3) + " ";
  EXPECT_EQ(got, "g:1.0 f:1.0 e:0.8 d:0.8 c:0.8 b:0.8 deep:1.5 warm:0.5 cold:0.5 ");
  // Score: a word counted once with its first weight; unknown word factor 1.0.
  AskIndex index;
  index.idf = {{"low", 0.2f}, {"high", 2.0f}};
  std::vector<ContextWord> words = {{"low", 1.0f}, {"high", 0.8f}, {"other", 1.5f}, {"low", 0.5f}};
  // The expected sum is low 0.5 × 1.0, plus high 2.0 × 0.8, plus other 1.0 × 1.5, giving 3.6.
  // Low's idf of 0.2 enters as 0.5, and its second entry, at weight 0.5, adds nothing. With an
  // empty set of words to match, the score is 0.
  EXPECT_EQ(ask_context_score(words, {"low", "high", "other"}, index), 0.5f * 1.0f + 2.0f * 0.8f + 1.0f * 1.5f);
  EXPECT_EQ(ask_context_score(words, {}, index), 0.0f);
}

TEST(AskPhrases, AssignByMargin) {
  struct Case {
    const char* what;
    std::vector<std::vector<float>> m;
    float margin;
    std::string pairs, rows, cols;
  };
  // Flattens an assignment into text: pairs as "(row,col)", and open rows and columns as digits
  // run together.
  auto fmt = [](const MarginAssignment& a, std::string& p, std::string& r, std::string& c) {
    for (auto [x, y] : a.pairs) p += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    for (auto x : a.open_rows) r += std::to_string(x);
    for (auto x : a.open_columns) c += std::to_string(x);
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The cases fit a cell being assigned when it is at least margin times every other score in its
  // row and column. 3 against 2 is exactly 1.5 and assigns; 2 against 2 in one column does not. In
  // "closed column", 4 takes (1,1) at 1.6 over 2.5, yet row 0's 3 is still measured against that
  // 2.5: 1.2, short of 1.25. A NaN neither qualifies nor blocks the 1 beside it.
  const std::vector<Case> cases = {
      {"column runner-up blocks", {{2, 0}, {2, 0}}, 1.5f, "", "01", "01"},
      {"equal to the margin assigns", {{3, 2}, {0, 0}}, 1.5f, "(0,0)", "1", "1"},
      {"closed column still counts", {{3, 2.5f}, {0, 4}}, 1.25f, "(1,1)", "0", "0"},
      {"all zero", {{0, -1}, {0, 0}}, 1.5f, "", "01", "01"},
      {"NaN never qualifies", {{nan, 1}}, 1.5f, "(0,1)", "", "0"},
      {"no rows", {}, 1.5f, "", "", ""},
      {"ties go to the first cell", {{2, 0}, {0, 2}}, 1.5f, "(0,0)(1,1)", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string p, r, co;
    fmt(ask_assign_by_margin(c.m, c.margin), p, r, co);
    EXPECT_EQ(p, c.pairs);
    EXPECT_EQ(r, c.rows);
    EXPECT_EQ(co, c.cols);
  }
}

TEST(AskTarget, Routes) {
  struct Case {
    const char* key;
    const char* question;
    const char* target;  // "" for none
  };
  // ask_asked_target maps a question to the output symbol it asks for, either through a described
  // result ("northward component" gives v) or through the symbol itself ("u"). The other
  // questions, including an empty one, give no target.
  const Case cases[] = {
      {"wind_components", "What is the northward component of a 10 m/s wind?", "v"},
      {"wind_components", "What is the wind component?", ""},
      {"wind_components", "What is u for a 10 m/s wind?", "u"},
      {"wind_components", "Give the eastward one", ""},
      {"dew_point", "What is the dew point at 20 °C?", "Td"},
      {"dew_point", "x y", ""},
      {"dew_point", "", ""},
      {"dew_point", "How?", ""},
      {"layer_greenhouse", "What is the greenhouse?", "Ts"},
      {"cloud_albedo", "Which albedo does fog have", "alb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    std::optional<std::string> t = ask_asked_target(procedure(c.key), ask_tokenize(c.question));
    EXPECT_EQ(t.value_or(""), c.target);
  }
}

TEST(AskReader, Placement) {
  // These expected doubt texts recur across cases. TE and P name an optional input whose word the
  // question uses but which the reader leaves unread.
  const char* const TE = "the question mentions 'temperature' of the optional input Te, which is not read";
  const char* const P = "the question mentions 'pressure' of the optional input p, which is not read";
  const char* const SLASH = "the question asks about '/', which this capability does not mention";
  const char* const LOW = "the question asks about a result of 'low', which this capability does not name";
  // needs lists inputs still missing; unread counts values stated in the question that the reader
  // could not place.
  struct Case {
    const char* key;
    const char* question;
    const char* values;
    const char* needs;
    std::string doubts;
    std::uint64_t unread;
  };
  // Here "25 °C" stays as text for T, and 60 % reads as 0.6. A temperature with no unit, or RH
  // with a unit, is refused with a doubt. A repeated RH keeps the later 0.6, and 2.5 layers is
  // refused for the whole number N. 15 g/kg reads as 0.015, and "low cloud or fog" places neither.
  // Two lists go to xs and ys in order, unless words such as masses and heights place them the
  // other way.
  const Case cases[] = {
      {"dew_point", "What is the dew point when the air temperature is 25 °C and the relative humidity is 60 %?",
       R"({"T":"25 °C","RH":0.6})", "", "", 0},
      {"dew_point", "What is the dew point at 25 °C and 60 % relative humidity?", R"({"RH":0.6})", "T", "", 1},
      {"dew_point", "What is the dew point with T = 25 and RH = 70 %?", R"({"RH":0.7})", "T",
       "T needs a unit of its kind | the question asks about 'rh', which this capability does not mention", 1},
      {"dew_point", "What is the dew point with T = 25 °C and RH = 70?", R"({"T":"25 °C","RH":70.0})", "",
       "the question asks about 'rh', which this capability does not mention", 0},
      {"dew_point", "What is the dew point with RH = 0.5 and RH = 0.6 and air temperature 280 K?",
       R"({"T":"280 K","RH":0.6})", "",
       "RH is given twice | the question asks about 'rh', which this capability does not mention", 0},
      {"dew_point", "What is the dew point with RH = 50 km?", "{}", "T | RH",
       "RH is a pure number, but a unit is written after it | the question asks about 'rh', which this capability does "
       "not mention",
       1},
      {"dew_point", "What is the dew point with rho_c = 5?", "{}", "T | RH", "", 1},
      {"layer_greenhouse", "What is the surface temperature for 3 layers?", R"({"N":3})", "", TE, 0},
      {"layer_greenhouse", "What is the surface temperature for 2.5 layers?", "{}", "N", TE, 1},
      {"layer_greenhouse", "What is the surface temperature for 3 layers and emissivity 45 %?",
       R"({"N":3,"eps":45.0})", "", TE, 0},
      {"mixing_ratio", "What is the vapour pressure for a mixing ratio of 15 g/kg?", R"({"w":0.015})", "",
       std::string(P) + " | " + SLASH + " | the asked quantity is the input w", 0},
      {"mixing_ratio", "What is the vapour pressure with w = 15 g/kg?", R"({"w":0.015})", "",
       std::string(P) + " | " + SLASH, 0},
      {"mixing_ratio", "What is the vapour pressure for a mixing ratio of 20 %?", R"({"w":0.2})", "",
       std::string(P) + " | the asked quantity is the input w", 0},
      {"cloud_albedo", "What is the albedo of low cloud?", R"({"cloud":"low cloud"})", "", LOW, 0},
      {"cloud_albedo", "What is the albedo of low cloud or fog?", "{}", "cloud",
       std::string("several values of cloud are written | ") + LOW, 0},
      {"cloud_albedo", "What is the albedo with cloud = fog and label = x?", R"({"cloud":"fog","label":"x"})", "", "",
       0},
      {"cloud_albedo", "What is the albedo with cloud = thick fog?", R"({"cloud":"fog"})", "",
       "cloud is written as an expression this reader does not read", 0},
      {"series_stats", "What is the mean of [[1, 2], [3, 4]] and [5, 6]?", R"({"A":[[1,2],[3,4]],"x":[5,6]})", "", "", 0},
      {"series_stats", "What is the mean of 1, 2 and 3?", "{}", "A", "", 1},
      {"series_stats", "What is the mean of (1, 2) and (3, 4)?", "{}", "A",
       "points written as pairs are read only by a documented form | points written as pairs are read only by a "
       "documented form",
       2},
      {"series_stats", "What is the mean of [1, x]?", "{}", "A",
       "a list that is not a list of numbers", 0},
      {"two_lists", "What is the correlation of 1, 2 and 3 with 4, 5 and 6?", R"({"xs":[1.0,2.0,3.0],"ys":[4.0,5.0,6.0]})",
       "", "", 0},
      {"two_lists", "What is the correlation of masses 1, 2, 3 and heights 4, 5, 6?",
       R"({"xs":[4.0,5.0,6.0],"ys":[1.0,2.0,3.0]})", "", "", 0},
      {"two_lists", "What is the correlation of 1 and 2 and 3?", "{}", "xs | ys", "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    ReaderCandidate r = read(c.key, c.question);
    EXPECT_EQ(values_json(r.values), c.values);
    EXPECT_EQ(joined(r.needs), c.needs);
    EXPECT_EQ(joined(r.doubts), c.doubts);
    EXPECT_EQ(r.unread, c.unread);
  }
}

TEST(AskReader, Checks) {
  struct Case {
    const char* key;
    const char* question;
    std::string doubts;
    const char* target;
    float reading_score;
  };
  const char* const SLASH = "the question asks about '/', which this capability does not mention";
  const char* const NO_RESULT = "the question does not name a result this capability gives";
  // When the question names no result of the procedure, the target is empty and the score 0. More
  // matching words, as in "temperature of the air", raise the dew point score from 2.5 to 3.5.
  // Asking for the input T still gives target Td, with doubts that say so.
  const Case cases[] = {
      {"wind_components", "What is the northward component of a 10 m/s wind at 1 rad?",
       std::string("the words before 10 describe a result, not U | the words before 1 describe a result, not phi | ") +
           SLASH,
       "v", 2.0f},
      {"wind_components", "What is the wind component for 10 m/s at 1 rad?",
       std::string("the words before 10 describe a result, not U | ") + NO_RESULT + " | " + SLASH, "", 0.0f},
      {"wind_components", "10 m/s at 1 rad",
       std::string(NO_RESULT) + " | " + SLASH + " | the question does not say which quantity it asks for", "", 0.0f},
      {"dew_point", "What is the dew point at 25 °C and 60 % relative humidity?", "", "Td", 2.5f},
      {"frost_point", "What is the dew point at 25 °C and 60 % relative humidity?",
       std::string(NO_RESULT) +
           " | the question asks about 'dew', which this capability does not mention | the question does not say "
           "'frost', which tells this capability from Dew point | the asked 'dew' is not a word of this capability",
       "", 0.0f},
      {"dew_point", "What is the dew point / 2 at 25 °C and 60 % relative humidity?", SLASH, "Td", 2.5f},
      {"dew_point", "What is the RH at 25 °C and 60 % relative humidity?",
       std::string(NO_RESULT) +
           " | the question asks about 'rh', which this capability does not mention | the question does not say "
           "'dew', which tells this capability from Frost point | the asked quantity is written as the symbol 'rh'",
       "", 0.0f},
      {"dew_point", "What is the dew point temperature of the air at 25 °C and 60 % relative humidity?", "", "Td", 3.5f},
      {"dew_point", "What is the air temperature at 25 °C and 60 % relative humidity?",
       "the result is the 'dew' one, which the question does not say | the question does not say 'dew', which tells "
       "this capability from Frost point | the asked quantity is the input T | the asked 'air' is not a word of this "
       "capability",
       "Td", 2.5f},
      {"layer_greenhouse", "What is the surface temperature for 3 layers with emissivity given?",
       "the question mentions 'temperature' of the optional input Te, which is not read | the question mentions "
       "'emissivity' of the optional input eps, which is not read",
       "Ts", 3.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    ReaderCandidate r = read(c.key, c.question);
    EXPECT_EQ(joined(r.doubts), c.doubts);
    EXPECT_EQ(r.target.value_or(""), c.target);
    // EXPECT_EQ compares the float score exactly; every expected score here is a whole or half
    // number, which a float holds exactly.
    EXPECT_EQ(r.reading_score, c.reading_score);
  }
}

TEST(AskReply, Builders) {
  // A refusal has a null capability and target, empty inputs and the given message. An unknown key
  // in the alternatives gets an empty name.
  EXPECT_EQ(json_write(ask_refusal("OUT_OF_SCOPE", "No.")),
            R"({"outcome":"OUT_OF_SCOPE","capability":null,"inputs":{},"target":null,"message":"No."})");
  EXPECT_EQ(json_write(ask_alternatives(reader_model(), {"nothing", "dew_point"})),
            R"([{"capability":"nothing","name":""},{"capability":"dew_point","name":"Dew point"}])");
  // This incomplete reading holds N twice. The written inputs keep only 4, at the first N's place,
  // and the infinite f becomes null. The message joins needs, the unread count and the doubts with
  // "; " inside parentheses. request.target stays null while target is "Td".
  ReaderCandidate r;
  r.key = "dew_point";
  r.values.emplace_back("N", InputValue::integer(-3));
  r.values.emplace_back("c", InputValue::text("x"));
  r.values.emplace_back("f", InputValue::floating(std::numeric_limits<double>::infinity()));
  r.values.emplace_back("N", InputValue::integer(4));
  r.needs = {"T", "RH"};
  r.unread = 1;
  r.doubts = {"a doubt"};
  r.target = "Td";
  EXPECT_EQ(json_write(ask_solve_reading(reader_model(), r, "reader", Json::array())),
            R"({"capability":"dew_point","name":"Dew point","kind":"procedure","inputs":{"N":4,"c":"x","f":null},)"
            R"("target":"Td","request":{"key":"dew_point","inputs":{"N":4,"c":"x","f":null},"target":null},)"
            R"("reading":"reader","outcome":"NEEDS_INPUT","needs":["T","RH"],"message":"This looks like Dew point, )"
            R"(but the question could not be read completely (it needs: T, RH; 1 stated value(s) could not be )"
            R"(placed; a doubt). Check the inputs and solve it from the form."})");
  // An unknown key gives an empty name and kind. Alternatives passed in are written after
  // "reading" and before "outcome".
  ReaderCandidate only_doubt;
  only_doubt.key = "nothing";
  only_doubt.doubts = {"d"};
  EXPECT_EQ(json_write(ask_solve_reading(reader_model(), only_doubt, "reader", ask_alternatives(reader_model(), {"x"}))),
            R"({"capability":"nothing","name":"","kind":"","inputs":{},"target":null,"request":{"key":"nothing",)"
            R"("inputs":{},"target":null},"reading":"reader","alternatives":[{"capability":"x","name":""}],)"
            R"("outcome":"NEEDS_INPUT","needs":[],"message":"This looks like , but the question could not be read )"
            R"(completely (d). Check the inputs and solve it from the form."})");
  // A complete reading is solved: outcome SOLVED, the message is the name with a period, and the
  // solver's reply is appended last as "answer". request.target remains null.
  ReaderCandidate complete;
  complete.key = "dew_point";
  complete.values = {{"T", InputValue::text("25 °C")}, {"RH", InputValue::floating(0.5)}};
  complete.target = "Td";
  Json solved = ask_solve_reading(reader_model(), complete, "reader", Json::array());
  EXPECT_EQ(json_text(solved, "outcome"), "SOLVED");
  EXPECT_EQ(json_text(solved, "message"), "Dew point.");
  ASSERT_EQ(solved.members().back().first, "answer");
  EXPECT_EQ(json_text(solved.members().back().second, "outcome"), "SOLVED");
  // find is dereferenced twice, so request and its target member must both be written.
  EXPECT_TRUE(solved.find("request")->find("target")->is_null());
}

namespace {

// Builds a ranked reading for ask_decide: an incomplete one needs the input "X". dew_point and
// frost_point readings carry T and RH values, so a complete one can be solved.
ReaderCandidate reading(const char* key, float score, bool complete, const char* target = nullptr) {
  ReaderCandidate r;
  r.key = key;
  r.score = score;
  if (!complete) r.needs = {"X"};
  if (target) r.target = target;
  if (std::string_view(key) == "dew_point") r.values = {{"T", InputValue::text("25 °C")}, {"RH", InputValue::floating(0.5)}};
  if (std::string_view(key) == "frost_point") r.values = {{"T", InputValue::text("25 °C")}, {"RH", InputValue::floating(0.5)}};
  return r;
}

}  // namespace

TEST(AskDecision, Choices) {
  const Model& m = reader_model();
  struct Case {
    const char* what;
    std::vector<ReaderCandidate> readings;
    const char* outcome;
    const char* capability;
    const char* message;
    const char* alternatives;
    bool answer;
  };
  // No reading gives OUT_OF_SCOPE, with the notes n1 and n2 joined by "; " and the fallback key as
  // the alternative. With only incomplete readings, at most four other keys are listed and the top
  // key is not repeated. Two complete readings of different keys are rivals when the top is at
  // most 1.2 times the next (12 against 10). They remain rivals at 2 times when they share a
  // target, but 12.1 against 10 solves.
  const std::vector<Case> cases = {
      {"no reading", {}, "OUT_OF_SCOPE", "", "No capability of this model reads this question (n1; n2). Search the capabilities, or use a documented example.",
       R"([{"capability":"dew_point","name":"Dew point"}])", false},
      {"incomplete only: at most 4 others, never the top key",
       {reading("cloud_albedo", 9, false), reading("cloud_albedo", 8, false), reading("a", 7, false), reading("b", 6, false),
        reading("c", 5, false), reading("d", 4, false), reading("e", 3, false)},
       "NEEDS_INPUT", "cloud_albedo", nullptr,
       R"([{"capability":"a","name":""},{"capability":"b","name":""},{"capability":"c","name":""},{"capability":"d","name":""}])",
       false},
      {"rival by 1.2", {reading("dew_point", 12, true), reading("frost_point", 10, true)}, "AMBIGUOUS", "dew_point",
       "This question can be read by several capabilities (dew_point, frost_point): choose one.",
       R"([{"capability":"frost_point","name":"Frost point"}])", false},
      {"not a rival below 1.2", {reading("dew_point", 12.1f, true), reading("frost_point", 10, true)}, "SOLVED",
       "dew_point", "Dew point.", "", true},
      {"rival by 2 with the same target", {reading("dew_point", 20, true, "T"), reading("frost_point", 10, true, "T")},
       "AMBIGUOUS", "dew_point", "This question can be read by several capabilities (dew_point, frost_point): choose one.",
       R"([{"capability":"frost_point","name":"Frost point"}])", false},
      {"the switch at 1.5", {reading("cloud_albedo", 15, false), reading("dew_point", 10, true)}, "AMBIGUOUS",
       "cloud_albedo", "This could be Cloud albedo or Dew point: choose one.",
       R"([{"capability":"dew_point","name":"Dew point"}])", false},
      {"below the switch", {reading("cloud_albedo", 14.9f, false), reading("dew_point", 10, true)}, "SOLVED",
       "dew_point", "Dew point.", "", true},
      {"same key on top", {reading("dew_point", 30, false), reading("dew_point", 10, true)}, "SOLVED", "dew_point",
       "Dew point.", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json reply = ask_decide(m, c.readings, {"n1", "n2"}, {"dew_point"});
    EXPECT_EQ(json_text(reply, "outcome"), c.outcome);
    const Json* cap = reply.find("capability");
    EXPECT_EQ(cap->is_null() ? std::string() : cap->as_string(), c.capability);
    if (c.message) {
      EXPECT_EQ(json_text(reply, "message"), c.message);
    }
    const Json* alts = reply.find("alternatives");
    // A missing alternatives member compares as "", which the cases that solve expect.
    EXPECT_EQ(alts ? json_write(*alts) : std::string(), c.alternatives);
    // In these cases an answer is present only when the reading is solved, and then it is the
    // reply's last member.
    EXPECT_EQ(reply.find("answer") != nullptr, c.answer);
    if (c.answer) {
      EXPECT_EQ(reply.members().back().first, "answer");
    }
  }
}

TEST(AskDecision, DebugLine) {
  ReaderCandidate r;
  r.key = "dew_point";
  r.score = 3.14159f;
  r.needs = {"T", "a\"b\\c\nd\te\x01"};
  r.doubts = {};
  EXPECT_EQ(ask_debug_line(r),
            "dew_point                                score   3.142 complete false needs [\"T\", "
            "\"a\\\"b\\\\c\\nd\\te\\u{1}\"] unread 0 doubt [] target None");
  r.needs.clear();
  r.target = "Td";
  r.key = std::string(45, 'k');
  // Once needs is empty, complete reads true. A key longer than 40 is written whole, followed by
  // one space.
  EXPECT_EQ(ask_debug_line(r), std::string(45, 'k') + " score   3.142 complete true needs [] unread 0 doubt [] target Some(\"Td\")");
  r.key = "\xc3\xa9";  // one character: padded with 39 spaces
  EXPECT_EQ(ask_debug_line(r).substr(0, 42), "\xc3\xa9" + std::string(39, ' ') + " ");
  // Character by character: NUL, DEL and a C1 control as \u{hex}, other characters as they are
  // (the procedure library's QOR_DEBUG line quotes these differently).
  r.key = "k";
  // The explicit length 8 keeps the leading NUL in the string. The no-break space and é pass
  // unescaped.
  r.target = std::string("\0\x7f\xc2\x85\xc2\xa0\xc3\xa9", 8);
  EXPECT_TRUE(ask_debug_line(r).ends_with(" target Some(\"\\u{0}\\u{7f}\\u{85}\xc2\xa0\xc3\xa9\")"))
      << ask_debug_line(r);
}

TEST(AskQuestion, OnTheFixture) {
  // Each reply comes from ask_json after installing the fixture model. 2001 characters are refused
  // as over 2000. 1999 two-byte é plus a space, 2000 characters in 3999 bytes, pass that check, so
  // the limit counts characters. 400 "a " pairs are refused as too long to read, whitespace alone
  // asks for a question, and invalid bytes before "dew" still reach dew_point.
  ask_install_model(reader_model());
  struct Case {
    std::string question;
    const char* reply;  // a prefix of the compact reply
  };
  const std::vector<Case> cases = {
      {std::string(2001, 'a'), R"({"outcome":"INVALID_INPUT","capability":null,"inputs":{},"target":null,"message":"The question is longer than 2000 characters."})"},
      {[] { std::string s; for (int i = 0; i < 1999; ++i) s += "\xc3\xa9"; return s + " "; }(), R"({"outcome":"UNRECOGNIZED_FORMAT","capability":null,"inputs":{},"target":null,"message":"No capability)"},
      {[] { std::string s; for (int i = 0; i < 400; ++i) s += "a "; return s; }(), R"({"outcome":"INVALID_INPUT","capability":null,"inputs":{},"target":null,"message":"The question is too long to read."})"},
      {" \t\n", R"({"outcome":"UNRECOGNIZED_FORMAT","capability":null,"inputs":{},"target":null,"message":"Type a question, e.g. one of the documented examples."})"},
      {"what is the", R"({"outcome":"UNRECOGNIZED_FORMAT","capability":null,"inputs":{},"target":null,"message":"No capability of this model matches these words. Search the capabilities or use one of the documented examples."})"},
      {"\xff\xfe dew", R"({"capability":"dew_point")"},
      {"What is the dew point when the air temperature is 25 °C and the relative humidity is 60 %?",
       R"({"capability":"dew_point","name":"Dew point","kind":"procedure","inputs":{"T":"25 °C","RH":0.6},"target":"Td","request":{"key":"dew_point","inputs":{"T":"25 °C","RH":0.6},"target":null},"reading":"reader","outcome":"SOLVED","message":"Dew point.","answer":{"outcome":"SOLVED")"},
      {"What is the dew point, not the frost point, when the air temperature is 25 °C and the relative humidity is 60 %?",
       R"({"capability":"dew_point","name":"Dew point","kind":"procedure","inputs":{"T":"25 °C","RH":0.6},"target":"Td","request":{"key":"dew_point","inputs":{"T":"25 °C","RH":0.6},"target":null},"reading":"reader","alternatives":[{"capability":"frost_point","name":"Frost point"}],"outcome":"NEEDS_INPUT","needs":[],"message":"This looks like Dew point, but the question could not be read completely (the question asks about 'frost', which this capability does not mention; the word 'not' changes the meaning in a way this reader does not read). Check the inputs and solve it from the form."})"},
      {"What is the dew point at 25 °C and 60 % relative humidity, don't round?", R"({"capability":"dew_point")"},
      {"What is the northward wind component at 10 m/s and 1 rad, anti-clockwise?", R"({"capability":"wind_components")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question.substr(0, 80));
    std::string reply = ask_json(c.question);
    EXPECT_EQ(reply.substr(0, std::string(c.reply).size()), c.reply) << reply;
  }
  // Words that change the meaning are named as the reader writes them: "don't" as 'dont', and
  // "anti-clockwise" by its piece 'clockwise'.
  EXPECT_NE(ask_json("What is the dew point at 25 °C and 60 % relative humidity, don't round?").find("the word 'dont' changes"), std::string::npos);
  EXPECT_NE(ask_json("What is the northward wind component at 10 m/s and 1 rad, anti-clockwise?").find("the word 'clockwise' changes"), std::string::npos);
}

// Replies are first computed once on this thread; then 8 threads ask the same questions 20 times
// each. Every reply must equal the single-threaded one at index k modulo the question count.
TEST(AskQuestion, ThreadsAgree) {
  ask_install_model(reader_model());
  const std::vector<std::string> questions = {
      "What is the dew point when the air temperature is 25 °C and the relative humidity is 60 %?", "What is the albedo of low cloud?",
      "What is the correlation of 1, 2 and 3 with 4, 5 and 6?", "wind", "What is the surface temperature for 3 layers?"};
  std::vector<std::string> expected;
  for (const std::string& q : questions) expected.push_back(ask_json(q));
  // got is sized before any thread starts, and each thread appends only to its own got[t], so no
  // two threads write the same vector.
  std::vector<std::vector<std::string>> got(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round)
        for (const std::string& q : questions) got[t].push_back(ask_json(q));
    });
  // Every thread is joined before got is read, so all writes are finished when the comparison
  // runs.
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < 8; ++t)
    for (std::size_t k = 0; k < got[t].size(); ++k) EXPECT_EQ(got[t][k], expected[k % questions.size()]);
}
