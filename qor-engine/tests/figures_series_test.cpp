// Number series: the x-y figure (stems, dots, legend, texts), the entry figure (bars or a line,
// entry labels, alike series) and what counts as a series.
#include <gtest/gtest.h>

#include <algorithm>

#include "figures/kinds.h"
#include "support/figure_kinds.h"
#include "support/figure_support.h"

namespace {

// Wraps each value as a JSON number in an array.
Json list_of(const std::vector<double>& xs) {
  Json a = Json::array();
  for (double x : xs) a.push(kind_num(x));
  return a;
}

// n values: start, start + step, ..., start + (n − 1)·step.
std::vector<double> ramp(std::size_t n, double start, double step) {
  std::vector<double> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(start + step * static_cast<double>(i));
  return out;
}

// Counts elements with the class whose tag is element; the bool adds 0 or 1.
std::size_t count_named(const SvgNode& root, const char* cls, const char* element) {
  std::size_t n = 0;
  for (const SvgNode* e : root.with_class(cls)) n += e->name == element;
  return n;
}

}  // namespace

TEST(FigureSeries, XyFigure) {
  FigureContext ctx;
  // depth rises strictly and becomes the x axis, with temperature on y; the title uses
  // temperature's label.
  ctx.outputs = {kind_out("depth", list_of({0, 10, 20, 30}), "m", "Depth"),
                 kind_out("temperature", list_of({15.2, 12.1, 9.8, 8.5}), "K", "Water temperature")};
  auto body = fig_series(ctx);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->title, "Water temperature against depth");
  EXPECT_EQ(body->caption, "The computed temperature plotted against depth (4 points, from your inputs).");
  SvgNode root = checked_figure(body->body, body->title, body->caption);
  // Four points, each a dot of radius 3.5.
  EXPECT_EQ(count_named(root, "qorp-d", "circle"), 4u);
  EXPECT_EQ(root.with_class("qorp-d")[0]->attr("r"), "3.5");
  // Stems and grid lines share qorp-g. One grid line per tick text leaves 4 stems, one per point.
  EXPECT_EQ(count_named(root, "qorp-g", "line"), 4u + root.with_class("qorp-t").size());  // stems and grid lines
  // A single y series draws no legend.
  EXPECT_TRUE(texts_of(root, "qorp-lt").empty());
  // 250 points: dots for the first 200, no stems.
  ctx.outputs = {kind_out("x", list_of(ramp(250, 0, 1))), kind_out("y", list_of(ramp(250, 0.5, 0.25)))};
  root = checked_figure(fig_series(ctx)->body);
  EXPECT_EQ(count_named(root, "qorp-d", "circle"), 200u);
  // Here every qorp-g line is a grid line.
  EXPECT_EQ(count_named(root, "qorp-g", "line"), root.with_class("qorp-t").size());
  // Three y series: a legend of three, the y label "Value".
  ctx.outputs = {kind_out("x", list_of({1, 2, 3, 4})), kind_out("a", list_of({0.5, 1, 2, 3})),
                 kind_out("b", list_of({1.5, 1, 2, 3})), kind_out("c", list_of({2.5, 1, 2, 3}))};
  body = fig_series(ctx);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->title, "Value against X");  // a one-letter symbol keeps its case
  root = checked_figure(body->body);
  EXPECT_EQ(texts_of(root, "qorp-lt"), (std::vector<std::string>{"c", "b", "a"}));  // the last rightmost
  // Each series has its own class, each found on one element.
  for (const char* cls : {"qorp-b", "qorp-b2", "qorp-b3"}) EXPECT_EQ(root.with_class(cls).size(), 1u) << cls;
}

