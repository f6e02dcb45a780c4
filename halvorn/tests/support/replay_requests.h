// Requests made by a test itself, compared with the Python replays (tests/support/replays): number
// inputs drawn around and beyond their accepted ranges, or whole requests with lists, each answered
// by the replay and by native_dispatch and compared as replay_agrees compares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/replay_check.h"

// The inputs of one request as a JSON object text: numbers as Python's repr of the double
// ({"float": "nan"} for a NaN or an infinity, which JSON cannot carry), lists of numbers as arrays.
std::string replay_inputs_text(std::initializer_list<std::pair<const char*, double>> numbers,
                               std::initializer_list<std::pair<const char*, std::vector<double>>> lists = {});

// One number input drawn on [lo, hi]: uniformly, and each bound itself now and then.
struct ReplayDraw {
  const char* symbol;
  double lo, hi;
};

// `n` requests with the inputs drawn on their ranges, seeded (the same requests every run).
std::vector<std::string> replay_draw_inputs(std::size_t n, std::uint64_t seed, std::initializer_list<ReplayDraw> draws);

// Each request (an inputs object text) answered by the replay of `key` and by native_dispatch,
// counted as replay_tally counts; a replay that cannot run is one difference.
ReplayTally replay_requests(std::string_view key, const std::vector<std::string>& inputs);
