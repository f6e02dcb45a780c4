// The chart renderers on arbitrary arguments: numbers among NaN, the infinities, subnormals and
// ±1e308, labels of any bytes, up to 64 series, groups or rows. Every body is wrapped into its
// figure document and must pass the strict SVG check.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "figures/charts.h"
#include "figures/svg.h"
#include "svg_check.h"

namespace {

// Picks one of four sources by a draw in 0..3: a value from the table, a whole number from -50 to
// 50, the provider's floating point, or eight bytes taken as a raw bit pattern. The last reaches
// any NaN payload.
double number(FuzzedDataProvider& in) {
  static const double SPECIAL[] = {0.0,
                                   -0.0,
                                   1.0,
                                   -1.0,
                                   std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   5e-324,
                                   -5e-324,
                                   2.2250738585072014e-308,
                                   1e308,
                                   -1e308,
                                   1.7976931348623157e308,
                                   -1.7976931348623157e308,
                                   1e-300,
                                   1e300,
                                   1000.0,
                                   0.5};
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: return in.PickValueInArray(SPECIAL);
    case 1: return static_cast<double>(in.ConsumeIntegralInRange<int>(-50, 50));
    case 2: return in.ConsumeFloatingPoint<double>();
    default: {
      std::uint64_t bits = in.ConsumeIntegral<std::uint64_t>();
      double x;
      std::memcpy(&x, &bits, sizeof x);
      return x;
    }
  }
}

// Any bytes up to 40 long, invalid UTF-8 and markup characters included.
std::string label(FuzzedDataProvider& in) { return in.ConsumeRandomLengthString(40); }

// Wraps a chart body in a full figure document with fixed title, key and caption texts. On the
// first strict-check failure it prints the error together with the whole document, then aborts.
void check(const std::string& body) {
  std::vector<Figure> figures;
  fig_svg_document(" Your inputs: x = 1.", "fuzz-key", figures, FigureBody{"t", body, "c"});
  SvgChecked checked = svg_check(figures.at(0).svg);
  if (!checked.ok()) {
    std::fprintf(stderr, "check: %s\n%s\n", checked.error.c_str(), figures[0].svg.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // Chooses line chart, bar chart or heat map. Once the provider runs dry its range calls answer
  // their minimum, so an empty input takes the line chart with no series.
  switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: {
      std::vector<LineSeries> series(in.ConsumeIntegralInRange<std::size_t>(0, 64));
      for (LineSeries& s : series) {
        s.name = label(in);
        std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, 80);
        // The loop stops as soon as the bytes run out, so n is only an upper bound. Each point is
        // either a gap or an (x, y) pair of fuzzed numbers.
        for (std::size_t k = 0; k < n && in.remaining_bytes() > 0; ++k) {
          s.points.push_back(in.ConsumeBool() ? PlotPoint::gap() : PlotPoint::at(number(in), number(in)));
        }
      }
      // Up to 20 shading samples, each at a fuzzed x and with an optional label.
      std::vector<ShadeSample> shading(in.ConsumeIntegralInRange<std::size_t>(0, 20));
      for (ShadeSample& s : shading) {
        s.x = number(in);
        if (in.ConsumeBool()) s.label = label(in);
      }
      // The axis range is drawn freely, so x_min may exceed x_max, and either may be NaN or
      // infinite.
      double x_min = number(in);
      double x_max = number(in);
      std::optional<PlotMarker> marker;
      if (in.ConsumeBool()) marker = PlotMarker{number(in), number(in)};
      std::string x_label = label(in), y_label = label(in), marker_text = label(in), note = label(in);
      bool discrete = in.ConsumeBool();
      bool log_x = in.ConsumeBool();
      check(fig_line_chart(series, shading, x_min, x_max, x_label, y_label, marker, marker_text, note, discrete,
                           log_x));
      break;
    }
    case 1: {
      std::vector<std::string> categories(in.ConsumeIntegralInRange<std::size_t>(0, 64));
      for (std::string& c : categories) c = label(in);
      // Group and category counts are drawn apart, so they need not match. Each group holds up to
      // 70 values, some of them empty optionals.
      std::vector<BarGroup> groups(in.ConsumeIntegralInRange<std::size_t>(0, 64));
      for (BarGroup& g : groups) {
        g.name = label(in);
        std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, 70);
        for (std::size_t k = 0; k < n && in.remaining_bytes() > 0; ++k) {
          g.values.push_back(in.ConsumeBool() ? std::optional<double>() : number(in));
        }
      }
      std::vector<std::size_t> highlight(in.ConsumeIntegralInRange<std::size_t>(0, 4));
      // Highlight indexes run to 70, so they can point past every category and every value.
      for (std::size_t& h : highlight) h = in.ConsumeIntegralInRange<std::size_t>(0, 70);
      std::string x_label = label(in), y_label = label(in), note = label(in);
      check(fig_bar_chart(categories, groups, highlight, x_label, y_label, note));
      break;
    }
    default: {
      // At least one row; c is the width a row takes when it does not draw its own.
      std::size_t r = in.ConsumeIntegralInRange<std::size_t>(1, 64);
      std::size_t c = in.ConsumeIntegralInRange<std::size_t>(0, 64);
      std::vector<std::vector<double>> rows(r);
      for (auto& row : rows) {
        // Rows may be ragged, since each takes c or a width of its own. A row whose bytes run out
        // part way is padded with 1.0.
        std::size_t width = in.ConsumeBool() ? c : in.ConsumeIntegralInRange<std::size_t>(0, 64);
        for (std::size_t k = 0; k < width; ++k) row.push_back(in.remaining_bytes() > 0 ? number(in) : 1.0);
      }
      // Label counts are drawn apart from the matrix size, from none up to 64 each.
      std::vector<std::string> row_labels(in.ConsumeIntegralInRange<std::size_t>(0, 64));
      for (std::string& l : row_labels) l = label(in);
      std::vector<std::string> column_labels(in.ConsumeIntegralInRange<std::size_t>(0, 64));
      for (std::string& l : column_labels) l = label(in);
      std::string note = label(in);
      check(fig_heat_map(rows, row_labels, column_labels, note));
      break;
    }
  }
  return 0;
}
