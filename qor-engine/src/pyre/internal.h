// What the files of the regular-expression module share beyond pyre.h.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "pycore/error.h"
#include "pyre/pyre.h"

// The spans of groups 0 to n of the first match of the form chosen by `method`, searched from
// byte 0 of `text` (valid UTF-8), or nothing when there is none.
PyOr<std::optional<std::vector<ReSpan>>> re_first_match(const PatternBody& pattern, ReMethod method,
                                                        std::string_view text);
