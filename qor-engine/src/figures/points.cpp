// Points and vectors in the plane: a two-column matrix input drawn as points (coloured by a label
// list, with the answer's point sets as squares, the other two-entry vectors as stars and the
// line w.x + b = 0), or, without one, the two-entry vectors of the inputs and the answer as
// arrows from the origin. Both views use one scale across and up. Nothing is solved.
#include <array>
#include <cmath>

#include "engine/coerce.h"
#include "figures/charts.h"
#include "figures/driver.h"
#include "figures/kinds.h"
#include "figures/outputs.h"
#include "figures/plot.h"
#include "figures/svg.h"
#include "figures/text.h"
#include "num.h"
#include "pack/pack.h"

namespace {

struct PlaneVector {
  std::string name;
  double x = 0.0, y = 0.0;
  bool answer = false;
};

struct NamedPoints {
  std::string name;
  std::vector<std::pair<double, double>> points;
};

struct Frame {
  double xl, xh, yl, yh;
  double px(double x) const { return (x - xl) / (xh - xl) * 408.0 + 96.0; }
  double py(double y) const { return 278.0 - (y - yl) / (yh - yl) * 234.0; }
};

Frame frame_of(const std::vector<double>& xs, const std::vector<double>& ys) {
  double xmin = NAN, xmax = NAN, ymin = NAN, ymax = NAN;
  for (double x : xs) {
    xmin = std::fmin(xmin, x);
    xmax = std::fmax(xmax, x);
  }
  for (double y : ys) {
    ymin = std::fmin(ymin, y);
    ymax = std::fmax(ymax, y);
  }
  double span = std::fmax(xmax - xmin, ymax - ymin);
  if (!(span >= 1e-300)) span = 1e-300;
  const double cx = (xmin + xmax) / 2, cy = (ymin + ymax) / 2;
  const double hy = 0.58 * span, hx = hy * 408.0 / 234.0;
  Frame f{cx - hx, cx + hx, cy - hy, cy + hy};
  auto widen = [](double& lo, double& hi) {
    if (!(hi > lo) || !std::isfinite(hi - lo)) {
      const double d = lo == 0.0 ? 1.0 : std::fabs(lo) * 0.1;
      lo -= d;
      hi += d;
    }
  };
  widen(f.xl, f.xh);
  widen(f.yl, f.yh);
  return f;
}

const char* const POINT_CLASSES[] = {"qorp-d", "qorp-d2", "qorp-d3", "qorp-d4"};

}  // namespace

