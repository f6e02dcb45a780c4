// A procedure solved through solve_native, answered as one line of text for table-driven tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "native.h"

using NumberInputs = std::initializer_list<std::pair<const char*, double>>;

// The answer as text: "theta=312.320747133" (outputs in their order, joined by ", ", each number
// as the engine receives it), "refused: {message}", or "none".
std::string native_text(const NativeResult& result);

// solve_native of `key` with each input a Number (an SI value), as text.
std::string solve_text(std::string_view key, NumberInputs inputs);

// The work steps one such solve counts.
std::uint64_t solve_steps(std::string_view key, NumberInputs inputs);
