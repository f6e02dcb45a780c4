// Figure documents through the platform's rasteriser: every renderer's document draws at scales 1
// and 2 into 520 x 340 and 1040 x 680 pixels with ink, and the stylesheet's class selectors and
// eight-digit colours reach the pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "figures/charts.h"
#include "figures/svg.h"
#include "platform/svg.h"
#include "svg_check.h"


namespace {

std::string document(const std::string& body) {
  std::vector<Figure> figures;
  fig_svg_document(" Your inputs: x = 1.", "render", figures, FigureBody{"render", body, "A figure."});
  SvgChecked checked = svg_check(figures.at(0).svg);
  EXPECT_TRUE(checked.ok()) << checked.error;
  return figures[0].svg;
}

// Writes the image as a binary PPM over white when QOR_FIGURE_RENDERS names a folder (for looking).
void keep(const SvgImage& img, const std::string& name) {
  const char* folder = std::getenv("QOR_FIGURE_RENDERS");
  if (!folder) return;
  std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
  out << "P6\n" << img.width << " " << img.height << "\n255\n";
  for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
    int a = img.pixels[i + 3];
    for (int c = 0; c < 3; ++c) out.put(static_cast<char>(img.pixels[i + static_cast<std::size_t>(c)] + 255 - a));
  }
}

bool any_ink(const SvgImage& img) {
  for (std::size_t i = 3; i < img.pixels.size(); i += 4) {
    if (img.pixels[i] != 0) return true;
  }
  return false;
}

struct Straight {
  int r, g, b, a;
};

// The straight (not premultiplied) colour of the pixel under the user-unit point (x, y).
Straight straight_at(const SvgImage& img, double x, double y, float scale) {
  auto px = static_cast<std::size_t>(x * scale), py = static_cast<std::size_t>(y * scale);
  const std::uint8_t* p = &img.pixels[(py * img.width + px) * 4];
  int a = p[3];
  if (a == 0) return {0, 0, 0, 0};
  auto un = [&](int c) { return static_cast<int>(std::lround(c * 255.0 / a)); };
  return {un(p[0]), un(p[1]), un(p[2]), a};
}

std::vector<std::pair<std::string, std::string>> bodies() {
  std::vector<LineSeries> series = {{"rising", {}}, {"falling", {}}};
  for (int k = 0; k <= 40; ++k) {
    series[0].points.push_back(PlotPoint::at(k, std::sin(k / 6.0) * 10 + k));
    series[1].points.push_back(k == 20 ? PlotPoint::gap() : PlotPoint::at(k, 40 - k));
  }
  std::vector<ShadeSample> shading;
  for (int k = 0; k <= 40; k += 5) shading.push_back({static_cast<double>(k), k < 20 ? "low" : "high"});
  std::vector<std::string> categories = {"north", "east", "south", "west"};
  std::vector<BarGroup> groups = {{"2024", {3, 5, -2, 4}}, {"2025", {4, 2, 1, 6}}};
  return {
      {"line", fig_line_chart(series, shading, 0, 40, "Time (s)", "Height (m)", PlotMarker{12, 24}, "your input",
                              "h = 24 m", false, false)},
      {"bars", fig_bar_chart(categories, groups, {}, "Side", "Count", "note")},
      {"heat", fig_heat_map({{1, -2, 3}, {0.5, NAN, -1}}, std::vector<std::string>{"a", "b"},
                            std::vector<std::string>{"x", "y", "z"}, "matrix")},
  };
}

}  // namespace

TEST(FigureRender, EveryRendererDrawsAtBothScales) {
  for (const auto& [name, body] : bodies()) {
    SCOPED_TRACE(name);
    std::string svg = document(body);
    for (float scale : {1.0f, 2.0f}) {
      std::string error;
      std::optional<SvgImage> img = svg_render(svg, scale, &error);
      ASSERT_TRUE(img.has_value()) << error;
      EXPECT_EQ(img->width, static_cast<std::uint32_t>(520 * scale));
      EXPECT_EQ(img->height, static_cast<std::uint32_t>(340 * scale));
      EXPECT_TRUE(any_ink(*img));
      keep(*img, name + (scale == 1.0f ? "-1" : "-2"));
    }
  }
}

// Inside a one-bar chart's bar (between two grid lines) the pixels are the bar class's #e0306f99.
TEST(FigureRender, BarColourReachesThePixels) {
  std::vector<std::string> categories = {"only"};
  std::vector<BarGroup> groups = {{"g", {1}}};
  std::string svg = document(fig_bar_chart(categories, groups, {}, "", "", ""));
  for (float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    std::optional<SvgImage> img = svg_render(svg, scale);
    ASSERT_TRUE(img.has_value());
    // The bar spans x 270 to 329; the value 0.5 (y 161) lies between the grid lines of 0.4 and 0.6.
    for (double x : {285.0, 300.0, 315.0}) {
      Straight p = straight_at(*img, x, 161, scale);
      EXPECT_NEAR(p.r, 0xe0, 2);
      EXPECT_NEAR(p.g, 0x30, 2);
      EXPECT_NEAR(p.b, 0x6f, 2);
      EXPECT_NEAR(p.a, 0x99, 2);
    }
    // Outside the plot nothing is drawn.
    EXPECT_EQ(straight_at(*img, 510, 10, scale).a, 0);
  }
}
