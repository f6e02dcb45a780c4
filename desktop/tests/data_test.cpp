// The catalog and the model document: strict reading with its error texts on small fixtures, the entries the
// program keeps, and the two documents compiled into the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <cmath>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/data.h"
#include "data/form.h"
#include "data/text.h"
#include "num.h"
#include "pack/pack.h"
#include "panic.h"
#include "units/units.h"

namespace {

// Catalog fixture for the reader and the fuzz test. The second entry lists its keys out of order
// and repeats the unlisted key "note", first with an array and then with null. It also repeats the
// capability key heat_index in a later topic and ends with a topic whose caps list is empty. None
// of these stops a read, so the tests below can check ordering, skipping and first-match lookup on
// one text.
const char* CATALOG = R"json([
  {"id": "aldren", "display": "Aldren", "field": "Optics", "summary": "Lenses", "version": "1.0.0",
   "topics": [{"name": "Lenses", "caps": [["thin_lens", "Thin lens", "formula"]]}]},
  {"summary": "Weather and rock", "id": "halvorn", "display": "Halvorn", "field": "Earth sciences",
   "version": "1.0.3", "note": {"skipped": [1, 2]}, "note": null,
   "topics": [
     {"name": "Applied meteorology", "caps": [["heat_index", "Heat index (NWS)", "procedure"],
                                              ["wind_chill", "Wind chill temperature index", "procedure"]]},
     {"caps": [["heat_index", "Heat index again", "procedure"]], "name": "Second"},
     {"name": "Empty", "caps": []}
   ]}
])json";

// The read must succeed even though "note" appears twice, so a repeated key that the reader does
// not list is skipped rather than reported. All three topics of halvorn are kept, including the
// empty one.
TEST(DataIndex, ReadsEveryEntryInOrderWithKeysInAnyOrderAndUnlistedKeysSkipped) {
  DataRead<std::vector<IndexModel>> read = data_read_index(CATALOG);
  ASSERT_TRUE(read.ok()) << read.error;
  const std::vector<IndexModel>& models = *read.value;
  ASSERT_EQ(models.size(), 2u);
  EXPECT_EQ(models[0].id, "aldren");
  const IndexModel& h = models[1];
  EXPECT_EQ(h.id, "halvorn");
  EXPECT_EQ(h.display, "Halvorn");
  EXPECT_EQ(h.field, "Earth sciences");
  EXPECT_EQ(h.summary, "Weather and rock");
  EXPECT_EQ(h.version, "1.0.3");
  ASSERT_EQ(h.topics.size(), 3u);
  EXPECT_EQ(h.topics[0].name, "Applied meteorology");
  // Triples are compared as a whole vector, so both their order and all three strings of each
  // triple must match the document.
  EXPECT_EQ(h.topics[0].caps,
            (std::vector<CapTriple>{{"heat_index", "Heat index (NWS)", "procedure"},
                                    {"wind_chill", "Wind chill temperature index", "procedure"}}));
  // An empty caps array gives an empty list; the topic itself still counts among the three.
  EXPECT_TRUE(h.topics[2].caps.empty());
}

// data_index_keep filters the catalog by the ids of the given installed models; only the id field
// is filled here. Its result follows catalog order, whatever order the installed list uses.
TEST(DataIndex, KeepsOnlyTheInstalledModelsInCatalogOrder) {
  std::vector<IndexModel> all = *data_read_index(CATALOG).value;
  const DataInstalledModel halvorn[] = {{"halvorn", ""}};
  std::vector<IndexModel> kept = data_index_keep(all, halvorn);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].id, "halvorn");
  const DataInstalledModel both[] = {{"halvorn", ""}, {"aldren", ""}};
  kept = data_index_keep(all, both);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].id, "aldren");  // catalog order, not installation order
  // An installed id that the catalog lacks gives an empty result, not an error.
  const DataInstalledModel none[] = {{"zephyr", ""}};
  EXPECT_TRUE(data_index_keep(all, none).empty());
}

// data_index_from reads the text and keeps the installed entries. On a read failure it panics with
// "the bundled index is valid: " followed by the reader's own error. The hook is swapped for one
// that does nothing while the failing call runs, and the earlier hook is put back afterwards.
TEST(DataIndex, ACatalogThatCannotBeReadStopsWithAPanicThatSaysWhy) {
  const DataInstalledModel halvorn[] = {{"halvorn", ""}};
  EXPECT_EQ(data_index_from(CATALOG, halvorn).size(), 1u);
  PanicHook previous = panic_set_hook([](const std::string&) {});
  try {
    // The entry also lacks field, summary, version and topics, yet only `display` is named: one
    // error per read, and display is the first absent field after id.
    data_index_from(R"([{"id": "halvorn"}])", halvorn);
    ADD_FAILURE() << "no panic";
  } catch (const Panic& p) {
    EXPECT_EQ(p.message(), "the bundled index is valid: missing field `display` at [0]");
  }
  panic_set_hook(previous);
}

