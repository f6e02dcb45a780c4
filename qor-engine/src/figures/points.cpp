// Points and vectors in the plane: a two-column matrix input drawn as points (coloured by a label
// list, with the answer's point sets as squares, the other two-entry vectors as stars and the
// line w.x + b = 0), or, without one, the two-entry vectors of the inputs and the answer as
// arrows from the origin. Both views use one scale across and up. Nothing is solved.
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "engine/coerce.h"
#include "engine/engine.h"
#include "figures/charts.h"
#include "figures/driver.h"
#include "figures/kinds.h"
#include "figures/outputs.h"
#include "figures/plot.h"
#include "figures/svg.h"
#include "figures/text.h"
#include "json.h"
#include "num.h"
#include "pack/pack.h"

namespace {

// The fewest and the most rows of a matrix input drawn as the point set.
constexpr std::size_t MIN_POINT_ROWS = 3;
constexpr std::size_t MAX_POINT_ROWS = 400;
// The most rows of another matrix input drawn as squares, and the most squares drawn of one set.
constexpr std::size_t MAX_SQUARE_INPUT_ROWS = 20;
constexpr std::size_t MAX_SQUARES_DRAWN = 40;
// The longest list output read as a two-entry answer vector.
constexpr std::size_t MAX_VECTOR_ITEMS = 400;
// The most arrows the vector view draws.
constexpr std::size_t MAX_ARROWS = 5;
// The significant figures of a label, and of a star's or an arrow's coordinates.
constexpr int LABEL_FIGURES = 4;
// A weight of the line w.x + b = 0 no larger than this counts as 0.
constexpr double MIN_WEIGHT = 1e-300;

// The classes of the points by their label (the first four distinct labels), and of the answers'
// arrows and their heads; the inputs' arrows are drawn in the fourth class.
const char* const POINT_CLASSES[] = {"qorp-d", "qorp-d2", "qorp-d3", "qorp-d4"};
const char* const ARROW_CLASSES[] = {"qorp-c", "qorp-c2", "qorp-c3"};
const char* const ARROW_HEAD_CLASSES[] = {"qorp-d", "qorp-d2", "qorp-d3"};

struct PlaneVector {
  std::string name;
  double x = 0.0, y = 0.0;
  bool answer = false;
};

struct NamedPoints {
  std::string name;
  std::vector<std::pair<double, double>> points;
};

// One text for each point of the point set, and the name of the list they come from.
struct PointLabels {
  std::string name;
  std::vector<std::string> texts;
};

// The line w1 x + w2 y + b = 0.
struct SeparatingLine {
  double w1, w2, b;
};

// The vectors the vector view draws, and the names of the zero vectors it leaves out.
struct ArrowVectors {
  std::vector<PlaneVector> drawn;
  std::vector<std::string> zeros;
};

using CoercedInputs = std::vector<std::optional<CoercedValue>>;

bool has_edges_input(const FigureContext& context) {
  for (const auto& [name, value] : context.inputs) {
    const InputView* view = fig_find_view(context.views, name);
    if (view && view->type == "edges") return true;
  }
  return false;
}

// Every input coerced once, in the request's order; the later steps read these.
CoercedInputs coerce_inputs(const FigureContext& context) {
  CoercedInputs values;
  values.reserve(context.inputs.size());
  for (const auto& [name, value] : context.inputs)
    values.push_back(fig_coerced(fig_find_view(context.views, name), value));
  return values;
}

std::vector<PlaneVector> input_vectors(const FigureContext& context, const CoercedInputs& values) {
  std::vector<PlaneVector> vectors;
  for (std::size_t k = 0; k < context.inputs.size(); ++k) {
    const auto& c = values[k];
    if (!c || c->tag() != CoercedTag::Vector) continue;
    const auto& xs = std::get<std::vector<double>>(c->data);
    if (xs.size() == 2) vectors.push_back({context.inputs[k].first, xs[0], xs[1], false});
  }
  return vectors;
}

NamedPoints named_points(const std::string& name, const CoercedValue::Matrix& rows) {
  NamedPoints p{name, {}};
  p.points.reserve(rows.size());
  for (const auto& r : rows) p.points.emplace_back(r[0], r[1]);
  return p;
}

// The first matrix input of two columns and MIN_POINT_ROWS to MAX_POINT_ROWS rows.
std::optional<NamedPoints> point_set(const FigureContext& context, const CoercedInputs& values) {
  for (std::size_t k = 0; k < context.inputs.size(); ++k) {
    const auto& c = values[k];
    if (!c || c->tag() != CoercedTag::Matrix) continue;
    const auto& rows = std::get<CoercedValue::Matrix>(c->data);
    if (rows[0].size() == 2 && rows.size() >= MIN_POINT_ROWS && rows.size() <= MAX_POINT_ROWS)
      return named_points(context.inputs[k].first, rows);
  }
  return std::nullopt;
}

// The first list output of m numbers or texts (numbers written to LABEL_FIGURES), else the first
// vector input of m entries.
std::optional<PointLabels> point_labels(const FigureContext& context, const CoercedInputs& values, std::size_t m) {
  for (const auto& o : context.outputs) {
    if (!o.value.is_array() || o.value.items().size() != m) continue;
    bool ok = true;
    for (const auto& it : o.value.items()) ok = ok && (it.is_number() || it.is_string());
    if (!ok) continue;
    std::vector<std::string> texts;
    texts.reserve(m);
    for (const auto& it : o.value.items()) {
      if (it.is_string()) {
        texts.push_back(it.as_string());
      } else {
        auto x = fig_collect_numbers(std::span<const Json>(&it, 1));
        texts.push_back(fmt_sig(x ? (*x)[0] : 0.0, LABEL_FIGURES));
      }
    }
    return PointLabels{o.symbol, std::move(texts)};
  }
  for (std::size_t k = 0; k < context.inputs.size(); ++k) {
    const auto& c = values[k];
    if (!c || c->tag() != CoercedTag::Vector) continue;
    const auto& xs = std::get<std::vector<double>>(c->data);
    if (xs.size() != m) continue;
    std::vector<std::string> texts;
    for (double x : xs) texts.push_back(fmt_sig(x, LABEL_FIGURES));
    return PointLabels{context.inputs[k].first, std::move(texts)};
  }
  return std::nullopt;
}

// The point sets drawn as squares: every two-column matrix output, then every other two-column
// matrix input of at most MAX_SQUARE_INPUT_ROWS rows.
std::vector<NamedPoints> square_sets(const FigureContext& context, const CoercedInputs& values,
                                     const std::string& set_name) {
  std::vector<NamedPoints> squares;
  for (const auto& o : context.outputs) {
    auto rows = fig_matrix_rows(o.value);
    if (rows && (*rows)[0].size() == 2) squares.push_back(named_points(o.symbol, *rows));
  }
  for (std::size_t k = 0; k < context.inputs.size(); ++k) {
    const std::string& name = context.inputs[k].first;
    if (name == set_name) continue;
    const auto& c = values[k];
    if (!c || c->tag() != CoercedTag::Matrix) continue;
    const auto& rows = std::get<CoercedValue::Matrix>(c->data);
    if (rows[0].size() == 2 && rows.size() <= MAX_SQUARE_INPUT_ROWS) squares.push_back(named_points(name, rows));
  }
  return squares;
}

// The line w.x + b = 0 from the two-entry vector input w and the number input b.
std::optional<SeparatingLine> separating_line(const FigureContext& context, std::span<const PlaneVector> vectors) {
  const PlaneVector* w = nullptr;
  for (const auto& v : vectors)
    if (v.name == "w") {
      w = &v;
      break;
    }
  std::optional<double> b;
  for (const auto& [name, value] : context.inputs)
    if (name == "b") {
      if (auto text = fig_value_string(value))
        if (auto reading = fig_number_tokens(*text)) b = reading->value;
      break;
    }
  if (!w || !b) return std::nullopt;
  return SeparatingLine{w->x, w->y, *b};
}

// The two-entry vectors drawn as stars: all but w.
std::vector<const PlaneVector*> star_vectors(std::span<const PlaneVector> vectors) {
  std::vector<const PlaneVector*> stars;
  for (const auto& v : vectors)
    if (v.name != "w") stars.push_back(&v);
  return stars;
}

// The frame around the points, the squares and the stars.
PlotFrame point_set_frame(const NamedPoints& set, std::span<const NamedPoints> squares,
                          std::span<const PlaneVector* const> stars) {
  std::vector<double> xs, ys;
  xs.reserve(set.points.size() + 64);
  ys.reserve(set.points.size() + 64);
  for (const auto& [x, y] : set.points) xs.push_back(x), ys.push_back(y);
  for (const auto& s : squares)
    for (const auto& [x, y] : s.points) xs.push_back(x), ys.push_back(y);
  for (const auto* s : stars) xs.push_back(s->x), ys.push_back(s->y);
  return fig_square_frame(xs, ys);
}

// Draws the line across the frame (upright when w2 is 0); false when it is not drawn: both weights
// 0, or an end that cannot be placed (beyond the doubles).
bool draw_separating_line(std::string& body, const PlotFrame& f, const SeparatingLine& line) {
  const double w1 = line.w1, w2 = line.w2, b = line.b;
  std::optional<std::array<double, 4>> ends;
  if (std::fabs(w2) > MIN_WEIGHT)
    ends = std::array<double, 4>{f.xl, -(w1 * f.xl + b) / w2, f.xh, -(w1 * f.xh + b) / w2};
  else if (std::fabs(w1) > MIN_WEIGHT)
    ends = std::array<double, 4>{-b / w1, f.yl, -b / w1, f.yh};
  if (!ends) return false;
  const double x1 = f.px((*ends)[0]), y1 = f.py((*ends)[1]), x2 = f.px((*ends)[2]), y2 = f.py((*ends)[3]);
  if (!(std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2))) return false;
  FigElement(body, "line", "qorp-c4")
      .attr("stroke-dasharray", "6 4")
      .at("x1", x1)
      .at("y1", y1)
      .at("x2", x2)
      .at("y2", y2)
      .close();
  return true;
}

