// The written texts' formula notation, the plain runs made from a tree and the source's blocks, with their faults.
#include <gtest/gtest.h>

#include "texts.h"

namespace {

// Parses a formula and renders the resulting "g" row as JSON text, or "error: " plus the parser's
// reason, so one string comparison checks both a good tree and a fault.
std::string tree(std::string_view formula) {
  DocgenMath m = docgen_math(formula);
  return m.row ? json_write(*m.row) : "error: " + m.error;
}

// Parses a formula and flattens the tree through docgen_eq into its plain runs as JSON; a parse
// fault gives the same "error: " string as tree.
std::string runs(std::string_view formula) {
  DocgenMath m = docgen_math(formula);
  return m.row ? json_write(docgen_eq(*m.row)) : "error: " + m.error;
}

}  // namespace

TEST(DocgenMath, EachTokenGivesItsNode) {
  struct Case {
    const char* formula;
    const char* tree;
  };
  // Some cases show less obvious shapes: "2.049T" splits into a number and an identifier without a
  // blank, "x^2_i" still stores the subscript before the superscript in "^_", "\sum x" has null
  // limits, and "{}^{40}" uses an empty group as the base.
  const Case cases[] = {
      {"", R"j(["g",[]])j"},
      {"RH", R"j(["g",[["i","RH"]]])j"},
      {"T RH", R"j(["g",[["i","T"],["i","RH"]]])j"},
      {"2.049T", R"j(["g",[["n","2.049"],["i","T"]]])j"},
      {"θ = T", R"j(["g",[["i","θ"],["o","="],["i","T"]]])j"},
      {"a - b <= c >= d", R"j(["g",[["i","a"],["o","−"],["i","b"],["o","≤"],["i","c"],["o","≥"],["i","d"]]])j"},
      {"x, y", R"j(["g",[["i","x"],["p",","],["i","y"]]])j"},
      {"T_d", R"j(["g",[["_",["i","T"],["i","d"]]]])j"},
      {"T^2", R"j(["g",[["^",["i","T"],["n","2"]]]])j"},
      {"T_{12}", R"j(["g",[["_",["i","T"],["n","12"]]]])j"},
      {"V_{\\r{nmo}}^2", R"j(["g",[["^_",["i","V"],["r","nmo"],["n","2"]]]])j"},
      {"x^2_i", R"j(["g",[["^_",["i","x"],["i","i"],["n","2"]]]])j"},
      {"10^{-5}", R"j(["g",[["^",["n","10"],["g",[["o","−"],["n","5"]]]]]])j"},
      {"\\frac{a}{b c}", R"j(["g",[["f",["i","a"],["g",[["i","b"],["i","c"]]]]]])j"},
      {"\\sqrt{g h}", R"j(["g",[["q",["g",[["i","g"],["i","h"]]]]]])j"},
      {"\\bar{x}_i", R"j(["g",[["_",["a","bar",["i","x"]],["i","i"]]]])j"},
      {"\\left( x \\right)^2", R"j(["g",[["^",["d","(",")",["g",[["i","x"]]]],["n","2"]]]])j"},
      {"\\left. x \\right|", R"j(["g",[["d","","|",["g",[["i","x"]]]]]])j"},
      {"\\sum_{i}^{n} x", R"j(["g",[["L","∑",["i","i"],["i","n"]],["i","x"]]])j"},
      {"\\sum x", R"j(["g",[["L","∑",null,null],["i","x"]]])j"},
      {"\\int_p^{p_r}", R"j(["g",[["L","∫",["i","p"],["_",["i","p"],["i","r"]]]]])j"},
      {"5\\u{K}", R"j(["g",[["n","5"],["s",0.17],["r","K"]]])j"},
      {"a \\, b \\; c \\quad d", R"j(["g",[["i","a"],["s",0.17],["i","b"],["s",0.25],["i","c"],["s",1.0],["i","d"]]])j"},
      {"\\t{(T in °F)}", R"j(["g",[["t","(T in °F)"]]])j"},
      {"\\ln x \\times \\Delta z", R"j(["g",[["r","ln"],["i","x"],["o","×"],["r","Δ"],["i","z"]]])j"},
      {"\\atan(y, x)", R"j(["g",[["r","atan2"],["r","("],["i","y"],["p",","],["i","x"],["r",")"]]])j"},
      {"{}^{40}\\r{Ar}", R"j(["g",[["^",["g",[]],["n","40"]],["r","Ar"]]])j"},
      {"90°", R"j(["g",[["n","90"],["r","°"]]])j"},
  };
  for (const Case& c : cases) {
    // The trace names the formula, so a failing comparison shows which case broke.
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(tree(c.formula), c.tree);
  }
}

