// Points and vectors: the point-set view (labels and their colours, squares, stars, the line
// w.x + b = 0 and its caption), the vector view (units, zero answers, at most five arrows) and the
// cases that give no figure.
#include <gtest/gtest.h>

#include "figures/kinds.h"
#include "support/figure_kinds.h"
#include "support/figure_support.h"

namespace {

// n rows [i, i % 7], so the second column repeats with period 7.
Json rows_json(std::size_t n) {
  Json m = Json::array();
  for (std::size_t i = 0; i < n; ++i) {
    Json r = Json::array();
    r.push(kind_num(static_cast<double>(i)));
    r.push(kind_num(static_cast<double>(i % 7)));
    m.push(std::move(r));
  }
  return m;
}

// A matrix input X under a "matrix" view, its entries counting 0, 1, 2, ... row by row.
FigureContext point_context(std::size_t rows, std::size_t columns = 2) {
  FigureContext ctx;
  ctx.views = {kind_view("X", "matrix")};
  Json m = Json::array();
  for (std::size_t i = 0; i < rows; ++i) {
    Json r = Json::array();
    for (std::size_t j = 0; j < columns; ++j) r.push(kind_num(static_cast<double>(i * columns + j)));
    m.push(std::move(r));
  }
  ctx.inputs = {{"X", json_to_input(m)}};
  return ctx;
}

// Adds the view and the input under one name, keeping the two lists in step.
void add_input(FigureContext& ctx, std::string name, std::string type, InputValue value, std::string unit = "") {
  ctx.views.push_back(kind_view(name, std::move(type), std::move(unit)));
  ctx.inputs.emplace_back(std::move(name), std::move(value));
}

// Counts only circles of the class, leaving out other elements that share it.
std::size_t circles(const SvgNode& root, const char* cls) {
  std::size_t n = 0;
  for (const SvgNode* e : root.with_class(cls)) n += e->name == "circle";
  return n;
}

// 17 significant digits, so each double reads back from the JSON text unchanged.
InputValue vec(double x, double y) { return json_to_input(kind_json("[" + fmt_sig(x, 17) + ", " + fmt_sig(y, 17) + "]")); }

}  // namespace

