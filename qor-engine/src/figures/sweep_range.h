// Sweep range and quantity names: the interval over which a sweep axis is swept, the order in
// which a sweep visits its samples, the x-axis title and the in-sentence name of a swept input,
// and the display name and short answer of an output.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "figures/records.h"

// The interval (lo, hi), lo below hi, over which the axis is swept around its entered value,
// clipped to the input's bounds.
std::pair<double, double> fig_sweep_range(const SweepAxis& axis);

// The positions 0 .. n-1, each once: 0, n-1, then midpoints breadth-first.
std::vector<std::size_t> fig_spread_order(std::size_t n);

// The axis label with its first letter upper-cased, cut to 52 characters, and " ({unit})" unless
// the unit is empty or "1".
std::string fig_axis_title(const SweepAxis& axis);

// The swept quantity inside a sentence: "the number in {input}", "{input}", "{input}[{k}]" or
// "{input}[{row},{column}]".
std::string fig_axis_symbol(const SweepAxis& axis);

// The meaning of the first output with the symbol (its symbol when the meaning is empty); the
// symbol itself when no output has it.
std::string fig_output_name(std::span<const FigureOutput> outputs, std::string_view symbol);

// The short text answer (fig_answer_text) of the first output with the symbol.
std::optional<std::string> fig_output_answer(std::span<const FigureOutput> outputs,
                                             const std::optional<std::string>& symbol);
