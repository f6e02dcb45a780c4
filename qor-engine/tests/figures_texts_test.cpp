// Figure texts: lengths in characters, short answers, first-letter case with full mappings,
// trailing remarks and labelled values.
#include <gtest/gtest.h>

#include "figures/text.h"

namespace {

// Reads a JSON literal and returns its value; the answer-text cases hand it only well-formed
// literals.
Json parse(const char* text) { return *json_parse(text).value; }

}  // namespace

// Length counts characters, not bytes; a longer text keeps n - 3 characters and adds "...". For
// example, "abcdefghijk" has 11 > 10 characters, so it keeps 7 characters and becomes
// "abcdefg...". For "日本語のテキスト" with n = 5, 2 characters remain.
TEST(FigureTexts, Truncate) {
  struct Case {
    std::string text;
    std::size_t n;
    std::string want;
  };
  const Case cases[] = {
      {"abcdefghij", 10, "abcdefghij"},
      {"abcdefghijk", 10, "abcdefg..."},
      {"ääääääääää", 10, "ääääääääää"},   // 10 two-byte characters count as 10
      {"äääääääääää", 10, "äääääää..."},  // cut between characters, never inside one
      {"", 4, ""},
      {"abcde", 4, "a..."},
      {"日本語のテキスト", 5, "日本..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fig_truncate(c.text, c.n), c.want);
  }
}

// Keeps the tail: a text longer than n becomes ".." plus its last n - 2 characters. So "abcdefgh"
// with 6 gives ".." + "efgh", and "abc" with 2 leaves only "..".
TEST(FigureTexts, RangeLabel) {
  EXPECT_EQ(fig_range_label("abcdefgh", 6), "..efgh");
  EXPECT_EQ(fig_range_label("abcdef", 6), "abcdef");
  EXPECT_EQ(fig_range_label("αβγδεζηθ", 4), "..ηθ");
  EXPECT_EQ(fig_range_label("abc", 2), "..");
}

// Booleans read as yes or no, and a string of 1 to 48 characters stands as it is. An empty string,
// 49 characters, a number, null, a list or an object give no answer.
TEST(FigureTexts, AnswerText) {
  struct Case {
    std::string json;
    std::optional<std::string> want;
  };
  // 48 and 49 characters sit on either side of the length bound; u48 shows the bound counts
  // characters, not its 96 bytes.
  std::string s48(48, 'x');
  std::string s49(49, 'x');
  std::string u48;
  for (int i = 0; i < 48; ++i) u48 += "é";
  const Case cases[] = {
      {"true", "yes"},
      {"false", "no"},
      {"\"" + s48 + "\"", s48},
      {"\"" + s49 + "\"", std::nullopt},
      {"\"" + u48 + "\"", u48},  // 48 characters of 96 bytes
      {"\"\"", std::nullopt},
      {"1", std::nullopt},
      {"null", std::nullopt},
      {"[true]", std::nullopt},
      {"{\"a\":1}", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(fig_answer_text(parse(c.json.c_str())), c.want);
  }
}

// The first character takes its full upper-case mapping, which can be longer than one character.
// Digits, upper-case letters and an empty text come back unchanged.
TEST(FigureTexts, UpperFirst) {
  struct Case {
    std::string text;
    std::string want;
  };
  const Case cases[] = {
      {"ähnlich", "Ähnlich"},
      {"ß-value", "SS-value"},  // a two-character mapping
      {"ŉ", "ʼN"},
      {"temperature", "Temperature"},
      {"", ""},
      {"1st", "1st"},
      {"Already", "Already"},
      {"\xFFz", "\xFFz"},  // an ill-formed first byte stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fig_upper_first(c.text), c.want);
  }
}

// In these cases the first letter is lowered only when the rest of the first word is lower-case
// letters, at least one of them. "T", "NaCl", "CO2" and "Ab1" stay, while "Σσ" and "Élan" are
// lowered.
TEST(FigureTexts, LowerFirst) {
  struct Case {
    std::string text;
    std::string want;
  };
  const Case cases[] = {
      {"Temperature of the air", "temperature of the air"},
      {"CO2 flux", "CO2 flux"},
      {"NaCl", "NaCl"},
      {"pH", "pH"},
      {"T", "T"},
      {"Élan vital", "élan vital"},
      {"Δelta", "δelta"},
      {"Ab1 c", "Ab1 c"},  // a digit is no lower-case letter
      {"", ""},
      {"   ", "   "},
      {" Temperature", " Temperature"},  // not trimmed: the first character is the space
      {"Temperature ", "temperature "},
      {"Σσ", "σσ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fig_lower_first(c.text), c.want);
  }
  // Takes the first character as a code point, separate from the rest of the text, and puts its
  // lowered form in front of that rest.
  EXPECT_EQ(fig_lower_first_char(U'İ', "x"), "i̇x");  // the full mapping: i and a combining dot
  EXPECT_EQ(fig_lower_first_char(U'Q', "x"), "qx");
  EXPECT_EQ(fig_lower_first_char(U'\u00B5', "x"), "\u00B5x");  // below U+00C0 nothing but A-Z changes
}

// Only a parenthesised remark that ends the text and follows other text is cut off, together with
// the space before it. Only the last such remark goes; an earlier or inner one stays.
TEST(FigureTexts, SplitParen) {
  EXPECT_EQ(fig_split_paren("Pressure (hPa)"), "Pressure");
  EXPECT_EQ(fig_split_paren("Rate (per year) (approx)"), "Rate (per year)");
  EXPECT_EQ(fig_split_paren("Pressure (hPa) at sea level"), "Pressure (hPa) at sea level");
  EXPECT_EQ(fig_split_paren("(hPa)"), "(hPa)");
  EXPECT_EQ(fig_split_paren(""), "");
}

// Each pair becomes "name: value", and a missing value reads "no answer". The expected texts show
// four significant digits, with exponent form for 1234567 and 0.000012345.
TEST(FigureTexts, LabelledValues) {
  std::vector<std::pair<std::string, std::optional<double>>> pairs = {
      {"x", 2.5}, {"y", std::nullopt}, {"z", 1234567.0}, {"w", 0.000012345}};
  EXPECT_EQ(fig_labelled_values(pairs),
            (std::vector<std::string>{"x: 2.5", "y: no answer", "z: 1.235e+06", "w: 1.234e-05"}));
}
