/*
 * Answer collects rounded key-value pairs and keeps the first failure. answer() feeds it a list of
 * outputs and yields either that failure or a Dict.
 */
#include "lib/answer.h"

#include "lib/rounding.h"

Answer& Answer::add(std::string_view symbol, const Num& x) {
  if (err_) return *this;
  if (!x.ok()) {
    err_ = std::make_unique<PyError>(x.error());
    return *this;
  }
  PyResult cleaned = clean_number(x.value());
  if (!cleaned.ok()) {
    err_ = std::make_unique<PyError>(cleaned.take_error());
    return *this;
  }
  pairs_.emplace_back(py_str_new(symbol), cleaned.take());
  return *this;
}

PyResult Answer::result() && {
  // A failure wins over any pairs already collected.
  if (err_) return std::move(*err_);
  return py_dict_new(std::move(pairs_));
}

PyResult answer(std::initializer_list<AnswerOutput> outputs) {
  Answer out;
  out.pairs_.reserve(outputs.size());
  for (const AnswerOutput& o : outputs) out.add(o.symbol, o.value);
  return std::move(out).result();
}
