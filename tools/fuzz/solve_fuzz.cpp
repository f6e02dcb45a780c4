// Any bytes as a request line, on the engine's synthetic test pack (its native procedures echo
// their arguments) and on the program's own model (shared_model): the driver answers a driver
// line or an Outcome whose JSON reads back as an object with a known outcome code; the request's
// memo key is JSON text exactly when the request is an object; the line as an explanation template
// over the outcome's values fills in or gives nothing. Nothing crashes.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "engine/engine.h"
#include "engine/explain.h"
#include "model/registry.h"
#include "qor_solve.h"

namespace {

const Model& synthetic_model() {
  static const Model model = [] {
    std::ifstream in(QOR_SOURCE_DIR "/qor-engine/tests/fixtures/engine_test_pack.json");
    std::stringstream text;
    text << in.rdbuf();
    PackLoaded loaded = pack_load_text(text.str());
    if (!loaded.ok()) std::abort();
    Model m = std::move(*loaded.model);
    m.native = qor_solve_echo_native;
    return m;
  }();
  return model;
}

// The program's own model: the embedded pack document with the procedure library's dispatcher.
const Model* program_model() { return &shared_model(); }

void check_answer(const Model& model, std::string_view line) {
  std::optional<std::string> answer = qor_solve_line(model, line);
  if (!answer || answer->starts_with("!Driver: ")) return;
  JsonParsed parsed = json_parse(*answer);
  if (!parsed.ok() || !parsed.value->is_object()) std::abort();
  const Json* code = parsed.value->find("outcome");
  if (!code || !code->is_string() || !outcome_code_from_text(code->as_string())) std::abort();
  // The line as a template over the answer's values.
  Json outputs = Json::object();
  if (const Json* values = parsed.value->find("values"))
    for (const Json& v : values->items())
      outputs.set(v.items()[0].as_string(), Json::object({{"value", v.items()[1]}, {"unit", v.items()[2]}}));
  (void)explain_render(line, Json::object({{"inputs", Json::object()}, {"outputs", std::move(outputs)}}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  check_answer(synthetic_model(), line);
  check_answer(*program_model(), line);
  JsonParsed request = json_parse(line);
  if (request.ok()) {
    std::string key = figure_memo_key(*request.value);
    if (json_parse(key).ok() != request.value->is_object()) std::abort();
  }
  return 0;
}
