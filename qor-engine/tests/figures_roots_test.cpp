// Complex roots: the roots read, the equal-scale ranges, the unit circle, the labels, and the
// paths traced along a sweep axis on the fixture's quadratic.
#include <gtest/gtest.h>

#include "figures/kinds.h"
#include "figures/plot.h"
#include "support/figure_kinds.h"
#include "support/figure_support.h"

namespace {

// The root markers' pixel positions.
std::vector<std::pair<double, double>> markers(const SvgNode& root) {
  // Collects the centre of every qorp-m element, in document order, as pixel coordinates.
  std::vector<std::pair<double, double>> out;
  for (const SvgNode* n : root.with_class("qorp-m")) out.emplace_back(kind_attr(n, "cx"), kind_attr(n, "cy"));
  return out;
}

// Builds a {"re", "im"} object; 17 significant digits let each double read back exactly.
Json z(double re, double im) { return kind_json("{\"re\": " + fmt_sig(re, 17) + ", \"im\": " + fmt_sig(im, 17) + "}"); }

}  // namespace

TEST(FigureRoots, PlaneAndCircle) {
  FigureContext ctx;
  ctx.outputs = {kind_out("z1", z(0.5, 0.866)), kind_out("z2", z(0.5, -0.866))};
  KindBudget b("quadratic");
  // No sweep axis, so the roots are plotted as read from the outputs.
  auto body = fig_roots(b.budget, ctx, nullptr);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->title, "The roots in the complex plane");
  EXPECT_EQ(body->caption, "Your inputs give z1 = 0.5 + 0.866i, z2 = 0.5 - 0.866i.");
  SvgNode root = checked_figure(body->body, body->title, body->caption);
  // x from -1.50154 to 2.00154, y from -1.00456 to 1.00456.
  const double xl = 0.25 - 408.0 * 0.58 * 1.732 / 234.0, xh = 0.25 + 408.0 * 0.58 * 1.732 / 234.0;
  const double yl = -0.58 * 1.732, yh = 0.58 * 1.732;
  EXPECT_NEAR(xl, -1.50154, 1e-5);
  EXPECT_NEAR(yh, 1.00456, 1e-5);
  auto m = markers(root);
  ASSERT_EQ(m.size(), 2u);
  // Plot pixels are x = 96 + 408·(re − xl)/(xh − xl) and y = 278 − 234·(im − yl)/(yh − yl), with y
  // growing downward. The 0.051 tolerance allows for one-decimal output.
  EXPECT_NEAR(m[0].first, 96 + 408 * (0.5 - xl) / (xh - xl), 0.051);
  EXPECT_NEAR(m[0].second, 278 - 234 * (0.866 - yl) / (yh - yl), 0.051);
  auto labels = root.with_class("qorp-mt");
  ASSERT_EQ(labels.size(), 2u);
  // The second label stands 16 units lower relative to its point than the first.
  EXPECT_NEAR((kind_attr(labels[1], "y") - m[1].second) - (kind_attr(labels[0], "y") - m[0].second), 16, 0.11);
  EXPECT_TRUE(root.with_class("qorp-c4").empty());
  // With a radius: the dashed unit circle about (300, 161), radius 100.9.
  ctx.outputs.push_back(kind_out("rho", kind_num(1), "", "spectral radius"));
  body = fig_roots(b.budget, ctx, nullptr);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->caption, "Your inputs give z1 = 0.5 + 0.866i, z2 = 0.5 - 0.866i. Dashed: the unit circle.");
  root = checked_figure(body->body);
  auto circle = root.with_class("qorp-c4");
  ASSERT_EQ(circle.size(), 1u);
  EXPECT_EQ(circle[0]->attr("cx"), "300.0");
  EXPECT_EQ(circle[0]->attr("cy"), "161.0");
  EXPECT_EQ(circle[0]->attr("r"), "100.9");
}

