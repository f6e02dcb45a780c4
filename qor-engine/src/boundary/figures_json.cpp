// The figure request text to the figures' JSON text, starting from the thread's remembered outcome.
#include "boundary/engine_json.h"
#include "engine/engine.h"
#include "engine/engine_input.h"
#include "figures/budget.h"
#include "figures/driver.h"
#include "json.h"
#include "pack/pack.h"

// Parses the request text, reads its inputs and its optional "budget", "ms", "key" and "target"
// members, and passes them to build_figures_with_clock. The thread's stored result record is
// passed along only when its memo key matches this request's. The figures come back as a JSON
// array of objects with slug, title, svg and caption, and figures_json uses the monotonic clock
// for this.
std::string figures_json(const Model& model, std::string_view request_text) {
  return figures_json_with_clock(model, request_text, fig_monotonic_clock());
}

std::string figures_json_with_clock(const Model& model, std::string_view request_text, FigureClock& clock) {
  JsonParsed parsed = json_parse(request_text);
  // A request that does not parse gives an empty array, never an error text.
  if (!parsed.ok()) return "[]";
  const Json& request = *parsed.value;
  InputList inputs = engine_request_inputs(request, FIGURES_MAX_INPUTS);

  std::optional<std::uint64_t> budget;
  const Json* b = request.find("budget");
  if (b && b->is_number()) {
    const std::string& text = b->number_text();
    // The raw number text must be plain ASCII digits, so "1.5", "-3" and "1e3" leave the budget
    // unset instead of being rounded or clamped.
    bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    // Up to 20 digits; the largest of them that fits 64 bits is 18446744073709551615.
    if (digits && (text.size() < 20 || (text.size() == 20 && text <= "18446744073709551615")))
      budget = std::stoull(text);
  }
  std::optional<double> ms;
  const Json* m = request.find("ms");
  if (m) {
    std::optional<double> x = json_finite_number(*m);
    // A non-finite, zero or negative "ms" leaves ms unset.
    if (x && *x > 0) ms = x;
  }

  std::optional<FigureGiven> given;
  // The remembered outcome is reused only when its memo key equals the key of this exact request;
  // otherwise the figures start with no given outcome.
  if (const std::optional<ResultRecord>& record = result_record();
      record && record->memo_key == figure_memo_key(request))
    given = FigureGiven{record->outcome, record->work};

  const Json* key = request.find("key");
  const Json* target = request.find("target");
  std::optional<std::string> target_text;
  if (target && target->is_string()) target_text = target->as_string();
  // A missing or non-string "key" becomes an empty view, not a refusal.
  std::vector<Figure> figures =
      build_figures_with_clock(model, key && key->is_string() ? std::string_view(key->as_string()) : std::string_view(),
                               inputs, std::move(target_text), budget, ms, std::move(given), clock);

  Json::Array out;
  // The figures are not used after this loop, so their texts are moved into the JSON.
  for (Figure& figure : figures)
    out.push_back(Json::object({{"slug", Json::string(std::move(figure.slug))},
                                {"title", Json::string(std::move(figure.title))},
                                {"svg", Json::string(std::move(figure.svg))},
                                {"caption", Json::string(std::move(figure.caption))}}));
  return json_write(Json::array(std::move(out)));
}
