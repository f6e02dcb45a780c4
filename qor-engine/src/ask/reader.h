// The procedure reader: one question read against one procedure. It places the values the
// question states (explicit "symbol = value" assignments, bracketed lists and runs of numbers,
// free numbers with their units, choices), lists the required inputs left out, finds the asked
// output, checks the question's words against the capability and scores how well the asked words
// fit the asked output. What it cannot settle becomes a doubt; it never refuses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ask/index.h"
#include "ask/words.h"
#include "engine_input.h"
#include "pack.h"

// One reading of a question for one capability.
struct ReaderCandidate {
  std::string key;
  InputList values;                // at most one per input, in the capability's input order
  std::vector<std::string> needs;  // required inputs without a value, in input order
  std::vector<std::string> doubts;
  std::optional<std::string> target;  // the asked output
  std::uint64_t unread = 0;           // stated values placed on no input
  float score = 0.0f;                 // set by the caller: retrieval score + reading score
  float reading_score = 0.0f;

  bool complete() const { return needs.empty() && doubts.empty() && unread == 0; }
};

// The reading of `tokens` (the whole question) against `procedure` of `model`.
ReaderCandidate ask_read_procedure(const AskIndex& index, const Model& model, const Procedure& procedure,
                                   const std::vector<QuestionToken>& tokens);
