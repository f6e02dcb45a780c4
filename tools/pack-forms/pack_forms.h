// pack-forms: writes the documented questions ("forms") of the pack document.
//
// For every procedure, in pack order, each of its two templates becomes one "SOLVED" form:
//   "q": the template; "outcome": "SOLVED"; "key": the procedure's key;
//   "inputs": the inputs the template states (those of the structured example), in input order,
//     each as the engine reads "value unit": number × scale, then + offset (none for a difference
//     kind), written as the shortest float repr ("3000.0", "0.7000000000000001"); for a plain
//     number only "%" scales, any other word after it is a label; integer inputs as whole numbers,
//     choices as their text, lists as their text without brackets;
//   "checks": one variant question per input the template reader assigns a slot (integer inputs
//     excepted), changing only that token to the first accepted value (its last significant digit
//     one up, else one down, else its last written digit one up, else one down: the first with
//     which the procedure still solves and the slot reads the recomputed value) with that input
//     recomputed. A slot that no such value confirms (a plain 0 before "bar") gets no check and
//     stays fixed.
// The templates are read by the question reader itself, so the slots are its own; the generator
// fails when a check does not confirm its slot.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "json.h"
#include "pack/pack.h"

// The forms of a model's procedures as a JSON array, or the reason they cannot be written. The
// model needs its native dispatcher (checks are solved to be accepted).
struct FormsMade {
  Json forms;
  std::string error;
  std::vector<std::string> notes;  // slots that no check confirms
};
FormsMade pack_forms_make(const Model& model);

// The pack document's text in its layout (two-space indentation, one member a line, short arrays
// of plain values on one line up to 100 characters, texts unescaped but for quotes, backslashes
// and control characters, one final newline).
std::string pack_forms_layout(const Json& document);

// The pack document text with its "forms" made anew, or the reason it cannot be.
struct PackRewritten {
  std::string text;
  std::string error;
  std::vector<std::string> notes;
};
PackRewritten pack_forms_rewrite(std::string_view pack_text);
