/*
 * Implements the screenshot queries over an RGBA buffer stored row by row, four bytes a pixel.
 * Every area query first clips its rectangle to the image, so an area reaching outside only
 * shrinks; at() returns {-1,-1,-1} for any point off the image. count, share, distinct_colours and
 * changed scan the clipped area pixel by pixel. boxes flood-fills regions of one exact colour and
 * then probes just outside each bounding box for an outline. save_png drops the alpha byte and
 * writes through libpng's simplified API.
 */
#include "support/screen.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <unordered_set>

Rgb rgb_of(ImU32 colour) {
  return {static_cast<int>((colour >> IM_COL32_R_SHIFT) & 0xff), static_cast<int>((colour >> IM_COL32_G_SHIFT) & 0xff),
          static_cast<int>((colour >> IM_COL32_B_SHIFT) & 0xff)};
}

std::string to_string(const PixelRect& r) {
  return "(" + std::to_string(r.x0) + ", " + std::to_string(r.y0) + ") .. (" + std::to_string(r.x1) + ", " +
         std::to_string(r.y1) + ")";
}

namespace {

// Each channel must be within tolerance; 0 means exact. An off-image {-1,-1,-1} never matches a
// real colour unless the tolerance is large.
bool near(const Rgb& a, const Rgb& b, int tolerance) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(a[c] - b[c]) > tolerance) return false;
  return true;
}

// The far edge is clamped to at least the near one, so an area lying wholly outside becomes empty
// rather than inverted. Example: x 20..30 clipped to 0..10 gives x0=10, x1=10.
PixelRect clipped(PixelRect r, const PixelRect& to) {
  r.x0 = std::clamp(r.x0, to.x0, to.x1);
  r.x1 = std::clamp(r.x1, r.x0, to.x1);
  r.y0 = std::clamp(r.y0, to.y0, to.y1);
  r.y1 = std::clamp(r.y1, r.y0, to.y1);
  return r;
}

}  // namespace

Rgb Screenshot::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return {-1, -1, -1};
  // Offset example: on a 100-pixel-wide image, pixel (3, 2) starts at byte (2*100+3)*4 = 812.
  const std::uint8_t* p = &image_.pixels[(std::size_t(y) * image_.width + std::size_t(x)) * 4];
  return {p[0], p[1], p[2]};
}

std::size_t Screenshot::count(Rgb colour, PixelRect area, int tolerance) const {
  area = clipped(area, whole());
  std::size_t n = 0;
  for (int y = area.y0; y < area.y1; ++y)
    for (int x = area.x0; x < area.x1; ++x) n += near(at(x, y), colour, tolerance);
  return n;
}

std::size_t Screenshot::distinct_colours(PixelRect area) const {
  area = clipped(area, whole());
  std::unordered_set<int> seen;
  for (int y = area.y0; y < area.y1; ++y)
    for (int x = area.x0; x < area.x1; ++x) {
      Rgb p = at(x, y);
      // Each colour is packed into one 24-bit key so that colours can be counted as distinct.
      seen.insert(p[0] << 16 | p[1] << 8 | p[2]);
    }
  return seen.size();
}

double Screenshot::share(Rgb colour, PixelRect area) const {
  area = clipped(area, whole());
  // An empty area gives 0 rather than dividing by zero. count here is exact, since its tolerance
  // defaults to 0.
  std::size_t all = std::size_t(area.width()) * std::size_t(area.height());
  return all == 0 ? 0.0 : static_cast<double>(count(colour, area)) / static_cast<double>(all);
}

