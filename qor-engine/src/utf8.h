// UTF-8: encoding, decoding of valid text, validation and the lossy decoder that replaces every
// maximal ill-formed subpart with one U+FFFD (the Unicode standard's recommended practice, which
// Python's "replace" error handler follows). The one place that knows the encoding's bit layout.
//
// [SECTION] Encoding
// [SECTION] Valid text
// [SECTION] Validation
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// [SECTION] Encoding

// Appends the bytes of code point cp (below 0x110000).
void utf8_append(std::string& out, char32_t cp);
std::string utf8_encode(char32_t cp);

// [SECTION] Valid text

// Whether b continues a sequence (10xxxxxx).
constexpr bool utf8_is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The bytes of the sequence that `lead` starts, read from its high bits alone (1 for an ASCII byte
// and for a continuation byte).
constexpr std::size_t utf8_lead_size(unsigned char lead) {
  return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// The number of code points of valid UTF-8 text: its bytes that continue no sequence.
std::size_t utf8_length(std::string_view text);

// Decodes the code point at byte i of valid text and moves i past it (never past the end).
char32_t utf8_next(std::string_view text, std::size_t& i);

// The byte offset of code point k of valid text that holds at least k code points.
std::size_t utf8_offset(std::string_view text, std::size_t k);

// [SECTION] Validation

// The length (1 to 4) of the well-formed sequence at s[i], or 0 when none starts there: a stray
// continuation byte, an overlong form, a surrogate, a value past U+10FFFF or a cut sequence.
std::size_t utf8_sequence_length(std::string_view s, std::size_t i);

// Whether every byte of s belongs to a well-formed sequence.
bool utf8_valid(std::string_view s);

// s as valid UTF-8: each maximal ill-formed subpart replaced by U+FFFD, the rest unchanged.
std::string utf8_lossy(std::string_view s);
