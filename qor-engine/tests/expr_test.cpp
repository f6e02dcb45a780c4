/*
 * Turns JSON expression nodes into ExprNode trees and checks the result of each case: the tree
 * built, or the exact error text when the input is refused. expr_parse reads one node and recurses
 * into its lists. expr_parse_list and expr_parse_items apply it to each element of an array and
 * stop at the first failure. expr_func_name maps a NodeFunc back to its JSON spelling.
 * expr_uses_log1p walks a parsed tree. The depth limit EXPR_MAX_DEPTH applies whether a tree comes
 * in alone or inside a list.
 */
#include "expr/expr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Records a failure instead of throwing and returns a default Json. The following expr_parse then
// fails with its own error text, so one bad fixture does not abort the whole case table.
Json json(std::string_view text) {
  JsonParsed p = json_parse(text);
  EXPECT_TRUE(p.ok()) << text << ": " << p.error;
  return p.ok() ? *p.value : Json();
}

ExprNode x() { return ExprNode::sym("x"); }

// The keys are tried in a fixed order whatever the member order, so "n" beats "s". A "k" or "q" of
// the wrong JSON type is passed over, and a later key decides. In "q", an entry that is not a
// finite number gives 0 as the numerator and 1 as the denominator, and extra entries are ignored.
// In "c", such a part becomes 0. A power with three operands keeps the last two. A LambertW branch
// of -1 (also -1.0e0) picks LambertWm1, while 0 and -0.0 pick LambertW0, and the branch node stays
// in the argument list.
TEST(ExprParse, TreesOfEveryVariant) {
  const struct {
    const char* json;
    ExprNode tree;
  } cases[] = {
      {R"({"n": 2.5})", ExprNode::num(2.5)},
      {R"({"n": -1e-3})", ExprNode::num(-0.001)},
      {R"({"n": 12345678901234567890})", ExprNode::num(12345678901234567890.0)},
      {R"({"k": "pi"})", ExprNode::num(3.141592653589793)},
      {R"({"k": "e"})", ExprNode::num(2.718281828459045)},
      {R"({"k": 3, "s": "x"})", x()},  // a "k" that is not a text is passed over
      {R"({"q": [1, 3]})", ExprNode::ratio(1, 3)},
      {R"({"q": ["a", 4]})", ExprNode::ratio(0, 4)},
      {R"({"q": [2, null]})", ExprNode::ratio(2, 1)},
      {R"({"q": [1e999, -1e999]})", ExprNode::ratio(0, 1)},
      {R"({"q": [5, 6, 7]})", ExprNode::ratio(5, 6)},
      {R"({"q": "x", "s": "y"})", ExprNode::sym("y")},  // a "q" that is not an array is passed over
      {R"({"c": [0, 1]})", ExprNode::complex(0, 1)},
      {R"({"c": ["re", 1e999]})", ExprNode::complex(0, 0)},
      {R"({"s": "x"})", x()},
      {R"({"s": ""})", ExprNode::sym("")},
      {R"({"s": "\u00e9 t"})", ExprNode::sym("\xC3\xA9 t")},
      {R"({"n": 1, "s": "x"})", ExprNode::num(1)},  // "n" comes first
      {R"({"s": "x", "n": 1})", ExprNode::num(1)},  // whatever the member order
      {R"({"+": []})", ExprNode::add({})},
      {R"({"+": [{"s": "x"}, {"n": 1}]})", ExprNode::add({x(), ExprNode::num(1)})},
      {R"({"*": [{"s": "x"}, {"q": [1, 2]}]})", ExprNode::mul({x(), ExprNode::ratio(1, 2)})},
      {R"({"^": [{"s": "x"}, {"n": 2}]})", ExprNode::pow(x(), ExprNode::num(2))},
      {R"({"^": [{"n": 9}, {"s": "x"}, {"n": 2}]})", ExprNode::pow(x(), ExprNode::num(2))},
      {R"({"f": "sin", "a": [{"s": "x"}]})", ExprNode::call(NodeFunc::Sin, {x()})},
      {R"({"a": [{"s": "x"}], "f": "Abs"})", ExprNode::call(NodeFunc::Abs, {x()})},
      {R"({"f": "log", "a": [{"s": "x"}, {"n": 10}]})", ExprNode::call(NodeFunc::Log, {x(), ExprNode::num(10)})},
      {R"({"f": "LambertW", "a": [{"s": "x"}]})", ExprNode::call(NodeFunc::LambertW0, {x()})},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 0}]})",
       ExprNode::call(NodeFunc::LambertW0, {x(), ExprNode::num(0)})},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": -1}]})",
       ExprNode::call(NodeFunc::LambertWm1, {x(), ExprNode::num(-1)})},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": -1.0e0}]})",
       ExprNode::call(NodeFunc::LambertWm1, {x(), ExprNode::num(-1)})},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": -0.0}]})",
       ExprNode::call(NodeFunc::LambertW0, {x(), ExprNode::num(-0.0)})},
  };
  // SCOPED_TRACE labels each failure with its JSON text, since all cases share one test body.
  // ASSERT stops a failed parse before *p.node is read.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    ExprParsed p = expr_parse(json(c.json));
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(*p.node, c.tree);
  }
}

