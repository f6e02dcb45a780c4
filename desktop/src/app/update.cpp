// The per-frame update: the job messages, the global shortcuts, the three panels and the About window, and the
// figures' textures.
//
// Dear ImGui has no panels: each is a borderless, fixed window laid out from the main viewport, top first, then
// the side panel under it on the left, then the central panel in the rest.
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include "app/app.h"
#include "app/entry.h"
#include "app/screens.h"
#include "app/theme.h"
#include "compute/compute.h"
#include "platform/gui.h"

// ---------------------------------------------------------------------------------------------------------------
// Job messages
// ---------------------------------------------------------------------------------------------------------------

void app_drain_jobs(App& app, GuiContext& gui) {
  CapPage* page = app_capability_page(app);
  const std::uint64_t counter = app.request_counter;
  while (std::optional<JobMsg> message = app.job_receiver.try_receive()) {
    if (!page) continue;  // only a capability page takes answers
    if (auto* computed = std::get_if<JobComputed>(&*message)) {
      if (computed->request_id != counter || computed->page_serial != page->serial) continue;
      page->busy = false;
      page->result = std::move(computed->result);
      page->figures = app_upload_figures(gui, std::move(computed->figures));
      page->figures_dark = computed->dark;
      ++page->figures_serial;
    } else {
      auto& redrawn = std::get<JobRefigured>(*message);
      // A redraw is stale when the theme has moved on since, or when a newer result replaced the figures it
      // redrew.
      if (redrawn.request_id != counter || redrawn.page_serial != page->serial || redrawn.dark != app.dark ||
          redrawn.figures_serial != page->figures_serial)
        continue;
      page->figures = app_upload_figures(gui, std::move(redrawn.figures));
      page->figures_dark = redrawn.dark;
    }
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Panels
// ---------------------------------------------------------------------------------------------------------------

namespace {

constexpr ImGuiWindowFlags PANEL_FLAGS = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                         ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;

struct PanelFrame {
  ImVec2 pos;
  ImVec2 size;
  ImU32 fill;
  float stroke;  // outline width; 0 for none
  ImU32 stroke_colour;
  ImVec2 margin;  // inner margin: left and right, top and bottom
};

// A panel's window with its frame: no rounding, no shadow, no outer margin. End it with ImGui::End.
void begin_panel(const char* id, const PanelFrame& f) {
  ImGui::SetNextWindowPos(f.pos);
  ImGui::SetNextWindowSize(f.size);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, f.fill);
  ImGui::PushStyleColor(ImGuiCol_Border, f.stroke_colour);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, f.stroke);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, f.margin);
  ImGui::Begin(id, nullptr, PANEL_FLAGS);
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
}

const ImVec2 TOP_MARGIN(14, 9);
const ImVec2 SIDE_MARGIN(12, 12);
const ImVec2 CENTRAL_MARGIN(20, 14);

void top_panel(App& app, GuiContext& gui, const UiPalette& palette, const ImGuiViewport& vp) {
  // The height follows the content; before the content was ever measured, one widget row is assumed.
  if (app.top_height <= 0) app.top_height = std::max(APP_TOP_MIN_HEIGHT, ImGui::GetFrameHeight() + 2 * TOP_MARGIN.y);
  begin_panel("top", {vp.Pos, ImVec2(vp.Size.x, app.top_height), palette.faint, 1.0f, palette.border, TOP_MARGIN});
  app_top_panel(palette.accent, app, gui);
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  float content = window->DC.CursorMaxPos.y - window->DC.CursorStartPos.y;
  float wanted = std::max(APP_TOP_MIN_HEIGHT, content + 2 * TOP_MARGIN.y);
  if (wanted != app.top_height) {
    app.top_height = wanted;
    gui.request_repaint();  // lay the panels out again with the measured height
  }
  ImGui::End();
}

float side_panel(App& app, GuiContext& gui, const UiPalette& palette, const ImGuiViewport& vp, float top) {
  float width = std::min(std::clamp(app.side_width, APP_SIDE_MIN_WIDTH, APP_SIDE_MAX_WIDTH), vp.Size.x);
  ImVec2 pos(vp.Pos.x, vp.Pos.y + top);
  begin_panel("nav",
              {pos, ImVec2(width, std::max(0.0f, vp.Size.y - top)), palette.faint, 1.0f, palette.border, SIDE_MARGIN});
  app_search_box(app, gui, palette);
  // The right edge is a handle that drags the width between its limits.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ImVec2 grab_min(window->Pos.x + width - APP_SIDE_GRAB, window->Pos.y);
  ImVec2 grab_max(window->Pos.x + width, window->Pos.y + window->Size.y);
  ImGui::PushClipRect(grab_min, grab_max, false);
  ImGui::SetCursorScreenPos(grab_min);
  ImGui::InvisibleButton("##nav-edge", ImVec2(APP_SIDE_GRAB, std::max(1.0f, grab_max.y - grab_min.y)));
  bool hovered = ImGui::IsItemHovered();
  bool active = ImGui::IsItemActive();
  ImGui::PopClipRect();
  if (hovered || active) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  if (active) app.side_width = std::clamp(ImGui::GetIO().MousePos.x - vp.Pos.x, APP_SIDE_MIN_WIDTH, APP_SIDE_MAX_WIDTH);
  ImGui::End();
  return width;
}

