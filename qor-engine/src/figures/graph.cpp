// The network graph: the edges of an "edges" input, or the edge lists a capability computed, as
// node circles joined by lines; weights on the lines (up to 30 edges), the nodes the answer names
// filled, the nodes other inputs name ringed, one computed value under each node. Nodes sit on an
// ellipse, or at the coordinates of a two-column matrix input. Nothing is solved.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <numbers>

#include "engine/coerce.h"
#include "engine/engine.h"
#include "figures/driver.h"
#include "figures/kinds.h"
#include "figures/outputs.h"
#include "figures/plot.h"
#include "figures/svg.h"
#include "figures/text.h"
#include "json.h"
#include "num.h"
#include "pack/pack.h"
#include "utf8.h"

namespace {

// The most edges and nodes a graph is drawn with; more give no figure.
constexpr std::size_t MAX_EDGES = 60;
constexpr std::size_t MAX_NODES = 32;
// The most edges whose weights are written on their lines.
constexpr std::size_t MAX_WEIGHTED_EDGES = 30;
// The longest list output read for the nodes the answer names or for one value per node.
constexpr std::size_t MAX_ANSWER_ITEMS = 64;
// The most nodes drawn with large circles; the radii of the large and the small circles.
constexpr std::size_t MAX_LARGE_NODES = 16;
constexpr double LARGE_RADIUS = 13.0;
constexpr double SMALL_RADIUS = 9.0;
// The ellipse the nodes sit on when no coordinates are given: its centre and its radii.
constexpr double RING_CX = 300.0;
constexpr double RING_CY = 165.0;
constexpr double RING_RX = 136.25;
constexpr double RING_RY = 109.0;
// The significant figures of an edge's weight and of a node's value, and the characters of a
// node's name written in its circle.
constexpr int WEIGHT_FIGURES = 4;
constexpr int NODE_VALUE_FIGURES = 3;
constexpr std::size_t NODE_NAME_CHARS = 4;
// An output whose symbol holds one of these words and whose value is a node names that node.
constexpr std::string_view ANSWER_WORDS[] = {"best", "most", "node", "nearest", "farthest"};

struct Edge {
  std::string u, v;
  std::optional<double> weight;
};

// The edges the graph draws, the input or output they come from, and whether that is an input.
struct GraphEdges {
  std::vector<Edge> edges;
  std::string name;
  bool from_input = false;
};

// The nodes in the order the edges name them, each edge's two node indices, found once (the body
// draws from them), and each node's hash beside its name: a linear scan of the at most MAX_NODES
// nodes compares texts only where the hashes agree.
struct GraphNodes {
  std::vector<std::string> names;
  std::vector<std::size_t> hashes;
  std::vector<std::pair<std::size_t, std::size_t>> ends;
  std::optional<std::size_t> find(std::string_view name) const {
    const std::size_t h = std::hash<std::string_view>{}(name);
    for (std::size_t i = 0; i < names.size(); ++i)
      if (hashes[i] == h && names[i] == name) return i;
    return std::nullopt;
  }
};

// A computed value written under each node, and the output it comes from.
struct NodeValues {
  std::string name;
  std::vector<std::string> texts;
};

// What the answer says of the nodes: the nodes it names, filled, and one value per node.
struct NodeAnswers {
  std::vector<std::string> filled;
  std::optional<NodeValues> values;
};

using NodePlaces = std::vector<std::pair<double, double>>;

// A JSON string's text, or a JSON integer (sign and digits, within 64 bits) in decimal.
std::optional<std::string> node_text(const Json& value) {
  if (value.is_string()) return value.as_string();
  if (!value.is_number()) return std::nullopt;
  const std::string& t = value.number_text();
  std::size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
  if (i == t.size()) return std::nullopt;
  for (std::size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return std::nullopt;
  std::int64_t n = 0;
  const char* first = t.data() + (t[0] == '+' ? 1 : 0);
  auto [p, ec] = std::from_chars(first, t.data() + t.size(), n);
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return std::to_string(n);
}

// A node name as a row index: an optional '+' and decimal digits within 64 bits.
std::optional<std::uint64_t> row_index(std::string_view name) {
  if (!name.empty() && name[0] == '+') name.remove_prefix(1);
  if (name.empty()) return std::nullopt;
  for (char c : name)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t n = 0;
  auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
  if (ec != std::errc() || p != name.data() + name.size()) return std::nullopt;
  return n;
}

// The edges of the first input declared "edges" that coerces; none when there is no such input or
// its list is empty.
std::optional<GraphEdges> input_edges(const FigureContext& context) {
  for (const auto& [name, value] : context.inputs) {
    const InputView* view = fig_find_view(context.views, name);
    if (!view || view->type != "edges" || !view->spec) continue;
    auto c = fig_coerced(view, value);
    if (!c || c->tag() != CoercedTag::Edges) continue;
    auto& es = std::get<CoercedValue::Edges>(c->data);
    if (es.empty()) return std::nullopt;
    GraphEdges graph{{}, name, true};
    graph.edges.reserve(es.size());
    for (auto& e : es) graph.edges.push_back({std::move(e.u), std::move(e.v), e.weight});
    return graph;
  }
  return std::nullopt;
}

// The edges of the list outputs whose symbol says "edge", the first MAX_EDGES entries of each, named
// after the last such output; none when there is no output, an entry is no pair or there are more
// than MAX_EDGES edges.
std::optional<GraphEdges> output_edges(const FigureContext& context) {
  if (context.outputs.empty()) return std::nullopt;
  GraphEdges graph;
  for (const auto& o : context.outputs) {
    if (o.symbol.find("edge") == std::string::npos || !o.value.is_array()) continue;
    const auto& items = o.value.items();
    for (std::size_t i = 0; i < items.size() && i < MAX_EDGES; ++i) {
      const Json& e = items[i];
      if (!e.is_array() || e.items().size() < 2) return std::nullopt;
      auto end = [](const Json& j) { return j.is_string() ? j.as_string() : json_write(j); };
      graph.edges.push_back({end(e.items()[0]), end(e.items()[1]), std::nullopt});
      if (graph.edges.size() > MAX_EDGES) return std::nullopt;
    }
    graph.name = o.symbol;
  }
  return graph;
}

// The edges of an input, else those the outputs computed: 1 to MAX_EDGES of them, or none.
std::optional<GraphEdges> graph_edges(const FigureContext& context) {
  std::optional<GraphEdges> graph = input_edges(context);
  if (!graph) graph = output_edges(context);
  if (!graph || graph->edges.empty() || graph->edges.size() > MAX_EDGES) return std::nullopt;
  return graph;
}

// The nodes the edges name; none when there are more than MAX_NODES.
std::optional<GraphNodes> graph_nodes(std::span<const Edge> edges) {
  GraphNodes nodes;
  nodes.ends.reserve(edges.size());
  for (const auto& e : edges) {
    std::size_t k[2];
    for (int side = 0; side < 2; ++side) {
      const std::string& name = side == 0 ? e.u : e.v;
      auto found = nodes.find(name);
      if (!found) {
        if (nodes.names.size() == MAX_NODES) return std::nullopt;
        nodes.names.push_back(name);
        nodes.hashes.push_back(std::hash<std::string_view>{}(name));
        found = nodes.names.size() - 1;
      }
      k[side] = *found;
    }
    nodes.ends.emplace_back(k[0], k[1]);
  }
  return nodes;
}

// The nodes' coordinates from the last two-column matrix input that has a row for every node, each
// node named by its row index.
std::optional<NodePlaces> node_coordinates(const FigureContext& context, std::span<const std::string> nodes) {
  std::optional<NodePlaces> coords;
  for (const auto& [name, value] : context.inputs) {
    const InputView* view = fig_find_view(context.views, name);
    if (!view || view->type != "matrix" || !view->spec) continue;
    auto c = fig_coerced(view, value);
    if (!c || c->tag() != CoercedTag::Matrix) continue;
    const auto& rows = std::get<CoercedValue::Matrix>(c->data);
    if (rows.empty() || rows[0].size() != 2) continue;
    NodePlaces points;
    bool fits = true;
    for (const auto& node : nodes) {
      auto k = row_index(node);
      if (!k || *k >= rows.size()) {
        fits = false;
        break;
      }
      points.emplace_back(rows[*k][0], rows[*k][1]);
    }
    if (fits) coords = std::move(points);
  }
  return coords;
}

// The nodes the outputs name (a list of fewer node names than there are nodes, or a node in an
// output whose symbol holds an answer word) and the first list of one number per node.
NodeAnswers answer_nodes(const FigureContext& context, const GraphNodes& nodes) {
  const std::size_t n = nodes.names.size();
  NodeAnswers answers;
  for (const auto& o : context.outputs) {
    if (o.value.is_array()) {
      const auto& items = o.value.items();
      if (items.empty() || items.size() > MAX_ANSWER_ITEMS) continue;
      std::vector<std::optional<std::string>> texts;
      bool all_named = true, all_text = true;
      for (const auto& it : items) {
        texts.push_back(node_text(it));
        if (!texts.back()) all_text = false;
        if (!texts.back() || !nodes.find(*texts.back())) all_named = false;
      }
      if (items.size() == n && !answers.values && !all_named) {
        auto numbers = fig_collect_numbers(items);
        if (numbers) {
          std::vector<std::string> values;
          for (double x : *numbers) values.push_back(fmt_sig(x, NODE_VALUE_FIGURES));
          answers.values = NodeValues{o.symbol, std::move(values)};
          continue;
        }
      }
      if (all_text && all_named && items.size() < n)
        for (const auto& t : texts)
          if (std::find(answers.filled.begin(), answers.filled.end(), *t) == answers.filled.end())
            answers.filled.push_back(*t);
    } else if (o.value.is_string() || o.value.is_number()) {
      auto t = node_text(o.value);
      if (!t || !nodes.find(*t)) continue;
      bool named = false;
      for (auto w : ANSWER_WORDS) named = named || o.symbol.find(w) != std::string::npos;
      if (named) answers.filled.push_back(*t);
    }
  }
  return answers;
}

// The nodes the other inputs name: a text, integer or vector input split into words, or a number
// input, that names fewer nodes than the graph has and nothing but nodes.
std::vector<std::string> input_nodes(const FigureContext& context, const GraphNodes& nodes,
                                     const std::string& figure_name) {
  std::vector<std::string> ringed;
  for (const auto& [name, value] : context.inputs) {
    if (name == figure_name) continue;
    const InputView* view = fig_find_view(context.views, name);
    if (!view) continue;
    const std::string text = fig_value_string(value).value_or("");
    std::vector<std::string> words;
    if (view->type == "text" || view->type == "integer" || view->type == "vector") {
      std::size_t pos = 0;
      while (auto p = fig_split_words_next(text, pos)) words.push_back(std::move(*p));
    } else if (view->type == "number") {
      words.push_back(text);
    } else {
      continue;
    }
    if (words.size() >= nodes.names.size()) continue;
    bool all = true;
    for (const auto& p : words) all = all && nodes.find(p).has_value();
    if (!all) continue;
    for (const auto& p : words)
      if (std::find(ringed.begin(), ringed.end(), p) == ringed.end()) ringed.push_back(p);
  }
  return ringed;
}

// The n nodes spaced evenly on the ellipse, the first at the top.
NodePlaces ring_layout(std::size_t n) {
  NodePlaces at(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n) - std::numbers::pi / 2;
    at[i] = {RING_CX + RING_RX * std::cos(t), RING_CY + RING_RY * std::sin(t)};
  }
  return at;
}

// The nodes at their coordinates, in the frame that keeps their shape.
NodePlaces frame_layout(std::span<const std::pair<double, double>> coords) {
  std::vector<double> xs, ys;
  for (const auto& [x, y] : coords) xs.push_back(x), ys.push_back(y);
  const PlotFrame f = fig_square_frame(xs, ys);
  NodePlaces at;
  for (const auto& [x, y] : coords) at.emplace_back(f.px(x), f.py(y));
  return at;
}

void draw_edges(std::string& body, std::span<const Edge> edges, const GraphNodes& nodes, const NodePlaces& at) {
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const auto& [x1, y1] = at[nodes.ends[k].first];
    const auto& [x2, y2] = at[nodes.ends[k].second];
    if (!fig_placeable({x1, y1, x2, y2})) continue;
    FigElement(body, "line", "qorp-k").at("x1", x1).at("y1", y1).at("x2", x2).at("y2", y2).close();
    if (edges.size() <= MAX_WEIGHTED_EDGES && edges[k].weight)
      FigElement(body, "text", "qorp-vt")
          .at("x", (x1 + x2) / 2 + 4)
          .at("y", (y1 + y2) / 2 - 4)
          .attr("text-anchor", "middle")
          .text_sig(*edges[k].weight, WEIGHT_FIGURES);
  }
}