// Each supported name parses to its NodeFunc, and expr_func_name returns the same spelling, so the
// mapping goes both ways. The two LambertW variants share one name, so the branch can be told
// apart only through the node's second argument.
TEST(ExprParse, EveryFunctionName) {
  const struct {
    const char* name;
    NodeFunc f;
  } cases[] = {
      {"sin", NodeFunc::Sin},   {"cos", NodeFunc::Cos},     {"tan", NodeFunc::Tan}, {"asin", NodeFunc::Asin},
      {"acos", NodeFunc::Acos}, {"atan", NodeFunc::Atan},   {"exp", NodeFunc::Exp}, {"expm1", NodeFunc::Expm1},
      {"log", NodeFunc::Log},   {"log1p", NodeFunc::Log1p}, {"Abs", NodeFunc::Abs}, {"sinh", NodeFunc::Sinh},
      {"cosh", NodeFunc::Cosh}, {"tanh", NodeFunc::Tanh},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built in memory as a function node whose argument list holds a single symbol x.
    Json node =
        Json::object({{"f", Json::string(c.name)}, {"a", Json::array({Json::object({{"s", Json::string("x")}})})}});
    ExprParsed p = expr_parse(node);
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.node->func, c.f);
    EXPECT_STREQ(expr_func_name(c.f), c.name);
  }
  EXPECT_STREQ(expr_func_name(NodeFunc::LambertW0), "LambertW");
  EXPECT_STREQ(expr_func_name(NodeFunc::LambertWm1), "LambertW");
}

// Several orders show here. The elements of a power are parsed before the operand count is
// checked, so an inner error wins, even in an element the power would drop. The function name is
// checked before its argument list, so "sqrt" with "a": 5 reports the name. A name that is not
// text reports as empty. LambertW takes one or two arguments, and the branch must be an "n" node
// equal to 0 or -1. A refused branch is printed in plain decimal with trailing zeros dropped: 1e-7
// gives 0.0000001, 1e21 gives all 22 digits, and an infinity gives inf.
TEST(ExprParse, EveryErrorText) {
  const struct {
    const char* json;
    const char* error;
  } cases[] = {
      {"null", "an expression node must be an object"},
      {"[]", "an expression node must be an object"},
      {"1", "an expression node must be an object"},
      {R"("x")", "an expression node must be an object"},
      {R"({"n": "2.5"})", "bad number"},
      {R"({"n": 1e999})", "bad number"},
      {R"({"n": -1e400})", "bad number"},
      {R"({"n": null})", "bad number"},
      {R"({"k": "tau"})", "unknown constant tau"},
      {R"({"k": "PI"})", "unknown constant PI"},
      {R"({"k": ""})", "unknown constant "},
      {R"({"c": 5})", "bad complex"},
      {R"({"c": {}})", "bad complex"},
      {R"({"s": 3})", "bad symbol"},
      {R"({"s": null})", "bad symbol"},
      {R"({"+": {}})", "bad list"},
      {R"({"*": "x"})", "bad list"},
      {R"({"^": 2})", "bad list"},
      {R"({"+": [{"s": "x"}, {"s": 3}]})", "bad symbol"},
      {R"({"*": [{"n": 1}, 2]})", "an expression node must be an object"},
      {R"({"^": []})", "bad power"},
      {R"({"^": [{"s": "x"}]})", "bad power"},
      {R"({"^": [{"s": 1}]})", "bad symbol"},  // the elements are read before the count
      {R"({"^": [{"k": "x"}, {"s": "x"}, {"n": 2}]})", "unknown constant x"},
      {"{}", "unknown expression node"},
      {R"({"x": 1})", "unknown expression node"},
      {R"({"f": "sin"})", "unknown expression node"},
      {R"({"a": [{"s": "x"}]})", "unknown expression node"},
      {R"({"f": "sqrt", "a": [{"s": "x"}]})", "unsupported function sqrt"},
      {R"({"f": "SIN", "a": [{"s": "x"}]})", "unsupported function SIN"},
      {R"({"f": "lambertw", "a": [{"s": "x"}]})", "unsupported function lambertw"},
      {R"({"f": 3, "a": [{"s": "x"}]})", "unsupported function "},
      {R"({"f": "sqrt", "a": 5})", "unsupported function sqrt"},
      {R"({"f": "sin", "a": 5})", "bad list"},
      {R"({"f": "sin", "a": [{"s": 5}]})", "bad symbol"},
      {R"({"f": "LambertW", "a": []})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": {}})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 0}, {"n": 0}]})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"s": "b"}]})", "bad LambertW branch"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": "0"}]})", "bad LambertW branch"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, 0]})", "bad LambertW branch"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 1}]})", "unsupported LambertW branch 1"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 0.5}]})", "unsupported LambertW branch 0.5"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 1e-7}]})", "unsupported LambertW branch 0.0000001"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": -2.50}]})", "unsupported LambertW branch -2.5"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 1e21}]})", "unsupported LambertW branch 1000000000000000000000"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 123.456e1}]})", "unsupported LambertW branch 1234.56"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 1e999}]})", "unsupported LambertW branch inf"},
      {R"({"f": "LambertW", "a": [{"s": 1}, {"n": 0}]})", "bad symbol"},
      // Malformed nodes the pack never holds are refused, never read past their end.
      {R"({"q": []})", "bad ratio"},
      {R"({"q": [1]})", "bad ratio"},
      {R"({"c": []})", "bad complex"},
      {R"({"c": [1]})", "bad complex"},
      {R"({"f": "sin", "a": []})", "a function needs an argument"},
      {R"({"f": "Abs", "a": []})", "a function needs an argument"},
      {R"({"+": [{"*": [{"f": "exp", "a": []}]}]})", "a function needs an argument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    ExprParsed p = expr_parse(json(c.json));
    EXPECT_FALSE(p.ok());
    EXPECT_EQ(p.error, c.error);
  }
}

