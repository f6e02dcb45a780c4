// qor-formula-shots: draws the model document's formulas and typeset conditions the way a capability page sets them
// (formula at 21 broken into lines at its one-em spaces, conditions at 15.5 in text style) into PNG sheets, for a
// person to look at. The frames run on a headless GUI context with the window's fonts; the toolkit's triangles are
// filled in software.
//
//   qor-formula-shots OUTDIR [PER_SHEET]   writes OUTDIR/formulas-01.png, ...
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/data.h"
#include "fonts/fonts.h"
#include "json.h"
#include "math/typeset.h"
#include "platform/gui.h"

namespace {

// The headless frame and every PNG sheet share this width; the rasteriser and the image header
// both read it as an integer, 960 pixels.
constexpr float WIDTH = 960;   // the sheet, in pixels
constexpr float MEASURE = 900;  // the formula card's available width
constexpr ImU32 INK = IM_COL32(20, 20, 20, 255);

// The toolkit's triangles filled onto a white canvas: colours and texture coordinates interpolated, the font atlas
// sampled at the nearest texel.
std::vector<unsigned char> rasterise(const ImDrawData* data, int width, int height) {
  // Three floats a pixel (red, green, blue), all starting at 1.0 so the sheet is white before any
  // triangle is blended onto it; rounding to bytes happens once, at the end.
  std::vector<float> canvas(static_cast<std::size_t>(width) * height * 3, 1.0f);
  unsigned char* atlas = nullptr;
  int aw = 0, ah = 0;
  // Every draw command is sampled from this one RGBA texture, whatever texture it names, so the
  // vertices' texture coordinates are read as positions in the font atlas.
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&atlas, &aw, &ah);
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      // Callbacks put no triangles in the vertex buffer, so they have nothing to fill.
      if (cmd.UserCallback) continue;
      // Indices are taken three at a time; a trailing group of fewer than three is ignored.
      for (unsigned e = 0; e + 2 < cmd.ElemCount; e += 3) {
        const ImDrawVert* v[3];
        // A vertex is found by adding the command's vertex offset to the index read at the
        // command's index offset plus the corner's place.
        for (int k = 0; k < 3; ++k) v[k] = &list->VtxBuffer[cmd.VtxOffset + list->IdxBuffer[cmd.IdxOffset + e + k]];
        // The triangle's bounding box, cut to the command's clip rectangle and to the canvas,
        // bounds the pixels tested.
        float x0 = std::max({std::min({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x}), cmd.ClipRect.x, 0.0f});
        float x1 = std::min({std::max({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x}), cmd.ClipRect.z, float(width)});
        float y0 = std::max({std::min({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y}), cmd.ClipRect.y, 0.0f});
        float y1 = std::min({std::max({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y}), cmd.ClipRect.w, float(height)});
        // Twice the signed area; dividing the edge functions by it makes all three weights
        // non-negative inside the triangle whichever way it winds.
        float area = (v[1]->pos.x - v[0]->pos.x) * (v[2]->pos.y - v[0]->pos.y) -
                     (v[2]->pos.x - v[0]->pos.x) * (v[1]->pos.y - v[0]->pos.y);
        // A zero-area triangle covers no pixel and would make the division below meaningless.
        if (std::fabs(area) < 1e-12f) continue;
        for (int y = static_cast<int>(std::floor(y0)); y < static_cast<int>(std::ceil(y1)); ++y)
          for (int x = static_cast<int>(std::floor(x0)); x < static_cast<int>(std::ceil(x1)); ++x) {
            // Pixels are sampled at their centres: pixel (3, 7) is tested at (3.5, 7.5).
            float px = x + 0.5f, py = y + 0.5f;
            float w0 = ((v[1]->pos.x - px) * (v[2]->pos.y - py) - (v[2]->pos.x - px) * (v[1]->pos.y - py)) / area;
            float w1 = ((v[2]->pos.x - px) * (v[0]->pos.y - py) - (v[0]->pos.x - px) * (v[2]->pos.y - py)) / area;
            float w2 = 1 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            float u = w0 * v[0]->uv.x + w1 * v[1]->uv.x + w2 * v[2]->uv.x;
            float t = w0 * v[0]->uv.y + w1 * v[1]->uv.y + w2 * v[2]->uv.y;
            // Nearest texel: u = 1.0 on a 512-wide atlas gives 512, which the clamp turns into
            // 511.
            int tx = std::clamp(static_cast<int>(u * aw), 0, aw - 1), ty = std::clamp(static_cast<int>(t * ah), 0, ah - 1);
            const unsigned char* texel = atlas + (static_cast<std::size_t>(ty) * aw + tx) * 4;
            float c[4];
            for (int k = 0; k < 4; ++k) {
              // An ImU32 colour holds red in its lowest byte and alpha in its highest, so k = 0..3
              // walks red, green, blue and alpha; each channel is interpolated and then multiplied
              // by the same atlas channel.
              float a = ((v[0]->col >> (8 * k)) & 0xFF) * w0 + ((v[1]->col >> (8 * k)) & 0xFF) * w1 +
                        ((v[2]->col >> (8 * k)) & 0xFF) * w2;
              c[k] = a / 255.0f * (texel[k] / 255.0f);
            }
            float* dst = &canvas[(static_cast<std::size_t>(y) * width + x) * 3];
            // Alpha over: each triangle is laid on what earlier commands drew, in draw-list order.
            for (int k = 0; k < 3; ++k) dst[k] = dst[k] * (1 - c[3]) + c[k] * c[3];
          }
      }
    }
  }
  std::vector<unsigned char> out(canvas.size());
  for (std::size_t i = 0; i < canvas.size(); ++i)
    out[i] = static_cast<unsigned char>(std::clamp(canvas[i], 0.0f, 1.0f) * 255.0f + 0.5f);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: qor-formula-shots OUTDIR [PER_SHEET]\n", stderr);
    return 2;
  }
  std::string dir = argv[1];
  // A missing count gives 8 sheets' worth of eight capabilities; a zero, negative or non-numeric
  // count becomes 1.
  int per_sheet = argc > 2 ? std::max(1, std::atoi(argv[2])) : 8;
  const ModelData& doc = data_model(0);
  // The capabilities in the document's order.
  JsonParsed raw = json_parse(data_installed_models()[0].document);
  std::vector<std::string> keys;
  // The keys are read from the JSON text so sheets follow the document's order; each key is then
  // looked up with at(), which throws if the loaded model lacks it.
  for (const auto& [key, cap] : raw.value->find("caps")->members()) keys.push_back(key);

  // Every frame is this tall; anything laid out below it is cut off by the rasteriser's bounds.
  const int height = 2400;
  std::unique_ptr<GuiContext> gui = GuiContext::create_headless(ImVec2(WIDTH, height));
  fonts_install(*gui);
  gui->run_frame([] {});
  GuiTypesetFonts fonts(*gui);
  TypesetContext ctx{&fonts, INK, INK};
  int sheet = 0;
  for (std::size_t first = 0; first < keys.size(); first += per_sheet) {
    float bottom = 0;
    gui->run_frame([&] {
      ImDrawList* dl = ImGui::GetBackgroundDrawList();
      dl->AddRectFilled(ImVec2(0, 0), ImVec2(WIDTH, height), IM_COL32(255, 255, 255, 255));
      float y = 10;
      for (std::size_t i = first; i < std::min(keys.size(), first + per_sheet); ++i) {
        const CapData& cap = doc.caps.at(keys[i]);
        ImFont* label = gui->font(GUI_PROPORTIONAL, 13);
        dl->AddText(label, 13, ImVec2(10, y), IM_COL32(120, 120, 160, 255), keys[i].c_str());
        y += 20;
        if (cap.math) {
          // A formula the typesetter rejects is shown as its red message in place of the formula.
          if (std::optional<std::string> bad = typeset_check(*cap.math)) {
            dl->AddText(label, 13, ImVec2(20, y), IM_COL32(200, 0, 0, 255), bad->c_str());
            y += 20;
          } else {
            // Each line is painted with its baseline at y + 2 + ascent, then y moves past the
            // line's full height and a 4-pixel gap.
            for (const MathBox& line : typeset_formula_lines(ctx, *cap.math, MEASURE)) {
              typeset_paint(dl, ImVec2(20, y + 2 + line.ascent), line.items, INK);
              y += line.ascent + line.descent + 4;
            }
          }
        }
        for (std::size_t c = 0; c < cap.cond_math.size(); ++c) {
          // A condition with no typeset form is drawn as its plain text, taken from the conditions
          // list at the same index, so that list must be at least as long as the typeset one.
          if (!cap.cond_math[c]) {
            dl->AddText(gui->font(GUI_PROPORTIONAL, 15.5f), 15.5f, ImVec2(40, y), IM_COL32(90, 90, 90, 255),
                        ("• " + cap.conditions[c]).c_str());
            y += 22;
            continue;
          }
          MathBox box = typeset_condition_box(ctx, *cap.cond_math[c], MEASURE);
          dl->AddText(gui->font(GUI_PROPORTIONAL, 15.5f), 15.5f, ImVec2(28, y), IM_COL32(60, 90, 200, 255), "•");
          typeset_paint(dl, ImVec2(40, y + 1 + box.ascent), box.items, INK);
          y += box.ascent + box.descent + 6;
        }
        y += 12;
      }
      // The layout's end is captured inside the frame so the sheet can be cut to it.
      bottom = y;
    });
    // GetDrawData reads the current ImGui context, so the GUI's own context is made current before
    // the frame's triangles are fetched.
    ImGui::SetCurrentContext(gui->imgui());
    // The sheet is cut to the content plus 4 pixels, never more than the frame: a bottom of 1012.6
    // gives 1016 rows.
    int h = std::min(height, static_cast<int>(bottom) + 4);
    std::vector<unsigned char> rgb = rasterise(ImGui::GetDrawData(), static_cast<int>(WIDTH), h);
    char name[64];
    // Sheets are numbered from 01 in two digits; the name starts with "/", so OUTDIR is given
    // without a trailing slash.
    std::snprintf(name, sizeof name, "/formulas-%02d.png", ++sheet);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(WIDTH);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 lets libpng derive packed rows from the width and the RGB format, matching
    // the three bytes a pixel that rasterise returns.
    if (!png_image_write_to_file(&image, (dir + name).c_str(), 0, rgb.data(), 0, nullptr)) {
      std::fprintf(stderr, "cannot write %s%s\n", dir.c_str(), name);
      return 1;
    }
  }
  return 0;
}
