// The chart renderers: line chart ranges, bands, dots, legend and marker; bar chart layout, classes
// and value texts; heat-map cells, shades and labels; every body checked as a figure document.
#include <gtest/gtest.h>

#include <cmath>

#include "figures/charts.h"
#include "support/figure_support.h"

namespace {

using Labels = std::vector<std::string>;

LineSeries series_of(std::string name, std::vector<std::pair<double, double>> xy) {
  LineSeries s{std::move(name), {}};
  for (auto [x, y] : xy) s.points.push_back(PlotPoint::at(x, y));
  return s;
}

std::string line(std::vector<LineSeries> series, double x_min, double x_max, std::optional<PlotMarker> marker = {},
                 std::string marker_text = "", bool discrete = false, bool log_x = false,
                 std::vector<ShadeSample> shading = {}) {
  return fig_line_chart(series, shading, x_min, x_max, "x", "y", marker, marker_text, "", discrete, log_x);
}

// The tick labels along x (y 298) and along y (x 90).
Labels x_ticks(const SvgNode& root) {
  Labels out;
  for (const SvgNode* n : root.with_class("qorp-t")) {
    if (n->attr("y") == "298") out.push_back(n->text);
  }
  return out;
}
Labels y_ticks(const SvgNode& root) {
  Labels out;
  for (const SvgNode* n : root.with_class("qorp-t")) {
    if (n->attr("x") == "90") out.push_back(n->text);
  }
  return out;
}

std::size_t count(const SvgNode& root, const char* cls) { return root.with_class(cls).size(); }

}  // namespace

