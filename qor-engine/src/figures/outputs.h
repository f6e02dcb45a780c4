// Figure outputs and input variants: an Outcome as a flat list of named outputs, one number or
// label or short summary of them, copies of the request's inputs with one input set to a text,
// and the readers that recognise what a text input holds (true/false assignments, a logic
// formula, a number with a unit). Every reader answers none rather than failing.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_input.h"
#include "figures/records.h"
#include "json.h"
#include "pack/pack.h"

// [SECTION] Outputs

// The outcome's outputs in outcome order, with the unit of the outcome and the meaning of the
// capability's output declaration; a formula capability gives its one solved value.
std::vector<FigureOutput> fig_outcome_outputs(const Model& model, std::string_view key, const Outcome& outcome);

// The finite number of the watched whole output or list entry; none otherwise.
std::optional<double> fig_output_number(std::span<const FigureOutput> outputs, const WatchedOutput& watched);

// "{Meaning}[, entry {k}][ ({unit})]" of the watched quantity; a meaning that ends in a parenthesised group keeps
// that group as its unit part: "{Name}[, entry {k}] ({group})".
std::string fig_output_label(std::span<const FigureOutput> outputs, const WatchedOutput& watched);

// Every element as a finite number, or none as soon as one is not.
std::optional<std::vector<double>> fig_collect_numbers(std::span<const Json> items);

// "{symbol} = {value}" for a number (with its unit), a complex value, a list of numbers or a
// short answer; none for anything else.
std::optional<std::string> fig_output_summary(const FigureOutput& output);

// A complex value of an output.
struct ComplexValue {
  double re = 0.0;
  double im = 0.0;
};

// A finite JSON number as (x, 0), an object with finite numbers under "re" and "im"; none else.
std::optional<ComplexValue> fig_complex_value(const Json& value);

// 4 significant figures: "{re}" when im is 0, else "{re} {+|-} {|im|}i".
std::string fig_complex_text(double re, double im);

// [SECTION] Input variants

// The input's text: a Text itself, an Int in decimal, a Float as its repr, a JSON bool or string
// held in the value; none for null, lists and maps.
std::optional<std::string> fig_value_string(const InputValue& value);

// A copy of the inputs in which every input named `name` holds `text` as a Text.
InputList fig_inputs_with(const InputList& inputs, std::string_view name, std::string_view text);

// [SECTION] Text readers

// One true/false assignment of a text: the name and the byte range of its value.
struct FigureAssignment {
  std::string name;
  std::size_t start = 0;
  std::size_t end = 0;
};

// 1 to 6 assignments "name = value" or "name: value" with values true, false, 1, 0, t, f (any
// letter case), separated by white space, "," and ";", in a text of 1 to 400 bytes.
std::optional<std::vector<FigureAssignment>> fig_split_items(std::string_view text);

// One occurrence of a variable in a logic formula.
struct LogicOccurrence {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string name;
};

// A logic formula's variables (sorted by bytes, no repeats, 1 to 6) and their occurrences in
// text order.
struct LogicReading {
  std::vector<std::string> names;
  std::vector<LogicOccurrence> occurrences;
};

// A text of at most 400 bytes whose tokens are those of a logic formula with at least one
// operator and 1 to 6 distinct variables.
std::optional<LogicReading> fig_parse_logic(std::string_view text);

// A number at the start of a text and the trimmed rest after it.
struct NumberReading {
  double value = 0.0;
  std::string rest;
};

// A leading decimal number ("−" read as "-") with an optional rest that is no arithmetic
// expression; the number finite.
std::optional<NumberReading> fig_number_tokens(std::string_view text);