// Draws each node: a ring when an input names it, its circle (filled when the answer names it),
// its name and its value.
void draw_nodes(std::string& body, const GraphNodes& nodes, const NodePlaces& at, const NodeAnswers& answers,
                std::span<const std::string> ringed) {
  const std::size_t n = nodes.names.size();
  const double r = n <= MAX_LARGE_NODES ? LARGE_RADIUS : SMALL_RADIUS;
  for (std::size_t i = 0; i < n; ++i) {
    const auto& [x, y] = at[i];
    if (!fig_placeable({x, y})) continue;
    if (std::find(ringed.begin(), ringed.end(), nodes.names[i]) != ringed.end())
      FigElement(body, "circle", "qorp-k").at("cx", x).at("cy", y).at("r", r + 5).close();
    const bool is_filled =
        std::find(answers.filled.begin(), answers.filled.end(), nodes.names[i]) != answers.filled.end();
    FigElement(body, "circle", is_filled ? "qorp-d" : "qorp-d4").at("cx", x).at("cy", y).num("r", r).close();
    FigElement(body, "text", "qorp-bt")
        .at("x", x)
        .at("y", y + 4.5)
        .attr("text-anchor", "middle")
        .text(fig_truncate(nodes.names[i], NODE_NAME_CHARS));
    if (answers.values)
      FigElement(body, "text", "qorp-vt")
          .at("x", x)
          .at("y", y + r + 15)
          .attr("text-anchor", "middle")
          .text(answers.values->texts[i]);
  }
}

