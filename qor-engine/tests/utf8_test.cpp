// UTF-8: encoding, decoding and the lossy decoder, against Python's decoder on random bytes; white space
// against ICU's White_Space property, and its trim against Python's strip.
#include "utf8.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/python_oracle.h"

namespace {

std::string to_hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Strings of 1 to 12 bytes drawn mostly from the lead and continuation ranges.
std::vector<std::string> random_bytes(unsigned seed, int count) {
  std::mt19937 rng(seed);
  const unsigned char pool[] = {'a',  0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF,
                                0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF3, 0xF4, 0xF5, 0xFF};
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    std::string s;
    int n = 1 + static_cast<int>(rng() % 12);
    for (int k = 0; k < n; ++k) s += static_cast<char>(pool[rng() % sizeof pool]);
    out.push_back(s);
  }
  return out;
}

TEST(Utf8, EncodeAndDecodeEveryLength) {
  struct Case {
    char32_t cp;
    const char* bytes;
  };
  const Case cases[] = {
      {0x00, std::string_view("\0", 1).data()},
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x2013, "\xE2\x80\x93"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.cp));
    std::string bytes = c.cp == 0 ? std::string(1, '\0') : std::string(c.bytes);
    EXPECT_EQ(utf8_encode(c.cp), bytes);
    std::size_t i = 0;
    EXPECT_EQ(utf8_next(bytes, i), c.cp);
    EXPECT_EQ(i, bytes.size());
    EXPECT_EQ(utf8_lead_size(static_cast<unsigned char>(bytes[0])), bytes.size());
    EXPECT_EQ(utf8_sequence_length(bytes, 0), bytes.size());
    EXPECT_TRUE(utf8_valid(bytes));
    EXPECT_EQ(utf8_length(bytes), 1u);
  }
  std::string text = "a\xC3\xA9\xE2\x80\x93\xF0\x9F\x98\x80z";
  EXPECT_EQ(utf8_length(text), 5u);
  EXPECT_EQ(utf8_offset(text, 0), 0u);
  EXPECT_EQ(utf8_offset(text, 2), 3u);
  EXPECT_EQ(utf8_offset(text, 4), 10u);
  EXPECT_EQ(utf8_offset(text, 5), 11u);
  // A cut sequence at the end of valid-looking text decodes without reading past the end.
  std::size_t i = 0;
  utf8_next(std::string_view("\xE2\x80", 2), i);
  EXPECT_EQ(i, 2u);
}

TEST(Utf8, IllFormedSequencesAreOneReplacementPerMaximalSubpart) {
  const std::string R = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"--he\xFFlp", "--he" + R + "lp"},
      {"\xC0\xAF", R + R},                  // overlong form of "/"
      {"\xE0\x80\xAF", R + R + R},          // overlong three-byte form
      {"\xED\xA0\x80", R + R + R},          // a surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},  // past U+10FFFF
      {"\xE2\x82", R},                      // cut short: one maximal subpart
      {"\xF0\x9F\x98", R},
      {"\xE2\x82x", R + "x"},
      {"\x80\x80", R + R},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(to_hex(c.bytes));
    EXPECT_EQ(utf8_lossy(c.bytes), c.text);
    bool ok = c.text == c.bytes;
    EXPECT_EQ(utf8_valid(c.bytes), ok);
    EXPECT_EQ(utf8_sequence_length(c.bytes, 0) != 0, ok || static_cast<unsigned char>(c.bytes[0]) < 0x80);
  }
}