void central_panel(App& app, GuiContext& gui, const UiPalette& palette, const ImGuiViewport& vp, float top,
                   float side) {
  ImVec2 pos(vp.Pos.x + side, vp.Pos.y + top);
  ImVec2 size(std::max(0.0f, vp.Size.x - side), std::max(0.0f, vp.Size.y - top));
  begin_panel("##central", {pos, size, palette.panel, 0.0f, 0, CENTRAL_MARGIN});
  app_central_panel(app, gui, palette);
  ImGui::End();
}

void about_window(App& app, GuiContext& gui, const UiPalette& palette, const ImGuiViewport& vp) {
  float target = app.about_open ? 1.0f : 0.0f;
  if (app.about_fade != target) {
    float step = ImGui::GetIO().DeltaTime / APP_ABOUT_FADE_SECONDS;
    app.about_fade =
        target > app.about_fade ? std::min(target, app.about_fade + step) : std::max(target, app.about_fade - step);
    gui.request_repaint();  // the fade needs the following frames
  }
  if (!app.about_open && app.about_fade <= 0) return;
  bool open = app.about_open;
  ImGui::SetNextWindowPos(vp.GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(APP_ABOUT_WIDTH, 0), ImVec2(APP_ABOUT_WIDTH, FLT_MAX));
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, app.about_fade);
  ImGui::PushStyleColor(ImGuiCol_Border, theme_visuals(app.dark).window_outline.colour);
  std::string title = "About " + app_window_title();
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize;
  bool shown = ImGui::Begin(title.c_str(), &open, flags);
  ImGui::PopStyleColor();
  if (shown) {
    ImGui::PushTextWrapPos(0.0f);
    app_about_view(gui, palette.weak, palette.accent);
    ImGui::PopTextWrapPos();
  }
  ImGui::End();
  ImGui::PopStyleVar();
  if (app.about_open) app.about_open = open;
}

}  // namespace

void app_update(App& app, GuiContext& gui) {
  app_drain_jobs(app, gui);
  const UiPalette palette = theme_palette(app.dark);

  if (gui.consume_shortcut(GuiKey::K)) app.focus_search = true;
  const bool widget_focused = gui.widget_has_focus();
  if (gui.consume_shortcut(GuiKey::Enter)) {
    app_start_compute(app, gui);
  } else if (app_capability_page(app) && !widget_focused && gui.count_presses(GuiKey::Enter) > 0) {
    app_start_compute(app, gui);  // once, however many presses the frame holds
  }

  const ImGuiViewport& vp = *ImGui::GetMainViewport();
  top_panel(app, gui, palette, vp);
  float side = side_panel(app, gui, palette, vp, app.top_height);
  central_panel(app, gui, palette, vp, app.top_height, side);
  about_window(app, gui, palette, vp);

  // The busy spinner turns only while frames run.
  if (CapPage* page = app_capability_page(app); page && page->busy) gui.request_repaint();
}

// ---------------------------------------------------------------------------------------------------------------
// Figure textures
// ---------------------------------------------------------------------------------------------------------------

std::vector<std::uint8_t> app_texture_pixels(std::span<const std::uint8_t> rgba) {
  std::vector<std::uint8_t> out(rgba.begin(), rgba.end());
  for (std::size_t i = 3; i < out.size(); i += 4)
    if (out[i] == 0) out[i - 3] = out[i - 2] = out[i - 1] = 0;
  return out;
}

bool app_texture_pixels_unchanged(std::span<const std::uint8_t> rgba) {
  for (std::size_t i = 3; i < rgba.size(); i += 4)
    if (rgba[i] == 0 && (rgba[i - 3] | rgba[i - 2] | rgba[i - 1]) != 0) return false;
  return true;
}

std::vector<FigureTexture> app_upload_figures(GuiContext& gui, std::vector<DesktopFigure> figures) {
  std::vector<FigureTexture> out;
  out.reserve(figures.size());
  for (DesktopFigure& figure : figures) {
    FigureTexture entry;
    if (figure.image) {
      const FigureImage& image = *figure.image;
      std::string name = "fig-" + figure.slug;
      // The rasteriser's transparent pixels are colourless already: then the image goes up as it is, uncopied.
      if (app_texture_pixels_unchanged(image.pixels))
        entry.texture = gui.load_texture(std::move(name), image.width, image.height, image.pixels);
      else
        entry.texture = gui.load_texture(std::move(name), image.width, image.height, app_texture_pixels(image.pixels));
    }
    entry.figure = std::move(figure);
    out.push_back(std::move(entry));
  }
  return out;
}
