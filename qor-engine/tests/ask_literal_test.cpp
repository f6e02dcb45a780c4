// Literal values of a question: the unit after a number, list literals, closeness, agreement and
// the JSON of a read input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ask/literal.h"
#include "ask/words.h"
#include "json.h"

namespace {

Json parse(const std::string& text) {
  JsonParsed parsed = json_parse(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed.ok() ? *parsed.value : Json();
}

// The position of the first token whose raw text is `raw`.
std::size_t position_of(const std::vector<QuestionToken>& tokens, const std::string& raw) {
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].raw == raw) return i;
  ADD_FAILURE() << "no token " << raw;
  return 0;
}

TEST(AskReadUnit, LongestUnitAfterANumber) {
  struct Case {
    std::string question;
    std::string number;  // raw text of the number token
    std::optional<std::string> unit;
    std::size_t count;
    double scale = 1.0;
  };
  const std::string airy =
      "Airy isostasy with elevation = 3 km, crustal density = 2800 kg/m^3 and mantle density = 3300 kg/m^3.";
  const std::string heat = "Heat index with temperature = 32 °C and relative humidity = 70 %.";
  const std::vector<Case> cases = {
      {airy, "3", "km", 1, 1000.0},
      {airy, "2800", "kg/m^3", 5},
      {heat, "32", "°C", 2},
      {heat, "70", "%", 1, 0.01},
      // A space inside the unit ends it: only the glued part is read.
      {"density = 2800 kg /m^3", "2800", "kg", 1},
      // A number directly after the number, or a list, is no unit.
      {"x = 3 4 km", "3", std::nullopt, 0},
      {"x = 3 [1, 2]", "3", std::nullopt, 0},
      // Only "%" and "°" may open a unit among the signs.
      {"x = 3 /s", "3", std::nullopt, 0},
      {"x = 3 ^2", "3", std::nullopt, 0},
      // A text still incomplete at the 7th token gives the last success.
      {"x = 1 kg/m/s^/", "1", "kg/m/s", 5},
      // The longest unit that parses; a trailing word that makes no unit is left.
      {"x = 5 m/s wind", "5", "m/s", 3},
      {"x = 5 m/s/", "5", "m/s", 3},
      // Seven tokens at most: "kg*m^2/s^2" spans 8 tokens and stops after "kg*m^2/s".
      {"x = 5 kg*m^2/s^2", "5", "kg*m^2/s", 7},
      {"x = 5 zz", "5", std::nullopt, 0},
      {"x = 5", "5", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question + " after " + c.number);
    std::vector<QuestionToken> tokens = ask_tokenize(c.question);
    std::size_t b = position_of(tokens, c.number);
    std::optional<UnitReading> unit = ask_read_unit(tokens, tokens.size(), b);
    ASSERT_EQ(unit.has_value(), c.unit.has_value());
    if (!unit) continue;
    EXPECT_EQ(unit->text, *c.unit);
    EXPECT_EQ(unit->count, c.count);
    EXPECT_EQ(unit->unit.scale, c.scale);
  }
}

TEST(AskReadUnit, StopsAtTheGivenCountAndNeverReadsPastIt) {
  std::vector<QuestionToken> tokens = ask_tokenize("3 km");
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_FALSE(ask_read_unit(tokens, 1, 0));
  EXPECT_TRUE(ask_read_unit(tokens, 2, 0));
  EXPECT_TRUE(ask_read_unit(tokens, 99, 0));  // a count beyond the list is cut to it
  EXPECT_FALSE(ask_read_unit(tokens, 2, 1));
  EXPECT_FALSE(ask_read_unit(tokens, 2, 5));
}

