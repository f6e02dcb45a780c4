// qor-ask: the question reader's line-driven test driver.
//
// Each input line is read as bytes (any bytes; those that are not UTF-8 read as U+FFFD). A blank
// line, or one whose first non-blank character is "#", prints nothing. Otherwise, by mode:
// - rank N: the line as a search text; prints rank_capabilities(line, N), a JSON array;
// - tokens: prints the line's tokens as a JSON array of [kind, text, raw, value, after_space],
//   kind one of "word", "number", "list", "other", value a number for a number token (±1e999
//   for an infinity) and null for the others;
// - match: the documented-question templates the question matches (see qor_ask_match.h);
// - ask (the default): the question's reply as compact JSON. With json_lines every line is a
//   JSON string holding the question (so a question may be empty, blank, begin with "#" or hold
//   tabs and line breaks); a line that is not one prints "!Driver: " and why.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ask/words.h"

// The JSON array of a tokenized line.
std::string qor_ask_tokens_json(const std::vector<QuestionToken>& tokens);

// Whether a line prints nothing: blank, or a comment.
bool qor_ask_skips(std::string_view line);

struct QorAskMode {
  enum Kind { Rank, Tokens, Match, Ask } kind = Rank;
  std::size_t limit = 60;
  bool json_lines = false;
};

// The line a line prints in `mode`, or nothing for a blank or comment line.
std::optional<std::string> qor_ask_line(const QorAskMode& mode, std::string_view line);
