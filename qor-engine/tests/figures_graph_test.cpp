// The network graph: edges from an input or from computed outputs, the limits, the ellipse and
// the given coordinates, filled, ringed and per-node values, the weights and the texts.
#include <gtest/gtest.h>

#include "figures/kinds.h"
#include "support/figure_kinds.h"
#include "support/figure_support.h"

namespace {

// A context with an "edges" input holding the text and the outputs given.
FigureContext edges_context(std::string edges, std::vector<FigureOutput> outputs = {}) {
  // The view of kind "edges" on "links" marks that input as the edge list; the outputs stand for
  // what the engine computed.
  FigureContext ctx;
  ctx.views = {kind_view("links", "edges")};
  ctx.inputs = {{"links", InputValue::text(std::move(edges))}};
  ctx.outputs = std::move(outputs);
  return ctx;
}

// Builds edges n0-n1, n1-n2, and so on. Node numbers wrap at nodes, so more edges than nodes
// revisit nodes. chain(3, true, 2) gives "n0-n1 1, n1-n0 2, n0-n1 3". With the default 1000,
// chain(32, false) names 33 distinct nodes.
std::string chain(std::size_t edges, bool weights, std::size_t nodes = 1000) {
  std::string out;
  for (std::size_t i = 0; i < edges; ++i) {
    if (i) out += ", ";
    out += "n" + std::to_string(i % nodes) + "-n" + std::to_string((i + 1) % nodes);
    if (weights) out += " " + std::to_string(i + 1);
  }
  return out;
}

// Circle centres of classes qorp-d first, then qorp-d4, read as numbers so results compare as
// pairs.
std::vector<std::pair<double, double>> node_points(const SvgNode& root) {
  std::vector<std::pair<double, double>> out;
  for (const char* cls : {"qorp-d", "qorp-d4"})
    for (const SvgNode* n : root.with_class(cls))
      if (n->name == "circle") out.emplace_back(kind_attr(n, "cx"), kind_attr(n, "cy"));
  return out;
}

}  // namespace

// A self-loop A-A is one node and one edge, drawn at (300, 56).
TEST(FigureGraph, LayoutAndLimits) {
  {
    auto body = fig_graph(edges_context("A-A"));
    ASSERT_TRUE(body);
    EXPECT_EQ(body->title, "The network of links (1 nodes, 1 edges)");
    SvgNode root = checked_figure(body->body);
    EXPECT_EQ(node_points(root), (std::vector<std::pair<double, double>>{{300.0, 56.0}}));
  }
  {
    auto body = fig_graph(edges_context("A-B, B-C"));
    ASSERT_TRUE(body);
    SvgNode root = checked_figure(body->body);
    auto circles = root.named("circle");
    ASSERT_EQ(circles.size(), 3u);
    // Three nodes on the ellipse: the first at the top, the next two mirrored about x = 300.
    const std::vector<std::pair<std::string, std::string>> expected = {{"300.0", "56.0"}, {"418.0", "219.5"},
                                                                       {"182.0", "219.5"}};
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(circles[i]->attr("cx"), expected[i].first);
      EXPECT_EQ(circles[i]->attr("cy"), expected[i].second);
    }
    EXPECT_EQ(body->caption, "The 2 edges as given, drawn with the nodes on a circle.");
  }
  struct Case {
    const char* name;
    std::string edges;
    std::optional<std::string> radius;
  };
  // 16 nodes draw with radius 13 and 17 with 9. 33 nodes give no figure. 60 edges over 30 nodes
  // still draw, and a 61st edge gives no figure.
  const std::vector<Case> cases = {
      {"16 nodes", chain(16, false, 16), "13"},
      {"17 nodes", chain(17, false, 17), "9"},
      {"33 nodes", chain(32, false), std::nullopt},
      {"60 edges", chain(60, false, 30), "9"},
      {"61 edges", chain(61, false, 30), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto body = fig_graph(edges_context(c.edges));
    ASSERT_EQ(body.has_value(), c.radius.has_value());
    if (!body) continue;
    SvgNode root = checked_figure(body->body);
    // Compared as optional strings: r is the attribute of the first qorp-d4 circle.
    EXPECT_EQ(root.with_class("qorp-d4")[0]->attr("r"), c.radius);
  }
}

