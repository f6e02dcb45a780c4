// Plot primitives and sweep ranges: ticks, axes, path data with its breaks, legend, layout numbers,
// the sample values of a sweep axis, and the range, order and names of a sweep.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "figures/charts.h"
#include "figures/driver.h"
#include "figures/plot.h"
#include "figures/sweep_range.h"
#include "num.h"
#include "support/figure_kinds.h"
#include "support/figure_support.h"

namespace {

// Builds a linear scale whose lo lands on pixel 96 and hi on pixel 504, so with (0, 4) the value 1
// maps to 96 + 408 / 4 = 198, as the path cases below expect.
PlotScale linear(double lo, double hi) { return PlotScale{lo, hi, 96, 504, false}; }
// Same pixel span as linear, with the log flag set; in PathData, logarithmic(1, 10) puts 1 at
// pixel 96 and 10 at pixel 504.
PlotScale logarithmic(double lo, double hi) { return PlotScale{lo, hi, 96, 504, true}; }

// Turns ticks into text with fmt_sig at 4 significant digits, so cases compare labels such as
// "0.2" or "1e+06" rather than doubles that differ in the last bits.
std::vector<std::string> labels(const std::vector<double>& ticks) {
  std::vector<std::string> out;
  for (double t : ticks) out.push_back(fmt_sig(t, 4));
  return out;
}

using Labels = std::vector<std::string>;

}  // namespace

