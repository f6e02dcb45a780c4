// String escapes as JSON writes and reads them, shared by the JSON module and every other reader or
// writer of quoted text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The character a one-letter escape stands for in JSON (\" \\ \/ \b \f \n \r \t), or nothing for
// any other letter.
std::optional<char> json_escape_char(char letter);

// Reads up to `count` hex digits from the start of `text` into `value` and answers how many it
// read: fewer than `count` when the text ends or a character is not a hex digit.
std::size_t json_escape_hex(std::string_view text, std::size_t count, char32_t& value);

// Appends the text as a JSON string literal, as json_quote writes it: the quote, the backslash and
// control characters escaped, every other byte as it is.
void json_quote_append(std::string& out, std::string_view text);
