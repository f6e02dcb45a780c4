// The embedded pack document's entries, for tests that hold a procedure to its declaration.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/native.h"

// Where the procedure of `key` and its pack entry disagree, one line each (empty when they agree):
// the entry has the `name` and the structured example `example_text` and is native; the
// dispatcher's inputs are the entry's, in order, required exactly where the entry leaves no
// default; the answer to `example` (the worked example's inputs) has the entry's outputs, in order.
std::vector<std::string> pack_entry_mismatches(std::string_view key, std::string_view name,
                                               std::string_view example_text, const NativeArgs& example);