// heat_index stands in topic "Applied meteorology" and again in topic "Second". The walk goes
// through topics in order and stops at the first hit, so the answer is "Heat index (NWS)", not
// "Heat index again". CapPlace points at both the triple and its topic inside the entry.
TEST(DataIndex, CapabilitiesAreFoundByWalkingTopicsInOrderFirstMatchWinning) {
  std::vector<IndexModel> all = *data_read_index(CATALOG).value;
  const IndexModel* h = data_index_entry(all, "halvorn");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(data_index_entry(all, "Halvorn"), nullptr);  // ids compare byte for byte
  std::optional<CapPlace> place = data_find_capability(*h, "heat_index");
  ASSERT_TRUE(place.has_value());
  EXPECT_EQ(place->cap->name, "Heat index (NWS)");
  EXPECT_EQ(place->topic->name, "Applied meteorology");
  EXPECT_EQ(data_find_capability(*h, "wind_chill")->cap->name, "Wind chill temperature index");
  // Lookup stays within the one entry it is given; thin_lens belongs to aldren.
  EXPECT_FALSE(data_find_capability(*h, "thin_lens").has_value());  // another model's capability
}

struct ErrorCase {
  const char* text;
  const char* error;
};

// Every error is "<what went wrong>" plus, below the top level, " at <path>". The path uses [i]
// for sequence positions and .name for fields. M holds every required scalar field, and entry
// wraps a topics text into a one-entry catalog, so each case fails at exactly one spot.
TEST(DataIndex, EveryReadingErrorNamesWhatWasExpectedAndWhere) {
  const std::string M = R"("id": "m", "display": "M", "field": "F", "summary": "S", "version": "1")";
  // Builds a one-entry catalog whose topics value is the given text.
  auto entry = [&](const std::string& topics) { return "[{" + M + ", \"topics\": " + topics + "}]"; };
  // Worked path: in the caps[1][1] case the second triple's second element is an integer, so the
  // path walks entry 0, topic 0, triple 1 and element 1. For "[] x" the column is 4 because '[' is
  // column 1, ']' is 2, the space is 3 and 'x' is 4. An empty text fails at column 1. Tuple errors
  // report the length actually found, 2 or 4.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{}", "invalid type: map, expected a sequence"},
      {"null", "invalid type: null, expected a sequence"},
      {"[1]", "invalid type: integer `1`, expected struct IndexModel at [0]"},
      {"[[]]", "invalid type: sequence, expected struct IndexModel at [0]"},
      {"[{" + M + "}]", "missing field `topics` at [0]"},
      {R"([{"topics": [], "version": "1"}])", "missing field `id` at [0]"},
      {"[{" + M + R"(, "id": "n", "topics": []}])", "duplicate field `id` at [0]"},
      {R"([{"id": 7}])", "invalid type: integer `7`, expected a string at [0].id"},
      {R"([{"id": "m", "display": 1.5}])", "invalid type: floating point `1.5`, expected a string at [0].display"},
      {R"([{"id": "m", "display": true}])", "invalid type: boolean `true`, expected a string at [0].display"},
      {entry("{}"), "invalid type: map, expected a sequence at [0].topics"},
      {entry(R"(["Weather"])"), R"(invalid type: string "Weather", expected struct IndexTopic at [0].topics[0])"},
      {entry(R"([{"name": "T"}])"), "missing field `caps` at [0].topics[0]"},
      {entry(R"([{"name": "T", "caps": [], "name": "U"}])"), "duplicate field `name` at [0].topics[0]"},
      {entry(R"([{"name": "T", "caps": [["k", "n"]]}])"),
       "invalid length 2, expected a tuple of size 3 at [0].topics[0].caps[0]"},
      {entry(R"([{"name": "T", "caps": [["k", "n", "procedure", "x"]]}])"),
       "invalid length 4, expected a tuple of size 3 at [0].topics[0].caps[0]"},
      {entry(R"([{"name": "T", "caps": [{"key": "k"}]}])"),
       "invalid type: map, expected a tuple of size 3 at [0].topics[0].caps[0]"},
      {entry(R"([{"name": "T", "caps": [["k", "n", "procedure"], ["k", 5, "procedure"]]}])"),
       "invalid type: integer `5`, expected a string at [0].topics[0].caps[1][1]"},
      // Syntax errors are the JSON reader's; only white space may follow the document.
      {"[] x", "trailing characters at line 1 column 4"},
      {"", "EOF while parsing a value at line 1 column 1"},
  };
  // Each case must fail and give exactly the listed text; SCOPED_TRACE labels a failure with the
  // input that caused it.
  for (const auto& [text, error] : cases) {
    SCOPED_TRACE(text);
    DataRead<std::vector<IndexModel>> read = data_read_index(text);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.error, error);
  }
}

// Model fixture for the model reader. It carries keys that ModelData does not keep ("field",
// "summary", "topics"), a repeated example symbol T, a capability "bare" written twice, the second
// time with an unlisted key "future", and a target given as null. The eq levels 0, 1 and 2 are the
// three run positions.
const char* MODEL = R"json({
  "id": "halvorn", "dist": "halvorn-qorven", "display": "Halvorn", "field": "skipped", "summary": "skipped",
  "version": "1.0.3", "topics": [{"name": "Applied meteorology", "caps": ["heat_index"]}],
  "caps": {
    "heat_index": {
      "name": "Heat index (NWS)", "kind": "procedure", "purpose": "How hot it feels.",
      "eq": [["HI = ... (", 0], ["∘", 1], ["F)", 0], ["g", 2]],
      "conditions": ["80 °F <= T <= 130 °F", "0 <= RH <= 1"],
      "outputs": [{"symbol": "HI", "meaning": "heat index (K)", "unit": "K"}, {"symbol": "x"}],
      "question": "Heat index with temperature = 32 °C and relative humidity = 70 %.",
      "math": ["g", [["i", "HI"], ["o", "="], ["n", "42.379"]]],
      "cond_math": [null, ["g", []]],
      "example": {"T": ["300", ""], "RH": ["0.7000000000000001", ""], "T": ["305.15", ""]},
      "target": null
    },
    "bare": {"name": "Bare"},
    "heat_index_old": {"name": "Old", "math": null, "target": "HI"},
    "bare": {"name": "Bare again", "future": [1, {"a": 2}]}
  },
  "explain": {
    "heat_index": {"short": "The heat index is {out:HI}.", "standard": "A paragraph {in:T}."},
    "bare": {}
  }
})json";

