// The question reader's words: tokens, word normalisation, content words, stop words, trimming.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "ask/words.h"

namespace {

// One token as "kind text raw value space": the raw text only when it differs from the text, the
// value only for numbers, "^" when the token does not follow white space.
std::string describe(const QuestionToken& t) {
  // The letters are indexed by the token kind's underlying value: word, number, list, other.
  static const char* kinds[] = {"w", "n", "l", "o"};
  std::string out = kinds[static_cast<int>(t.kind)];
  out += ":" + t.text;
  if (t.raw != t.text) out += "/" + t.raw;
  if (t.kind == TokenKind::Number) {
    char buf[40];
    // Seventeen significant digits print any double exactly, so "=value" pins the parsed bits.
    std::snprintf(buf, sizeof buf, "=%.17g", t.value);
    out += buf;
  } else {
    // Every token that is not a number must carry NaN as its value.
    EXPECT_TRUE(std::isnan(t.value)) << out;
  }
  // "^" marks a token glued to the one before it, which decides cases like "5-3" against "5 -3".
  if (!t.after_space) out += "^";
  return out;
}

std::string describe(const std::vector<QuestionToken>& tokens) {
  std::string out;
  for (const QuestionToken& t : tokens) {
    if (!out.empty()) out += " ";
    out += describe(t);
  }
  return out;
}

std::string repeat(std::string_view s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

TEST(AskTokenize, Cases) {
  struct Case {
    std::string text;
    std::string tokens;
  };
  // The cases show the rules. A sign glued to a number after another number is an operator
  // ("5-3"), but after a space, an operator or the start it belongs to the number. An exponent
  // needs digits and nothing word-like after them ("1e5m" splits). Parentheses form a list only
  // from two or more numbers, while square brackets also take words, nested lists and "[]". An
  // unclosed bracket is not a list.
  const Case cases[] = {
      {"", ""},
      {" \t\n", ""},
      // The minus sign, the degree sign, capitals kept in raw.
      {"T = \u22125 \u00B0C", "w:t/T o:= n:-5=-5 o:\u00B0 w:c/C^"},
      {"5\u00D710\u00B3", "n:5=5 o:*^ n:10=10^ o:\u00B3^"},
      {"m\u00B2 h\u2082o", "w:m\u00B2 w:h\u2082o"},
      {"5-3", "n:5=5 o:-^ n:3=3^"},
      {"5 -3", "n:5=5 n:-3=-3"},
      {"x=-2", "w:x o:=^ n:-2=-2^"},
      {"a-5 3-4", "w:a o:-^ n:5=5^ n:3=3 o:-^ n:4=4^"},
      {"(-5) [+.5 :-1", "o:( n:-5=-5^ o:)^ o:[ n:+.5=0.5^ o:: n:-1=-1^"},
      {"1.5e3 1e5m 2.5e 5. 3.14.15",
       "n:1.5e3=1500 n:1=1 w:e5m^ n:2.5=2.5 w:e^ n:5=5 o:.^ n:3.14=3.1400000000000001 n:.15=0.14999999999999999^"},
      {"1E-3x 2e+3 7e\u00E9", "n:1=1 w:e/E^ o:-^ n:3=3^ w:x^ n:2e+3=2000 n:7=7 w:e\u00E9^"},
      {"1,000", "n:1=1 o:,^ n:000=0^"},
      {"1e400 -1e400 1e-400 -1e-400", "n:1e400=inf n:-1e400=-inf n:1e-400=0 n:-1e-400=-0"},
      {"+2.5e-324 4.9e-324", "n:+2.5e-324=4.9406564584124654e-324 n:4.9e-324=4.9406564584124654e-324"},
      {"x-ray don't co2 students' a-3 2nd", "w:x-ray w:don't w:co2 w:students o:'^ w:a o:-^ n:3=3^ n:2=2 w:nd^"},
      {"don\u2019t \u201Cq\u201D a\u00A0b", "w:don't o:\" w:q^ o:\"^ w:a w:b"},
      {"_x1 \u00AAb", "w:_x1 w:\u00AAb"},
      {"a\u2264b \u2265", "w:a o:<^ o:=^ w:b^ o:> o:=^"},
      // Lists.
      {"(1, 2, 3)", "l:(1, 2, 3)"},
      {"( 1 ,2 )", "l:(1, 2)"},
      {"(1,2 , 3.5)", "l:(1, 2, 3.5)"},
      {"(1E3, -2.5)", "l:(1E3, -2.5)"},
      {"(2)", "o:( n:2=2^ o:)^"},
      {"(1, x)", "o:( n:1=1^ o:,^ w:x o:)^"},
      {"(1,,2)", "o:( n:1=1^ o:,^ o:,^ n:2=2^ o:)^"},
      {"(1, (2))", "o:( n:1=1^ o:,^ o:( n:2=2^ o:)^ o:)^"},
      {"(1e, 2)", "o:( n:1=1^ w:e^ o:,^ n:2=2 o:)^"},
      {"(", "o:("},
      {"[1, [2, 3]] x", "l:[1, [2, 3]] w:x"},
      {"[A, b]", "l:[a, b]/[A, b]"},
      {"[1, 2", "o:[ n:1=1^ o:,^ n:2=2"},
      {"a[]", "w:a l:[]^"},
      // Unicode lower-casing: final sigma, dotted capital I, German sharp s stays.
      {"\u039F\u0394\u039F\u03A3 \u03A3", "w:\u03BF\u03B4\u03BF\u03C2/\u039F\u0394\u039F\u03A3 w:\u03C3/\u03A3"},
      {"\u0130stanbul STRA\u1E9EE", "w:i\u0307stanbul/\u0130stanbul w:stra\u00DFe/STRA\u1E9EE"},
      // Bytes that are not UTF-8 read as U+FFFD, which is a token of its own.
      {"a\xFF"
       "b \xE2\x82",
       "w:a o:\uFFFD^ w:b^ o:\uFFFD"},
      {"\xC3", "o:\uFFFD"},
  };
  // Each text is tokenized and compared as one described string.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(describe(ask_tokenize(c.text)), c.tokens);
  }
}

TEST(AskTokenize, Limits) {
  // 2001 characters read as 2000: the last "b" is cut.
  std::string text = repeat("a", 1999) + " b";
  std::vector<QuestionToken> t = ask_tokenize(text);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text.size(), 1999u);
  EXPECT_EQ(ask_tokenize(repeat("a", 1998) + " b").size(), 2u);
  // The cut counts characters, not bytes.
  t = ask_tokenize(repeat("\u00E9", 1999) + " b");
  ASSERT_EQ(t.size(), 1u);
  // 2000 "≤" signs become 4000 characters and fill the 400 tokens, "<" and "=" apart.
  t = ask_tokenize(repeat("\u2264", 2000));
  ASSERT_EQ(t.size(), ASK_MAX_TOKENS);
  EXPECT_EQ(t[0].text, "<");
  EXPECT_EQ(t[1].text, "=");
  EXPECT_EQ(t[399].text, "=");
  // A parenthesised list of more than 2000 pieces is none; the text's cut leaves fewer anyway.
  t = ask_tokenize("(" + repeat("1,", 998) + "1)");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].kind, TokenKind::List);
  // Invalid bytes take one character each.
  t = ask_tokenize(repeat("\xFF", 5000));
  EXPECT_EQ(t.size(), ASK_MAX_TOKENS);
}

