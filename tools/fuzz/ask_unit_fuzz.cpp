// Any bytes tokenized as a question; the unit after every number token, and after positions and
// counts taken from the bytes: at most 7 tokens, within the list, its text the glued raw texts of
// the tokens it spans, and a text that unit_parse accepts with the same unit. Nothing crashes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ask/literal.h"
#include "ask/words.h"
#include "units/units.h"

namespace {

void check(const std::vector<QuestionToken>& tokens, std::size_t n, std::size_t b) {
  std::optional<UnitReading> unit = ask_read_unit(tokens, n, b);
  if (!unit) return;
  const std::size_t limit = std::min(n, tokens.size());
  if (unit->count < 1 || unit->count > ASK_UNIT_MAX_TOKENS || b + unit->count >= limit) std::abort();
  std::string text;
  for (std::size_t i = 1; i <= unit->count; ++i) text += tokens[b + i].raw;
  if (text != unit->text) std::abort();
  UnitParsed parsed = unit_parse(unit->text);
  if (!parsed.ok() || !(*parsed.unit == unit->unit)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<QuestionToken> tokens = ask_tokenize(text);
  for (std::size_t b = 0; b < tokens.size(); ++b)
    if (tokens[b].kind == TokenKind::Number) check(tokens, tokens.size(), b);
  // Positions and counts from the first bytes, also past the list.
  if (size >= 2) check(tokens, data[0] % 16, data[1] % 16);
  if (size >= 1) check(tokens, tokens.size(), data[0]);
  if (ask_token_lists_differ(tokens, tokens)) {
    // A list differs from itself only through a number that is not finite.
    bool infinite = false;
    for (const QuestionToken& t : tokens) infinite = infinite || (t.kind == TokenKind::Number && !std::isfinite(t.value));
    if (!infinite) std::abort();
  }
  return 0;
}