// With 30 weighted edges over 20 nodes each weight is written (class qorp-vt). At 31 none is, and
// the caption drops its weights phrase.
TEST(FigureGraph, WeightsAndTheirCaption) {
  for (std::size_t edges : {30u, 31u}) {
    SCOPED_TRACE(edges);
    auto body = fig_graph(edges_context(chain(edges, true, 20)));
    ASSERT_TRUE(body);
    SvgNode root = checked_figure(body->body);
    auto weights = root.with_class("qorp-vt");
    EXPECT_EQ(weights.size(), edges == 30 ? 30u : 0u);
    // The caption mentions weights only where they are written.
    EXPECT_EQ(body->caption.find("(weights written on them)") != std::string::npos, edges == 30);
  }
  auto body = fig_graph(edges_context("A-B 2.5"));
  ASSERT_TRUE(body);
  SvgNode root = checked_figure(body->body);
  auto w = root.with_class("qorp-vt");
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0]->text, "2.5");
  // Midpoint of (300, 56) and (300, 274), moved 4 right and 4 up.
  EXPECT_EQ(w[0]->attr("x"), "304.0");
  EXPECT_EQ(w[0]->attr("y"), "161.0");
  EXPECT_EQ(body->caption, "The 1 edges as given (weights written on them), drawn with the nodes on a circle.");
}

// With no edges input, the edges come from an output such as path_edges or edges, as a list of
// two-entry pairs. Beyond 60 pairs the first 60 are drawn. Two candidate outputs, a malformed
// element or no output with a fitting name give no figure.
TEST(FigureGraph, EdgesFromOutputs) {
  struct Case {
    const char* name;
    std::vector<FigureOutput> outputs;
    std::optional<std::size_t> edges;
  };
  // JSON pairs [i % 20, (i + 1) % 20], starting [[0,1],[1,2],...; the list wraps at 20 nodes.
  std::string sixty_one = "[";
  for (int i = 0; i < 61; ++i) sixty_one += (i ? ",[" : "[") + std::to_string(i % 20) + "," + std::to_string((i + 1) % 20) + "]";
  sixty_one += "]";
  std::string forty = "[";
  for (int i = 0; i < 40; ++i) forty += (i ? ",[" : "[") + std::to_string(i % 20) + "," + std::to_string((i + 1) % 20) + "]";
  forty += "]";
  const std::vector<Case> cases = {
      {"path_edges", {kind_out("path_edges", kind_json("[[1, 2], [2, 3]]"))}, 2},
      {"61 pairs: the first 60", {kind_out("edges", kind_json(sixty_one))}, 60},
      {"two outputs of 40", {kind_out("edges", kind_json(forty)), kind_out("more_edges", kind_json(forty))}, std::nullopt},
      {"a one-entry element", {kind_out("edges", kind_json("[[1, 2], [3]]"))}, std::nullopt},
      {"a string element", {kind_out("edges", kind_json("[[1, 2], \"3-4\"]"))}, std::nullopt},
      {"no output named for edges", {kind_out("links", kind_json("[[1, 2]]"))}, std::nullopt},
      {"no outputs", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FigureContext ctx;
    ctx.outputs = c.outputs;
    auto body = fig_graph(ctx);
    ASSERT_EQ(body.has_value(), c.edges.has_value());
    if (!body) continue;
    SvgNode root = checked_figure(body->body);
    // Each drawn edge is one element of class qorp-k.
    EXPECT_EQ(root.with_class("qorp-k").size(), *c.edges);
  }
  FigureContext ctx;
  ctx.outputs = {kind_out("path_edges", kind_json("[[1, 2], [2, 3]]"))};
  auto body = fig_graph(ctx);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->title, "The computed path_edges as a graph");
  SvgNode root = checked_figure(body->body);
  // Node labels (class qorp-bt) come out in first-appearance order.
  EXPECT_EQ(texts_of(root, "qorp-bt"), (std::vector<std::string>{"1", "2", "3"}));
}

