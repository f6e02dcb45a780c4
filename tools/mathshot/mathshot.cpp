// Draws every formula and condition tree of a model document as an SVG picture, so that a person can look at the
// typesetting: qor-mathshot <model document> <output folder>. The boxes are laid out with the window's fonts on a
// headless GUI context and written with the matching DejaVu faces by name; one file per capability. A tree that
// the probe finds unusable is named on standard error with the probe's message.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/fonts.h"
#include "data/data.h"
#include "math/typeset.h"
#include "platform/gui.h"

namespace {

// Replaces only '<', '&' and '>' with entities and copies every other byte unchanged, including
// quotes and multibyte UTF-8; the result is only ever written as element content between text
// tags.
std::string esc(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '<') out += "&lt;";
    else if (c == '&') out += "&amp;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

// Pairs a family name the GUI knows with the CSS style that names the matching DejaVu face in the
// SVG.
struct Face {
  const char* family;
  const char* css;
};

// Writes each item of a typeset box as one SVG element shifted by (x0, y0); callers pass y0 as the
// box's baseline (top plus ascent). Items of any kind not handled below are dropped without
// output.
void write_box(std::ostringstream& svg, GuiContext& gui, const MathBox& box, float x0, float y0) {
  const Face faces[] = {{"math", "font-family:'DejaVu Serif'"},
                        {"math-it", "font-family:'DejaVu Serif';font-style:italic"},
                        {"math-bf", "font-family:'DejaVu Serif';font-weight:bold"},
                        {"proportional", "font-family:'DejaVu Sans'"}};
  for (const MathItem& item : box.items) {
    if (auto* t = std::get_if<MathTextRun>(&item)) {
      // A run whose font matches none of the four families at its size keeps the sans style; the
      // match compares font pointers returned by gui.font for each family at the run's size.
      const char* css = "font-family:'DejaVu Sans'";
      for (const Face& f : faces)
        if (t->run->font == gui.font(f.family, t->run->size)) css = f.css;
      // Run positions are top-left, while SVG text y is the baseline, so the font's ascent is
      // scaled to the run's size: Ascent 15 at FontSize 16 for a run of size 20 gives 18.75. A run
      // with no font gets no shift.
      float baseline = t->run->font ? t->run->font->Ascent * t->run->size / t->run->font->FontSize : 0;
      char buf[160];
      std::snprintf(buf, sizeof buf, "<text x='%.2f' y='%.2f' style=\"%s;font-size:%.2fpx\" xml:space='preserve'>",
                    x0 + t->pos.x, y0 + t->pos.y + baseline, css, t->run->size * 0.859);
      svg << buf << esc(t->run->text) << "</text>\n";
    } else if (auto* r = std::get_if<MathFillRect>(&item)) {
      // No fill attribute is written, so the rectangle takes the SVG default black fill.
      svg << "<rect x='" << x0 + r->min.x << "' y='" << y0 + r->min.y << "' width='" << r->max.x - r->min.x
          << "' height='" << r->max.y - r->min.y << "'/>\n";
    } else if (auto* p = std::get_if<MathPolyline>(&item)) {
      svg << "<polyline fill='none' stroke='black' stroke-width='" << p->stroke << "' points='";
      for (ImVec2 q : p->points) svg << x0 + q.x << "," << y0 + q.y << " ";
      svg << "'/>\n";
    } else if (auto* d = std::get_if<MathDot>(&item)) {
      svg << "<circle cx='" << x0 + d->centre.x << "' cy='" << y0 + d->centre.y << "' r='" << d->radius << "'/>\n";
    } else if (auto* g = std::get_if<MathRing>(&item)) {
      svg << "<circle fill='none' stroke='black' cx='" << x0 + g->centre.x << "' cy='" << y0 + g->centre.y
          << "' r='" << g->radius << "' stroke-width='" << g->stroke << "'/>\n";
    }
  }
}

}  // namespace

// Exits 2 on wrong usage and 1 when the model document does not read; probe failures only print
// and do not change the exit code.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: qor-mathshot <model document> <output folder>\n";
    return 2;
  }
  // A file that cannot be opened yields an empty text here, which then goes to data_read_model
  // like any other.
  std::ifstream in(argv[1], std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DataRead<ModelData> doc = data_read_model(text);
  if (!doc.ok()) {
    std::cerr << doc.error << "\n";
    return 1;
  }
  auto gui = GuiContext::create_headless();
  theme_install_fonts(*gui);
  // One empty frame runs before any font lookup or typesetting.
  gui->run_frame([] {});
  GuiTypesetFonts fonts(*gui);
  TypesetContext ctx{&fonts, IM_COL32_BLACK, IM_COL32_BLACK};
  // One picture per capability, written as <key>.svg in the output folder.
  for (const auto& [key, cap] : doc.value->caps) {
    std::ostringstream body;
    // Starts 10 px below the top; width grows from at least 200 to the widest line plus its
    // margins.
    float y = 10, width = 200;
    if (cap.math) {
      // The probe only reports; the formula is typeset and drawn even when it fails.
      TypesetProbed probe = typeset_probe(*gui, *cap.math, TYPESET_FORMULA_SIZE);
      if (!probe.ok()) std::cerr << key << ": " << probe.error << "\n";
      // Lines wrap at 560 px; each is drawn at its baseline y + ascent, then y moves past its
      // descent plus a 4 px gap.
      for (const MathBox& line : typeset_formula_lines(ctx, *cap.math, 560)) {
        write_box(body, *gui, line, 10, y + line.ascent);
        y += line.ascent + line.descent + 4;
        width = std::max(width, line.width + 20);
      }
    }
    // A 10 px gap separates the formula from the conditions.
    y += 10;
    // Empty condition entries are skipped; conditions are indented 20 px and spaced 6 px apart.
    for (const auto& c : cap.cond_math) {
      if (!c) continue;
      TypesetProbed probe = typeset_probe(*gui, *c, TYPESET_CONDITION_SIZE);
      if (!probe.ok()) std::cerr << key << " condition: " << probe.error << "\n";
      MathBox b = typeset_condition_box(ctx, *c, 560);
      write_box(body, *gui, b, 20, y + b.ascent);
      y += b.ascent + b.descent + 6;
      width = std::max(width, b.width + 30);
    }
    std::ofstream out(std::string(argv[2]) + "/" + key + ".svg");
    // The height adds a 10 px bottom margin; the white background rectangle comes first so every
    // later element paints over it.
    out << "<svg xmlns='http://www.w3.org/2000/svg' width='" << width << "' height='" << y + 10
        << "'><rect width='100%' height='100%' fill='white'/>\n"
        << body.str() << "</svg>\n";
  }
  return 0;
}
