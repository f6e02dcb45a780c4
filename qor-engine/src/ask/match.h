// Matching a question to a documented question: literal, token for token, except at slot
// tokens, whose values are read out of the question.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ask/index.h"
#include "ask/words.h"
#include "engine/engine_input.h"

// The inputs read from `question` (tokens after filler stripping) when it is worded like the
// template: the same token count; every token outside the slots equal to the template's (by
// lower-cased text; by raw text for unit tokens and exact-case words; bracketed lists also when
// equal without white space); slot tokens of the same kind, their values read by the slot's
// form. One (name, value) per slot in the template's order; none when anything differs or a slot
// value cannot be read.
std::optional<InputList> ask_match_form(const FormTemplate& form, std::span<const QuestionToken> question);

// A word whose case matters: not a stop word, and fewer than 3 characters or an upper-case
// character after its first ("K", "Pa", "km", "kPa", "pH", "NWS"; not "Airy", "density", "of").
bool ask_exact_case_word(const QuestionToken& token);

// The text without any Unicode white space.
std::string ask_strip_spaces(std::string_view text);

// The templates grouped by token count, so that a question is compared only with the templates
// of its own length: `by_count[n]` lists the positions of the templates of n tokens, ascending.
struct FormBuckets {
  std::vector<std::vector<std::size_t>> by_count;
};
FormBuckets ask_form_buckets(std::span<const FormTemplate> forms);

// One template that a question matches: its position among the templates and the read inputs.
struct FormMatch {
  std::size_t position = 0;
  InputList inputs;
};

// Every template the question matches, in template order (the buckets made from `forms`).
std::vector<FormMatch> ask_match_forms(std::span<const FormTemplate> forms, const FormBuckets& buckets,
                                       std::span<const QuestionToken> question);
