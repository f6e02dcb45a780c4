// qor-ask --match: the documented-question templates a question matches.
//
// Each input line is a question; a blank line or one starting with "#" (after blanks) prints
// nothing. Any other line prints, after tokenizing and filler stripping, a compact JSON array of
// the templates it matches in template order, each [position, key or "!" + outcome, {read inputs}]
// with the inputs in slot order, each as its JSON (floats in their shortest repr).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ask/forms.h"
#include "ask/index.h"
#include "ask/match.h"

std::optional<std::string> qor_ask_match_line(std::span<const FormTemplate> forms, const FormBuckets& buckets,
                                              std::string_view line);

// The same for the templates of the installed Model's reader index (ask_index).
std::optional<std::string> qor_ask_match(std::string_view line);