TEST(DataModel, ReadsEveryFieldWithDefaultsForTheAbsentOnes) {
  DataRead<ModelData> read = data_read_model(MODEL);
  ASSERT_TRUE(read.ok()) << read.error;
  const ModelData& m = *read.value;
  EXPECT_EQ(m.id, "halvorn");
  EXPECT_EQ(m.dist, "halvorn-qorven");
  EXPECT_EQ(m.display, "Halvorn");
  EXPECT_EQ(m.version, "1.0.3");
  // Three, not four: the two "bare" entries count once, next to heat_index and heat_index_old.
  EXPECT_EQ(m.caps.size(), 3u);

  const CapData* hi = data_cap(m, "heat_index");
  ASSERT_NE(hi, nullptr);
  EXPECT_EQ(hi->name, "Heat index (NWS)");
  EXPECT_EQ(hi->kind, "procedure");
  EXPECT_EQ(hi->purpose, "How hot it feels.");
  // The second element of each eq run gives its level: 0 maps to EQ_BASELINE, 1 to EQ_RAISED and 2
  // to EQ_LOWERED.
  EXPECT_EQ(hi->eq, (std::vector<EqRun>{{"HI = ... (", EQ_BASELINE}, {"∘", EQ_RAISED}, {"F)", EQ_BASELINE},
                                        {"g", EQ_LOWERED}}));
  EXPECT_EQ(hi->conditions, (std::vector<std::string>{"80 °F <= T <= 130 °F", "0 <= RH <= 1"}));
  // An output that gives only its symbol gets empty meaning and unit.
  EXPECT_EQ(hi->outputs, (std::vector<Output>{{"HI", "heat index (K)", "K"}, {"x", "", ""}}));
  EXPECT_EQ(hi->question, "Heat index with temperature = 32 °C and relative humidity = 70 %.");
  ASSERT_TRUE(hi->math.has_value());
  // math is kept as a JSON value, not as text. Writing it back gives compact JSON without the
  // spaces of the document.
  EXPECT_EQ(json_write(*hi->math), R"(["g",[["i","HI"],["o","="],["n","42.379"]]])");
  // A null item stays in place, so conditions and their typeset forms stay aligned.
  ASSERT_EQ(hi->cond_math.size(), 2u);
  // A null item in cond_math becomes an empty optional but keeps its position.
  EXPECT_FALSE(hi->cond_math[0].has_value());
  EXPECT_EQ(json_write(*hi->cond_math[1]), R"(["g",[]])");
  // A repeated symbol keeps the last value.
  EXPECT_EQ(hi->example, (std::map<std::string, ExampleValue>{{"RH", {"0.7000000000000001", ""}},
                                                              {"T", {"305.15", ""}}}));
  // A null target reads the same as an absent one.
  EXPECT_FALSE(hi->target.has_value());

  // A repeated capability replaces the earlier entry; absent fields take their defaults.
  const CapData* bare = data_cap(m, "bare");
  ASSERT_NE(bare, nullptr);
  CapData bare_expected;
  bare_expected.name = "Bare again";
  // The later "bare" wins whole: its name replaces "Bare", its unlisted "future" key is skipped,
  // and every other field equals a default CapData.
  EXPECT_EQ(*bare, bare_expected);
  const CapData* old = data_cap(m, "heat_index_old");
  ASSERT_NE(old, nullptr);
  EXPECT_FALSE(old->math.has_value());
  // A null math gives an empty optional, while a string target is kept.
  EXPECT_EQ(old->target, "HI");
  // data_cap answers nullptr for a key the document does not hold.
  EXPECT_EQ(data_cap(m, "wind_chill"), nullptr);

  const Explain* e = data_explain(m, "heat_index");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->short_text, "The heat index is {out:HI}.");
  EXPECT_EQ(e->standard, "A paragraph {in:T}.");
  // An empty explain object gives a default Explain. A capability with no explain entry gives
  // nullptr, unlike one with an empty entry.
  EXPECT_EQ(*data_explain(m, "bare"), Explain{});
  EXPECT_EQ(data_explain(m, "heat_index_old"), nullptr);
}

// The minimal document: dist, version and explain are optional, and everything not given compares
// equal to a default ModelData.
TEST(DataModel, OnlyTheIdTheDisplayNameAndTheCapabilitiesAreRequired) {
  DataRead<ModelData> read = data_read_model(R"({"caps": {}, "display": "D", "id": "i"})");
  ASSERT_TRUE(read.ok()) << read.error;
  ModelData expected;
  expected.id = "i";
  expected.display = "D";
  EXPECT_EQ(*read.value, expected);
}

