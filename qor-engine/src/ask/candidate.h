// One reading of a question against one capability: the values it places on the capability's
// inputs, what it still needs, what makes it doubtful, the output it asks for and its scores. The
// procedure reader and the formula reader both answer with it; the ask decision orders, compares
// and answers them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "engine_input.h"

struct ReaderCandidate {
  std::string key;                                          // the capability key
  std::vector<std::pair<std::string, InputValue>> values;  // (input symbol, value), in input order
  std::vector<std::string> needs;                          // required inputs without a value
  std::vector<std::string> doubts;                         // doubt notes, in the order raised
  std::optional<std::string> target;                       // the asked output symbol
  std::uint64_t unread = 0;                                // stated values placed on no input
  float score = 0.0f;                                      // retrieval score plus reading score
  float reading_score = 0.0f;                              // the asked words against the asked output

  // No needs, no doubts and every stated value placed.
  bool complete() const { return needs.empty() && doubts.empty() && unread == 0; }
};
