// The formula reader on a small pack of three formula capabilities (a fall, a journey, the gap
// between two marks) with labels and terms written to show each rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ask/ask.h"
#include "ask/build.h"
#include "ask/formula_reader.h"
#include "ask/index.h"
#include "ask/words.h"
#include "pack/pack.h"

namespace {

const Model& pack() {
  static const Model model = [] {
    std::ifstream in(QOR_SOURCE_DIR "/qor-engine/tests/fixtures/ask_formula_pack.json");
    std::stringstream text;
    text << in.rdbuf();
    PackLoaded loaded = pack_load_text(text.str());
    if (!loaded.ok()) throw std::runtime_error(loaded.error);
    return std::move(*loaded.model);
  }();
  return model;
}

const AskIndex& index() {
  static const AskIndex built = ask_build_index_of(pack());
  return built;
}

std::size_t entry_of(const std::string& key) {
  const auto& entries = index().entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].key == key) return i;
  }
  throw std::runtime_error("no entry " + key);
}

std::vector<ScoredEntry> scored(const std::vector<std::string>& keys) {
  std::vector<ScoredEntry> out;
  float score = 10.0f;
  for (const std::string& k : keys) out.push_back({entry_of(k), score--});
  return out;
}

FormulaReaderResult read(const std::string& question, const std::vector<std::string>& keys) {
  return ask_read_formula_of(pack(), index(), ask_tokenize(question), scored(keys));
}

// A reading as one line: key, target, values, needs, doubts.
std::string show(const ReaderCandidate& c) {
  std::string out = c.key + " -> " + c.target.value_or("-") + " |";
  for (const auto& [name, value] : c.values) out += " " + name + "=" + value.as_text() + ";";
  out += " | needs:";
  for (const std::string& n : c.needs) out += " " + n;
  out += " | doubts:";
  for (const std::string& d : c.doubts) out += " [" + d + "]";
  return out;
}

std::vector<std::string> show_all(const FormulaReaderResult& r) {
  std::vector<std::string> out;
  for (const ReaderCandidate& c : r.readings) out.push_back(show(c));
  return out;
}

const std::vector<std::string> ALL = {"fall", "travel", "gap"};

