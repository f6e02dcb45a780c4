#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/svg.h"
#include "platform/thread.h"

// For the sanitizer build of this test program: memory that libraries keep until the process ends on purpose, the
// fontconfig configuration the rasteriser makes current and the GL driver's state in the window tests (the driver's
// compiled shader code has no module of its own, so the sanitizer files its allocations under its own library).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libasan.so\n"; }

namespace {

// One drawing of everything the figures use: text in each family, a class stylesheet, a clip path, a dash array,
// opacity, a rotated and translated shape and an #RRGGBBAA colour.
const char* const SAMPLER_SVG =
    R"SVG(<svg xmlns="http://www.w3.org/2000/svg" width="240" height="160" viewBox="0 0 240 160">
<style>.qorp-a{fill:#ff0000}.qorp-t{font-size:20px;fill:#000000}</style>
<defs><clipPath id="clip"><rect x="150" y="10" width="40" height="20"/></clipPath></defs>
<text class="qorp-t" x="10" y="30" font-family="sans-serif">HHHH</text>
<text class="qorp-t" x="10" y="60" font-family="serif">HHHH</text>
<text class="qorp-t" x="10" y="90" font-family="monospace">HHHH</text>
<text class="qorp-t" x="10" y="120" font-weight="bold">HHHH</text>
<text class="qorp-t" x="10" y="150">HHHH</text>
<rect class="qorp-a" x="130" y="0" width="100" height="50" clip-path="url(#clip)"/>
<line x1="130" y1="70" x2="230" y2="70" stroke="#0000ff" stroke-width="6" stroke-dasharray="10 10"/>
<rect x="130" y="90" width="20" height="20" fill="#00ff0080"/>
<rect x="160" y="90" width="20" height="20" fill="#00ff00" opacity="0.5"/>
<g transform="translate(200,100) rotate(90)"><rect x="0" y="0" width="30" height="10" fill="#000000"/></g>
</svg>)SVG";

struct Rgba {
  int r, g, b, a;
};

// The pixel under the point (x, y) in user units of an image drawn at `scale`.
Rgba pixel_at(const SvgImage& img, double x, double y, float scale) {
  auto px = static_cast<std::uint32_t>(x * scale), py = static_cast<std::uint32_t>(y * scale);
  if (px >= img.width || py >= img.height) {
    ADD_FAILURE() << "sample outside the image";
    return {-1, -1, -1, -1};
  }
  const std::uint8_t* p = &img.pixels[(std::size_t{py} * img.width + px) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// How many pixels in the box (user units) are mostly opaque.
int ink_in(const SvgImage& img, double x0, double y0, double x1, double y1, float scale) {
  if (x1 * scale > img.width || y1 * scale > img.height) {
    ADD_FAILURE() << "box outside the image";
    return -1;
  }
  int count = 0;
  for (auto y = static_cast<std::uint32_t>(y0 * scale); y < static_cast<std::uint32_t>(y1 * scale); ++y)
    for (auto x = static_cast<std::uint32_t>(x0 * scale); x < static_cast<std::uint32_t>(x1 * scale); ++x)
      if (img.pixels[(std::size_t{y} * img.width + x) * 4 + 3] > 128) ++count;
  return count;
}

std::string one_text(const std::string& attributes, const std::string& text = "Hxg ilW 123") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"40\">"
         "<text x=\"4\" y=\"28\" font-size=\"20\" " +
         attributes + ">" + text + "</text></svg>";
}

SvgImage render_ok(const std::string& svg, float scale) {
  std::string error;
  std::optional<SvgImage> img = svg_render(svg, scale, &error);
  EXPECT_TRUE(img.has_value()) << error;
  return img ? std::move(*img) : SvgImage{};
}

std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

TEST(PlatformSvg, ImageHasTheExactSizeAtScaleOneAndTwo) {
  for (float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    SvgImage img = render_ok(SAMPLER_SVG, scale);
    EXPECT_EQ(img.width, 240 * scale);
    EXPECT_EQ(img.height, 160 * scale);
    EXPECT_EQ(img.pixels.size(), std::size_t{img.width} * img.height * 4);
  }
  SvgImage figure = render_ok(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 520 340"/>)", 2.0f);
  EXPECT_EQ(figure.width, 1040u);  // no width or height: the view box gives the size
  EXPECT_EQ(figure.height, 680u);
  SvgImage odd = render_ok(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100.2" height="50"/>)", 1.0f);
  EXPECT_EQ(odd.width, 101u);
  EXPECT_EQ(odd.height, 50u);
}

TEST(PlatformSvg, PixelSideRoundsUpCapsAndNeverAnswersZero) {
  struct Case {
    double units;
    float scale;
    std::uint32_t side;
  } cases[] = {
      {520, 2.0f, 1040},
      {520, 1.0f, 520},
      {340, 2.0f, 680},
      {100.2, 1.0f, 101},
      {3000, 2.0f, 4096},
      {4096, 1.0f, 4096},
      {0.3, 1.0f, 1},
      {0, 1.0f, 1},
      {-5, 1.0f, 1},
      {std::numeric_limits<double>::quiet_NaN(), 1.0f, 1},
      {std::numeric_limits<double>::infinity(), 1.0f, 4096},
      {1e300, 2.0f, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    EXPECT_EQ(svg_pixel_side(c.units, c.scale), c.side);
  }
}

TEST(PlatformSvg, DrawsTextStylesheetClipDashOpacityTransformAndAlphaColours) {
  for (float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    SvgImage img = render_ok(SAMPLER_SVG, scale);
    // Each of the five text lines has ink in its own band and none in the gaps between the lines.
    for (int line = 0; line < 5; ++line) {
      SCOPED_TRACE(line);
      double baseline = 30 + 30 * line;
      int ink = ink_in(img, 10, baseline - 15, 100, baseline, scale);
      EXPECT_GT(ink, 60 * scale * scale);
      EXPECT_EQ(ink_in(img, 10, baseline + 5, 100, std::min(baseline + 13, 160.0), scale), 0);
      // The ink is the text's colour from the stylesheet: black, so every premultiplied colour channel is 0.
      int opaque = 0;
      for (double y = baseline - 15; y < baseline; y += 0.5)
        for (double x = 10; x < 100; x += 0.5) {
          Rgba p = pixel_at(img, x, y, scale);
          EXPECT_EQ(p.r + p.g + p.b, 0);
          opaque += p.a == 255;
        }
      EXPECT_GT(opaque, 0);
    }
    struct Sample {
      const char* what;
      double x, y;
      Rgba expected;
      int tolerance;
    } samples[] = {
        {"class fill inside the clip", 170, 20, {255, 0, 0, 255}, 0},
        {"clipped away above", 170, 5, {0, 0, 0, 0}, 0},
        {"clipped away to the side", 140, 20, {0, 0, 0, 0}, 0},
        {"a dash", 135, 70, {0, 0, 255, 255}, 0},
        {"a gap of the dashes", 145, 70, {0, 0, 0, 0}, 0},
        {"#RRGGBBAA, premultiplied", 140, 100, {0, 128, 0, 128}, 1},
        {"opacity, premultiplied", 170, 100, {0, 128, 0, 128}, 1},
        {"rotated and translated", 195, 115, {0, 0, 0, 255}, 0},
        {"where the unrotated shape would be", 215, 105, {0, 0, 0, 0}, 0},
        {"empty canvas", 235, 155, {0, 0, 0, 0}, 0},
    };
    for (const Sample& s : samples) {
      SCOPED_TRACE(s.what);
      Rgba p = pixel_at(img, s.x, s.y, scale);
      EXPECT_NEAR(p.r, s.expected.r, s.tolerance);
      EXPECT_NEAR(p.g, s.expected.g, s.tolerance);
      EXPECT_NEAR(p.b, s.expected.b, s.tolerance);
      EXPECT_NEAR(p.a, s.expected.a, s.tolerance);
    }
  }
}

TEST(PlatformSvg, FamiliesMapToTheEmbeddedFaces) {
  SvgImage sans = render_ok(one_text("font-family=\"DejaVu Sans\""), 1.0f);
  ASSERT_GT(ink_in(sans, 0, 0, 200, 40, 1.0f), 100);
  // Generic names, no name, and families the program lacks all draw in DejaVu Sans, even ones installed on the
  // system: the system's fonts are never consulted.
  for (const char* attributes : {"font-family=\"sans-serif\"", "font-family=\"serif\"", "", "font-family=\"system-ui\"",
                                 "font-family=\"Times New Roman\"", "font-family=\"DejaVu Serif\"",
                                 "font-family=\"Liberation Sans, serif\"", "font-family=\"cursive\""}) {
    SCOPED_TRACE(attributes);
    EXPECT_EQ(render_ok(one_text(attributes), 1.0f).pixels, sans.pixels);
  }
  SvgImage mono = render_ok(one_text("font-family=\"DejaVu Sans Mono\""), 1.0f);
  EXPECT_NE(mono.pixels, sans.pixels);
  for (const char* attributes : {"font-family=\"monospace\"", "font-family=\"ui-monospace\""}) {
    SCOPED_TRACE(attributes);
    EXPECT_EQ(render_ok(one_text(attributes), 1.0f).pixels, mono.pixels);
  }
  SvgImage bold = render_ok(one_text("font-weight=\"bold\""), 1.0f);
  EXPECT_NE(bold.pixels, sans.pixels);
  EXPECT_GT(ink_in(bold, 0, 0, 200, 40, 1.0f), ink_in(sans, 0, 0, 200, 40, 1.0f));
  // Characters beyond Latin-1 that the figures write come from the embedded faces too.
  EXPECT_GT(ink_in(render_ok(one_text("", "\xE2\x88\x92 \xCE\xB1\xCE\xB2 \xE2\x80\x93"), 1.0f), 0, 0, 200, 40, 1.0f),
            20);
}

TEST(PlatformSvg, NoSystemFontFileIsOpened) {
  render_ok(SAMPLER_SVG, 1.0f);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) EXPECT_EQ(line.find("/usr/share/fonts"), std::string::npos) << line;
}

TEST(PlatformSvg, ReferencesToFilesAreNotFollowed) {
  // The program reads no files: an image element naming an existing PNG draws nothing, while the same element
  // with the picture inside the document (a one-pixel red PNG as a data URL) draws it.
  std::string png = std::string(QOR_SOURCE_DIR) + "/assets/icon.png";
  auto image_svg = [](const std::string& reference) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"64\" "
           "height=\"64\"><image width=\"64\" height=\"64\" xlink:href=\"" +
           reference + "\"/></svg>";
  };
  EXPECT_EQ(ink_in(render_ok(image_svg("file://" + png), 1.0f), 0, 0, 64, 64, 1.0f), 0);
  EXPECT_EQ(ink_in(render_ok(image_svg(png), 1.0f), 0, 0, 64, 64, 1.0f), 0);
  const std::string red_pixel =
      "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/"
      "iZk9HQAAAABJRU5ErkJggg==";
  SvgImage inline_image = render_ok(image_svg(red_pixel), 1.0f);
  EXPECT_EQ(ink_in(inline_image, 0, 0, 64, 64, 1.0f), 64 * 64);
  EXPECT_EQ(pixel_at(inline_image, 32, 32, 1.0f).r, 255);
}

TEST(PlatformSvg, FourThreadsAtOnceGiveIdenticalPixels) {
  SvgImage reference = render_ok(SAMPLER_SVG, 2.0f);
  std::vector<std::optional<SvgImage>> results(4);
  {
    ThreadScope scope;
    for (auto& slot : results) ASSERT_TRUE(scope.spawn([&slot] { slot = svg_render(SAMPLER_SVG, 2.0f); }));
    EXPECT_TRUE(scope.join().empty());
  }
  for (auto& r : results) {
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->pixels, reference.pixels);
  }
}

