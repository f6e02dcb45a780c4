// The model engine: outcomes and their JSON, the engine entry, the figure memo.
//
// [SECTION] Outcome codes
// [SECTION] Outcome JSON
// [SECTION] Solving
// [SECTION] Figure memo
#include "engine/engine.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

#include "json_escape.h"
#include "num.h"

// [SECTION] Outcome codes

namespace {

// The texts are in the order of the OutcomeCode enumerators, so an enumerator's numeric value is
// its index here, and the reverse lookup casts an index back to a code. A new code needs its text
// added at the same position.
constexpr std::string_view CODE_TEXTS[] = {
    "SOLVED",         "INVALID_INPUT",       "NEEDS_INPUT", "OUT_OF_SCOPE",  "AMBIGUOUS",
    "INTERNAL_ERROR", "UNRECOGNIZED_FORMAT", "NO_SOLUTION", "MISSING_INPUT",
};

}  // namespace

// Indexes by the code's numeric value: OutcomeCode::OutOfScope is 3 and gives "OUT_OF_SCOPE".
std::string_view outcome_code_text(OutcomeCode code) { return CODE_TEXTS[static_cast<std::size_t>(code)]; }

// A linear search with exact, case-sensitive comparison, so "solved" finds nothing; the index of
// the matching text becomes the code.
std::optional<OutcomeCode> outcome_code_from_text(std::string_view text) {
  for (std::size_t k = 0; k < std::size(CODE_TEXTS); ++k)
    if (CODE_TEXTS[k] == text) return static_cast<OutcomeCode>(k);
  return std::nullopt;
}

// Every other member keeps Outcome's defaults, so its JSON form holds only "outcome", "message"
// and a null "value" and "unit".
Outcome outcome_error(OutcomeCode code, std::string message) {
  Outcome out;
  out.outcome = code;
  out.message = std::move(message);
  return out;
}

Outcome outcome_internal_error() {
  return outcome_error(OutcomeCode::InternalError,
                       "Internal error: this is a defect in the engine, not a property of your question. Please "
                       "report it with the question.");
}

