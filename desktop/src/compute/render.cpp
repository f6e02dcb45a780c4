// Rasterising a figure: the rewritten, recoloured SVG text through the platform's rasteriser, then straight alpha.
#include <algorithm>

#include "compute/compute.h"
#include "platform/svg.h"

namespace {

// The figures' stylesheet greys and their dark-palette replacements, applied in this order.
constexpr std::pair<std::string_view, std::string_view> DARK_GREYS[] = {
    {"#85828f", "#b4b1bf"},
    {"#7f7c8a", "#b9b6c4"},
    {"#8a8794", "#a19eac"},
};

// The search resumes just past each inserted replacement, so text inside a replacement is never
// matched again by the same pass.
void render_replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

}  // namespace

std::string compute_dark_palette(std::string text) {
  // Each grey is a separate pass over the previous pass's output; no replacement equals a later
  // source grey, so no colour is changed twice.
  for (const auto& [from, to] : DARK_GREYS) render_replace_all(text, from, to);
  return text;
}

void compute_straight_alpha(std::span<std::uint8_t> rgba) {
  // The `i + 3 < size` bound skips a trailing partial pixel.
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    std::uint8_t alpha = rgba[i + 3];
    if (alpha == 255) continue;
    for (std::size_t c = 0; c < 3; ++c) {
      // A fully transparent pixel has no recoverable colour, so its channels become 0.
      if (alpha == 0) {
        rgba[i + c] = 0;
        continue;
      }
      // Dividing by alpha/255 and adding 0.5 before truncation rounds to nearest: premultiplied 64
      // at alpha 128 gives 64 / 0.50196 + 0.5 = 128.0, stored as 128. The clamp holds a channel
      // larger than its alpha to 255.
      double v = rgba[i + c] / (alpha / 255.0) + 0.5;
      rgba[i + c] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
    }
  }
}

std::optional<FigureImage> compute_render_figure(std::string_view svg, bool dark, float scale) {
  // Rewriting comes before recolouring and parsing, so the rasteriser only sees bounded
  // coordinates.
  std::string text = compute_rewrite_svg(svg);
  if (dark) text = compute_dark_palette(std::move(text));
  std::optional<SvgDocument> document = SvgDocument::parse(text);
  if (!document) return std::nullopt;
  std::uint32_t width = svg_pixel_side(document->width(), scale);
  std::uint32_t height = svg_pixel_side(document->height(), scale);
  std::optional<SvgImage> image = document->draw(width, height, scale);
  if (!image) return std::nullopt;
  compute_straight_alpha(image->pixels);
  return FigureImage{image->width, image->height, std::move(image->pixels)};
}