TEST(DocgenMath, FaultsSayWhatAndWhere) {
  struct Case {
    const char* formula;
    const char* error;
  };
  // Columns count from 1; a fault found at the end of the input takes the column one past the last
  // character, as "{a" (two characters) reports column 3.
  const Case cases[] = {
      {"\\frac{a}", "error: expected { at column 9"},
      {"{a", "error: missing } at column 3"},
      {"a}", "error: unexpected } at column 2"},
      {"\\left( a", "error: missing \\right at column 9"},
      {"a \\right)", "error: \\right without \\left at column 3"},
      {"\\nope", "error: unknown command \\nope at column 6"},
      {"a ~ b", "error: unknown character ~ at column 4"},
      {"x_", "error: missing script at column 3"},
      {"x_1_2", "error: double script at column 4"},
      {"\\", "error: a lone \\ at column 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(tree(c.formula), c.error);
  }
  // Sixty nested groups go past the parser's depth limit; only the first 25 characters are
  // compared, so the wording after "nested too deeply " is not fixed here.
  std::string deep(60, '{');
  EXPECT_EQ(tree(deep + std::string(60, '}')).substr(0, 25), "error: nested too deeply ");
}

TEST(DocgenEq, RunsAreNeverEmptyAndNeighboursSitApart) {
  struct Case {
    const char* formula;
    const char* runs;
  };
  // Runs keep the formula's spacing: "2 c" inside a fraction becomes "2c"; a fraction of single
  // nodes gives "g/f", one of rows gives "(a + b)/(2c)"; scripts inside a raised script stay
  // inline as "R_d/c_pd"; a lone \quad yields no runs at all.
  const Case cases[] = {
      {"HI = -42.379 + 2.049T", R"j([["HI = -42.379 + 2.049T",0]])j"},
      {"T RH", R"j([["T RH",0]])j"},
      {"T^2 RH^2", R"j([["T",0],["2",1],["RH",0],["2",1]])j"},
      {"V_g = \\frac{g}{f}", R"j([["V",0],["g",2],[" = g/f",0]])j"},
      {"θ = T \\left( \\frac{p_0}{p} \\right)^{R_d/c_{pd}}", R"j([["θ = T(p",0],["0",2],["/p)",0],["R_d/c_pd",1]])j"},
      {"x = \\frac{a + b}{2 c}", R"j([["x = (a + b)/(2c)",0]])j"},
      {"V = \\sqrt{u^2 + v^2}", R"j([["V = √(u",0],["2",1],[" + v",0],["2",1],[")",0]])j"},
      {"a \\quad - b", R"j([["a - b",0]])j"},
      {"2 \\ln x", R"j([["2 ln x",0]])j"},
      {"90° - a", R"j([["90° - a",0]])j"},
      {"M = \\bar{x}", R"j([["M = mean(x)",0]])j"},
      {"\\sum_{i} x_i", R"j([["∑",0],["i",2],[" x",0],["i",2]])j"},
      {"e^{-z/H}", R"j([["e",0],["-z/H",1]])j"},
      {"\\quad", R"j([])j"},
  };
  // Each case goes through parsing first, so a notation fault here shows as an "error: " string
  // rather than a runs mismatch.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(runs(c.formula), c.runs);
  }
}

TEST(DocgenTexts, ReadsBlocksWithContinuationsAndConditions) {
  // The source covers a comment line, a continuation joined with one space, a "-" condition, a
  // blank line between blocks and a second block with only math.
  DocgenTexts t = docgen_read_texts(
      "# a comment\n"
      "== a_key\n"
      "purpose: One sentence\n"
      "  that goes on.\n"
      "math: x = 1\n"
      "cond: x > 0\n"
      "cond: -\n"
      "short: {out:x}.\n"
      "standard: Long {in:y}.\n"
      "\n"
      "== b_key\n"
      "math: y\n");
  // ASSERT, not EXPECT: on a fault caps may be short, and the indexing below would read past it.
  ASSERT_TRUE(t.ok()) << t.error;
  ASSERT_EQ(t.caps.size(), 2u);
  EXPECT_EQ(t.caps[0].key, "a_key");
  EXPECT_EQ(t.caps[0].purpose, "One sentence that goes on.");
  EXPECT_EQ(json_write(*t.caps[0].math), R"j(["g",[["i","x"],["o","="],["n","1"]]])j");
  ASSERT_EQ(t.caps[0].cond_math.size(), 2u);
  // The "-" condition keeps its place in cond_math as null, so the list still has one entry per
  // cond line.
  EXPECT_TRUE(t.caps[0].cond_math[1].is_null());
  EXPECT_EQ(t.caps[0].short_text, "{out:x}.");
  EXPECT_EQ(t.caps[0].standard, "Long {in:y}.");
  // A block with no cond line leaves has_conditions false, which tells it apart from a block whose
  // conditions are all "-".
  EXPECT_FALSE(t.caps[1].has_conditions);
}

TEST(DocgenTexts, FaultsNameTheirLine) {
  struct Case {
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      {"  lone\n", "line 1: a continuation with nothing to continue"},
      {"purpose: x\n", "line 1: a field before the first block"},
      {"==\n", "line 1: a block without a key"},
      {"== a\n== a\n", "line 2: a second block for a"},
      {"== a\nnothing\n", "line 2: not a field: nothing"},
      {"== a\nwhat: x\n", "line 2: unknown field what"},
      {"== a\nshort: x\nshort: y\n", "line 3: a second short"},
      {"== a\nshort:\n", "line 2: an empty short"},
      {"== a\nmath: x\nmath: y\n", "line 3: a second math"},
      {"== a\n\nmath: \\frac{x}\n", "line 3: math: expected { at column 9"},
      {"== a\ncond: {\n", "line 2: cond: missing } at column 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // Only the error text is compared; whatever blocks were read before the fault are not checked.
    EXPECT_EQ(docgen_read_texts(c.source).error, c.error);
  }
}
