// The question reader's entry: one question typed in words in, one reply (a JSON object) out. `ask` refuses
// what it cannot read (too long, empty, no capability matches the words), answers a documented
// question through its template, and otherwise reads the question against the best-scored
// capabilities, decides between the readings and solves a complete one through the engine.
//
// [SECTION] Replies
// [SECTION] Asking
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ask/reader.h"
#include "json.h"
#include "pack/pack.h"

// [SECTION] Replies

// {"outcome", "capability": null, "inputs": {}, "target": null, "message"}.
Json ask_refusal(std::string_view code, std::string_view message);

// (name, "formula") of the first relation with the key, else (name, "procedure") of the first
// procedure, else ("", "").
std::pair<std::string, std::string> ask_capability_kind(const Model& model, std::string_view key);

// One {"capability", "name"} object per key, in order.
Json ask_alternatives(const Model& model, const std::vector<std::string>& keys);

// The reply of one reading: the capability, its inputs, target and request, then NEEDS_INPUT
// with the reading's notes, or the engine's outcome of a solve with its answer last.
Json ask_solve_reading(const Model& model, const ReaderCandidate& reading, std::string_view label,
                       const Json& alternatives);

// [SECTION] Asking

// The reply to one question (any bytes) against the installed Model's shared index. With
// QOR_ASK_DEBUG exactly "1" it writes one line per reading (at most 8) to standard error.
Json ask(std::string_view question);
// The decision between the readings of a question, sorted best first: no reading (OUT_OF_SCOPE
// with the formula notes and the top scored keys as alternatives), no complete reading (the top
// reading's NEEDS_INPUT), rivals of the best complete reading, a much stronger incomplete top
// reading, or the best complete reading solved.
Json ask_decide(const Model& model, const std::vector<ReaderCandidate>& readings, const std::vector<std::string>& notes,
                const std::vector<std::string>& top_keys);
// The reply as compact JSON.
std::string ask_json(std::string_view question);

// The debug line of one reading (without its line break).
std::string ask_debug_line(const ReaderCandidate& reading);

// The 27 words that make every reading doubtful.
extern const std::vector<std::string_view> ASK_MEANING_CHANGING_WORDS;