// Model paths start at the document's own fields with no index (caps.k, explain.k.short). Map
// entries are addressed by their key after a dot and sequence items by [i]. H supplies the two
// required strings, and with_cap places one capability under key "k".
TEST(DataModel, EveryReadingErrorNamesWhatWasExpectedAndWhere) {
  const std::string H = R"("id": "h", "display": "H")";
  auto with_cap = [&](const std::string& cap) { return "{" + H + R"(, "caps": {"k": )" + cap + "}}"; };
  // eq levels must be integers from 0 to 255. The cases 256 and -1 are out of range ("invalid
  // value"), while 1.0 and "1" are the wrong type. For the trailing case, H is 25 characters, so
  // the closing brace of the document is column 39, then comes a space, and the second '{' sits at
  // column 41.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[]", "invalid type: sequence, expected struct ModelData"},
      {R"({"display": "H", "caps": {}})", "missing field `id`"},
      {R"({"id": "h", "caps": {}})", "missing field `display`"},
      {"{" + H + "}", "missing field `caps`"},
      {"{" + H + R"(, "caps": {}, "dist": "a", "dist": "b"})", "duplicate field `dist`"},
      {"{" + H + R"(, "caps": []})", "invalid type: sequence, expected a map at caps"},
      {"{" + H + R"(, "caps": {}, "explain": null})", "invalid type: null, expected a map at explain"},
      {"{" + H + R"(, "caps": {}, "explain": {"k": "text"}})",
       R"(invalid type: string "text", expected struct Explain at explain.k)"},
      {"{" + H + R"(, "caps": {}, "explain": {"k": {"short": 1}}})",
       "invalid type: integer `1`, expected a string at explain.k.short"},
      {with_cap("[]"), "invalid type: sequence, expected struct CapData at caps.k"},
      {with_cap(R"({"kind": "procedure"})"), "missing field `name` at caps.k"},
      {with_cap(R"({"name": "N", "kind": "a", "kind": "b"})"), "duplicate field `kind` at caps.k"},
      {with_cap(R"({"name": null})"), "invalid type: null, expected a string at caps.k.name"},
      {with_cap(R"({"name": "N", "eq": {}})"), "invalid type: map, expected a sequence at caps.k.eq"},
      {with_cap(R"({"name": "N", "eq": [["a", 256]]})"), "invalid value: integer `256`, expected u8 at caps.k.eq[0][1]"},
      {with_cap(R"({"name": "N", "eq": [["a", 0], ["b", -1]]})"),
       "invalid value: integer `-1`, expected u8 at caps.k.eq[1][1]"},
      {with_cap(R"({"name": "N", "eq": [["a", 1.0]]})"),
       "invalid type: floating point `1.0`, expected u8 at caps.k.eq[0][1]"},
      {with_cap(R"({"name": "N", "eq": [["a", "1"]]})"), R"(invalid type: string "1", expected u8 at caps.k.eq[0][1])"},
      {with_cap(R"({"name": "N", "eq": ["a"]})"),
       R"(invalid type: string "a", expected a tuple of size 2 at caps.k.eq[0])"},
      {with_cap(R"({"name": "N", "eq": [["a", 0, 1]]})"), "invalid length 3, expected a tuple of size 2 at caps.k.eq[0]"},
      {with_cap(R"({"name": "N", "eq": [[0, 0]]})"), "invalid type: integer `0`, expected a string at caps.k.eq[0][0]"},
      {with_cap(R"({"name": "N", "conditions": ["a", null]})"),
       "invalid type: null, expected a string at caps.k.conditions[1]"},
      {with_cap(R"({"name": "N", "outputs": [["HI"]]})"),
       "invalid type: sequence, expected struct Output at caps.k.outputs[0]"},
      {with_cap(R"({"name": "N", "outputs": [{"unit": "K", "unit": "K"}]})"),
       "duplicate field `unit` at caps.k.outputs[0]"},
      {with_cap(R"({"name": "N", "cond_math": null})"), "invalid type: null, expected a sequence at caps.k.cond_math"},
      {with_cap(R"({"name": "N", "example": []})"), "invalid type: sequence, expected a map at caps.k.example"},
      {with_cap(R"({"name": "N", "example": {"T": ["1"]}})"),
       "invalid length 1, expected a tuple of size 2 at caps.k.example.T"},
      {with_cap(R"({"name": "N", "example": {"T": ["1", null]}})"),
       "invalid type: null, expected a string at caps.k.example.T[1]"},
      {with_cap(R"({"name": "N", "target": 5})"), "invalid type: integer `5`, expected a string at caps.k.target"},
      {with_cap(R"({"name": "N", "question": ["q"]})"), "invalid type: sequence, expected a string at caps.k.question"},
      {"{" + H + R"(, "caps": {}} {})", "trailing characters at line 1 column 41"},
  };
  // Each case must fail with the exact text shown.
  for (const auto& [text, error] : cases) {
    SCOPED_TRACE(text);
    DataRead<ModelData> read = data_read_model(text);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.error, error);
    // The program keeps an empty record for a document it cannot read.
    EXPECT_EQ(data_model_from(text), ModelData{});
  }
}

