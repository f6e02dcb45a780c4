// PNG decoding through libpng's simplified API, which converts every colour type and depth to the asked format.
#include "platform/icon.h"

#include <png.h>

std::optional<RgbaImage> icon_decode_png(std::span<const unsigned char> bytes) {
  if (bytes.empty()) return std::nullopt;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    png_image_free(&image);
    return std::nullopt;
  }
  // Checked before any pixel memory is taken: the largest accepted image, 4096 x 4096, needs 4096
  // * 4096 * 4 = 64 MiB.
  if (image.width == 0 || image.height == 0 || image.width > ICON_MAX_SIDE || image.height > ICON_MAX_SIDE) {
    png_image_free(&image);
    return std::nullopt;
  }
  // Set only after the header has been read, so that the finishing read converts any colour type
  // and depth to 8-bit RGBA.
  image.format = PNG_FORMAT_RGBA;
  RgbaImage out;
  out.width = image.width;
  out.height = image.height;
  out.pixels.resize(std::size_t{image.width} * image.height * 4);
  // A row stride of 0 lets libpng use packed rows of width * 4 bytes, which matches the buffer's
  // size.
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}