// Draws the point set, each point in the class of its label's place among the distinct labels;
// answers those labels in the order they first appear.
std::vector<std::string> draw_points(std::string& body, const PlotFrame& f, const NamedPoints& set,
                                     const std::optional<PointLabels>& labels) {
  std::vector<std::string> distinct;
  for (std::size_t i = 0; i < set.points.size(); ++i) {
    const char* cls = POINT_CLASSES[0];
    if (labels) {
      const std::string& l = labels->texts[i];
      auto it = std::find(distinct.begin(), distinct.end(), l);
      std::size_t k = static_cast<std::size_t>(it - distinct.begin());
      if (it == distinct.end()) distinct.push_back(l);
      cls = POINT_CLASSES[k % std::size(POINT_CLASSES)];
    }
    const double px = f.px(set.points[i].first), py = f.py(set.points[i].second);
    if (!fig_placeable({px, py})) continue;
    FigElement(body, "circle", cls).at("cx", px).at("cy", py).attr("r", "5").close();
  }
  return distinct;
}

// Draws the first MAX_SQUARES_DRAWN points of each set as squares of side 12.
void draw_squares(std::string& body, const PlotFrame& f, std::span<const NamedPoints> squares) {
  for (const auto& s : squares)
    for (std::size_t i = 0; i < s.points.size() && i < MAX_SQUARES_DRAWN; ++i) {
      const double px = f.px(s.points[i].first), py = f.py(s.points[i].second);
      if (!fig_placeable({px, py})) continue;
      FigElement(body, "rect", "qorp-k")
          .at("x", px - 6)
          .at("y", py - 6)
          .attr("width", "12")
          .attr("height", "12")
          .close();
    }
}