TEST(PlatformSvg, UnreadableDocumentsAnswerNothingWithAReason) {
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"not XML", "this is not svg"},
      {"cut short", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\""},
      {"no size at all", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"5\" height=\"5\"/></svg>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(svg_render(c.text, 1.0f, &error).has_value());
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  EXPECT_FALSE(svg_render("", 1.0f, &error).has_value());
  EXPECT_EQ(error, "the SVG text is empty");
  std::optional<SvgDocument> doc = SvgDocument::parse(one_text(""));
  ASSERT_TRUE(doc.has_value());
  EXPECT_FALSE(doc->draw(0, 10, 1.0f, &error).has_value());
  EXPECT_EQ(error, "the canvas size is out of range");
  EXPECT_FALSE(doc->draw(10, SVG_MAX_SIDE + 1, 1.0f).has_value());
}

// The font set-up must not depend on the system's fontconfig configuration: a child process whose fontconfig
// environment names an empty or a misleading configuration draws the same pixels as this process.
void render_under_foreign_fontconfig(const std::string& config_text) {
  std::string dir = ::testing::TempDir() + "qor-fontconfig-" + std::to_string(getpid());
  std::string file = dir + "/fonts.conf";
  std::string mkdir = "mkdir -p '" + dir + "'";
  if (std::system(mkdir.c_str()) != 0) std::_Exit(2);
  std::ofstream(file) << config_text;
  setenv("FONTCONFIG_FILE", file.c_str(), 1);
  setenv("FONTCONFIG_PATH", dir.c_str(), 1);
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  setenv("HOME", dir.c_str(), 1);
  std::optional<SvgImage> img = svg_render(SAMPLER_SVG, 2.0f);
  if (!img) std::_Exit(3);
  const char* expected = std::getenv("QOR_TEST_SAMPLER_HASH");
  if (!expected || std::to_string(fnv1a(img->pixels)) != expected) {
    std::fprintf(stderr, "pixels differ\n");
    std::_Exit(4);
  }
  std::_Exit(0);
}

TEST(PlatformSvgDeathTest, ForeignFontconfigEnvironmentChangesNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child process runs this test again from its start: it must not draw before its environment is set, so
  // only the parent (which has no hash yet) draws the reference here.
  if (!std::getenv("QOR_TEST_SAMPLER_HASH")) {
    std::string hash = std::to_string(fnv1a(render_ok(SAMPLER_SVG, 2.0f).pixels));
    setenv("QOR_TEST_SAMPLER_HASH", hash.c_str(), 1);
  }
  struct Case {
    const char* what;
    const char* config;
  } cases[] = {
      {"empty configuration", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n"},
      {"configuration that maps sans-serif to a system serif face",
       "<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts</dir>"
       "<alias binding=\"strong\"><family>sans-serif</family><prefer><family>DejaVu Serif</family></prefer></alias>"
       "<alias binding=\"strong\"><family>DejaVu Sans</family><prefer><family>DejaVu Serif</family></prefer></alias>"
       "</fontconfig>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(render_under_foreign_fontconfig(c.config), ::testing::ExitedWithCode(0), "");
  }
  unsetenv("QOR_TEST_SAMPLER_HASH");
}

}  // namespace