std::vector<FilledBox> Screenshot::boxes(Rgb fill, Rgb outline, PixelRect area, int min_width, int min_height,
                                         int tolerance) const {
  area = clipped(area, whole());
  const int w = area.width(), h = area.height();
  std::vector<std::uint8_t> seen(std::size_t(w) * std::size_t(h), 0);
  auto index = [&](int x, int y) { return std::size_t(y - area.y0) * std::size_t(w) + std::size_t(x - area.x0); };
  std::vector<FilledBox> out;
  std::vector<std::pair<int, int>> stack;
  for (int y = area.y0; y < area.y1; ++y)
    for (int x = area.x0; x < area.x1; ++x) {
      // A seed pixel must be exactly fill and not already part of a region found earlier.
      if (seen[index(x, y)] || at(x, y) != fill) continue;
      PixelRect box{x, y, x + 1, y + 1};
      stack.push_back({x, y});
      seen[index(x, y)] = 1;
      // An explicit stack instead of recursion keeps large regions from exhausting the call stack.
      // A pixel is marked seen before it is pushed, so it is pushed only once.
      while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        box.x0 = std::min(box.x0, px);
        box.x1 = std::max(box.x1, px + 1);
        box.y0 = std::min(box.y0, py);
        box.y1 = std::max(box.y1, py + 1);
        const int next[4][2] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
        for (const auto& n : next) {
          if (n[0] < area.x0 || n[0] >= area.x1 || n[1] < area.y0 || n[1] >= area.y1) continue;
          if (seen[index(n[0], n[1])] || at(n[0], n[1]) != fill) continue;
          seen[index(n[0], n[1])] = 1;
          stack.push_back({n[0], n[1]});
        }
      }
      // Small regions are dropped only after the fill, so their pixels stay marked and never seed
      // again.
      if (box.width() < min_width || box.height() < min_height) continue;
      // An outline at a fractional position spreads over two pixels: either may carry it.
      auto outlined = [&](int x, int y, int dx, int dy) {
        return near(at(x, y), outline, tolerance) || near(at(x + dx, y + dy), outline, tolerance);
      };
      FilledBox found{box};
      // Each side is probed at its middle. A box touching the image edge probes off the image,
      // gets {-1,-1,-1} and so has no outline on that side.
      found.outlined_left = outlined(box.x0 - 1, box.centre_y(), -1, 0);
      found.outlined_right = outlined(box.x1, box.centre_y(), 1, 0);
      found.outlined_top = outlined(box.centre_x(), box.y0 - 1, 0, -1);
      found.outlined_bottom = outlined(box.centre_x(), box.y1, 0, 1);
      out.push_back(found);
    }
  std::sort(out.begin(), out.end(), [](const FilledBox& a, const FilledBox& b) {
    return a.box.y0 != b.box.y0 ? a.box.y0 < b.box.y0 : a.box.x0 < b.box.x0;
  });
  return out;
}

std::optional<PixelRect> Screenshot::changed(const Screenshot& before, PixelRect area) const {
  // The area is clipped to both images so that at() stays inside each of them.
  area = clipped(clipped(area, whole()), before.whole());
  std::optional<PixelRect> out;
  for (int y = area.y0; y < area.y1; ++y)
    for (int x = area.x0; x < area.x1; ++x) {
      if (at(x, y) == before.at(x, y)) continue;
      if (!out) out = PixelRect{x, y, x + 1, y + 1};
      out->x0 = std::min(out->x0, x);
      out->x1 = std::max(out->x1, x + 1);
      out->y0 = std::min(out->y0, y);
      out->y1 = std::max(out->y1, y + 1);
    }
  return out;
}

bool Screenshot::save_png(const std::string& path) const {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = image_.width;
  png.height = image_.height;
  png.format = PNG_FORMAT_RGB;  // the frame's alpha is whatever blending left there, not what shows
  std::vector<std::uint8_t> rgb;
  rgb.reserve(image_.pixels.size() / 4 * 3);
  // The first three bytes of each pixel are copied; the condition i + 3 < size stops before a
  // truncated last pixel.
  for (std::size_t i = 0; i + 3 < image_.pixels.size(); i += 4) rgb.insert(rgb.end(), &image_.pixels[i], &image_.pixels[i + 3]);
  // A row stride of 0 lets libpng derive the stride from the width and format.
  bool ok = png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return ok;
}

void screenshot_keep(const Screenshot& shot, std::string_view name) {
  const char* dir = std::getenv("QOR_SHOT_DIR");
  // Nothing is saved when the variable is unset or empty, and a failed save is ignored.
  if (!dir || !*dir) return;
  shot.save_png(std::string(dir) + "/" + std::string(name) + ".png");
}
