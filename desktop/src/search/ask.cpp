// A question in words to a reading of a capability or a miss, from the question reader's JSON reply.
#include <cmath>

#include "json.h"
#include "model/registry.h"
#include "search/search.h"
#include "utf8.h"

namespace {

// Shown, with no hits, when the question is empty once surrounding spaces are trimmed.
const char* const ASK_BLANK = "Type a question, e.g. one of the worked examples.";
const char* const ASK_NO_READING =
    "No model reads this question. Try other words, use a worked example's wording, or search on the left.";
// Caps both the hits of a miss and the alternatives of a reading.
constexpr std::size_t ASK_MAX_HITS = 6;

bool ask_is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the number at the start of `s`: a sign, digits and points, then an exponent with at least one
// digit (only after a non-empty run); 0 when it holds no digit.
std::size_t ask_number_length(std::string_view s) {
  // Worked example: "12.5 kg" has no sign, the run takes "12.5" and stops at the space, so the
  // length is 4.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t run = i;
  bool digit = false;
  while (i < s.size() && (ask_is_digit(s[i]) || s[i] == '.')) {
    digit = digit || ask_is_digit(s[i]);
    ++i;
  }
  // The exponent counts only when a digit follows it, so "2e" gives 1 and "2e-3" gives 4.
  if (i > run && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    std::size_t digits = j;
    while (j < s.size() && ask_is_digit(s[j])) ++j;
    if (j > digits) i = j;
  }
  // A run of points alone, such as "." or "-.", holds no digit and gives 0.
  return digit ? i : 0;
}

bool ask_is_scalar(const Json& v) { return v.is_null() || v.is_bool() || v.is_number() || v.is_string(); }

// Dereferences "capability" unchecked, so callers first pass the element through
// ask_is_capability; the hit's score is always 0.
Hit ask_alternative_hit(std::string_view installed, const Json& element) {
  return search_make_hit(installed, element.find("capability")->as_string(), json_text(element, "name"), "", 0);
}

bool ask_is_capability(const Json& element) {
  const Json* c = element.find("capability");
  return c && c->is_string();
}

// The read capability's score in the ranking of the question: the first of its first 20 entries with the key.
float ask_score(const SearchBackend& backend, std::string_view question, std::string_view key) {
  // A reply that does not parse, is not an array, or has the key outside the first 20 entries
  // gives a score of 0.
  JsonParsed parsed = json_parse(backend.rank(question, 20));
  if (!parsed.ok() || !parsed.value->is_array()) return 0;
  for (const Json& element : parsed.value->items()) {
    const Json* k = element.find("key");
    if (!k || !k->is_string() || k->as_string() != key) continue;
    return search_ranking_score(element);
  }
  return 0;
}

}  // namespace

// Non-string items are stepped over; once the span is used up, every later call answers nothing.
std::optional<std::string> SearchJsonStrings::next() {
  while (at_ < items_.size()) {
    const Json& item = items_[at_++];
    if (item.is_string()) return item.as_string();
  }
  return std::nullopt;
}

SearchJsonStrings search_json_strings(std::span<const Json> items) { return SearchJsonStrings(items); }

ReadInput search_read_input(std::string symbol, const Json& value) {
  ReadInput input{std::move(symbol), {}, {}};
  switch (value.type()) {
    // A null value leaves both the value and the unit empty.
    case JsonType::Null:
      break;
    case JsonType::Bool:
      input.value = value.as_bool() ? "true" : "false";
      break;
    case JsonType::Number:
      input.value = value.number_text();
      break;
    case JsonType::String: {
      std::string_view s = utf8_trim_space(value.as_string());
      std::size_t n = ask_number_length(s);
      std::string_view after = s.substr(n);
      std::string_view rest = utf8_trim_space_start(after);
      // The unit is split off only after a number followed by white space and then more text:
      // "12.5 kg" gives value "12.5" and unit "kg", while "12kg" stays whole as the value.
      if (n > 0 && rest.size() < after.size() && !rest.empty()) {
        input.value = std::string(s.substr(0, n));
        input.unit = std::string(utf8_trim_space_end(rest));
      } else {
        input.value = std::string(s);
      }
      break;
    }
    // Scalars are joined by ", ", strings without quotes: ["a", 1, null] gives "a, 1, null". One
    // nested array or object writes the whole array as JSON.
    case JsonType::Array: {
      bool scalars = true;
      for (const Json& item : value.items()) scalars = scalars && ask_is_scalar(item);
      if (!scalars) {
        input.value = json_write(value);
        break;
      }
      bool first = true;
      for (const Json& item : value.items()) {
        if (!first) input.value += ", ";
        first = false;
        input.value += item.is_string() ? item.as_string() : json_write(item);
      }
      break;
    }
    case JsonType::Object:
      input.value = json_write(value);
      break;
  }
  return input;
}

