// The formula reader's entry as the ask decision calls it, until the formula reader lands: the
// readings of the formula capabilities among the scored ones, and its notes.
#pragma once

#include <string>
#include <vector>

#include "ask/index.h"
#include "ask/reader.h"
#include "ask/search.h"

struct FormulaReadings {
  std::vector<ReaderCandidate> readings;
  std::vector<std::string> notes;
};

FormulaReadings ask_read_formula(const AskIndex& index, const std::vector<QuestionToken>& tokens,
                                 const std::vector<ScoredEntry>& scored);
