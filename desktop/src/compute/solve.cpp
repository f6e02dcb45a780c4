// A form to a request text, the engine's answer to a display-ready result.
#include <chrono>
#include <cmath>

#include "boundary/engine_json.h"
#include "compute/compute.h"
#include "data/data.h"
#include "engine/engine_input.h"
#include "engine/explain.h"
#include "json.h"
#include "model/registry.h"
#include "num.h"
#include "pack/pack.h"
#include "utf8.h"

namespace {

bool compute_is_digit(char c) { return c >= '0' && c <= '9'; }

// The answer's members as raw values: symbol, JSON value, unit.
struct RawValue {
  std::string symbol;
  Json value;
  std::string unit;
};

// A non-empty "values" array takes precedence over a single value. Each element should be [symbol,
// value, unit], and any element still yields a row holding whichever of those parts were present.
// Otherwise a missing or null "value" gives no rows, and the symbol falls back from the answer's
// target to the form's target, then to "value".
std::vector<RawValue> compute_raw_values(const Json& answer, const CapForm& form) {
  std::vector<RawValue> raw;
  const Json* values = answer.find("values");
  if (values && values->is_array() && !values->items().empty()) {
    for (const Json& element : values->items()) {
      RawValue r;
      if (element.is_array()) {
        const Json::Array& items = element.items();
        if (!items.empty() && items[0].is_string()) r.symbol = items[0].as_string();
        if (items.size() >= 2) r.value = items[1];
        if (items.size() >= 3 && items[2].is_string()) r.unit = items[2].as_string();
      }
      raw.push_back(std::move(r));
    }
    return raw;
  }
  const Json* value = answer.find("value");
  if (!value || value->is_null()) return raw;
  RawValue r;
  const Json* target = answer.find("target");
  if (target && target->is_string())
    r.symbol = target->as_string();
  else if (form.target)
    r.symbol = *form.target;
  else
    r.symbol = "value";
  r.value = *value;
  const Json* unit = answer.find("unit");
  if (unit && unit->is_string()) r.unit = unit->as_string();
  raw.push_back(std::move(r));
  return raw;
}

// Null shows as "none" and booleans as words; whatever explain_value_text cannot format is shown
// as its JSON text.
std::string compute_shown(const Json& value) {
  if (value.is_null()) return "none";
  if (value.is_bool()) return value.as_bool() ? "true" : "false";
  if (std::optional<std::string> text = explain_value_text(value)) return *text;
  return json_write(value);
}

// A number's exact text comes from number_text rather than a formatted double.
std::string compute_exact(const Json& value) {
  if (value.is_number()) return value.number_text();
  if (value.is_string()) return value.as_string();
  return json_write(value);
}

// A form input's meaning wins over a capability output with the same symbol; the first match is
// used.
std::string compute_meaning(std::string_view symbol, const CapForm& form, const CapData* caps) {
  for (const FormInput& input : form.inputs)
    if (input.symbol == symbol) return input.meaning;
  if (caps)
    for (const Output& output : caps->outputs)
      if (output.symbol == symbol) return output.meaning;
  return {};
}

}  // namespace

