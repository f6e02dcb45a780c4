// qor-ask --match: the documented-question templates a question matches.
//
// Each input line that qor_ask_line does not pass over as blank or a comment is a question. It
// prints, after tokenizing and filler stripping, a compact JSON array of the templates it matches
// in template order, each [position, key or "!" + outcome, {read inputs}] with the inputs in slot
// order, each as its JSON (floats in their shortest repr).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "ask/forms.h"
#include "ask/index.h"
#include "ask/match.h"

std::string qor_ask_match_line(std::span<const FormTemplate> forms, const FormBuckets& buckets, std::string_view line);

// The same for the templates of the installed Model's reader index (ask_index).
std::string qor_ask_match(std::string_view line);
