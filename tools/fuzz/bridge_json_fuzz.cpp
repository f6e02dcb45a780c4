// Any bytes as a request text of the desktop's two JSON interfaces, on the program's model: solve_json answers a
// JSON object with an outcome code, figures_json a JSON array of objects with the four texts, one after the other on
// the same thread (so the figure job may start from the remembered outcome). Nothing crashes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "boundary/engine_json.h"
#include "engine/engine.h"
#include "model/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const Model& model = shared_model();
  JsonParsed answer = json_parse(solve_json(model, text));
  if (!answer.ok() || !answer.value->is_object()) std::abort();
  const Json* code = answer.value->find("outcome");
  if (!code || !code->is_string() || !outcome_code_from_text(code->as_string())) std::abort();
  JsonParsed figures = json_parse(figures_json(model, text));
  if (!figures.ok() || !figures.value->is_array()) std::abort();
  for (const Json& figure : figures.value->items())
    for (const char* member : {"slug", "title", "svg", "caption"}) {
      const Json* m = figure.find(member);
      if (!m || !m->is_string()) std::abort();
    }
  return 0;
}
