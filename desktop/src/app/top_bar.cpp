// The top bar: the brand button that returns home, the ask box with its Ask button, and at the right end the
// About button and the theme switch.
#include <algorithm>

#include "app/screens.h"
#include "app/widgets.h"
#include "platform/gui.h"
#include "utf8.h"

namespace {

void app_theme_switch(App& app, GuiContext& gui) {
  const ThemeTextStyle& button = theme_text_style(TextStyle::Button);
  const char* theme_text = app.dark ? "☀ Light" : "☾ Dark";
  float pad = 2 * ImGui::GetStyle().FramePadding.x;
  float about_w = UiWrapRow::text_width(gui, button.family, button.size, "About") + pad;
  float theme_w = UiWrapRow::text_width(gui, button.family, button.size, theme_text) + pad;
  float spacing = ImGui::GetStyle().ItemSpacing.x;
  // Right to left: About at the right end, the theme button to its left.
  float right = ImGui::GetContentRegionMaxAbs().x;
  // The group is centred vertically in the row: the row is as high as its tallest item so far (the brand button).
  float row_height = ImGui::GetCurrentWindow()->DC.CurrLineSize.y;
  float button_height = button.size + 2 * ImGui::GetStyle().FramePadding.y;
  float lower = std::max(0.0f, (row_height - button_height) * 0.5f);
  float y = ImGui::GetCursorScreenPos().y + lower;
  // Lowered by `lower`, the buttons must not make the row taller than it is.
  auto keep_row = [&] { ImGui::GetCurrentWindow()->DC.CurrLineSize.y = row_height - lower; };
  ImGui::SetCursorScreenPos(ImVec2(std::max(ImGui::GetCursorScreenPos().x, right - about_w - spacing - theme_w), y));
  keep_row();
  if (ui_button(gui, {theme_text, button.family, button.size, std::nullopt, std::nullopt})) app_switch_theme(app, gui);
  ui_hover_text("Switch theme");
  ImGui::SameLine();
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, y));
  keep_row();
  if (ui_button(gui, {"About", button.family, button.size, std::nullopt, std::nullopt})) app.about_open = true;
}

void app_top_bar(ImU32 accent, App& app, GuiContext& gui) {
  const ThemeTextStyle& button = theme_text_style(TextStyle::Button);
  if (ui_button(gui, {"QORVEN", "bold", 19.0f, accent, std::nullopt, ImVec2(0, 0), true, false})) {
    app.page = PageHome{};
    app.ask_reading.reset();
  }
  ui_hover_text("Home");
  ImGui::SameLine(0, 0);
  ui_space_x(10);
  float width = app_ask_box_width(ImGui::GetContentRegionAvail().x);
  UiFieldResponse field = ui_text_field("ask", app.ask_text, APP_ASK_HINT, width);
  ImGui::SameLine();
  bool ask = ui_button(gui, {"Ask", button.family, button.size, std::nullopt, std::nullopt, ImVec2(0, 0),
                             !utf8_trim_space(app.ask_text).empty()});
  if (ask || (field.deactivated && gui.count_presses(GuiKey::Enter) > 0)) app_run_ask(app, gui);
  ImGui::SameLine();
  app_theme_switch(app, gui);
}

}  // namespace

void app_top_panel(ImU32 accent, App& app, GuiContext& gui) { app_top_bar(accent, app, gui); }