// Whatever the bytes, both readers answer a value or an error.
TEST(DataReaders, AnyBytesGiveAValueOrAnError) {
  // A fixed seed makes every run apply the same 20000 mutations, so a failure can be reproduced.
  std::mt19937 rng(9101);
  const std::string sources[] = {CATALOG, MODEL};
  // JSON punctuation, digits, the letters of the literals, a backslash and three raw bytes. sizeof
  // minus one leaves out the terminating NUL.
  const char alphabet[] = "[]{}\",:0123456789.-e nulltruefalse\\\xC3\xA9\xFF";
  int read_ok = 0;
  for (int i = 0; i < 20000; ++i) {
    // Even runs mutate the catalog and odd runs the model. Both readers get every text, so each
    // also sees texts shaped for the other reader.
    std::string text = sources[i % 2];
    // One to four edits per text.
    int edits = 1 + static_cast<int>(rng() % 4);
    // Stops early if erasing has emptied the text, since rng() % 0 would be undefined.
    for (int k = 0; k < edits && !text.empty(); ++k) {
      std::size_t at = rng() % text.size();
      switch (rng() % 3) {
        case 0:
          // std::string::erase clamps the count at the end of the string, so erasing near the end
          // is allowed.
          text.erase(at, 1 + rng() % 8);
          break;
        case 1:
          text.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]);
          break;
        default:
          text[at] = alphabet[rng() % (sizeof alphabet - 1)];
      }
    }
    DataRead<std::vector<IndexModel>> index = data_read_index(text);
    DataRead<ModelData> model = data_read_model(text);
    // Exactly one of the two holds: a value with an empty error, or no value with a non-empty
    // error.
    EXPECT_NE(index.ok(), !index.error.empty());
    EXPECT_NE(model.ok(), !model.error.empty());
    // Each bool adds 0 or 1.
    read_ok += index.ok() + model.ok();
  }
  EXPECT_GT(read_ok, 0);  // some mutations leave a readable document: the readers are exercised past the syntax
}

// The documents compiled into the program.
TEST(DataDocuments, TheCatalogKeepsTheInstalledModelsEntryOnly) {
  // The program ships exactly one installed model, halvorn, so the kept catalog has one entry.
  ASSERT_EQ(data_installed_models().size(), 1u);
  EXPECT_EQ(data_installed_models()[0].id, "halvorn");
  const std::vector<IndexModel>& index = data_index();
  ASSERT_EQ(index.size(), 1u);
  const IndexModel& h = index[0];
  EXPECT_EQ(h.id, "halvorn");
  EXPECT_EQ(h.display, "Halvorn");
  EXPECT_EQ(h.version, "1.0.3");
  EXPECT_FALSE(h.field.empty());
  EXPECT_FALSE(h.summary.empty());
  // field and summary must stay on one line.
  EXPECT_EQ(h.field.find('\n'), std::string::npos);
  EXPECT_EQ(h.summary.find('\n'), std::string::npos);
  // Counts of the shipped catalog: 20 topics and 85 capabilities. Unlike the fixture, every key
  // appears once across all topics and every kind is "procedure".
  EXPECT_EQ(h.topics.size(), 20u);
  std::set<std::string> keys;
  std::size_t triples = 0;
  for (const IndexTopic& t : h.topics) {
    SCOPED_TRACE(t.name);
    EXPECT_FALSE(t.caps.empty());
    for (const CapTriple& c : t.caps) {
      EXPECT_EQ(c.kind, "procedure");
      EXPECT_TRUE(keys.insert(c.key).second) << c.key << " stands twice";
      ++triples;
    }
  }
  EXPECT_EQ(triples, 85u);
}

// Sixteen threads call the two accessors at the same time, odd indices data_index and even ones
// data_model(0). Every address must equal the one the main thread gets afterwards, so all callers
// share one object. Each thread writes only its own slot, and all threads are joined before the
// slots are read.
TEST(DataDocuments, EveryThreadGetsTheSameRecordsBuiltOnce) {
  std::vector<const void*> seen(16);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = i % 2 ? static_cast<const void*>(&data_index()) : &data_model(0); });
  for (auto& t : threads) t.join();
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i % 2 ? &data_index() : static_cast<const void*>(&data_model(0)));
  EXPECT_EQ(data_model(0).id, "halvorn");
  EXPECT_EQ(data_model(0).display, "Halvorn");
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// The catalog and the model document against the pack document
// ---------------------------------------------------------------------------------------------------------------

