// Reading a window's screenshot by its structure rather than pixel by pixel against a reference: the colour at a
// point, how many pixels of a colour an area holds, regions of one fill (the cards, fields and boxes the screens
// draw), the rectangle in which two screenshots differ. The window tests use these to say what a screen shows
// without depending on the exact glyphs the fonts draw.
#pragma once

#include <imgui.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/icon.h"

using Rgb = std::array<int, 3>;

// The red, green and blue of a Dear ImGui colour.
Rgb rgb_of(ImU32 colour);

// A rectangle of pixels: x0 <= x < x1, y0 <= y < y1.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
  int centre_x() const { return (x0 + x1) / 2; }
  int centre_y() const { return (y0 + y1) / 2; }
  bool contains(const PixelRect& r) const { return r.x0 >= x0 && r.x1 <= x1 && r.y0 >= y0 && r.y1 <= y1; }
  bool operator==(const PixelRect&) const = default;
};
std::string to_string(const PixelRect& r);

// A region of one fill found in a screenshot: its bounding box, and on which sides a 1-pixel outline of the
// expected colour closes it (an edge scrolled out of view has none).
struct FilledBox {
  PixelRect box;
  bool outlined_left = false, outlined_right = false, outlined_top = false, outlined_bottom = false;
};

class Screenshot {
 public:
  explicit Screenshot(RgbaImage image) : image_(std::move(image)) {}

  int width() const { return static_cast<int>(image_.width); }
  int height() const { return static_cast<int>(image_.height); }
  PixelRect whole() const { return {0, 0, width(), height()}; }
  const RgbaImage& image() const { return image_; }

  Rgb at(int x, int y) const;
  // Pixels of `area` within `tolerance` of `colour` in each channel.
  std::size_t count(Rgb colour, PixelRect area, int tolerance = 0) const;
  // How many different colours `area` holds.
  std::size_t distinct_colours(PixelRect area) const;
  // The share of `area`'s pixels that are exactly `colour`, 0..1.
  double share(Rgb colour, PixelRect area) const;

  // Every 4-connected region of pixels exactly `fill` inside `area` whose bounding box is at least `min_width` by
  // `min_height`, each with the sides on which one of the two pixels just outside its box (at the side's middle)
  // is within `tolerance` of `outline`; ordered top to bottom, then left to right.
  std::vector<FilledBox> boxes(Rgb fill, Rgb outline, PixelRect area, int min_width, int min_height,
                               int tolerance = 8) const;

  // The smallest rectangle of `area` holding every pixel that differs from `before`; nothing when none does.
  std::optional<PixelRect> changed(const Screenshot& before, PixelRect area) const;

  // Writes the screenshot as a PNG file; false when it cannot.
  bool save_png(const std::string& path) const;

 private:
  RgbaImage image_;
};

// Keeps a screenshot to look at: written as `name`.png into the folder that QOR_SHOT_DIR names, when it is set.
void screenshot_keep(const Screenshot& shot, std::string_view name);
