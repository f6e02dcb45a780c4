#include "json.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "panic.h"

namespace {

Json parse_ok(std::string_view text) {
  JsonParsed p = json_parse(text);
  EXPECT_TRUE(p.ok()) << text << " -> " << p.error;
  return p.ok() ? *p.value : Json();
}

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

TEST(JsonEdit, WrongTypeAccessIsAProgramDefect) {
  PanicHook old = panic_set_hook([](const std::string&) {});
  Json n = Json::integer(1);
  EXPECT_THROW(n.members(), Panic);
  EXPECT_THROW(n.as_string(), Panic);
  EXPECT_THROW(Json::number("1."), Panic);
  EXPECT_THROW(n.set("a", Json()), Panic);
  panic_set_hook(old);
}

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

}  // namespace