// A "matrix" input places node k at row k when every node is named by a row number; the caption
// then says "at the given coordinates".
TEST(FigureGraph, CoordinatesAndLabels) {
  FigureContext ctx = edges_context("0-1, 1-2");
  ctx.views.push_back(kind_view("pos", "matrix"));
  ctx.inputs.emplace_back("pos", json_to_input(kind_json("[[0, 0], [4, 0], [4, 3]]")));
  auto body = fig_graph(ctx);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->caption, "The 2 edges as given, drawn at the given coordinates.");
  // Every node at one point: the centre of the box.
  ctx.inputs[1].second = json_to_input(kind_json("[[1, 1], [1, 1], [1, 1]]"));
  body = fig_graph(ctx);
  ASSERT_TRUE(body);
  SvgNode root = checked_figure(body->body);
  for (const auto& p : node_points(root)) EXPECT_EQ(p, (std::pair<double, double>{300.0, 161.0}));
  // A node named 3 (no such row) or a letter keeps the ellipse.
  for (const char* edges : {"0-3", "0-x"}) {
    SCOPED_TRACE(edges);
    // inputs[0] is "links". Node 3 has no row and x is no row number, so the layout falls back to
    // the ellipse.
    ctx.inputs[0].second = InputValue::text(edges);
    body = fig_graph(ctx);
    ASSERT_TRUE(body);
    EXPECT_NE(body->caption.find("on a circle"), std::string::npos);
  }
  // A long node name is cut to its first letter and "...", while a short one such as B stays
  // whole.
  body = fig_graph(edges_context("longname-B"));
  ASSERT_TRUE(body);
  EXPECT_EQ(texts_of(checked_figure(body->body), "qorp-bt"), (std::vector<std::string>{"l...", "B"}));
}

// Each case checks the caption sentences after the first. Filled comes from an output that names
// some but not all nodes; an output named answer fills nothing. Ringed comes from text or number
// inputs whose every word is a node. Under each node comes from a per-node numeric output.
TEST(FigureGraph, FilledRingedAndValues) {
  struct Case {
    const char* name;
    std::string edges;
    std::vector<FigureOutput> outputs;
    std::vector<std::pair<std::string, std::string>> inputs;  // text inputs ("text" or "number")
    std::string caption_tail;
  };
  const std::vector<Case> cases = {
      {"nearest node", "A-B, B-C", {kind_out("nearest_node", Json::string("B"))}, {}, " Filled: nodes named by the answer (B)."},
      {"an answer that names no answer", "A-B, B-C", {kind_out("answer", Json::string("B"))}, {}, ""},
      {"a list naming two", "A-B, B-C", {kind_out("route", kind_json("[\"A\", \"C\"]"))}, {}, " Filled: nodes named by the answer (A, C)."},
      {"a list naming all", "A-B, B-C", {kind_out("route", kind_json("[\"A\", \"B\", \"C\"]"))}, {}, ""},
      {"per-node values", "A-B, B-C", {kind_out("load", kind_json("[0.5, 1.25, 2]"))}, {}, " Under each node: its load."},
      {"numbers naming the nodes", "1-2, 2-3", {kind_out("load", kind_json("[1, 2, 3]"))}, {}, ""},
      {"text naming two", "A-B, B-C, C-D", {}, {{"text", "A; C"}}, " Ringed: nodes named in the inputs (A, C)."},
      {"text naming a stranger", "A-B, B-C, C-D", {}, {{"text", "A Z"}}, ""},
      // Each word trimmed of White_Space, as the engine trims the edges' node names; U+200B is none.
      {"text naming two amid Unicode white space",
       "A-B, B-C, C-D",
       {},
       {{"text", "\u3000A,\u00a0C\u2029"}},
       " Ringed: nodes named in the inputs (A, C)."},
      {"text naming one behind a zero-width space", "A-B, B-C, C-D", {}, {{"text", "A;\u200bC"}}, ""},
      {"number naming a node", "A-B", {}, {{"number", "B"}}, " Ringed: nodes named in the inputs (B)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FigureContext ctx = edges_context(c.edges, c.outputs);
    for (std::size_t i = 0; i < c.inputs.size(); ++i) {
      // Extra inputs are named in0, in1 and so on, each with a view of the kind given in the case.
      const std::string name = "in" + std::to_string(i);
      ctx.views.push_back(kind_view(name, c.inputs[i].first));
      ctx.inputs.emplace_back(name, InputValue::text(c.inputs[i].second));
    }
    auto body = fig_graph(ctx);
    ASSERT_TRUE(body);
    // The head runs through the first '.', the sentence on edges and layout; the tail keeps its
    // leading space.
    const std::string head = body->caption.substr(0, body->caption.find('.') + 1);
    EXPECT_EQ(body->caption.substr(head.size()), c.caption_tail);
    SvgNode root = checked_figure(body->body);
    if (std::string(c.name) == "per-node values") {
      EXPECT_EQ(texts_of(root, "qorp-vt"), (std::vector<std::string>{"0.5", "1.25", "2"}));
    }
  }
}

// The fixture's network kind supplies outputs for the answer (B) and a per-node load, and the
// start input rings A. "pos" has 2 rows for 3 nodes, so the ellipse is kept.
TEST(FigureGraph, FixtureNetwork) {
  FixtureReset reset;
  const InputList in = {{"links", InputValue::text("A-B 1, B-C 2, C-A 3")},
                        {"start", InputValue::text("A")},
                        {"pos", json_to_input(kind_json("[[0, 0], [1, 0]]"))}};
  FigureContext ctx = kind_context("network", in);
  auto body = fig_graph(ctx);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->title, "The network of links (3 nodes, 3 edges)");
  EXPECT_EQ(body->caption, "The 3 edges as given (weights written on them), drawn with the nodes on a circle. "
                           "Filled: nodes named by the answer (B). Ringed: nodes named in the inputs (A). "
                           "Under each node: its load.");
  checked_figure(body->body, body->title, body->caption);
  // Without links: the computed path [[1, 2], [2, 3]].
  FigureContext computed = kind_context("network", {});
  // With no inputs the graph comes from the fixture's computed path_edges, [[1, 2], [2, 3]].
  body = fig_graph(computed);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->title, "The computed path_edges as a graph");
  EXPECT_EQ(body->caption, "The 2 edges as given, drawn with the nodes on a circle. Filled: nodes named by the answer "
                           "(2). Under each node: its load.");
}

