// Genotype figures: reading genotypes, the three genotypes of a gene, and the bars and the 3 x 3
// grid solved on the fixture's genotype cross.
#include <gtest/gtest.h>

#include "figures/kinds.h"
#include "support/figure_kinds.h"
#include "support/figure_support.h"

// Each case gives fig_read_genotype a text and the genes it should yield. A genotype reads as one
// to eight genes written together, each a letter pair in one letter of either case, after Unicode
// white space is trimmed from both ends. An inner space, a ninth gene, a mixed pair such as Ab, a
// digit, a control character or a trailing zero-width space gives nullopt.
TEST(FigureGenotypes, Reading) {
  struct Case {
    const char* text;
    // nullopt marks a rejected text; otherwise the genes in order, each spelled as entered (aA
    // stays aA).
    std::optional<std::vector<std::string>> genes;
  };
  const std::vector<Case> cases = {
      {"AaBb", std::vector<std::string>{"Aa", "Bb"}},
      {" Aa ", std::vector<std::string>{"Aa"}},
      {"\u3000AaBb\u00a0\n", std::vector<std::string>{"Aa", "Bb"}},
      {"\u0085aA\u2029", std::vector<std::string>{"aA"}},
      {"Aa\u200b", std::nullopt},
      {"\037Aa", std::nullopt},
      {"aA", std::vector<std::string>{"aA"}},
      {"Aa Bb", std::nullopt},
      {"AaB", std::nullopt},
      {"Ab", std::nullopt},
      {"", std::nullopt},
      {"AaBbCcDdEeFfGgHh", std::vector<std::string>{"Aa", "Bb", "Cc", "Dd", "Ee", "Ff", "Gg", "Hh"}},
      {"AaBbCcDdEeFfGgHhIi", std::nullopt},
      {"A1", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fig_read_genotype(c.text), c.genes);
  }
  // The three genotypes come capital pair first, then mixed, then lower pair. The mixed entry
  // follows the letters given: ('a', 'A') keeps aA, while ('b', 'b') gives Bb.
  EXPECT_EQ(fig_gene_genotypes('a', 'A'), (std::vector<std::string>{"AA", "aA", "aa"}));
  EXPECT_EQ(fig_gene_genotypes('b', 'b'), (std::vector<std::string>{"BB", "Bb", "bb"}));
  // One lower-case letter per gene, whatever the case of the gene: Aa and BB give "ab".
  EXPECT_EQ(fig_gene_letters(GenotypeInput{"p", "AaBB", {"Aa", "BB"}}), "ab");
  const std::vector<std::string> genes{"aA", "Bb"};
  // Gene index 1 (Bb) is replaced by bb and the genes are joined again, keeping aA as written.
  EXPECT_EQ(fig_genotype_with_gene(genes, 1, "bb"), "aAbb");
}

// Two inputs sharing genes a and b yield two figures: bars for p2, then the 3 x 3 grid over the
// first gene of p1 and p2.
TEST(FigureGenotypes, BarsAndGrid) {
  FixtureReset reset;
  const InputList in = {{"p1", InputValue::text("AaBb")}, {"p2", InputValue::text("aaBB")}};
  FigureContext ctx = kind_context("cross", in);
  KindBudget b("cross");
  auto bodies = fig_genotypes(b.budget, ctx);
  ASSERT_EQ(bodies.size(), 2u);
  // The count matches one solve per bar or cell other than the genotypes already entered. Bars: 6
  // genotypes minus p2's own aa and BB gives 4. Grid: 9 cells minus the cell at p1 = Aa, p2 = aa
  // gives 8.
  EXPECT_EQ(b.budget.solves, 4u + 8u);
  // The bars of the last input: AA Aa aa BB Bb bb, aa and BB its own.
  const FigureBody& bars = bodies[0];
  EXPECT_EQ(bars.title, "Dominant count for each genotype of each gene of p2");
  // y = capitals(p1) + 2 capitals(p2) + 0.5 = 2 + 4 + 0.5.
  EXPECT_EQ(bars.caption, "Each bar: dominant count with one gene of p2 changed to the genotype under it, every other "
                          "gene and input as you entered them. Highlighted: your p2 = aaBB, which gives y = 6.5.");
  // checked_figure parses the body and checks it against the title and caption; texts_of then
  // collects the axis texts of class qorp-t.
  SvgNode root = checked_figure(bars.body, bars.title, bars.caption);
  std::vector<std::string> labels = texts_of(root, "qorp-t");
  for (const char* t : {"AA", "Aa", "aa", "BB", "Bb", "bb"})
    EXPECT_NE(std::find(labels.begin(), labels.end(), t), labels.end()) << t;
  // The grid over the first genes.
  const FigureBody& grid = bodies[1];
  EXPECT_EQ(grid.title, "Dominant count for every genotype of the first gene of p1 and p2");
  EXPECT_EQ(grid.caption, "Each cell: dominant count with the first gene of p1 (row) and of p2 (column) as labelled, "
                          "every other gene and input as you entered them (your p1 = AaBb, p2 = aaBB; y = 6.5).");
  checked_figure(grid.body, grid.title, grid.caption);
}

// Each case sets the solves left and expects no figure, or the bars only. Gene letters that differ
// (b against c) or an input that is not a genotype give nothing and spend no solve.
TEST(FigureGenotypes, NoFigures) {
  FixtureReset reset;
  struct Case {
    const char* name;
    InputList inputs;
    std::uint64_t left;
    std::size_t figures;
    std::uint64_t solves;
  };
  // With three genes the bars need 9 - 3 = 6 solves, so 5 left gives nothing. 7 left gives the
  // bars, and the one solve left is too few for the grid.
  const std::vector<Case> cases = {
      {"other genes", {{"p1", InputValue::text("AaBb")}, {"p2", InputValue::text("AaCc")}}, 400, 0, 0},
      {"one genotype", {{"p1", InputValue::text("AaBb")}, {"p2", InputValue::text("xyz")}}, 400, 0, 0},
      {"5 left, 3 genes",
       {{"p1", InputValue::text("AaBbCc")}, {"p2", InputValue::text("aaBBcc")}},
       5, 0, 0},
      {"7 left: bars only", {{"p1", InputValue::text("AaBbCc")}, {"p2", InputValue::text("aaBBcc")}}, 7, 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FigureContext ctx = kind_context("cross", c.inputs);
    KindBudget b("cross", c.left);
    EXPECT_EQ(fig_genotypes(b.budget, ctx).size(), c.figures);
    EXPECT_EQ(b.budget.solves, c.solves);
  }
}