AskReading search_reading_clone(const AskReading& reading) { return reading; }

AskAnswer search_ask(std::string_view question) { return search_ask_on(search_backend(), search_cache(), question); }

AskAnswer search_ask_on(const SearchBackend& backend, SearchCache& cache, std::string_view question) {
  std::string_view q = utf8_trim_space(question);
  // Every miss path returns AskMiss; only a reply with a string "capability" becomes a reading.
  if (q.empty()) return AskMiss{ASK_BLANK, {}};
  JsonParsed parsed = json_parse(backend.read(q));
  // A reply that does not parse goes on as a null reply instead of stopping the question.
  Json reply = parsed.ok() ? std::move(*parsed.value) : Json::null();
  std::string_view installed = model_registry().front().id;
  const Json* capability = reply.find("capability");
  std::span<const Json> alternatives = json_list(reply, "alternatives");

  // Hits come from the reader's alternatives first, and from a plain capability search only when
  // none is usable. The reader's own message is kept only for an AMBIGUOUS outcome.
  if (!capability || !capability->is_string()) {
    AskMiss miss;
    for (const Json& element : alternatives)
      if (ask_is_capability(element)) miss.hits.push_back(ask_alternative_hit(installed, element));
    const Json* message = reply.find("message");
    if (json_text(reply, "outcome") == "AMBIGUOUS" && message && message->is_string())
      miss.message = message->as_string();
    if (miss.hits.empty()) miss.hits = search_capabilities_on(backend, cache, q, ASK_MAX_HITS);
    if (miss.hits.size() > ASK_MAX_HITS) miss.hits.resize(ASK_MAX_HITS);
    if (miss.message.empty()) miss.message = ASK_NO_READING;
    return miss;
  }

  const std::string& key = capability->as_string();
  AskReading reading;
  float score = ask_score(backend, q, key);

  const Json* request = reply.find("request");
  const Json* source = request ? request->find("inputs") : nullptr;
  // Inputs nested under "request" win; the top-level "inputs" is used only when the request has no
  // inputs object.
  if (!source || !source->is_object()) source = reply.find("inputs");
  if (source && source->is_object())
    for (const auto& [symbol, value] : source->members()) reading.inputs.push_back(search_read_input(symbol, value));

  const Json* target = request ? request->find("target") : nullptr;
  if (target && target->is_string()) reading.target = target->as_string();

  // Skips the read capability itself and any repeat of the same model and key. The cap is applied
  // after removing repeats, so up to six distinct alternatives survive.
  for (const Json& element : alternatives) {
    if (!ask_is_capability(element)) continue;
    Hit hit = ask_alternative_hit(installed, element);
    if (hit.model_id == installed && hit.key == key) continue;
    bool seen = false;
    for (const Hit& other : reading.alternatives) seen = seen || (other.model_id == hit.model_id && other.key == hit.key);
    if (!seen) reading.alternatives.push_back(std::move(hit));
  }
  if (reading.alternatives.size() > ASK_MAX_HITS) reading.alternatives.resize(ASK_MAX_HITS);

  reading.outcome = std::string(json_text(reply, "outcome"));
  const Json* answer = reply.find("answer");
  // An AMBIGUOUS outcome is never answered, even when the reply carries an answer.
  reading.answered = reading.outcome != "AMBIGUOUS" && answer && !answer->is_null();
  reading.hit = search_make_hit(installed, key, json_text(reply, "name"), "", score);
  reading.message = std::string(json_text(reply, "message"));
  // Only the string entries of "needs" are kept, in their order.
  SearchJsonStrings needs = search_json_strings(json_list(reply, "needs"));
  while (std::optional<std::string> need = needs.next()) reading.needs.push_back(std::move(*need));
  return reading;
}
