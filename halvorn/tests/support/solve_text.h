// A procedure solved through native_dispatch with number inputs, answered as one line of text for
// table-driven tests (native_answer_text: "p=70108.0426498 T=268.65", "refused: {message}", "none").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using NumberInputs = std::vector<std::pair<const char*, double>>;

// native_dispatch of `key` with each input a Number (an SI value), as text.
std::string solve_text(std::string_view key, const NumberInputs& inputs);

// The work steps one such solve counts.
std::uint64_t solve_steps(std::string_view key, const NumberInputs& inputs);
