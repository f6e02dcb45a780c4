// Any bytes as a search text on the program's own pack, with a limit taken from the first byte:
// rank_capabilities answers a JSON array of at most `limit` objects, each with the six members of
// a hit in order, a finite score and a snippet of at most 161 characters. Nothing crashes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ask/search.h"
#include "json.h"
#include "utf8.h"

namespace {

const Model& program_pack() {
  static const Model* model = [] {
    PackLoaded loaded = load_pack();
    if (!loaded.ok()) std::abort();
    Model* m = new Model(std::move(*loaded.model));
    ask_install_model(*m);
    return m;
  }();
  return *model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  program_pack();
  std::size_t limit = size == 0 ? 60 : data[0] % 70;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (size > 0) text.remove_prefix(1);
  std::string answer = rank_capabilities(text, limit);
  JsonParsed parsed = json_parse(answer);
  if (!parsed.ok() || !parsed.value->is_array()) std::abort();
  if (parsed.value->items().size() > limit) std::abort();
  static const char* const keys[] = {"key", "name", "kind", "topic", "score", "snippet"};
  for (const Json& hit : parsed.value->items()) {
    if (!hit.is_object() || hit.members().size() != 6) std::abort();
    for (std::size_t k = 0; k < 6; ++k) {
      if (hit.members()[k].first != keys[k]) std::abort();
    }
    if (!hit.members()[4].second.is_number()) std::abort();
    if (utf8_length(hit.members()[5].second.as_string()) > ASK_SNIPPET_CHARS + 1) std::abort();
  }
  return 0;
}
