// Figure texts: cutting a text to a length, the short text of an answer, changing the case of a
// first letter, dropping a trailing remark in parentheses and a list of named values. Lengths
// count Unicode scalar values, never bytes; case changes use the full Unicode mappings of single
// characters.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json.h"

// The text unchanged when it has at most n characters, else its first n - 3 characters and "..."
// (n >= 3).
std::string fig_truncate(std::string_view text, std::size_t n);

// "yes" / "no" for a JSON bool, a JSON string of 1 to 48 characters itself, none otherwise.
std::optional<std::string> fig_answer_text(const Json& value);

// The first character replaced by its full upper-case mapping (one to three characters).
std::string fig_upper_first(std::string_view text);

// The first character lower-cased only when the first word is an ordinary capitalised word (an
// upper-case letter, then at least one more character, all lower-case letters): "Temperature of
// the air" gives "temperature of the air"; "CO2 flux", "NaCl", "pH" and "T" are kept. The text is
// not trimmed.
std::string fig_lower_first(std::string_view text);

// The lower-case mapping of `first` (A-Z, and the full Unicode mapping from U+00C0 up; every other
// character stays) followed by `rest`.
std::string fig_lower_first_char(char32_t first, std::string_view rest);

// The text before the last " (" when the text ends with ")" and holds " ("; else the whole text.
std::string fig_split_paren(std::string_view text);

// "{name}: {value to 4 significant figures}" per pair, or "{name}: no answer" for an absent value.
std::vector<std::string> fig_labelled_values(std::span<const std::pair<std::string, std::optional<double>>> pairs);

// The text unchanged when it has at most n characters, else ".." and its last n - 2 characters
// (n >= 2).
std::string fig_range_label(std::string_view text, std::size_t n);
