// Truth tables: the two renderers' geometry (rows table and Karnaugh grid), the row bits and Gray
// labels, substituting constants into a formula, and the kind's two routes on the fixture's
// assignment reader and logic evaluator: the rows solved, the ring, the refusals and the texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "figures/driver.h"
#include "figures/kinds.h"
#include "figures/outputs.h"
#include "support/figure_support.h"
#include "support/figure_kinds.h"

namespace {

// The value texts of a table: the header, then the values of the rows in order.
std::vector<std::string> value_texts(const SvgNode& root) { return texts_of(root, "qorp-bt"); }

}  // namespace

// [SECTION] Renderers

TEST(FigureTruthRenderers, RowsGeometry) {
  struct Case {
    std::size_t n, c;
    double row, top, left, col, font_attr, rule_x;
    std::size_t cut;
  };
  const std::vector<Case> cases = {
      {3, 1, 24, 76, 116, 72, 14, 332, 10},
      {4, 2, 300.0 / 17, 34, 44, 72, 13, 332, 10},
      {1, 1, 24, 148, 188, 72, 14, 260, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    std::vector<std::string> vars;
    for (std::size_t k = 0; k < c.n; ++k) vars.push_back(std::string(1, static_cast<char>('a' + k)));
    std::vector<TruthColumn> cols;
    for (std::size_t j = 0; j < c.c; ++j) {
      TruthColumn col{j ? "a_long_column_name" : "y", {}};
      for (std::uint64_t r = 0; r < (1u << c.n); ++r) col.values.push_back(static_cast<double>(r % 2));
      cols.push_back(col);
    }
    SvgNode root = checked_figure(fig_truth_rows(vars, cols, true, 1, ""));
    auto header = root.with_class("qorp-bt");
    ASSERT_FALSE(header.empty());
    EXPECT_NEAR(kind_attr(header[0], "y"), std::round((c.top + 0.72 * c.row) * 10) / 10, 0.051);
    EXPECT_NEAR(kind_attr(header[0], "x"), c.left + 0.5 * c.col, 0.051);
    EXPECT_EQ(header[0]->attr("font-size"), std::to_string(static_cast<int>(c.font_attr)));
    auto rules = root.with_class("qorp-g");
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_NEAR(kind_attr(rules[0], "x1"), c.rule_x, 0.051);
    auto ring = root.with_class("qorp-k");
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_NEAR(kind_attr(ring[0], "y"), c.top + 2 * c.row, 0.051);
    if (c.c == 2) {
      std::vector<std::string> texts;
      for (const SvgNode* n : header) texts.push_back(n->text);
      EXPECT_NE(std::find(texts.begin(), texts.end(), "a_long_..."), texts.end());
    }
    // Rows of 0 and 1: value boxes alternate between the zero and the non-zero class.
    EXPECT_EQ(root.with_class("qorp-b").size(), c.c * (1u << c.n) / 2);
    EXPECT_EQ(root.with_class("qorp-b4").size(), c.c * (1u << c.n) / 2);
  }
}

TEST(FigureTruthRenderers, MissingValuesAndEscapes) {
  std::vector<std::string> vars{"<a>"};
  std::vector<TruthColumn> cols{{"y&", {std::nullopt}}};
  const std::string body = fig_truth_rows(vars, cols, false, 0, "note");
  EXPECT_NE(body.find(">&lt;a&gt;<"), std::string::npos);
  EXPECT_NE(body.find(">y&amp;<"), std::string::npos);
  SvgNode root = checked_figure(body);
  // Row 0 without value and row 1 past the column's end: two dashes, no ring.
  auto dashes = texts_of(root, "qorp-t");
  EXPECT_EQ(std::count(dashes.begin(), dashes.end(), "-"), 2);
  EXPECT_TRUE(root.with_class("qorp-k").empty());
  EXPECT_EQ(texts_of(root, "qorp-mt"), std::vector<std::string>{"note"});
}

TEST(FigureTruthRenderers, KarnaughGrid) {
  struct Case {
    std::size_t n;
    std::size_t rows, cols;
    double o, u;
    const char* font;
  };
  for (const Case& c : {Case{5, 4, 8, 47.5, 120, "14"}, Case{6, 8, 8, 30, 190, "12"}}) {
    SCOPED_TRACE(c.n);
    std::vector<std::string> vars{"a", "b", "c", "d", "e", "f"};
    vars.resize(c.n);
    std::vector<std::optional<double>> values;
    for (std::uint64_t r = 0; r < (1u << c.n); ++r) values.push_back(static_cast<double>(r));
    values[3] = std::nullopt;
    SvgNode root = checked_figure(fig_karnaugh_grid(vars, values, true, 11, ""));
    auto labels = texts_of(root, "qorp-lt");
    ASSERT_EQ(labels.size(), c.cols + c.rows);
    const std::vector<std::string> gray3 = {"000", "001", "011", "010", "110", "111", "101", "100"};
    EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 8), gray3);
    if (c.n == 6) {
      std::vector<std::string> row_labels;
      for (std::size_t b = 0; b < 8; ++b) row_labels.push_back(labels[8 + b]);
      EXPECT_EQ(row_labels, gray3);
    } else {
      EXPECT_EQ(labels[8], "00");
      EXPECT_EQ(labels[10], "11");
    }
    auto names = texts_of(root, "qorp-l");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], c.n == 5 ? "c d e" : "d e f");
    EXPECT_EQ(names[1], c.n == 5 ? "a b" : "a b c");
    // Cell sizes and the grid's left edge.
    auto empty = root.with_class("qorp-f");
    ASSERT_EQ(empty.size(), 1u);  // row number 3 has no value
    EXPECT_NEAR(kind_attr(empty[0], "width"), c.o - 2, 0.051);
    EXPECT_NEAR(kind_attr(empty[0], "x"), c.u + 2 * c.o, 0.051);  // row 3 = grid row 0, column g(2) = 3
    auto texts = root.with_class("qorp-bt");
    EXPECT_EQ(texts[0]->attr("font-size"), c.font);
    // The ring frames row number 11.
    auto ring = root.with_class("qorp-k");
    ASSERT_EQ(ring.size(), 1u);
    if (c.n == 6) {
      // 11 = (1 << 3) | 3: grid row 1 (g(1) = 1), grid column 2 (g(2) = 3).
      EXPECT_NEAR(kind_attr(ring[0], "x"), c.u + 2 * c.o - 2, 0.051);
      EXPECT_NEAR(kind_attr(ring[0], "y"), 74 + c.o - 2, 0.051);
    }
  }
}

