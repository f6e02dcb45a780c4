// Capability forms: the input lines of a capability page, built from the engine's declarations (a procedure's
// inputs, or a formula record's symbols) and prefilled with the capability's worked example from the model
// document. A form is built fresh on every call and belongs to its caller.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/data.h"
#include "pack/pack.h"

// One input line of a form; every text owned.
struct FormInput {
  std::string symbol;   // as the engine and the worked example name it
  std::string meaning;  // the words shown beside the input
  std::string unit_hint;  // SI unit of the input's kind; empty for a kind the model does not have ("number")
  std::string type;       // "number", "choice", "integer", "vector", "matrix", "edges", "boolean", "text"
  std::vector<std::string> choices;  // the allowed values of a "choice" input
  std::string value;                 // what the user edits, prefilled from the worked example
  std::string unit;
  std::string example_value;  // the prefill, kept unchanged
  std::string example_unit;
  bool required = true;
  bool operator==(const FormInput&) const = default;
};

// The input form of one capability.
struct CapForm {
  std::string key;
  std::vector<FormInput> inputs;  // in the procedure's input order, or the formula record's symbol order
  std::optional<std::string> target;          // formula mode only: the symbol solved for
  std::optional<std::string> default_target;  // the target as built
  std::string_view model_id;                  // the installed model's id, shared by every form
  bool formula_mode = false;
  bool operator==(const CapForm&) const = default;
};

// The form of capability `key` of the program's model, prefilled from its model document; none when neither a
// formula record nor a procedure of the model has that key. Builds the model and reads the document first when
// that has not happened yet.
std::optional<CapForm> data_capability_form(std::string_view key);

// The same on a given model and display data (`caps`: the capability's display data, or nullptr), for model id
// `model_id` (text that outlives the form).
std::optional<CapForm> data_capability_form_for(const Model& model, const CapData* caps, std::string_view model_id,
                                                std::string_view key);

// The SI unit text of the kind named exactly `kind`; empty when the model has no such kind.
std::string data_kind_unit(const PackMap<Kind>& kinds, std::string_view kind);