TEST(AskTokenize, ReadDecimal) {
  struct Case {
    const char* text;
    double value;
  };
  // Worked examples: 2.4703282292062328e-324 lies just above half the smallest subnormal and
  // rounds up to it, while ...327 lies just below and rounds to zero. 1.7976931348623159e308
  // rounds past the largest double to infinity.
  const Case cases[] = {
      {"0.1", 0.1},
      {"+0.1", 0.1},
      {"-0", -0.0},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"1.7976931348623159e308", INFINITY},
      {"-1e999999999999999999999", -INFINITY},
      {"2.4703282292062328e-324", 4.9406564584124654e-324},
      {"2.4703282292062327e-324", 0.0},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {".5", 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double x = ask_read_decimal(c.text);
    EXPECT_EQ(x, c.value);
    // The sign is checked separately because -0.0 equals 0.0 under EXPECT_EQ.
    EXPECT_EQ(std::signbit(x), std::signbit(c.value));
  }
}

TEST(AskWords, NormalizeWord) {
  struct Case {
    const char* word;
    const char* normal;
  };
  // The cases show that endings "ss", "us", "is" and a bare "as" are kept. They also show that
  // only the listed single lowercase Greek letters, plus micro sign and capital delta, become
  // Latin names, while "σσ", capital sigma and final sigma stay as given.
  const Case cases[] = {
      {"times", "times"},
      {"Times", "Time"},
      {"densities", "density"},
      {"series", "sery"},
      {"pies", "pie"},
      {"ties", "tie"},
      {"waves", "wave"},
      {"gases", "gase"},
      {"mass", "mass"},
      {"radius", "radius"},
      {"axis", "axis"},
      {"gas", "gas"},
      {"bus", "bus"},
      {"", ""},
      {"\u03C3", "sigma"},
      {"\u03A3", "\u03A3"},
      {"\u03C2", "\u03C2"},
      {"\u03BC", "mu"},
      {"\u00B5", "mu"},
      {"\u03BB", "lambda"},
      {"\u03B1", "alpha"},
      {"\u03B2", "beta"},
      {"\u03C1", "rho"},
      {"\u03B8", "theta"},
      {"\u03C9", "omega"},
      {"\u03B4", "delta"},
      {"\u0394", "delta"},
      {"\u03C0", "pi"},
      {"\u03C3\u03C3", "\u03C3\u03C3"},
      {"\u00E9t\u00E9s", "\u00E9t\u00E9"},
      {"\u00E9ts", "\u00E9ts"},
      {"flies", "fly"},
      {"ies", "ies"},
      {"s", "s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(ask_normalize_word(c.word), c.normal);
  }
}

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

TEST(AskWords, ContentWords) {
  struct Case {
    const char* text;
    const char* words;
  };
  // Cases show a hyphenated word is kept whole and also split into pieces, apostrophes are
  // dropped, stop words and fillers vanish, and numbers, lists and symbols give no words.
  const Case cases[] = {
      {"Wind-driven waves don't break", "wind-driven wind driven wave dont break"},
      {"What's the value?", ""},
      {"values", ""},
      {"the heat index of heat", "heat index heat"},
      {"use-of-land", "use-of-land land"},
      {"well-\u03C3s", "well-\u03C3 well \u03C3s"},
      {"-5 (1, 2) [x] \u00B0", ""},
      {"\u03C3 \u0394T", "sigma \u03B4t"},
      {"Please compute densities", "density"},
      {"what's-up", "whats-up"},
      {"A-cans", "a-can can"},  // a piece is tested before normalising: "cans" passes and gives "can"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(joined(ask_content_words(c.text)), c.words);
  }
}

TEST(AskWords, StopWords) {
  // 110 entries, all distinct, so no stop word is listed twice.
  EXPECT_EQ(ASK_STOP_WORDS.size(), 110u);
  std::set<std::string_view> distinct(ASK_STOP_WORDS.begin(), ASK_STOP_WORDS.end());
  EXPECT_EQ(distinct.size(), 110u);
  for (std::string_view w : ASK_STOP_WORDS) EXPECT_TRUE(ask_is_stop_word(w)) << w;
  // The check is case-sensitive and exact: "The" and plurals such as "values" are not stop words
  // themselves.
  for (const char* w : {"The", "heat", "", "values", "answers", "whats'"}) EXPECT_FALSE(ask_is_stop_word(w)) << w;
  EXPECT_EQ(ASK_STOP_WORDS.front(), "a");
  EXPECT_EQ(ASK_STOP_WORDS.back(), "answer");
}

TEST(AskTrim, StripFillers) {
  struct Case {
    const char* text;
    std::size_t start, end;
  };
  // Worked example: "please compute the heat index." has six tokens, and the range 3 to 5 keeps
  // "heat index", dropping the leading fillers and the trailing full stop. "please ?" leaves the
  // empty range 1 to 1.
  const Case cases[] = {
      {"please compute the heat index.", 3, 5},
      {"Can you tell me what is the dew point?", 7, 9},
      {"please", 0, 1},
      {"what is", 0, 2},
      {"please ?", 1, 1},
      {"heat index please", 0, 3},
      {"heat index,", 0, 3},
      {"heat index 5", 0, 3},
      {"heat index [1]", 0, 3},
      {"heat index ?!.", 0, 2},
      {"PLEASE Compute THE x", 3, 4},
      {"", 0, 0},
      {"me me me", 2, 3},
      {"what's what is the x", 4, 5},
      {"work out x", 2, 3},
      {"\u2018please\u2019 x", 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The result is a half-open token range [start, end) into the tokenized text.
    auto [start, end] = ask_strip_fillers(ask_tokenize(c.text));
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
  }
  EXPECT_EQ(LEADING_FILLERS.size(), 19u);
}

}  // namespace
