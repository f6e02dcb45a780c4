/*
 * Checks the JSON reader and writer together with the typed readers built on them. A parse keeps
 * each number's text as written, plus key order and duplicate keys, so compact writing reproduces
 * compact input. Failures report a message with a 1-based line and a character-counted column, and
 * nesting stops at JSON_MAX_DEPTH. Wrong-type access raises Panic through the panic hook.
 * json_finite_number is tested against fixed tie and range-edge cases, and against Python's
 * float() run through python_run on thousands of generated texts.
 */
#include "json.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "panic.h"
#include "support/python_oracle.h"

namespace {

// On a parse failure this records a test failure naming the input and the error, then returns a
// default Json so the test can go on.
Json parse_ok(std::string_view text) {
  JsonParsed p = json_parse(text);
  EXPECT_TRUE(p.ok()) << text << " -> " << p.error;
  return p.ok() ? *p.value : Json();
}

// Number texts such as "1.10", "-0" and "1E5" are not normalised, so a compact write reproduces
// each input byte for byte.
TEST(JsonRead, CompactRoundTripKeepsNumberTextsKeyOrderAndDuplicates) {
  const char* cases[] = {
      "null",
      "true",
      "[1.10,-0,1E5,-0.0,12345678901234567890123,1e-7,0.5e+3,2E-0]",
      R"({"z":1,"a":2,"m":{"b":[],"a":{}}})",
      R"({"k":1,"k":2,"k":"three"})",
      R"(["","\"\\",""])",
      R"(["é","😀","日本"])",
      "[[[[[]]]]]",
      "123",
      R"("text")",
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    EXPECT_EQ(json_write(parse_ok(c)), c);
  }
}

// members() keeps all three entries in order, while find returns the first "a" and nullptr for a
// missing key.
TEST(JsonRead, DuplicateKeysAreKeptAndFindAnswersTheFirst) {
  Json v = parse_ok(R"({"a":1,"b":2,"a":3})");
  ASSERT_EQ(v.members().size(), 3u);
  EXPECT_EQ(v.find("a")->number_text(), "1");
  EXPECT_EQ(v.members()[2].second.number_text(), "3");
  EXPECT_EQ(v.find("c"), nullptr);
}

