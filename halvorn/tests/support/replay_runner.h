// Differential comparison of procedures with their Python replays (tests/support/replays): seeded
// random requests from the replays' generator, answered by the replay and by native_dispatch, compared
// as the replays' compare.py compares (outputs: same symbols in the same order, the same doubles;
// refusals: the same text; a replay failure the library decides on: the library's refusal).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/native.h"

struct ReplayComparison {
  std::size_t requests = 0;
  std::size_t agree = 0;
  std::size_t outputs = 0;                 // requests the replay answered with outputs
  std::size_t refused = 0;                 // requests the replay refused
  std::size_t failed = 0;                  // requests the replay failed on (non-finite output, division by zero, ...)
  std::vector<std::string> disagreements;  // the first few, one line each
};

// `n` requests for `key` drawn with `seed`; in a share `moved_share` of them one number input is
// moved anywhere, inside or outside its accepted range, so the checks take part too. The number of requests per key can
// be raised for a local run with the environment variable QOR_REPLAY_N.
ReplayComparison replay_compare(std::string_view key, std::size_t n, std::string_view seed, double moved_share = 0.2);

// The request count for a key: QOR_REPLAY_N when set, else `fallback`.
std::size_t replay_count(std::size_t fallback);

// A native answer as one line: "c=1506.34678363 ..." (each output as its JSON text), "refused: {message}"
// or "none".
std::string native_answer_text(const NativeResult& r);
