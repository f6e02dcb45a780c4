/*
 * Turns one JSON input line into one answer line and, for a render, the SVG document behind it.
 * qor_figures_line skips blank and "#" lines, parses the object and picks one of five readers by
 * its "render" text. Each reader pulls members through the *_member helpers. An absent key reads
 * as a default (a fallback number, empty text, false or an empty list). A wrong type writes a
 * message into the shared Failure and returns empty, which ends the reader. qor_figures_line turns
 * that message into a "!Driver: " line; on success it wraps the body with fig_svg_document and
 * writes body and document as one JSON object.
 */
#include "qor_figures.h"

#include <cmath>
#include <vector>

#include "figures/charts.h"
#include "figures/kinds.h"
#include "figures/svg.h"
#include "json.h"

namespace {

using Failure = std::string;

// A number member: a JSON number (an overflowing text gives an infinity), or NaN for null.
std::optional<double> number_or_nan(const Json& v) {
  if (v.is_null()) return NAN;
  // Strings, booleans, lists and objects give none, which heat_map reports as a bad cell.
  if (!v.is_number()) return std::nullopt;
  return json_number_f64(v);
}

// An absent key yields the caller's fallback, so a missing "x_max" becomes 1. A present non-number
// overwrites fail with a message naming the key and yields none. Like every helper here it assigns
// rather than appends, so when several members are read before one check, the last bad one's
// message stands.
std::optional<double> number_member(const Json& o, std::string_view key, double fallback, Failure& fail) {
  const Json* v = o.find(key);
  if (!v) return fallback;
  if (!v->is_number()) {
    fail = "\"" + std::string(key) + "\" must be a number";
    return std::nullopt;
  }
  return json_number_f64(*v);
}

// Absent gives the empty string, so labels and notes are optional; any non-string, null included,
// fails.
std::optional<std::string> text_member(const Json& o, std::string_view key, Failure& fail) {
  const Json* v = o.find(key);
  if (!v) return std::string();
  if (!v->is_string()) {
    fail = "\"" + std::string(key) + "\" must be a string";
    return std::nullopt;
  }
  return v->as_string();
}

// Absent means false; only JSON true or false pass, so 0 or "yes" fail.
std::optional<bool> flag_member(const Json& o, std::string_view key, Failure& fail) {
  const Json* v = o.find(key);
  if (!v) return false;
  if (!v->is_bool()) {
    fail = "\"" + std::string(key) + "\" must be true or false";
    return std::nullopt;
  }
  return v->as_bool();
}

const Json::Array* list_member(const Json& o, std::string_view key, Failure& fail) {
  // Function-local static, so the pointer handed back for an absent key stays valid after return;
  // an absent list thus reads as empty instead of failing.
  static const Json::Array EMPTY;
  const Json* v = o.find(key);
  if (!v) return &EMPTY;
  if (!v->is_array()) {
    fail = "\"" + std::string(key) + "\" must be a list";
    return nullptr;
  }
  // The pointer aims into o, so it is usable only while the parsed document lives.
  return &v->items();
}

// Stops at the first non-string item, so ["a", 3] fails at 3 and no partial list is returned.
std::optional<std::vector<std::string>> texts_member(const Json& o, std::string_view key, Failure& fail) {
  const Json::Array* items = list_member(o, key, fail);
  if (!items) return std::nullopt;
  std::vector<std::string> out;
  for (const Json& item : *items) {
    if (!item.is_string()) {
      fail = "\"" + std::string(key) + "\" must be a list of strings";
      return std::nullopt;
    }
    out.push_back(item.as_string());
  }
  return out;
}

std::optional<std::pair<double, double>> pair_of(const Json& v) {
  // Exactly two numbers: [1, 2] passes, while [1], [1, 2, 3] or [1, null] give none.
  if (!v.is_array() || v.items().size() != 2 || !v.items()[0].is_number() || !v.items()[1].is_number()) {
    return std::nullopt;
  }
  return std::pair{*json_number_f64(v.items()[0]), *json_number_f64(v.items()[1])};
}

std::optional<std::string> line_chart(const Json& o, Failure& fail) {
  const Json::Array* series_items = list_member(o, "series", fail);
  if (!series_items) return std::nullopt;
  std::vector<LineSeries> series;
  for (const Json& s : *series_items) {
    // The comma expression stores the message and then returns none; every reader fails in this
    // one-statement form.
    if (!s.is_object()) return fail = "a series must be an object", std::nullopt;
    LineSeries line;
    std::optional<std::string> name = text_member(s, "name", fail);
    const Json::Array* points = list_member(s, "points", fail);
    // Both members are read before the check, so either fault ends the series; if both are bad,
    // the points message is the one kept.
    if (!name || !points) return std::nullopt;
    line.name = *name;
    for (const Json& p : *points) {
      // A null point is kept in place as a gap entry, so [[0,1], null, [2,3]] gives three entries
      // with the middle one a gap.
      if (p.is_null()) {
        line.points.push_back(PlotPoint::gap());
      } else if (std::optional<std::pair<double, double>> xy = pair_of(p)) {
        line.points.push_back(PlotPoint::at(xy->first, xy->second));
      } else {
        return fail = "a point must be [x, y] or null", std::nullopt;
      }
    }
    series.push_back(std::move(line));
  }
  const Json::Array* shading_items = list_member(o, "shading", fail);
  if (!shading_items) return std::nullopt;
  std::vector<ShadeSample> shading;
  for (const Json& s : *shading_items) {
    if (!s.is_object()) return fail = "a shading sample must be an object", std::nullopt;
    ShadeSample sample;
    // A sample without "x" sits at 0.
    std::optional<double> x = number_member(s, "x", 0, fail);
    if (!x) return std::nullopt;
    sample.x = *x;
    // An absent or null label leaves the sample's default label; only a string sets it.
    if (const Json* label = s.find("label"); label && !label->is_null()) {
      if (!label->is_string()) return fail = "a shading label must be a string or null", std::nullopt;
      sample.label = label->as_string();
    }
    shading.push_back(std::move(sample));
  }
  // With neither bound written the range is 0 to 1.
  std::optional<double> x_min = number_member(o, "x_min", 0, fail);
  std::optional<double> x_max = number_member(o, "x_max", 1, fail);
  std::optional<std::string> x_label = text_member(o, "x_label", fail);
  std::optional<std::string> y_label = text_member(o, "y_label", fail);
  std::optional<std::string> marker_text = text_member(o, "marker_text", fail);
  std::optional<std::string> note = text_member(o, "note", fail);
  std::optional<bool> discrete = flag_member(o, "discrete", fail);
  std::optional<bool> log_x = flag_member(o, "log_x", fail);
  // One check covers the eight reads above. A successful read never touches fail, and fail was
  // empty on arrival because every earlier read succeeded. So an empty fail here means every
  // optional holds a value, and the dereferences below are sound.
  if (!fail.empty()) return std::nullopt;
  std::optional<PlotMarker> marker;
  // Read after the common check, so a bad marker is reported only once the other members are good;
  // absent or null means no marker.
  if (const Json* m = o.find("marker"); m && !m->is_null()) {
    std::optional<std::pair<double, double>> xy = pair_of(*m);
    if (!xy) return fail = "\"marker\" must be [x, y] or null", std::nullopt;
    marker = PlotMarker{xy->first, xy->second};
  }
  return fig_line_chart(series, shading, *x_min, *x_max, *x_label, *y_label, marker, *marker_text, *note, *discrete,
                        *log_x);
}

std::optional<std::string> bar_chart(const Json& o, Failure& fail) {
  std::optional<std::vector<std::string>> categories = texts_member(o, "categories", fail);
  if (!categories) return std::nullopt;
  const Json::Array* group_items = list_member(o, "groups", fail);
  if (!group_items) return std::nullopt;
  std::vector<BarGroup> groups;
  for (const Json& g : *group_items) {
    if (!g.is_object()) return fail = "a group must be an object", std::nullopt;
    BarGroup group;
    std::optional<std::string> name = text_member(g, "name", fail);
    const Json::Array* values = list_member(g, "values", fail);
    if (!name || !values) return std::nullopt;
    group.name = *name;
    for (const Json& v : *values) {
      // A null value stays as an empty slot, so later values keep their positions in the group.
      if (v.is_null()) {
        group.values.push_back(std::nullopt);
      } else if (v.is_number()) {
        group.values.push_back(json_number_f64(v));
      } else {
        return fail = "a bar value must be a number or null", std::nullopt;
      }
    }
    groups.push_back(std::move(group));
  }
  const Json::Array* highlight_items = list_member(o, "highlight", fail);
  if (!highlight_items) return std::nullopt;
  std::vector<std::size_t> highlight;
  for (const Json& h : *highlight_items) {
    // Only a number that json_number_i64 turns into an integer is taken; any other value, and
    // negatives such as -1, fail.
    std::optional<std::int64_t> i = h.is_number() ? json_number_i64(h) : std::nullopt;
    if (!i || *i < 0) return fail = "a highlighted position must be a whole number from 0", std::nullopt;
    highlight.push_back(static_cast<std::size_t>(*i));
  }
  std::optional<std::string> x_label = text_member(o, "x_label", fail);
  std::optional<std::string> y_label = text_member(o, "y_label", fail);
  std::optional<std::string> note = text_member(o, "note", fail);
  if (!fail.empty()) return std::nullopt;
  return fig_bar_chart(*categories, groups, highlight, *x_label, *y_label, *note);
}

std::optional<std::string> heat_map(const Json& o, Failure& fail) {
  const Json::Array* row_items = list_member(o, "rows", fail);
  if (!row_items) return std::nullopt;
  // list_member reads an absent "rows" as empty, so a missing key and [] are both refused here.
  if (row_items->empty()) return fail = "\"rows\" must hold at least one row", std::nullopt;
  std::vector<std::vector<double>> rows;
  for (const Json& r : *row_items) {
    if (!r.is_array()) return fail = "a row must be a list", std::nullopt;
    std::vector<double> row;
    for (const Json& v : r.items()) {
      // A null cell becomes NaN through number_or_nan; any other non-number ends the read.
      std::optional<double> x = number_or_nan(v);
      if (!x) return fail = "a cell must be a number or null", std::nullopt;
      row.push_back(*x);
    }
    rows.push_back(std::move(row));
  }
  std::optional<std::vector<std::string>> row_labels = texts_member(o, "row_labels", fail);
  std::optional<std::vector<std::string>> column_labels = texts_member(o, "column_labels", fail);
  std::optional<std::string> note = text_member(o, "note", fail);
  // Same single check as in line_chart: a non-empty fail means one of the three reads above came
  // back empty.
  if (!fail.empty()) return std::nullopt;
  return fig_heat_map(rows, *row_labels, *column_labels, *note);
}


// One optional value per row: a number, or null for a row without value.
std::optional<std::vector<std::optional<double>>> row_values(const Json::Array& items, Failure& fail) {
  std::vector<std::optional<double>> out;
  for (const Json& v : items) {
    // Null keeps a slot without a value, so later values stay at their row positions.
    if (v.is_null()) {
      out.push_back(std::nullopt);
    } else if (v.is_number()) {
      out.push_back(json_number_f64(v));
    } else {
      return fail = "a row value must be a number or null", std::nullopt;
    }
  }
  return out;
}

// The variables (1 to 6 names) and the ring of a truth-table line.
struct TruthLine {
  std::vector<std::string> variables;
  // Kept apart from ring so that no ring and ring 0 can be told apart.
  bool ringed = false;
  std::uint64_t ring = 0;
  std::string note;
};

// most bounds the number of variables; both callers pass 6.
std::optional<TruthLine> truth_line(const Json& o, std::size_t most, Failure& fail) {
  TruthLine line;
  std::optional<std::vector<std::string>> variables = texts_member(o, "variables", fail);
  if (!variables) return std::nullopt;
  // Zero names fail as well as too many, e.g. seven names with most 6.
  if (variables->empty() || variables->size() > most)
    return fail = "\"variables\" must hold 1 to " + std::to_string(most) + " names", std::nullopt;
  line.variables = std::move(*variables);
  // Absent or null leaves ringed false; a number sets both fields, negatives fail, and 0 is a
  // valid ring.
  if (const Json* ring = o.find("ring"); ring && !ring->is_null()) {
    std::optional<std::int64_t> r = ring->is_number() ? json_number_i64(*ring) : std::nullopt;
    if (!r || *r < 0) return fail = "\"ring\" must be a whole number from 0 or null", std::nullopt;
    line.ringed = true;
    line.ring = static_cast<std::uint64_t>(*r);
  }
  std::optional<std::string> note = text_member(o, "note", fail);
  if (!note) return std::nullopt;
  line.note = std::move(*note);
  return line;
}

std::optional<std::string> truth_rows(const Json& o, Failure& fail) {
  std::optional<TruthLine> line = truth_line(o, 6, fail);
  if (!line) return std::nullopt;
  const Json::Array* column_items = list_member(o, "columns", fail);
  if (!column_items) return std::nullopt;
  // Nine or more columns fail before any column is read.
  if (column_items->size() > 8) return fail = "\"columns\" must hold at most 8 columns", std::nullopt;
  std::vector<TruthColumn> columns;
  for (const Json& c : *column_items) {
    if (!c.is_object()) return fail = "a column must be an object", std::nullopt;
    std::optional<std::string> name = text_member(c, "name", fail);
    const Json::Array* values = list_member(c, "values", fail);
    if (!name || !values) return std::nullopt;
    auto v = row_values(*values, fail);
    if (!v) return std::nullopt;
    columns.push_back(TruthColumn{*name, std::move(*v)});
  }
  return fig_truth_rows(line->variables, columns, line->ringed, line->ring, line->note);
}

std::optional<std::string> karnaugh_grid(const Json& o, Failure& fail) {
  std::optional<TruthLine> line = truth_line(o, 6, fail);
  if (!line) return std::nullopt;
  const Json::Array* items = list_member(o, "values", fail);
  if (!items) return std::nullopt;
  auto values = row_values(*items, fail);
  if (!values) return std::nullopt;
  return fig_karnaugh_grid(line->variables, *values, line->ringed, line->ring, line->note);
}

}  // namespace

