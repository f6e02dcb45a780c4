// The math typesetter: the tree check with its exact messages, the probe, and the geometry of every layout, first
// with made-up glyph widths (exact numbers) and then with the real DejaVu faces on a headless GUI context.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data/data.h"
#include "fonts/fonts.h"
#include "math/typeset.h"
#include "platform/gui.h"

namespace {

// Parses a JSON text for a test. A parse failure is recorded as a non-fatal failure naming the
// text and the parser's error, and a default Json comes back, so the test goes on and fails on its
// own expectations.
Json parse(std::string_view text) {
  JsonParsed p = json_parse(text);
  EXPECT_TRUE(p.ok()) << text << ": " << p.error;
  return p.value ? *p.value : Json();
}

// Made-up metrics: every character is 0.5 em wide in "math", 0.6 em in "math-it", 0.55 em elsewhere; the baseline
// lies 0.8 em below a run's top.
class FakeFonts final : public TypesetFonts {
 public:
  // Counts code points, not bytes, so "β" or "É" is one character. The width is per × size ×
  // count: "RH" in "math-it" at 20 is 0.6 × 20 × 2 = 24. The returned run has no font, and its
  // baseline is 0.8 × size below its top.
  MathRunLayout lay_out(std::string_view text, std::string_view family, float size) const override {
    float per = family == MATH_FAMILY ? 0.5f : family == MATH_FAMILY_IT ? 0.6f : 0.55f;
    std::size_t n = 0;
    // A byte whose top two bits are 10 continues a UTF-8 sequence, so only lead bytes and ASCII
    // bytes count; "é" (two bytes) adds one.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return {nullptr, per * size * static_cast<float>(n), 0.8f * size};
  }
};

// One instance holds no state and is shared by every made-up-metrics test.
const FakeFonts FAKE;
// The ink and prose colours differ, so a test can tell from a run's colour which of the two the
// typesetter chose.
const TypesetContext CTX{&FAKE, IM_COL32(1, 2, 3, 255), IM_COL32(4, 5, 6, 255)};

// A negative base stands for "same as size", so lay(t, 20) is display style at 20 with base 20.
// The RowSpacing and Fractions cases pass a smaller size against a base of 20 or 21 to reach
// script sizes.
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

// Uses the same order as run_xs, so runs(b)[i] and run_xs(b)[i] describe one run. The pointers
// come from the box's shared runs and stay usable only while b lives.
std::vector<const MathRun*> runs(const MathBox& b) {
  std::vector<const MathRun*> out;
  for (const MathItem& it : b.items)
    if (auto* t = std::get_if<MathTextRun>(&it)) out.push_back(t->run.get());
  return out;
}

// Picks the items of one kind out of a box's variant list, in painting order, as borrowed pointers
// into b.items.
template <class T>
std::vector<const T*> items_of(const MathBox& b) {
  std::vector<const T*> out;
  for (const MathItem& it : b.items)
    if (auto* t = std::get_if<T>(&it)) out.push_back(t);
  return out;
}

// Absolute tolerance for layout numbers, which are float sums such as 8.52 + 2 × 3.124 + 7.1 and
// carry rounding.
constexpr float EPS = 1e-3f;

// The size check is a fatal assertion, so on a mismatch it returns from this helper only, and the
// calling test keeps running its later checks.
void expect_near_all(const std::vector<float>& got, const std::vector<float>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], EPS) << "at " << i;
}

// ---------------------------------------------------------------------------------------------------------------
// Check
// ---------------------------------------------------------------------------------------------------------------

TEST(MathCheck, MessagesDepthFirst) {
  // One tree in JSON, paired with the exact message the check must give, or with null for a tree
  // it must accept.
  struct Case {
    const char* tree;
    const char* error;  // nullptr: accepted
  };
  // The first failure wins in depth-first order: in ["m", [[["n"]], 5], 5, 5] the bad "n" in the
  // first row is reported before the non-row 5 or the non-text fences. Arity errors name the node
  // and its argument count ("^" takes 2, "^_" and "L" take 3). Extra trailing arguments are
  // accepted by "i", "s", "f", "q" and "m". "s" needs a finite number, so 1e999 fails. "not a
  // node" prints the value as compact JSON.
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
  // value_or turns an unexpected acceptance into the readable "(accepted)" in the failure message
  // instead of an empty optional.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    std::optional<std::string> got = typeset_check(parse(c.tree));
    if (c.error)
      EXPECT_EQ(got.value_or("(accepted)"), c.error);
    else
      EXPECT_EQ(got, std::nullopt);
  }
}

// The text has no exponent and no trailing zeros: 1e20 prints all 21 digits, 1e-7 prints as
// 0.0000001, 11.34f prints as 11.34 although the float is not exactly that, and the sign of −0 is
// kept.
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

// A tree that fails the check yields the check's own message. A checked tree that comes out empty
// or not finite is refused with "width x ascent+descent", each number written in the float text
// tested above.
TEST(MathProbe, AnswersTheCheckOrTheExtents) {
  struct Case {
    const char* tree;
    const char* error;
  };
  // At 21, ["s", -1] is one negative em, −21 wide. ["n", ""] has no width but still reaches 0.54 ×
  // 21 = 11.34 up and 0.02 × 21 = 0.42 down. 1e38 × 21 overflows float to inf.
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
  // An accepted probe: one "math-it" letter is 0.6 × 21 = 12.6 wide, with the same 11.34 and 0.42
  // extents the empty run showed.
  TypesetProbed x = typeset_probe(FAKE, parse("[\"i\", \"x\"]"), 21.0f);
  ASSERT_TRUE(x.ok()) << x.error;
  EXPECT_FLOAT_EQ(x.value->width, 0.6f * 21);
  EXPECT_FLOAT_EQ(x.value->ascent, 11.34f);
  EXPECT_FLOAT_EQ(x.value->descent, 0.42f);
}

// ---------------------------------------------------------------------------------------------------------------
// Layout with made-up widths
// ---------------------------------------------------------------------------------------------------------------

TEST(MathLayout, GlyphRunsAndAtoms) {
  // The expected width, ascent, descent and single-letter flag of one leaf at size 20.
  struct Case {
    const char* tree;
    float width, ascent, descent;
    bool single;
  };
  // At size 20: "math" 10 a character, "math-it" 12, elsewhere 11.
  const Case cases[] = {
      {"[\"i\", \"x\"]", 12, 10.8f, 0.4f, true},
      {"[\"i\", \"RH\"]", 24, 14.8f, 0.4f, false},
      {"[\"i\", \"β\"]", 12, 10.8f, 4.4f, true},
      {"[\"i\", \"É\"]", 12, 14.8f, 0.4f, true},
      {"[\"i\", \"\"]", 0, 10.8f, 0.4f, false},
      {"[\"r\", \"\"]", 0, 10.8f, 0.4f, false},
      {"[\"n\"]", 0, 10.8f, 0.4f, false},
      {"[\"n\", \"7\"]", 10, 14.8f, 0.4f, false},
      {"[\"n\", \"g\"]", 10, 10.8f, 4.4f, false},
      {"[\"n\", \"a\"]", 10, 10.8f, 0.4f, false},
      {"[\"o\", \"∫\"]", 10, 14.8f, 4.4f, false},
      {"[\"p\", \",\"]", 10, 10.8f, 4.4f, false},
      {"[\"r\", \"ℓ\"]", 10, 14.8f, 0.4f, false},
      {"[\"k\", \"v\"]", 11, 10.8f, 0.4f, false},
      {"[\"t\", \"ae\"]", 0.55f * 18.8f * 2, 0.54f * 18.8f, 0.02f * 18.8f, false},
      {"[\"s\", 0.25]", 5, 0, 0, false},
      {"[\"s\", -1]", -20, 0, 0, false},
      {"[\"s\", \"x\"]", 0, 0, 0, false},
      {"[\"zz\", 1]", 0, 0, 0, false},
      {"[\"Q\", \"x\"]", 0, 0, 0, false},
      {"5", 0, 0, 0, false},
      {"\"x\"", 0, 0, 0, false},
      {"[]", 0, 0, 0, false},
  };
  // Widths are 12 a character for "i", 10 for "n", "o", "p" and "r", and 11 for "k". Heights
  // follow ratios of the size: 0.54 s up (10.8) for low letters, 0.74 s (14.8) for digits,
  // capitals, accented letters, ∫ and ℓ. Depths are 0.02 s down (0.4), or 0.22 s (4.4) under β, g,
  // "," and ∫. Only a one-character "i" counts as a single letter. Unknown names, bare values and
  // "s" with a non-number give empty boxes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    MathBox b = lay(c.tree, 20);
    EXPECT_NEAR(b.width, c.width, EPS);
    EXPECT_NEAR(b.ascent, c.ascent, EPS);
    EXPECT_NEAR(b.descent, c.descent, EPS);
    EXPECT_EQ(b.single_letter, c.single);
  }
  // A run sits with its baseline on y = 0; an empty run's baseline is taken as 0.93 of the size.
  MathBox x = lay("[\"i\", \"x\"]", 20);
  ASSERT_EQ(x.items.size(), 1u);
  // −16 is −0.8 × 20, the made-up baseline depth, so the run's top lies that far above y = 0 and
  // its baseline sits on y = 0. An "i" run takes the ink colour.
  EXPECT_FLOAT_EQ(std::get<MathTextRun>(x.items[0]).pos.y, -16.0f);
  EXPECT_EQ(runs(x)[0]->color, CTX.ink);
  EXPECT_FLOAT_EQ(std::get<MathTextRun>(lay("[\"n\"]", 20).items[0]).pos.y, -18.6f);
  // A prose "t" run takes the prose colour and is set at 0.94 of the size, 18.8 at 20, which is
  // also why its table row uses 18.8 in every ratio.
  MathBox prose = lay("[\"t\", \"ae\"]", 20);
  EXPECT_EQ(runs(prose)[0]->color, CTX.prose);
  EXPECT_FLOAT_EQ(runs(prose)[0]->size, 18.8f);
  // A spacer adds width only, never an item to paint.
  EXPECT_TRUE(lay("[\"s\", 2]", 20).items.empty());
}