TEST(AskParseList, ListLiterals) {
  struct Case {
    std::string text;
    std::optional<std::string> list;  // compact JSON of the list
  };
  std::string many = "[";
  for (int i = 0; i < 2000; ++i) many += i ? ",1" : "1";
  const std::vector<Case> cases = {
      {"[2, 3]", "[2,3]"},  // JSON keeps the number texts
      {"[1e3, .5]", "[1000.0,0.5]"},  // not JSON: the character reader writes shortest reprs
      {"(1, 2)", "[1,2]"},
      {"  (1, 2)  ", "[1,2]"},
      {"(1 2)", std::nullopt},
      {"(0.5, 1)", "[0.5,1]"},
      // The parenthesised text with ".5" is not JSON, and the character reader reads the text that
      // still starts with "(".
      {"(.5, 1)", std::nullopt},
      {"[.5, 1]", "[0.5,1.0]"},
      {"[]", "[]"},
      {"[ ]", "[]"},
      {"[1, 2,]", "[1.0,2.0]"},  // a trailing comma, read by the character reader
      {"[1,,2]", std::nullopt},
      {"[1 2]", std::nullopt},
      {"[[1, 2], [3, 4]]", "[[1,2],[3,4]]"},
      {"[[[1]]]", "[[[1]]]"},
      {"[[[[1]]]]", std::nullopt},
      {"[[[.5]]]", "[[[0.5]]]"},
      {"[[[[.5]]]]", std::nullopt},
      {"[[[[[[.5]]]]]]", std::nullopt},
      {many + "]", "many"},
      {many + ",1]", std::nullopt},
      {many + ",.5]", std::nullopt},
      {"[.5, 2e400]", std::nullopt},  // the character reader refuses a number that is not finite
      {"[2e400]", "[2e400]"},          // JSON keeps any number text
      {"[\"a\"]", std::nullopt},
      {"{\"a\": 1}", std::nullopt},
      {"3", std::nullopt},
      {"", std::nullopt},
      {"[1, 2", std::nullopt},
      {"[1, 2] x", std::nullopt},
      {"[1,\u00a02]", "[1.0,2.0]"},  // Unicode white space between elements
      {"[1e, 2]", std::nullopt},
      {"[+1, -2.5e-1]", "[1.0,-0.25]"},
      {"[1, \xff]", std::nullopt},
      {"()", "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    std::optional<Json> list = ask_parse_list(c.text);
    ASSERT_EQ(list.has_value(), c.list.has_value());
    if (!list) continue;
    if (*c.list == "many")
      EXPECT_EQ(list->items().size(), 2000u);
    else
      EXPECT_EQ(json_write(*list), *c.list);
  }
}

TEST(AskParseList, CharacterReaderStopsAtItsDepthAndPosition) {
  std::u32string text = U"[1, [2]] tail";
  std::size_t pos = 0;
  std::optional<Json> list = ask_read_list_chars(text, pos, 0);
  ASSERT_TRUE(list);
  EXPECT_EQ(json_write(*list), "[1.0,[2.0]]");
  EXPECT_EQ(pos, 8u);
  std::u32string deep = U"[[[[[1]]]]]";
  pos = 0;
  EXPECT_FALSE(ask_read_list_chars(deep, pos, 0));
  pos = 0;
  EXPECT_FALSE(ask_read_list_chars(U"[1]", pos, 4));
  pos = 0;
  EXPECT_FALSE(ask_read_list_chars(U"", pos, 0));
}

TEST(AskParseList, ItemsAndDepth) {
  EXPECT_TRUE(ask_list_items_ok(0, parse("1")));
  EXPECT_TRUE(ask_list_items_ok(0, parse("[[1]]")));
  EXPECT_FALSE(ask_list_items_ok(0, parse("[[[1]]]")));
  EXPECT_FALSE(ask_list_items_ok(2, parse("[1]")));
  EXPECT_FALSE(ask_list_items_ok(0, parse("\"1\"")));
  EXPECT_FALSE(ask_list_items_ok(0, parse("null")));
  struct Case {
    std::string list;
    std::size_t depth;
  };
  for (const Case& c : std::vector<Case>{{"[1, 2]", 1}, {"[[1, 2], [3, 4]]", 2}, {"[]", 1}, {"[[]]", 2}, {"[[[1]], 2]", 3}}) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(ask_list_depth(parse(c.list)), c.depth);
  }
}

