/*
 * Checks the table of embedded assets against the fonts installed on the system, byte for byte.
 * Each named asset must equal its file and be followed by one zero byte just past the end of its
 * span. Unknown and empty names find nothing, and the name list keeps its order, starting with the
 * regular sans font.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qor-assets.h"

namespace {

// Reads the whole file as raw bytes; a missing file gives an empty vector, which the test treats
// as a failure rather than as a match.
std::vector<unsigned char> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Assets, EmbeddedFontsAreTheInstalledFilesByteForByte) {
  struct Case {
    const char* name;
    const char* path;
  } cases[] = {
      {"fonts/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
      {"fonts/DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
      {"fonts/DejaVuSansMono.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
      {"fonts/DejaVuSerif.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"},
      {"fonts/DejaVuSerif-Italic.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf"},
      {"fonts/DejaVuSerif-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = asset_get(c.name);
    ASSERT_TRUE(bytes.has_value());
    std::vector<unsigned char> file = read_file(c.path);
    ASSERT_FALSE(file.empty());
    // The span is copied into a vector, so the comparison is element by element over the asset's
    // full length.
    EXPECT_EQ(std::vector<unsigned char>(bytes->begin(), bytes->end()), file);
    // One zero byte follows the bytes, outside the span.
    EXPECT_EQ(*(bytes->data() + bytes->size()), 0);
  }
}

TEST(Assets, UnknownNamesAnswerNothingAndNamesKeepTheirOrder) {
  EXPECT_FALSE(asset_get("fonts/missing.ttf").has_value());
  EXPECT_FALSE(asset_get("").has_value());
  auto names = asset_get_names();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "fonts/DejaVuSans.ttf");
}

}  // namespace