TEST(FigureTruthRenderers, BitsAndSubstitution) {
  EXPECT_EQ(fig_bits_text(6, 0, 3), "110");
  EXPECT_EQ(fig_bits_text(6, 1, 3), "11");
  EXPECT_EQ(fig_row_bits(3, 2), (std::vector<std::uint8_t>{0, 1, 0}));
  auto reading = fig_parse_logic("a and (B or a) -> c");
  ASSERT_TRUE(reading);
  const std::vector<std::string> vars{"B", "a", "c"};
  const std::vector<std::uint8_t> bits{1, 0, 1};
  EXPECT_EQ(fig_substitute_vars("a and (B or a) -> c", reading->occurrences, vars, bits, "1", "0"),
            "0 and (1 or 0) -> 1");
  EXPECT_EQ(fig_substitute_vars("a and (B or a) -> c", reading->occurrences, std::vector<std::string>{"a"}, bits,
                                "true", "false"),
            "true and (false or true) -> false");
}

// [SECTION] The table of an assignment list

TEST(FigureTruthTable, AssignmentRows) {
  FixtureReset reset;
  struct Case {
    const char* text;
    std::uint64_t ring;
    std::vector<std::string> other_rows;  // the texts the other rows are solved with
  };
  const std::vector<Case> cases = {
      {"a=1, b=0", 2, {"a=0, b=0", "a=0, b=1", "a=1, b=1"}},
      {"x: TRUE", 1, {"x: FALSE"}},
      {"x = True", 1, {"x = False"}},
      {"flag=t", 1, {"flag=f"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const InputList in = {{"s", InputValue::text(c.text)}};
    FigureContext ctx = kind_context("assign", in);
    KindBudget b("assign");
    auto body = fig_truth_table(b.budget, ctx);
    ASSERT_TRUE(body);
    EXPECT_EQ(b.budget.solves, c.other_rows.size());
    SvgNode root = checked_figure(body->body, body->title, body->caption);
    // The fixture's answer is the row number itself.
    // The fixture answers each row with its own number, so the rebuilt texts read back in order.
    auto values = value_texts(root);
    const std::size_t rows = c.other_rows.size() + 1, n = rows == 4 ? 2 : 1;
    ASSERT_EQ(values.size(), n + 1 + rows) << body->body;
    for (std::size_t r = 0; r < rows; ++r) EXPECT_EQ(values[n + 1 + r], std::to_string(r));
    auto ring = root.with_class("qorp-k");
    ASSERT_EQ(ring.size(), 1u);
  }
  // The texts of the rows: solve each and read the fixture's number back.
  const InputList in = {{"s", InputValue::text("a=1, b=0")}};
  FigureContext ctx = kind_context("assign", in);
  KindBudget b("assign");
  auto body = fig_truth_table(b.budget, ctx);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->title, "Truth table: y for every value of a, b");
  EXPECT_EQ(body->caption,
            "Assignment number for each of the 4 assignments of 0 and 1 to a, b, each computed with that assignment "
            "as s and your other inputs as entered; 3 of 4 give a nonzero value. Ringed row: your s (a=1, b=0) "
            "gives y = 2.");
}

TEST(FigureTruthTable, AssignmentKarnaughAndRefusals) {
  FixtureReset reset;
  {
    const InputList in = {{"s", InputValue::text("a=1 b=0 c=1 d=0 e=1")}};
    FigureContext ctx = kind_context("assign", in);
    KindBudget b("assign");
    auto body = fig_truth_table(b.budget, ctx);
    ASSERT_TRUE(body);
    EXPECT_NE(body->caption.find("to a, b, c, d, e (cells ordered as a Karnaugh map), each"), std::string::npos);
    EXPECT_NE(body->caption.find("Ringed cell: your s"), std::string::npos);
    EXPECT_EQ(b.budget.solves, 31u);
    SvgNode root = checked_figure(body->body, body->title, body->caption);
    EXPECT_EQ(root.with_class("qorp-k").size(), 1u);
  }
  // Too few solves: 3 rows to solve, 2 left.
  {
    const InputList in = {{"s", InputValue::text("a=1, b=0")}};
    FigureContext ctx = kind_context("assign", in);
    KindBudget b("assign", 2);
    EXPECT_FALSE(fig_truth_table(b.budget, ctx));
    EXPECT_EQ(b.budget.solves, 0u);
  }
  // A repeated name or seven assignments are no list; the formula table finds no boolean answer.
  for (const char* text : {"a=1, a=0", "a=1 b=1 c=1 d=1 e=1 f=1 g=1"}) {
    SCOPED_TRACE(text);
    FigureContext ctx = kind_context("shapes", {{"T", InputValue::text("300 K")}, {"label", InputValue::text(text)}});
    ctx.outputs.erase(std::remove_if(ctx.outputs.begin(), ctx.outputs.end(),
                                     [](const FigureOutput& o) { return o.value.is_bool(); }),
                      ctx.outputs.end());
    KindBudget b("shapes");
    EXPECT_FALSE(fig_truth_table(b.budget, ctx));
    EXPECT_EQ(b.budget.solves, 0u);
  }
}

// [SECTION] The table of logic formulas

TEST(FigureTruthTable, FormulaRoutes) {
  FixtureReset reset;
  struct Case {
    const char* name;
    InputList inputs;
    std::optional<std::string> title;
    std::vector<std::string> header;  // header texts of the table (variables, then columns)
    std::optional<std::string> caption_part;
  };
  const std::vector<Case> cases = {
      {"two formulas, 8 rows",
       {{"f1", InputValue::text("a and b")}, {"f2", InputValue::text("b or c")}},
       "Truth table of f1 and f2 over a, b, c",
       {"a", "b", "c", "f1", "f2", "holds"},
       "Columns f1, f2: each formula's value in that row; column holds (whether the formulas hold): the answer "
       "for that row's values alone; 2 of 8 rows give true. Ringed: pick (a = 1, b = 0, c = 0)."},
      {"one formula that matters",
       {{"f1", InputValue::text("a \u2227 \u00ACb")}},
       "Truth table of f1 over a, b",
       {"a", "b", "f1"},
       "Column f1: the formula's value in that row; 1 of 4 rows make it true. Ringed: pick (a = 1, b = 0)."},
      {"a formula that does not matter",
       {{"f1", InputValue::text("a | b")}, {"f3", InputValue::text("a ^ b")}},
       "Truth table of f1 and f3 over a, b",
       {"a", "b", "f1", "holds"},
       std::nullopt},
      {"words for the constants",
       {{"f1", InputValue::text("a -> b")}, {"words", InputValue::boolean(true)}},
       "Truth table of f1 over a, b",
       {"a", "b", "f1"},
       "3 of 4 rows make it true."},
      {"seven variables", {{"f1", InputValue::text("a & b & c & d & e & f & g")}}, std::nullopt, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FigureContext ctx = kind_context("logic", c.inputs);
    KindBudget b("logic");
    auto body = fig_truth_table(b.budget, ctx);
    ASSERT_EQ(body.has_value(), c.title.has_value()) << (body ? body->caption : "");
    if (!body) continue;
    EXPECT_EQ(body->title, *c.title);
    SvgNode root = checked_figure(body->body, body->title, body->caption);
    auto texts = texts_of(root, "qorp-bt");
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + static_cast<long>(c.header.size())), c.header);
    if (c.caption_part) {
      EXPECT_NE(body->caption.find(*c.caption_part), std::string::npos) << body->caption;
    }
  }
}

