// The qor-figures driver's render lines: answers, skipped lines, the "!Driver:" texts, and the
// documents of the obvious faults passing the strict check.
#include <gtest/gtest.h>

#include "json.h"
#include "qor_figures.h"
#include "svg_check.h"

namespace {

// The answer's documents checked; the answer line parsed.
Json answer_of(const std::string& line) {
  // Every line given here must produce an answer carrying an SVG document that passes the strict
  // svg_check. The answer line is then parsed as JSON and returned. An empty Json comes back when
  // either step fails, with the failure already recorded.
  std::optional<FiguresAnswer> a = qor_figures_line(line);
  EXPECT_TRUE(a.has_value());
  if (!a) return Json();
  EXPECT_TRUE(a->svg.has_value()) << a->line;
  if (a->svg) {
    SvgChecked checked = svg_check(*a->svg);
    EXPECT_TRUE(checked.ok()) << checked.error;
  }
  JsonParsed p = json_parse(a->line);
  EXPECT_TRUE(p.ok()) << a->line;
  return p.ok() ? *p.value : Json();
}

}  // namespace

TEST(FiguresRenderLines, RenderLines) {
  // Pins one bar's exact geometry to one decimal. The root and title ids use the slug base
  // "render" with figure number 1, as the figure document tests do.
  Json bars = answer_of(R"({"render": "bar_chart", "categories": ["a", "b"], "groups": [{"name": "g", "values": [2, 5]}]})");
  EXPECT_NE(json_text(bars, "body").find("<rect class=\"qorp-b\" x=\"372.0\" y=\"56.5\" width=\"59.0\" height=\"208.9\"/>"),
            std::string_view::npos);
  EXPECT_TRUE(json_text(bars, "svg").starts_with("<svg class=\"qorp\" viewBox=\"0 0 520 340\" role=\"img\" "
                                                 "aria-labelledby=\"qorr-render-1-t\""));
  // The desc element is written even though it is empty here.
  EXPECT_NE(json_text(bars, "svg").find("<title id=\"qorr-render-1-t\">render</title><desc id=\"qorr-render-1-d\"></desc>"),
            std::string_view::npos);

  // A negative, a positive, a zero and a null cell, with one row label for two rows. The body must
  // hold a qorp-f rect and a 0.90 fill opacity.
  Json heat = answer_of(R"({"render": "heat_map", "rows": [[-2, 1], [null, 0]], "row_labels": ["r"], "note": "n"})");
  EXPECT_NE(json_text(heat, "body").find("fill-opacity=\"0.90\""), std::string_view::npos);
  EXPECT_NE(json_text(heat, "body").find("<rect class=\"qorp-f\""), std::string_view::npos);

  // A null point between two points, a shading entry whose label is null, a marker and both flags
  // given. The body must hold a qorp-c path that starts with a move.
  Json chart = answer_of(R"({"render": "line_chart", "series": [{"name": "a", "points": [[0, 1], null, [2, 3]]}],
      "shading": [{"x": 0, "label": "A"}, {"x": 2, "label": null}], "x_min": 0, "x_max": 2, "x_label": "x",
      "y_label": "y", "marker": [1, 2], "marker_text": "you", "note": "n", "discrete": true, "log_x": false})");
  EXPECT_NE(json_text(chart, "body").find("<path class=\"qorp-c\" d=\"M"), std::string_view::npos);
}

// The decided faults through the driver: a forbidden character in a text, values near ±1e308 and a
// logarithmic range to infinity all give sound documents.
TEST(FiguresRenderLines, FaultsGiveSoundDocuments) {
  // Texts carry control characters and U+FFFE, which XML forbids. The points reach ±1e308, and
  // 1e999 lies beyond the double range. The helper's checks are the whole test.
  answer_of(R"({"render": "line_chart", "series": [{"name": "bell\u0007", "points": [[0, 1e308], [1, -1e308], [2, 1e999]]},
      {"name": "b", "points": [[-1e308, 0], [1e308, 1]]}], "x_min": -1e308, "x_max": 1e308, "note": "\u0001\uFFFE",
      "marker": [0, -1e308], "marker_text": "\u0007"})");
  // A logarithmic x range whose top, 1.8e308, is past the largest double.
  answer_of(R"({"render": "line_chart", "series": [{"name": "a", "points": [[1, 1], [1e308, 2]]}], "x_min": 1,
      "x_max": 1.8e308, "log_x": true, "discrete": true})");
  answer_of(R"({"render": "bar_chart", "categories": ["\u0007"], "groups": [{"name": "g", "values": [1e308]},
      {"name": "h", "values": [-1e308]}]})");
  answer_of(R"({"render": "heat_map", "rows": [[1e308, -1e308, 1e999]], "column_labels": ["\u001f"]})");
}

TEST(FiguresRenderLines, SkippedAndBadLines) {
  // Blank and comment lines produce no answer at all, unlike bad lines, which answer with a
  // "!Driver:" text.
  EXPECT_FALSE(qor_figures_line("").has_value());
  EXPECT_FALSE(qor_figures_line("   ").has_value());
  EXPECT_FALSE(qor_figures_line("# a comment").has_value());
  struct Case {
    const char* line;
    const char* answer;
  };
  const Case cases[] = {
      {"[1]", "!Driver: a line must be a JSON object"},
      {"{}", "!Driver: the line names no \"render\""},
      {R"({"render": "pie"})", "!Driver: unknown renderer \"pie\""},
      {R"({"render": "line_chart", "series": [{"points": [[1]]}]})", "!Driver: a point must be [x, y] or null"},
      {R"({"render": "line_chart", "x_min": "0"})", "!Driver: \"x_min\" must be a number"},
      {R"({"render": "line_chart", "discrete": 1})", "!Driver: \"discrete\" must be true or false"},
      {R"({"render": "line_chart", "marker": [1]})", "!Driver: \"marker\" must be [x, y] or null"},
      {R"({"render": "bar_chart", "categories": [1]})", "!Driver: \"categories\" must be a list of strings"},
      {R"({"render": "bar_chart", "groups": [{"values": ["1"]}]})", "!Driver: a bar value must be a number or null"},
      {R"({"render": "bar_chart", "highlight": [-1]})", "!Driver: a highlighted position must be a whole number from 0"},
      {R"({"render": "heat_map", "rows": []})", "!Driver: \"rows\" must hold at least one row"},
      {R"({"render": "heat_map", "rows": [["x"]]})", "!Driver: a cell must be a number or null"},
      {R"({"render": "heat_map", "rows": [1]})", "!Driver: a row must be a list"},
      {R"({"render": "heat_map", "rows": [[1]], "note": 3})", "!Driver: \"note\" must be a string"},
  };
  // Each bad line answers with exactly its message and no document.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::optional<FiguresAnswer> a = qor_figures_line(c.line);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->line, c.answer);
    EXPECT_FALSE(a->svg.has_value());
  }
  // For malformed JSON only the prefix is pinned, leaving the parser's own wording free.
  std::optional<FiguresAnswer> bad = qor_figures_line("{nope");
  ASSERT_TRUE(bad);
  EXPECT_TRUE(bad->line.starts_with("!Driver: ")) << bad->line;
}
