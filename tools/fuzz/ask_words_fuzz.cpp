// Any bytes through the question reader's words: at most 400 tokens; every token's raw and text
// are valid UTF-8 and not empty; a number token has a value that is not NaN and every other token
// NaN; content words and their normalised forms are valid UTF-8 words without "'" (a hyphen
// piece's normalised form may be a stop word: "x-cans" gives "can");
// the trimmed range lies within the tokens. Nothing crashes or reads past the text.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ask/words.h"
#include "utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<QuestionToken> tokens = ask_tokenize(text);
  if (tokens.size() > ASK_MAX_TOKENS) std::abort();
  for (const QuestionToken& t : tokens) {
    if (t.raw.empty() || t.text.empty() || !utf8_valid(t.raw) || !utf8_valid(t.text)) std::abort();
    if ((t.kind == TokenKind::Number) == std::isnan(t.value)) std::abort();
  }
  auto [start, end] = ask_strip_fillers(tokens);
  if (start > end || end > tokens.size()) std::abort();
  for (const std::string& w : ask_content_words(text)) {
    if (w.empty() || !utf8_valid(w) || w.find('\'') != std::string::npos) std::abort();
    if (!utf8_valid(ask_normalize_word(w))) std::abort();
  }
  return 0;
}