TEST(FigureTruthTable, FormulasThatEndEarly) {
  FixtureReset reset;
  // A formula that stops where an operand is due is refused by the fixture's logic procedure
  // (it used to be read past its end), and the table's solves with it refuse alike.
  for (const char* text : {"(", "(a or", "a and", "not", "a ->", "\u00AC"}) {
    SCOPED_TRACE(text);
    const InputList inputs = {{"f1", InputValue::text(text)}};
    Outcome o = solve(figures_fixture_model(), "logic", inputs);
    EXPECT_NE(o.outcome, OutcomeCode::Solved);
    EXPECT_EQ(o.message, "Logic formulas: cannot read the formula f1.");
  }
  FigureContext ctx = kind_context("logic", {{"f1", InputValue::text("a and b")}});
  ctx.inputs.emplace_back("f2", InputValue::text("("));
  KindBudget b("logic");
  EXPECT_NO_THROW(fig_truth_table(b.budget, ctx));
}

TEST(FigureTruthTable, RingObjectAndBudget) {
  FixtureReset reset;
  // A key that is no variable: no ring.
  FigureContext ctx = kind_context("logic", {{"f1", InputValue::text("a and b")}, {"zkey", InputValue::boolean(true)}});
  KindBudget b("logic");
  auto body = fig_truth_table(b.budget, ctx);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->caption.find("Ringed"), std::string::npos);
  SvgNode root = checked_figure(body->body);
  EXPECT_TRUE(root.with_class("qorp-k").empty());
  // 4 rows need 5 solves left.
  KindBudget few("logic", 4);
  EXPECT_FALSE(fig_truth_table(few.budget, ctx));
  EXPECT_EQ(few.budget.solves, 0u);
  // No outputs: none.
  FigureContext empty = ctx;
  empty.outputs.clear();
  EXPECT_FALSE(fig_truth_table(b.budget, empty));
}