// Only a "boolean" type accepts true or false; other words fall through, "yes" ending as a string.
// For an integer, leading zeros are stripped after the sign, so "+007" gives 7 and "000" gives 0.
// A decimal must start, after its sign, with a digit or point and use only digits, signs, points
// and exponent letters. It must also read as finite, else it stays a string.
Json compute_typed(std::string_view v, std::string_view type) {
  if (type == "boolean") {
    if (utf8_ascii_lower_equals(v, "true")) return Json::boolean(true);
    if (utf8_ascii_lower_equals(v, "false")) return Json::boolean(false);
  }
  std::string_view body = v;
  bool negative = false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  bool all_digits = !body.empty();
  for (char c : body) all_digits = all_digits && compute_is_digit(c);
  if (all_digits) {
    std::size_t first = body.find_first_not_of('0');
    std::string text = negative ? "-" : "";
    text += first == std::string_view::npos ? std::string_view("0") : body.substr(first);
    return Json::number(std::move(text));
  }
  bool decimal = !body.empty() && (compute_is_digit(body[0]) || body[0] == '.');
  for (char c : body)
    decimal = decimal && (compute_is_digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E');
  if (decimal) {
    std::optional<double> x = engine_read_decimal(v);
    if (x && std::isfinite(*x)) {
      std::string text;
      fmt_float_json_append(text, *x);
      return Json::number(std::move(text));
    }
  }
  return Json::string(std::string(v));
}

// Inputs keep the form's order in the request. The explanation inputs hold the typed value and the
// trimmed unit, which is empty for a dimensionless kind, so both use the same value and unit text.
ComputeRequest compute_request(const CapForm& form) {
  Json::Object inputs;
  Json explain_inputs = Json::object();
  for (const FormInput& input : form.inputs) {
    if (form.target && input.symbol == *form.target) continue;
    std::string_view v = utf8_trim_space(input.value);
    if (v.empty()) continue;
    std::string_view u;
    if (!input.unit_hint.empty() && input.unit_hint != "1") u = utf8_trim_space(input.unit);
    std::string text(v);
    if (!u.empty()) {
      text += ' ';
      text += u;
    }
    inputs.emplace_back(input.symbol, Json::string(std::move(text)));
    explain_inputs.set(input.symbol, Json::object({{"value", compute_typed(v, input.type)},
                                                   {"unit", Json::string(std::string(u))}}));
  }
  Json request = Json::object({{"key", Json::string(form.key)},
                               {"inputs", Json::object(std::move(inputs))},
                               {"target", form.target ? Json::string(*form.target) : Json::null()}});
  return {json_write(request), std::move(explain_inputs)};
}

ComputeResult compute_result_from(std::string_view answer_text, const CapForm& form, const CapData* caps,
                                  const Explain* explain, Json explain_inputs) {
  ComputeResult result;
  JsonParsed parsed = json_parse(answer_text);
  // An answer that does not parse becomes null and goes down the same path as an answer without an
  // outcome.
  Json answer = parsed.ok() ? std::move(*parsed.value) : Json::null();
  const Json* outcome = answer.find("outcome");
  result.outcome = outcome && outcome->is_string() ? outcome->as_string() : "INTERNAL_ERROR";
  result.solved = result.outcome == "SOLVED";
  const Json* message = answer.find("message");
  if (message && message->is_string()) result.message = message->as_string();

  if (result.solved) {
    std::vector<RawValue> raw = compute_raw_values(answer, form);
    for (const RawValue& r : raw)
      result.rows.push_back({r.symbol, compute_meaning(r.symbol, form, caps), compute_shown(r.value),
                             compute_exact(r.value), r.unit == "1" ? std::string() : r.unit});

    std::string name(json_text(answer, "name"));
    std::string_view equation = json_text(answer, "equation");
    // A name of "Flow" with equation "Q = vA" gives "Flow: Q = vA"; an empty equation, or one
    // equal to the name, leaves just the name.
    result.heading = equation.empty() || equation == name ? name : name + ": " + std::string(equation);

    for (const Json& a : json_list(answer, "assumptions"))
      if (a.is_string()) result.assumptions.push_back(a.as_string());

    if (explain) {
      Json outputs = Json::object();
      for (const RawValue& r : raw)
        outputs.set(r.symbol, Json::object({{"value", r.value}, {"unit", Json::string(r.unit)}}));
      Json context = Json::object({{"inputs", std::move(explain_inputs)}, {"outputs", std::move(outputs)}});
      // The standard template is tried first and short_text second. An empty template is skipped,
      // and one that explain_render cannot fill falls through to the next; with neither filled,
      // explanation stays empty.
      for (const std::string* text : {&explain->standard, &explain->short_text}) {
        if (text->empty()) continue;
        if (std::optional<std::string> filled = explain_render(*text, context)) {
          result.explanation = std::move(filled);
          break;
        }
      }
    }
  }
  return result;
}

ComputeAnswer compute_solve(const ModelEntry& entry, const CapForm& form) {
  const Model& model = entry.model();
  ComputeRequest request = compute_request(form);
  // The timing covers only solve_json, not building the request or reading the answer.
  auto start = std::chrono::steady_clock::now();
  std::string answer_text = solve_json(model, request.text);
  auto stop = std::chrono::steady_clock::now();

  ComputeAnswer out;
  ComputeResult& result = out.result;
  double ms = std::chrono::duration<double, std::milli>(stop - start).count();
  // The stored time is never negative.
  result.elapsed_ms = ms > 0 ? ms : 0.0;

  const CapData* caps = nullptr;
  const Explain* explain = nullptr;
  // Display data and explanation templates are looked up only for the first registered model, from
  // data document 0. Any other model gets null for both, so its rows take meanings only from the
  // form and carry no explanation.
  if (entry.id == model_registry().front().id) {
    const ModelData& document = data_model(0);
    caps = data_cap(document, form.key);
    explain = data_explain(document, form.key);
  }
  double elapsed = result.elapsed_ms;
  // compute_result_from leaves elapsed_ms at 0, so the measured time is saved and restored around
  // it.
  result = compute_result_from(answer_text, form, caps, explain, std::move(request.explain_inputs));
  result.elapsed_ms = elapsed;
  // This is the exact text compute_figures needs, returned so the figure job does not rebuild it
  // from the form.
  out.request_text = std::move(request.text);
  return out;
}