namespace {

// Loads the pack once per process through a function-local static. A failed load is recorded as a
// test failure in every test that asks.
const Model& pack_model() {
  static const PackLoaded pack = load_pack();
  if (!pack.ok()) ADD_FAILURE() << pack.error;
  return *pack.model;
}

// Upper-cases only an ASCII lowercase first byte, so "applied meteorology" becomes "Applied
// meteorology"; any other first byte is left as it is.
std::string capitalised(std::string s) {
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

// The arguments of a structured example "solve('key', T='305.15 K', RH=0.7, x=[1, 2])": symbol and value text.
std::vector<std::pair<std::string, std::string>> structured_arguments(const std::string& call) {
  // Each match starts with ", " so the leading key argument is skipped. A value is a single-quoted
  // text, a bracketed list, or anything up to the next comma or ')'. For the call in the comment
  // this gives (T, '305.15 K'), (RH, 0.7) and (x, [1, 2]), with quotes and brackets kept.
  static const std::regex ARG(R"re(, (\w+)=('[^']*'|\[[^\]]*\]|[^,)]+))re");
  std::vector<std::pair<std::string, std::string>> args;
  for (auto it = std::sregex_iterator(call.begin(), call.end(), ARG); it != std::sregex_iterator(); ++it)
    args.emplace_back((*it)[1], (*it)[2]);
  return args;
}

// Turns brackets and commas into spaces, then reads doubles until the first one that fails. "[1,
// 2]" gives {1, 2}, and "0.5, 1.2, 2.8, 4.1" gives four numbers.
std::vector<double> numbers_of(std::string text) {
  std::vector<double> out;
  for (char& c : text)
    if (c == '[' || c == ']' || c == ',') c = ' ';
  std::istringstream in(text);
  double x;
  while (in >> x) out.push_back(x);
  return out;
}

// Relative tolerance of 1e-12 of the larger magnitude. The 1e-300 floor lets two zeros compare
// equal. For example, 305.15 and 305.15 + 2e-10 pass, since the allowed gap is about 3.05e-10.
bool close(double a, double b) { return std::fabs(a - b) <= 1e-12 * std::max({std::fabs(a), std::fabs(b), 1e-300}); }

}  // namespace

// Rebuilds the expected topics from the pack: a topic is appended the first time its capitalised
// name occurs, and each procedure's triple goes to its topic in pack order. The whole list is
// compared, so topic order, names and triples must all match.
TEST(DataDocuments, TheCatalogListsThePacksCapabilitiesByTopicInPackOrder) {
  const Model& pack = pack_model();
  const IndexModel& entry = data_index().at(0);
  EXPECT_EQ(entry.id, pack.model);
  EXPECT_EQ(entry.version, pack.version);
  // Topics in the order they first occur among the pack's procedures, each holding its procedures in pack order.
  std::vector<IndexTopic> expected;
  for (const Procedure& p : pack.procedures) {
    std::string name = capitalised(p.topic);
    auto it = std::find_if(expected.begin(), expected.end(), [&](const IndexTopic& t) { return t.name == name; });
    if (it == expected.end()) it = expected.insert(expected.end(), IndexTopic{name, {}});
    it->caps.push_back({p.key, p.name, "procedure"});
  }
  EXPECT_EQ(entry.topics, expected);
}

TEST(DataDocuments, TheModelDocumentHoldsEveryCapabilityOfThePackWithItsDisplayData) {
  const Model& pack = pack_model();
  const ModelData& doc = data_model(0);
  EXPECT_EQ(doc.id, pack.model);
  EXPECT_EQ(doc.dist, pack.distribution);
  EXPECT_EQ(doc.display, data_index().at(0).display);
  EXPECT_EQ(doc.version, pack.version);
  // One capability per pack procedure.
  EXPECT_EQ(doc.caps.size(), pack.procedures.size());

  // The document's own topic list (which the reader skips) is the catalog's, key for key.
  JsonParsed raw = json_parse(data_installed_models()[0].document);
  ASSERT_TRUE(raw.ok());
  std::vector<std::pair<std::string, std::vector<std::string>>> doc_topics, catalog_topics;
  for (const Json& t : raw.value->find("topics")->items()) {
    std::vector<std::string> keys;
    for (const Json& k : t.find("caps")->items()) keys.push_back(k.as_string());
    doc_topics.emplace_back(t.find("name")->as_string(), keys);
  }
  for (const IndexTopic& t : data_index().at(0).topics) {
    std::vector<std::string> keys;
    for (const CapTriple& c : t.caps) keys.push_back(c.key);
    catalog_topics.emplace_back(t.name, keys);
  }
  EXPECT_EQ(doc_topics, catalog_topics);
  // The document lists its capabilities in that order too.
  std::vector<std::string> listed, in_topic_order;
  // The keys of caps are taken as members() yields them and must equal the concatenation of the
  // topic keys.
  for (const auto& [key, cap] : raw.value->find("caps")->members()) listed.push_back(key);
  for (const auto& [name, keys] : catalog_topics) in_topic_order.insert(in_topic_order.end(), keys.begin(), keys.end());
  EXPECT_EQ(listed, in_topic_order);

  std::size_t examples = 0;
  for (const Procedure& p : pack.procedures) {
    SCOPED_TRACE(p.key);
    const CapData* cap = data_cap(doc, p.key);
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->name, p.name);
    EXPECT_EQ(cap->kind, "procedure");
    EXPECT_EQ(cap->conditions, p.assumptions);
    ASSERT_EQ(cap->outputs.size(), p.outputs.size());
    for (std::size_t i = 0; i < p.outputs.size(); ++i) {
      EXPECT_EQ(cap->outputs[i].symbol, p.outputs[i].symbol);
      EXPECT_EQ(cap->outputs[i].meaning, p.outputs[i].meaning);
      const Kind* kind = pack_find_kind(pack, p.outputs[i].kind);
      // The unit shown is the kind's unit, but empty when the kind is not found or its unit is
      // written "1".
      EXPECT_EQ(cap->outputs[i].unit, kind && kind->unit != "1" ? kind->unit : "");
    }
    ASSERT_FALSE(p.templates.empty());
    // The question is the procedure's first template.
    EXPECT_EQ(cap->question, p.templates.front());

    // The worked example: the structured example's inputs, with its values in SI up to the conversion's last bits.
    auto args = structured_arguments(p.structured_example);
    // Each structured example argument must appear in the worked example, and no others.
    EXPECT_EQ(cap->example.size(), args.size());
    for (const auto& [symbol, written] : args) {
      SCOPED_TRACE(symbol);
      const InputSpec* input = pack_find_input(p, symbol);
      ASSERT_NE(input, nullptr) << "not an input";
      auto found = cap->example.find(symbol);
      ASSERT_NE(found, cap->example.end());
      const ExampleValue& value = found->second;
      // Example values carry no unit text.
      EXPECT_EQ(value.unit, "");
      ++examples;
      // A choice is stored as the bare text; the written form is the same text in single quotes.
      if (input->type == "choice") {
        EXPECT_EQ("'" + value.value + "'", written);
        continue;
      }
      // Vectors are compared number by number with the tolerance from close.
      if (input->type == "vector") {
        std::vector<double> a = numbers_of(value.value), b = numbers_of(written);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(close(a[i], b[i])) << value.value;
        continue;
      }
      double si = 0;
      // A quoted value is "<number> <unit>", split at the first space. The SI value is number *
      // scale + offset, with the offset left out when the input's kind is a difference. With scale
      // s and offset o, '2 u' gives 2s + o, or 2s for a difference.
      if (written.front() == '\'') {
        std::string text = written.substr(1, written.size() - 2);
        std::size_t space = text.find(' ');
        UnitParsed unit = unit_parse(text.substr(space + 1));
        ASSERT_TRUE(unit.ok()) << unit.error;
        const Kind* kind = pack_find_kind(pack, input->kind);
        ASSERT_NE(kind, nullptr);
        // The written unit must have the dimension of the input's kind.
        EXPECT_EQ(unit.unit->dim, kind->dim);
        si = std::stod(text.substr(0, space)) * unit.unit->scale + (kind->difference ? 0 : unit.unit->offset);
      } else {
        si = std::stod(written);
      }
      // Integers must be stored exactly as written; the si computed above is not used for them.
      if (input->type == "integer") {
        EXPECT_EQ(value.value, written);
        continue;
      }
      // Written as the runtime prints a float: the shortest text that reads back to the same double.
      double read = std::stod(value.value);
      EXPECT_EQ(fmt_float_repr(read), value.value);
      // Stored and written values agree to 1e-12 relative, so a stored 0.7000000000000001 passes
      // against a written value that converts to 0.7.
      EXPECT_TRUE(close(read, si)) << value.value << " against " << written;
    }
  }
  // 201 example inputs across all procedures.
  EXPECT_EQ(examples, 201u);
}

