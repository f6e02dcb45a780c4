// Any bytes: the reader answers a value or an error; a value writes back to text that reads to
// the same value, compact and indented alike.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  JsonParsed p = json_parse(text);
  if (!p.ok()) {
    if (p.error.empty() || p.line == 0 || p.column == 0) std::abort();
    return 0;
  }
  for (const std::string& written : {json_write(*p.value), json_write_pretty(*p.value)}) {
    JsonParsed again = json_parse(written);
    if (!again.ok() || !(*again.value == *p.value)) std::abort();
  }
  return 0;
}