TEST(FigurePoints, PointSets) {
  struct Case {
    const char* name;
    FigureContext ctx;
    bool figure;
  };
  // Point sets need 3 to 400 rows of two columns; below or above, or with three columns, and with
  // no vectors either, no figure is made.
  std::vector<Case> cases = {
      {"2 rows: no point set, no vectors", point_context(2), false},
      {"3 rows", point_context(3), true},
      {"400 rows", point_context(400), true},
      {"401 rows", point_context(401), false},
      {"3 columns", point_context(5, 3), false},
  };
  FigureContext with_edges = point_context(3);
  add_input(with_edges, "links", "edges", InputValue::text("A-B"));
  // An edges input among the inputs also means no point figure.
  cases.push_back({"an edges input", with_edges, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto body = fig_points(c.ctx);
    ASSERT_EQ(body.has_value(), c.figure);
    if (body) checked_figure(body->body, body->title, body->caption);
  }
}

TEST(FigurePoints, LabelsSquaresStarsAndLine) {
  FigureContext ctx = point_context(5);
  ctx.outputs = {kind_out("cls", kind_json("[\"p\", \"q\", \"p\", \"q\", \"q\"]"))};
  auto body = fig_points(ctx);
  ASSERT_TRUE(body);
  SvgNode root = checked_figure(body->body);
  // The two rows labelled p and the three labelled q are drawn in different classes.
  EXPECT_EQ(circles(root, "qorp-d"), 2u);
  EXPECT_EQ(circles(root, "qorp-d2"), 3u);
  EXPECT_EQ(texts_of(root, "qorp-lt"), (std::vector<std::string>{"cls q", "cls p"}));  // the last rightmost
  EXPECT_EQ(body->caption, "The 5 rows of X as points (first column across, second up), coloured by cls.");
  // Five distinct labels: no legend, the fifth colour repeats the first.
  ctx.outputs = {kind_out("cls", kind_json("[1, 2, 3, 4, 5]"))};
  root = checked_figure(fig_points(ctx)->body);
  EXPECT_TRUE(texts_of(root, "qorp-lt").empty());
  EXPECT_EQ(circles(root, "qorp-d"), 2u);
  // Squares from a second matrix input: 20 rows draw, 21 do not.
  for (std::size_t n : {20u, 21u}) {
    SCOPED_TRACE(n);
    FigureContext sq = point_context(5);
    add_input(sq, "S", "matrix", json_to_input(rows_json(n)));
    auto b = fig_points(sq);
    ASSERT_TRUE(b);
    EXPECT_EQ(checked_figure(b->body).with_class("qorp-k").size(), n == 20 ? 20u : 0u);
    // At 21 rows the squares and their caption sentence are both left out; the figure is still
    // made.
    EXPECT_EQ(b->caption.find(" Squares: S (20 points).") != std::string::npos, n == 20);
  }
  // The line w.x + b = 0 and the caption that describes it only when it is drawn.
  struct Line {
    double w1, w2;
    const char* b;
    bool drawn;
  };
  // "0.5 m", a number then a unit, is read as b; w = (0, 0) and "m 0.5" draw no line.
  for (const Line& l : {Line{1, 1, "0", true}, Line{2, 0, "0.5 m", true}, Line{0, 0, "1", false},
                        Line{1, 1, "m 0.5", false}}) {
    SCOPED_TRACE(l.b);
    FigureContext lc = point_context(4);
    add_input(lc, "w", "vector", vec(l.w1, l.w2));
    add_input(lc, "b", "text", InputValue::text(l.b));
    auto b = fig_points(lc);
    ASSERT_TRUE(b);
    SvgNode r = checked_figure(b->body);
    auto lines = r.with_class("qorp-c4");
    EXPECT_EQ(lines.size(), l.drawn ? 1u : 0u);
    EXPECT_EQ(b->caption.find(" Line: where w.x + b = 0.") != std::string::npos, l.drawn);
    // w = (2, 0) gives 2x + 0.5 = 0, a vertical line, so both ends share x.
    if (l.drawn && l.w2 == 0) {
      EXPECT_EQ(lines[0]->attr("x1"), lines[0]->attr("x2"));
    }
  }
  // Stars: the two-entry vectors other than w.
  FigureContext st = point_context(3);
  add_input(st, "v", "vector", vec(1.5, -2));
  auto b = fig_points(st);
  ASSERT_TRUE(b);
  EXPECT_EQ(checked_figure(b->body).with_class("qorp-m").size(), 1u);
  // The star's coordinates appear in the caption as written by the figure: -2 shows without
  // decimals.
  EXPECT_NE(b->caption.find(" Star: v = (1.5, -2)."), std::string::npos);
}

TEST(FigurePoints, Vectors) {
  FigureContext ctx;
  // No matrix here: only vectors, so the vector view is made, all in metres.
  add_input(ctx, "w", "vector", vec(3, 4), "m");
  ctx.outputs = {kind_out("dir", kind_json("[1, 0]"), "m")};
  auto body = fig_points(ctx);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->title, "The vectors in the plane");
  EXPECT_EQ(body->caption, "Each vector drawn from the origin: w = (3, 4), dir = (1, 0) (answers drawn bold).");
  SvgNode root = checked_figure(body->body);
  EXPECT_EQ(root.with_class("qorp-c4").size(), 1u);
  EXPECT_EQ(root.with_class("qorp-d4").size(), 1u);
  // The input is drawn in one pair of classes and the answer in the next.
  EXPECT_EQ(root.with_class("qorp-c2").size(), 1u);  // the answer is the second vector drawn
  EXPECT_EQ(root.with_class("qorp-d2").size(), 1u);
  struct Case {
    const char* name;
    std::vector<FigureOutput> outputs;
    std::optional<std::string> caption;
  };
  // Only inputs, only a zero answer, or a unit that differs give no figure; a zero answer among
  // others is named in the caption and not drawn.
  const std::vector<Case> cases = {
      {"only input vectors", {}, std::nullopt},
      {"a zero answer among others",
       {kind_out("dir", kind_json("[1, 0]"), "m"), kind_out("zero", kind_json("[0, 0]"), "m")},
       "Each vector drawn from the origin: w = (3, 4), dir = (1, 0) (answers drawn bold). Zero (not drawn): zero."},
      {"only a zero answer", {kind_out("zero", kind_json("[0, 0]"), "m")}, std::nullopt},
      {"a unit that differs", {kind_out("dir", kind_json("[1, 0]"), "m/s")}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ctx.outputs = c.outputs;
    auto b = fig_points(ctx);
    ASSERT_EQ(b.has_value(), c.caption.has_value());
    if (b) {
      EXPECT_EQ(b->caption, *c.caption);
    }
  }
  // Seven vectors: the first five.
  ctx.outputs.clear();
  // Seven answers in metres: the caption lists w and a1 to a4, five vectors, and the rest are left
  // out.
  for (int i = 1; i <= 7; ++i) ctx.outputs.push_back(kind_out("a" + std::to_string(i), kind_json("[" + std::to_string(i) + ", 1]"), "m"));
  body = fig_points(ctx);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->caption, "Each vector drawn from the origin: w = (3, 4), a1 = (1, 1), a2 = (2, 1), a3 = (3, 1), "
                           "a4 = (4, 1) (answers drawn bold).");
}

