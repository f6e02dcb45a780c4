// The engine's JSON boundary with the desktop: a request text in, an answer text out, on the calling thread.
//
// A request is a JSON object {"key": text, "inputs": {symbol: value, ...}, "target": text or null}; "inputs" may
// also be an array of [name, value] pairs. `solve_json` answers the Outcome's compact JSON and remembers a solved
// outcome in the thread's ResultRecord, so that a figure job for the same request on the same thread starts from
// it instead of solving again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/engine_input.h"
#include "json.h"

// The boundary takes the model and a figure clock by reference only, so its includers see neither the engine nor
// the figures.
struct Model;
class FigureClock;

// The request's inputs in order, at most `limit` of them: the members of an "inputs" object, or the [name, value]
// pairs of an "inputs" array (the name empty when an element has no text first item, the value null when it is not
// an array of at least two items); anything else gives none. Every value goes through json_to_input.
InputList engine_request_inputs(const Json& request, std::size_t limit = SIZE_MAX);

// Solves the request text. A text that is not JSON answers
// {"outcome":"UNRECOGNIZED_FORMAT","message":"not a JSON request: {reader's error}"} and leaves the ResultRecord
// as it was; every other text is solved ("key" and "target" read when they are texts) and replaces the record: a
// SOLVED outcome with its memo key and work steps, anything else empties it.
std::string solve_json(const Model& model, std::string_view request_text);

// The figures of a figure request: the request of solve_json with two optional members, "budget" (an unsigned
// whole number of solves) and "ms" (the user's own solve time, finite and above 0); other values of them count as
// absent. At most the first 64 inputs are passed on. When the thread's ResultRecord was made for the same key,
// inputs and target, the figure driver starts from its outcome. Answers the compact JSON array of
// {"slug", "title", "svg", "caption"} objects in the driver's order; a text that is not JSON answers "[]".
std::string figures_json(const Model& model, std::string_view request_text);
// The same with the figure budget's clock to read (tests pass one that stands still).
std::string figures_json_with_clock(const Model& model, std::string_view request_text, FigureClock& clock);

// The most inputs a figure request passes on.
inline constexpr std::size_t FIGURES_MAX_INPUTS = 64;
