// The float text rule on arbitrary bytes: never crashes, and every text it reads gives the value
// that the C library's strtod gives for the same text without its underscores and white space
// (ASCII texts).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "panic.h"
#include "py/containers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<double> x = coerce_parse_float(text);
  if (!x) return 0;
  std::string plain;
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return 0;  // white space beyond ASCII at the ends
    if (c != '_' && c != ' ' && !(c >= '\t' && c <= '\r')) plain += c;
  }
  char* end = nullptr;
  double y = std::strtod(plain.c_str(), &end);
  qor_assert(end == plain.c_str() + plain.size(), "strtod reads every float text whole");
  qor_assert(std::isnan(*x) ? std::isnan(y) : *x == y, "the float text rule agrees with strtod");
  return 0;
}