TEST(AskValues, CloseAndAgree) {
  struct Case {
    std::string a, b;
    bool close, agree;
  };
  const std::vector<Case> cases = {
      {"2", "2.0000000001", true, true},
      {"2", "2.00000001", false, true},
      {"1361", "1362", false, false},
      {"0.3", "0.30000001", false, true},
      {"0", "0", true, true},
      {"0", "1e-310", true, true},  // the 1e-300 floor
      {"0", "1e-290", false, false},
      {"1e400", "1e400", false, false},  // not finite
      {"\"a\"", "\"a\"", false, true},   // two equal texts are never close
      {"[1, 2]", "[1, 2, 3]", false, false},
      {"[1, 2]", "[1.0000000001, 2]", true, true},
      {"[[1], [2]]", "[[1], [2]]", true, true},
      {"\"2.1, 2.4\"", "\"[2.1, 2.4]\"", false, true},  // retried in brackets
      {"\"2.1, 2.4\"", "[2.1, 2.4]", false, true},
      {"[2.1, 2.4]", "\"2.1, 2.4000001\"", false, true},
      {"\"2.1, 2.4\"", "\"2.1, 2.5\"", false, false},
      {"\"cyclonic\"", "\"cyclonic\"", false, true},
      {"\"cyclonic\"", "\"anticyclonic\"", false, false},
      {"\"3 km\"", "\"3.0 km\"", false, true},  // token by token, numbers by closeness (1e-9)
      {"\"3 km\"", "\"3.0000001 km\"", false, false},
      {"\"3 km\"", "\"3 Km\"", false, false},
      {"\"3 km\"", "\"3 km more\"", false, false},
      {"\"x\"", "[1]", false, false},
      {"null", "null", false, true},
      {"true", "true", false, true},
      {"true", "false", false, false},
      {"{\"a\": 1}", "{\"a\": 1}", false, true},
      {"1", "\"1\"", false, false},
      {"null", "0", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(ask_values_close(parse(c.a), parse(c.b)), c.close);
    EXPECT_EQ(ask_values_agree(parse(c.a), parse(c.b), false), c.agree);
    EXPECT_EQ(ask_values_agree(parse(c.b), parse(c.a), false), c.agree);
  }
}

TEST(AskValues, AgreeInSiMode) {
  struct Case {
    std::string a, b;
    bool agree;
  };
  const std::vector<Case> cases = {
      {"{\"si\": 4000}", "{\"si\": 4000.001}", true},
      {"{\"si\": 4000}", "{\"si\": 4001}", false},
      {"{\"si\": 4000, \"unit\": \"m\"}", "{\"si\": 4000}", true},
      {"{\"si\": \"4000\"}", "{\"si\": 4000}", false},
      {"{\"value\": 4000}", "{\"si\": 4000}", false},
      {"4000", "4000", false},  // in si_mode only objects agree
      {"{\"si\": 1e400}", "{\"si\": 1e400}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(ask_values_agree(parse(c.a), parse(c.b), true), c.agree);
  }
}

TEST(AskValues, TokenListsDiffer) {
  struct Case {
    std::string a, b;
    bool differ;
  };
  const std::vector<Case> cases = {
      {"3 km", "3 km", false},
      {"3 km", "3.0 km", false},  // numbers by value
      {"3 km", "3.0000001 km", true},
      {"3 km", "3 Km", true},  // other tokens by raw text
      {"Airy root", "airy root", true},
      {"[1, 2]", "[1,2]", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    std::vector<QuestionToken> a = ask_tokenize(c.a), b = ask_tokenize(c.b);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(ask_token_lists_differ(a, b), c.differ);
  }
}

TEST(AskValues, InputToJson) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    InputValue value;
    std::string json;
  };
  const std::vector<Case> cases = {
      {InputValue::floating(3000.0), "3000.0"},
      {InputValue::floating(0.7000000000000001), "0.7000000000000001"},
      {InputValue::floating(1e-7), "1e-07"},
      {InputValue::floating(1e16), "1e+16"},
      {InputValue::floating(inf), "null"},
      {InputValue::floating(std::nan("")), "null"},
      {InputValue::integer(-5), "-5"},
      {InputValue::integer(2), "2"},
      {InputValue::text("2.1, 2.4"), "\"2.1, 2.4\""},
      {InputValue::null(), "null"},
      {InputValue::boolean(true), "true"},
      {InputValue::list(parse("[1, 2.50]").items()), "[1,2.50]"},
      {InputValue::map(parse("{\"a\": 1}").members()), "{\"a\":1}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(json_write(ask_input_to_json(c.value)), c.json);
  }
}

TEST(AskValues, DimensionlessUnits) {
  Dimension none{};
  EXPECT_TRUE(ask_unit_dimensionless(none));
  Dimension length{};
  length[1] = DimExponent{1, 1};
  EXPECT_FALSE(ask_unit_dimensionless(length));
  Dimension half{};
  half[0] = DimExponent{0, 2};  // not reduced: not 0/1
  EXPECT_FALSE(ask_unit_dimensionless(half));
}

}  // namespace