// ---------------------------------------------------------------------------------------------------------------
// Capability forms
// ---------------------------------------------------------------------------------------------------------------

namespace {

// Linear search by symbol: the first match, or nullptr.
const FormInput* form_input(const CapForm& form, std::string_view symbol) {
  for (const FormInput& input : form.inputs)
    if (input.symbol == symbol) return &input;
  return nullptr;
}

// Each case checks one input of a capability form built from the compiled documents. Value and
// unit are prefilled from the worked example and mirrored in example_value and example_unit. The
// unit comes from the kind, as T shows (its example unit is empty, yet it gets K). An optional
// input such as tc starts with no value but still gets its unit. Procedure forms have no formula
// mode and no target.
TEST(DataForm, WorkedExamplesPrefillTheProgramsForms) {
  struct Case {
    const char* key;
    const char* symbol;
    const char* type;
    const char* value;
    const char* unit;
    const char* hint;
    bool required;
    std::vector<std::string> choices;
  };
  const Case cases[] = {
      {"heat_index", "T", "number", "305.15", "K", "K", true, {}},
      {"heat_index", "RH", "number", "0.7000000000000001", "", "", true, {}},
      {"gradient_wind", "flow", "choice", "cyclonic", "", "", true, {"cyclonic", "anticyclonic"}},
      {"isochron_age", "x", "vector", "0.5, 1.2, 2.8, 4.1", "", "", true, {}},
      {"airy_isostasy", "tc", "number", "", "m", "m", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.symbol);
    std::optional<CapForm> form = data_capability_form(c.key);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->key, c.key);
    EXPECT_EQ(form->model_id, "halvorn");
    EXPECT_FALSE(form->formula_mode);
    EXPECT_FALSE(form->target);
    EXPECT_FALSE(form->default_target);
    const FormInput* in = form_input(*form, c.symbol);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->type, c.type);
    EXPECT_EQ(in->value, c.value);
    EXPECT_EQ(in->unit, c.unit);
    EXPECT_EQ(in->unit_hint, c.hint);
    EXPECT_EQ(in->example_value, c.value);
    EXPECT_EQ(in->example_unit, c.unit);
    EXPECT_EQ(in->required, c.required);
    EXPECT_EQ(in->choices, c.choices);
  }
  std::optional<CapForm> heat = data_capability_form("heat_index");
  ASSERT_TRUE(heat);
  ASSERT_EQ(heat->inputs.size(), 2u);
  EXPECT_EQ(heat->inputs[0].symbol, "T");
  // Keys must match exactly: another model's key, a near miss, the empty key and a different case
  // all give no form.
  for (const char* key : {"thin_lens", "heat_indexx", "", "HEAT_INDEX"}) EXPECT_FALSE(data_capability_form(key)) << key;
}

