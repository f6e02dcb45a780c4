// Explanation templates: a capability's short and standard explanations ("The computed crustal
// root depth is {out:root}.") filled in from a result's inputs and outputs. A template is shown
// only when every placeholder in it can be filled; otherwise it gives nothing.
//
// A placeholder is "{" kind ":" name "}" without spaces; the name is an ASCII letter or "_"
// followed by ASCII letters, digits or "_":
//   {in:NAME}    the input's value text, then " " and its unit when it has one
//   {out:NAME}   the same for an output
//   {val:NAME}   the same, looked up in the outputs, then the inputs
//   {unit:NAME}  the unit alone (outputs, then inputs); a missing unit leaves the template unfilled
// Any other "{" and every "}" outside a placeholder is copied as it stands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "json.h"

// The data object: "inputs" and "outputs", each an object of symbol to an entry {"value": any,
// "unit": text}; an absent member or one that is not an object counts as empty. An entry's unit is
// absent, null, "1" or "" for none; a string gives its text, any other value its compact JSON text.
std::optional<std::string> explain_render(std::string_view template_text, const Json& data);

// The text that stands for a value: null gives nothing; a boolean "yes" or "no"; a number written
// with ".", "e" or "E" its double to 6 significant figures ("0.123457", "1.23457e+06"); an integer
// number its text as written ("-0" as "0"); a string itself; an array "[a, b]"; an object of exactly
// "re" and "im" numbers "1.5 - 2i"; any other object "{name: text, ...}". An array or object with a
// member that gives nothing gives nothing.
std::optional<std::string> explain_value_text(const Json& value);

// What explain_placeholder reads after a "{".
enum class ExplainKind { In, Out, Val, Unit };
struct ExplainPlaceholder {
  ExplainKind kind;
  std::string_view name;
  std::size_t length;  // the characters read after the "{", the closing "}" included
};

// The placeholder whose text starts right after a "{": the kind runs to the first ":" of `rest`
// and the name from there to the first "}"; nothing for any other shape ("{x}", "{in:}",
// "{in:2a}", "{in: a}", "{IN:a}", "{in:a").
std::optional<ExplainPlaceholder> explain_placeholder(std::string_view rest);

// A number's double (nothing for a value that is not a number).
std::optional<double> explain_number(const Json& value);

// The "im" member of an object, or nullptr.
const Json* explain_im(const Json& object);
