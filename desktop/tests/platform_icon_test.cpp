/*
 * Tests icon_decode_png on three kinds of input. The embedded icon decodes to a 256 by 256 RGBA
 * image with transparent corners and an opaque body. Two-pixel PNGs that libpng writes in grey,
 * grey-alpha, RGB and BGRA come back as four-byte RGBA pixels. Empty, text, truncated, corrupted,
 * impossibly wide or over-limit input gives no image. encode builds the test PNGs in memory and
 * rgba_at reads one pixel back.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <string>
#include <vector>

#include "platform/icon.h"
#include "qor-assets.h"

namespace {

std::array<int, 4> rgba_at(const RgbaImage& img, std::uint32_t x, std::uint32_t y) {
  // Pixels are row-major at four bytes each, so (1, 0) in a two-pixel row starts at byte 4;
  // widening y first keeps the product out of 32-bit overflow.
  const std::uint8_t* p = &img.pixels[(std::size_t{y} * img.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// A PNG written by libpng in another colour type, to see the decoder convert it to RGBA.
std::vector<unsigned char> encode(png_uint_32 format, png_uint_32 width, png_uint_32 height,
                                  const std::vector<unsigned char>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  png_alloc_size_t size = 0;
  // This call only reports the needed size; the next writes into a buffer of that size and sets
  // `size` to the bytes written, which the resize keeps.
  png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr);
  std::vector<unsigned char> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
  out.resize(size);
  return out;
}

TEST(PlatformIcon, TheEmbeddedIconDecodesTo256By256Rgba) {
  auto bytes = asset_get("icon.png");
  ASSERT_TRUE(bytes.has_value());
  std::optional<RgbaImage> icon = icon_decode_png(*bytes);
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 256u);
  EXPECT_EQ(icon->height, 256u);
  ASSERT_EQ(icon->pixels.size(), 256u * 256u * 4u);
  EXPECT_EQ(rgba_at(*icon, 0, 0)[3], 0);  // the rounded corners are transparent
  EXPECT_EQ(rgba_at(*icon, 255, 255)[3], 0);
  EXPECT_EQ(rgba_at(*icon, 128, 20)[3], 255);  // the body is opaque
  EXPECT_EQ(rgba_at(*icon, 20, 128)[3], 255);
}

TEST(PlatformIcon, OtherColourTypesBecomeRgba) {
  struct Case {
    const char* what;
    png_uint_32 format;
    std::vector<unsigned char> pixels;  // two pixels in `format`
    // Grey repeats into R, G and B, formats without alpha get 255, and BGRA's 3,2,1,9 comes back
    // as 1,2,3,9.
    std::array<int, 4> first, second;
  } cases[] = {
      {"grey", PNG_FORMAT_GRAY, {0, 200}, {0, 0, 0, 255}, {200, 200, 200, 255}},
      {"grey and alpha", PNG_FORMAT_GA, {10, 0, 250, 128}, {10, 10, 10, 0}, {250, 250, 250, 128}},
      {"RGB", PNG_FORMAT_RGB, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 255}, {4, 5, 6, 255}},
      {"BGRA", PNG_FORMAT_BGRA, {3, 2, 1, 9, 6, 5, 4, 10}, {1, 2, 3, 9}, {4, 5, 6, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<RgbaImage> img = icon_decode_png(encode(c.format, 2, 1, c.pixels));
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->width, 2u);
    EXPECT_EQ(img->height, 1u);
    EXPECT_EQ(rgba_at(*img, 0, 0), c.first);
    EXPECT_EQ(rgba_at(*img, 1, 0), c.second);
  }
}

TEST(PlatformIcon, BytesThatAreNoReadablePngGiveNothing) {
  auto icon = asset_get("icon.png");
  ASSERT_TRUE(icon.has_value());
  std::vector<unsigned char> whole(icon->begin(), icon->end());
  std::vector<unsigned char> truncated(whole.begin(), whole.begin() + whole.size() / 2);
  std::vector<unsigned char> corrupt = whole;
  // Starting at byte 100 and stopping 20 short leaves the signature and header intact, so
  // rejection must come from later data.
  for (std::size_t i = 100; i < corrupt.size() - 20; i += 7) corrupt[i] ^= 0x5a;
  std::vector<unsigned char> huge = encode(PNG_FORMAT_GRAY, 1, 1, {0});
  // Byte 16 is the top byte of the IHDR width, after the 8-byte signature and the chunk's length
  // and type.
  huge[16] = 0x7f;  // IHDR width 0x7f000001 (libpng refuses it, and so would the side limit)
  // Valid apart from being one pixel over ICON_MAX_SIDE, so only the decoder's side limit can
  // reject it.
  std::vector<unsigned char> too_wide =
      encode(PNG_FORMAT_GRAY, ICON_MAX_SIDE + 1, 1, std::vector<unsigned char>(ICON_MAX_SIDE + 1, 0));
  std::string text = "not a png at all";
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"empty", {}},        {"text", {text.begin(), text.end()}}, {"cut in half", truncated},
      {"corrupt", corrupt}, {"impossible width", huge},           {"wider than the limit", too_wide},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(icon_decode_png(c.bytes).has_value());
  }
}

}  // namespace
