// UTF-8: encoding, decoding of valid text and of any bytes, validation and the lossy decoder that
// replaces every maximal ill-formed subpart with one U+FFFD (the Unicode standard's recommended
// practice, which Python's "replace" error handler follows). The one place that knows the
// encoding's bit layout, the one definition of white space that every reader of text shares, and
// the ASCII-only letter case that readers of fixed words (inf, true, and) share.
//
// [SECTION] Encoding
// [SECTION] Valid text
// [SECTION] Validation
// [SECTION] White space
// [SECTION] ASCII letter case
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

// Decodes the code point at byte i of any bytes and moves i past it: a well-formed sequence gives
// its code point; a byte that starts none gives `ill_formed` and moves i by that one byte.
char32_t utf8_next_checked(std::string_view s, std::size_t& i, char32_t ill_formed);

// [SECTION] White space

// The Unicode White_Space property: U+0009 to U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000 to
// U+200A, U+2028, U+2029, U+202F, U+205F and U+3000 (not U+001C to U+001F, which Python's
// str.isspace also takes).
constexpr bool utf8_is_space(char32_t c) {
  if (c < 0x80) return (c >= 0x09 && c <= 0x0D) || c == 0x20;
  switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// s without the White_Space characters at both ends, at its start, or at its end: the one trim of
// every text read from outside. Defined on any bytes: only a well-formed sequence can be white
// space, so an ill-formed byte is text and stays, and so does everything beyond it.
std::string_view utf8_trim_space(std::string_view s);
std::string_view utf8_trim_space_start(std::string_view s);
std::string_view utf8_trim_space_end(std::string_view s);

// [SECTION] ASCII letter case

// The byte with A-Z turned into a-z; every other byte unchanged.
constexpr char utf8_ascii_lower_byte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// s with A-Z turned into a-z; every other byte, those of multi-byte sequences included, unchanged.
std::string utf8_ascii_lower(std::string_view s);

// Whether utf8_ascii_lower(text) is `lower` byte for byte, without building it. `lower` is a
// lower-case word: a capital letter in it never matches. Defined here so that the number readers,
// which try "inf", "infinity" and "nan" on every number text, settle most texts on their length
// alone without a call.
constexpr bool utf8_ascii_lower_equals(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (utf8_ascii_lower_byte(text[i]) != lower[i]) return false;
  return true;
}
