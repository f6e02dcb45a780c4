// Until the formula reader lands, no question reads as a formula question.
#include "ask/formula_pending.h"

FormulaReadings ask_read_formula(const AskIndex&, const std::vector<QuestionToken>&, const std::vector<ScoredEntry>&) {
  return {};
}
