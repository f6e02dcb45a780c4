// Text values: the string methods called by name, translate, and the text primitives under them.
//
// [SECTION] Methods by name
// [SECTION] Characters
// [SECTION] Case mapping
//
// Texts are UTF-8; every length and position that reaches a caller counts Unicode scalar values.
// Case mappings are ICU's full mappings in the root locale ("ß" upper-cases to "SS", lower applies
// the final-sigma rule); Alphabetic, Uppercase and Lowercase are ICU's Unicode properties. The
// methods keep their own rules where they differ from Python's: title starts words only after
// U+0020, splitlines breaks only at "\n", isdigit knows only ASCII digits, a split at the empty
// text splits at every character boundary, and no method reads start, end, count or fill
// arguments.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "pycore/value.h"

// [SECTION] Methods by name

// The method `name` of a Str whose text is `text`; an unknown name fails with Unsupported
// "str.{}".
PyResult str_method(std::string_view text, std::string_view name, std::span<const Value> args);

// Each character looked up by its code point among the Dict's keys (numeric equality): kept when
// absent, dropped for None, replaced by the character of an Int or the text of a Str.
PyResult str_translate(std::string_view text, const Value& table);

// The text of argument i: Type "missing argument" when there is none, Type "a str is required"
// when it is not a Str.
PyOr<std::string_view> str_arg(std::span<const Value> args, std::size_t i);

// [SECTION] Characters

// An ASCII letter, or a character from U+00AA up with the Alphabetic property.
bool str_is_alphabetic(char32_t c);

// [SECTION] Case mapping

std::string str_upper(std::string_view text);
std::string str_lower(std::string_view text);
// The first character upper-cased (full mapping), the rest lower-cased.
std::string str_capitalize(std::string_view text);
// Each piece between U+0020 spaces capitalized; the spaces are kept as they are.
std::string str_title(std::string_view text);