TEST(FigurePoints, FixtureClassifier) {
  FixtureReset reset;
  const InputList in = {{"X", json_to_input(kind_json("[[0, 0], [1, 2], [3, 1], [-1, -2]]"))},
                        {"w", json_to_input(kind_json("[1, 1]"))},
                        {"b", InputValue::text("-1.5")}};
  // The caption names outputs the classify context adds, labels and support, beside the given
  // inputs.
  FigureContext ctx = kind_context("classify", in);
  auto body = fig_points(ctx);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->title, "The points of X in the plane");
  EXPECT_EQ(body->caption, "The 4 rows of X as points (first column across, second up), coloured by labels. "
                           "Squares: support (2 points). Line: where w.x + b = 0.");
  checked_figure(body->body, body->title, body->caption);
}

// Points spread beyond the doubles (a span of more than 1.8e308) cannot be placed: those elements
// are left out and the document stays sound.
TEST(FigurePoints, CoordinatesBeyondTheDoubles) {
  FigureContext ctx;
  // The rows at ±1e308 span 2e308, more than the doubles hold; the square and the vector share
  // that spread.
  add_input(ctx, "X", "matrix", json_to_input(kind_json("[[1e308, 1e308], [-1e308, -1e308], [3, 1]]")));
  add_input(ctx, "S", "matrix", json_to_input(kind_json("[[1e308, -1e308]]")));
  add_input(ctx, "v", "vector", vec(1e308, -1e308));
  auto body = fig_points(ctx);
  ASSERT_TRUE(body);
  checked_figure(body->body, body->title, body->caption);
  FigureContext vectors;
  add_input(vectors, "w", "vector", vec(1e308, -1e308));
  vectors.outputs = {kind_out("dir", kind_json("[-1e308, 1e308]"))};
  body = fig_points(vectors);
  ASSERT_TRUE(body);
  // Captions still write such coordinates in full at fmt_sig's precision, even when they cannot be
  // drawn.
  EXPECT_EQ(body->caption, "Each vector drawn from the origin: w = (1e+308, -1e+308), dir = (-1e+308, 1e+308) "
                           "(answers drawn bold).");
  checked_figure(body->body, body->title, body->caption);
}
