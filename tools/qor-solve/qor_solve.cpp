// qor-solve: reading request lines and answering them.
#include "qor_solve.h"

#include "engine/engine_data.h"
#include "engine/native.h"

// The checks run in a fixed order: JSON, object, key, inputs, then target. A line with several
// faults reports only the first, so {"key": 3, "target": 1} answers the key reason.
std::variant<QorSolveRequest, std::string> qor_solve_read_request(std::string_view line) {
  JsonParsed parsed = json_parse(line);
  if (!parsed.ok()) return "not JSON: " + parsed.error;
  Json& request = *parsed.value;
  if (!request.is_object()) return std::string("a request is a JSON object");
  QorSolveRequest out;
  const Json* key = request.find("key");
  if (!key || !key->is_string()) return std::string("the request has no \"key\" text");
  out.key = key->as_string();
  // Input values are moved out of the parsed tree into the request, which is why this pointer is
  // not const.
  Json* inputs = request.find("inputs");
  if (inputs && inputs->is_object()) {
    out.inputs.reserve(inputs->members().size());
    for (auto& [name, value] : inputs->members())
      out.inputs.emplace_back(std::move(name), json_to_input(std::move(value)));
  } else if (inputs && inputs->is_array()) {
    out.inputs.reserve(inputs->items().size());
    // A list lets a symbol repeat. A bad pair stops reading at once, so no partly filled request
    // is returned.
    for (Json& pair : inputs->items()) {
      if (!pair.is_array() || pair.items().size() != 2 || !pair.items()[0].is_string())
        return std::string("each input pair is [symbol, value]");
      out.inputs.emplace_back(pair.items()[0].as_string(), json_to_input(std::move(pair.items()[1])));
    }
  } else if (inputs && !inputs->is_null()) {
    return std::string("\"inputs\" is an object or a list of [symbol, value] pairs");
  }
  const Json* target = request.find("target");
  if (target && target->is_string()) {
    out.target = target->as_string();
  } else if (target && !target->is_null()) {
    return std::string("\"target\" is a text or null");
  }
  return out;
}

std::optional<std::string> qor_solve_line(const Model& model, std::string_view line) {
  // Only space, tab, CR and LF count as blanks here, so "  # x" is a comment, while any other
  // leading byte sends the line to the parser.
  std::size_t first = line.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || line[first] == '#') return std::nullopt;
  std::variant<QorSolveRequest, std::string> read = qor_solve_read_request(line);
  // The reason already carries its own prefix, such as "not JSON: ".
  if (std::string* reason = std::get_if<std::string>(&read)) return "!Driver: " + *reason;
  const QorSolveRequest& request = std::get<QorSolveRequest>(read);
  // The view points into request, which outlives the solve call below.
  std::optional<std::string_view> target;
  if (request.target) target = *request.target;
  return outcome_json(solve(model, request.key, request.inputs, target));
}

// The key is ignored. Each argument is converted from its input form to a runtime value and back
// to JSON under the same symbol, in argument order.
NativeResult qor_solve_echo_native(const std::string&, const NativeArgs& args) {
  NativeOutputs out;
  out.values.reserve(args.size());
  for (const auto& [symbol, value] : args) out.values.emplace_back(symbol, value_to_json(value_from_input(value)));
  return NativeResult::outputs(std::move(out));
}
