// Plain texts: the words a key of the model stands for.
#pragma once

#include <string>
#include <string_view>

// A key (a kind's or a capability's) as the words shown for it: each underscore a space, nothing else changed
// ("molar_gas_constant" gives "molar gas constant").
std::string data_underscores_as_spaces(std::string_view key);
