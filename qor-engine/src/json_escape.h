// The pieces of a string escape, shared by the JSON reader and every other reader of quoted text.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// The character a one-letter escape stands for in JSON (\" \\ \/ \b \f \n \r \t), or nothing for
// any other letter.
std::optional<char> json_escape_char(char letter);

// Reads up to `count` hex digits from the start of `text` into `value` and answers how many it
// read: fewer than `count` when the text ends or a character is not a hex digit.
std::size_t json_escape_hex(std::string_view text, std::size_t count, char32_t& value);
