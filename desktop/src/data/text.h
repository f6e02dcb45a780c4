// White space at the ends of texts the user typed: every character with Unicode's White_Space property. Bytes
// that are not well-formed UTF-8 count as text, never as white space.
#pragma once

#include <string_view>

std::string_view data_trim(std::string_view text);
std::string_view data_trim_start(std::string_view text);
std::string_view data_trim_end(std::string_view text);
