// Plain texts: the white space at the ends of texts the user typed, and the words a key of the model stands for.
#pragma once

#include <string>
#include <string_view>

// `text` without white space at its ends: every character with Unicode's White_Space property. Bytes that are not
// well-formed UTF-8 count as text, never as white space.
std::string_view data_trim(std::string_view text);
std::string_view data_trim_start(std::string_view text);
std::string_view data_trim_end(std::string_view text);

// A key (a kind's or a capability's) as the words shown for it: each underscore a space, nothing else changed
// ("molar_gas_constant" gives "molar gas constant").
std::string data_underscores_as_spaces(std::string_view key);