// The graph's nodes at given coordinates stand where the points of the same matrix stand: the two
// kinds draw in one frame.
TEST(FigureGraph, CoordinatesInTheFrameOfThePoints) {
  // The matrices cover plain, mixed-sign and tiny values and a column with no spread; each must
  // give the same three centres in both figures.
  for (const char* matrix :
       {"[[0, 0], [4, 0], [4, 3]]", "[[-2, 7], [0.5, 0.25], [1e-6, -3]]", "[[0, 0], [0, 0], [0, 1]]"}) {
    SCOPED_TRACE(matrix);
    FigureContext graph = edges_context("0-1, 1-2");
    graph.views.push_back(kind_view("pos", "matrix"));
    graph.inputs.emplace_back("pos", json_to_input(kind_json(matrix)));
    FigureContext points;
    points.views = {kind_view("X", "matrix")};
    points.inputs = {{"X", json_to_input(kind_json(matrix))}};
    auto nodes = fig_graph(graph);
    auto dots = fig_points(points);
    ASSERT_TRUE(nodes && dots);
    const auto at = node_points(checked_figure(nodes->body));
    EXPECT_EQ(at.size(), 3u);
    EXPECT_EQ(at, node_points(checked_figure(dots->body)));
  }
}

// Coordinates spread beyond the doubles cannot be placed: those nodes and edges are left out and
// the document stays sound.
TEST(FigureGraph, CoordinatesBeyondTheDoubles) {
  FigureContext ctx = edges_context("0-1, 1-2");
  ctx.views.push_back(kind_view("pos", "matrix"));
  // Coordinates near the double limit, whose differences overflow.
  ctx.inputs.emplace_back("pos", json_to_input(kind_json("[[1e308, 0], [-1e308, 0], [0, 1e308]]")));
  auto body = fig_graph(ctx);
  ASSERT_TRUE(body);
  // The caption still reports given coordinates, and checked_figure confirms the body parses and
  // matches its texts.
  EXPECT_EQ(body->caption, "The 2 edges as given, drawn at the given coordinates.");
  checked_figure(body->body, body->title, body->caption);
}