// The separator goes before every part but the first, so an empty span gives "" and a single part
// comes back without any separator.
std::string engine_join(std::span<const std::string> parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

// [SECTION] Outcome JSON

// The outcome's JSON keeps the sign of negative zero.

namespace {

// A value of the values list: a number as its text, anything else by the JSON writer.
void value_append(std::string& out, const Json& value) {
  // A number is written from the text the Json value already holds rather than reformatted through
  // a double, so a procedure's digits reach the output unchanged. Lists, maps, booleans and null
  // go through the general writer.
  if (value.is_number()) {
    out += value.number_text();
  } else if (value.is_string()) {
    json_quote_append(out, value.as_string());
  } else {
    out += json_write(value);
  }
}

// Infinities and NaN have no JSON number form and become null; finite values take the shortest
// round-trip digits.
void number_or_null(std::string& out, double x) {
  if (std::isfinite(x)) {
    fmt_float_json_append(out, x);
  } else {
    out += "null";
  }
}

// Writes a leading comma, so it may only follow the object's first member; outcome_json_append
// writes "outcome" by hand for that reason.
void member(std::string& out, std::string_view key) {
  out += ",\"";
  out += key;
  out += "\":";
}

}  // namespace

void outcome_write_assumptions(std::string& out, std::span<const std::string> assumptions) {
  // An empty list writes nothing at all, not an empty array.
  if (assumptions.empty()) return;
  member(out, "assumptions");
  out += '[';
  for (std::size_t k = 0; k < assumptions.size(); ++k) {
    if (k) out += ',';
    json_quote_append(out, assumptions[k]);
  }
  out += ']';
}

// "outcome", "message", "value" and "unit" are always written first, so each optional member after
// them can rely on member's leading comma.
void outcome_json_append(std::string& out, const Outcome& o) {
  out += "{\"outcome\":\"";
  out += outcome_code_text(o.outcome);
  out += "\",\"message\":";
  json_quote_append(out, o.message);
  member(out, "value");
  // An absent value and a present non-finite value both come out as null.
  if (o.value) {
    number_or_null(out, *o.value);
  } else {
    out += "null";
  }
  member(out, "unit");
  if (o.unit) {
    json_quote_append(out, *o.unit);
  } else {
    out += "null";
  }
  if (o.solved_for) {
    member(out, "solved_for");
    json_quote_append(out, *o.solved_for);
  }
  // Each SI entry is a pair [name, value] in the list's order, with a non-finite value as null
  // inside the pair.
  if (!o.si.empty()) {
    member(out, "si");
    out += '[';
    for (std::size_t k = 0; k < o.si.size(); ++k) {
      if (k) out += ',';
      out += '[';
      json_quote_append(out, o.si[k].first);
      out += ',';
      number_or_null(out, o.si[k].second);
      out += ']';
    }
    out += ']';
  }
  // Each entry is a triple [symbol, value, unit]; the value may be any JSON value, not only a
  // number.
  if (!o.values.empty()) {
    member(out, "values");
    out += '[';
    for (std::size_t k = 0; k < o.values.size(); ++k) {
      if (k) out += ',';
      out += '[';
      json_quote_append(out, o.values[k].symbol);
      out += ',';
      value_append(out, o.values[k].value);
      out += ',';
      json_quote_append(out, o.values[k].unit);
      out += ']';
    }
    out += ']';
  }
  if (o.target) {
    member(out, "target");
    json_quote_append(out, *o.target);
  }
  if (!o.phrase.empty()) {
    member(out, "phrase");
    json_quote_append(out, o.phrase);
  }
  outcome_write_assumptions(out, o.assumptions);
  if (!o.name.empty()) {
    member(out, "name");
    json_quote_append(out, o.name);
  }
  if (!o.equation.empty()) {
    member(out, "equation");
    json_quote_append(out, o.equation);
  }
  out += '}';
}

std::string outcome_json(const Outcome& outcome) {
  std::string out;
  // Reserving 1024 bytes up front saves regrowth for most outcomes; a longer text still grows as
  // needed.
  out.reserve(1024);
  outcome_json_append(out, outcome);
  return out;
}

// [SECTION] Solving

Outcome solve(const Model& model, std::string_view key, std::span<const std::pair<std::string, InputValue>> inputs,
              std::optional<std::string_view> target) {
  // Procedures are tried first, so a key that names both a procedure and a relation answers
  // through the procedure branch, and target is then not passed on.
  if (pack_find_procedure(model, key)) return solve_procedure(model, key, inputs);
  if (const Relation* relation = pack_find_relation(model, key))
    return solve_formula(model, *relation, key, inputs, target);
  // For the key "gas" this gives "unknown capability 'gas'".
  std::string message = "unknown capability '";
  message += key;
  message += '\'';
  return outcome_error(OutcomeCode::InvalidInput, std::move(message));
}

// [SECTION] Figure memo

std::string figure_memo_key(const Json& request) {
  if (!request.is_object()) {
    // No text of [key, inputs, target] can be written: a key that begins with a character no
    // JSON text begins with, numbered so that no two such requests share it either.
    static std::atomic<std::uint64_t> failed{0};
    // The counter is static and shared by all threads; relaxed order is enough because only the
    // distinctness of each returned number matters.
    return "!unwritable request " + std::to_string(failed.fetch_add(1, std::memory_order_relaxed));
  }
  // A missing member becomes JSON null, so a request without "target" and one with "target": null
  // get the same key.
  auto member_or_null = [&](std::string_view name) {
    const Json* m = request.find(name);
    return m ? *m : Json::null();
  };
  // Only these three members, in this fixed order, enter the key; requests that differ only in
  // other members share it.
  return json_write(Json::array({member_or_null("key"), member_or_null("inputs"), member_or_null("target")}));
}

std::optional<ResultRecord>& result_record() {
  // The record is thread_local, so no locking is needed and a record stored on one thread is never
  // found from another.
  static thread_local std::optional<ResultRecord> record;
  return record;
}

void result_record_store(const Outcome& outcome, std::string memo_key, std::uint64_t work) {
  std::optional<ResultRecord>& record = result_record();
  // A failed compute clears the earlier record rather than leaving it, so a later find for the old
  // key misses.
  if (outcome.outcome != OutcomeCode::Solved) {
    record.reset();
    return;
  }
  record = ResultRecord{outcome, std::move(memo_key), work};
}

const Outcome* result_record_find(std::string_view memo_key) {
  const std::optional<ResultRecord>& record = result_record();
  // The returned pointer points into this thread's record and stays valid only until the next
  // store on the same thread replaces or clears it.
  if (!record || record->memo_key != memo_key) return nullptr;
  return &record->outcome;
}
