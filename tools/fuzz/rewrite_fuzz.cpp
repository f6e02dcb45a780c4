// Any bytes as the SVG text of a figure, as an attribute value and as path data: the rewriting never crashes, every
// number token of a rewritten coordinate value lies within ±100000 or is left as written because it does not read
// as a number, and every number of a clipped path lies inside the clipping window.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "compute/compute.h"
#include "engine/engine_input.h"

namespace {

// The numbers written by the clipper: "M{x},{y} " and "L{x},{y} " pieces.
void check_clipped(const std::string& path) {
  if (path == "M0,0") return;
  std::size_t i = 0;
  while (i < path.size()) {
    if (path[i] != 'M' && path[i] != 'L') std::abort();
    std::size_t comma = path.find(',', i);
    std::size_t end = path.find(' ', comma);
    if (comma == std::string::npos) std::abort();
    if (end == std::string::npos) end = path.size();
    std::optional<double> x = engine_read_decimal(path.substr(i + 1, comma - i - 1));
    std::optional<double> y = engine_read_decimal(path.substr(comma + 1, end - comma - 1));
    if (!x || !y || !(*x >= COMPUTE_CLIP_X_MIN && *x <= COMPUTE_CLIP_X_MAX) ||
        !(*y >= COMPUTE_CLIP_Y_MIN && *y <= COMPUTE_CLIP_Y_MAX))
      std::abort();
    i = end + 1;
  }
}

// Every token that reads as a number lies within the bound.
void check_clamped(std::string_view text) {
  std::string token;
  auto flush = [&] {
    if (token.empty()) return;
    std::optional<double> x = engine_read_decimal(token);
    if (x && !(std::fabs(*x) <= COMPUTE_NUMBER_BOUND)) std::abort();
    token.clear();
  };
  for (char c : text) {
    bool sign = (c == '+' || c == '-') && (token.empty() || token.back() == 'e' || token.back() == 'E');
    if ((c >= '0' && c <= '9') || c == '.' || sign || ((c == 'e' || c == 'E') && !token.empty())) {
      token += c;
    } else {
      flush();
    }
  }
  flush();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)compute_rewrite_svg(text);
  check_clamped(compute_clamp_numbers(text));
  std::vector<PathCommand> commands = compute_read_path(text);
  bool lines = true;
  for (const PathCommand& c : commands) lines = lines && (c.letter == 'M' || c.letter == 'L') && c.numbers.size() % 2 == 0;
  if (lines) check_clipped(compute_clip_path(commands));
  std::string d = compute_path_value(text);
  if (!lines) check_clamped(d);
  return 0;
}
