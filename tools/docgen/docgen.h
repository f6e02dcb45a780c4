// The display side's documents made from the pack document: the catalog entry of the installed model and the
// model document's skeleton (each capability's name, kind, conditions, outputs, documented question and worked
// example). Both follow the pack: the same capabilities with the same keys and names, in its order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json.h"
#include "pack/pack.h"
#include "texts.h"

// The texts the pack does not hold: how the catalog names and describes the model.
struct DocgenModelTexts {
  std::string display;  // "Halvorn"
  std::string field;    // one line
  std::string summary;  // one line
};

// The two documents as files, or the reason they cannot be made.
struct DocgenResult {
  std::string catalog;
  std::string model;
  std::string error;
  bool ok() const { return error.empty(); }
};

// Topics in the order they first occur among the procedures, each capitalised; each topic's capabilities in
// procedure order. A worked example takes every value of the capability's first template, paired in order with
// the inputs its structured example names, converted to the input kind's SI unit (value × scale + offset, the
// offset left out for a difference kind) and written as the runtime prints a float; a dimensionless input reads
// "%" as a hundredth and any other word after its value as a label; integers, choices and lists stay as written.
// The written texts fill in each capability's purpose, formula (its tree and plain runs) and typeset conditions, and
// the explanation templates; a capability without a block keeps the skeleton alone.
DocgenResult docgen_make(const Model& model, const DocgenModelTexts& texts, const DocgenTexts& written);

// The symbols a structured example names, in its order: "solve('key', T='305.15 K', RH=0.7)" gives T and RH.
// Nothing when the text is not such a call.
std::optional<std::vector<std::string>> docgen_example_symbols(std::string_view structured_example);

// The "name = value" items of a template "{Title} with {name} = {value}, ... and {name} = {value}.": the value
// texts in order. Nothing when the text has no such items.
std::optional<std::vector<std::string>> docgen_template_values(std::string_view question);

// Both documents laid out for reading: two-space indentation, one member a line; an array of plain values stands
// on one line when it fits in 118 characters or has at most three items.
std::string docgen_layout(const Json& value);