std::string graph_caption(const GraphEdges& graph, bool at_coordinates, const NodeAnswers& answers,
                          std::span<const std::string> ringed) {
  const bool weights_written = graph.edges.size() <= MAX_WEIGHTED_EDGES && graph.edges[0].weight.has_value();
  // The weights are mentioned only where they are written on the lines.
  std::string caption = "The " + std::to_string(graph.edges.size()) + " edges as given" +
                        (weights_written ? " (weights written on them)" : "") + ", drawn " +
                        (at_coordinates ? "at the given coordinates" : "with the nodes on a circle") + ".";
  if (!answers.filled.empty())
    caption += " Filled: nodes named by the answer (" + engine_join(answers.filled, ", ") + ").";
  if (!ringed.empty()) caption += " Ringed: nodes named in the inputs (" + engine_join(ringed, ", ") + ").";
  if (answers.values) caption += " Under each node: its " + answers.values->name + ".";
  return caption;
}

}  // namespace

std::optional<std::string> fig_split_words_next(std::string_view text, std::size_t& pos) {
  while (pos < text.size()) {
    std::size_t end = pos;
    while (end < text.size() && text[end] != ',' && text[end] != ';' && text[end] != ' ') ++end;
    std::string_view word = text.substr(pos, end - pos);
    pos = end < text.size() ? end + 1 : end;
    word = utf8_trim_space(word);
    if (!word.empty()) return std::string(word);
  }
  return std::nullopt;
}

