// The SVG rasteriser: parses an SVG text, reports the document's size and draws it under a scale transform into a
// premultiplied RGBA pixel buffer. Text is laid out with the program's own embedded DejaVu faces only, whatever
// fonts the system has installed:
//   - the faces DejaVu Sans, DejaVu Sans Bold and DejaVu Sans Mono;
//   - the generic families sans-serif, serif and system-ui stand for "DejaVu Sans", monospace and ui-monospace for
//     "DejaVu Sans Mono";
//   - text that names no family, or only families the program does not have, is drawn in "DejaVu Sans".
// The font set-up runs once per process, on the first parse or render, and is shared read-only afterwards; any
// number of threads may parse and render at the same time and get identical pixels for identical input.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The largest pixel side of a rendered image.
inline constexpr std::uint32_t SVG_MAX_SIDE = 4096;

// width x height pixels, 4 bytes each: red, green, blue, alpha with premultiplied alpha, rows from the top.
struct SvgImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// A parsed SVG document. Used by one thread at a time; separate documents may be used on separate threads.
class SvgDocument {
 public:
  // Parses `text` as an SVG document; nothing when it cannot be read, with the reason in *error when given.
  static std::optional<SvgDocument> parse(std::string_view text, std::string* error = nullptr);

  SvgDocument(SvgDocument&&) noexcept;
  SvgDocument& operator=(SvgDocument&&) noexcept;
  ~SvgDocument();

  // The document's size in user units: its width and height attributes, or its view box when they are relative.
  double width() const { return width_; }
  double height() const { return height_; }

  // Draws the document onto a transparent canvas of width x height pixels (each 1 to SVG_MAX_SIDE) with both axes
  // scaled by `scale` and no translation; nothing when drawing fails or a side is out of range.
  std::optional<SvgImage> draw(std::uint32_t width, std::uint32_t height, float scale,
                               std::string* error = nullptr) const;

 private:
  struct Handle;
  SvgDocument(std::unique_ptr<Handle> handle, double width, double height);
  std::unique_ptr<Handle> handle_;
  double width_ = 0;
  double height_ = 0;
};

// The pixel count for a side of `units` user units drawn at `scale`: the ceiling of units x scale (in single
// precision), 0 for a negative or undefined product, capped at SVG_MAX_SIDE, and 1 when it is 0.
std::uint32_t svg_pixel_side(double units, float scale);

// Parses `text` and draws it at `scale` on a canvas of svg_pixel_side(width) x svg_pixel_side(height) pixels;
// nothing when either step fails, with the reason in *error when given.
std::optional<SvgImage> svg_render(std::string_view text, float scale, std::string* error = nullptr);

// Builds the embedded font set-up now rather than on the first parse (for callers that want to pay for it at a
// moment of their choosing); answers whether all three faces were installed.
bool svg_fonts_ready();
