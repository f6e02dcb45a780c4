/*
 * Measures and cuts UTF-8 text by characters, never bytes, turns a JSON value into a short answer,
 * changes the case of a leading character through ICU's root case map, and drops a trailing remark
 * in parentheses. Every length routine steps with utf8_sequence_length and counts an ill-formed
 * byte as one character, so fig_char_count and fig_char_offset agree; fig_truncate and
 * fig_range_label rely on that pairing. The case routines share one case map, opened on first use.
 */
#include "figures/text.h"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>

#include "figures/chars.h"
#include "num.h"
#include "panic.h"
#include "utf8.h"

// [SECTION] Characters

char32_t fig_char_at(std::string_view text, std::size_t i, std::size_t& next) {
  // next starts at i and is moved past the decoded character; 0xFFFD is passed as the value for an
  // ill-formed sequence.
  next = i;
  return utf8_next_checked(text, next, 0xFFFD);
}

std::size_t fig_char_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    std::size_t n = utf8_sequence_length(text, i);
    // A zero length marks an ill-formed byte; stepping one byte keeps the loop moving and counts
    // that byte as one character.
    i += n == 0 ? 1 : n;
  }
  return count;
}

// The byte offset where character k starts, or the text's size when it has k characters or fewer.
std::size_t fig_char_offset(std::string_view text, std::size_t k) {
  std::size_t i = 0;
  for (std::size_t count = 0; i < text.size() && count < k; ++count) {
    std::size_t n = utf8_sequence_length(text, i);
    i += n == 0 ? 1 : n;
  }
  return i;
}

// [SECTION] Lengths

std::string fig_truncate(std::string_view text, std::size_t n) {
  if (fig_char_count(text) <= n) return std::string(text);
  // Example n = 10 with 14 characters: the first 7 characters and "..." make 10. For n below 3
  // only "..." is kept, which is longer than n.
  std::string out(text.substr(0, fig_char_offset(text, n < 3 ? 0 : n - 3)));
  out += "...";
  return out;
}

std::string fig_range_label(std::string_view text, std::size_t n) {
  std::size_t count = fig_char_count(text);
  if (count <= n) return std::string(text);
  // The tail is kept: "abcdefghij" with n = 6 gives ".." and "ghij".
  std::size_t keep = n < 2 ? 0 : n - 2;
  std::string out = "..";
  out += text.substr(fig_char_offset(text, count - keep));
  return out;
}

std::optional<std::string> fig_answer_text(const Json& value) {
  if (value.is_bool()) return std::string(value.as_bool() ? "yes" : "no");
  if (value.is_string()) {
    const std::string& s = value.as_string();
    std::size_t count = fig_char_count(s);
    // An empty string or one over 48 characters gives none, as do numbers, null, arrays and
    // objects.
    if (count >= 1 && count <= 48) return s;
  }
  return std::nullopt;
}

// [SECTION] Case

namespace {

enum class CaseTo { Upper, Lower };

// The full case mapping of one character in the root locale (no language rules).
void map_char_into(std::string& out, char32_t c, CaseTo to) {
  // Opened once, on the first call, and kept for the life of the process; the empty locale name
  // selects ICU's root locale.
  static UCaseMap* const root = [] {
    UErrorCode e = U_ZERO_ERROR;
    UCaseMap* m = ucasemap_open("", 0, &e);
    qor_assert(U_SUCCESS(e), "ICU root case map opens");
    return m;
  }();
  std::string one = utf8_encode(c);
  // A lone character's full mapping fits in 32 bytes; on an ICU error or a length outside the
  // buffer the original character is appended unchanged.
  char buffer[32];
  UErrorCode e = U_ZERO_ERROR;
  auto convert = to == CaseTo::Upper ? ucasemap_utf8ToUpper : ucasemap_utf8ToLower;
  int32_t n = convert(root, buffer, sizeof buffer, one.data(), static_cast<int32_t>(one.size()), &e);
  if (U_FAILURE(e) || n < 0 || n > static_cast<int32_t>(sizeof buffer)) {
    out += one;
    return;
  }
  out.append(buffer, static_cast<std::size_t>(n));
}

bool is_upper_letter(char32_t c) {
  // ASCII is tested directly; the Unicode property covers every other character.
  return (c >= 'A' && c <= 'Z') || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

bool is_lower_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE);
}

}  // namespace