std::optional<FiguresAnswer> qor_figures_line(std::string_view line) {
  // Only space, tab and CR count as leading blanks. A line of nothing else, or one whose first
  // other character is '#', gives no answer at all.
  std::size_t start = line.find_first_not_of(" \t\r");
  if (start == std::string_view::npos || line[start] == '#') return std::nullopt;
  // The whole line is parsed, leading blanks included; a parse error becomes a "!Driver: " answer
  // with no document.
  JsonParsed parsed = json_parse(line);
  if (!parsed.ok()) return FiguresAnswer{"!Driver: " + parsed.error, std::nullopt};
  const Json& o = *parsed.value;
  if (!o.is_object()) return FiguresAnswer{"!Driver: a line must be a JSON object", std::nullopt};
  const Json* render = o.find("render");
  if (!render || !render->is_string()) {
    return FiguresAnswer{"!Driver: the line names no \"render\"", std::nullopt};
  }
  Failure fail;
  std::optional<std::string> body;
  // Matched exactly, so "Line_chart" falls to the unknown-renderer answer, which quotes the name.
  const std::string& kind = render->as_string();
  if (kind == "line_chart") {
    body = line_chart(o, fail);
  } else if (kind == "bar_chart") {
    body = bar_chart(o, fail);
  } else if (kind == "heat_map") {
    body = heat_map(o, fail);
  } else if (kind == "truth_rows") {
    body = truth_rows(o, fail);
  } else if (kind == "karnaugh_grid") {
    body = karnaugh_grid(o, fail);
  } else {
    return FiguresAnswer{"!Driver: unknown renderer " + json_quote(kind), std::nullopt};
  }
  // Every reader sets fail whenever it returns none, so the message is there to report.
  if (!body) return FiguresAnswer{"!Driver: " + fail, std::nullopt};
  std::vector<Figure> figures;
  // The document is read back from the first entry the call leaves in figures.
  fig_svg_document("", "render", figures, FigureBody{"render", *body, ""});
  Json answer = Json::object();
  answer.set("body", Json::string(*body));
  answer.set("svg", Json::string(figures[0].svg));
  // The answer line holds both texts JSON-quoted, and the document is handed back unquoted so the
  // caller can run the check on it.
  return FiguresAnswer{json_write(answer), figures[0].svg};
}
