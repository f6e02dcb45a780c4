// UTF-8 encoding, decoding and validation; the white-space trim; ASCII letter case.
#include "utf8.h"

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// The sequence at s[i]: its length with `valid` set when it is well-formed, else the length of
// its maximal ill-formed subpart (at least 1). The second byte's range rules out overlong forms,
// surrogates and values past U+10FFFF.
std::size_t scan(std::string_view s, std::size_t i, bool& valid) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  valid = true;
  if (b0 < 0x80) return 1;
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;  // no overlong forms
    if (b0 == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
  } else {
    valid = false;
    return 1;
  }
  std::size_t k = 1;
  for (; k <= need; ++k) {
    if (i + k >= s.size()) break;
    unsigned char b = byte(i + k);
    unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
    if (b < min || b > max) break;
  }
  if (k > need) return need + 1;
  valid = false;
  return k;
}

}  // namespace

void utf8_append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string utf8_encode(char32_t cp) {
  std::string out;
  utf8_append(out, cp);
  return out;
}

std::size_t utf8_length(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += !utf8_is_continuation(static_cast<unsigned char>(c));
  return n;
}

char32_t utf8_next(std::string_view text, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  std::size_t extra = utf8_lead_size(lead) - 1;
  char32_t c = lead & (0x3F >> extra);
  for (std::size_t k = 1; k <= extra && i + k < text.size(); ++k) c = (c << 6) | (byte(i + k) & 0x3F);
  i = i + 1 + extra < text.size() ? i + 1 + extra : text.size();
  return c;
}

std::size_t utf8_offset(std::string_view text, std::size_t k) {
  std::size_t i = 0;
  for (; k > 0; --k) {
    ++i;
    while (i < text.size() && utf8_is_continuation(static_cast<unsigned char>(text[i]))) ++i;
  }
  return i;
}

std::size_t utf8_sequence_length(std::string_view s, std::size_t i) {
  bool valid;
  std::size_t n = scan(s, i, valid);
  return valid ? n : 0;
}

bool utf8_valid(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    bool valid;
    i += scan(s, i, valid);
    if (!valid) return false;
  }
  return true;
}

std::string utf8_lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    bool valid;
    std::size_t n = scan(s, i, valid);
    if (valid) {
      out.append(s.substr(i, n));
    } else {
      out.append(REPLACEMENT);
    }
    i += n;
  }
  return out;
}

char32_t utf8_next_checked(std::string_view s, std::size_t& i, char32_t ill_formed) {
  bool valid;
  scan(s, i, valid);
  if (!valid) {
    ++i;
    return ill_formed;
  }
  return utf8_next(s, i);
}

namespace {

// The byte length of the White_Space character at s[i], or 0. Past ASCII every one of them takes
// two or three bytes led by C2, E1, E2 or E3, and a sequence with one of these leads is
// well-formed exactly when its continuation bytes follow.
std::size_t space_length_at(std::string_view s, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return lead == ' ' || (lead >= 0x09 && lead <= 0x0D);
  const std::size_t n = lead == 0xC2 ? 2 : lead >= 0xE1 && lead <= 0xE3 ? 3 : 0;
  if (n == 0 || s.size() - i < n) return 0;
  char32_t c = lead & (n == 2 ? 0x1F : 0x0F);
  for (std::size_t k = 1; k < n; ++k) {
    if (!utf8_is_continuation(byte(i + k))) return 0;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  return utf8_is_space(c) ? n : 0;
}

std::string_view trim_space(std::string_view s, bool from_start, bool from_end) {
  std::size_t begin = 0, end = s.size();
  while (from_start && begin < end) {
    const std::size_t n = space_length_at(s, begin);
    if (n == 0) break;
    begin += n;
  }
  // Read forward, every byte that is not a continuation byte begins a character (a well-formed
  // sequence or one ill-formed byte), so a white-space character at the end begins at the last
  // such byte, at most two bytes before the end, and its sequence ends exactly at the end.
  while (from_end && end > begin) {
    std::size_t lead = end - 1;
    while (lead > begin && end - lead < 3 && utf8_is_continuation(static_cast<unsigned char>(s[lead]))) --lead;
    if (space_length_at(s, lead) != end - lead) break;
    end = lead;
  }
  return s.substr(begin, end - begin);
}

}  // namespace

std::string_view utf8_trim_space(std::string_view s) { return trim_space(s, true, true); }
std::string_view utf8_trim_space_start(std::string_view s) { return trim_space(s, true, false); }
std::string_view utf8_trim_space_end(std::string_view s) { return trim_space(s, false, true); }

std::string utf8_ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = utf8_ascii_lower_byte(c);
  return out;
}