// Draws each vector as a five-pointed star at its point.
void draw_stars(std::string& body, const PlotFrame& f, std::span<const PlaneVector* const> stars) {
  for (const auto* s : stars) {
    const double px = f.px(s->x), py = f.py(s->y);
    if (!fig_placeable({px, py})) continue;
    const double pts[5][2] = {{px, py - 9}, {px + 8, py + 6}, {px - 8, py - 3}, {px + 8, py - 3}, {px - 8, py + 6}};
    FigElement(body, "path", "qorp-m").open_value("d");
    for (int k = 0; k < 5; ++k) {
      body += k ? " L" : "M";
      fig_put_1(body, pts[k][0]);
      body += ',';
      fig_put_1(body, pts[k][1]);
    }
    body += " Z\"/>";
  }
}

std::string point_set_caption(const NamedPoints& set, const std::optional<PointLabels>& labels,
                              std::span<const NamedPoints> squares, std::span<const PlaneVector* const> stars,
                              bool line_drawn) {
  std::string caption = "The " + std::to_string(set.points.size()) + " rows of " + set.name +
                        " as points (first column across, second up)" +
                        (labels ? ", coloured by " + labels->name : "") + ".";
  for (const auto& s : squares) caption += " Squares: " + s.name + " (" + std::to_string(s.points.size()) + " points).";
  for (const auto* s : stars)
    caption += " Star: " + s->name + " = (" + fmt_sig(s->x, LABEL_FIGURES) + ", " + fmt_sig(s->y, LABEL_FIGURES) + ").";
  // The line is described only where it is drawn.
  if (line_drawn) caption += " Line: where w.x + b = 0.";
  return caption;
}

