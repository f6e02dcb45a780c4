// Procedures through native_dispatch compared with the Python replays (tests/support/replays): the replays' own
// request generator draws seeded requests, the replay answers each, and native_dispatch must answer
// the same: the same output symbols in the same order holding the same doubles, the same refusal
// text, and where the replay fails (a division by zero, an overflow, an output that is not finite)
// the library's refusal for that failure.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/native.h"
#include "json.h"

namespace procedure_check {

struct Tally {
  std::size_t requests = 0;
  std::size_t agree = 0;
  std::size_t outputs = 0;                 // the replay answered outputs
  std::size_t refused = 0;                 // the replay refused
  std::size_t failed = 0;                  // the replay failed on accepted inputs (the library refuses)
  std::vector<std::string> disagreements;  // the first few, one line each
};

// `n` requests for `key` from the generator with `seed`; a share `refused_share` of them keeps its
// first draw even when the replay refuses it, and in a share `moved_share` one input is moved to an
// arbitrary value (out of range, zero, the ends of the double range, infinite, NaN), so that the
// checks and the library's refusals are compared too.
Tally generated(std::string_view key, std::size_t n, std::string_view seed, double refused_share = 0.1,
                double moved_share = 0.2);

// Requests written by the caller, each a JSON object {"key": K, "inputs": {symbol: number}}; a
// non-finite number is written as the string "inf", "-inf" or "nan".
Tally given(const std::vector<std::string>& requests);

// Every key compared with its replay on `n` generated requests (QOR_REPLAY_N raises it locally):
// all requests agree; the counts are printed for the record.
void expect_generated_agree(std::initializer_list<const char*> keys, std::string_view seed, std::size_t n = 300);

}  // namespace procedure_check