// Each case gives the labels the tick picker must yield; the degenerate ranges (lo = hi, reversed,
// a span that overflows) all collapse to a single tick at lo.
TEST(FigurePlot, Ticks) {
  struct Case {
    const char* name;
    PlotScale scale;
    Labels want;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // "0-7" shows the raw step 7 / 5 = 1.4 being replaced by 1, giving eight ticks; "log 2-8" has
  // only one power of ten inside, so it yields just "4"; "log 0.5-2000" keeps only the powers of
  // ten inside the range.
  const Case cases[] = {
      {"0-100", linear(0, 100), {"0", "20", "40", "60", "80", "100"}},
      {"0-1", linear(0, 1), {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
      {"0-7, raw step 1.4", linear(0, 7), {"0", "1", "2", "3", "4", "5", "6", "7"}},
      {"-0.3-0.3", linear(-0.3, 0.3), {"-0.2", "-0.1", "0", "0.1", "0.2", "0.3"}},
      {"lo = hi", linear(5, 5), {"5"}},
      {"reversed", linear(5, 1), {"5"}},
      {"infinite span", linear(-1e308, 1e308), {"-1e+308"}},
      {"log 1-1000", logarithmic(1, 1000), {"1", "10", "100", "1000"}},
      {"log 1-1e12", logarithmic(1, 1e12), {"1", "1000", "1e+06", "1e+09", "1e+12"}},
      {"log 2-8", logarithmic(2, 8), {"4"}},
      {"log 0.5-2000", logarithmic(0.5, 2000), {"1", "10", "100", "1000"}},
      {"log to +inf", logarithmic(1, inf), {"1", "inf", "inf", "inf", "inf", "inf"}},
      {"log from 0", logarithmic(0, 10), {"0", "0", "0", "0", "0", "0"}},
  };
  // SCOPED_TRACE names the failing case, since the expectations alone do not say which row broke.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(labels(fig_ticks(c.scale)), c.want);
  }
  // The tick near zero is exactly 0, not the remainder of the repeated addition.
  std::vector<double> t = fig_ticks(linear(-0.3, 0.3));
  // ASSERT rather than EXPECT, so a short result stops the test before t[2] is read.
  ASSERT_EQ(t.size(), 6u);
  // 0.0 == -0.0 holds for doubles, so the signbit check below is what rules out a negative zero
  // from the summed steps.
  EXPECT_EQ(t[2], 0.0);
  EXPECT_FALSE(std::signbit(t[2]));
  // An exact comparison: the second tick of 0 .. 1 must be the double 0.2 itself, not a value a
  // few ulps away.
  EXPECT_EQ(fig_ticks(linear(0, 1))[1], 0.2);
}

// An infinite upper end on a log axis: at most 7 ticks, and the axes leave out those that cannot
// be placed.
TEST(FigurePlot, LogAxisToInfinity) {
  // The lower ends run from 1 down to 5e-324, the least subnormal, and up to 1e300, so the
  // infinite end is met with both tiny and huge finite starts.
  const double inf = std::numeric_limits<double>::infinity();
  for (double lo : {1.0, 1e-300, 5e-324, 1e300}) {
    SCOPED_TRACE(lo);
    // At most 7 ticks, so a range with no finite top never yields an unbounded list.
    EXPECT_LE(fig_ticks(logarithmic(lo, inf)).size(), 7u);
    std::string body;
    // The y scale's top, 1.38e308 * 1.3, is finite and close to the largest double, so the axes
    // draw one infinite range and one enormous finite one together.
    fig_axes(body, logarithmic(lo, inf), logarithmic(lo, 1.38e308 * 1.3), "x", "y", "");
    // The body must pass checked_figure for every lower end, even when ticks are left out.
    checked_figure(body);
  }
}

// fig_put_1 writes one decimal and keeps the sign of a value that rounds to zero (-0.04 gives
// "-0.0"); fig_put_num writes whole numbers without a point and small ones without an exponent
// (1e-7 gives "0.0000001").
TEST(FigurePlot, LayoutNumbers) {
  struct Case {
    double x;
    const char* one;
    const char* num;
  };
  // 0.05 and 0.25 differ: 0.05 is stored a little above the decimal and rounds up to "0.1", while
  // 0.25 is an exact tie and goes to the even digit, "0.2".
  const Case cases[] = {
      {96, "96.0", "96"},       {161.44, "161.4", "161.44"}, {0.05, "0.1", "0.05"}, {0.25, "0.2", "0.25"},
      {-0.04, "-0.0", "-0.04"}, {1e20, "100000000000000000000.0", "100000000000000000000"},
      {1e-7, "0.0", "0.0000001"}, {-300, "-300.0", "-300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    std::string one;
    fig_put_1(one, c.x);
    EXPECT_EQ(one, c.one);
    std::string num;
    fig_put_num(num, c.x);
    EXPECT_EQ(num, c.num);
  }
  // A whole layout number's text, made when compiling, is the text fig_put_num writes.
  struct Whole {
    double x;
    // FigWholeNumber holds text made when compiling; each case checks it against what fig_put_num
    // writes at run time.
    FigWholeNumber text;
  };
  // Includes -0.0, the pairing of 96 with PLOT_LEFT, and 999999999999999, fifteen nines, which is
  // still a whole double written in full.
  const Whole wholes[] = {{0, 0.0},        {-0.0, -0.0}, {7, 7.0},
                          {96, PLOT_LEFT}, {-80, -80.0}, {1e3, 1e3},
                          {-1e4, -1e4},    {2e14, 2e14}, {999999999999999, 999999999999999.0}};
  for (const Whole& w : wholes) {
    SCOPED_TRACE(w.x);
    std::string num;
    fig_put_num(num, w.x);
    EXPECT_EQ(w.text.text(), num);
  }
}

// The layout's fixed-point writer agrees with the runtime's correctly rounded fixed text, ties and
// the neighbours of ties included.
TEST(FigurePlot, FixedTextsAgreeWithTheRuntime) {
  // Builds well over 700000 values, then compares fig_put_fixed with fmt_float_fixed at 0, 1 and 2
  // decimals for each.
  std::vector<double> xs;
  // A fixed seed, so every run draws the same values and a failure repeats.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  // A xorshift step: three shift-xors of the 64-bit state, whose new value is returned.
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  // k / 2 ends in .5, a tie at 0 decimals; k / 20 and k / 200 sit on or next to ties at 1 and 2
  // decimals; k / 8 and k / 1024 are exact binary fractions, whose ties are exact.
  for (int k = -4000; k <= 4000; ++k) {
    for (double d : {2.0, 20.0, 200.0, 8.0, 1024.0}) {
      double x = k / d;
      xs.push_back(x);
      // The neighbours one ulp either side of each value, where rounding to the wrong side of a
      // tie would show.
      xs.push_back(std::nextafter(x, INFINITY));
      xs.push_back(std::nextafter(x, -INFINITY));
    }
  }
  for (int k = 0; k < 200000; ++k) {
    // The top 53 bits over 2^53 give a mantissa in [0, 1) with every bit a double can hold.
    double mantissa = static_cast<double>(next() >> 11) / 9007199254740992.0;
    // Exponents from -20 to 39, so magnitudes run from well below the second decimal to far above
    // 1e13.
    int exponent = static_cast<int>(next() % 60) - 20;
    // The low bit picks the sign, so negatives are drawn as often as positives.
    double x = std::ldexp(mantissa, exponent) * ((next() & 1) ? -1 : 1);
    xs.push_back(x);
  }
  // 0.05 to 0.45 and the well-known 2.675 and 1.005 are decimals stored just off a tie; 1e13 and
  // its neighbour below mark the edge of the fast route.
  for (double x : {0.0, -0.0, 1e13, -1e13, 9.999999999999998e12, 0.05, 0.15, 0.25, 0.35, 0.45, 2.675, 1.005}) {
    xs.push_back(x);
  }
  std::size_t checked = 0;
  for (double x : xs) {
    for (int decimals : {0, 1, 2}) {
      std::string fast;
      fig_put_fixed(fast, x, decimals);
      // ASSERT stops at the first mismatch, so one wrong rule does not print hundreds of thousands
      // of failures.
      ASSERT_EQ(fast, fmt_float_fixed(x, decimals)) << x << " with " << decimals;
      ++checked;
    }
  }
  // 8001 values of k times 5 divisors times 3 gives 120015, plus 200000 random and 12 chosen,
  // makes 320027 values, times 3 decimal counts: about 960000 checks, safely above the bound.
  EXPECT_GT(checked, 700000u);
}

TEST(FigurePlot, Axes) {
  std::string body;
  // The y scale runs from 278 up to 44, so 0 sits at the bottom; the titles hold &, < and > to
  // check their escaping.
  fig_axes(body, linear(0, 10), PlotScale{0, 1, 278, 44, false}, "Temperature & more", "y", "note <1>");
  // Vertical grid lines come first, each followed by its label 20 pixels below the box; the tick 2
  // of 0 .. 10 lands at 96 + 408 * 2 / 10 = 177.6.
  EXPECT_TRUE(body.starts_with("<line class=\"qorp-g\" x1=\"96.0\" y1=\"44\" x2=\"96.0\" y2=\"278\"/>"
                               "<text class=\"qorp-t\" x=\"96.0\" y=\"298\" text-anchor=\"middle\">0</text>"
                               "<line class=\"qorp-g\" x1=\"177.6\" y1=\"44\" x2=\"177.6\" y2=\"278\"/>"));
  // The horizontal line for y = 0 runs the box's width at pixel 278.0; its label sits at x 90,
  // anchored at its end, 5 pixels below the line.
  EXPECT_NE(body.find("<line class=\"qorp-g\" x1=\"96\" y1=\"278.0\" x2=\"504\" y2=\"278.0\"/>"
                      "<text class=\"qorp-t\" x=\"90\" y=\"283.0\" text-anchor=\"end\">0</text>"),
            std::string::npos);
  // The frame rect closes the body, then the x title centred at 96 + 408 / 2 = 300, the y title
  // turned at height (44 + 278) / 2 = 161, and the note at (96, 20), each escaped.
  EXPECT_TRUE(body.ends_with(
      "<rect class=\"qorp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>"
      "<text class=\"qorp-l\" x=\"300.0\" y=\"326\" text-anchor=\"middle\">Temperature &amp; more</text>"
      "<text class=\"qorp-l\" transform=\"translate(16,161.0) rotate(-90)\" text-anchor=\"middle\">y</text>"
      "<text class=\"qorp-mt\" x=\"96\" y=\"20\">note &lt;1&gt;</text>"));
  SvgNode root = checked_figure(body);
  // Tick labels come in document order: the six x labels, then the six y labels.
  EXPECT_EQ(texts_of(root, "qorp-t"), (Labels{"0", "2", "4", "6", "8", "10", "0", "0.2", "0.4", "0.6", "0.8", "1"}));

  std::string bare;
  // With no scales and empty texts, nothing is written but the frame rect.
  fig_axes(bare, std::nullopt, std::nullopt, "", "", "");
  EXPECT_EQ(bare, "<rect class=\"qorp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>");
  std::string cut;
  // A 70-character x title is cut to 59 characters plus "...", a 40-character y title to 31 plus
  // "...".
  fig_axes(cut, std::nullopt, std::nullopt, std::string(70, 'x'), std::string(40, 'y'), "");
  EXPECT_NE(cut.find(">" + std::string(59, 'x') + "...</text>"), std::string::npos);
  EXPECT_NE(cut.find(">" + std::string(31, 'y') + "...</text>"), std::string::npos);
}

TEST(FigurePlot, PathData) {
  PlotScale x = linear(0, 4);
  PlotScale y{0, 4, 278, 44, false};
  std::vector<PlotPoint> points = {PlotPoint::at(1, 1), PlotPoint::at(2, 2), PlotPoint::gap(), PlotPoint::at(3, 3)};
  // (1, 1) maps to (96 + 102, 278 - 58.5) = (198.0, 219.5); (2, 2) to (300.0, 161.0); the gap
  // makes (3, 3) open a new subpath with M, and each command ends in a space.
  EXPECT_EQ(fig_path_data(points, x, y), "M198.0,219.5 L300.0,161.0 M402.0,102.5 ");
  // No points or only gaps give an empty string, with no lone M.
  EXPECT_EQ(fig_path_data({}, x, y), "");
  std::vector<PlotPoint> gaps = {PlotPoint::gap(), PlotPoint::gap()};
  EXPECT_EQ(fig_path_data(gaps, x, y), "");

  // The pole break: a sign change whose pixels lie more than 140.4 apart starts a new subpath.
  std::vector<PlotPoint> pole = {PlotPoint::at(1, 50), PlotPoint::at(2, -50)};
  // On -78 .. 78 a unit is 234 / 156 = 1.5 pixels, so 50 lands at 161 - 75 = 86 and -50 at 236;
  // 150 pixels apart exceeds 140.4, so the second point starts with M.
  EXPECT_EQ(fig_path_data(pole, x, PlotScale{-78, 78, 278, 44, false}), "M198.0,86.0 M300.0,236.0 ");
  // On -117 .. 117 a unit is one pixel: 111 and 211 are 100 apart, within 140.4, so the line
  // continues with L.
  EXPECT_EQ(fig_path_data(pole, x, PlotScale{-117, 117, 278, 44, false}), "M198.0,111.0 L300.0,211.0 ");
  // A gap keeps the last drawn point for the pole test.
  std::vector<PlotPoint> gap_pole = {PlotPoint::at(1, 50), PlotPoint::gap(), PlotPoint::at(2, -50),
                                     PlotPoint::at(3, -40)};
  // (2, -50) is measured against the kept (1, 50): 236 against 86 breaks; (3, -40) at 221 has the
  // same sign as (2, -50) and joins with L.
  EXPECT_EQ(fig_path_data(gap_pole, x, PlotScale{-78, 78, 278, 44, false}),
            "M198.0,86.0 M300.0,236.0 L402.0,221.0 ");

  // Log scales drop points at or below 0; points that do not map to finite pixels break the line.
  std::vector<PlotPoint> logged = {PlotPoint::at(1, 1), PlotPoint::at(0, 1), PlotPoint::at(10, 1)};
  // x = 0 has no place on the log scale and is dropped; the points either side are not joined, so
  // 10 opens with M at 504.0.
  EXPECT_EQ(fig_path_data(logged, logarithmic(1, 10), y), "M96.0,219.5 M504.0,219.5 ");
  std::vector<PlotPoint> huge = {PlotPoint::at(1, 1), PlotPoint::at(2, 1e308), PlotPoint::at(3, 2)};
  // The span -1e308 .. 1e308 exceeds the doubles; the expected text puts 1 and 2 both at 278.0,
  // drops the 1e308 point, and breaks the line there.
  EXPECT_EQ(fig_path_data(huge, x, PlotScale{-1e308, 1e308, 278, 44, false}), "M198.0,278.0 M402.0,278.0 ");
}

TEST(FigurePlot, Elements) {
  // 300 characters, more than the element's own buffer holds, for the case that goes straight to
  // the body.
  const std::string long_value(300, 'v');
  struct Case {
    const char* name;
    std::function<void(std::string&)> write;
    std::string expected;
  };
  // at writes one decimal (1.25 is an exact tie and gives "1.2"), fixed rounds to its decimals
  // with ties to even (0.125 gives "0.12", 13.5 gives "14"), num writes a layout number, attr
  // copies text unchanged.
  const std::vector<Case> cases = {
      {"coordinates with one decimal, constants as they stand",
       [](std::string& b) { FigElement(b, "line", "qorp-k").at("x1", 1.25).at("y1", -0.04).attr("y2", "278").close(); },
       R"(<line class="qorp-k" x1="1.2" y1="-0.0" y2="278"/>)"},
      {"no class; fixed decimals and layout numbers",
       [](std::string& b) { FigElement(b, "rect").fixed("o", 0.125, 2).fixed("f", 13.5, 0).num("w", 96.0).close(); },
       R"(<rect o="0.12" f="14" w="96"/>)"},
      // Numbers beyond the fast route go through the general one, inside their quotes.
      {"large and not finite",
       [](std::string& b) {
         // 1e13 and -2.5e15 are past the fast route yet written in full with one decimal; NaN and
         // infinity are written as "nan" and "inf" inside their quotes.
         FigElement(b, "circle", "c").at("cx", 1e13).at("cy", -2.5e15).at("r", NAN).fixed("q", INFINITY, 2).close();
       },
       R"(<circle class="c" cx="10000000000000.0" cy="-2500000000000000.0" r="nan" q="inf"/>)"},
      {"escaped attribute and content",
       [](std::string& b) { FigElement(b, "text").escaped("class", "a\"<b").attr("x", "9").text("x & <y>"); },
       R"(<text class="a&quot;&lt;b" x="9">x &amp; &lt;y&gt;</text>)"},
      {"number and raw content",
       [](std::string& b) {
         // text_sig writes the number with fmt_sig at 4 digits and closes the element; text_raw
         // writes its content as given.
         FigElement(b, "text", "t").text_sig(1234567.0, 4);
         FigElement(b, "text", "t").text_raw("0110");
       },
       R"(<text class="t">1.235e+06</text><text class="t">0110</text>)"},
      // A constant longer than the element's buffer goes straight to the body, in order.
      {"longer than the buffer",
       [&](std::string& b) { FigElement(b, "g", "k").attr("a", long_value).at("x", 2).attr("b", long_value).close(); },
       R"(<g class="k" a=")" + long_value + R"(" x="2.0" b=")" + long_value + R"("/>)"},
      {"appended after what the body holds",
       [](std::string& b) {
         // The body already holds text: the element is appended after it, not written over it.
         b = "<g>";
         // open_value leaves the attribute's quote open; the caller writes the value, the closing
         // quote and "/>" itself.
         FigElement(b, "path", "p").open_value("d");
         b += "M1,2\"/></g>";
       },
       R"(<g><path class="p" d="M1,2"/></g>)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body;
    c.write(body);
    EXPECT_EQ(body, c.expected);
  }
}

TEST(FigurePlot, Path) {
  PlotScale x = linear(0, 4);
  PlotScale y{0, 4, 278, 44, false};
  std::vector<PlotPoint> points = {PlotPoint::at(1, 1), PlotPoint::at(2, 2)};
  std::vector<PlotPoint> gaps = {PlotPoint::gap()};
  std::string body = "<g>";
  // The path's d is exactly fig_path_data's text for the same points and scales.
  fig_path(body, "qorp-c", points, x, y);
  EXPECT_EQ(body, R"(<g><path class="qorp-c" d="M198.0,219.5 L300.0,161.0 "/>)");
  // Points that give empty data append nothing at all, not an empty path.
  fig_path(body, "qorp-c2", gaps, x, y);
  EXPECT_EQ(body, R"(<g><path class="qorp-c" d="M198.0,219.5 L300.0,161.0 "/>)");
  // With the last argument true, the element is written even though its d is empty.
  fig_path(body, "qorp-c3", gaps, x, y, true);
  EXPECT_EQ(body, R"(<g><path class="qorp-c" d="M198.0,219.5 L300.0,161.0 "/><path class="qorp-c3" d=""/>)");
}

TEST(FigurePlot, Legend) {
  std::string body;
  std::vector<LegendEntry> entries = {{"a", "qorp-b"}, {"", "qorp-b2"}, {"bb", "qorp-b3"}};
  // The entry with an empty name is left out; the others are laid from the right, the last entry
  // rightmost.
  fig_legend(body, entries);
  // Each entry is a 12 by 10 swatch at y 28 and its name 16 pixels to the right at y 37; "bb"
  // starts at 468.0 and "a" to its left at 439.0.
  EXPECT_EQ(body,
            "<rect class=\"qorp-b3\" x=\"468.0\" y=\"28\" width=\"12\" height=\"10\"/>"
            "<text class=\"qorp-lt\" x=\"484.0\" y=\"37\">bb</text>"
            "<rect class=\"qorp-b\" x=\"439.0\" y=\"28\" width=\"12\" height=\"10\"/>"
            "<text class=\"qorp-lt\" x=\"455.0\" y=\"37\">a</text>");
  // At most four, counted from the last; names cut to 22 characters.
  std::vector<LegendEntry> many;
  // Six one-letter names, a to f, then a 30-character name last, seven in all.
  for (int k = 0; k < 6; ++k) many.push_back({std::string(1, static_cast<char>('a' + k)), "qorp-b"});
  many.push_back({std::string(30, 'z'), "qorp-b2"});
  std::string five;
  fig_legend(five, many);
  SvgNode root = checked_figure(five);
  // Only the last four are drawn, rightmost first: the long name cut to 19 characters plus "..."
  // (22 in all), then f, e, d.
  EXPECT_EQ(texts_of(root, "qorp-lt"), (Labels{std::string(19, 'z') + "...", "f", "e", "d"}));
}

TEST(FigurePlot, MarkerText) {
  std::string body;
  // An empty text writes nothing, not an empty element.
  fig_marker_text(body, "");
  EXPECT_EQ(body, "");
  fig_marker_text(body, "T = 30 \"K\"");
  // The text sits at (96, 20) and its quotes are escaped as &quot;.
  EXPECT_EQ(body, "<text class=\"qorp-mt\" x=\"96\" y=\"20\">T = 30 &quot;K&quot;</text>");
}

// One rule widens every range of the charts and frames: a range that spreads is kept; one that is
// empty, reversed or wider than the doubles grows on each side by a tenth of |lo| (by 1 at 0).
TEST(FigurePlot, WidenRange) {
  // The cases trace the rule: 5 .. 5 grows by 0.5 each side; 5 .. 1 grows by 0.5 from |lo| and
  // stays reversed; -1e308 .. 1e308 grows by 1e307; -inf .. 1 grows by infinity to -inf .. inf.
  struct Case {
    const char* name;
    double lo, hi;
    double want_lo, want_hi;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"spreads: kept", 1, 2, 1, 2},
      {"the least spread: kept", 0, 5e-324, 0, 5e-324},
      {"0 .. 0: by 1", 0, 0, -1, 1},
      {"5 .. 5: by a tenth", 5, 5, 4.5, 5.5},
      {"-5 .. -5: by a tenth of |lo|", -5, -5, -5.5, -4.5},
      {"reversed: grows and stays reversed", 5, 1, 4.5, 1.5},
      {"a spread beyond the doubles", -1e308, 1e308, -1.1e308, 1.1e308},
      {"an infinite end", -inf, 1, -inf, inf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double lo = c.lo, hi = c.hi;
    fig_widen_range(lo, hi);
    EXPECT_DOUBLE_EQ(lo, c.want_lo);
    EXPECT_DOUBLE_EQ(hi, c.want_hi);
  }
  // NaN fails lo < hi, and a tenth of NaN is NaN, so both ends become NaN.
  double lo = NAN, hi = 1;
  fig_widen_range(lo, hi);
  EXPECT_TRUE(std::isnan(lo) && std::isnan(hi));
}

// The bar chart widened its y range where the spread was infinite, the line chart where it was not
// finite. Past lo < hi the spread is a positive number or +inf, never NaN, so the one rule gives the
// bar chart what it had on every pair of ends.
TEST(FigurePlot, WidenRangeAsTheBarChartDid) {
  const double inf = std::numeric_limits<double>::infinity();
  // Ten ends, giving 100 pairs: both zeros, the least subnormal, the largest magnitudes, both
  // infinities and NaN.
  const double ends[] = {-inf, -1e308, -1, -0.0, 0, 5e-324, 1, 1e308, inf, NAN};
  // Equal means both NaN, or equal with the same sign, so -0.0 and 0.0 are told apart.
  auto same = [](double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
  };
  for (double a : ends)
    for (double b : ends) {
      SCOPED_TRACE(fmt_sig(a, 4) + " .. " + fmt_sig(b, 4));
      double lo = a, hi = b;
      fig_widen_range(lo, hi);
      double bar_lo = a, bar_hi = b;
      // The bar chart's old rule, written out here: widen when lo < hi fails or the spread hi - lo
      // is infinite.
      if (!(bar_lo < bar_hi) || std::isinf(bar_hi - bar_lo)) {
        // -0.0 == 0 holds, so a negative-zero lo also widens by 1.
        double w = bar_lo == 0 ? 1 : 0.1 * std::fabs(bar_lo);
        bar_lo -= w;
        bar_hi += w;
      }
      EXPECT_TRUE(same(lo, bar_lo)) << lo << " " << bar_lo;
      EXPECT_TRUE(same(hi, bar_hi)) << hi << " " << bar_hi;
    }
}

// The frame the network graph and the points share: centred on the points, the larger spread
// filling 1/1.16 of the box's height or its width, one scale across and up; NaN is passed over.
// Points that coincide get a frame of a tenth of their size around them (one scale no longer).
TEST(FigurePlot, SquareFrame) {
  // square says whether the one-scale checks apply; coinciding points get a frame whose two scales
  // may differ.
  struct Case {
    const char* name;
    std::vector<double> xs, ys;
    bool square;
  };
  const Case cases[] = {
      {"wider than high", {0, 4, 4}, {0, 0, 3}, true},
      {"higher than wide", {0, 1}, {-10, 10}, true},
      {"tiny and negative", {-1e-9, -2e-9}, {3e-9, 0}, true},
      {"NaN passed over", {0, NAN, 4}, {NAN, 0, 3}, true},
      {"one point at the origin", {0}, {0}, true},
      {"points that coincide", {1, 1}, {1, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlotFrame f = fig_square_frame(c.xs, c.ys);
    // The extremes are taken here as the frame should take them, passing over NaN in each list on
    // its own.
    double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
    for (double x : c.xs)
      if (!std::isnan(x)) xmin = std::min(xmin, x), xmax = std::max(xmax, x);
    for (double y : c.ys)
      if (!std::isnan(y)) ymin = std::min(ymin, y), ymax = std::max(ymax, y);
    // The centre of the points' extremes maps to the centre of the box, across and up.
    EXPECT_NEAR(f.px((xmin + xmax) / 2), PLOT_LEFT + PLOT_WIDTH / 2, 1e-9);
    EXPECT_NEAR(f.py((ymin + ymax) / 2), PLOT_BOTTOM - PLOT_HEIGHT / 2, 1e-9);
    // Both extremes land strictly inside the box, not on its edges.
    for (double x : {xmin, xmax}) EXPECT_TRUE(f.px(x) > PLOT_LEFT && f.px(x) < PLOT_LEFT + PLOT_WIDTH) << x;
    for (double y : {ymin, ymax}) EXPECT_TRUE(f.py(y) < PLOT_BOTTOM && f.py(y) > PLOT_BOTTOM - PLOT_HEIGHT) << y;
    // Pixels per unit across and up, from the frame's ends xl, xh, yl and yh.
    const double across = PLOT_WIDTH / (f.xh - f.xl), up = PLOT_HEIGHT / (f.yh - f.yl);
    if (!c.square) continue;
    EXPECT_NEAR(across / up, 1.0, 1e-12);
    // For a single point the spread is 0, so the height check is skipped.
    const double spread = std::max(xmax - xmin, ymax - ymin);
    if (spread > 0) {
      // For "wider than high" the larger spread is 4: 4 * up must equal PLOT_HEIGHT / 1.16.
      EXPECT_NEAR(spread * up, PLOT_HEIGHT / 1.16, 1e-9);
    }
  }
  // The scales the axes are drawn with map as the frame does.
  const PlotFrame f = fig_square_frame(std::vector<double>{0, 4}, std::vector<double>{0, 3});
  for (double v : {-1.0, 0.5, 3.0}) {
    // Exact equality: the axis scales and the frame's own mapping must give the same double.
    EXPECT_EQ(fig_scale_map(f.x_scale(), v), f.px(v));
    EXPECT_EQ(fig_scale_map(f.y_scale(), v), f.py(v));
  }
  // Points spread beyond the doubles cannot be placed.
  const PlotFrame beyond = fig_square_frame(std::vector<double>{-1e308, 1e308}, std::vector<double>{0, 0});
  // The x spread, 2e308, exceeds the doubles, so even the centre 0 gets no finite pixel.
  EXPECT_FALSE(std::isfinite(beyond.px(0)));
}

// The charts lie on the plot box the constants name: the frame and the clip are the box, every
// grid line runs from edge to edge, a shaded band spans the box's height, and the outermost marks
// keep equal margins from opposite edges, so every scale spans the box.
TEST(FigurePlot, ChartsLieOnThePlotBox) {
  // A missing attribute reads as "nan", and NaN fails every comparison below, so the check fails
  // instead of std::stod throwing.
  auto number = [](const SvgNode* n, const char* key) { return std::stod(n->attr(key).value_or("nan")); };
  struct Case {
    const char* name;
    std::string body;
    // The class of the marks whose extremes are checked: dots (circles) or bars (rects).
    const char* marks;
  };
  // One series rising to (3, 40), the point the marker names, with the x range 0 .. 10 and shading
  // samples at 0 and 10.
  const std::vector<LineSeries> line = {{"", {PlotPoint::at(0, 1), PlotPoint::at(3, 40), PlotPoint::at(10, 7)}}};
  const std::vector<ShadeSample> bands = {{0, "A"}, {10, "B"}};
  std::vector<double> across, up;
  // 50 points of sin(i / 5) for i from 0 to 49, the x-y series' outputs.
  for (int i = 0; i < 50; ++i) across.push_back(i), up.push_back(std::sin(i / 5.0));
  auto list = [](const std::vector<double>& xs) {
    Json a = Json::array();
    for (double x : xs) a.push(kind_num(x));
    return a;
  };
  FigureContext series;
  series.outputs = {kind_out("x", list(across)), kind_out("y", list(up))};
  const std::vector<std::string> categories = {"a", "b", "c"};
  const std::vector<Case> cases = {
      {"line chart", fig_line_chart(line, bands, 0, 10, "x", "y", PlotMarker{3, 40}, "m", "", true, false), "qorp-d"},
      {"x-y series", fig_series(series).value_or(FigureBody{}).body, "qorp-d"},
      {"bar chart", fig_bar_chart_single(categories, {"g", {1, 5, 3}}, std::nullopt, "x", "y", ""), "qorp-b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SvgNode root = checked_figure(c.body);
    const std::vector<const SvgNode*> frame = root.with_class("qorp-f");
    ASSERT_EQ(frame.size(), 1u);
    std::vector<const SvgNode*> boxes = {frame[0]};
    // The box of each clip is the first rect inside its clipPath; the frame and all clips must
    // match the plot box.
    for (const SvgNode* clip : root.named("clipPath")) boxes.push_back(clip->named("rect").at(0));
    for (const SvgNode* box : boxes) {
      EXPECT_EQ(number(box, "x"), PLOT_LEFT);
      EXPECT_EQ(number(box, "y"), PLOT_TOP);
      EXPECT_EQ(number(box, "width"), PLOT_WIDTH);
      EXPECT_EQ(number(box, "height"), PLOT_HEIGHT);
    }
    const std::vector<const SvgNode*> lines = root.with_class("qorp-g");
    ASSERT_GE(lines.size(), 3u);
    for (const SvgNode* l : lines) {
      // Equal x ends mean a vertical line, which must run from top to bottom; any other line must
      // run from left to right.
      if (number(l, "x1") == number(l, "x2")) {
        EXPECT_EQ(number(l, "y1"), PLOT_TOP);
        EXPECT_EQ(number(l, "y2"), PLOT_BOTTOM);
      } else {
        EXPECT_EQ(number(l, "x1"), PLOT_LEFT);
        EXPECT_EQ(number(l, "x2"), PLOT_RIGHT);
      }
    }
    for (const char* band : {"qorp-s", "qorp-s2"})
      for (const SvgNode* r : root.with_class(band)) {
        // A rect of height 10 is a band key's swatch, outside the box, and is skipped.
        if (r->attr("height") == "10") continue;  // the band key's swatch
        EXPECT_EQ(number(r, "y"), PLOT_TOP);
        EXPECT_EQ(number(r, "height"), PLOT_HEIGHT);
      }
    // The outermost extent of the marks: a circle counts as its centre point, a rect as its whole
    // box.
    double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
    for (const SvgNode* m : root.with_class(c.marks)) {
      const bool dot = m->name == "circle";
      const double x = dot ? number(m, "cx") : number(m, "x"), y = dot ? number(m, "cy") : number(m, "y");
      const double w = dot ? 0 : number(m, "width"), h = dot ? 0 : number(m, "height");
      left = std::min(left, x);
      right = std::max(right, x + w);
      top = std::min(top, y);
      bottom = std::max(bottom, y + h);
    }
    // A bar is drawn one unit narrower than its share of the slot.
    if (std::string_view(c.marks) == "qorp-b") right += 1;
    EXPECT_GT(left - PLOT_LEFT, 0);
    // The margins on opposite sides must agree within 0.2 pixels, so the scale neither shifts nor
    // leans to one side.
    EXPECT_NEAR(left - PLOT_LEFT, PLOT_RIGHT - right, 0.2);
    EXPECT_GT(top - PLOT_TOP, 0);
    EXPECT_NEAR(top - PLOT_TOP, PLOT_BOTTOM - bottom, 0.2);
  }
}

namespace {

// An axis on the input "v" at the entered value v, every other setting left at its default.
SweepAxis axis_at(double v) {
  SweepAxis a;
  a.input = "v";
  a.value = v;
  return a;
}

}  // namespace

TEST(FigurePlot, AxisSamples) {
  SweepAxis integer = axis_at(20);
  integer.integer = true;  // swept over 0 .. 40
  // The integer axis 0 .. 40 asked for 8 yields 0 to 36 in steps of 6, and the entered 20 is
  // inserted in order.
  EXPECT_EQ(fig_axis_samples(integer, 8), (std::vector<double>{0, 6, 12, 18, 20, 24, 30, 36}));
  // Already a sample: nothing is added.
  EXPECT_EQ(fig_axis_samples(integer, 10), (std::vector<double>{0, 5, 10, 15, 20, 25, 30, 35, 40}));

  SweepAxis step = axis_at(2);
  step.step = 0.5;
  // With step 0.5, asking for 4 gives five values a step apart, centred on 2.
  EXPECT_EQ(fig_axis_samples(step, 4), (std::vector<double>{1, 1.5, 2, 2.5, 3}));
  step.max = 2.6;
  // max 2.6 drops 3, the one value above it.
  EXPECT_EQ(fig_axis_samples(step, 4), (std::vector<double>{1, 1.5, 2, 2.5}));
  step.max.reset();
  // The range -2 .. 6 holds 8 / 0.5 + 1 = 17 values a step apart, so asking for 40 gives only 17.
  EXPECT_EQ(fig_axis_samples(step, 40).size(), 17u);

  SweepAxis logged = axis_at(100);
  logged.log = true;
  // The log axis 10 .. 1000 samples by factors: 10, 100, 1000.
  EXPECT_EQ(fig_axis_samples(logged, 3), (std::vector<double>{10, 100, 1000}));

  SweepAxis real = axis_at(8);  // 2 .. 14
  EXPECT_EQ(fig_axis_samples(real, 3), (std::vector<double>{2, 8, 14}));
  // Two samples give the ends 2 and 14; 8, the entered value, is added between them.
  EXPECT_EQ(fig_axis_samples(real, 2), (std::vector<double>{2, 8, 14}));  // the entered value is added

  SweepAxis explicit_samples = axis_at(2);
  explicit_samples.samples = std::vector<double>{3, NAN, 1, INFINITY, 2};
  // NaN and infinity are dropped and the given order is kept.
  EXPECT_EQ(fig_axis_samples(explicit_samples, 5), (std::vector<double>{3, 1, 2}));
  std::vector<double> seventy(70);
  for (int k = 0; k < 70; ++k) seventy[static_cast<std::size_t>(k)] = k;
  explicit_samples.samples = seventy;
  // Of 70 given samples, 64 are kept.
  EXPECT_EQ(fig_axis_samples(explicit_samples, 5).size(), 64u);
}

// An entered value that is not a number sorts after every number, by both sorts.
TEST(FigurePlot, AxisSamplesWithNaN) {
  SweepAxis a = axis_at(NAN);
  a.samples = std::vector<double>{3, 1, 2};
  // The samples 3, 1, 2 come back sorted, with the entered NaN appended after them.
  std::vector<double> got = fig_axis_samples(a, 3);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ((std::vector<double>{got[0], got[1], got[2]}), (std::vector<double>{1, 2, 3}));
  EXPECT_TRUE(std::isnan(got[3]));

  std::vector<double> many;
  // Thirty samples, 30 down to 1, also come back ascending with the NaN last: 31 values.
  for (int k = 30; k > 0; --k) many.push_back(k);
  a.samples = many;
  got = fig_axis_samples(a, 3);
  ASSERT_EQ(got.size(), 31u);
  for (std::size_t k = 0; k < 30; ++k) EXPECT_EQ(got[k], static_cast<double>(k + 1));
  EXPECT_TRUE(std::isnan(got[30]));

  SweepAxis all_nan = axis_at(NAN);  // range and samples not numbers: no failure
  // A NaN value with no samples still yields the 41 asked for plus the NaN, 42 in all.
  EXPECT_EQ(fig_axis_samples(all_nan, 41).size(), 42u);
}

TEST(FigureSweepRange, Range) {
  struct Case {
    const char* name;
    SweepAxis axis;
    double lo, hi;
  };
  auto with = [](double v, auto f) {
    SweepAxis a = axis_at(v);
    f(a);
    return a;
  };
  auto none = [](SweepAxis&) {};
  // The real cases fit v ± 0.75 * |v| (8 gives 2 .. 14, -2 gives -3.5 .. -0.5) and ±1 at 0; "step
  // wins" is 2 ± 16 steps of 0.5; log spans a factor of 10 each way; signed at 5 spans 5 ± 10.
  const Case cases[] = {
      {"real at 0", axis_at(0), -1, 1},
      {"real at 8", axis_at(8), 2, 14},
      {"real at -2", axis_at(-2), -3.5, -0.5},
      {"step wins", with(2, [](SweepAxis& a) { a.step = 0.5; a.log = true; a.integer = true; }), -2, 6},
      {"log at 100", with(100, [](SweepAxis& a) { a.log = true; }), 10, 1000},
      {"log at 0 falls through", with(0, [](SweepAxis& a) { a.log = true; }), -1, 1},
      {"signed at 0", with(0, [](SweepAxis& a) { a.signed_ = true; }), -3, 3},
      {"signed at 5", with(5, [](SweepAxis& a) { a.signed_ = true; }), -5, 15},
      {"integer at 3", with(3, [](SweepAxis& a) { a.integer = true; }), 0, 7},
      {"integer at -50", with(-50, [](SweepAxis& a) { a.integer = true; }), -88, -12},
      {"integer at 12", with(12, [](SweepAxis& a) { a.integer = true; }), -8, 32},
      {"empty after max", with(10, [](SweepAxis& a) { a.max = 2; }), 2.5, 3.5},
      {"empty after min", with(30, [](SweepAxis& a) { a.integer = true; a.min = 60; }), 60, 64},
      {"no flags", with(4, none), 1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The range comes back as a pair of ends, lo then hi.
    auto [lo, hi] = fig_sweep_range(c.axis);
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(hi, c.hi);
  }
}

TEST(FigureSweepRange, SpreadOrder) {
  using V = std::vector<std::size_t>;
  EXPECT_EQ(fig_spread_order(0), V{});
  EXPECT_EQ(fig_spread_order(1), V{0});
  EXPECT_EQ(fig_spread_order(2), (V{0, 1}));
  // The order takes the first and last, then halves the gaps: for 9, 0 and 8, then 4, then 2 and
  // 6, then the odd ones.
  EXPECT_EQ(fig_spread_order(5), (V{0, 4, 2, 1, 3}));
  EXPECT_EQ(fig_spread_order(6), (V{0, 5, 2, 1, 3, 4}));
  EXPECT_EQ(fig_spread_order(9), (V{0, 8, 4, 2, 6, 1, 3, 5, 7}));
  // For other sizes the order must be a permutation of 0 .. n - 1: every index once, none missing.
  for (std::size_t n : {3u, 7u, 41u, 64u}) {
    V order = fig_spread_order(n);
    std::sort(order.begin(), order.end());
    V all(n);
    for (std::size_t k = 0; k < n; ++k) all[k] = k;
    EXPECT_EQ(order, all) << n;
  }
}

TEST(FigureSweepRange, Names) {
  SweepAxis a = axis_at(1);
  a.label = "air temperature";
  a.unit = "1";
  // The first letter is raised, and the unit "1" is not shown.
  EXPECT_EQ(fig_axis_title(a), "Air temperature");
  a.unit = "K";
  EXPECT_EQ(fig_axis_title(a), "Air temperature (K)");
  a.unit = "";
  a.label = std::string(60, 'x');
  // A 60-character label is cut to 49 characters plus "...", its first letter raised.
  EXPECT_EQ(fig_axis_title(a), "X" + std::string(48, 'x') + "...");

  SweepAxis v = axis_at(1);
  v.input = "v";
  EXPECT_EQ(fig_axis_symbol(v), "v");
  v.place = AxisPlace::Entry;
  v.index = 2;
  // An entry's index counts from 0 but is shown from 1: index 2 shows as [3].
  EXPECT_EQ(fig_axis_symbol(v), "v[3]");
  v.input = "M";
  v.index = 3;
  v.columns = 3;
  // With 3 columns, index 3 is row 3 / 3 + 1 = 2, column 3 % 3 + 1 = 1.
  EXPECT_EQ(fig_axis_symbol(v), "M[2,1]");
  v.columns = 0;  // a zero width counts as 1
  // Treated as one column, index 3 is row 4, column 1.
  EXPECT_EQ(fig_axis_symbol(v), "M[4,1]");
  SweepAxis t = axis_at(12);
  t.input = "code";
  t.text = "use 12 points";
  // A value entered as text is named by its input, not by a symbol.
  EXPECT_EQ(fig_axis_symbol(t), "the number in code");

  std::vector<FigureOutput> outputs = {{"T", "K", "air temperature", Json::integer(1)},
                                       {"q", "", "", Json::boolean(false)},
                                       {"s", "", "", Json::string(std::string(49, 's'))}};
  // An output is named by its label when it has one, else by its name; an unknown name comes back
  // unchanged.
  EXPECT_EQ(fig_output_name(outputs, "T"), "air temperature");
  EXPECT_EQ(fig_output_name(outputs, "q"), "q");
  EXPECT_EQ(fig_output_name(outputs, "zz"), "zz");
  // A false boolean answer reads "no"; the 49-character string, no name and an empty list give
  // nothing.
  EXPECT_EQ(fig_output_answer(outputs, std::string("q")), "no");
  EXPECT_EQ(fig_output_answer(outputs, std::string("s")), std::nullopt);
  EXPECT_EQ(fig_output_answer(outputs, std::nullopt), std::nullopt);
  EXPECT_EQ(fig_output_answer({}, std::string("q")), std::nullopt);
}
