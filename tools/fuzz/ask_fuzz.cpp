// Any bytes as a question to `ask` on the program's own model with its procedures: the reply is
// a JSON object with its kind's members in order and a known outcome; a solved reply carries
// the engine's answer last. Nothing crashes and nothing escapes `ask`.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ask/ask.h"
#include "ask/index.h"
#include "engine/engine.h"
#include "json.h"
#include "model/registry.h"

namespace {

void check_order(const Json& reply, std::initializer_list<std::string_view> keys) {
  const Json::Object& m = reply.members();
  std::size_t k = 0;
  for (std::string_view key : keys) {
    if (k < m.size() && m[k].first == key) ++k;
  }
  if (k != m.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool installed = [] {
    ask_install_model(shared_model());
    return true;
  }();
  (void)installed;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Json reply = ask(text);
  JsonParsed again = json_parse(json_write(reply));
  if (!again.ok() || !again.value->is_object() || reply.members().empty()) std::abort();
  const Json* outcome = reply.find("outcome");
  if (outcome == nullptr || !outcome->is_string() || !outcome_code_from_text(outcome->as_string())) std::abort();
  if (reply.members()[0].first == "outcome") {
    check_order(reply, {"outcome", "capability", "inputs", "target", "message", "alternatives", "reading"});
  } else {
    check_order(reply, {"capability", "name", "kind", "inputs", "target", "request", "reading", "alternatives",
                        "outcome", "needs", "message", "answer"});
    if (reply.find("answer") && reply.members().back().first != "answer") std::abort();
  }
  return 0;
}