TEST(MathLayout, PlacingMovesEveryItemAndGrowsExtents) {
  MathBox child;
  child.ascent = 5;
  child.descent = 2;
  child.items.push_back(MathTextRun{nullptr, ImVec2(1, 1)});
  child.items.push_back(MathFillRect{ImVec2(0, 0), ImVec2(2, 2)});
  child.items.push_back(MathPolyline{{ImVec2(0, 0), ImVec2(1, 1)}, 3});
  child.items.push_back(MathDot{ImVec2(0, 0), 4});
  child.items.push_back(MathRing{ImVec2(0, 0), 4, 5});
  MathBox parent = typeset_spacer(7);
  parent.items.push_back(MathDot{ImVec2(9, 9), 1});
  // Placing the child at (10, −3) moves each of its points by that offset: the run at (1, 1) lands
  // on (11, −2) and the rect's bottom 2 lands on −1. The child's items are appended after the
  // parent's own. Ascent grows to 5 + 3 = 8; descent stays max(0, 2 − 3) = 0. The width stays the
  // spacer's 7, and strokes and radii keep their values.
  typeset_place(parent, child, 10, -3);
  EXPECT_FLOAT_EQ(parent.width, 7);
  EXPECT_FLOAT_EQ(parent.ascent, 8);
  EXPECT_FLOAT_EQ(parent.descent, 0);
  ASSERT_EQ(parent.items.size(), 6u);
  EXPECT_FLOAT_EQ(std::get<MathDot>(parent.items[0]).centre.x, 9);  // the parent's own items stay first
  EXPECT_FLOAT_EQ(std::get<MathTextRun>(parent.items[1]).pos.x, 11);
  EXPECT_FLOAT_EQ(std::get<MathTextRun>(parent.items[1]).pos.y, -2);
  EXPECT_FLOAT_EQ(std::get<MathFillRect>(parent.items[2]).max.y, -1);
  EXPECT_FLOAT_EQ(std::get<MathPolyline>(parent.items[3]).points[1].x, 11);
  EXPECT_FLOAT_EQ(std::get<MathPolyline>(parent.items[3]).stroke, 3);
  EXPECT_FLOAT_EQ(std::get<MathDot>(parent.items[4]).radius, 4);
  EXPECT_FLOAT_EQ(std::get<MathRing>(parent.items[5]).centre.y, -3);
  EXPECT_FLOAT_EQ(std::get<MathRing>(parent.items[5]).stroke, 5);
  // A candidate that is not a number leaves the old extent.
  MathBox nan_child;
  nan_child.ascent = std::numeric_limits<float>::quiet_NaN();
  typeset_place(parent, nan_child, 0, 0);
  EXPECT_FLOAT_EQ(parent.ascent, 8);
}

// At 20 in display style the cases give 0.22 s (4.4) each side of a binary operator and 0.28 s
// (5.6) around "=", the hyphen "-" or a two-character operator. Punctuation is followed by 0.17 s
// (3.4), and an operator name by 0.2 s (4). A "−" that comes first, after "(", after punctuation
// or after a spacer gets no space, so it reads as a sign.
TEST(MathLayout, RowSpacing) {
  struct Case {
    const char* tree;
    float size, base;
    bool display;
    std::vector<float> xs;  // where each run starts
    float width;
  };
  // In a script row (size 14.2 below a base of 20, text style) the binary space shrinks to 0.6 of
  // 0.22 × 14.2, about 1.874. At 14.2 in display style, and at 19.9 in text style, it stays the
  // full 0.22 s (3.124 and 4.378).
  const float k = 0.22f * 14.2f * 0.6f;  // a binary minus in a script row
  // A bare 5 in a row draws nothing: in "x 5 +" the "+" is spaced as if it followed x, and after
  // "ln" with a 5 between, x follows at once. "s2" gets no name space while "él" does. An "o"
  // whose text is not a string still yields an empty run spaced as a relation. A trailing "+"
  // keeps its right-hand space (width 30.8), and a leading "=" keeps 5.6 on its left.
  const Case cases[] = {
      {"[\"g\", [[\"o\", \"−\"], [\"n\", \"2\"]]]", 20, 20, true, {0, 10}, 20},
      {"[\"g\", [[\"i\", \"a\"], [\"o\", \"−\"], [\"i\", \"b\"]]]", 20, 20, true, {0, 16.4f, 30.8f}, 42.8f},
      {"[\"g\", [[\"i\", \"a\"], [\"o\", \"=\"], [\"i\", \"b\"]]]", 20, 20, true, {0, 17.6f, 33.2f}, 45.2f},
      {"[\"g\", [[\"i\", \"a\"], [\"o\", \"-\"], [\"i\", \"b\"]]]", 20, 20, true, {0, 17.6f, 33.2f}, 45.2f},
      {"[\"g\", [[\"i\", \"a\"], [\"o\", \"−\"], [\"i\", \"b\"]]]", 14.2f, 20, false,
       {0, 8.52f + k, 8.52f + 2 * k + 7.1f}, 2 * 8.52f + 2 * k + 7.1f},
      {"[\"g\", [[\"i\", \"a\"], [\"o\", \"−\"], [\"i\", \"b\"]]]", 14.2f, 20, true,
       {0, 8.52f + 3.124f, 8.52f + 2 * 3.124f + 7.1f}, 2 * 8.52f + 2 * 3.124f + 7.1f},
      {"[\"g\", [[\"i\", \"a\"], [\"o\", \"−\"], [\"i\", \"b\"]]]", 19.9f, 20, false,
       {0, 11.94f + 4.378f, 11.94f + 2 * 4.378f + 9.95f}, 2 * 11.94f + 2 * 4.378f + 9.95f},
      {"[\"g\", [[\"r\", \"(\"], [\"o\", \"−\"], [\"i\", \"x\"], [\"r\", \")\"]]]", 20, 20, true, {0, 10, 20, 32},
       42},
      {"[\"g\", [[\"r\", \")\"], [\"o\", \"−\"], [\"i\", \"x\"]]]", 20, 20, true, {0, 14.4f, 28.8f}, 40.8f},
      {"[\"g\", [[\"n\", \"2\"], [\"r\", \"sin\"], [\"i\", \"x\"]]]", 20, 20, true, {0, 14, 48}, 60},
      {"[\"g\", [[\"r\", \"sin\"], [\"r\", \"(\"], [\"i\", \"x\"], [\"r\", \")\"]]]", 20, 20, true,
       {0, 30, 40, 52}, 62},
      {"[\"g\", [[\"r\", \"ln\"], 5, [\"i\", \"x\"]]]", 20, 20, true, {0, 20}, 32},
      {"[\"g\", [[\"r\", \"sin\"], [\"f\", [\"n\", \"1\"], [\"n\", \"2\"]]]]", 20, 20, true, {0, 36.4f, 36.4f},
       34 + 14.8f},
      {"[\"g\", [[\"r\", \"s2\"], [\"i\", \"x\"]]]", 20, 20, true, {0, 20}, 32},
      {"[\"g\", [[\"r\", \"él\"], [\"i\", \"x\"]]]", 20, 20, true, {0, 24}, 36},
      {"[\"g\", [[\"i\", \"x\"], 5, [\"o\", \"+\"]]]", 20, 20, true, {0, 16.4f}, 30.8f},
      {"[\"g\", [[\"i\", \"a\"], [\"p\", \",\"], [\"i\", \"b\"]]]", 20, 20, true, {0, 12, 25.4f}, 37.4f},
      {"[\"g\", [[\"p\", \",\"], [\"o\", \"−\"], [\"n\", \"1\"]]]", 20, 20, true, {0, 13.4f, 23.4f}, 33.4f},
      {"[\"g\", [[\"s\", 1], [\"o\", \"+\"], [\"n\", \"1\"]]]", 20, 20, true, {20, 30}, 40},
      {"[\"g\", [[\"o\", \"=\"], [\"n\", \"1\"]]]", 20, 20, true, {5.6f, 21.2f}, 31.2f},
      {"[\"g\", [[\"i\", \"a\"], [\"o\", \"+−\"], [\"i\", \"b\"]]]", 20, 20, true, {0, 17.6f, 43.2f}, 55.2f},
      {"[\"g\", [[\"i\", \"a\"], [\"o\", 5], [\"i\", \"b\"]]]", 20, 20, true, {0, 17.6f, 23.2f}, 35.2f},
      {"[\"g\", []]", 20, 20, true, {}, 0},
      {"[\"g\", 5]", 20, 20, true, {}, 0},
  };
  // The trace names both tree and size, since one tree appears at three sizes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree + std::string(" at ") + std::to_string(c.size));
    MathBox b = lay(c.tree, c.size, c.display, c.base);
    std::vector<float> xs = run_xs(b);
    ASSERT_EQ(xs.size(), c.xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.xs[i], EPS) << "run " << i;
    EXPECT_NEAR(b.width, c.width, EPS);
  }
}

TEST(MathLayout, Fractions) {
  // Display style at 21: both parts at 21, rule 1.155 thick around the axis 6.3 up, gaps 3.36, margins 2.52.
  MathBox f = lay("[\"f\", [\"n\", \"1\"], [\"n\", \"22\"]]", 21);
  // "22" is two digits of 10.5 in "math" at 21, so the box is 21 plus two margins of 2.52 (0.12 s
  // each), 26.04 in all.
  EXPECT_NEAR(f.width, 21 + 5.04f, EPS);
  auto rules = items_of<MathFillRect>(f);
  ASSERT_EQ(rules.size(), 1u);
  // The rule runs from 1.26 to the width less 1.26, half-way into each margin. It is 1.155 thick,
  // 0.5775 on either side of the axis 6.3 up.
  EXPECT_NEAR(rules[0]->min.x, 1.26f, EPS);
  EXPECT_NEAR(rules[0]->max.x, f.width - 1.26f, EPS);
  EXPECT_NEAR(rules[0]->min.y, -6.3f - 0.5775f, EPS);
  EXPECT_NEAR(rules[0]->max.y, -6.3f + 0.5775f, EPS);
  std::vector<float> xs = run_xs(f);
  ASSERT_EQ(xs.size(), 2u);
  // The one-digit numerator is centred, (26.04 − 10.5) / 2 = 7.77, while the wider denominator
  // starts right at the margin.
  EXPECT_NEAR(xs[0], (26.04f - 10.5f) / 2, EPS);
  EXPECT_NEAR(xs[1], 2.52f, EPS);
  auto parts = runs(f);
  EXPECT_FLOAT_EQ(parts[0]->size, 21);
  // The numerator's bottom and the denominator's top keep the gap from the rule.
  float num_baseline = std::get<MathTextRun>(f.items[0]).pos.y + 0.8f * 21;
  float den_baseline = std::get<MathTextRun>(f.items[1]).pos.y + 0.8f * 21;
  EXPECT_NEAR(num_baseline, -(6.3f + 0.5775f + 3.36f + 0.42f), EPS);
  EXPECT_NEAR(den_baseline, -6.3f + 0.5775f + 3.36f + 15.54f, EPS);
  // The ascent therefore stacks axis, half rule, gap, and the descent and ascent of the numerator
  // "1".
  EXPECT_NEAR(f.ascent, 6.3f + 0.5775f + 3.36f + 0.42f + 15.54f, EPS);

  // Sizes of the parts: text style steps down to 0.71, never below half the base.
  struct Case {
    float size, base;
    bool display;
    float part;
  };
  // Text style steps the parts to 0.71 of the size but never below half the base. So 0.71 × 21 =
  // 14.91 and 0.71 × 14.91 = 10.5861, while 0.71 × 10.59 ≈ 7.52 is raised to 10.5. Display style
  // keeps the size.
  const Case sizes[] = {{21, 21, true, 21}, {21, 21, false, 14.91f}, {14.91f, 21, false, 10.5861f},
                        {10.59f, 21, false, 10.5f}, {10.59f, 21, true, 10.59f}};
  for (const Case& c : sizes) {
    SCOPED_TRACE(c.size);
    MathBox b = lay("[\"f\", [\"n\", \"1\"], [\"n\", \"2\"]]", c.size, c.display, c.base);
    EXPECT_NEAR(runs(b)[0]->size, c.part, EPS);
    EXPECT_NEAR(runs(b)[1]->size, c.part, EPS);
  }
  // Text style at 21: gap 2.1 instead of 3.36.
  MathBox t = lay("[\"f\", [\"n\", \"1\"], [\"n\", \"2\"]]", 21, false);
  // In text style the parts are 14.91 and the gap shrinks to 0.1 × 21 = 2.1. The numerator's
  // baseline still adds its own 0.02 × 14.91 descent.
  EXPECT_NEAR(std::get<MathTextRun>(t.items[0]).pos.y + 0.8f * 14.91f, -(6.3f + 0.5775f + 2.1f + 0.02f * 14.91f), EPS);

  struct Rule {
    const char* flag;
    bool rule;
  };
  // Only a third argument written 0 or -0 removes the rule. 0.0, 0e0, "0", null and false all keep
  // it. The width is the same two letters (12.6) plus margins either way.
  const Rule flags[] = {{"", true}, {", 0", false}, {", -0", false}, {", 1", true}, {", 0.0", true},
                        {", 0e0", true}, {", \"0\"", true}, {", null", true}, {", false", true}};
  for (const Rule& r : flags) {
    SCOPED_TRACE(r.flag);
    MathBox b = lay(std::string("[\"f\", [\"i\", \"a\"], [\"i\", \"b\"]") + r.flag + "]", 21);
    EXPECT_EQ(items_of<MathFillRect>(b).size(), r.rule ? 1u : 0u);
    EXPECT_NEAR(b.width, 12.6f + 5.04f, EPS);
  }
  // A thin rule never goes below one pixel.
  EXPECT_NEAR(items_of<MathFillRect>(lay("[\"f\", [\"n\", \"1\"], [\"n\", \"2\"]]", 10))[0]->max.y -
                  items_of<MathFillRect>(lay("[\"f\", [\"n\", \"1\"], [\"n\", \"2\"]]", 10))[0]->min.y,
              1.0f, EPS);
}