// nest(depth) wraps the symbol in depth - 1 single-element sums, so nest(3) is {"+": [{"+": [{"s":
// "x"}]}]}. A tree of exactly EXPR_MAX_DEPTH levels parses, and one level more is refused, whether
// it comes alone or as an element of a list.
TEST(ExprParse, NestingIsBounded) {
  // Built in memory: the JSON reader itself stops at a smaller depth.
  auto nest = [](std::size_t depth) {
    Json j = Json::object({{"s", Json::string("x")}});
    for (std::size_t i = 1; i < depth; ++i) j = Json::object({{"+", Json::array({std::move(j)})}});
    return j;
  };
  ExprParsed deepest = expr_parse(nest(EXPR_MAX_DEPTH));
  EXPECT_TRUE(deepest.ok()) << deepest.error;
  EXPECT_EQ(expr_parse(nest(EXPR_MAX_DEPTH + 1)).error, "an expression is nested too deeply");
  EXPECT_EQ(expr_parse_list(Json::array({nest(EXPR_MAX_DEPTH + 1)})).error, "an expression is nested too deeply");
}

// A list must be a JSON array, and an empty array gives an empty vector. expr_parse_items reports
// the first failing item, here the constant tau, so the later bad symbol is never the error. An
// empty span of items gives an empty vector.
TEST(ExprParseList, ArraysItemsAndTheFirstFailure) {
  ExprListParsed l = expr_parse_list(json(R"([{"s": "x"}, {"n": 2}])"));
  ASSERT_TRUE(l.ok()) << l.error;
  EXPECT_EQ(*l.nodes, (std::vector<ExprNode>{x(), ExprNode::num(2)}));
  EXPECT_EQ(expr_parse_list(json("[]")).nodes->size(), 0u);
  EXPECT_EQ(expr_parse_list(json(R"({"s": "x"})")).error, "bad list");
  EXPECT_EQ(expr_parse_list(json("null")).error, "bad list");
  Json items = json(R"([{"s": "x"}, {"k": "tau"}, {"s": 1}])");
  EXPECT_EQ(expr_parse_items(items.items()).error, "unknown constant tau");
  EXPECT_EQ(expr_parse_items({}).nodes->size(), 0u);
}

// The search looks everywhere in the tree: both sides of a power, members of sums and products,
// and the arguments of other functions. A symbol whose name is log1p does not count, and neither
// do log or expm1.
TEST(ExprUsesLog1p, FindsItAnywhereInTheTree) {
  const struct {
    const char* json;
    bool uses;
  } cases[] = {
      {R"({"f": "log1p", "a": [{"s": "x"}]})", true},
      {R"({"^": [{"s": "x"}, {"f": "log1p", "a": [{"n": 1}]}]})", true},
      {R"({"^": [{"f": "log1p", "a": [{"n": 1}]}, {"s": "x"}]})", true},
      {R"({"+": [{"n": 1}, {"*": [{"s": "y"}, {"f": "log1p", "a": [{"s": "x"}]}]}]})", true},
      {R"({"f": "exp", "a": [{"f": "log1p", "a": [{"s": "x"}]}]})", true},
      {R"({"f": "log", "a": [{"s": "x"}]})", false},
      {R"({"+": [{"s": "log1p"}, {"q": [1, 2]}, {"c": [0, 1]}, {"n": 3}]})", false},
      {R"({"f": "expm1", "a": [{"s": "x"}]})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    ExprParsed p = expr_parse(json(c.json));
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(expr_uses_log1p(*p.node), c.uses);
  }
}

}  // namespace
