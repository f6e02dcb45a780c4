// A procedure's answer: its result dictionary built from Nums in output order, every output rounded by
// clean_number (lib/rounding.h) on the way in.
#pragma once

#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/formula.h"
#include "pycore/value.h"

// A procedure's result dictionary, built in output order: each output is rounded by clean_number
// when it is added; the first failure (of an output's own steps or of its rounding) is kept and
// later additions are skipped. (AnswerOutput, not Output: the program also links the desktop's display
// records, whose Output is another type of the same scope.)
struct AnswerOutput;

class Answer {
  friend PyResult answer(std::initializer_list<AnswerOutput> outputs);

 public:
  Answer& add(std::string_view symbol, const Num& x);
  PyResult result() &&;

 private:
  std::vector<std::pair<Value, Value>> pairs_;
  std::unique_ptr<PyError> err_;
};

struct AnswerOutput {
  std::string_view symbol;
  Num value;
};
// The result dictionary of the outputs in this order: return answer({{"p", p}, {"T", T}});
PyResult answer(std::initializer_list<AnswerOutput> outputs);