// A square root over "x" at 20: the sign adds 15.6 to the radicand's 12, and the radicand starts
// at 13.4.
TEST(MathLayout, Radicals) {
  MathBox r = lay("[\"q\", [\"i\", \"x\"]]", 20);
  EXPECT_NEAR(r.width, 12 + 15.6f, EPS);
  EXPECT_NEAR(run_xs(r)[0], 13.4f, EPS);
  auto signs = items_of<MathPolyline>(r);
  ASSERT_EQ(signs.size(), 1u);
  // The stroke is 0.06 × 20 = 1.2, and the ascent adds it on top of h.
  EXPECT_NEAR(signs[0]->stroke, 1.2f, EPS);
  // h is the radicand's ascent 10.8 plus 3.2 (0.16 s) of clearance, and v is its descent 0.4 plus
  // 0.8. The hook part of the sign is 12.4 wide, and its top bar runs 2 past the radicand's end.
  const float h = 10.8f + 3.2f, v = 0.4f + 0.8f;
  const std::vector<ImVec2> want = {{0, -0.3f * h}, {0.18f * 12.4f, -0.4f * h}, {0.48f * 12.4f, v}, {12.4f, -h},
                                    {12.4f + 12 + 2, -h}};
  ASSERT_EQ(signs[0]->points.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(signs[0]->points[i].x, want[i].x, EPS) << i;
    EXPECT_NEAR(signs[0]->points[i].y, want[i].y, EPS) << i;
  }
  EXPECT_NEAR(r.ascent, h + 1.2f, EPS);
  EXPECT_NEAR(r.descent, v, EPS);

  // An index two script steps down (max(0.71 × 14.2, 10) = 10.082); wider than 0.35 of the sign, it pushes the
  // sign and the radicand right by the excess.
  MathBox wide = lay("[\"q\", [\"i\", \"x\"], [\"n\", \"33\"]]", 20);
  // The index "33" is two "math" digits at 10.082, so 10.082 wide, against an allowance of 0.35 ×
  // 12.4 = 4.34. The index starts at 0, and the sign and radicand move right by the 5.742
  // difference.
  float excess = 10.082f - 0.35f * 12.4f;
  EXPECT_NEAR(runs(wide)[0]->size, 10.082f, EPS);
  EXPECT_NEAR(run_xs(wide)[0], 0, EPS);
  EXPECT_NEAR(run_xs(wide)[1], 13.4f + excess, EPS);
  EXPECT_NEAR(wide.width, 27.6f + excess, EPS);
  // An empty index is narrower than the allowance, so nothing moves and the width stays 27.6.
  MathBox narrow = lay("[\"q\", [\"i\", \"x\"], [\"p\", \"\"]]", 20);
  EXPECT_NEAR(narrow.width, 27.6f, EPS);
}