std::optional<FigureBody> fig_points(const FigureContext& context) {
  // 1. Inputs. 2. Edge inputs.
  std::vector<PlaneVector> vectors;
  std::optional<NamedPoints> set;
  for (const auto& [name, value] : context.inputs) {
    const InputView* view = fig_find_view(context.views, name);
    if (view && view->type == "edges") return std::nullopt;
  }
  // Every input coerced once; the later steps read these.
  std::vector<std::optional<CoercedValue>> values;
  values.reserve(context.inputs.size());
  for (const auto& [name, value] : context.inputs)
    values.push_back(fig_coerced(fig_find_view(context.views, name), value));
  for (std::size_t k = 0; k < context.inputs.size(); ++k) {
    const std::string& name = context.inputs[k].first;
    const auto& c = values[k];
    if (!c) continue;
    if (c->tag() == CoercedTag::Vector) {
      const auto& xs = std::get<std::vector<double>>(c->data);
      if (xs.size() == 2) vectors.push_back({name, xs[0], xs[1], false});
    } else if (c->tag() == CoercedTag::Matrix && !set) {
      const auto& rows = std::get<CoercedValue::Matrix>(c->data);
      if (rows[0].size() == 2 && rows.size() >= 3 && rows.size() <= 400) {
        NamedPoints p{name, {}};
        p.points.reserve(rows.size());
        for (const auto& r : rows) p.points.emplace_back(r[0], r[1]);
        set = std::move(p);
      }
    }
  }
  std::string body;
  FigureBody out;
  if (set) {
    const std::size_t m = set->points.size();
    // 4. Labels.
    std::optional<std::pair<std::string, std::vector<std::string>>> labels;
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
          texts.push_back(fmt_sig(x ? (*x)[0] : 0.0, 4));
        }
      }
      labels.emplace(o.symbol, std::move(texts));
      break;
    }
    if (!labels)
      for (std::size_t k = 0; k < context.inputs.size(); ++k) {
        const std::string& name = context.inputs[k].first;
        const auto& c = values[k];
        if (!c || c->tag() != CoercedTag::Vector) continue;
        const auto& xs = std::get<std::vector<double>>(c->data);
        if (xs.size() != m) continue;
        std::vector<std::string> texts;
        for (double x : xs) texts.push_back(fmt_sig(x, 4));
        labels.emplace(name, std::move(texts));
        break;
      }
    // 5. Squares.
    std::vector<NamedPoints> squares;
    for (const auto& o : context.outputs) {
      auto rows = fig_matrix_rows(o.value);
      if (!rows || (*rows)[0].size() != 2) continue;
      NamedPoints p{o.symbol, {}};
      for (const auto& r : *rows) p.points.emplace_back(r[0], r[1]);
      squares.push_back(std::move(p));
    }
    for (std::size_t k = 0; k < context.inputs.size(); ++k) {
      const std::string& name = context.inputs[k].first;
      if (name == set->name) continue;
      const auto& c = values[k];
      if (!c || c->tag() != CoercedTag::Matrix) continue;
      const auto& rows = std::get<CoercedValue::Matrix>(c->data);
      if (rows[0].size() != 2 || rows.size() > 20) continue;
      NamedPoints p{name, {}};
      for (const auto& r : rows) p.points.emplace_back(r[0], r[1]);
      squares.push_back(std::move(p));
    }
    // 6. The separating line.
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
    // 7. Stars.
    std::vector<const PlaneVector*> stars;
    for (const auto& v : vectors)
      if (v.name != "w") stars.push_back(&v);
    // 8. Frame.
    std::vector<double> xs, ys;
    xs.reserve(m + 64);
    ys.reserve(m + 64);
    for (const auto& [x, y] : set->points) xs.push_back(x), ys.push_back(y);
    for (const auto& s : squares)
      for (const auto& [x, y] : s.points) xs.push_back(x), ys.push_back(y);
    for (const auto* s : stars) xs.push_back(s->x), ys.push_back(s->y);
    const Frame f = frame_of(xs, ys);
    // 9. Body.
    fig_axes(body, PlotScale{f.xl, f.xh, 96, 504, false}, PlotScale{f.yl, f.yh, 278, 44, false}, "First column",
             "Second column", context.headline);
    body.reserve(body.size() + m * 64 + 2048);
    fig_clip_open(body);
    bool line_drawn = false;
    if (w && b) {
      const double w1 = w->x, w2 = w->y;
      std::optional<std::array<double, 4>> ends;
      if (std::fabs(w2) > 1e-300)
        ends = std::array<double, 4>{f.xl, -(w1 * f.xl + *b) / w2, f.xh, -(w1 * f.xh + *b) / w2};
      else if (std::fabs(w1) > 1e-300)
        ends = std::array<double, 4>{-*b / w1, f.yl, -*b / w1, f.yh};
      if (ends) {
        const double x1 = f.px((*ends)[0]), y1 = f.py((*ends)[1]), x2 = f.px((*ends)[2]), y2 = f.py((*ends)[3]);
        // A line whose ends cannot be placed (beyond the doubles) is not drawn.
        if (std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2)) {
          FigElement(body, "line", "qorp-c4")
              .attr("stroke-dasharray", "6 4")
              .at("x1", x1)
              .at("y1", y1)
              .at("x2", x2)
              .at("y2", y2)
              .close();
          line_drawn = true;
        }
      }
    }
    std::vector<std::string> distinct;
    for (std::size_t i = 0; i < m; ++i) {
      const char* cls = "qorp-d";
      if (labels) {
        const std::string& l = labels->second[i];
        auto it = std::find(distinct.begin(), distinct.end(), l);
        std::size_t k = static_cast<std::size_t>(it - distinct.begin());
        if (it == distinct.end()) distinct.push_back(l);
        cls = POINT_CLASSES[k % 4];
      }
      const double px = f.px(set->points[i].first), py = f.py(set->points[i].second);
      if (!fig_placeable({px, py})) continue;
      FigElement(body, "circle", cls).at("cx", px).at("cy", py).attr("r", "5").close();
    }
    for (const auto& s : squares)
      for (std::size_t i = 0; i < s.points.size() && i < 40; ++i) {
        const double px = f.px(s.points[i].first), py = f.py(s.points[i].second);
        if (!fig_placeable({px, py})) continue;
        FigElement(body, "rect", "qorp-k").at("x", px - 6).at("y", py - 6).attr("width", "12").attr("height", "12").close();
      }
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
    body += "</g>";
    if (labels && distinct.size() <= 4) {
      std::vector<LegendEntry> entries;
      for (std::size_t k = 0; k < distinct.size(); ++k)
        entries.push_back({labels->first + " " + distinct[k], POINT_CLASSES[k]});
      fig_legend(body, entries);
    }
    out.title = "The points of " + set->name + " in the plane";
    out.caption = "The " + std::to_string(m) + " rows of " + set->name +
                  " as points (first column across, second up)" + (labels ? ", coloured by " + labels->first : "") + ".";
    for (const auto& s : squares)
      out.caption += " Squares: " + s.name + " (" + std::to_string(s.points.size()) + " points).";
    for (const auto* s : stars)
      out.caption += " Star: " + s->name + " = (" + fmt_sig(s->x, 4) + ", " + fmt_sig(s->y, 4) + ").";
    // The line is described only where it is drawn.
    if (line_drawn) out.caption += " Line: where w.x + b = 0.";
    out.body = std::move(body);
    return out;
  }

  // 12. Answer vectors.
  for (const auto& o : context.outputs) {
    if (!o.value.is_array() || o.value.items().empty() || o.value.items().size() > 400) continue;
    auto xs = fig_collect_numbers(o.value.items());
    if (xs && xs->size() == 2) vectors.push_back({o.symbol, (*xs)[0], (*xs)[1], true});
  }
  // 13. Units.
  auto unit_of = [&](const PlaneVector& v) -> std::string {
    if (v.answer) {
      for (const auto& o : context.outputs)
        if (o.symbol == v.name) return o.unit;
      return "";
    }
    const InputView* view = fig_find_view(context.views, v.name);
    return view ? view->unit : "";
  };
  const PlaneVector* first_answer = nullptr;
  for (const auto& v : vectors)
    if (v.answer) {
      first_answer = &v;
      break;
    }
  std::vector<PlaneVector> kept;
  if (first_answer) {
    const std::string unit = unit_of(*first_answer);
    for (const auto& v : vectors)
      if (unit_of(v) == unit) kept.push_back(v);
  } else {
    kept = vectors;
  }
  // 14. Zero vectors.
  std::vector<PlaneVector> drawn;
  std::vector<std::string> zeros;
  for (const auto& v : kept) {
    if (v.x == 0.0 && v.y == 0.0)
      zeros.push_back(v.name);
    else
      drawn.push_back(v);
  }
  bool any_answer = false;
  for (const auto& v : drawn) any_answer = any_answer || v.answer;
  if (drawn.size() < 2 || !any_answer) return std::nullopt;
  if (drawn.size() > 5) drawn.resize(5);
  // 15. Frame.
  std::vector<double> xs{0.0}, ys{0.0};
  for (const auto& v : drawn) xs.push_back(v.x), ys.push_back(v.y);
  const Frame f = frame_of(xs, ys);
  // 16. Body.
  fig_axes(body, PlotScale{f.xl, f.xh, 96, 504, false}, PlotScale{f.yl, f.yh, 278, 44, false}, "First entry",
           "Second entry", context.headline);
  static const char* const LINE[] = {"qorp-c", "qorp-c2", "qorp-c3"};
  static const char* const DOT[] = {"qorp-d", "qorp-d2", "qorp-d3"};
  const double ox = f.px(0.0), oy = f.py(0.0);
  std::vector<std::string> items;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const auto& v = drawn[i];
    const double px = f.px(v.x), py = f.py(v.y);
    items.push_back(v.name + " = (" + fmt_sig(v.x, 4) + ", " + fmt_sig(v.y, 4) + ")");
    if (!fig_placeable({px, py, ox, oy})) continue;
    FigElement(body, "line", v.answer ? LINE[i % 3] : "qorp-c4").at("x1", ox).at("y1", oy).at("x2", px).at("y2", py).close();
    FigElement(body, "circle", v.answer ? DOT[i % 3] : "qorp-d4").at("cx", px).at("cy", py).attr("r", "4.5").close();
    FigElement(body, "text", "qorp-bt")
        .at("x", px + 7)
        .at("y", py - 7)
        .text(v.name + " (" + fmt_sig(v.x, 4) + ", " + fmt_sig(v.y, 4) + ")");
  }
  out.title = "The vectors in the plane";
  out.caption = "Each vector drawn from the origin: " + fig_join(items, ", ") + " (answers drawn bold).";
  if (!zeros.empty()) out.caption += " Zero (not drawn): " + fig_join(zeros, ", ") + ".";
  out.body = std::move(body);
  return out;
}
