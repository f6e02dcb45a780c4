// Any bytes as the question reader's reply (and as the ranking's answer): the ask bridge answers a miss with a
// message and at most 6 hits, or a reading whose alternatives are at most 6, never the read capability and never
// two alike. Nothing crashes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "search/search.h"

namespace {

std::string fuzz_text;
std::string fuzz_rank(std::string_view, std::size_t) { return fuzz_text; }
std::string fuzz_read(std::string_view) { return fuzz_text; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_text.assign(reinterpret_cast<const char*>(data), size);
  SearchCache cache;
  AskAnswer answer = search_ask_on(SearchBackend{fuzz_rank, fuzz_read}, cache, "heat index");
  if (const AskMiss* miss = std::get_if<AskMiss>(&answer)) {
    if (miss->message.empty() || miss->hits.size() > 6) std::abort();
  } else {
    const AskReading& r = std::get<AskReading>(answer);
    if (r.alternatives.size() > 6) std::abort();
    for (std::size_t i = 0; i < r.alternatives.size(); ++i) {
      if (r.alternatives[i].key == r.hit.key && r.alternatives[i].model_id == r.hit.model_id) std::abort();
      for (std::size_t j = 0; j < i; ++j)
        if (r.alternatives[i].key == r.alternatives[j].key) std::abort();
    }
  }
  std::vector<Hit> hits = search_capabilities_on(SearchBackend{fuzz_rank, fuzz_read}, cache, "heat", 60);
  if (hits.size() > 60) std::abort();
  for (std::size_t i = 1; i < hits.size(); ++i)
    if (search_hit_before(hits[i], hits[i - 1])) std::abort();
  return 0;
}
