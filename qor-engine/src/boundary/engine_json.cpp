// The request text to the Outcome's JSON text, with the thread's memo of the last solved request.
#include "boundary/engine_json.h"

#include "engine/engine.h"
#include "pycore/value.h"

InputList engine_request_inputs(const Json& request, std::size_t limit) {
  InputList inputs;
  const Json* source = request.find("inputs");
  if (!source) return inputs;
  if (source->is_array()) {
    for (const Json& element : source->items()) {
      // The limit is checked before each element, so a limit of 0 gives no inputs and elements
      // past it are never converted.
      if (inputs.size() >= limit) break;
      std::string name;
      Json value;
      if (element.is_array()) {
        const Json::Array& pair = element.items();
        if (!pair.empty() && pair[0].is_string()) name = pair[0].as_string();
        if (pair.size() >= 2) value = pair[1];
      }
      inputs.emplace_back(std::move(name), json_to_input(std::move(value)));
    }
  } else if (source->is_object()) {
    for (const auto& [name, value] : source->members()) {
      if (inputs.size() >= limit) break;
      inputs.emplace_back(name, json_to_input(value));
    }
  }
  return inputs;
}

std::string solve_json(const Model& model, std::string_view request_text) {
  JsonParsed parsed = json_parse(request_text);
  if (!parsed.ok()) {
    Json answer = Json::object({{"outcome", Json::string("UNRECOGNIZED_FORMAT")},
                                {"message", Json::string("not a JSON request: " + parsed.error)}});
    return json_write(answer);
  }
  const Json& request = *parsed.value;
  InputList inputs = engine_request_inputs(request);
  // The thread's step counter is read on both sides of solve, so work counts only this request's
  // steps.
  std::uint64_t before = work_budget().steps;
  const Json* key = request.find("key");
  const Json* target = request.find("target");
  std::optional<std::string_view> target_text;
  if (target && target->is_string()) target_text = target->as_string();
  // A missing or non-text key passes an empty key; the target stays unset unless it is a text.
  Outcome outcome = solve(model, key && key->is_string() ? std::string_view(key->as_string()) : std::string_view(),
                          inputs, target_text);
  std::uint64_t work = work_budget().steps - before;
  // Reached for every parsed request whatever the outcome; only the unparsable branch above
  // returns without touching the record.
  result_record_store(outcome, figure_memo_key(request), work);
  return outcome_json(outcome);
}