FigureBody point_set_figure(const FigureContext& context, const CoercedInputs& values,
                            std::span<const PlaneVector> vectors, const NamedPoints& set) {
  const std::optional<PointLabels> labels = point_labels(context, values, set.points.size());
  const std::vector<NamedPoints> squares = square_sets(context, values, set.name);
  const std::optional<SeparatingLine> line = separating_line(context, vectors);
  const std::vector<const PlaneVector*> stars = star_vectors(vectors);
  const PlotFrame f = point_set_frame(set, squares, stars);

  std::string body;
  fig_axes(body, f.x_scale(), f.y_scale(), "First column", "Second column", context.headline);
  body.reserve(body.size() + set.points.size() * 64 + 2048);
  fig_clip_open(body);
  const bool line_drawn = line && draw_separating_line(body, f, *line);
  const std::vector<std::string> distinct = draw_points(body, f, set, labels);
  draw_squares(body, f, squares);
  draw_stars(body, f, stars);
  body += "</g>";
  if (labels && distinct.size() <= std::size(POINT_CLASSES)) {
    std::vector<LegendEntry> entries;
    for (std::size_t k = 0; k < distinct.size(); ++k)
      entries.push_back({labels->name + " " + distinct[k], POINT_CLASSES[k]});
    fig_legend(body, entries);
  }

  FigureBody out;
  out.title = "The points of " + set.name + " in the plane";
  out.caption = point_set_caption(set, labels, squares, stars, line_drawn);
  out.body = std::move(body);
  return out;
}

// The list outputs of two numbers.
std::vector<PlaneVector> answer_vectors(const FigureContext& context) {
  std::vector<PlaneVector> vectors;
  for (const auto& o : context.outputs) {
    if (!o.value.is_array() || o.value.items().empty() || o.value.items().size() > MAX_VECTOR_ITEMS) continue;
    auto xs = fig_collect_numbers(o.value.items());
    if (xs && xs->size() == 2) vectors.push_back({o.symbol, (*xs)[0], (*xs)[1], true});
  }
  return vectors;
}

// An answer's output unit, or an input's declared unit.
std::string vector_unit(const FigureContext& context, const PlaneVector& v) {
  if (v.answer) {
    for (const auto& o : context.outputs)
      if (o.symbol == v.name) return o.unit;
    return "";
  }
  const InputView* view = fig_find_view(context.views, v.name);
  return view ? view->unit : "";
}