// Across all 218 inputs of the shipped capabilities, 17 start empty and all 17 are optional, so
// every required input is prefilled.
TEST(DataForm, EveryCapabilityHasAFormAndSeventeenOptionalInputsStartEmpty) {
  std::size_t inputs = 0, empty_optional = 0, empty = 0;
  for (const IndexTopic& topic : data_index().front().topics)
    for (const CapTriple& cap : topic.caps) {
      std::optional<CapForm> form = data_capability_form(cap.key);
      ASSERT_TRUE(form) << cap.key;
      for (const FormInput& in : form->inputs) {
        ++inputs;
        empty += in.value.empty();
        empty_optional += in.value.empty() && !in.required;
      }
    }
  EXPECT_EQ(inputs, 218u);
  EXPECT_EQ(empty, 17u);
  EXPECT_EQ(empty_optional, 17u);
}

// Reads the formula pack fixture from the source tree once; a load failure is recorded as a test
// failure.
const Model& formula_model() {
  static const Model model = [] {
    std::ifstream in(std::string(QOR_SOURCE_DIR) + "/qor-engine/tests/fixtures/formula_pack.json");
    std::stringstream text;
    text << in.rdbuf();
    PackLoaded loaded = pack_load_text(text.str());
    if (!loaded.ok()) ADD_FAILURE() << loaded.error;
    return std::move(*loaded.model);
  }();
  return model;
}

// data_capability_form_for takes the pack, optional display data, the model id and a key. With no
// display data the relation form is in formula mode, and target and default target are both d.
// Inputs follow the relation's symbols, the first showing unit m and unit hint m with an empty
// value.
TEST(DataForm, FormulaModeOnARelationPack) {
  const Model& model = formula_model();
  std::optional<CapForm> form = data_capability_form_for(model, nullptr, "formulamodel", "travel");
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->formula_mode);
  EXPECT_EQ(form->target, "d");
  EXPECT_EQ(form->default_target, "d");
  ASSERT_EQ(form->inputs.size(), 3u);
  EXPECT_EQ(form->inputs[0], (FormInput{"d", "distance travelled", "m", "number", {}, "", "m", "", "m", true}));
  EXPECT_EQ(form->inputs[1].unit_hint, "m/s");

  // With display data, target t is taken from the record. The example for v keeps its own unit
  // km/h, while t's empty unit is filled with its kind's unit s.
  CapData caps;
  caps.name = "Travel";
  caps.target = "t";
  caps.example = {{"v", {"3", "km/h"}}, {"t", {"2", ""}}, {"q", {"9", ""}}};
  form = data_capability_form_for(model, &caps, "formulamodel", "travel");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->target, "t");
  EXPECT_EQ(form->inputs[1].value, "3");
  EXPECT_EQ(form->inputs[1].unit, "km/h");
  EXPECT_EQ(form->inputs[2].value, "2");
  EXPECT_EQ(form->inputs[2].unit, "s");
  // A target that names no symbol falls back to the default d.
  caps.target = "speed";  // names no symbol of the record: the record's own left-hand side
  EXPECT_EQ(data_capability_form_for(model, &caps, "formulamodel", "travel")->target, "d");

  // Symbols with defaults are optional; a symbol without a description is named by its kind.
  for (const Relation& relation : model.relations) {
    std::optional<CapForm> f = data_capability_form_for(model, nullptr, "formulamodel", relation.key);
    ASSERT_TRUE(f) << relation.key;
    for (std::size_t i = 0; i < relation.symbols.size(); ++i) {
      const RelationSymbol& symbol = relation.symbols[i];
      EXPECT_EQ(f->inputs[i].required, !symbol.default_.has_value()) << symbol.name;
      std::string kind = symbol.kind;
      for (char& c : kind)
        if (c == '_') c = ' ';
      EXPECT_EQ(f->inputs[i].meaning, symbol.desc.empty() ? kind : symbol.desc);
    }
  }
  // Kind lookup is exact: "Length" finds nothing and gives an empty unit, and "number" gives an
  // empty unit too.
  EXPECT_EQ(data_kind_unit(model.kinds, "molar_gas_constant"), "J/(mol*K)");
  EXPECT_EQ(data_kind_unit(model.kinds, "Length"), "");
  EXPECT_EQ(data_kind_unit(model.kinds, "number"), "");
}

// data_underscores_as_spaces turns each '_' byte into a space and leaves every other byte alone.
// Runs of underscores are not merged and the ends are not trimmed, so "_a__b_" becomes " a  b ".
// Multibyte letters pass through unchanged, and the empty key stays empty.
TEST(DataText, KeyWordsChangeOnlyUnderscores) {
  struct Case {
    std::string key, words;
  };
  // Neither capitalised nor trimmed: a capability page without display data is titled with exactly these words.
  const Case cases[] = {
      {"molar_gas_constant", "molar gas constant"},
      {"Heat_index", "Heat index"},
      {"_a__b_", " a  b "},
      {"d\u00e9bit_\u03c1", "d\u00e9bit \u03c1"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(data_underscores_as_spaces(c.key), c.words);
  }
}

}  // namespace