TEST(JsonRead, EscapesDecodeToUtf8) {
  struct Case {
    const char* json;
    std::string text;
  } cases[] = {
      {R"("\u00e9")", "\xC3\xA9"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
      {R"("a\tb\nc\rd\be\ff")", "a\tb\nc\rd\be\ff"},
      {R"("\u0000")", std::string("\0", 1)},
      {R"("\/")", "/"},
      {"\"\xE2\x88\x92\"", "\xE2\x88\x92"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Json v = parse_ok(c.json);
    ASSERT_TRUE(v.is_string());
    EXPECT_EQ(v.as_string(), c.text);
  }
}

TEST(JsonRead, WhiteSpaceAroundTokensIsAllowed) {
  Json v = parse_ok(" \t\r\n{ \"a\" : [ 1 , 2 ] , \"b\" : null } \n");
  EXPECT_EQ(json_write(v), R"({"a":[1,2],"b":null})");
}

TEST(JsonRead, ErrorsNameTheFaultAndItsLineAndColumn) {
  struct Case {
    std::string input;
    std::string error;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 1"},
      {"   ", "EOF while parsing a value at line 1 column 4"},
      {"[1,2", "EOF while parsing a list at line 1 column 5"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 7"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 5"},
      {"\"abc", "EOF while parsing a string at line 1 column 5"},
      {"[1,", "EOF while parsing a value at line 1 column 4"},
      {"tru", "EOF while parsing a value at line 1 column 4"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"\"\\x\"", "invalid escape at line 1 column 2"},
      {"\"\\u12G4\"", "invalid escape at line 1 column 6"},
      {"\"\\ud800\"", "lone leading surrogate in hex escape at line 1 column 2"},
      {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 2"},
      {"\"\\udc00\"", "lone trailing surrogate in hex escape at line 1 column 2"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\xC3\"", "invalid UTF-8 at line 1 column 2"},
      {"\"\xC0\xAF\"", "invalid UTF-8 at line 1 column 2"},
      {"\"\xED\xA0\x80\"", "invalid UTF-8 at line 1 column 2"},
      {"\"\xF4\x90\x80\x80\"", "invalid UTF-8 at line 1 column 2"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"[1]\n\n  ]", "trailing characters at line 3 column 3"},
      {"[\n  \"\xC3\xA9\xC3\xA9\", x]", "expected value at line 2 column 9"},
      {"nul", "EOF while parsing a value at line 1 column 4"},
      {"nulx", "expected value at line 1 column 4"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 2"},
      {"-a", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 3"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"1e+", "EOF while parsing a value at line 1 column 4"},
      {".5", "expected value at line 1 column 1"},
      {"+1", "expected value at line 1 column 1"},
      {"NaN", "expected value at line 1 column 1"},
      {"'a'", "expected value at line 1 column 1"},
      {std::string(129, '[') + std::string(129, ']'), "recursion limit exceeded at line 1 column 129"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    JsonParsed p = json_parse(c.input);
    EXPECT_FALSE(p.ok());
    EXPECT_EQ(p.error, c.error);
  }
}

// Exactly JSON_MAX_DEPTH nested lists parse, and one more level of objects is refused.
TEST(JsonRead, DepthLimitAllowsExactlyTheBound) {
  std::string deep = std::string(JSON_MAX_DEPTH, '[') + std::string(JSON_MAX_DEPTH, ']');
  EXPECT_TRUE(json_parse(deep).ok());
  std::string objects;
  for (std::size_t i = 0; i < JSON_MAX_DEPTH + 1; ++i) objects += "{\"a\":";
  objects += "1" + std::string(JSON_MAX_DEPTH + 1, '}');
  EXPECT_FALSE(json_parse(objects).ok());
  // Far deeper input is refused without descending into it.
  EXPECT_FALSE(json_parse(std::string(1000000, '[')).ok());
}

// The fixed seed makes every run see the same 20000 inputs of 0 to 23 characters. About a quarter
// of the characters are arbitrary bytes; the rest come from JSON tokens and multi-byte UTF-8
// sequences.
TEST(JsonRead, ArbitraryBytesGiveAValueOrAnError) {
  std::mt19937 rng(12345);
  const std::string alphabet = "[]{}\":,-+.0123456789eEtruefalsnl \\u\xC3\xA9\xF0\x9F\x98\x80\n";
  for (int n = 0; n < 20000; ++n) {
    std::string s;
    std::size_t len = rng() % 24;
    for (std::size_t i = 0; i < len; ++i)
      s += (rng() % 4 == 0) ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
    JsonParsed p = json_parse(s);
    if (p.ok()) {
      // Whatever reads also writes and reads back to the same value.
      JsonParsed again = json_parse(json_write(*p.value));
      ASSERT_TRUE(again.ok()) << s;
      EXPECT_EQ(*again.value, *p.value);
    } else {
      EXPECT_FALSE(p.error.empty());
      EXPECT_GE(p.line, 1u);
    }
  }
}

TEST(JsonWrite, CompactAndIndentedTextsAreExact) {
  Json v = parse_ok(R"({"a":[1,{"b":null,"c":[]}],"d":{},"e":"x\u0001\"\\é","f":[true,false]})");
  EXPECT_EQ(json_write(v), "{\"a\":[1,{\"b\":null,\"c\":[]}],\"d\":{},\"e\":\"x\\u0001\\\"\\\\é\",\"f\":[true,false]}");
  EXPECT_EQ(json_write_pretty(v),
            "{\n"
            "  \"a\": [\n"
            "    1,\n"
            "    {\n"
            "      \"b\": null,\n"
            "      \"c\": []\n"
            "    }\n"
            "  ],\n"
            "  \"d\": {},\n"
            "  \"e\": \"x\\u0001\\\"\\\\é\",\n"
            "  \"f\": [\n"
            "    true,\n"
            "    false\n"
            "  ]\n"
            "}");
  EXPECT_EQ(json_write_pretty(Json::integer(-5)), "-5");
  EXPECT_EQ(json_write_pretty(Json::array()), "[]");
}

TEST(JsonWrite, QuoteEscapesOnlyQuoteBackslashAndControls) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {std::string("\0\x1f\x7f", 3), "\"\\u0000\\u001f\x7f\""},
      {"/ ° − π 😀", "\"/ ° − π 😀\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(json_quote(c.in), c.out);
    EXPECT_EQ(parse_ok(json_quote(c.in)).as_string(), c.in);
  }
}

// set replaces the first equal key in place, so the later "a":3 survives, and it appends a new key
// at the end. remove deletes every equal key and returns how many it removed. Json::number keeps
// "2.50" as written.
TEST(JsonEdit, SetReplacesInPlaceOrAppendsAndRemoveTakesEveryEqualKey) {
  Json v = parse_ok(R"({"a":1,"b":2,"a":3})");
  v.set("b", Json::string("two"));
  v.set("c", Json::boolean(false));
  v.set("a", Json::null());
  EXPECT_EQ(json_write(v), R"({"a":null,"b":"two","a":3,"c":false})");
  EXPECT_EQ(v.remove("a"), 2u);
  EXPECT_EQ(v.remove("zz"), 0u);
  EXPECT_EQ(json_write(v), R"({"b":"two","c":false})");
  Json list = Json::array();
  list.push(Json::integer(1));
  list.push(Json::number("2.50"));
  EXPECT_EQ(json_write(list), "[1,2.50]");
}

// The empty hook silences panic reports, so each wrong-type call just throws Panic. The old hook
// is restored at the end because EXPECT failures do not return early. "1." is refused because it
// is not a number text.
TEST(JsonEdit, WrongTypeAccessIsAProgramDefect) {
  PanicHook old = panic_set_hook([](const std::string&) {});
  Json n = Json::integer(1);
  EXPECT_THROW(n.members(), Panic);
  EXPECT_THROW(n.as_string(), Panic);
  EXPECT_THROW(Json::number("1."), Panic);
  EXPECT_THROW(n.set("a", Json()), Panic);
  panic_set_hook(old);
}

// Missing keys and wrong types give "" for text, an empty list, or the given default for flags.
// json_f64 turns overflow into HUGE_VAL and underflow into a zero that keeps its sign. json_i64
// refuses fractions and the 21-digit value, which json_f64 still reads.
TEST(JsonTyped, LenientReadersAndNumberValues) {
  Json v = parse_ok(
      R"({"s":"text","n":"not a list","l":[1,2],"f":true,"x":1.5,"i":-42,"big":1e400,"tiny":-1e-400,"neg0":-0,"huge":123456789012345678901})");
  EXPECT_EQ(json_text(v, "s"), "text");
  EXPECT_EQ(json_text(v, "l"), "");
  EXPECT_EQ(json_text(v, "missing"), "");
  EXPECT_EQ(json_list(v, "l").size(), 2u);
  EXPECT_TRUE(json_list(v, "n").empty());
  EXPECT_TRUE(json_flag(v, "f", false));
  EXPECT_TRUE(json_flag(v, "s", true));
  EXPECT_FALSE(json_flag(v, "missing", false));
  EXPECT_EQ(json_f64(v, "x"), 1.5);
  EXPECT_EQ(json_i64(v, "x"), std::nullopt);
  EXPECT_EQ(json_i64(v, "i"), -42);
  EXPECT_EQ(json_f64(v, "big"), HUGE_VAL);
  EXPECT_EQ(json_f64(v, "tiny"), 0.0);
  EXPECT_TRUE(std::signbit(*json_f64(v, "tiny")));
  EXPECT_TRUE(std::signbit(*json_f64(v, "neg0")));
  EXPECT_EQ(json_i64(v, "huge"), std::nullopt);
  EXPECT_EQ(json_f64(v, "huge"), 123456789012345678901.0);
  EXPECT_EQ(json_f64(v, "s"), std::nullopt);
  EXPECT_EQ(json_number_f64(Json::number("0." + std::string(400, '0') + "1")), 0.0);
  EXPECT_EQ(json_number_f64(Json::number("1" + std::string(400, '0'))), HUGE_VAL);
  EXPECT_EQ(json_number_f64(Json::number("4.9406564584124654e-324")), 4.9406564584124654e-324);
  EXPECT_EQ(json_number_f64(Json::number("0.1")), 0.1);
}

// The figures, the questions, the expression reader and the typesetter all take a number through
// json_finite_number; the cases are where a reading could go wrong: ties to even, the edges of the
// double range, subnormals, signed zeros, texts longer than any double's digits.
TEST(JsonTyped, FiniteNumberIsTheNearestDoubleOrNone) {
  // 400 zeros carry a value past any digit count a double can hold.
  const std::string zeros(400, '0');
  // The midpoint between the largest double and 2^1024, written out in full.
  const std::string max_tie =
      "1.797693134862315807937289714053034150799341327100378269361737789804449682927647509466490179775872070963302864"
      "16692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069855571366"
      "959622842914819860834936475292719074168444365510704342711559699508093042880177904174497792";
  struct Case {
    std::string text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"0", 0.0},
      {"-0", -0.0},
      {"-0.0e-5", -0.0},
      {"0e99999999999999999999", 0.0},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"0." + zeros + "1", 0.0},
      {"1e400", std::nullopt},
      {"-1e400", std::nullopt},
      {"1" + zeros, std::nullopt},
      {"1e99999999999999999999", std::nullopt},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {max_tie + "e+308", std::nullopt},  // a tie: to the even neighbour, past the range
      {max_tie.substr(0, max_tie.size() - 1) + "1e+308", 1.7976931348623157e308},
      {"2.4703282292062327e-324", 0.0},  // below half the smallest subnormal
      {"2.4703282292062328e-324", 4.9406564584124654e-324},
      {"4.9406564584124654e-324", 4.9406564584124654e-324},
      {"2.2250738585072011e-308", 2.2250738585072009e-308},
      {"9007199254740993", 9007199254740992.0},  // a tie: to the even neighbour
      {"9007199254740993.0000000000000000000000001", 9007199254740994.0},
      {"9007199254740995", 9007199254740996.0},
      {"123456789012345678901", 123456789012345678901.0},
      {"0.1", 0.1},
      {"1E+2", 100.0},
      {"-2.5e-3", -0.0025},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Json::number builds the value straight from the text, so every case reaches the conversion
    // as written.
    std::optional<double> got = json_finite_number(Json::number(c.text));
    ASSERT_EQ(got.has_value(), c.value.has_value());
    if (got) {
      // Bit patterns are compared so that -0.0 and 0.0 count as different, which plain == would
      // hide.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(*c.value));
    }
  }
  // Only number values convert; even the string "1" gives none.
  for (const Json& v : {Json(), Json::boolean(true), Json::string("1"), Json::array({Json::integer(1)})})
    EXPECT_EQ(json_finite_number(v), std::nullopt) << json_write(v);
}

// Python's float() of the text, correctly rounded, is the oracle: random mantissas of up to 800
// digits with exponents near both ends of the range, and the exact midpoints between neighbouring
// doubles (Python writes them with the decimal module), each also nudged up and negated.
TEST(JsonTyped, FiniteNumberAgreesWithPythonsFloat) {
  // A fixed seed keeps the generated texts the same on every run.
  std::mt19937_64 rng(20240613);
  auto below = [&](std::uint64_t n) { return static_cast<std::size_t>(rng() % n); };
  // With lead set, the first digit is 1 to 9, since a leading zero such as "01" is not a valid
  // number text.
  auto digits = [&](std::size_t n, bool lead) {
    std::string d;
    for (std::size_t i = 0; i < n; ++i) d += static_cast<char>('0' + (i == 0 && lead ? 1 + below(9) : below(10)));
    return d;
  };
  // A quarter of the lengths run up to 800 digits, and the rest up to 25.
  auto length = [&] {
    std::size_t most = below(4) == 0 ? 800 : 25;
    return 1 + below(most);
  };
  std::string input;
  // Each text may have a sign, an integer part that is "0" a quarter of the time, and an optional
  // fraction. A third of the fractions start with up to 399 zeros. Three quarters of the texts get
  // an exponent of base 0, 280, 300 or 320 plus 0 to 59, which puts them near 1 and near both ends
  // of the double range.
  for (int i = 0; i < 6000; ++i) {
    std::string t = below(2) ? "-" : "";
    t += below(4) == 0 ? "0" : digits(length(), true);
    if (below(2)) {
      t += "." + std::string(below(3) == 0 ? below(400) : 0, '0');
      t += digits(length(), false);
    }
    if (below(4) != 0) {
      static const std::size_t BASES[] = {0, 0, 280, 300, 320};
      std::size_t e = BASES[below(5)];
      e += below(60);
      t += below(2) ? "e-" : "e+";
      t += std::to_string(e);
    }
    input += "t " + t + "\n";
  }
  for (int i = 0; i < 3000; ++i) {
    // The shift clears the sign bit. At i = 36, both the subnormal and the top-of-range rule
    // apply, and the later one wins.
    std::uint64_t bits = rng() >> 1;
    if (i % 4 == 0) bits >>= 11;                               // the subnormals
    if (i % 9 == 0) bits = 0x7FEFFFFFFFFFFFFFull - rng() % 3;  // the top of the range
    // An exponent field of 0x7FF is infinity or NaN, so no neighbouring double exists; such
    // patterns are skipped.
    if ((bits >> 52) == 0x7FF) continue;
    input += "h " + std::to_string(bits) + "\n";
  }
  // For "t" lines the script prints the text and the bit pattern of float(t), or none when the
  // result is infinite. For "h" lines it computes the exact midpoint to the next double up with
  // 2000-digit Decimal. At the top of the range it uses the step below instead, then prints the
  // midpoint, its negation, and a copy with 000001 inserted before the exponent.
  const char* script =
      "import sys, struct, math\n"
      "from decimal import Decimal, getcontext\n"
      "getcontext().prec = 2000\n"
      "def show(t):\n"
      "    x = float(t)\n"
      "    v = struct.unpack('<Q', struct.pack('<d', x))[0] if math.isfinite(x) else 'none'\n"
      "    print(t, v)\n"
      "for line in sys.stdin:\n"
      "    kind, arg = line.split()\n"
      "    if kind == 't':\n"
      "        show(arg)\n"
      "        continue\n"
      "    x = struct.unpack('<d', struct.pack('<Q', int(arg)))[0]\n"
      "    y = math.nextafter(x, math.inf)\n"
      "    step = Decimal(y) - Decimal(x) if math.isfinite(y) else Decimal(x) - Decimal(math.nextafter(x, 0))\n"
      "    mid = format(Decimal(x) + step / 2, 'e')\n"
      "    show(mid)\n"
      "    show('-' + mid)\n"
      "    show(mid.replace('e', '000001e', 1))\n";
  int checked = 0, disagreements = 0;
  // python_run feeds the input to the script, calls the lambda once per output line, and must
  // return 0. Every text Python prints must also be valid number text here. All disagreements are
  // counted, but only the first five are reported.
  ASSERT_EQ(python_run(script, input,
                       [&](std::string_view line) {
                         std::size_t space = line.find(' ');
                         std::string text(line.substr(0, space));
                         std::string theirs(line.substr(space + 1));
                         ASSERT_TRUE(json_is_number_text(text)) << text;
                         std::optional<double> x = json_finite_number(Json::number(text));
                         std::string ours = x ? std::to_string(std::bit_cast<std::uint64_t>(*x)) : "none";
                         ++checked;
                         if (ours != theirs && ++disagreements <= 5)
                           ADD_FAILURE() << text << ": ours " << ours << ", python " << theirs;
                       }),
            0);
  // Each kept bit pattern yields three lines, so about 6000 + 3 × 3000 lines come back, well over
  // 12000.
  EXPECT_GT(checked, 12000);
  EXPECT_EQ(disagreements, 0);
}

}  // namespace
