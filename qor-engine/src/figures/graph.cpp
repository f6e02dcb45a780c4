// The network graph: the edges of an "edges" input, or the edge lists a capability computed, as
// node circles joined by lines; weights on the lines (up to 30 edges), the nodes the answer names
// filled, the nodes other inputs name ringed, one computed value under each node. Nodes sit on an
// ellipse, or at the coordinates of a two-column matrix input. Nothing is solved.
#include <charconv>
#include <cmath>
#include <functional>
#include <numbers>

#include "engine/coerce.h"
#include "figures/driver.h"
#include "figures/kinds.h"
#include "figures/outputs.h"
#include "figures/plot.h"
#include "figures/svg.h"
#include "figures/text.h"
#include "num.h"
#include "pack/pack.h"

namespace {

constexpr std::size_t MAX_EDGES = 60;
constexpr std::size_t MAX_NODES = 32;

struct Edge {
  std::string u, v;
  std::optional<double> weight;
};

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

}  // namespace

std::optional<std::string> fig_split_words_next(std::string_view text, std::size_t& pos) {
  while (pos < text.size()) {
    std::size_t end = pos;
    while (end < text.size() && text[end] != ',' && text[end] != ';' && text[end] != ' ') ++end;
    std::string_view piece = text.substr(pos, end - pos);
    pos = end < text.size() ? end + 1 : end;
    while (!piece.empty() && (piece.front() == ' ' || (piece.front() >= '\t' && piece.front() <= '\r')))
      piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == ' ' || (piece.back() >= '\t' && piece.back() <= '\r')))
      piece.remove_suffix(1);
    if (!piece.empty()) return std::string(piece);
  }
  return std::nullopt;
}