TEST(FigureSeries, EntryFigures) {
  struct Case {
    const char* name;
    std::vector<FigureOutput> outputs;
    std::optional<std::string> title;
    std::optional<std::string> caption;
  };
  std::vector<double> twelve = ramp(12, 1.5, 1);
  // A repeated depth value keeps depth off the x axis, so its entries are listed instead. T_min
  // and T_max with one unit are shown together, T_min first, while a with speed stays alone. Four
  // alike series show three, and twelve entries list eight and an ellipsis. A one-element list and
  // a list holding a string give no figure.
  const std::vector<Case> cases = {
      {"depth not rising",
       {kind_out("depth", list_of({0, 10, 10, 30}), "m", "Depth"),
        kind_out("temperature", list_of({15.2, 12.1, 9.8, 8.5}), "K")},
       "The computed depth",
       "Every entry of depth as computed for your inputs (4 entries: 0, 10, 10, 30)."},
      {"whole y candidate",
       {kind_out("x", list_of({1, 2, 3, 4})), kind_out("counts", list_of({3, 5, 8, 13}))},
       std::nullopt,
       "Every entry of x as computed for your inputs (4 entries: 1, 2, 3, 4)."},
      {"T_min and T_max",
       {kind_out("T_min", list_of({1.5, 2.5}), "K"), kind_out("T_max", list_of({3.5, 4.5}), "K")},
       "The computed T_min, T_max",
       "Every entry of T_min, T_max as computed for your inputs (2 entries, T_min first: 1.5, 2.5)."},
      {"a and speed",
       {kind_out("a", list_of({1, 2}), "m/s"), kind_out("speed", list_of({3, 4}), "m/s")},
       std::nullopt,
       "Every entry of a as computed for your inputs (2 entries: 1, 2)."},
      {"four alike",
       {kind_out("a", list_of({1, 2})), kind_out("b", list_of({1, 2})), kind_out("c", list_of({1, 2})),
        kind_out("d", list_of({1, 2}))},
       "The computed a, b, c",
       std::nullopt},
      {"twelve values",
       {kind_out("v", list_of(twelve))},
       std::nullopt,
       "Every entry of v as computed for your inputs (12 entries: 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, ...)."},
      {"one element and a string", {kind_out("v", kind_json("[1]")), kind_out("w", kind_json("[1, \"2\"]"))}, std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FigureContext ctx;
    ctx.outputs = c.outputs;
    auto body = fig_series(ctx);
    // No title and no caption expected means no figure.
    if (!c.title && !c.caption) {
      EXPECT_FALSE(body);
      continue;
    }
    ASSERT_TRUE(body);
    if (c.title) {
      EXPECT_EQ(body->title, *c.title);
    }
    if (c.caption) {
      EXPECT_EQ(body->caption, *c.caption);
    }
    checked_figure(body->body, body->title, body->caption);
  }
}

TEST(FigureSeries, BarsOrLine) {
  FigureContext ctx;
  // 40 entries: bars labelled by a list of 40 strings cut to 10 characters.
  Json names = Json::array();
  for (int i = 0; i < 40; ++i) names.push(Json::string("level number " + std::to_string(i)));
  // The list of 40 strings serves as the labels of the 40 entries.
  ctx.outputs = {kind_out("v", list_of(ramp(40, 1, 1))), kind_out("names", names)};
  auto body = fig_series(ctx);
  ASSERT_TRUE(body);
  SvgNode root = checked_figure(body->body);
  auto texts = texts_of(root, "qorp-t");
  // The chart cuts the labels again to its slot width; they come from the names, not the entry numbers.
  ASSERT_FALSE(texts.empty());
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return t.starts_with("le"); }));
  // No path, so the entries are drawn as bars.
  EXPECT_TRUE(root.named("path").empty());
  // 41 entries: a line chart with dots.
  ctx.outputs = {kind_out("v", list_of(ramp(41, 1, 1)))};
  body = fig_series(ctx);
  ASSERT_TRUE(body);
  root = checked_figure(body->body);
  EXPECT_FALSE(root.named("path").empty());
  EXPECT_EQ(count_named(root, "qorp-d", "circle"), 41u);
}

TEST(FigureSeries, FixtureProfile) {
  FixtureReset reset;
  // The fixture's profile procedure with no inputs yields depth, temperature, T_min and T_max; the
  // caption names all three y series.
  FigureContext ctx = kind_context("profile", {});
  auto body = fig_series(ctx);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->caption, "The computed temperature and T_min and T_max plotted against depth (4 points, from your "
                           "inputs).");
  checked_figure(body->body, body->title, body->caption);
  // With flat set, depth no longer rises (0, 10, 10, 30 as in the case above), so the entry figure
  // is chosen.
  ctx = kind_context("profile", {{"flat", InputValue::boolean(true)}});
  body = fig_series(ctx);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->caption, "Every entry of depth as computed for your inputs (4 entries: 0, 10, 10, 30).");
}