// Python's bytes.decode("utf-8", "replace") replaces the same maximal subparts and accepts the same
// sequences: the oracle for random bytes drawn mostly from the lead and continuation ranges.
TEST(Utf8, AgreesWithPythonsDecoderOnRandomBytes) {
  std::vector<std::string> inputs = random_bytes(20240612, 20000);
  std::string input;
  for (const std::string& s : inputs) input += to_hex(s) + "\n";
  const char* script =
      "import sys\n"
      "for line in sys.stdin:\n"
      "    b = bytes.fromhex(line.strip())\n"
      "    try:\n"
      "        b.decode('utf-8')\n"
      "        ok = 1\n"
      "    except UnicodeDecodeError:\n"
      "        ok = 0\n"
      "    print(ok, b.decode('utf-8', 'replace').encode('utf-8').hex())\n";
  std::vector<std::string> theirs;
  ASSERT_EQ(python_run(script, input, [&](std::string_view line) { theirs.emplace_back(line); }), 0);
  ASSERT_EQ(theirs.size(), inputs.size());
  int disagreements = 0, valid = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    std::string ours = std::string(utf8_valid(inputs[i]) ? "1 " : "0 ") + to_hex(utf8_lossy(inputs[i]));
    valid += utf8_valid(inputs[i]);
    if (ours != theirs[i] && ++disagreements <= 5) {
      ADD_FAILURE() << "input " << to_hex(inputs[i]) << ": ours " << ours << ", python " << theirs[i];
    }
  }
  EXPECT_EQ(disagreements, 0);
  EXPECT_GT(valid, 100);  // the draw reaches valid text too
}

// Python's "surrogateescape" handler turns each byte of an ill-formed subpart into its own
// surrogate, and no well-formed sequence decodes to a surrogate: with every surrogate read as
// U+FFFD, its code points are those of the checked decoder.
TEST(Utf8, CheckedDecodingAgreesWithPythonByteByByte) {
  std::vector<std::string> inputs = random_bytes(20261213, 5000);
  inputs.insert(inputs.end(), {"a\xE2\x82x", "\xF0\x9F\x98\x80\xC0"});
  std::string input;
  for (const std::string& s : inputs) input += to_hex(s) + "\n";
  const char* script =
      "import sys\n"
      "for line in sys.stdin:\n"
      "    t = bytes.fromhex(line.strip()).decode('utf-8', 'surrogateescape')\n"
      "    print(' '.join('%x' % (0xFFFD if 0xDC80 <= ord(c) <= 0xDCFF else ord(c)) for c in t))\n";
  std::vector<std::string> theirs;
  ASSERT_EQ(python_run(script, input, [&](std::string_view line) { theirs.emplace_back(line); }), 0);
  ASSERT_EQ(theirs.size(), inputs.size());
  int disagreements = 0;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    std::string ours;
    char hex[16];
    for (std::size_t i = 0; i < inputs[k].size();) {
      std::snprintf(hex, sizeof hex, "%s%x", ours.empty() ? "" : " ",
                    static_cast<unsigned>(utf8_next_checked(inputs[k], i, 0xFFFD)));
      ours += hex;
    }
    if (ours != theirs[k] && ++disagreements <= 5)
      ADD_FAILURE() << "input " << to_hex(inputs[k]) << ": ours " << ours << ", python " << theirs[k];
  }
  EXPECT_EQ(disagreements, 0);
  std::size_t i = 0;
  EXPECT_EQ(utf8_next_checked("\xED\xA0\x80", i, 0x110000), 0x110000u);  // a surrogate is ill-formed
  EXPECT_EQ(i, 1u);
}