TEST(FigureLineChart, XRange) {
  struct Case {
    const char* name;
    double lo, hi;
    bool discrete, log_x;
    Labels ticks;
  };
  const Case cases[] = {
      {"one x widened and padded to 4.44 .. 5.56", 5, 5, false, false, {"4.6", "4.8", "5", "5.2", "5.4"}},
      {"0 .. 0 to -1.12 .. 1.12", 0, 0, false, false, {"-1", "-0.5", "0", "0.5", "1"}},
      {"log asked with x_min 0: linear", 0, 100, false, true, {"0", "20", "40", "60", "80", "100"}},
      {"log", 1, 1000, false, true, {"1", "10", "100", "1000"}},
      {"discrete log: 1/1.3 .. 1300", 1, 1000, true, true, {"1", "10", "100", "1000"}},
      {"discrete linear padded", 0, 10, true, false, {"0", "2", "4", "6", "8", "10"}},
      {"reversed: widened, still reversed, one tick", 5, 1, false, false, {"4.5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SvgNode root = checked_figure(line({series_of("", {{c.lo, 1}, {c.hi, 2}})}, c.lo, c.hi, {}, "", c.discrete, c.log_x));
    EXPECT_EQ(x_ticks(root), c.ticks);
  }
}

TEST(FigureLineChart, YRange) {
  // 1 and 5000: a logarithmic y axis from 1/1.3 to 6500; a marker that is no number cannot stand on it.
  SvgNode logged = checked_figure(line({series_of("", {{0, 1}, {1, 5000}})}, 0, 1, PlotMarker{0.5, NAN}, "m"));
  EXPECT_EQ(y_ticks(logged), (Labels{"1", "10", "100", "1000"}));
  EXPECT_EQ(count(logged, "qorp-m"), 0u);
  // The marker's value takes part in the range: at 0 the axis is linear.
  SvgNode zero = checked_figure(line({series_of("", {{0, 1}, {1, 5000}})}, 0, 1, PlotMarker{0.5, 0}, "m"));
  EXPECT_EQ(y_ticks(zero).front(), "0");
  EXPECT_EQ(count(zero, "qorp-m"), 1u);

  // One y value widened by a tenth of its size, then padded.
  SvgNode single = checked_figure(line({series_of("", {{0, 10}})}, 0, 1));
  EXPECT_EQ(y_ticks(single), (Labels{"9", "9.5", "10", "10.5", "11"}));

  // Ten values between 1 and 2 and an outlier of 1000: the range is cut to the bulk.
  std::vector<std::pair<double, double>> xy;
  for (int k = 0; k < 10; ++k) xy.push_back({k, 1 + k / 10.0});
  xy.push_back({10, 1000});
  SvgNode cut = checked_figure(line({series_of("", xy)}, 0, 10));
  EXPECT_EQ(y_ticks(cut), (Labels{"1", "1.5", "2", "2.5"}));
  // A marker outside the band widens it again.
  SvgNode marked = checked_figure(line({series_of("", xy)}, 0, 10, PlotMarker{5, 8}, "you"));
  EXPECT_EQ(y_ticks(marked), (Labels{"5", "10", "15"}));
  // With only ten values the outlier is q9 itself and nothing is cut.
  xy.erase(xy.begin());
  SvgNode uncut = checked_figure(line({series_of("", xy)}, 0, 10));
  EXPECT_EQ(y_ticks(uncut).back(), "1000");
}

TEST(FigureLineChart, DotsLegendAndClasses) {
  auto points = [](int n) {
    std::vector<std::pair<double, double>> xy;
    for (int k = 0; k < n; ++k) xy.push_back({k, k * k});
    return xy;
  };
  EXPECT_EQ(count(checked_figure(line({series_of("", points(12))}, 0, 11)), "qorp-d"), 12u);
  EXPECT_EQ(count(checked_figure(line({series_of("", points(13))}, 0, 12)), "qorp-d"), 0u);
  EXPECT_EQ(count(checked_figure(line({series_of("", points(100))}, 0, 99, {}, "", true)), "qorp-d"), 64u);

  std::vector<LineSeries> five;
  for (int k = 0; k < 5; ++k) five.push_back(series_of("s" + std::to_string(k), {{0, k}, {1, k + 1}}));
  SvgNode root = checked_figure(line(five, 0, 1));
  EXPECT_EQ(count(root, "qorp-c"), 2u);  // the fifth series takes the first classes again
  EXPECT_EQ(count(root, "qorp-c4"), 1u);
  EXPECT_EQ(count(root, "qorp-d"), 4u);
  EXPECT_EQ(texts_of(root, "qorp-lt"), (Labels{"s4", "s3", "s2", "s1"}));
  EXPECT_EQ(count(root, "qorp-b"), 1u);  // the fifth series' swatch

  std::string alone = line({series_of("alone", {{0, 1}, {1, 2}})}, 0, 1);
  // The path data as written, its final space included.
  EXPECT_NE(alone.find("<path class=\"qorp-c\" d=\"M96.0,265.5 L504.0,56.5 \"/>"), std::string::npos) << alone;
  SvgNode one = checked_figure(alone);
  EXPECT_EQ(count(one, "qorp-lt"), 0u);
}

TEST(FigureLineChart, Bands) {
  std::vector<ShadeSample> shading = {{0, "A"}, {1, "A"}, {2, std::nullopt}, {3, "B"}, {4, "A"}};
  std::string body = line({series_of("", {{0, 1}, {4, 2}})}, 0, 4, {}, "", false, false, shading);
  EXPECT_TRUE(body.starts_with("<rect class=\"qorp-s\" x=\"96.0\" y=\"44\" width=\"153.0\" height=\"234\"/>"
                               "<rect class=\"qorp-s2\" x=\"351.0\" y=\"44\" width=\"102.0\" height=\"234\"/>"
                               "<rect class=\"qorp-s\" x=\"453.0\" y=\"44\" width=\"51.0\" height=\"234\"/>"
                               "<rect class=\"qorp-s\" x=\"104\" y=\"245.0\" width=\"12\" height=\"10\"/>"
                               "<text class=\"qorp-lt\" x=\"120\" y=\"254.0\">A</text>"
                               "<rect class=\"qorp-s2\" x=\"104\" y=\"261.0\" width=\"12\" height=\"10\"/>"
                               "<text class=\"qorp-lt\" x=\"120\" y=\"270.0\">B</text>"))
      << body;
  checked_figure(body);
}

TEST(FigureLineChart, MarkerAndEmptyCharts) {
  // No series and no marker: the axes with x ticks and no y axis.
  SvgNode bare = checked_figure(line({}, 0, 10));
  EXPECT_EQ(y_ticks(bare), Labels{});
  EXPECT_EQ(x_ticks(bare).size(), 6u);
  EXPECT_TRUE(bare.named("clipPath").empty());
  // No series but a marker: the y range comes from the marker; the clip group is empty.
  SvgNode marker_only = checked_figure(line({}, 0, 10, PlotMarker{5, 3}, "you"));
  EXPECT_EQ(count(marker_only, "qorp-m"), 1u);
  EXPECT_EQ(y_ticks(marker_only), (Labels{"2.7", "2.8", "2.9", "3", "3.1", "3.2", "3.3"}));
  // An empty series with a marker at x only: n counts the marker.
  std::string caption(20, 'c');
  std::string right = line({series_of("", {{0, 0}, {10, 10}})}, 0, 10, PlotMarker{9.5, 5}, caption);
  EXPECT_NE(right.find("text-anchor=\"end\">" + caption + "</text>"), std::string::npos);
  std::string left = line({series_of("", {{0, 0}, {10, 10}})}, 0, 10, PlotMarker{1, 5}, caption);
  EXPECT_NE(left.find("text-anchor=\"start\">" + caption + "</text>"), std::string::npos);
  std::string wide = line({series_of("", {{0, 0}, {10, 10}})}, 0, 10, PlotMarker{5, 9.9}, std::string(50, 'w'));
  SvgNode root = checked_figure(wide);
  const SvgNode* mt = root.with_class("qorp-mt").at(0);
  EXPECT_EQ(mt->attr("text-anchor"), "middle");
  EXPECT_EQ(mt->attr("x"), "300.0");
  EXPECT_EQ(mt->text, std::string(37, 'w') + "...");
  EXPECT_EQ(mt->attr("y"), "80.6");  // a point near the top gets its caption below it
}

// Values near ±1e308 and infinities: no element holds a number that is not finite.
TEST(FigureLineChart, OverflowingRanges) {
  const double inf = INFINITY;
  std::vector<LineSeries> series = {series_of("a", {{0, 1e308}, {1, -1e308}, {2, 1}}),
                                    series_of("b", {{-1e308, 5}, {1e308, inf}, {3, -inf}})};
  std::vector<ShadeSample> bands = {{-1e308, "A"}, {1e308, "B"}};
  checked_figure(fig_line_chart(series, bands, -1e308, 1e308, "x", "y", PlotMarker{1e308, -1e308},
                                "m", "n", false, false));
  checked_figure(fig_line_chart(series, {}, 1, 1.38e308 * 1.3, "x", "y", PlotMarker{1, 1}, "m", "", true, true));
  checked_figure(fig_line_chart(series, {}, NAN, NAN, "", "", PlotMarker{NAN, NAN}, "", "", true, false));
  std::vector<LineSeries> tiny = {series_of("", {{0, 5e-324}, {1, 1e-323}})};
  checked_figure(fig_line_chart(tiny, {}, 0, 5e-324, "", "", {}, "", "",
                                false, false));
}

TEST(FigureEntryLabel, Names) {
  EXPECT_EQ(fig_entry_label({"T", std::nullopt}), "T");
  EXPECT_EQ(fig_entry_label({"T", 0}), "T[1]");
  EXPECT_EQ(fig_entry_label({"v", 9}), "v[10]");
}

namespace {

std::string bars(std::vector<std::string> categories, std::vector<BarGroup> groups,
                 std::vector<std::size_t> highlight = {}) {
  return fig_bar_chart(categories, groups, highlight, "x", "y", "");
}

Labels names(std::size_t n) {
  Labels out;
  for (std::size_t k = 0; k < n; ++k) out.push_back("category" + std::to_string(k) + "name");
  return out;
}

}  // namespace

TEST(FigureBarChart, TwoBars) {
  std::string body = bars({"a", "b"}, {{"g", {2, 5}}});
  EXPECT_NE(body.find("<rect class=\"qorp-b\" x=\"168.0\" y=\"181.9\" width=\"59.0\" height=\"83.6\"/>"
                      "<text class=\"qorp-bt\" x=\"198.0\" y=\"177.9\" text-anchor=\"middle\">2</text>"
                      "<text class=\"qorp-t\" x=\"198.0\" y=\"298\" text-anchor=\"middle\">a</text>"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("<rect class=\"qorp-b\" x=\"372.0\" y=\"56.5\" width=\"59.0\" height=\"208.9\"/>"
                      "<text class=\"qorp-bt\" x=\"402.0\" y=\"55.0\" text-anchor=\"middle\">5</text>"),
            std::string::npos)
      << body;
  SvgNode root = checked_figure(body);
  EXPECT_EQ(y_ticks(root), (Labels{"0", "1", "2", "3", "4", "5"}));
  EXPECT_EQ(fig_bar_chart_single(Labels{"a", "b"}, {"g", {2, 5}}, std::nullopt, "x", "y", ""), body);
}

TEST(FigureBarChart, Layout) {
  // Ratio above 10000: logarithmic; 5000 stays linear.
  EXPECT_EQ(y_ticks(checked_figure(bars({"a", "b"}, {{"g", {1, 20000}}}))).front(), "1");
  EXPECT_EQ(y_ticks(checked_figure(bars({"a", "b"}, {{"g", {1, 5000}}}))).front(), "0");
  // A negative bar hangs from the baseline; its text stands 13 below its lower end.
  SvgNode neg = checked_figure(bars({"a", "b"}, {{"g", {-3, 5}}}));
  const SvgNode* bar = neg.with_class("qorp-b").at(0);
  const SvgNode* text = neg.with_class("qorp-bt").at(0);
  EXPECT_EQ(text->text, "-3");
  EXPECT_NEAR(std::stod(*text->attr("y")), std::stod(*bar->attr("y")) + std::stod(*bar->attr("height")) + 13, 0.11);
  // Names cut to 12 characters up to 8 categories, to 6 from 9; 15 categories label every other.
  EXPECT_EQ(x_ticks(checked_figure(bars(names(8), {{"g", {1}}}))).at(0), "category0...");
  EXPECT_EQ(x_ticks(checked_figure(bars(names(9), {{"g", {1}}}))).at(0), "cat...");
  EXPECT_EQ(x_ticks(checked_figure(bars(names(15), {{"g", {1}}}))).size(), 8u);
  EXPECT_EQ(x_ticks(checked_figure(bars(names(14), {{"g", {1}}}))).size(), 14u);
  // Value texts only for at most 16 bars.
  std::vector<BarGroup> three = {{"a", {1, 2, 3, 4, 5, 6}}, {"b", {1, 2, 3, 4, 5, 6}}, {"c", {1, 2, 3, 4, 5, 6}}};
  SvgNode eighteen = checked_figure(bars(names(6), three));
  EXPECT_EQ(count(eighteen, "qorp-bt"), 0u);
  EXPECT_EQ(texts_of(eighteen, "qorp-lt"), (Labels{"c", "b", "a"}));
  EXPECT_EQ(count(checked_figure(bars(names(5), three)), "qorp-bt"), 15u);
  // One category, one group: the bar is 60 wide, drawn 59 from x 270.
  EXPECT_NE(bars({"only"}, {{"g", {1}}}).find("<rect class=\"qorp-b\" x=\"270.0\" y=\""), std::string::npos);
  // A highlight with one group; ignored with two.
  SvgNode high = checked_figure(bars({"a", "b", "c", "d"}, {{"g", {1, 2, 3, 4}}}, {2}));
  EXPECT_EQ(count(high, "qorp-b"), 1u);
  EXPECT_EQ(count(high, "qorp-b4"), 3u);
  EXPECT_EQ(high.with_class("qorp-b")[0]->attr("x"), "321.0");
  SvgNode two = checked_figure(bars({"a", "b"}, {{"g", {1, 2}}, {"h", {3, 4}}}, {1}));
  EXPECT_EQ(count(two, "qorp-b2"), 3u);  // two bars and a swatch
  EXPECT_EQ(count(checked_figure(fig_bar_chart_single(Labels{"a", "b", "c"}, {"g", {1, 2, 3}}, 1, "", "", "")),
                  "qorp-b4"),
            2u);
  // A short values list: no bars for the missing entries.
  EXPECT_EQ(count(checked_figure(bars({"a", "b", "c"}, {{"g", {1}}})), "qorp-b"), 1u);
  // No category or no value: an empty body.
  EXPECT_EQ(bars({}, {{"g", {1}}}), "");
  EXPECT_EQ(bars({"a"}, {{"g", {std::nullopt}}}), "");
  EXPECT_EQ(bars({"a"}, {}), "");
}

// The y range holds 0, widened when it has no spread or spreads beyond the doubles, then padded.
TEST(FigureBarChart, YRange) {
  struct Case {
    const char* name;
    std::vector<std::optional<double>> values;
    Labels ticks;
    std::size_t bars;
  };
  const std::vector<Case> cases = {
      {"0: widened by 1", {0, 0}, {"-1", "-0.5", "0", "0.5", "1"}, 2},
      {"NaN only: as 0", {NAN, std::nullopt}, {"-1", "-0.5", "0", "0.5", "1"}, 0},
      {"negative: 0 at the top", {-4, -2}, {"-4", "-3", "-2", "-1", "0"}, 2},
      {"tiny on both sides of 0", {-1e-300, 1e-300}, {"-1e-300", "-5e-301", "0", "5e-301", "1e-300"}, 2},
      {"up to 1e308: padded, not widened", {1e308, 1e308}, {"0", "2e+307", "4e+307", "6e+307", "8e+307", "1e+308"}, 0},
      {"a spread beyond the doubles: nothing can be placed", {-1e308, 1e308}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SvgNode root = checked_figure(bars({"a", "b"}, {{"g", c.values}}));
    EXPECT_EQ(y_ticks(root), c.ticks);
    EXPECT_EQ(count(root, "qorp-b"), c.bars);
  }
}

TEST(FigureBarChart, OverflowingValues) {
  checked_figure(bars({"a", "b", "c"}, {{"g", {1e308, -1e308, NAN}}, {"h", {INFINITY, -INFINITY, 5e-324}}}));
  checked_figure(bars({"a", "b"}, {{"g", {1e-300, 1e308}}}));
  checked_figure(bars({"a"}, {{"g", {NAN}}}));
}

TEST(FigureHeatMap, Layout) {
  std::string body = fig_heat_map({{1, 2, 3}, {-2, NAN, 1}}, Labels{"r1", "r2"}, Labels{"c1", "c2", "c3"}, "note");
  EXPECT_TRUE(body.starts_with(
      "<text class=\"qorp-mt\" x=\"96\" y=\"20\">note</text>"
      "<rect class=\"qorp-hp\" x=\"202.0\" y=\"52.0\" width=\"69.0\" height=\"69.0\" fill-opacity=\"0.38\"/>"
      "<text class=\"qorp-ht\" x=\"237.0\" y=\"91.9\" text-anchor=\"middle\" font-size=\"14\">1</text>"))
      << body;
  EXPECT_NE(body.find("<rect class=\"qorp-hn\" x=\"202.0\" y=\"122.0\" width=\"69.0\" height=\"69.0\" "
                      "fill-opacity=\"0.64\"/>"),
            std::string::npos);
  std::string two = fig_heat_map({{-2, 1}}, {}, {}, "");
  EXPECT_NE(two.find("class=\"qorp-hn\" x=\"237.0\" y=\"52.0\" width=\"69.0\" height=\"69.0\" fill-opacity=\"0.90\""), std::string::npos) << two;
  EXPECT_NE(two.find("class=\"qorp-hp\" x=\"307.0\" y=\"52.0\" width=\"69.0\" height=\"69.0\" fill-opacity=\"0.51\""), std::string::npos) << two;
  EXPECT_NE(body.find("<rect class=\"qorp-f\" x=\"272.0\" y=\"122.0\" width=\"70.0\" height=\"70.0\"/>"),
            std::string::npos);
  EXPECT_NE(body.find("<text class=\"qorp-lt\" x=\"197.0\" y=\"91.0\" text-anchor=\"end\" font-size=\"12\">r1</text>"),
            std::string::npos);
  EXPECT_NE(body.find("<text class=\"qorp-lt\" x=\"237.0\" y=\"207.0\" text-anchor=\"middle\" "
                      "font-size=\"12\">c1</text>"),
            std::string::npos);
  SvgNode root = checked_figure(body);
  EXPECT_EQ(texts_of(root, "qorp-ht"), (Labels{"1", "2", "3", "-2", "1"}));

  SvgNode zeros = checked_figure(fig_heat_map({{0, 0}, {0, -0.0}}, {}, {}, ""));
  for (const SvgNode* n : zeros.with_class("qorp-hp")) EXPECT_EQ(n->attr("fill-opacity"), "0.12");
  EXPECT_EQ(count(zeros, "qorp-hp"), 4u);
}

TEST(FigureHeatMap, Sizes) {
  auto square = [](std::size_t r, std::size_t c) {
    std::vector<std::vector<double>> rows(r, std::vector<double>(c, 1.5));
    return rows;
  };
  auto labels = [](std::size_t n) {
    Labels out;
    for (std::size_t k = 0; k < n; ++k) out.push_back("label" + std::to_string(k));
    return out;
  };
  SvgNode big = checked_figure(fig_heat_map(square(40, 40), labels(40), labels(40), ""));
  EXPECT_EQ(count(big, "qorp-ht"), 0u);
  Labels lt = texts_of(big, "qorp-lt");
  ASSERT_EQ(lt.size(), 28u);  // 14 row labels and 14 column labels, every third
  EXPECT_EQ(lt[1], "label3");
  EXPECT_EQ(lt[14], "..");  // k = 2: nothing of the label after ".."
  EXPECT_EQ(big.with_class("qorp-hp")[0]->attr("width"), "5.3");  // s = 6.35
  EXPECT_EQ(count(checked_figure(fig_heat_map(square(12, 12), {}, {}, "")), "qorp-ht"), 144u);
  EXPECT_EQ(count(checked_figure(fig_heat_map(square(12, 13), {}, {}, "")), "qorp-ht"), 0u);
  // Wider than the box allows: cells keep a size of at least 0.
  checked_figure(fig_heat_map(square(2, 500), labels(2), labels(500), ""));
  checked_figure(fig_heat_map({{1e308, -1e308, INFINITY, 5e-324}}, {}, {}, ""));
  checked_figure(fig_heat_map({{}, {1, 2}}, labels(3), labels(3), "n"));
  checked_figure(fig_heat_map({}, {}, {}, "n"));
}

TEST(FigureHeatMap, MatrixRows) {
  auto rows_of = [](const std::string& text) { return fig_matrix_rows(*json_parse(text).value); };
  EXPECT_EQ(rows_of("[[1, 2], [3, 4.5]]"), (std::vector<std::vector<double>>{{1, 2}, {3, 4.5}}));
  std::string forty_one = "[";
  for (int k = 0; k < 41; ++k) forty_one += k ? ",[1]" : "[1]";
  forty_one += "]";
  std::string wide = "[[";
  for (int k = 0; k < 41; ++k) wide += k ? ",1" : "1";
  wide += "]]";
  const char* refused[] = {"[[]]", "[[1, 2, 3], [1, 2]]", "[[1, \"2\"]]", "[[1e999]]", "[]", "[1, 2]",
                           "[[true]]", "[[[1]]]", "{}", "null"};
  for (const char* r : refused) EXPECT_EQ(rows_of(r), std::nullopt) << r;
  EXPECT_EQ(rows_of(forty_one), std::nullopt);
  EXPECT_EQ(rows_of(wide), std::nullopt);
}