// The vectors in the unit of the first answer vector; all of them when none is an answer.
std::vector<PlaneVector> same_unit_vectors(const FigureContext& context, std::span<const PlaneVector> vectors) {
  const PlaneVector* first_answer = nullptr;
  for (const auto& v : vectors)
    if (v.answer) {
      first_answer = &v;
      break;
    }
  if (!first_answer) return {vectors.begin(), vectors.end()};
  std::vector<PlaneVector> kept;
  const std::string unit = vector_unit(context, *first_answer);
  for (const auto& v : vectors)
    if (vector_unit(context, v) == unit) kept.push_back(v);
  return kept;
}

ArrowVectors split_zero_vectors(std::span<const PlaneVector> vectors) {
  ArrowVectors out;
  for (const auto& v : vectors) {
    if (v.x == 0.0 && v.y == 0.0)
      out.zeros.push_back(v.name);
    else
      out.drawn.push_back(v);
  }
  return out;
}

// Draws each vector as an arrow from the origin with its name and coordinates at its head; answers
// the caption's text of each.
std::vector<std::string> draw_arrows(std::string& body, const PlotFrame& f, std::span<const PlaneVector> drawn) {
  const double ox = f.px(0.0), oy = f.py(0.0);
  std::vector<std::string> items;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const auto& v = drawn[i];
    const double px = f.px(v.x), py = f.py(v.y);
    const std::string coordinates = fmt_sig(v.x, LABEL_FIGURES) + ", " + fmt_sig(v.y, LABEL_FIGURES);
    items.push_back(v.name + " = (" + coordinates + ")");
    if (!fig_placeable({px, py, ox, oy})) continue;
    const std::size_t c = i % std::size(ARROW_CLASSES);
    FigElement(body, "line", v.answer ? ARROW_CLASSES[c] : "qorp-c4")
        .at("x1", ox)
        .at("y1", oy)
        .at("x2", px)
        .at("y2", py)
        .close();
    FigElement(body, "circle", v.answer ? ARROW_HEAD_CLASSES[c] : "qorp-d4")
        .at("cx", px)
        .at("cy", py)
        .attr("r", "4.5")
        .close();
    FigElement(body, "text", "qorp-bt").at("x", px + 7).at("y", py - 7).text(v.name + " (" + coordinates + ")");
  }
  return items;
}

std::optional<FigureBody> vector_figure(const FigureContext& context, std::vector<PlaneVector> vectors) {
  for (auto& v : answer_vectors(context)) vectors.push_back(std::move(v));
  ArrowVectors arrows = split_zero_vectors(same_unit_vectors(context, vectors));
  const bool any_answer =
      std::any_of(arrows.drawn.begin(), arrows.drawn.end(), [](const PlaneVector& v) { return v.answer; });
  if (arrows.drawn.size() < 2 || !any_answer) return std::nullopt;
  if (arrows.drawn.size() > MAX_ARROWS) arrows.drawn.resize(MAX_ARROWS);

  std::vector<double> xs{0.0}, ys{0.0};
  for (const auto& v : arrows.drawn) xs.push_back(v.x), ys.push_back(v.y);
  const PlotFrame f = fig_square_frame(xs, ys);
  std::string body;
  fig_axes(body, f.x_scale(), f.y_scale(), "First entry", "Second entry", context.headline);
  const std::vector<std::string> items = draw_arrows(body, f, arrows.drawn);

  FigureBody out;
  out.title = "The vectors in the plane";
  out.caption = "Each vector drawn from the origin: " + engine_join(items, ", ") + " (answers drawn bold).";
  if (!arrows.zeros.empty()) out.caption += " Zero (not drawn): " + engine_join(arrows.zeros, ", ") + ".";
  out.body = std::move(body);
  return out;
}

}  // namespace

std::optional<FigureBody> fig_points(const FigureContext& context) {
  if (has_edges_input(context)) return std::nullopt;
  const CoercedInputs values = coerce_inputs(context);
  std::vector<PlaneVector> vectors = input_vectors(context, values);
  if (const std::optional<NamedPoints> set = point_set(context, values))
    return point_set_figure(context, values, vectors, *set);
  return vector_figure(context, std::move(vectors));
}