TEST(MathLayout, ScriptsAndPrimes) {
  // After a single letter a superscript starts 0.06 s (1.2) later; after anything else, and for
  // any subscript, the gap is 0.02 s (0.4). A script box ends with 0.04 s (0.8). A superscript
  // prime ′ or ″ takes 0.17 s (3.4) after a single letter or 0.8 after others; it is 18.4 in size
  // and 9.2 wide and ends the box with no trailing space. An ASCII apostrophe, or a prime after
  // other script content, is an ordinary script.
  struct Case {
    const char* tree;
    std::vector<float> xs;
    float width;
    bool single;
  };
  // At 20, scripts at 14.2 (7.1 a "math" character).
  const Case cases[] = {
      {"[\"^\", [\"i\", \"x\"], [\"n\", \"2\"]]", {0, 13.2f}, 21.1f, false},
      {"[\"^\", [\"i\", \"RH\"], [\"n\", \"2\"]]", {0, 24.4f}, 32.3f, false},
      {"[\"_\", [\"i\", \"x\"], [\"n\", \"2\"]]", {0, 12.4f}, 20.3f, false},
      {"[\"^\", [\"i\", \"f\"], [\"r\", \"′\"]]", {0, 15.4f}, 24.6f, false},
      {"[\"^\", [\"n\", \"2\"], [\"r\", \"″\"]]", {0, 10.8f}, 20, false},
      {"[\"^\", [\"i\", \"f\"], [\"g\", [[\"r\", \"″\"], [\"n\", \"2\"]]]]", {0, 15.4f, 25}, 32.9f, false},
      {"[\"^\", [\"i\", \"f\"], [\"g\", [[\"r\", \"‴\"]]]]", {0, 15.4f}, 24.6f, false},
      {"[\"^_\", [\"i\", \"f\"], [\"n\", \"1\"], [\"r\", \"′\"]]", {0, 15.4f, 25}, 24.6f + 0.4f + 7.1f + 0.8f,
       false},
      {"[\"^\", [\"i\", \"f\"], [\"r\", \"'\"]]", {0, 13.2f}, 21.1f, false},
      {"[\"^\", [\"i\", \"f\"], [\"g\", [[\"n\", \"2\"], [\"r\", \"′\"]]]]", {0, 13.2f, 20.3f},
       12 + 1.2f + 14.2f + 0.8f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    MathBox b = lay(c.tree, 20);
    std::vector<float> xs = run_xs(b);
    ASSERT_EQ(xs.size(), c.xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.xs[i], EPS) << "run " << i;
    EXPECT_NEAR(b.width, c.width, EPS);
    EXPECT_EQ(b.single_letter, c.single);
  }
  // The prime: 0.92 of the size, 0.06 of it up.
  MathBox p = lay("[\"^\", [\"i\", \"f\"], [\"r\", \"′\"]]", 20);
  // 18.4 is 0.92 × 20, and the prime's baseline is −1.2, 0.06 s above the base's.
  EXPECT_NEAR(runs(p)[1]->size, 18.4f, EPS);
  EXPECT_NEAR(std::get<MathTextRun>(p.items[1]).pos.y, -1.2f - 0.8f * 18.4f, EPS);
  // Superscript shift: at least 0.42 of the size; the tall "RH" lifts it to its ascent − 0.3 s.
  EXPECT_NEAR(std::get<MathTextRun>(lay("[\"^\", [\"i\", \"x\"], [\"n\", \"2\"]]", 20).items[1]).pos.y,
              -8.4f - 0.8f * 14.2f, EPS);
  // For "RH" the tall ascent 14.8 less 0.3 × 20 gives 8.8, above the 8.4 floor, so the 2 rises
  // further than over x.
  EXPECT_NEAR(std::get<MathTextRun>(lay("[\"^\", [\"i\", \"RH\"], [\"n\", \"2\"]]", 20).items[1]).pos.y,
              -8.8f - 0.8f * 14.2f, EPS);
  // Both scripts: the subscript goes down to keep 0.12 s below a deep superscript.
  MathBox both = lay("[\"^_\", [\"i\", \"x\"], [\"n\", \"1\"], [\"n\", \"g\"]]", 20);
  // In ["^_", base, a, b] the second argument is the subscript and the third the superscript, and
  // the superscript's run comes first among the scripts. Here the superscript "g" reaches 0.22 ×
  // 14.2 below its baseline, and the subscript "1" reaches 0.74 × 14.2 above its own.
  ASSERT_EQ(both.items.size(), 3u);
  float sup_base = std::get<MathTextRun>(both.items[1]).pos.y + 0.8f * 14.2f;
  float sub_base = std::get<MathTextRun>(both.items[2]).pos.y + 0.8f * 14.2f;
  EXPECT_NEAR(sup_base, -8.4f, EPS);
  // The superscript's bottom is at −8.4 + 3.124 = −5.276. The subscript's top must sit 2.4 lower,
  // at −2.876, which puts its baseline at −2.876 + 10.508 = 7.632.
  EXPECT_NEAR(sub_base, 7.632f, EPS);
  EXPECT_NEAR((-sup_base - 0.22f * 14.2f) - (0.74f * 14.2f - sub_base), 2.4f, EPS);
  // Each script keeps its own horizontal gap: 1.2 after the single letter for the superscript, 0.4
  // for the subscript.
  EXPECT_NEAR(run_xs(both)[1], 13.2f, EPS);
  EXPECT_NEAR(run_xs(both)[2], 12.4f, EPS);
  // Without the conflict the pair keeps v = max(0.25 s, …).
  MathBox plain = lay("[\"^_\", [\"i\", \"x\"], [\"n\", \"1\"], [\"n\", \"2\"]]", 20);
  // Without the clash the subscript baseline is 0.25 × 20 = 5.
  EXPECT_NEAR(std::get<MathTextRun>(plain.items[2]).pos.y + 0.8f * 14.2f, 5, EPS);
}

TEST(MathLayout, BigOperators) {
  // The display sum at 21: enlarged 1.45, centred on the axis, limits at 14.91 stacked.
  MathBox sum = lay("[\"^_\", [\"L\", \"∑\", null, null], [\"i\", \"i\"], [\"i\", \"nn\"]]", 21);
  auto r = runs(sum);
  ASSERT_EQ(r.size(), 3u);
  // 30.45 is 1.45 × 21.
  EXPECT_NEAR(r[0]->size, 30.45f, EPS);
  // The operator's extents come from 0.77 and 0.25 of its size. shift lowers it so the middle of
  // those extents sits on the axis, 6.3 above the baseline.
  const float a = 0.77f * 30.45f, e = 0.25f * 30.45f, shift = (a - e) / 2 - 6.3f;
  // "nn" in "math-it" at the limit size 14.91 is 17.892 wide, wider than the operator's 15.225
  // (0.5 × 30.45). The column takes that width, plus 2.1 (0.1 s) after it.
  const float w = 2 * 0.6f * 14.91f;  // the upper limit is the widest
  EXPECT_NEAR(sum.width, w + 2.1f, EPS);
  EXPECT_NEAR(run_xs(sum)[0], (w - 15.225f) / 2, EPS);
  EXPECT_NEAR(std::get<MathTextRun>(sum.items[0]).pos.y, shift - 0.8f * 30.45f, EPS);
  float up_base = std::get<MathTextRun>(sum.items[1]).pos.y + 0.8f * 14.91f;
  float lo_base = std::get<MathTextRun>(sum.items[2]).pos.y + 0.8f * 14.91f;
  // Each limit stands 2.52 (0.12 s) off the operator's top or bottom. Each baseline lies further
  // by the limit's own descent (upper) or ascent (lower, a low letter at 0.54).
  EXPECT_NEAR(up_base, -((a - shift) + 2.52f + 0.02f * 14.91f), EPS);
  EXPECT_NEAR(lo_base, (e + shift) + 2.52f + 0.54f * 14.91f, EPS);
  EXPECT_NEAR(run_xs(sum)[1], 0, EPS);
  // The one-letter lower limit, 8.946 wide, is centred in the column.
  EXPECT_NEAR(run_xs(sum)[2], (w - 8.946f) / 2, EPS);

  // The display integral: enlarged 1.75, limits at its side, the lower one 0.18 s left of its right edge.
  MathBox in = lay("[\"L\", \"∫\", [\"n\", \"0\"], [\"i\", \"x\"]]", 21);
  // The integral is 1.75 × 21 = 36.75, with extents 0.93 and 0.26 of that size, centred on the
  // axis the same way.
  const float ia = 0.93f * 36.75f, ie = 0.26f * 36.75f, ishift = (ia - ie) / 2 - 6.3f;
  ASSERT_EQ(runs(in).size(), 3u);
  EXPECT_NEAR(runs(in)[0]->size, 36.75f, EPS);
  std::vector<float> xs = run_xs(in);
  // 18.375 is the integral's width, 0.5 × 36.75.
  EXPECT_NEAR(xs[1], 18.375f, EPS);          // the upper limit at its top right
  EXPECT_NEAR(xs[2], 18.375f - 3.78f, EPS);  // the lower one tucked under
  // The upper baseline is 7.35 (0.35 s) below the operator's top, plus the limit's descent. The
  // lower one is 2.1 above its bottom, plus half the digit's 0.74 × 14.91 ascent.
  EXPECT_NEAR(std::get<MathTextRun>(in.items[1]).pos.y + 0.8f * 14.91f,
              -((ia - ishift) - 7.35f + 0.02f * 14.91f), EPS);
  EXPECT_NEAR(std::get<MathTextRun>(in.items[2]).pos.y + 0.8f * 14.91f,
              (ie + ishift) - 2.1f + 0.5f * 0.74f * 14.91f, EPS);
  // The width adds the upper limit "x" (8.946) and then 2.52 after it.
  EXPECT_NEAR(in.width, 18.375f + 8.946f + 2.52f, EPS);
  // The operator's extents are set from the assumed ratios (not grown from its glyph); the upper limit, raised to
  // 0.35 s below the operator's top, stands 1 above it.
  EXPECT_NEAR(in.ascent, (ia - ishift) - 7.35f + 0.02f * 14.91f + 0.54f * 14.91f, EPS);
  EXPECT_NEAR(in.descent, std::max(ie + ishift, (ie + ishift) - 2.1f + 0.5f * 0.74f * 14.91f + 0.02f * 14.91f), EPS);

  // A named operator stacks its limits at the normal size in any style.
  MathBox max = lay("[\"L\", \"max\", [\"i\", \"x\"], null]", 21, false);
  // "max" stays at 21 even in text style, three letters × 10.5 = 31.5 wide, with "x" centred below
  // it.
  ASSERT_EQ(runs(max).size(), 2u);
  EXPECT_NEAR(runs(max)[0]->size, 21, EPS);
  EXPECT_NEAR(run_xs(max)[0], 0, EPS);
  EXPECT_NEAR(run_xs(max)[1], (31.5f - 8.946f) / 2, EPS);
  // That baseline lies below max's 0.42 descent by the 2.52 gap plus x's 0.54 × 14.91 ascent.
  EXPECT_NEAR(std::get<MathTextRun>(max.items[1]).pos.y + 0.8f * 14.91f, 0.42f + 2.52f + 0.54f * 14.91f, EPS);
  EXPECT_NEAR(max.width, 31.5f + 2.1f, EPS);

  // In text style a sum is enlarged 1.1 and takes its limits at the side, the upper one 0.04 s off.
  MathBox ts = lay("[\"L\", \"∑\", null, [\"i\", \"n\"]]", 21, false);
  // 23.1 is 1.1 × 21. The side limit starts after the sum's 11.55 width plus 0.84 (0.04 s).
  EXPECT_NEAR(runs(ts)[0]->size, 23.1f, EPS);
  EXPECT_NEAR(run_xs(ts)[1], 11.55f + 0.84f, EPS);
  EXPECT_NEAR(ts.width, 11.55f + 8.946f + 2.52f, EPS);
  // In text style an integral is enlarged 1.25.
  EXPECT_NEAR(runs(lay("[\"L\", \"∮\", null, null]", 21, false))[0]->size, 26.25f, EPS);
}

TEST(MathLayout, Accents) {
  // At 20 on the single letter x (12 wide): centre 7.6, height 12.8, half-width 5.4, stroke 1.
  MathBox bar = lay("[\"a\", \"bar\", [\"i\", \"x\"]]", 20);
  // The bar spans 7.6 ± 5.4 and is 1 thick, its bottom 2 above x's 10.8 ascent. The box keeps the
  // letter's width of 12 but stops counting as a single letter.
  auto rects = items_of<MathFillRect>(bar);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_NEAR(rects[0]->min.x, 2.2f, EPS);
  EXPECT_NEAR(rects[0]->max.x, 13, EPS);
  EXPECT_NEAR(rects[0]->min.y, -13.8f, EPS);
  EXPECT_NEAR(rects[0]->max.y, -12.8f, EPS);
  EXPECT_NEAR(bar.ascent, 17.2f, EPS);
  EXPECT_NEAR(bar.width, 12, EPS);
  EXPECT_FALSE(bar.single_letter);

  struct Case {
    const char* name;
    std::size_t polylines, points, dots, rings;
  };
  // Each accent name maps to a fixed set of shapes. An unrecognised name, here "", draws the same
  // 13-point wave as "tilde".
  const Case shapes[] = {{"hat", 1, 3, 0, 0}, {"vec", 2, 5, 0, 0}, {"dot", 0, 0, 1, 0},
                         {"ddot", 0, 0, 2, 0}, {"ring", 0, 0, 0, 1}, {"tilde", 1, 13, 0, 0}, {"", 1, 13, 0, 0}};
  for (const Case& c : shapes) {
    SCOPED_TRACE(c.name);
    MathBox b = lay(std::string("[\"a\", \"") + c.name + "\", [\"i\", \"v\"]]", 20);
    auto lines = items_of<MathPolyline>(b);
    EXPECT_EQ(lines.size(), c.polylines);
    std::size_t points = 0;
    for (auto* l : lines) points += l->points.size();
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(items_of<MathDot>(b).size(), c.dots);
    EXPECT_EQ(items_of<MathRing>(b).size(), c.rings);
  }
  // The wave rises (y smaller) over its left half and dips over its right half.
  auto wave = items_of<MathPolyline>(lay("[\"a\", \"tilde\", [\"i\", \"v\"]]", 20))[0]->points;
  EXPECT_LT(wave[3].y, wave[0].y);
  EXPECT_GT(wave[9].y, wave[0].y);
  // On the letter v the wave's ends sit at the centre 7.6 ± the half-width 5.4.
  EXPECT_NEAR(wave[0].x, 7.6f - 5.4f, EPS);
  EXPECT_NEAR(wave[12].x, 7.6f + 5.4f, EPS);
  // A wide body caps the half-width at 2 s; a narrow one keeps 0.18 s; no slant off a single letter.
  auto hat = items_of<MathPolyline>(lay("[\"a\", \"hat\", [\"i\", \"ABCDEFGHIJKLMNOP\"]]", 20))[0]->points;
  // The 16 capitals are 192 wide and centred at 96. Without the cap, 0.18 s would be far narrower
  // than the 40 allowed.
  EXPECT_NEAR(hat[0].x, 96 - 40, EPS);
  EXPECT_NEAR(hat[2].x, 96 + 40, EPS);
  EXPECT_NEAR(hat[1].y, -(14.8f + 2) - 3.2f, EPS);
  auto thin = items_of<MathPolyline>(lay("[\"a\", \"hat\", [\"n\", \"\"]]", 20))[0]->points;
  // An empty body has width 0 and centre 0, so the hat starts at −0.18 × 20 = −3.6.
  EXPECT_NEAR(thin[0].x, -3.6f, EPS);
}

TEST(MathLayout, Delimiters) {
  // A short body: glyphs with 0.04 s gaps.
  MathBox x = lay("[\"d\", \"(\", \")\", [\"i\", \"x\"]]", 20);
  // "(" and ")" are 10 wide in "math", each separated from the body by 0.8 (0.04 s): 0, 10.8, then
  // 10.8 + 12 + 0.8 = 23.6.
  expect_near_all(run_xs(x), {0, 10.8f, 23.6f});
  EXPECT_NEAR(x.width, 33.6f, EPS);
  EXPECT_TRUE(items_of<MathPolyline>(x).empty());
  // A fraction is taller than 1.15 s: two 17-point curves 9 wide, 2 from the body, 1.6 beyond its extents.
  MathBox f = lay("[\"d\", \"(\", \")\", [\"f\", [\"n\", \"1\"], [\"n\", \"2\"]]]", 20);
  MathBox body = lay("[\"f\", [\"n\", \"1\"], [\"n\", \"2\"]]", 20);
  auto curves = items_of<MathPolyline>(f);
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0]->points.size(), 17u);
  EXPECT_NEAR(curves[0]->points.front().y, -(body.ascent + 1.6f), EPS);
  EXPECT_NEAR(curves[0]->points.back().y, body.descent + 1.6f, EPS);
  // The closing curve starts 0.3 of its 9 width into its slot, after the opening curve, both 2
  // gaps and the body.
  EXPECT_NEAR(curves[1]->points.front().x, 9 + 2 + body.width + 2 + 0.3f * 9, EPS);
  // The stroke is 0.075 × 20 = 1.5.
  EXPECT_NEAR(curves[0]->stroke, 1.5f, EPS);
  EXPECT_NEAR(f.width, 9 + 2 + body.width + 2 + 9, EPS);
  // A small but tall-enough body still reaches 0.82 s up and 0.30 s down.
  MathBox small = lay("[\"d\", \"[\", \"]\", [\"s\", 0]]", 20);
  // A zero spacer body is not tall enough for drawn curves, so the bracket glyphs remain.
  EXPECT_TRUE(items_of<MathPolyline>(small).empty());
  // The trailing 0 removes the fraction's rule. Its parts are empty groups, and text style shrinks
  // the gaps.
  MathBox tallsmall = lay("[\"d\", \"[\", \"]\", [\"f\", [\"g\", []], [\"g\", []], 0]]", 20, false);
  // empty parts: ascent 6+0.55+2+0 etc.; below 1.15 s, so glyphs
  EXPECT_TRUE(items_of<MathPolyline>(tallsmall).empty());
  // An empty text is a thin spacer.
  MathBox bar = lay("[\"d\", \"\", \"|\", [\"i\", \"x\"]]", 20);
  // The empty left fence and its gap put x at 1.8. "|" follows at 1.8 + 12 + 0.8.
  expect_near_all(run_xs(bar), {1.8f, 14.6f});
  // Texts the fences do not know stay glyphs, unstretched, with the wide gaps.
  MathBox unknown = lay("[\"d\", \"⟦\", \"⟧\", [\"f\", [\"n\", \"1\"], [\"n\", \"2\"]]]", 20);
  EXPECT_TRUE(items_of<MathPolyline>(unknown).empty());
  // Fence texts without a drawn shape keep the 2 (0.1 s) gaps of the curves, with their glyphs 10
  // wide in "math".
  EXPECT_NEAR(unknown.width, 10 + 2 + body.width + 2 + 10, EPS);
}

