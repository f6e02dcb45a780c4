// The SVG rasteriser on a figure-like document: 520 x 340 units with 40 text elements (tick labels, axis titles,
// a note, legend and key entries, value labels, a marker caption) and 10 paths, drawn at scale 2 as the window
// does. The first render in the process includes the font set-up; warm renders reuse it. A render on a new thread
// also pays for that thread's own font map, as every compute job does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "platform/svg.h"

namespace {

// Appends fixed markup and formatted elements to one string: 11 + 9 tick labels, 2 axis titles,
// the note, 4 legend and 4 key labels, 8 value labels and the marker caption make the 40 text
// elements, and the loop at 474 makes the 10 paths.
std::string figure_svg() {
  std::string s =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"520\" height=\"340\" viewBox=\"0 0 520 340\">"
      "<style>.qorp-g{stroke:#e4e2ea;stroke-width:1}.qorp-f{fill:none;stroke:#85828f;stroke-width:1}"
      ".qorp-t{font-size:11px;fill:#7f7c8a}.qorp-l{font-size:12px;fill:#3a3846}"
      ".qorp-c{fill:none;stroke:#2f6fb4;stroke-width:2}.qorp-c2{fill:none;stroke:#c8553d;stroke-width:2}"
      ".qorp-c3{fill:none;stroke:#3e8e5e;stroke-width:2;stroke-dasharray:6 4}"
      ".qorp-c4{fill:none;stroke:#8a5fb8;stroke-width:2}.qorp-s{fill:#2f6fb4;fill-opacity:0.08}"
      ".qorp-b{fill:#2f6fb4}.qorp-b2{fill:#c8553d}.qorp-b3{fill:#3e8e5e}.qorp-b4{fill:#8a5fb8}"
      ".qorp-lt{font-size:11px;fill:#3a3846}.qorp-mt{font-size:11px;fill:#8a8794}.qorp-bt{font-size:10px;fill:#3a3846}"
      ".qorp-m{fill:#ffffff;stroke:#c8553d;stroke-width:2}</style>"
      "<title>Wind speed against height</title>";
  char buf[512];
  // Formats into buf with snprintf, which cuts anything past 511 characters, then appends buf to
  // s; buf still holds that text after the call.
  auto add = [&](const char* fmt, auto... args) {
    std::snprintf(buf, sizeof buf, fmt, args...);
    s += buf;
  };
  // x runs from 96 to 504 (96 + 40.8 * 10), the left and right edges of the frame at 450; labels 0
  // to 25 in steps of 2.5, and %g prints 25 rather than 25.000000.
  for (int i = 0; i <= 10; ++i) {  // 11 x ticks
    double x = 96 + 40.8 * i;
    add("<line class=\"qorp-g\" x1=\"%.1f\" y1=\"44\" x2=\"%.1f\" y2=\"278\"/>", x, x);
    add("<text class=\"qorp-t\" x=\"%.1f\" y=\"298\" text-anchor=\"middle\">%g</text>", x, 2.5 * i);
  }
  // y runs from 278 down to 44 (278 - 29.25 * 8), the frame's bottom and top; labels 0 to 10000 in
  // steps of 1250, with the baseline 5 units below the grid line.
  for (int i = 0; i <= 8; ++i) {  // 9 y ticks
    double y = 278 - 29.25 * i;
    add("<line class=\"qorp-g\" x1=\"96\" y1=\"%.1f\" x2=\"504\" y2=\"%.1f\"/>", y, y);
    add("<text class=\"qorp-t\" x=\"90\" y=\"%.1f\" text-anchor=\"end\">%g</text>", y + 5, 1250.0 * i);
  }
  s += "<rect class=\"qorp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>";
  s += "<text class=\"qorp-l\" x=\"300\" y=\"326\" text-anchor=\"middle\">Height above ground (m)</text>";
  s += "<text class=\"qorp-l\" transform=\"translate(16,161) rotate(-90)\" text-anchor=\"middle\">"
       "Wind speed (m/s)</text>";
  s += "<text class=\"qorp-mt\" x=\"96\" y=\"20\">Your input: 10 m reference height, neutral stability</text>";
  const char* legend[] = {"log profile", "power law", "Ekman layer", "measured"};
  // The first entry gets class qorp-b and the others qorp-b2 to qorp-b4; the to_string temporary
  // lives until add returns, so its c_str stays valid for the call.
  for (int i = 0; i < 4; ++i) {  // 4 legend entries
    add("<rect class=\"qorp-b%s\" x=\"%d\" y=\"28\" width=\"12\" height=\"10\"/>",
        i ? std::to_string(i + 1).c_str() : "", 190 + 80 * i);
    add("<text class=\"qorp-lt\" x=\"%d\" y=\"37\">%s</text>", 206 + 80 * i, legend[i]);
  }
  const char* keys[] = {"stable", "neutral", "unstable", "convective"};
  for (int i = 0; i < 4; ++i) {  // 4 key entries
    add("<rect class=\"qorp-s\" x=\"434\" y=\"%d\" width=\"12\" height=\"10\"/>", 213 + 16 * i);
    add("<text class=\"qorp-lt\" x=\"450\" y=\"%d\">%s</text>", 222 + 16 * i, keys[i]);
  }
  // x from 140 to 455, y from 70 to 133, values from 3.75 to 12.85 (3.75 + 1.3 * 7) with two
  // decimals.
  for (int i = 0; i < 8; ++i)  // 8 value labels
    add("<text class=\"qorp-bt\" x=\"%d\" y=\"%d\" text-anchor=\"middle\">%.2f</text>", 140 + 45 * i, 70 + 9 * i,
        3.75 + 1.3 * i);
  // The clip rectangle is the frame at 450, so the shaded bands and the series inside the group
  // are cut at the frame's edges.
  s += "<clipPath id=\"qorr-1-1\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
       "<g clip-path=\"url(#qorr-1-1)\">";
  s += "<rect class=\"qorp-s\" x=\"96\" y=\"44\" width=\"120\" height=\"234\"/>";
  s += "<rect class=\"qorp-s\" x=\"330\" y=\"44\" width=\"90\" height=\"234\"/>";
  const char* lines[] = {"qorp-c", "qorp-c2", "qorp-c3", "qorp-c4"};
  // Classes cycle through the four line styles by k % 4. Each curve starts at y 270 (log1p(0) is
  // 0) and rises more for larger k: at i = 59, log1p(14.75) / 2.7 is about 1.02, so k = 0 ends
  // near y 239 and k = 9 near y 92, both inside the frame.
  for (int k = 0; k < 10; ++k) {  // 10 series paths of 60 points each
    std::string d;
    for (int i = 0; i < 60; ++i) {
      double x = 96 + 408.0 * i / 59, y = 270 - (30 + 16 * k) * std::log1p(i * 0.25) / 2.7;
      // The first point opens with M and each later one with " L", giving for k = 0 "M96.0,270.0
      // L102.9,267.5 ...".
      add("%s%.1f,%.1f", i ? " L" : "M", x, y);
      d += buf;
    }
    s += std::string("<path class=\"") + lines[k % 4] + "\" d=\"" + d + "\"/>";
  }
  s += "</g>";
  s += "<circle class=\"qorp-m\" cx=\"259.2\" cy=\"131.4\" r=\"6\"/>";
  s += "<text class=\"qorp-mt\" x=\"269.2\" y=\"121.4\" text-anchor=\"start\">your input</text>";
  s += "</svg>";
  return s;
}

// Built on the first call and kept for the process; C++ makes that first initialisation happen
// once even when several threads call. In the first-render benchmark that first call happens
// inside the parse, so the string's build counts in parse_ms.
const std::string& document() {
  static const std::string text = figure_svg();
  return text;
}

// Set by the one timed iteration of the first-render benchmark; any later run of it in the same
// process is skipped with an error, since the font set-up would no longer be part of it.
bool g_first_done = false;

// Runs first (benchmarks run in the order they are registered) and only once. The counters split the time into
// the font set-up, the first parse and the first draw.
void BM_SvgFirstRenderWithFontSetUp(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  // Milliseconds between two time points, as a double.
  auto ms = [](clock::time_point a, clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  for (auto _ : state) {
    if (g_first_done) {
      state.SkipWithError("the first render of the process has already happened");
      break;
    }
    g_first_done = true;
    auto t0 = clock::now();
    // Its time is setup_ms; a false result marks the run as failed at 518.
    bool fonts = svg_fonts_ready();
    auto t1 = clock::now();
    std::optional<SvgDocument> doc = SvgDocument::parse(document());
    auto t2 = clock::now();
    std::optional<SvgImage> img;
    // At scale 2 the expected image is 1040 x 680 (520 x 2, 340 x 2), as checked below; a failed
    // parse leaves img empty.
    if (doc) img = doc->draw(svg_pixel_side(doc->width(), 2.0f), svg_pixel_side(doc->height(), 2.0f), 2.0f);
    auto t3 = clock::now();
    // SkipWithError does not end the iteration, so the three counters are still set.
    if (!fonts || !img || img->width != 1040 || img->height != 680) state.SkipWithError("render failed");
    state.counters["setup_ms"] = ms(t0, t1);
    state.counters["parse_ms"] = ms(t1, t2);
    state.counters["draw_ms"] = ms(t2, t3);
    benchmark::DoNotOptimize(img);
  }
}
// Iterations(1) makes the loop body run exactly once.
BENCHMARK(BM_SvgFirstRenderWithFontSetUp)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SvgWarmRender(benchmark::State& state) {
  // The argument is the scale, run as 2 and then 1.
  const float scale = static_cast<float>(state.range(0));
  for (auto _ : state) {
    auto img = svg_render(document(), scale);
    benchmark::DoNotOptimize(img);
  }
}
BENCHMARK(BM_SvgWarmRender)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond);

// Each iteration starts a thread, renders on it and joins. UseRealTime is needed because the
// render runs off the benchmark's thread, whose CPU time would not show it.
void BM_SvgFirstRenderOnNewThread(benchmark::State& state) {
  for (auto _ : state) {
    std::thread t([] {
      auto img = svg_render(document(), 2.0f);
      benchmark::DoNotOptimize(img);
    });
    t.join();
  }
}
BENCHMARK(BM_SvgFirstRenderOnNewThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parse alone, without drawing, to set beside the warm render.
void BM_SvgParseOnly(benchmark::State& state) {
  for (auto _ : state) {
    auto doc = SvgDocument::parse(document());
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_SvgParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace
