#include "data/text.h"

#include "utf8.h"

namespace {

// The length of the white-space character at byte i, or 0.
std::size_t data_space_at(std::string_view text, std::size_t i) {
  std::size_t j = i;
  return utf8_is_space(utf8_next_checked(text, j, 0xFFFD)) ? j - i : 0;
}

}  // namespace

std::string_view data_trim_start(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t n = data_space_at(text, i);
    if (n == 0) break;
    i += n;
  }
  return text.substr(i);
}

std::string_view data_trim_end(std::string_view text) {
  // Walks forward so that only well-formed sequences are read; the end is the last non-space character's end.
  std::size_t end = 0, i = 0;
  while (i < text.size()) {
    std::size_t n = data_space_at(text, i);
    if (n == 0) {
      std::size_t m = utf8_sequence_length(text, i);
      i += m == 0 ? 1 : m;
      end = i;
    } else {
      i += n;
    }
  }
  return text.substr(0, end);
}

std::string_view data_trim(std::string_view text) { return data_trim_end(data_trim_start(text)); }

std::string data_underscores_as_spaces(std::string_view key) {
  std::string words(key);
  for (char& c : words)
    if (c == '_') c = ' ';
  return words;
}