TEST(FigureRoots, WhatCountsAsARoot) {
  struct Case {
    const char* name;
    std::vector<FigureOutput> outputs;
    std::optional<std::string> caption;
    std::size_t markers;
  };
  // A bare number is no root and yields no figure. An object whose re is a text yields a figure
  // with no marker and nothing listed. Of five roots only the first four are marked and named.
  const std::vector<Case> cases = {
      {"a plain number", {kind_out("x", kind_num(2))}, std::nullopt, 0},
      {"on the real axis", {kind_out("x", z(2, 0))}, "Your inputs give x = 2.", 1},
      {"re as a text", {kind_out("x", kind_json("{\"re\": \"1\", \"im\": 2}"))}, "Your inputs give .", 0},
      {"at the origin", {kind_out("x", z(0, 0))}, "Your inputs give x = 0.", 1},
      {"five roots",
       {kind_out("a", z(1, 1)), kind_out("b", z(2, 1)), kind_out("c", z(3, 1)), kind_out("d", z(4, 1)),
        kind_out("e", z(5, 1))},
       "Your inputs give a = 1 + 1i, b = 2 + 1i, c = 3 + 1i, d = 4 + 1i.", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FigureContext ctx;
    ctx.outputs = c.outputs;
    KindBudget b("quadratic");
    auto body = fig_roots(b.budget, ctx, nullptr);
    // A case expects a figure exactly when it gives a caption.
    ASSERT_EQ(body.has_value(), c.caption.has_value());
    if (!body) continue;
    EXPECT_EQ(body->caption, *c.caption);
    SvgNode root = checked_figure(body->body, body->title, body->caption);
    auto m = markers(root);
    EXPECT_EQ(m.size(), c.markers);
    if (std::string(c.name) == "at the origin") {
      // The origin lands at the middle of the plot area.
      EXPECT_EQ(m[0], (std::pair<double, double>{300.0, 161.0}));
    }
  }
}

TEST(FigureRoots, TracedAlongAnAxis) {
  FixtureReset reset;
  // The coefficients 1, −1, 1, with c the one varied.
  const InputList in = {{"a", InputValue::text("1")}, {"b", InputValue::text("-1")}, {"c", InputValue::text("1")}};
  FigureContext ctx = kind_context("quadratic", in);
  SweepAxis axis;
  axis.input = "c";
  axis.value = 1;
  axis.label = "constant coefficient";
  struct Case {
    std::uint64_t left;
    std::uint64_t solves;
  };
  // The sample counts 2, 5, 30 and 31 (n = 2, 5, 100, 200); 30 values from 0.25 to 1.75 miss the
  // entered 1, which joins them; with 2 left the budget stops the third.
  for (const Case& c : {Case{2, 2}, Case{5, 5}, Case{100, 31}, Case{200, 31}}) {
    SCOPED_TRACE(c.left);
    // left caps the solves; at 100 and 200 the count stays at the 31 the sweep needs.
    KindBudget b("quadratic", c.left);
    auto body = fig_roots(b.budget, ctx, &axis);
    ASSERT_TRUE(body);
    EXPECT_EQ(b.budget.solves, c.solves);
    EXPECT_EQ(body->title, "The roots in the complex plane as c varies");
    EXPECT_NE(body->caption.find(" The lines trace each root as c runs from 0.25 to 1.75 (the other inputs as "
                                 "entered). Dashed: the unit circle."),
              std::string::npos)
        << body->caption;
    SvgNode root = checked_figure(body->body, body->title, body->caption);
    // Two traced paths, one per root, in either line class.
    EXPECT_EQ(root.with_class("qorp-c").size() + root.with_class("qorp-c2").size(), 2u);
  }
  // No solves left: no path, the title and caption still name the axis.
  KindBudget none("quadratic", 1);
  // The one solve allowed is already spent, so the call must use none.
  none.budget.solves = 1;
  auto body = fig_roots(none.budget, ctx, &axis);
  ASSERT_TRUE(body);
  EXPECT_EQ(none.budget.solves, 1u);
  SvgNode root = checked_figure(body->body);
  EXPECT_TRUE(root.with_class("qorp-c").empty());
  EXPECT_NE(body->caption.find("runs from 0.25 to 1.75"), std::string::npos);
}
