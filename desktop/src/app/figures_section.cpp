// The figures section at the end of a capability page: one card per figure (title, image, caption) in one or two
// columns, or a note when a solved result brought none.
#include "app/screens.h"
#include "app/widgets.h"
#include "platform/gui.h"

namespace {

// Only when the card is wider than the image is the cursor moved right, by half the spare room: a
// 500-point card and a 300-point image move it by 100. A narrower card leaves the image at its
// left edge.
void app_figure_image(const FigureTexture& f, ImVec2 size) {
  // Centred in the card's width.
  float room = ImGui::GetContentRegionAvail().x;
  if (room > size.x) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (room - size.x) * 0.5f);
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Image(f.texture.id(), size);
  // The recorded box is the image's on-screen rectangle, from its top-left corner to that corner
  // plus the drawn size, under the figure's slug.
  ui_record_add({UiKind::Image, f.figure.slug, at, ImVec2(at.x + size.x, at.y + size.y), 0, 0});
}

void app_figure_card(GuiContext& gui, const FigureTexture& f, const UiPalette& palette) {
  const ThemeTextStyle& body = theme_text_style(TextStyle::Body);
  const ThemeTextStyle& small = theme_text_style(TextStyle::Small);
  ui_label(gui, "bold", 15, palette.text, f.figure.title);
  // A figure without a texture gets a message in place of its image, but its title and caption are
  // still drawn.
  if (!f.texture) {
    ui_label(gui, body.family, body.size, palette.bad, "This figure could not be drawn.");
  } else {
    // The size comes from the texture's pixels and the card's width. A 1000×500 texture in a
    // 600-point card is drawn at 600×300, since 0.8 × 1000 = 800 is capped at 600.
    app_figure_image(f, app_figure_size(static_cast<float>(f.texture.width()), static_cast<float>(f.texture.height()),
                                        ImGui::GetContentRegionAvail().x));
  }
  if (!f.figure.caption.empty()) ui_label(gui, small.family, small.size, palette.weak, f.figure.caption);
}

}  // namespace

void app_figures_section(GuiContext& gui, const CapPage& page, const UiPalette& palette) {
  if (!page.figures.empty()) {
    ui_badge(gui, palette.weak, "Figures for these inputs");
    int columns = app_figure_columns(ImGui::GetContentRegionAvail().x);
    // Figures go in groups of `columns`, one column row per group. With five figures in two
    // columns, the groups start at 0, 2 and 4, and the last group holds one figure.
    for (std::size_t g = 0; g < page.figures.size(); g += static_cast<std::size_t>(columns)) {
      ImGui::PushID(static_cast<int>(g));
      if (ui_columns_begin("figures", columns)) {
        for (std::size_t j = g; j < std::min(page.figures.size(), g + columns); ++j) {
          ui_columns_cell();
          app_card_begin(palette);
          app_figure_card(gui, page.figures[j], palette);
          app_card_end();
        }
        ui_columns_end();
      }
      ImGui::PopID();
      ui_space_y(8);
    }
  } else if (page.result && page.result->solved && !page.busy) {
    const ThemeTextStyle& small = theme_text_style(TextStyle::Small);
    ui_label(gui, small.family, small.size, palette.weak, "No figure is drawn for these inputs.");
  }
}