std::string fig_upper_first(std::string_view text) {
  if (text.empty()) return {};
  std::size_t next = 0;
  char32_t c = fig_char_at(text, 0, next);
  std::string out;
  out.reserve(text.size() + 4);
  // The raw byte is tested, not the decoded character, so an ill-formed first byte is copied as it
  // is rather than written out as U+FFFD.
  if (utf8_sequence_length(text, 0) == 0) {
    out += text.substr(0, next);  // an ill-formed first byte stays as it is
  } else {
    map_char_into(out, c, CaseTo::Upper);
  }
  out += text.substr(next);
  return out;
}

std::string fig_lower_first_char(char32_t first, std::string_view rest) {
  std::string out;
  out.reserve(rest.size() + 4);
  // Below U+00C0 only A to Z change, so digits, punctuation and symbols stay. A value above
  // U+10FFFF or a surrogate is written as U+FFFD.
  if (first >= 'A' && first <= 'Z') {
    out += static_cast<char>(first - 'A' + 'a');
  } else if (first >= 0xC0 && first < 0x110000 && !(first >= 0xD800 && first <= 0xDFFF)) {
    map_char_into(out, first, CaseTo::Lower);
  } else if (first < 0x110000 && !(first >= 0xD800 && first <= 0xDFFF)) {
    utf8_append(out, first);
  } else {
    utf8_append(out, 0xFFFD);
  }
  out += rest;
  return out;
}

std::string fig_lower_first(std::string_view text) {
  // The first word: skip leading white space, then up to the next white space.
  std::size_t i = 0;
  std::size_t next = 0;
  while (i < text.size() && utf8_is_space(fig_char_at(text, i, next))) i = next;
  if (i >= text.size()) return std::string(text);
  std::size_t start = i;
  std::size_t count = 0;
  bool ordinary = true;
  while (i < text.size()) {
    if (utf8_sequence_length(text, i) == 0) {
      ordinary = false;
      break;
    }
    char32_t c = fig_char_at(text, i, next);
    if (utf8_is_space(c)) break;
    // The first character must be an upper-case letter and each later one a lower-case letter:
    // "NaCl" fails at "C" and "pH" at "p". A count below 2 keeps a single letter such as "T".
    if (count == 0 ? !is_upper_letter(c) : !is_lower_letter(c)) ordinary = false;
    ++count;
    i = next;
  }
  // Only a word at the very start of the text can be the text's first character.
  if (!ordinary || count < 2 || start != 0) return std::string(text);
  char32_t first = fig_char_at(text, 0, next);
  return fig_lower_first_char(first, text.substr(next));
}

// [SECTION] Remarks and values

std::string fig_split_paren(std::string_view text) {
  // "Flux (per area)" gives "Flux". The last " (" is used, so "a (b) (c)" gives "a (b)"; the
  // parentheses are not matched against each other.
  if (text.empty() || text.back() != ')') return std::string(text);
  std::size_t at = text.rfind(" (");
  if (at == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, at));
}

std::vector<std::string> fig_labelled_values(std::span<const std::pair<std::string, std::optional<double>>> pairs) {
  std::vector<std::string> out;
  out.reserve(pairs.size());
  for (const auto& [name, value] : pairs) {
    std::string line = name;
    line += ": ";
    if (value) {
      fmt_sig_append(line, *value, 4);
    } else {
      line += "no answer";
    }
    out.push_back(std::move(line));
  }
  return out;
}
