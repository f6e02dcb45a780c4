// SVG rasterising through librsvg and cairo, with text laid out by pango over a private fontconfig configuration.
//
// librsvg has no font interface of its own: it lays text out with pango's default font map, one per thread, which
// asks fontconfig's current configuration for faces. So the set-up makes a configuration that knows nothing of the
// system (no configuration files, no font directories), gives it the family rules of this program, and adds the
// embedded faces through memory-backed files that stay open for the whole run (fontconfig and pango open faces by
// file name; /proc/self/fd/N names the memory file). It becomes the current configuration once, before the first
// pango call; every thread's font map then sees the same three faces and nothing else.
#include "platform/svg.h"

#include <cairo.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>
#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <span>
#include <string>

#include "qor-assets.h"

namespace {

const char* const SVG_FONT_ASSETS[] = {"fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf", "fonts/DejaVuSansMono.ttf"};

// The family rules: generic names to the embedded faces, and "DejaVu Sans" as the last choice of every request, so
// that text naming no family, or a family the program lacks, is drawn in it.
const char SVG_FONT_RULES[] = R"(<?xml version="1.0"?>
<fontconfig>
  <alias binding="same"><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>sans</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>system-ui</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <alias binding="same"><family>mono</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <alias binding="same"><family>ui-monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <match target="pattern">
    <edit name="family" mode="append_last" binding="weak"><string>DejaVu Sans</string></edit>
  </match>
</fontconfig>
)";

struct SvgFonts {
  bool ready = false;
};

// Writes `bytes` into a sealed memory file and answers its descriptor, or -1.
int svg_memory_file(const char* name, std::span<const unsigned char> bytes) {
  int fd = memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      close(fd);
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  return fd;
}

SvgFonts svg_fonts_build() {
  SvgFonts fonts;
  FcConfig* config = FcConfigCreate();
  if (!config) return fonts;
  bool ok = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(SVG_FONT_RULES), FcTrue) &&
            FcConfigBuildFonts(config);
  for (const char* asset : SVG_FONT_ASSETS) {
    auto bytes = asset_get(asset);
    int fd = bytes ? svg_memory_file(asset, *bytes) : -1;
    if (fd < 0) {
      ok = false;
      continue;
    }
    // The descriptor stays open for the whole run: the faces are opened through its name on every thread.
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    ok = FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str())) && ok;
  }
  // Current even when a face is missing: text must never come from the system's fonts.
  FcConfigSetCurrent(config);
  FcConfigDestroy(config);  // the current configuration holds its own reference
  fonts.ready = ok;
  return fonts;
}

const SvgFonts& svg_fonts() {
  static const SvgFonts fonts = svg_fonts_build();
  return fonts;
}

void svg_set_error(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Takes the message out of a GError and frees it.
std::string svg_take_error(GError* err, const char* fallback) {
  if (!err) return fallback;
  std::string text = err->message ? err->message : fallback;
  g_error_free(err);
  return text;
}

}  // namespace

struct SvgDocument::Handle {
  RsvgHandle* rsvg = nullptr;
  ~Handle() {
    if (rsvg) g_object_unref(rsvg);
  }
};

SvgDocument::SvgDocument(std::unique_ptr<Handle> handle, double width, double height)
    : handle_(std::move(handle)), width_(width), height_(height) {}
SvgDocument::SvgDocument(SvgDocument&&) noexcept = default;
SvgDocument& SvgDocument::operator=(SvgDocument&&) noexcept = default;
SvgDocument::~SvgDocument() = default;

std::optional<SvgDocument> SvgDocument::parse(std::string_view text, std::string* error) {
  svg_fonts();  // before librsvg or pango run for the first time
  if (text.empty()) {
    svg_set_error(error, "the SVG text is empty");
    return std::nullopt;
  }
  GError* err = nullptr;
  auto handle = std::make_unique<Handle>();
  handle->rsvg = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &err);
  if (!handle->rsvg) {
    svg_set_error(error, svg_take_error(err, "the SVG text could not be read"));
    return std::nullopt;
  }
  rsvg_handle_set_dpi(handle->rsvg, 96.0);
  double width = 0, height = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle->rsvg, &width, &height)) {
    gboolean has_width, has_height, has_viewbox;
    RsvgLength w, h;
    RsvgRectangle viewbox;
    rsvg_handle_get_intrinsic_dimensions(handle->rsvg, &has_width, &w, &has_height, &h, &has_viewbox, &viewbox);
    if (!has_viewbox) {
      svg_set_error(error, "the SVG document has neither an absolute size nor a view box");
      return std::nullopt;
    }
    width = viewbox.width;
    height = viewbox.height;
  }
  return SvgDocument(std::move(handle), width, height);
}

std::optional<SvgImage> SvgDocument::draw(std::uint32_t width, std::uint32_t height, float scale,
                                          std::string* error) const {
  if (width == 0 || height == 0 || width > SVG_MAX_SIDE || height > SVG_MAX_SIDE) {
    svg_set_error(error, "the canvas size is out of range");
    return std::nullopt;
  }
  // cairo draws straight into the image's own bytes (an ARGB32 row of this width needs no padding), which are
  // then reordered in place: one buffer per render instead of a surface and a copy.
  SvgImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(std::size_t{width} * height * 4, 0);
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(image.pixels.data(), CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                          static_cast<int>(height), static_cast<int>(width * 4));
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  RsvgRectangle viewport{0, 0, width_, height_};
  GError* err = nullptr;
  bool drawn = rsvg_handle_render_document(handle_->rsvg, cr, &viewport, &err);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (!drawn) {
    svg_set_error(error, svg_take_error(err, "the SVG document could not be drawn"));
    return std::nullopt;
  }
  if (status != CAIRO_STATUS_SUCCESS) {
    svg_set_error(error, cairo_status_to_string(status));
    return std::nullopt;
  }
  // cairo keeps each pixel as one native 32-bit word 0xAARRGGBB, premultiplied; on this little-endian machine
  // the word 0xAABBGGRR holds the bytes red, green, blue, alpha in memory order.
  static_assert(std::endian::native == std::endian::little);
  for (std::uint8_t *p = image.pixels.data(), *end = p + image.pixels.size(); p != end; p += 4) {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    w = (w & 0xFF00FF00u) | ((w >> 16) & 0xFFu) | ((w & 0xFFu) << 16);
    std::memcpy(p, &w, 4);
  }
  return image;
}

std::uint32_t svg_pixel_side(double units, float scale) {
  float product = std::ceil(static_cast<float>(units) * scale);
  std::uint32_t side;
  if (!(product > 0)) {
    side = 0;  // negative, zero or not a number
  } else if (product >= static_cast<float>(SVG_MAX_SIDE)) {
    side = SVG_MAX_SIDE;
  } else {
    side = static_cast<std::uint32_t>(product);
  }
  return side == 0 ? 1 : side;
}

std::optional<SvgImage> svg_render(std::string_view text, float scale, std::string* error) {
  std::optional<SvgDocument> doc = SvgDocument::parse(text, error);
  if (!doc) return std::nullopt;
  return doc->draw(svg_pixel_side(doc->width(), scale), svg_pixel_side(doc->height(), scale), scale, error);
}

bool svg_fonts_ready() { return svg_fonts().ready; }
