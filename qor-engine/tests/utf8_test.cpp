// UTF-8: encoding, decoding and the lossy decoder, against Python's decoder on random bytes.
#include "utf8.h"

#include <gtest/gtest.h>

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
  std::mt19937 rng(20240612);
  const unsigned char pool[] = {'a',  0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                                0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF3, 0xF4, 0xF5, 0xFF};
  std::vector<std::string> inputs;
  std::string input;
  for (int i = 0; i < 20000; ++i) {
    std::string s;
    int n = 1 + static_cast<int>(rng() % 12);
    for (int k = 0; k < n; ++k) s += static_cast<char>(pool[rng() % sizeof pool]);
    inputs.push_back(s);
    input += to_hex(s) + "\n";
  }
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

}  // namespace