TEST(Utf8, WhiteSpaceIsTheUnicodeProperty) {
  struct Case {
    char32_t c;
    bool space;
  };
  const Case cases[] = {{0x09, true},   {0x0D, true},    {0x20, true},    {0x85, true},    {0xA0, true},
                        {0x1680, true}, {0x2000, true},  {0x200A, true},  {0x2028, true},  {0x2029, true},
                        {0x202F, true}, {0x205F, true},  {0x3000, true},  {0x1C, false},   {0x1F, false},
                        {0x08, false},  {0x200B, false}, {0x180E, false}, {0xFEFF, false}, {'a', false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    EXPECT_EQ(utf8_is_space(c.c), c.space);
  }
  int disagreements = 0;
  for (char32_t c = 0; c < 0x110000; ++c)
    if (utf8_is_space(c) != (u_isUWhiteSpace(static_cast<UChar32>(c)) != 0) && ++disagreements <= 5)
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
  EXPECT_EQ(disagreements, 0);
}

TEST(Utf8, TrimRemovesWhiteSpaceOnlyAndKeepsIllFormedBytes) {
  struct Case {
    std::string text, both, start, end;
  };
  const Case cases[] = {
      {"", "", "", ""},
      {"   ", "", "", ""},
      {"\t\r\n\v\f", "", "", ""},
      {"\u3000\u00a0\u2029", "", "", ""},
      {" \t a b \n", "a b", "a b \n", " \t a b"},
      {"\u00a0\u3000x\u2029", "x", "x\u2029", "\u00a0\u3000x"},
      {"\u2003\u00a0x\u3000\n", "x", "x\u3000\n", "\u2003\u00a0x"},
      // Every White_Space character beyond ASCII, and look-alikes without the property: U+001C to
      // U+001F (which Python's str.isspace takes), U+200B, U+180E, U+FEFF.
      {"\u0085\u1680\u2000\u200a\u2028\u202f\u205fx\u0085", "x", "x\u0085",
       "\u0085\u1680\u2000\u200a\u2028\u202f\u205fx"},
      {"\x1c"
       "a\x1f",
       "\x1c"
       "a\x1f",
       "\x1c"
       "a\x1f",
       "\x1c"
       "a\x1f"},
      {"\x1d\x1e", "\x1d\x1e", "\x1d\x1e", "\x1d\x1e"},
      {"\u200bx\ufeff", "\u200bx\ufeff", "\u200bx\ufeff", "\u200bx\ufeff"},
      {"\u180e\x1f", "\u180e\x1f", "\u180e\x1f", "\u180e\x1f"},
      // Ill-formed bytes are text: a stray byte, a cut sequence (of U+3000 and of U+2000), an
      // overlong encoding of a space, an encoded surrogate.
      {"\xff ", "\xff", "\xff ", "\xff"},
      {" \xe3\x80", "\xe3\x80", "\xe3\x80", " \xe3\x80"},
      {"\xe2\x80 ", "\xe2\x80", "\xe2\x80 ", "\xe2\x80"},
      {"\xff a \xff", "\xff a \xff", "\xff a \xff", "\xff a \xff"},
      {"\xc0\xa0x\xc0\xa0", "\xc0\xa0x\xc0\xa0", "\xc0\xa0x\xc0\xa0", "\xc0\xa0x\xc0\xa0"},
      {"\xed\xa0\x80\t", "\xed\xa0\x80", "\xed\xa0\x80\t", "\xed\xa0\x80"},
      // Ill-formed bytes next to a whole white-space sequence: the sequence alone is trimmed.
      {"\xe2\u2000", "\xe2", "\xe2\u2000", "\xe2"},
      {"\u2000\x80", "\x80", "\x80", "\u2000\x80"},
      {"\x80\u00a0", "\x80", "\x80\u00a0", "\x80"},
      {"\u3000\x80\x80\x80", "\x80\x80\x80", "\x80\x80\x80", "\u3000\x80\x80\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(to_hex(c.text));
    EXPECT_EQ(utf8_trim_space(c.text), c.both);
    EXPECT_EQ(utf8_trim_space_start(c.text), c.start);
    EXPECT_EQ(utf8_trim_space_end(c.text), c.end);
  }
  // Every code point at both ends: trimmed exactly when it is white space.
  int disagreements = 0;
  for (char32_t c = 0; c < 0x110000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string cp = utf8_encode(c), text = cp + cp + "x" + cp;
    const std::string_view want = utf8_is_space(c) ? "x" : std::string_view(text);
    if (utf8_trim_space(text) != want && ++disagreements <= 5) ADD_FAILURE() << "U+" << std::hex << unsigned(c);
  }
  EXPECT_EQ(disagreements, 0);
}

// Python's s.strip(chars), lstrip and rstrip with the White_Space characters as chars, on the
// bytes read with "surrogateescape" (each ill-formed byte its own surrogate, which no strip takes).
// Python's own str.isspace takes U+001C to U+001F besides: the script reports that difference.
TEST(Utf8, TrimAgreesWithPythonsStripOfWhiteSpace) {
  const std::vector<std::string> pool = {
      "a",      " ",      "\t",     "\n",       "\v",       "\f",       "\r",          "\x1c",
      "\x1f",   "\u0085", "\u00a0", "\u1680",   "\u2000",   "\u200a",   "\u200b",      "\u2028",
      "\u2029", "\u202f", "\u205f", "\u3000",   "\ufeff",   "\u180e",   "\u00e9",      "\U0001F600",
      "\xff",   "\x80",   "\xc2",   "\xe2\x80", "\xe3\x80", "\xc0\xa0", "\xed\xa0\x80"};
  std::mt19937 rng(20260117);
  std::vector<std::string> inputs = {"", "\xc2\xa0"};
  for (int i = 0; i < 20000; ++i) {
    std::string s;
    for (int k = static_cast<int>(rng() % 8); k > 0; --k) s += pool[rng() % pool.size()];
    inputs.push_back(s);
  }
  std::string input;
  for (const std::string& s : inputs) input += "=" + to_hex(s) + "\n";
  const char* script =
      "import sys\n"
      "WS = ''.join(map(chr, [*range(9, 14), 0x20, 0x85, 0xA0, 0x1680, *range(0x2000, 0x200B),\n"
      "                       0x2028, 0x2029, 0x202F, 0x205F, 0x3000]))\n"
      "print(' '.join('%x' % c for c in range(0x110000) if chr(c).isspace() and chr(c) not in WS))\n"
      "for line in sys.stdin:\n"
      "    t = bytes.fromhex(line.strip()[1:]).decode('utf-8', 'surrogateescape')\n"
      "    print(' '.join('=' + u.encode('utf-8', 'surrogateescape').hex()\n"
      "                   for u in (t.strip(WS), t.lstrip(WS), t.rstrip(WS))))\n";
  std::vector<std::string> theirs;
  ASSERT_EQ(python_run(script, input, [&](std::string_view line) { theirs.emplace_back(line); }), 0);
  ASSERT_EQ(theirs.size(), inputs.size() + 1);
  EXPECT_EQ(theirs[0], "1c 1d 1e 1f");  // str.isspace's characters that are not White_Space
  int disagreements = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::string_view s = inputs[i];
    const std::string ours = "=" + to_hex(utf8_trim_space(s)) + " =" + to_hex(utf8_trim_space_start(s)) + " =" +
                             to_hex(utf8_trim_space_end(s));
    if (ours != theirs[i + 1] && ++disagreements <= 5)
      ADD_FAILURE() << "input " << to_hex(s) << ": ours " << ours << ", python " << theirs[i + 1];
  }
  EXPECT_EQ(disagreements, 0);
}

// Only A-Z fold: the neighbours of the capitals ('@' and '[' sit 0x20 below '`' and '{'), letters
// outside ASCII and the bytes of their sequences stay as they are.
TEST(Utf8, AsciiLowerFoldsOnlyTheCapitals) {
  struct Case {
    std::string_view text;
    std::string_view lower;
  };
  const Case cases[] = {
      {"", ""},
      {"AZaz09", "azaz09"},
      {"@[`{", "@[`{"},
      {"INF", "inf"},
      {"\xC3\x80\x42", "\xC3\x80\x62"},          // À then B: the B folds, the À stays
      {"\xC4\xB0NF", "\xC4\xB0nf"},              // İ stays
      {"\xEF\xBC\xA1", "\xEF\xBC\xA1"},          // the full-width A stays
      {"\x80\xC1\xDA\xFA", "\x80\xC1\xDA\xFA"},  // bytes that are capitals plus 0x80
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(to_hex(c.text));
    EXPECT_EQ(utf8_ascii_lower(c.text), c.lower);
  }
}

TEST(Utf8, AsciiLowerEqualsComparesTheFoldedText) {
  struct Case {
    std::string_view text;
    std::string_view lower;
    bool equal;
  };
  const Case cases[] = {
      {"", "", true},
      {"INF", "inf", true},
      {"Infinity", "infinity", true},
      {"nAn", "nan", true},
      {"TRUE", "true", true},
      {"inf", "INF", false},  // the word side is not folded
      {"in", "inf", false},
      {"infinity", "inf", false},
      {"true ", "true", false},
      {"@", "`", false},
      {"[", "{", false},
      {"\xC4\xB1nf", "inf", false},  // dotless i
      {"\xC4\xB0NF", "inf", false},  // dotted capital I
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(to_hex(c.text) + " " + to_hex(c.lower));
    EXPECT_EQ(utf8_ascii_lower_equals(c.text, c.lower), c.equal);
  }
  // Every pair of bytes: the comparison agrees with folding the text and comparing.
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      const std::string text(1, static_cast<char>(a)), word(1, static_cast<char>(b));
      ASSERT_EQ(utf8_ascii_lower_equals(text, word), utf8_ascii_lower(text) == word) << a << " " << b;
    }
}

}  // namespace