TEST(AskFormulaTest, ReadingsAndNotes) {
  struct Case {
    std::string question;
    std::vector<std::string> readings;
    std::vector<std::string> notes;
  };
  const std::vector<Case> cases = {
      // "from rest" and "dropped" imply the initial speed and gravity; the time has its only given.
      {"What is the final speed of a stone dropped from rest after 3 s?",
       {"fall -> v | u=0.0 m/s; g=9.80665 m/s^2; t=3 s; | needs: | doubts:"},
       {}},
      // A default applies unless one of its tags is stated.
      {"What is the final speed of a stone that falls for 3 s?",
       {"fall -> v | t=3 s; | needs: u | doubts:"},
       {}},
      {"What is the final speed of a stone that falls on Mars for 3 s?",
       {"fall -> v | t=3 s; | needs: u g | doubts:"},
       {}},
      // Excluded situation: no reading.
      {"What is the final speed of a stone dropped from rest after 3 s with air drag?", {}, {}},
      // A required situation not stated, spaces for underscores; a sign wording by its prefix.
      {"What is the final speed of a car decelerating for 3 s?",
       {"fall -> v | t=3 s; | needs: u | doubts: [the situation 'free fall' is not stated] "
        "[the wording 'decelerat' is not read by this reader]"},
       {"the wording 'decelerat' is not read by this reader"}},
      // A stated acceleration goes to the only acceleration given; "slows down at" is a sign wording.
      {"The train slows down at 2 m/s^2; what is the final speed after 3 s?",
       {"fall -> v | g=2 m/s^2; t=3 s; | needs: u | doubts: [the situation 'free fall' is not stated] "
        "[the wording 'slows down at' is not read by this reader]"},
       {"the wording 'slows down at' is not read by this reader"}},
      // "how far": "how" opens the asked words; the gap's three lengths share no asked word.
      {"How far does a car travel at 20 m/s in 30 s on a steady, straight road?",
       {"travel -> d | v=20 m/s; t=30 s; | needs: | doubts:"},
       {}},
      // Two lists, two notes; both required situations missing.
      {"What is the distance for speeds [1, 2] and [3, 4]?",
       {"travel -> d | | needs: v t | doubts: [the situation 'steady motion' is not stated] [the situation "
        "'straight path' is not stated] [a list of values] [a list of values]"},
       {"a list of values", "a list of values"}},
      // Two role-setting tags stated: two equal notes, in every reading's doubts.
      {"What is the final speed at the end of a fall dropped initially from rest, after 3 s?",
       {"fall -> v | u=0.0 m/s; g=9.80665 m/s^2; t=3 s; | needs: | doubts: [the wording sets which state a "
        "stated quantity belongs to] [the wording sets which state a stated quantity belongs to]"},
       {"the wording sets which state a stated quantity belongs to",
        "the wording sets which state a stated quantity belongs to"}},
      // Two labels of the greatest length with different roles: no asked quantity.
      {"What is the far end near end of the rod?", {}, {"the asked quantity is not named"}},
      // No question word and a lead-in first word: nothing is asked.
      {"Check the distance of 3 m.", {}, {"the asked quantity is not named"}},
      // Two labels of one kind and role: the first in byte order gives the label words; "gap" is
      // left over and is no word of the distance travelled.
      {"What is the distance gap on a steady straight road?",
       {"travel -> d | | needs: v t | doubts: [the asked 'gap' is not part of distance travelled]",
        "gap -> g | | needs: a b | doubts:"},
       {}},
      // Left-over words that the target's kind explains, or that are data nouns, raise nothing.
      {"What is the distance length figure on a steady straight road?",
       {"travel -> d | | needs: v t | doubts:"},
       {}},
      // "get" is a refine wording of 3 bytes: a whole piece only.
      {"What final speed does a dropped stone get after 3 s?",
       {"fall -> v | u=0.0 m/s; g=9.80665 m/s^2; t=3 s; | needs: | doubts: [the wording 'get' is not read by "
        "this reader]"},
       {"the wording 'get' is not read by this reader"}},
      {"What final speed is a dropped stone getting after 3 s?",
       {"fall -> v | u=0.0 m/s; g=9.80665 m/s^2; t=3 s; | needs: | doubts:"},
       {}},
      // Plain speed asked, two speed symbols: the description that shares more asked words wins.
      // The journey's one speed is the target without a count; "final" is no word of it.
      {"What is the speed final of a stone dropped after 2 s?",
       {"fall -> v | u=0.0 m/s; g=9.80665 m/s^2; t=2 s; | needs: | doubts:",
        "travel -> v | t=2 s; | needs: d | doubts: [the situation 'steady motion' is not stated] [the situation "
        "'straight path' is not stated] [the asked 'final' is not part of average speed]"},
       {}},
      // Equal counts for the fall's two speeds: no fall reading.
      {"What is the speed of a stone dropped after 2 s?",
       {"travel -> v | t=2 s; | needs: d | doubts: [the situation 'steady motion' is not stated] [the situation "
        "'straight path' is not stated]"},
       {}},
      // A qualified role picks its symbol without any word count.
      {"What is the launch speed of a stone that falls for 2 s reaching 30 m/s at the end?",
       {"fall -> u | v=30 m/s; t=2 s; | needs: | doubts: [the wording sets which state a stated quantity "
        "belongs to]"},
       {"the wording sets which state a stated quantity belongs to"}},
      // An implied value skips a given that holds a stated value: the stated initial speed stays.
      {"What is the final speed of a stone that falls from rest with initial speed 4 m/s for 2 s?",
       {"fall -> v | u=4 m/s; t=2 s; | needs: | doubts:"},
       {}},
      // A number without a unit fits no given of a kind with dimensions.
      {"How far does a car go in 10 on a steady straight road?", {}, {}},
      // An implied entry without a unit ends with one space; a value that is no number is nan.
      {"What is the final speed from a standstill after falling for 2 s?",
       {"fall -> v | u=0.0 ; t=2 s; | needs: | doubts: [the situation 'free fall' is not stated]"},
       {}},
      {"What is the final speed when idling, falling for 2 s?",
       {"fall -> v | u=nan m/s; t=2 s; | needs: | doubts: [the situation 'free fall' is not stated]"},
       {}},
      // One length stated, two length givens whose words fit it equally: open, no reading.
      {"What is the gap between the marks at 7 m?", {}, {}},
      // Two stated lengths, the start mark's and the far mark's, told apart by their words.
      {"What is the gap when the start mark is at 3 m and the far mark is at 7 m?",
       {"gap -> g | a=7 m; b=3 m; | needs: | doubts:"},
       {}},
      // The far end's words fit the start's given too ("near end"): once the 7 m is placed on the end
      // mark, its cell still counts as the runner-up of the start mark's column, which blocks the 3 m.
      {"What is the gap when the start mark is at 3 m and the far end mark is at 7 m?", {}, {}},
      // Two stated lengths and one length given.
      {"How far does a car travel in 3 km and 4 km on a steady straight road?", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    FormulaReaderResult r = read(c.question, ALL);
    EXPECT_EQ(show_all(r), c.readings);
    EXPECT_EQ(r.notes, c.notes);
  }
}

TEST(AskFormulaTest, EveryReadingCarriesItsScoreAndNoProcedureFields) {
  FormulaReaderResult r = read("What is the final speed of a stone dropped from rest after 3 s?", {"gap", "fall"});
  ASSERT_EQ(r.readings.size(), 1u);
  EXPECT_EQ(r.readings[0].score, 9.0f);  // the second scored entry's retrieval score
  EXPECT_EQ(r.readings[0].reading_score, 0.0f);
  EXPECT_EQ(r.readings[0].unread, 0u);
  EXPECT_TRUE(r.readings[0].complete());
}

TEST(AskFormulaTest, QuestionAnalysis) {
  // 10^8: the exponent is no stated number and 10 has no unit.
  FormulaQuestion q = ask_formula_question(pack(), index(), ask_tokenize("How far is 10^8 from here?"));
  ASSERT_EQ(q.quantities.size(), 1u);
  EXPECT_EQ(q.quantities[0].text, "10");
  EXPECT_TRUE(std::all_of(q.quantities[0].dimension.begin(), q.quantities[0].dimension.end(),
                          [](const DimExponent& e) { return e.is_zero(); }));
  ASSERT_TRUE(q.asked);
  EXPECT_EQ(q.asked->first, "length");
  EXPECT_EQ(q.asked->second, "plain");
  EXPECT_EQ(q.asked_set, std::unordered_set<std::string>({"far"}));
  EXPECT_TRUE(q.extra.empty());

  // A stated acceleration sets its kind tag; a dimensionless number never sets the ratio's tag;
  // kinds the model lacks and tags that are not texts give nothing / the empty tag.
  q = ask_formula_question(pack(), index(), ask_tokenize("What is the time for 2 m/s^2 and 0.5 with 3 m/s?"));
  EXPECT_EQ(q.situations, std::unordered_set<std::string>({"acceleration_stated", ""}));
  ASSERT_EQ(q.quantities.size(), 3u);
  EXPECT_EQ(q.quantities[0].text, "2 m/s^2");
  EXPECT_EQ(q.quantities[1].text, "0.5");
  EXPECT_EQ(q.quantities[2].text, "3 m/s");

  // A context phrase with a tag that is not a text states the empty tag; one without a phrase never.
  q = ask_formula_question(pack(), index(), ask_tokenize("a tag-less never question"));
  EXPECT_EQ(q.situations, std::unordered_set<std::string>({""}));
  EXPECT_FALSE(q.asked);

  // The same greatest length, same kind and role: stands, with the first phrase's words.
  q = ask_formula_question(pack(), index(), ask_tokenize("What is the length distance?"));
  ASSERT_TRUE(q.asked);
  EXPECT_EQ(q.extra, std::vector<std::string>({"length"}));
}

TEST(AskFormulaTest, WalkVisitsAtMostFortyEntries) {
  const std::string question = "How far does a car travel at 20 m/s in 30 s on a steady, straight road?";
  for (std::size_t before : {0u, 38u, 39u, 40u, 45u}) {
    SCOPED_TRACE(before);
    std::vector<std::string> keys(before, "gap");  // visited, read, no reading
    keys.push_back("travel");
    std::size_t expected = before < ASK_FORMULA_MAX_ENTRIES ? 1 : 0;
    EXPECT_EQ(read(question, keys).readings.size(), expected);
  }
  // Fifty readable entries: forty readings.
  std::vector<std::string> fifty(50, "travel");
  EXPECT_EQ(read(question, fifty).readings.size(), 40u);
  EXPECT_TRUE(read(question, {}).readings.empty());
}

TEST(AskFormulaTest, RelationOfOneSymbolReadsOnlyQuestionsWithoutNumbers) {
  Relation only;
  only.key = "only";
  RelationSymbol d;
  d.name = "d";
  d.kind = "length";
  d.desc = "distance";
  only.symbols.push_back(d);
  FormulaQuestion none = ask_formula_question(pack(), index(), ask_tokenize("How far is it?"));
  std::optional<ReaderCandidate> c = ask_read_relation(pack(), none, only, index(), 2.5f);
  ASSERT_TRUE(c);
  EXPECT_EQ(show(*c), "only -> d | | needs: | doubts:");
  EXPECT_EQ(c->score, 2.5f);
  FormulaQuestion one = ask_formula_question(pack(), index(), ask_tokenize("How far is it in 3 m?"));
  EXPECT_FALSE(ask_read_relation(pack(), one, only, index(), 2.5f));
  Relation empty;
  empty.key = "empty";
  EXPECT_FALSE(ask_read_relation(pack(), none, empty, index(), 1.0f));
}

TEST(AskFormulaTest, SplitPiecesAndWordsNotIn) {
  std::unordered_set<std::string> set;
  ask_insert_split_pieces(set, "_speeds__of", '_');
  EXPECT_EQ(set, std::unordered_set<std::string>({"", "speed", "of"}));
  std::vector<std::string> rest = ask_next_word_not_in({"how", "far", "car"}, {"car"});
  EXPECT_EQ(rest, std::vector<std::string>({"far"}));
  rest = ask_next_word_not_in({"how", "far"}, {});
  EXPECT_EQ(rest, std::vector<std::string>({"far"}));
}

TEST(AskFormulaTest, AnyBytesGiveAResult) {
  const std::vector<std::string> texts = {"", " ", "\xff\xfe", "how", "how how how far far", "[[[", "10^", "^5 m",
                                          std::string(3000, '-'), "What is the \0 speed?"};
  for (const std::string& t : texts) {
    FormulaReaderResult r = read(t, ALL);
    for (const ReaderCandidate& c : r.readings) EXPECT_TRUE(c.target.has_value());
  }
}

// Through `ask`: a complete formula reading is solved by the engine, an incomplete one shows its
// notes, and a question that no capability reads shows the formula notes in its refusal.
TEST(AskFormulaTest, AnsweredThroughAsk) {
  ask_install_model(pack());
  struct Case {
    std::string question;
    std::string reply;
  };
  const std::vector<Case> cases = {
      {"What is the final speed of a stone dropped from rest after 3 s?",
       R"({"capability":"fall","name":"Speed gained in a fall","kind":"formula","inputs":{"u":"0.0 m/s","g":)"
       R"("9.80665 m/s^2","t":"3 s"},"target":"v","request":{"key":"fall","inputs":{"u":"0.0 m/s","g":"9.80665 )"
       R"(m/s^2","t":"3 s"},"target":"v"},"reading":"reader","outcome":"SOLVED","message":"Speed gained in a )"
       R"(fall.","answer":{"outcome":"SOLVED","message":"","value":29.41995,"unit":"m/s","solved_for":"v","si":)"
       R"([["u",0.0],["g",9.80665],["t",3.0]],"target":"v","phrase":"final speed","assumptions":["no air )"
       R"(resistance","the situation is: free fall"],"name":"Speed gained in a fall","equation":"v = u + g t"}})"},
      {"How far does a car travel at 20 m/s in 30 s on a steady, straight road?",
       R"({"capability":"travel","name":"Distance travelled","kind":"formula","inputs":{"v":"20 m/s","t":"30 s"},)"
       R"("target":"d","request":{"key":"travel","inputs":{"v":"20 m/s","t":"30 s"},"target":"d"},"reading":)"
       R"("reader","outcome":"SOLVED","message":"Distance travelled.","answer":{"outcome":"SOLVED","message":"",)"
       R"("value":600.0,"unit":"m","solved_for":"d","si":[["v",20.0],["t",30.0]],"target":"d","phrase":"distance )"
       R"(travelled","assumptions":["constant speed","the situation is: steady motion, straight path"],"name":)"
       R"("Distance travelled","equation":"d = v t"}})"},
      {"What is the distance for speeds [1, 2] on a steady straight road?",
       R"({"capability":"travel","name":"Distance travelled","kind":"formula","inputs":{},"target":"d","request":)"
       R"({"key":"travel","inputs":{},"target":"d"},"reading":"reader","outcome":"NEEDS_INPUT","needs":["v","t"],)"
       R"("message":"This looks like Distance travelled, but the question could not be read completely (it needs: )"
       R"(v, t; a list of values). Check the inputs and solve it from the form."})"},
      {"What does the stone get when dropped?",
       R"({"outcome":"OUT_OF_SCOPE","capability":null,"inputs":{},"target":null,"message":"No capability of this )"
       R"(model reads this question (the wording 'get' is not read by this reader; the asked quantity is not )"
       R"(named). Search the capabilities, or use a documented example.","alternatives":[{"capability":"fall",)"
       R"("name":"Speed gained in a fall"}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    EXPECT_EQ(ask_json(c.question), c.reply);
  }
}

}  // namespace