TEST(MathLayout, Fences) {
  TypesetContext ctx = CTX;
  // "{" for up = down = 10 at 20 (9 wide): tips at 0.82 W, the point at 0.08 W, the spine at 0.45 W.
  MathBox brace = typeset_fence(ctx, "{", 10, 10, 20);
  auto lines = items_of<MathPolyline>(brace);
  ASSERT_EQ(lines.size(), 1u);
  const auto& p = lines[0]->points;
  // The 49 points put the middle one at index 24, on y = 0 halfway between the equal extents.
  ASSERT_EQ(p.size(), 49u);
  EXPECT_NEAR(p.front().x, 0.82f * 9, EPS);
  EXPECT_NEAR(p.back().x, 0.82f * 9, EPS);
  EXPECT_NEAR(p[24].x, 0.08f * 9, EPS);
  EXPECT_NEAR(p[24].y, 0, EPS);
  // Between 0.18 and 0.82 of the half-height the brace is a straight vertical spine. Outside that
  // band it curls to the tips and to the point.
  for (std::size_t i = 0; i < p.size(); ++i) {
    float m = std::fabs(p[i].y) / 10;
    if (m > 0.18f + 1e-4f && m < 0.82f - 1e-4f) {
      EXPECT_NEAR(p[i].x, 0.45f * 9, EPS) << i;
    }
  }
  auto closing = items_of<MathPolyline>(typeset_fence(ctx, "}", 10, 10, 20))[0]->points;
  // The closing brace mirrors the opening one: its point is at 1 − 0.08 = 0.92 of the width.
  EXPECT_NEAR(closing[24].x, 0.92f * 9, EPS);
  EXPECT_NEAR(brace.width, 9, EPS);
  EXPECT_NEAR(brace.ascent, 10, EPS);
  EXPECT_NEAR(brace.descent, 10, EPS);

  struct Case {
    const char* text;
    std::vector<std::vector<ImVec2>> paths;  // x as fractions of the width
  };
  // yc = (down − up) / 2 = −4, the middle between top and bottom, where the angle brackets turn.
  const float up = 12, down = 4, yc = -4;
  const Case cases[] = {
      {"[", {{{0.8f, -up}, {0.35f, -up}, {0.35f, down}, {0.8f, down}}}},
      {"]", {{{0.2f, -up}, {0.65f, -up}, {0.65f, down}, {0.2f, down}}}},
      {"⌊", {{{0.35f, -up}, {0.35f, down}, {0.8f, down}}}},
      {"⌈", {{{0.8f, -up}, {0.35f, -up}, {0.35f, down}}}},
      {"⌋", {{{0.65f, -up}, {0.65f, down}, {0.2f, down}}}},
      {"⌉", {{{0.2f, -up}, {0.65f, -up}, {0.65f, down}}}},
      {"‖", {{{0.35f, -up}, {0.35f, down}}, {{0.65f, -up}, {0.65f, down}}}},
      {"|", {{{0.5f, -up}, {0.5f, down}}}},
      {"⟨", {{{0.8f, -up}, {0.25f, yc}, {0.8f, down}}}},
      {"⟩", {{{0.2f, -up}, {0.75f, yc}, {0.2f, down}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MathBox b = typeset_fence(ctx, c.text, up, down, 20);
    auto got = items_of<MathPolyline>(b);
    ASSERT_EQ(got.size(), c.paths.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      ASSERT_EQ(got[k]->points.size(), c.paths[k].size());
      for (std::size_t i = 0; i < got[k]->points.size(); ++i) {
        EXPECT_NEAR(got[k]->points[i].x, c.paths[k][i].x * 9, EPS);
        EXPECT_NEAR(got[k]->points[i].y, c.paths[k][i].y, EPS);
      }
      // 1.5 is 0.075 × 20. At size 10 that would be 0.75, which is lifted to 1.3.
      EXPECT_NEAR(got[k]->stroke, 1.5f, EPS);
    }
  }
  // Strokes never thinner than 1.3; an unknown text is its glyph.
  EXPECT_NEAR(items_of<MathPolyline>(typeset_fence(ctx, "|", 5, 5, 10))[0]->stroke, 1.3f, EPS);
  // A fence text without a drawn shape ignores up and down: it is a single glyph run with the
  // made-up 10.8 ascent.
  MathBox glyph = typeset_fence(ctx, "⟦", 30, 30, 20);
  EXPECT_EQ(glyph.items.size(), 1u);
  EXPECT_NEAR(glyph.ascent, 10.8f, EPS);
  // The parenthesis rows.
  auto paren = typeset_paren_points(10, 6, 9, false);
  ASSERT_EQ(paren.size(), 17u);
  EXPECT_NEAR(paren[0].x, 0.7f * 9, EPS);
  EXPECT_NEAR(paren[8].x, 0.25f * 9, EPS);
  EXPECT_NEAR(paren[8].y, -2, EPS);
  EXPECT_NEAR(paren[16].y, 6, EPS);
  EXPECT_NEAR(typeset_paren_points(10, 6, 9, true)[8].x, 0.75f * 9, EPS);
}

TEST(MathLayout, Matrices) {
  // 2 × 2 of single letters at 20: columns 12 wide, 16 apart; rows 14 + 4 high, 5.6 apart; centred on the axis.
  MathBox m = lay("[\"m\", [[[\"i\", \"a\"], [\"i\", \"c\"]], [[\"i\", \"e\"], [\"i\", \"m\"]]], \"(\", \")\"]", 20);
  // The 9 fence plus 3.6 puts the first column at 12.6. The second column starts 12 + 16 later, at
  // 40.6.
  expect_near_all(run_xs(m), {12.6f, 40.6f, 12.6f, 40.6f});
  // pos.y + 16 is a run's baseline. The rows are 23.6 apart (18 + 5.6), and the block spans −26.8
  // to 14.8, centred at −6, the axis 0.3 × 20.
  EXPECT_NEAR(std::get<MathTextRun>(m.items[1]).pos.y + 16, -12.8f, EPS);
  EXPECT_NEAR(std::get<MathTextRun>(m.items[3]).pos.y + 16, 10.8f, EPS);
  EXPECT_NEAR(m.width, 9 + 3.6f + 40 + 3.6f + 9, EPS);
  auto fences = items_of<MathPolyline>(m);
  ASSERT_EQ(fences.size(), 2u);
  // The fences reach 1.2 (0.06 s) past the block, which gives the ascent 28 and the descent 16.
  EXPECT_NEAR(fences[0]->points.front().y, -(26.8f + 1.2f), EPS);
  EXPECT_NEAR(fences[0]->points.back().y, 14.8f + 1.2f, EPS);
  EXPECT_NEAR(m.ascent, 28, EPS);
  EXPECT_NEAR(m.descent, 16, EPS);

  struct Case {
    const char* tree;
    std::vector<float> xs;
    float width;
  };
  // A column is as wide as its widest cell. By default cells are centred, with 16 between columns.
  // "l" sets cells left, with 20 between. "rl" alternates right and left, with 20 inside each pair
  // and none between pairs. "lr" comes out centred with the default gaps. A row that is not an
  // array is skipped.
  const Case cases[] = {
      {"[\"m\", [[[\"i\", \"a\"], [\"i\", \"b\"]]], \"\", \"\"]", {0, 28}, 40},
      {"[\"m\", [[[\"i\", \"a\"], [\"i\", \"b\"]]], \"{\", \"\"]", {12.6f, 40.6f}, 9 + 3.6f + 40 + 3.6f},
      {"[\"m\", [[[\"i\", \"a\"], [\"i\", \"bb\"]], [[\"i\", \"ccc\"]]], \"\", \"\"]", {12, 52, 0},
       36 + 16 + 24},
      {"[\"m\", [[[\"i\", \"a\"], [\"i\", \"bb\"]], [[\"i\", \"ccc\"]]], \"\", \"\", \"l\"]", {0, 56, 0},
       36 + 20 + 24},
      {"[\"m\", [[[\"i\", \"a\"], [\"i\", \"b\"], [\"i\", \"c\"], [\"i\", \"d\"]], [[\"i\", \"aa\"], "
       "[\"i\", \"bb\"], [\"i\", \"cc\"], [\"i\", \"dd\"]]], \"\", \"\", \"rl\"]",
       {12, 44, 80, 112, 0, 44, 68, 112}, 4 * 24 + 40},
      {"[\"m\", [[[\"i\", \"a\"], [\"i\", \"b\"]], [[\"i\", \"aa\"], [\"i\", \"bb\"]]], \"\", \"\", \"lr\"]",
       {6, 46, 0, 40}, 24 + 16 + 24},
      {"[\"m\", 5, \"\", \"\"]", {}, 0},
      {"[\"m\", [5, [[\"i\", \"a\"]]], \"\", \"\"]", {0}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    MathBox b = lay(c.tree, 20);
    std::vector<float> xs = run_xs(b);
    ASSERT_EQ(xs.size(), c.xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.xs[i], EPS) << "run " << i;
    EXPECT_NEAR(b.width, c.width, EPS);
  }
  // Cells are in text style: a fraction in a cell steps down.
  MathBox cell = lay("[\"m\", [[[\"f\", [\"n\", \"1\"], [\"n\", \"2\"]]]], \"\", \"\"]", 20);
  // 14.2 is 0.71 × 20, the text-style step.
  EXPECT_NEAR(runs(cell)[0]->size, 14.2f, EPS);
  // An empty matrix keeps a height of nothing but its axis offset.
  MathBox none = lay("[\"m\", [], \"\", \"\"]", 20);
  // 6 is the axis 0.3 × 20.
  EXPECT_NEAR(none.ascent, 6, EPS);
  EXPECT_NEAR(none.width, 0, EPS);
}

// ---------------------------------------------------------------------------------------------------------------
// Breaking, packing and shrinking
// ---------------------------------------------------------------------------------------------------------------

TEST(MathFormulaLines, SegmentsBreakAtOneEmSpacesOnly) {
  struct Case {
    const char* tree;
    std::vector<const char*> segments;
  };
  // Spacers of 0.99 em or more break ("1.0", "0.99", "1", "2"), while 0.98 does not. A breaking
  // spacer is dropped; a leading one stays in the first segment, and a trailing one leaves no
  // empty segment. Smaller spacers stay inside their segment. A tree that is not a group is one
  // segment, and an empty group gives none. The output keeps each number as written, "1.0"
  // included.
  const Case cases[] = {
      {R"J(["g", [["i", "a"], ["s", 1.0], ["i", "b"], ["s", 0.25], ["i", "c"], ["s", 0.17], ["s", 2], ["i", "d"]]])J",
       {R"J(["g",[["i","a"]]])J", R"J(["g",[["i","b"],["s",0.25],["i","c"],["s",0.17]]])J", R"J(["g",[["i","d"]]])J"}},
      {R"J(["g", [["s", 1.0], ["i", "a"], ["s", 0.99], ["i", "b"], ["s", 1]]])J",
       {R"J(["g",[["s",1.0],["i","a"]]])J", R"J(["g",[["i","b"]]])J"}},
      {R"J(["g", [["i", "a"], ["s", 0.98], ["i", "b"]]])J", {R"J(["g",[["i","a"],["s",0.98],["i","b"]]])J"}},
      {R"J(["f", ["i", "a"], ["i", "b"]])J", {R"J(["f",["i","a"],["i","b"]])J"}},
      {R"J(["g", []])J", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    std::vector<MathNode> got = typeset_segments(parse(c.tree));
    ASSERT_EQ(got.size(), c.segments.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(json_write(got[i]), c.segments[i]);
  }
}

TEST(MathFormulaLines, GreedyPacking) {
  struct Case {
    std::vector<float> widths;
    float max_width;
    std::vector<std::vector<std::size_t>> lines;
  };
  // The second argument, 21, is added between neighbours on a line. 300 + 21 + 200 = 521 fits a
  // limit of 521 but not 520.9, and there 200 + 21 + 250 = 471 pairs instead. An item wider than
  // the limit sits alone, and no widths give no lines.
  const Case cases[] = {
      {{300, 200, 250}, 540, {{0, 1}, {2}}},
      {{300, 200, 250}, 521, {{0, 1}, {2}}},
      {{300, 200, 250}, 520.9f, {{0}, {1, 2}}},
      {{300, 200, 250}, 470.9f, {{0}, {1}, {2}}},
      {{1000}, 500, {{0}}},
      {{100, 100, 100, 100}, 1000, {{0, 1, 2, 3}}},
      {{600, 10, 10}, 100, {{0}, {1, 2}}},
      {{}, 100, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max_width);
    EXPECT_EQ(typeset_pack_lines(c.widths, 21, c.max_width), c.lines);
  }
}

// A string of n letters 'a'. seg wraps it as one "i" run, 12.6 wide per letter at 21.
std::string letters(std::size_t n) { return std::string(n, 'a'); }

std::string seg(std::size_t n) { return "[\"i\", \"" + letters(n) + "\"]"; }

TEST(MathFormulaLines, BreakPackAndShrink) {
  // "math-it" letters are 12.6 wide at 21: segments of 302.4, 201.6 and 252.
  Json three = parse("[\"g\", [" + seg(24) + ", [\"s\", 1.0], " + seg(16) + ", [\"s\", 1.0], " + seg(20) + "]]");
  // 302.4 + 21 + 201.6 = 525 fits in 540, and 252 is left for a second line.
  std::vector<MathBox> lines = typeset_formula_lines(CTX, three, 540);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(lines[0].width, 302.4f + 21 + 201.6f, EPS);
  EXPECT_NEAR(lines[1].width, 252, EPS);
  EXPECT_EQ(runs(lines[0]).size(), 2u);
  // It fits whole in 800.
  lines = typeset_formula_lines(CTX, three, 800);
  ASSERT_EQ(lines.size(), 1u);
  // 302.4 + 21 + 201.6 + 21 + 252 = 798.
  EXPECT_NEAR(lines[0].width, 798, EPS);
  // One segment of 1008 in 500: shrunk to 70 percent of 21, no further.
  lines = typeset_formula_lines(CTX, parse("[\"g\", [" + seg(80) + "]]"), 500);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(runs(lines[0])[0]->size, 14.7f, EPS);
  // One of 1008 in 900: shrunk to fit exactly.
  lines = typeset_formula_lines(CTX, parse("[\"g\", [" + seg(80) + "]]"), 900);
  EXPECT_NEAR(lines[0].width, 900, 0.01f);
  // Narrower than 80 counts as 80: 7 letters (88.2) shrink, 6 (75.6) fit.
  lines = typeset_formula_lines(CTX, parse(seg(6)), 50);
  EXPECT_NEAR(runs(lines[0])[0]->size, 21, EPS);
  lines = typeset_formula_lines(CTX, parse(seg(7)), 50);
  EXPECT_NEAR(lines[0].width, 80, 0.01f);
}

TEST(MathFormulaLines, ConditionsShrinkNotBelowThreeQuarters) {
  // Text style at 15.5: a letter is 9.3 wide.
  MathBox fits = typeset_condition_box(CTX, parse(seg(10)), 200);
  EXPECT_NEAR(runs(fits)[0]->size, 15.5f, EPS);
  // Fitting 93 into 80 is a factor of about 0.86, above the 0.75 floor, so it shrinks to fit.
  MathBox shrunk = typeset_condition_box(CTX, parse(seg(10)), 80);
  EXPECT_NEAR(shrunk.width, 80, 0.01f);
  // 40 letters (372) in 50 would need about 0.13; the floor 0.75 × 15.5 = 11.625 holds instead.
  MathBox floor = typeset_condition_box(CTX, parse(seg(40)), 50);
  EXPECT_NEAR(runs(floor)[0]->size, 11.625f, EPS);
  // Text style: a fraction's parts step down.
  MathBox frac = typeset_condition_box(CTX, parse(R"J(["f", ["n", "1"], ["n", "2"]])J"), 500);
  // A condition is set in text style, so the fraction's part is 0.71 × 15.5.
  EXPECT_NEAR(runs(frac)[0]->size, 0.71f * 15.5f, EPS);
}

TEST(MathFormulaLines, PlainTextFallback) {
  // "prose" is 0.55 em a character here: 11 at 20, 7.26 at 13.2.
  const std::vector<EqRun> eq = {{"x = a", EQ_BASELINE}, {"2", EQ_RAISED}, {"i", EQ_LOWERED}, {"+", 7}};
  // Baseline text splits into words that keep their trailing space: "x " is 2 × 11 = 22 wide.
  // Raised and lowered runs are at 13.2 (0.66 × 20), 7.26 a character; the raised one sits at the
  // line top and the lowered one 6.8 down. The width ends at 69.52 + 11 = 80.52.
  MathPlainLayout wide = typeset_plain_layout(FAKE, eq, 500);
  struct Piece {
    const char* text;
    float size, x, y;
  };
  const Piece want[] = {{"x ", 20, 0, 0},         {"= ", 20, 22, 0},           {"a", 20, 44, 0},
                        {"2", 13.2f, 55, 0},      {"i", 13.2f, 62.26f, 6.8f},  {"+", 20, 69.52f, 0}};
  ASSERT_EQ(wide.pieces.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(want[i].text);
    EXPECT_EQ(wide.pieces[i].text, want[i].text);
    EXPECT_NEAR(wide.pieces[i].size, want[i].size, EPS);
    EXPECT_NEAR(wide.pieces[i].pos.x, want[i].x, EPS);
    EXPECT_NEAR(wide.pieces[i].pos.y, want[i].y, EPS);
  }
  EXPECT_NEAR(wide.width, 80.52f, EPS);
  EXPECT_NEAR(wide.height, 20, EPS);
  // Wrapped between words at the available width; a word wider than the width stays whole on its line.
  MathPlainLayout narrow = typeset_plain_layout(FAKE, eq, 50);
  EXPECT_NEAR(narrow.pieces[1].pos.x, 22, EPS);
  EXPECT_NEAR(narrow.pieces[2].pos.y, 20, EPS);
  EXPECT_NEAR(narrow.pieces[2].pos.x, 0, EPS);
  EXPECT_NEAR(narrow.height, 40, EPS);
  // An empty run list gives no pieces.
  EXPECT_TRUE(typeset_plain_layout(FAKE, {}, 100).pieces.empty());
}

// ---------------------------------------------------------------------------------------------------------------
// Real fonts on a headless context
// ---------------------------------------------------------------------------------------------------------------

GuiContext& fonts_context() {
  // Built once, on the first call, and shared by every test that calls this. It is a headless
  // context with the fonts installed and one empty frame run, the same order the other font tests
  // use before asking for fonts.
  static std::unique_ptr<GuiContext> gui = [] {
    auto g = GuiContext::create_headless();
    fonts_install(*g);
    g->run_frame([] {});
    return g;
  }();
  return *gui;
}

TEST(MathFonts, FamiliesAndFallbackLists) {
  // Each family lists face names in the order its glyphs fall back.
  GuiFontDefinitions d = fonts_definitions();
  using L = std::vector<std::string>;
  EXPECT_EQ(d.families.at("proportional"), (L{"sans", "default"}));
  EXPECT_EQ(d.families.at("monospace"), (L{"mono", "default", "sans"}));
  EXPECT_EQ(d.families.at("bold"), (L{"bold", "sans", "sans", "default"}));
  EXPECT_EQ(d.families.at("math"), (L{"serif", "sans", "default"}));
  EXPECT_EQ(d.families.at("math-it"), (L{"serif-it", "serif", "sans", "default"}));
  EXPECT_EQ(d.families.at("math-bf"), (L{"serif-bf", "serif", "sans", "default"}));
  // Six families in all.
  EXPECT_EQ(d.families.size(), 6u);
  for (const char* name : {"sans", "bold", "mono", "serif", "serif-it", "serif-bf"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(d.fonts.count(name));
    EXPECT_GT(d.fonts.at(name).bytes.size(), 300000u);  // the embedded face, by reference
    EXPECT_EQ(d.fonts.at(name).index, 0);
  }
  // Two calls hand out the same font bytes.
  EXPECT_EQ(d.fonts.at("serif-it").bytes.data(), fonts_definitions().fonts.at("serif-it").bytes.data());
  // The first prepared size is 14.5.
  EXPECT_EQ(d.sizes.front(), 14.5f);
}

TEST(MathFonts, SecondInstallChangesNothing) {
  auto gui = GuiContext::create_headless();
  fonts_install(*gui);
  gui->run_frame([] {});
  std::uint64_t generation = gui->font_generation();
  ImFont* font = gui->font("math-it", 21);
  fonts_install(*gui);
  gui->run_frame([] {});
  // A second install with the same definitions leaves both the font generation and the ImFont
  // pointer unchanged.
  EXPECT_EQ(gui->font_generation(), generation);
  EXPECT_EQ(gui->font("math-it", 21), font);
  // Each family resolves at 14 as well.
  for (const char* family : {"proportional", "monospace", "bold", "math", "math-it", "math-bf"})
    EXPECT_NE(gui->font(family, 14), nullptr) << family;
  // font() looks up family names only, so a face name such as "sans" finds nothing.
  EXPECT_EQ(gui->font("sans", 14), nullptr);  // font names are no families
  EXPECT_EQ(gui->font("serif", 14), nullptr);
}

// A glyph's shape and advance; a merged glyph keeps these (only its vertical offset follows the family's first
// face).
struct GlyphShape {
  // The glyph quad's width and height and the advance, at the font's prepared size.
  float w, h, advance;
  // Defaulted equality compares all three floats exactly.
  bool operator==(const GlyphShape&) const = default;
};
std::optional<GlyphShape> glyph_shape(ImFont* font, ImWchar c) {
  // FindGlyphNoFallback gives null for a missing glyph instead of the fallback character, so
  // nullopt means the font lacks the character. A null font also gives nullopt.
  const ImFontGlyph* g = font ? font->FindGlyphNoFallback(c) : nullptr;
  if (!g) return std::nullopt;
  return GlyphShape{g->X1 - g->X0, g->Y1 - g->Y0, g->AdvanceX};
}

TEST(MathFonts, FamiliesFallBackFaceByFace) {
  // Single-face families beside the program's, at one size, to see which face has which glyph.
  GuiFontDefinitions d = fonts_definitions();
  // Over the platform's wide ranges: within the program's own characters the italic face lacks nothing the
  // upright one has.
  d.family_sizes.clear();
  // One size (21), no per-family sizes and the wide platform ranges, so each family and each
  // single-face family loads every character the loop walks.
  d.sizes = {21};
  d.glyph_ranges = GUI_GLYPH_RANGES;
  // One single-face family per face, "only-serif-it" and so on, shows each face on its own.
  for (const char* face : {"serif-it", "serif", "sans", "bold", "mono"}) d.families[std::string("only-") + face] = {face};
  auto gui = GuiContext::create_headless();
  gui->set_fonts(d);
  gui->run_frame([] {});
  struct Case {
    const char* family;
    std::vector<const char*> faces;  // the fallback order of its embedded faces
    bool each_serves;                // every face of the list serves some character the faces before it lack
  };
  // DejaVu Sans Bold lacks no character of these ranges that DejaVu Sans has.
  const Case cases[] = {{"math-it", {"serif-it", "serif", "sans"}, true},
                        {"math", {"serif", "sans"}, true},
                        {"bold", {"bold", "sans"}, false},
                        {"monospace", {"mono", "sans"}, true}};
  const std::vector<ImWchar>& ranges = GUI_GLYPH_RANGES;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    ImFont* family = gui->font(c.family, 21);
    ASSERT_NE(family, nullptr);
    // served[k] counts the characters the family took from face k.
    std::vector<int> served(c.faces.size(), 0);
    // Ranges are inclusive pairs ended by a 0. Stepping by two while r + 1 is in range never reads
    // the terminator as a bound.
    for (std::size_t r = 0; r + 1 < ranges.size(); r += 2) {
      // ch is unsigned rather than ImWchar; a counter as narrow as ImWchar would wrap at an upper
      // bound equal to its largest value and never stop.
      for (unsigned ch = ranges[r]; ch <= ranges[r + 1]; ++ch) {
        auto c_ = static_cast<ImWchar>(ch);
        std::optional<GlyphShape> got = glyph_shape(family, c_);
        for (std::size_t k = 0; k < c.faces.size(); ++k) {
          // The first face in the list that has the character must be the one whose shape the
          // family shows.
          std::optional<GlyphShape> face = glyph_shape(gui->font(std::string("only-") + c.faces[k], 21), c_);
          if (!face) continue;
          EXPECT_EQ(got, face) << "U+" << std::hex << ch << " should come from " << c.faces[k];
          ++served[k];
          break;
        }
      }
    }
    // The first face must serve something, and where each_serves is set, so must each later face.
    EXPECT_GT(served[0], 0);
    if (c.each_serves) {
      for (std::size_t k = 1; k < served.size(); ++k) EXPECT_GT(served[k], 0) << c.faces[k];
    }
  }
}

TEST(MathFonts, GlyphRangesCoverTheProgramsCharacters) {
  const std::vector<ImWchar>& ranges = fonts_glyph_ranges();
  ASSERT_FALSE(ranges.empty());
  // ImGui glyph ranges end with a 0.
  EXPECT_EQ(ranges.back(), 0);
  auto covered = [&](unsigned c) {
    for (std::size_t r = 0; r + 1 < ranges.size(); r += 2)
      if (ranges[r] <= c && c <= ranges[r + 1]) return true;
    return false;
  };
  for (unsigned c : {0x20u, 0x7Eu, 0xB0u, 0xFFu, 0x17Fu, 0x3B1u, 0x3A9u, 0x2212u, 0x2032u, 0x2211u, 0x222Bu, 0x221Au,
                     0x2264u, 0x27E8u, 0x2600u, 0x263Eu, 0x2026u})
    EXPECT_TRUE(covered(c)) << std::hex << c;
  for (unsigned c : {0x7Fu, 0x9Fu, 0x400u, 0x4E00u, 0xFFFDu}) EXPECT_FALSE(covered(c)) << std::hex << c;
  std::size_t count = 0;
  // Sums each inclusive pair's size; the whole list covers fewer than 1000 characters.
  for (std::size_t r = 0; r + 1 < ranges.size(); r += 2) count += ranges[r + 1] - ranges[r] + 1u;
  EXPECT_LT(count, 1000u);
  // Every symbol the typesetter draws has a glyph of its own in "math" (no replacement box).
  ImFont* math = fonts_context().font("math", 21);
  EXPECT_EQ(math->FallbackChar, '?');  // what a character no font of the family has is drawn as
  // Each code point of the string must have its own glyph in "math", looked up without fallback.
  for (char32_t c : std::u32string_view(U"+−·×÷±∓∩∪∖∧∨⊕⊗⊙∘∗∙⊔()[]{}|/∑∏∫∬∭∮√‖⌊⌋⌈⌉ℓ∂′″‴⟨⟩=<>≤≥≈≠→"))
    EXPECT_NE(math->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr) << std::hex << static_cast<unsigned>(c);
}

TEST(MathRealFonts, RunsAndProbes) {
  GuiContext& gui = fonts_context();
  // GuiTypesetFonts measures through the real context, so widths come from the installed faces.
  GuiTypesetFonts fonts(gui);
  TypesetContext ctx{&fonts, IM_COL32_WHITE, IM_COL32_WHITE};
  ImFont* it = gui.font("math-it", 21);
  ASSERT_NE(it, nullptr);
  MathBox x = typeset_glyph_run(ctx, "x", MATH_FAMILY_IT, 21, IM_COL32_WHITE);
  // A glyph run is exactly as wide as ImGui measures the text at 21.
  EXPECT_FLOAT_EQ(x.width, it->CalcTextSizeA(21, FLT_MAX, 0, "x").x);
  // The font's Ascent is stored at its prepared FontSize. Scaling it to 21 puts the run's baseline
  // on y = 0.
  EXPECT_FLOAT_EQ(std::get<MathTextRun>(x.items[0]).pos.y, -it->Ascent * 21 / it->FontSize);
  EXPECT_EQ(runs(x)[0]->font, it);
  // The prose family draws with the "proportional" font.
  EXPECT_EQ(runs(typeset_glyph_run(ctx, "x", MATH_FAMILY_PROSE, 21, 0))[0]->font, gui.font("proportional", 21));
  TypesetProbed p = typeset_probe(gui, parse(R"J(["i", "x"])J"), 21);
  ASSERT_TRUE(p.ok()) << p.error;
  EXPECT_GT(p.value->width, 5);
  // The same 11.34 and 0.42 as with the made-up metrics.
  EXPECT_FLOAT_EQ(p.value->ascent, 11.34f);
  EXPECT_FLOAT_EQ(p.value->descent, 0.42f);
  EXPECT_EQ(typeset_probe(gui, parse(R"J(["s", -1])J"), 21).error, "empty or not finite: -21 x 0+0");
  // Empty texts (and texts that are no strings) measure as nothing; the toolkit never sees a view without data.
  EXPECT_EQ(typeset_probe(gui, parse(R"J(["n", ""])J"), 21).error, "empty or not finite: 0 x 11.34+0.42");
  // A text that is an array, missing or empty gives a zero width.
  for (const char* tree : {R"J(["n", ["m", "1"]])J", R"J(["n"])J", R"J(["r", ""])J"})
    EXPECT_EQ(typeset_node(parse(tree), ctx, MathStyle{21, 21, true}).width, 0) << tree;
  // An "f" whose parts are unusable keeps only its two 2.52 margins, 5.04.
  EXPECT_NEAR(typeset_node(parse(R"J(["f", ["n", 5], ["r"]])J"), ctx, MathStyle{21, 21, true}).width, 5.04f, EPS);
  // Formulas in every construct probe as usable boxes at both card sizes.
  const char* trees[] = {
      R"J(["g", [["i", "HI"], ["o", "="], ["n", "−42.379"], ["o", "+"], ["n", "2.049"], ["i", "T"], ["o", "−"], ["n", "6.838"], ["o", "·"], ["^", ["n", "10"], ["n", "−3"]], ["^", ["i", "T"], ["n", "2"]], ["s", 1.0], ["o", "+"], ["r", "…"]]])J",
      R"J(["g", [["_", ["i", "T"], ["r", "v"]], ["o", "="], ["i", "T"], ["d", "(", ")", ["f", ["n", "1"], ["g", [["n", "1"], ["o", "+"], ["f", ["i", "r"], ["i", "ε"]]]]]]]])J",
      R"J(["g", [["i", "c"], ["o", "="], ["q", ["f", ["i", "g"], ["i", "k"]]], ["s", 0.17], ["r", "tanh"], ["d", "(", ")", ["i", "kh"]]]])J",
      R"J(["g", [["^_", ["L", "∑", null, null], ["g", [["i", "i"], ["o", "="], ["n", "1"]]], ["i", "n"]], ["_", ["i", "x"], ["i", "i"]], ["L", "∫", ["n", "0"], ["i", "z"]], ["i", "ρ"], ["i", "g"], ["s", 0.17], ["r", "d"], ["i", "z"]]])J",
      R"J(["g", [["a", "vec", ["i", "v"]], ["o", "="], ["m", [[["i", "u"]], [["i", "v"]]], "(", ")"], ["o", "≤"], ["d", "‖", "‖", ["a", "hat", ["i", "x"]]], ["^", ["i", "f"], ["r", "′"]], ["t", " (dry air)"], ["k", "F"], ["q", ["i", "x"], ["n", "3"]]]])J",
      R"J(["g", [["n", "150"], ["s", 0.17], ["r", "K"], ["o", "≤"], ["i", "T"], ["o", "≤"], ["n", "350"], ["s", 0.17], ["r", "K"]]])J",
  };
  for (const char* tree : trees) {
    SCOPED_TRACE(tree);
    // Both card sizes: 21 and the condition size 15.5.
    for (float size : {21.0f, 15.5f}) {
      TypesetProbed q = typeset_probe(gui, parse(tree), size);
      EXPECT_TRUE(q.ok()) << q.error;
    }
  }
}

TEST(MathRealFonts, GeometryFollowsTheRealWidths) {
  GuiContext& gui = fonts_context();
  GuiTypesetFonts fonts(gui);
  TypesetContext ctx{&fonts, IM_COL32_WHITE, IM_COL32_WHITE};
  // The width of one glyph run with the real faces, used to build expected positions.
  auto w = [&](const char* text, std::string_view family, float size) {
    return typeset_glyph_run(ctx, text, family, size, 0).width;
  };
  MathStyle d21{21, 21, true};
  // Rows: 0.22 s around a binary minus, none for a leading one.
  MathBox row = typeset_node(parse(R"J(["g", [["i", "a"], ["o", "−"], ["i", "b"]]])J"), ctx, d21);
  // 4.62 is 0.22 × 21, on each side of the binary minus.
  expect_near_all(run_xs(row), {0, w("a", MATH_FAMILY_IT, 21) + 4.62f,
                                w("a", MATH_FAMILY_IT, 21) + 9.24f + w("−", MATH_FAMILY, 21)});
  // Scripts: the 2 of x² sits 0.06 s after the x, at the script size.
  MathBox sq = typeset_node(parse(R"J(["^", ["i", "x"], ["n", "2"]])J"), ctx, d21);
  // 1.26 is 0.06 × 21 after a single letter. 0.84 is 0.04 × 21 closing the script, and 14.91 is
  // the script size.
  EXPECT_NEAR(run_xs(sq)[1], w("x", MATH_FAMILY_IT, 21) + 1.26f, EPS);
  EXPECT_NEAR(sq.width, w("x", MATH_FAMILY_IT, 21) + 1.26f + w("2", MATH_FAMILY, 14.91f) + 0.84f, EPS);
  // Radicals and fractions.
  MathBox r = typeset_node(parse(R"J(["q", ["i", "x"]])J"), ctx, MathStyle{20, 20, true});
  // The sign's 15.6 at 20 is the same as with the made-up metrics.
  EXPECT_NEAR(r.width, w("x", MATH_FAMILY_IT, 20) + 15.6f, EPS);
  MathBox f = typeset_node(parse(R"J(["f", ["n", "1"], ["n", "22"]])J"), ctx, d21);
  // "22" is wider than "1", so the width is its own plus 2 × 2.52.
  EXPECT_NEAR(f.width, w("22", MATH_FAMILY, 21) + 5.04f, EPS);
  // Stretchy parentheses around a fraction, glyphs around a letter.
  MathBox tall = typeset_node(parse(R"J(["d", "(", ")", ["f", ["n", "1"], ["n", "2"]]])J"), ctx, MathStyle{20, 20, true});
  // A fraction is tall enough for drawn curves. A lone letter keeps the paren glyphs with 0.8 gaps
  // on each side.
  EXPECT_EQ(items_of<MathPolyline>(tall).size(), 2u);
  MathBox flat = typeset_node(parse(R"J(["d", "(", ")", ["i", "x"]])J"), ctx, MathStyle{20, 20, true});
  EXPECT_NEAR(flat.width, 2 * w("(", MATH_FAMILY, 20) + 1.6f + w("x", MATH_FAMILY_IT, 20), EPS);
  // Primes kern 0.17 s after a single letter and end the box; operator names get 0.2 s around them.
  MathBox fp = typeset_node(parse(R"J(["^", ["i", "f"], ["r", "′"]])J"), ctx, d21);
  // 3.57 is 0.17 × 21. The prime is at 0.92 × 21 = 19.32 and nothing follows it.
  EXPECT_NEAR(run_xs(fp)[1], w("f", MATH_FAMILY_IT, 21) + 3.57f, EPS);
  EXPECT_NEAR(fp.width, w("f", MATH_FAMILY_IT, 21) + 3.57f + w("′", MATH_FAMILY, 19.32f), EPS);
  MathBox sin = typeset_node(parse(R"J(["g", [["n", "2"], ["r", "sin"], ["i", "x"]]])J"), ctx, d21);
  // 4.2 is 0.2 × 21, on each side of "sin".
  expect_near_all(run_xs(sin), {0, w("2", MATH_FAMILY, 21) + 4.2f,
                                w("2", MATH_FAMILY, 21) + 8.4f + w("sin", MATH_FAMILY, 21)});
  // Big operators at their enlarged sizes; accents centred 0.08 s right of a single letter's middle.
  EXPECT_NEAR(runs(typeset_node(parse(R"J(["L", "∑", null, null])J"), ctx, d21))[0]->size, 30.45f, EPS);
  // The display integral is at 1.75 × 21 = 36.75, with 2.52 after it.
  EXPECT_NEAR(typeset_node(parse(R"J(["L", "∫", null, null])J"), ctx, d21).width,
              w("∫", MATH_FAMILY, 36.75f) + 2.52f, EPS);
  MathBox barred = typeset_node(parse(R"J(["a", "bar", ["i", "x"]])J"), ctx, d21);
  auto bar = items_of<MathFillRect>(barred);
  ASSERT_EQ(bar.size(), 1u);
  // 1.68 is 0.08 × 21.
  EXPECT_NEAR((bar[0]->min.x + bar[0]->max.x) / 2, w("x", MATH_FAMILY_IT, 21) / 2 + 1.68f, EPS);
  // Matrix columns 0.8 s apart, parentheses 0.18 s from the cells.
  MathBox m = typeset_node(parse(R"J(["m", [[["i", "a"], ["i", "b"]]], "(", ")"])J"), ctx, MathStyle{20, 20, true});
  float wa = w("a", MATH_FAMILY_IT, 20), wb = w("b", MATH_FAMILY_IT, 20);
  // The 9 fence plus 3.6, then the first column and the 16 gap.
  expect_near_all(run_xs(m), {9 + 3.6f, 9 + 3.6f + wa + 16});
  EXPECT_NEAR(m.width, 9 + 3.6f + wa + 16 + wb + 3.6f + 9, EPS);
  // Widths scale with the size (fonts drawn scaled from the sizes they were prepared at).
  EXPECT_NEAR(w("xyz", MATH_FAMILY_IT, 42), 2 * w("xyz", MATH_FAMILY_IT, 21), 1e-3f);
}

TEST(MathViews, FormulaAndConditionDraw) {
  GuiContext& gui = fonts_context();
  CapData cap;
  // Three 30-letter segments, each 378 wide at 21, with 1-em breaks between them. eq holds the
  // plain text for when the tree cannot be drawn.
  cap.math = parse("[\"g\", [" + seg(30) + ", [\"s\", 1.0], " + seg(30) + ", [\"s\", 1.0], " + seg(30) + "]]");
  cap.eq = {{"x = a", EQ_BASELINE}, {"2", EQ_RAISED}, {" + b", EQ_BASELINE}, {"i", EQ_LOWERED}};
  struct Seen {
    int vertices = 0;
    float height = 0;
  };
  // Runs one frame with a 400 × 800 window at the origin. It returns how far the body moved the
  // cursor and how many vertices the window's draw list then holds.
  auto draw = [&](const std::function<void()>& body) {
    Seen seen;
    gui.run_frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(400, 800));
      ImGui::Begin("card");
      float top = ImGui::GetCursorPosY();
      body();
      seen.height = ImGui::GetCursorPosY() - top;
      seen.vertices = ImGui::GetWindowDrawList()->VtxBuffer.Size;
      ImGui::End();
    });
    return seen;
  };
  // Two segments with the 21 gap (777) cannot share a line in a 400-wide window, so three lines
  // are drawn.
  Seen wide = draw([&] { typeset_formula_view(gui, cap, IM_COL32_WHITE); });
  EXPECT_GT(wide.vertices, 0);
  cap.math = parse(seg(3));
  Seen one = draw([&] { typeset_formula_view(gui, cap, IM_COL32_WHITE); });
  EXPECT_GT(wide.height, 2 * one.height);  // three lines against one
  // A tree that fails the check makes the view draw eq as plain text.
  cap.math = parse(R"J(["g", [["i"]]])J");  // fails the check: the plain text
  Seen plain = draw([&] { typeset_formula_view(gui, cap, IM_COL32_WHITE); });
  EXPECT_GT(plain.vertices, 0);
  cap.math.reset();
  // With no tree at all the view takes the same plain-text path, to the same height.
  EXPECT_NEAR(draw([&] { typeset_formula_view(gui, cap, IM_COL32_WHITE); }).height, plain.height, 0.01f);
  Json cond = parse(R"J(["g", [["n", "150"], ["s", 0.17], ["r", "K"], ["o", "≤"], ["i", "T"]]])J");
  // Condition views draw both with a checked tree and, without one, from the plain text "dry air".
  EXPECT_GT(draw([&] { typeset_condition_view(gui, IM_COL32_WHITE, IM_COL32(0, 0, 255, 255), &cond, "T"); }).vertices, 0);
  EXPECT_GT(draw([&] { typeset_condition_view(gui, IM_COL32_WHITE, IM_COL32(0, 0, 255, 255), nullptr, "dry air"); })
                .vertices,
            0);
}

TEST(MathViews, PaintingMakesOneShapePerItem) {
  GuiContext& gui = fonts_context();
  gui.run_frame([&] {
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    // The vertex count before painting, so each call's additions can be compared with it.
    int before = draw->VtxBuffer.Size;
    MathBox b;
    b.items.push_back(MathPolyline{{ImVec2(0, 0), ImVec2(5, 5)}, 0});  // no stroke: nothing
    b.items.push_back(MathTextRun{std::make_shared<MathRun>(MathRun{nullptr, 10, 0, "x"}), ImVec2(0, 0)});
    typeset_paint(draw, ImVec2(10, 10), b.items, IM_COL32_WHITE);
    // Neither the unstroked polyline nor the run without a font adds vertices.
    EXPECT_EQ(draw->VtxBuffer.Size, before);
    b.items.push_back(MathFillRect{ImVec2(0, 0), ImVec2(5, 5)});
    // Painting the list again adds only the rectangle's four vertices, moved by the origin (10,
    // 10) and in the colour passed to typeset_paint.
    typeset_paint(draw, ImVec2(10, 10), b.items, IM_COL32_WHITE);
    EXPECT_EQ(draw->VtxBuffer.Size, before + 4);
    EXPECT_EQ(draw->VtxBuffer[before].pos.x, 10);
    EXPECT_EQ(draw->VtxBuffer[before].col, IM_COL32_WHITE);
  });
}

}  // namespace
