// Character walking shared by the figure files: texts are read as UTF-8 scalar values, and any
// ill-formed byte counts as one character of its own (U+FFFD), so every byte string has a length
// and a cut point and nothing reads past the end.
#pragma once

#include <cstddef>
#include <string_view>

// The code point at byte i (U+FFFD for an ill-formed byte) and the byte after it.
char32_t fig_char_at(std::string_view text, std::size_t i, std::size_t& next);

// The number of characters.
std::size_t fig_char_count(std::string_view text);

// The byte offset of character k (the text's size when it has k characters or fewer).
std::size_t fig_char_offset(std::string_view text, std::size_t k);
