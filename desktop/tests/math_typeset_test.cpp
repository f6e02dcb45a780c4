// The math typesetter: the tree check with its exact messages, the probe, and the geometry of every layout, first
// with made-up glyph widths (exact numbers) and then with the real DejaVu faces on a headless GUI context.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "math/typeset.h"
#include "platform/gui.h"

namespace {

Json parse(std::string_view text) {
  JsonParsed p = json_parse(text);
  EXPECT_TRUE(p.ok()) << text << ": " << p.error;
  return p.value ? *p.value : Json();
}

// Made-up metrics: every character is 0.5 em wide in "math", 0.6 em in "math-it", 0.55 em elsewhere; the baseline
// lies 0.8 em below a run's top.
class FakeFonts final : public TypesetFonts {
 public:
  MathRunLayout lay_out(std::string_view text, std::string_view family, float size) const override {
    float per = family == MATH_FAMILY ? 0.5f : family == MATH_FAMILY_IT ? 0.6f : 0.55f;
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return {nullptr, per * size * static_cast<float>(n), 0.8f * size};
  }
};

const FakeFonts FAKE;
const TypesetContext CTX{&FAKE, IM_COL32(1, 2, 3, 255), IM_COL32(4, 5, 6, 255)};

MathBox lay(std::string_view tree, float size, bool display = true, float base = -1) {
  return typeset_node(parse(tree), CTX, MathStyle{size, base < 0 ? size : base, display});
}

// The x positions of the text runs of a box, in order.
std::vector<float> run_xs(const MathBox& b) {
  std::vector<float> xs;
  for (const MathItem& it : b.items)
    if (auto* t = std::get_if<MathTextRun>(&it)) xs.push_back(t->pos.x);
  return xs;
}

std::vector<const MathRun*> runs(const MathBox& b) {
  std::vector<const MathRun*> out;
  for (const MathItem& it : b.items)
    if (auto* t = std::get_if<MathTextRun>(&it)) out.push_back(t->run.get());
  return out;
}

template <class T>
std::vector<const T*> items_of(const MathBox& b) {
  std::vector<const T*> out;
  for (const MathItem& it : b.items)
    if (auto* t = std::get_if<T>(&it)) out.push_back(t);
  return out;
}

constexpr float EPS = 1e-3f;

// ---------------------------------------------------------------------------------------------------------------
// Check
// ---------------------------------------------------------------------------------------------------------------

TEST(MathCheck, MessagesDepthFirst) {
  struct Case {
    const char* tree;
    const char* error;  // nullptr: accepted
  };
  const Case cases[] = {
      {"7", "not a node: 7"},
      {"\"x\"", "not a node: \"x\""},
      {"[]", "not a node: []"},
      {"[5, 1]", "not a node: [5,1]"},
      {"{\"a\": 1}", "not a node: {\"a\":1}"},
      {"[\"f\", [\"i\", \"x\"], 3]", "not a node: 3"},
      {"[\"i\"]", "i: text"},
      {"[\"i\", 5]", "i: text"},
      {"[\"i\", \"x\", \"y\"]", nullptr},
      {"[\"t\", null]", "t: text"},
      {"[\"o\", \"=\"]", nullptr},
      {"[\"s\"]", "s: em"},
      {"[\"s\", \"1\"]", "s: em"},
      {"[\"s\", 1e999]", "s: em"},
      {"[\"s\", 0.25]", nullptr},
      {"[\"s\", -1, 2]", nullptr},
      {"[\"g\", \"x\"]", "g: row"},
      {"[\"g\"]", "g: row"},
      {"[\"g\", []]", nullptr},
      {"[\"g\", [[\"i\", \"x\"], [\"n\"]]]", "n: text"},
      {"[\"^\", [\"i\", \"x\"]]", "unknown node ^ with 1 arguments"},
      {"[\"^\", [\"i\", \"x\"], [\"n\", \"2\"], 3]", "unknown node ^ with 3 arguments"},
      {"[\"abc\"]", "unknown node abc with 0 arguments"},
      {"[\"^_\", [\"i\", \"a\"], [\"i\", \"b\"]]", "unknown node ^_ with 2 arguments"},
      {"[\"^_\", [\"i\", \"a\"], [\"i\"], [\"n\"]]", "i: text"},
      {"[\"_^\", [\"i\", \"a\"], [\"i\", \"b\"], [\"i\", \"c\"]]", "unknown node _^ with 3 arguments"},
      {"[\"\", 1]", "unknown node  with 1 arguments"},
      {"[\"x\", 1]", "unknown node x with 1 arguments"},
      {"[\"L\", \"∑\", null, null]", nullptr},
      {"[\"L\", 5, null, null]", "L: text"},
      {"[\"L\", \"∑\", null]", "unknown node L with 2 arguments"},
      {"[\"L\", \"∑\", [\"zz\"], [\"i\"]]", "unknown node zz with 0 arguments"},
      {"[\"L\", \"∑\", null, [\"i\"]]", "i: text"},
      {"[\"m\", 5, \"(\", \")\"]", "m: rows"},
      {"[\"m\", [5], \"(\", \")\"]", "m: row"},
      {"[\"m\", [[[\"n\", \"1\"]]], \"(\", 5]", "m: text"},
      {"[\"m\", [[[\"n\", \"1\"]]]]", "unknown node m with 1 arguments"},
      {"[\"m\", [[[\"n\"]], 5], 5, 5]", "n: text"},
      {"[\"m\", [[[\"n\", \"1\"]], [[\"i\", \"x\"]]], \"\", \"\", \"rl\", 9]", nullptr},
      {"[\"d\", \"(\", \")\", [\"g\", [[\"i\"]]]]", "i: text"},
      {"[\"d\", \"(\", 5, [\"i\", \"x\"]]", "d: text"},
      {"[\"d\", \"(\", \")\"]", "unknown node d with 2 arguments"},
      {"[\"a\", \"hat\", [\"i\", \"x\"]]", nullptr},
      {"[\"a\", 1, [\"i\", \"x\"]]", "a: text"},
      {"[\"a\", \"hat\"]", "unknown node a with 1 arguments"},
      {"[\"f\", [\"n\", \"1\"]]", "unknown node f with 1 arguments"},
      {"[\"f\", [\"n\", \"1\"], [\"n\", \"2\"], \"anything\"]", nullptr},
      {"[\"f\", [\"i\"], [\"zz\"]]", "i: text"},
      {"[\"q\"]", "unknown node q with 0 arguments"},
      {"[\"q\", [\"i\", \"x\"], 3]", "not a node: 3"},
      {"[\"q\", [\"i\", \"x\"], [\"n\", \"3\"], 7]", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    std::optional<std::string> got = typeset_check(parse(c.tree));
    if (c.error)
      EXPECT_EQ(got.value_or("(accepted)"), c.error);
    else
      EXPECT_EQ(got, std::nullopt);
  }
}

TEST(MathCheck, FloatText) {
  struct Case {
    float v;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, "0"},
      {-21.0f, "-21"},
      {11.34f, "11.34"},
      {0.1f, "0.1"},
      {-0.0f, "-0"},
      {123.456f, "123.456"},
      {12.5f, "12.5"},
      {0.012f, "0.012"},
      {1e20f, "100000000000000000000"},
      {1e-7f, "0.0000001"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(typeset_float_text(c.v), c.text);
  }
}

TEST(MathProbe, AnswersTheCheckOrTheExtents) {
  struct Case {
    const char* tree;
    const char* error;
  };
  const Case cases[] = {
      {"[\"i\"]", "i: text"},
      {"[\"g\", []]", "empty or not finite: 0 x 0+0"},
      {"[\"s\", -1]", "empty or not finite: -21 x 0+0"},
      {"[\"s\", 0]", "empty or not finite: 0 x 0+0"},
      {"[\"n\", \"\"]", "empty or not finite: 0 x 11.34+0.42"},
      {"[\"s\", 1e38]", "empty or not finite: inf x 0+0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    TypesetProbed p = typeset_probe(FAKE, parse(c.tree), 21.0f);
    EXPECT_FALSE(p.ok());
    EXPECT_EQ(p.error, c.error);
  }
  TypesetProbed x = typeset_probe(FAKE, parse("[\"i\", \"x\"]"), 21.0f);
  ASSERT_TRUE(x.ok()) << x.error;
  EXPECT_FLOAT_EQ(x.value->width, 0.6f * 21);
  EXPECT_FLOAT_EQ(x.value->ascent, 11.34f);
  EXPECT_FLOAT_EQ(x.value->descent, 0.42f);
}

}  // namespace
