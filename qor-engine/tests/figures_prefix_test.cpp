// Prefix figures: which text inputs are letter inputs, the prefix lengths and labels, and the line
// and grid over growing prefixes solved on the fixture's letter procedure.
#include <gtest/gtest.h>

#include "figures/kinds.h"
#include "support/figure_kinds.h"
#include "support/figure_support.h"

TEST(FigurePrefix, LetterInputs) {
  struct Case {
    std::string text;
    bool letters;
  };
  const std::vector<Case> cases = {
      {"attack at dawn", true}, {"Z\u00FCrich", true}, {"abc1", false}, {"ab", false},
      {std::string(400, 'x'), true}, {std::string(401, 'x'), false}, {"a-bc", false}, {"\u00AAbc", true},
      {"\u00A9bc", false}, {"ab\xFF", false}, {"\u4E2D\u6587\u5B57", true},
  };
  FigureContext ctx;
  ctx.views = {kind_view("w", "text")};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    ctx.inputs = {{"w", InputValue::text(c.text)}};
    // Each case starts from the first input with two allowed. The loop further down shows that
    // repeated calls move pos on and stop once left is used up.
    std::size_t pos = 0, left = 2;
    auto got = fig_next_letter_input(pos, ctx, left);
    EXPECT_EQ(got.has_value(), c.letters);
    if (got) {
      // The pair holds the input's name first and its text second, returned unchanged.
      EXPECT_EQ(got->second, c.text);
    }
  }
  // Undeclared, or declared of another type: skipped. Three letter inputs, two allowed: the first two.
  ctx.views = {kind_view("a", "choice"), kind_view("b", "number"), kind_view("c", "text"), kind_view("d", "text"),
               kind_view("e", "text")};
  // z has no view and a and b are views of other types, so the candidates are c, d and e; left = 2
  // ends the walk after d.
  ctx.inputs = {{"z", InputValue::text("letters")}, {"a", InputValue::text("letters")},
                {"b", InputValue::text("letters")}, {"c", InputValue::text("first")},
                {"d", InputValue::text("second")}, {"e", InputValue::text("third")}};
  std::size_t pos = 0, left = 2;
  std::vector<std::string> names;
  while (auto next = fig_next_letter_input(pos, ctx, left)) names.push_back(next->first);
  EXPECT_EQ(names, (std::vector<std::string>{"c", "d"}));
}

TEST(FigurePrefix, LengthsAndLabels) {
  struct Case {
    std::uint64_t len, n;
    std::vector<std::uint64_t> expected;
  };
  std::vector<std::uint64_t> all14;
  for (std::uint64_t k = 1; k <= 14; ++k) all14.push_back(k);
  // With len at most n every length appears. Otherwise the expected values fit 1 + floor(k(len −
  // 1)/(n − 1)) for k = 0..n−1; for len 10, n 4 that gives 1, 4, 7, 10. With n = 0 or n = 1 the
  // full length stands alone.
  const std::vector<Case> cases = {{14, 40, all14}, {5, 1, {5}}, {10, 4, {1, 4, 7, 10}}, {3, 0, {3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.len);
    EXPECT_EQ(fig_prefix_lengths(c.len, c.n), c.expected);
  }
  // 100 over 40 follows the same rule: k = 1 gives 1 + 99/39 = 3.54, floored to 3; k = 4 gives
  // 11.15, floored to 11; k = 38 gives 97.46, floored to 97; and the last is the full 100.
  const auto hundred = fig_prefix_lengths(100, 40);
  ASSERT_EQ(hundred.size(), 40u);
  EXPECT_EQ((std::vector<std::uint64_t>(hundred.begin(), hundred.begin() + 5)),
            (std::vector<std::uint64_t>{1, 3, 6, 8, 11}));
  EXPECT_EQ(hundred[38], 97u);
  EXPECT_EQ(hundred[39], 100u);
  const std::vector<std::uint64_t> lengths{1, 4, 7, 10};
  // Up to four letters the whole prefix shows. Longer prefixes show ".." and their last four
  // letters, so 7 gives "..defg" and 10 gives "..ghij".
  EXPECT_EQ(fig_prefix_row_labels(lengths, "abcdefghij"), (std::vector<std::string>{"a", "abcd", "..defg", "..ghij"}));
  // Column labels count characters, not bytes: length 2 of "Zürichsee" is "Zü" and length 7 ends
  // in "ichs".
  EXPECT_EQ(fig_prefix_col_labels(std::vector<std::uint64_t>{2, 7}, "Z\u00FCrichsee"),
            (std::vector<std::string>{"Z\u00FC", "..ichs"}));
}

TEST(FigurePrefix, LineAndGrid) {
  FixtureReset reset;
  {
    // One letter input of 14 characters: every length, the last one the user's own answer.
    const InputList in = {{"w1", InputValue::text("attack at dawn")}};
    FigureContext ctx = kind_context("letters", in);
    KindBudget b("letters", 40);
    auto body = fig_prefix_figure(ctx, b.budget);
    ASSERT_TRUE(body);
    // Fourteen lengths, the full one taken from the user's own result, so 13 solves.
    EXPECT_EQ(b.budget.solves, 13u);
    EXPECT_EQ(body->title, "Letter score for growing prefixes of w1");
    EXPECT_EQ(body->caption, "Letter score for the first 1, 2, ... letters of w1; the last point is your full input "
                             "(score = 15).");
    checked_figure(body->body, body->title, body->caption);
  }
  {
    // A 60-letter input with 40 solves left: 40 lengths, 39 solved.
    const InputList in = {{"w1", InputValue::text(std::string(60, 'b'))}};
    FigureContext ctx = kind_context("letters", in);
    KindBudget b("letters", 40);
    ASSERT_TRUE(fig_prefix_figure(ctx, b.budget));
    // 60 letters exceed the 40 allowed, so 40 lengths are chosen and all but the full one are
    // solved.
    EXPECT_EQ(b.budget.solves, 39u);
  }
  const InputList two = {{"w1", InputValue::text("abcdef")}, {"w2", InputValue::text("ghijkl")}};
  FigureContext ctx = kind_context("letters", two);
  {
    // Two letter inputs switch to a grid over the prefixes of each, whose side the budget sets.
    KindBudget b("letters", 8);  // side 2: no grid, nothing solved
    EXPECT_FALSE(fig_prefix_figure(ctx, b.budget));
    EXPECT_EQ(b.budget.solves, 0u);
  }
  {
    KindBudget b("letters", 9);  // side 3: a 3 x 3 grid, the corner the user's own
    auto body = fig_prefix_figure(ctx, b.budget);
    ASSERT_TRUE(body);
    // Nine cells, the bottom-right one from the user's own answer, so eight solves.
    EXPECT_EQ(b.budget.solves, 8u);
    EXPECT_EQ(body->title, "Letter score for the prefixes of w1 and w2");
    EXPECT_EQ(body->caption, "Each cell: letter score for the first letters of w1 (row, its last letters shown) and "
                             "of w2 (column); the bottom-right cell is your full input.");
    SvgNode root = checked_figure(body->body, body->title, body->caption);
    EXPECT_EQ(root.named("rect").size() >= 9, true);
  }
  // A whole-output entry is no prefix figure.
  ctx.watched[0].entry = 0;
  KindBudget b("letters");
  EXPECT_FALSE(fig_prefix_figure(ctx, b.budget));
}
