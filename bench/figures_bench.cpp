// The figure renderers and document: a line chart of 2 series x 41 points with dots, marker and
// legend; a bar chart of 12 bars; a 12 x 12 heat map with cell texts; the document around a body
// of about 7 KB; the ticks of one axis. CPython's figure for a plain f-string rendition of a
// 2 x 41-point chart with dots: bench/figures_cpython.py.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "figures/charts.h"
#include "figures/plot.h"
#include "figures/svg.h"

namespace {

// 41 points from x = 20 to 40 in steps of 0.5; the first series gives 32 at x = 20 and 148 at x =
// 40, and the second is the line y = x.
std::vector<LineSeries> two_series() {
  std::vector<LineSeries> series = {{"heat index", {}}, {"temperature", {}}};
  for (int k = 0; k <= 40; ++k) {
    double x = 20 + k * 0.5;
    series[0].points.push_back(PlotPoint::at(x, x + 0.08 * x * x - 20));
    series[1].points.push_back(PlotPoint::at(x, x));
  }
  return series;
}

void BM_LineChart(benchmark::State& state) {
  std::vector<LineSeries> series = two_series();
  for (auto _ : state) {
    // The marker sits at (32, 37.9) inside the 20 to 40 x range, with its label and note.
    std::string body = fig_line_chart(series, {}, 20, 40, "Air temperature (°C)", "Heat index (°C)",
                                      PlotMarker{32, 37.9}, "your input", "HI = 37.9 °C", true, false);
    benchmark::DoNotOptimize(body.data());
  }
}
BENCHMARK(BM_LineChart);

void BM_BarChart(benchmark::State& state) {
  std::vector<std::string> categories;
  BarGroup group{"g", {}};
  // The values sin(0.7k) * 40 + 50 stay between 10 and 90.
  for (int k = 0; k < 12; ++k) {
    categories.push_back("month " + std::to_string(k + 1));
    group.values.push_back(std::sin(k * 0.7) * 40 + 50);
  }
  std::vector<BarGroup> groups = {group};
  // Index 3 picks the fourth bar, "month 4".
  std::vector<std::size_t> highlight = {3};
  for (auto _ : state) {
    std::string body = fig_bar_chart(categories, groups, highlight, "Month", "Rain (mm)", "note");
    benchmark::DoNotOptimize(body.data());
  }
}
BENCHMARK(BM_BarChart);

void BM_HeatMap(benchmark::State& state) {
  // Cells hold cos(0.5r + 0.3c) * 12.345, between -12.345 and 12.345; one label list serves both
  // rows and columns.
  std::vector<std::vector<double>> rows(12, std::vector<double>(12));
  std::vector<std::string> labels;
  for (int r = 0; r < 12; ++r) {
    labels.push_back("row " + std::to_string(r));
    for (int c = 0; c < 12; ++c) rows[r][c] = std::cos(r * 0.5 + c * 0.3) * 12.345;
  }
  for (auto _ : state) {
    std::string body = fig_heat_map(rows, labels, labels, "matrix");
    benchmark::DoNotOptimize(body.data());
  }
}
BENCHMARK(BM_HeatMap);

void BM_SvgDocument(benchmark::State& state) {
  std::vector<LineSeries> series = two_series();
  // The body is rendered once before timing, so the loop measures only the document around it.
  FigureBody body{"Heat index against air temperature",
                  fig_line_chart(series, {}, 20, 40, "Air temperature (°C)", "Heat index (°C)", PlotMarker{32, 37.9},
                                 "your input", "HI = 37.9 °C", true, false),
                  "How the heat index changes with the air temperature."};
  state.counters["body_bytes"] = static_cast<double>(body.body.size());
  std::optional<FigureBody> given = body;
  for (auto _ : state) {
    // A new vector each iteration, so every call starts from the same empty list.
    std::vector<Figure> figures;
    fig_svg_document(" Your inputs: T = 32 °C, RH = 70 %.", "heat-index", figures, given);
    benchmark::DoNotOptimize(figures.data());
  }
}
BENCHMARK(BM_SvgDocument);

void BM_Ticks(benchmark::State& state) {
  PlotScale scale{-0.3, 17.9, 278, 44, false};
  for (auto _ : state) {
    std::vector<double> ticks = fig_ticks(scale);
    benchmark::DoNotOptimize(ticks.data());
  }
}
BENCHMARK(BM_Ticks);

}  // namespace
