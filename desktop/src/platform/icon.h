// Images as 8-bit RGBA pixels, and the PNG decoder that turns the embedded window icon into one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// width x height pixels, 4 bytes each (red, green, blue, alpha; straight alpha), rows from the top.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// The largest side the decoder accepts; a PNG that claims more is refused before any pixel memory is taken.
inline constexpr std::uint32_t ICON_MAX_SIDE = 4096;

// Decodes a PNG of any colour type and bit depth into 8-bit RGBA; nothing when the bytes are not a PNG it can
// read or the image is larger than ICON_MAX_SIDE on a side.
std::optional<RgbaImage> icon_decode_png(std::span<const unsigned char> bytes);