std::optional<FigureBody> fig_graph(const FigureContext& context) {
  const std::optional<GraphEdges> graph = graph_edges(context);
  if (!graph) return std::nullopt;
  const std::optional<GraphNodes> nodes = graph_nodes(graph->edges);
  if (!nodes) return std::nullopt;
  const std::size_t n = nodes->names.size();
  const std::optional<NodePlaces> coords = node_coordinates(context, nodes->names);
  const NodeAnswers answers = answer_nodes(context, *nodes);
  const std::vector<std::string> ringed = input_nodes(context, *nodes, graph->name);
  const NodePlaces at = coords ? frame_layout(*coords) : ring_layout(n);

  std::string body;
  body.reserve(graph->edges.size() * 150 + n * 200 + 256);
  fig_marker_text(body, context.headline);
  draw_edges(body, graph->edges, *nodes, at);
  draw_nodes(body, *nodes, at, answers, ringed);

  FigureBody out;
  out.body = std::move(body);
  out.title = graph->from_input ? "The network of " + graph->name + " (" + std::to_string(n) + " nodes, " +
                                      std::to_string(graph->edges.size()) + " edges)"
                                : "The computed " + graph->name + " as a graph";
  out.caption = graph_caption(*graph, coords.has_value(), answers, ringed);
  return out;
}
