// The search and ask bridges: the search box's text to ranked capabilities, a question in words to a reading of a
// capability or a miss. Both go to the question reader; names, topics and model names come from the catalog.
//
// [SECTION] Hits
// [SECTION] The question reader
// [SECTION] Search
// [SECTION] Ask
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json.h"
#include "search/poison.h"

// [SECTION] Hits

// One capability in a list shown to the user.
struct Hit {
  std::string key;
  std::string name;   // from the catalog when it lists the key
  std::string topic;  // the catalog topic's name; may be empty
  std::string model_display;
  std::string_view model_id;  // lives for the whole run; not owned
  float score = 0;            // 0 when none is known
  bool operator==(const Hit&) const = default;
};

// A hit of model `model_id` and capability `key`: name and topic from the first catalog triple of that key (the
// given name, or the key when that is empty, and the given topic when the catalog does not list it); the model's
// display name from its catalog entry, else the id.
Hit search_make_hit(std::string_view model_id, std::string_view key, std::string_view name, std::string_view topic,
                    float score);
Hit search_hit_clone(const Hit& hit);

// The hit order: score descending, then model id, then key, texts compared byte by byte.
bool search_hit_before(const Hit& a, const Hit& b);

// [SECTION] The question reader
//
// The bridges reach the question reader through these two functions, so that tests can answer with canned texts.
// The program's are the reader's ranking and its question reading, each after making sure the Model is built.

// The ranking of capabilities for a query: a JSON array of {"key", "name", "kind", "topic", "score", "snippet"}.
using SearchRanking = std::string (*)(std::string_view query, std::size_t limit);
// The reader's reply to a question: a JSON object (see search_ask).
using SearchReader = std::string (*)(std::string_view question);

struct SearchBackend {
  SearchRanking rank = nullptr;
  SearchReader read = nullptr;
};

// The program's question reader.
const SearchBackend& search_backend();

// The "score" of an element of a ranking as a float: a finite number within the float range; 0 for any other
// value, a missing score included, since a double beyond the largest float has no finite float to round to.
float search_ranking_score(const Json& element);

// [SECTION] Search

// The last query, its limit and its hits (sorted and cut). One per process in the program; guarded by a mutex that
// a panic while it is held poisons, after which the cache is neither read nor written.
struct SearchCache {
  struct Entry {
    std::string query;
    std::size_t limit = 0;
    std::vector<Hit> hits;
  };
  PoisonMutex mutex;
  std::optional<Entry> entry;
};
SearchCache& search_cache();

// At most `limit` hits for the text, in the hit order: the text without its leading white space (trailing white
// space stays part of the query) is ranked, unless the cache holds the same query and limit. A blank text answers
// nothing without touching the cache or the ranking.
std::vector<Hit> search_capabilities(std::string_view text, std::size_t limit);
std::vector<Hit> search_capabilities_on(const SearchBackend& backend, SearchCache& cache, std::string_view text,
                                        std::size_t limit);

// [SECTION] Ask

// One input read from a question.
struct ReadInput {
  std::string symbol;
  std::string value;
  std::string unit;  // empty when the value carries none
  bool operator==(const ReadInput&) const = default;
};

// No capability read: a sentence for the user and up to 6 capabilities to offer instead.
struct AskMiss {
  std::string message;
  std::vector<Hit> hits;
  bool operator==(const AskMiss&) const = default;
};

// A capability read from the question, with what was read and what the reader made of it.
struct AskReading {
  Hit hit;  // score: the capability's score in the ranking of the question (0 beyond the first 20)
  std::vector<ReadInput> inputs;
  std::vector<Hit> alternatives;  // at most 6, never the read capability, no two alike
  std::string outcome;            // the reader's outcome code, or empty
  std::string message;
  std::vector<std::string> needs;
  std::optional<std::string> target;
  bool answered = false;  // the reply carries the engine's answer and the reading is not ambiguous
  bool operator==(const AskReading&) const = default;
};

using AskAnswer = std::variant<AskMiss, AskReading>;

// Reads the question with the question reader. A blank question answers the miss "Type a question, e.g. one of
// the worked examples." without calling the reader.
AskAnswer search_ask(std::string_view question);
AskAnswer search_ask_on(const SearchBackend& backend, SearchCache& cache, std::string_view question);

AskReading search_reading_clone(const AskReading& reading);

// The string elements of a JSON array, copied, in order; every other element skipped.
class SearchJsonStrings {
 public:
  explicit SearchJsonStrings(std::span<const Json> items) : items_(items) {}
  std::optional<std::string> next();

 private:
  std::span<const Json> items_;
  std::size_t at_ = 0;
};
SearchJsonStrings search_json_strings(std::span<const Json> items);

// A string input of the reply as the reading shows it: a number followed by white space and a unit gives the
// number and the unit; anything else stays whole, trimmed, with no unit.
ReadInput search_read_input(std::string symbol, const Json& value);