std::optional<FigureBody> fig_graph(const FigureContext& context) {
  std::vector<Edge> edges;
  std::string figure_name;
  bool from_input = false;
  // 1. Edges from an input.
  for (const auto& [name, value] : context.inputs) {
    const InputView* view = fig_find_view(context.views, name);
    if (!view || view->type != "edges" || !view->spec) continue;
    auto c = fig_coerced(view, value);
    if (!c || c->tag() != CoercedTag::Edges) continue;
    figure_name = name;
    auto& es = std::get<CoercedValue::Edges>(c->data);
    if (!es.empty()) {
      if (es.size() > MAX_EDGES) return std::nullopt;
      edges.reserve(es.size());
      for (auto& e : es) edges.push_back({std::move(e.u), std::move(e.v), e.weight});
      from_input = true;
    }
    break;
  }
  // 2. Edges from outputs.
  if (!from_input) {
    if (context.outputs.empty()) return std::nullopt;
    for (const auto& o : context.outputs) {
      if (o.symbol.find("edge") == std::string::npos || !o.value.is_array()) continue;
      const auto& items = o.value.items();
      for (std::size_t i = 0; i < items.size() && i < MAX_EDGES; ++i) {
        const Json& e = items[i];
        if (!e.is_array() || e.items().size() < 2) return std::nullopt;
        auto end = [](const Json& j) { return j.is_string() ? j.as_string() : json_write(j); };
        edges.push_back({end(e.items()[0]), end(e.items()[1]), std::nullopt});
        if (edges.size() > MAX_EDGES) return std::nullopt;
      }
      figure_name = o.symbol;
    }
  }
  // 3. Limits and nodes.
  if (edges.empty() || edges.size() > MAX_EDGES) return std::nullopt;
  std::vector<std::string> nodes;
  // Each node's hash beside its name: a linear scan of the at most 32 nodes compares texts only
  // where the hashes agree.
  std::vector<std::size_t> hashes;
  auto node_of = [&](std::string_view name) -> std::optional<std::size_t> {
    const std::size_t h = std::hash<std::string_view>{}(name);
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (hashes[i] == h && nodes[i] == name) return i;
    return std::nullopt;
  };
  // Each edge's two node indices, found once: the body draws from them.
  std::vector<std::pair<std::size_t, std::size_t>> ends;
  ends.reserve(edges.size());
  for (const auto& e : edges) {
    std::size_t k[2];
    for (int side = 0; side < 2; ++side) {
      const std::string& name = side == 0 ? e.u : e.v;
      auto found = node_of(name);
      if (!found) {
        if (nodes.size() == MAX_NODES) return std::nullopt;
        nodes.push_back(name);
        hashes.push_back(std::hash<std::string_view>{}(name));
        found = nodes.size() - 1;
      }
      k[side] = *found;
    }
    ends.emplace_back(k[0], k[1]);
  }
  const std::size_t n = nodes.size();
  // 4. Coordinates.
  std::optional<std::vector<std::pair<double, double>>> coords;
  for (const auto& [name, value] : context.inputs) {
    const InputView* view = fig_find_view(context.views, name);
    if (!view || view->type != "matrix" || !view->spec) continue;
    auto c = fig_coerced(view, value);
    if (!c || c->tag() != CoercedTag::Matrix) continue;
    const auto& rows = std::get<CoercedValue::Matrix>(c->data);
    if (rows.empty() || rows[0].size() != 2) continue;
    std::vector<std::pair<double, double>> points;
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
  // 5. Answer nodes and per-node values.
  std::vector<std::string> filled;
  std::optional<std::pair<std::string, std::vector<std::string>>> per_node;
  static constexpr std::string_view ANSWER_WORDS[] = {"best", "most", "node", "nearest", "farthest"};
  for (const auto& o : context.outputs) {
    if (o.value.is_array()) {
      const auto& items = o.value.items();
      if (items.empty() || items.size() > 64) continue;
      std::vector<std::optional<std::string>> texts;
      bool all_named = true, all_text = true;
      for (const auto& it : items) {
        texts.push_back(node_text(it));
        if (!texts.back()) all_text = false;
        if (!texts.back() || !node_of(*texts.back())) all_named = false;
      }
      if (items.size() == n && !per_node && !all_named) {
        auto numbers = fig_collect_numbers(items);
        if (numbers) {
          std::vector<std::string> values;
          for (double x : *numbers) values.push_back(fmt_sig(x, 3));
          per_node.emplace(o.symbol, std::move(values));
          continue;
        }
      }
      if (all_text && all_named && items.size() < n)
        for (const auto& t : texts)
          if (std::find(filled.begin(), filled.end(), *t) == filled.end()) filled.push_back(*t);
    } else if (o.value.is_string() || o.value.is_number()) {
      auto t = node_text(o.value);
      if (!t || !node_of(*t)) continue;
      bool named = false;
      for (auto w : ANSWER_WORDS) named = named || o.symbol.find(w) != std::string::npos;
      if (named) filled.push_back(*t);
    }
  }
  // 6. Input nodes.
  std::vector<std::string> ringed;
  for (const auto& [name, value] : context.inputs) {
    if (name == figure_name) continue;
    const InputView* view = fig_find_view(context.views, name);
    if (!view) continue;
    const std::string text = fig_value_string(value).value_or("");
    std::vector<std::string> pieces;
    if (view->type == "text" || view->type == "integer" || view->type == "vector") {
      std::size_t pos = 0;
      while (auto p = fig_split_words_next(text, pos)) pieces.push_back(std::move(*p));
    } else if (view->type == "number") {
      pieces.push_back(text);
    } else {
      continue;
    }
    if (pieces.size() >= n) continue;
    bool all = true;
    for (const auto& p : pieces) all = all && node_of(p).has_value();
    if (!all) continue;
    for (const auto& p : pieces)
      if (std::find(ringed.begin(), ringed.end(), p) == ringed.end()) ringed.push_back(p);
  }
  // 7. Layout.
  std::vector<std::pair<double, double>> at(n);
  if (!coords) {
    for (std::size_t i = 0; i < n; ++i) {
      const double t = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n) - std::numbers::pi / 2;
      at[i] = {300.0 + 136.25 * std::cos(t), 165.0 + 109.0 * std::sin(t)};
    }
  } else {
    double xmin = NAN, xmax = NAN, ymin = NAN, ymax = NAN;
    for (const auto& [x, y] : *coords) {
      xmin = std::fmin(xmin, x);
      xmax = std::fmax(xmax, x);
      ymin = std::fmin(ymin, y);
      ymax = std::fmax(ymax, y);
    }
    double span = std::fmax(xmax - xmin, ymax - ymin);
    if (!(span >= 1e-300)) span = 1e-300;
    const double cx = (xmin + xmax) / 2, cy = (ymin + ymax) / 2;
    const double hy = 0.58 * span, hx = hy * 408.0 / 234.0;
    auto widen = [](double& lo, double& hi) {
      if (!(hi > lo) || !std::isfinite(hi - lo)) {
        const double d = lo == 0.0 ? 1.0 : std::fabs(lo) * 0.1;
        lo -= d;
        hi += d;
      }
    };
    double xl = cx - hx, xh = cx + hx, yl = cy - hy, yh = cy + hy;
    widen(xl, xh);
    widen(yl, yh);
    for (std::size_t i = 0; i < n; ++i)
      at[i] = {((*coords)[i].first - xl) / (xh - xl) * 408.0 + 96.0,
               278.0 - ((*coords)[i].second - yl) / (yh - yl) * 234.0};
  }
  // 8. Body.
  const double r = n <= 16 ? 13.0 : 9.0;
  const bool weights_written = edges.size() <= 30 && edges[0].weight.has_value();
  std::string body;
  body.reserve(edges.size() * 150 + n * 200 + 256);
  fig_marker_text(body, context.headline);
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const auto& [x1, y1] = at[ends[k].first];
    const auto& [x2, y2] = at[ends[k].second];
    if (!fig_placeable({x1, y1, x2, y2})) continue;
    FigElement(body, "line", "qorp-k").at("x1", x1).at("y1", y1).at("x2", x2).at("y2", y2).close();
    if (edges.size() <= 30 && edges[k].weight)
      FigElement(body, "text", "qorp-vt")
          .at("x", (x1 + x2) / 2 + 4)
          .at("y", (y1 + y2) / 2 - 4)
          .attr("text-anchor", "middle")
          .text_sig(*edges[k].weight, 4);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const auto& [x, y] = at[i];
    if (!fig_placeable({x, y})) continue;
    if (std::find(ringed.begin(), ringed.end(), nodes[i]) != ringed.end())
      FigElement(body, "circle", "qorp-k").at("cx", x).at("cy", y).at("r", r + 5).close();
    const bool is_filled = std::find(filled.begin(), filled.end(), nodes[i]) != filled.end();
    FigElement(body, "circle", is_filled ? "qorp-d" : "qorp-d4")
        .at("cx", x)
        .at("cy", y)
        .attr("r", r == 13.0 ? "13" : "9")
        .close();
    FigElement(body, "text", "qorp-bt")
        .at("x", x)
        .at("y", y + 4.5)
        .attr("text-anchor", "middle")
        .text(fig_truncate(nodes[i], 4));
    if (per_node)
      FigElement(body, "text", "qorp-vt")
          .at("x", x)
          .at("y", y + r + 15)
          .attr("text-anchor", "middle")
          .text(per_node->second[i]);
  }
  FigureBody out;
  out.body = std::move(body);
  out.title = from_input ? "The network of " + figure_name + " (" + std::to_string(n) + " nodes, " +
                               std::to_string(edges.size()) + " edges)"
                         : "The computed " + figure_name + " as a graph";
  // The weights are mentioned only where they are written on the lines.
  out.caption = "The " + std::to_string(edges.size()) + " edges as given" +
                (weights_written ? " (weights written on them)" : "") + ", drawn " +
                (coords ? "at the given coordinates" : "with the nodes on a circle") + ".";
  if (!filled.empty()) out.caption += " Filled: nodes named by the answer (" + fig_join(filled, ", ") + ").";
  if (!ringed.empty()) out.caption += " Ringed: nodes named in the inputs (" + fig_join(ringed, ", ") + ").";
  if (per_node) out.caption += " Under each node: its " + per_node->first + ".";
  return out;
}
