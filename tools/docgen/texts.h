// The model document's written texts: each capability's purpose, formula, typeset conditions and explanation
// templates, kept in a readable source file (tools/docgen/halvorn.texts) and turned into the document's trees and
// runs by qor-docgen.
//
// The source is a list of blocks, one per capability:
//
//   == potential_temperature
//   purpose: Poisson's equation gives the temperature ...
//   math: θ = T \left( \frac{p_0}{p} \right)^{R_d/c_{pd}}
//   cond: 150\u{K} \le T \le 350\u{K}
//   cond: -
//   short: The potential temperature is {out:theta}.
//   standard: ...
//
// A line that starts with blanks continues the line before it (joined with one space); "#" starts a comment line.
// Every field but "cond" is given at most once; "cond" once per condition of the capability, in order, "-" for a
// condition written only in words.
//
// Formulas are written in a small TeX-like notation, one node per token:
//   letters (ASCII or Greek) in a run   identifier, italic ("RH", "θ"); blanks separate identifiers
//   digits with one optional "."        number
//   = + - < > <= >=                      operators ("-" is the minus sign U+2212, "<=" "≤", ">=" "≥")
//   , ;                                  punctuation
//   ( ) [ ] | /                          upright text
//   x_a  x^a  x_a^b                      scripts: one character or command, or a {group}
//   {…}                                  a group: one node, or a row of several ("{}" is an empty row)
//   \frac{a}{b} \sqrt{a} \bar{a}         fraction, square root, bar accent
//   \left( … \right)                     body between stretched delimiters ("." for none)
//   \sum \int                            big operators, limits as scripts
//   \r{text} \t{text} \o{text} \i{text} \n{text}   upright, prose, operator, identifier, number text as given
//   \u{K}                                thin space and an upright unit
//   \, \; \quad                          spaces of 0.17, 0.25 and 1 em (a line may break at \quad)
//   \times \cdot \pm \le \ge \approx \to \equiv   operators
//   \dots \Delta \partial \infty         upright symbols
//   \ln \log \exp \sin \cos \tan …      function names, upright
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json.h"

// One capability's block of the source.
struct DocgenCapTexts {
  std::string key;
  std::string purpose;
  std::optional<Json> math;     // a "g" row
  bool has_conditions = false;  // any "cond" line given
  std::vector<Json> cond_math;  // one per "cond" line: a "g" row, or null
  std::string short_text;
  std::string standard;
};

struct DocgenTexts {
  std::vector<DocgenCapTexts> caps;  // in source order
  std::string error;                 // "line N: why" for the first fault
  bool ok() const { return error.empty(); }
};

// Reads the source; formulas are parsed here, so a fault in one names its line.
DocgenTexts docgen_read_texts(std::string_view source);

// A formula in the notation above as a "g" row, or the reason it is not one.
struct DocgenMath {
  std::optional<Json> row;
  std::string error;
};
DocgenMath docgen_math(std::string_view formula);

// The plain-text form of a typeset formula: runs of [text, position], position 0 on the baseline, 1 raised, 2
// lowered. No run is empty and neighbouring runs never share a position. Fractions become "a/b" with parentheses
// around a part of several nodes, roots "√(…)", a bar accent "mean(…)", scripts inside scripts "_x" and "^x".
Json docgen_eq(const Json& math);
