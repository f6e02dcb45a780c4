// The About window's text: the program and its version, what the catalog holds, that everything runs locally,
// the keys, the maker's addresses and the rights notice.
#include "app/entry.h"
#include "app/screens.h"
#include "app/widgets.h"
#include "data/data.h"
#include "platform/gui.h"

void app_about_view(GuiContext& gui, ImU32 weak, ImU32 accent) {
  const ThemeTextStyle& body = theme_text_style(TextStyle::Body);
  const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
  ui_label(gui, "bold", 24, accent, app_window_title());
  ui_label(gui, body.family, body.size, text, "Version " + std::string(APP_VERSION));
  ui_label(gui, body.family, body.size, text, app_catalog_line(data_index()));
  ui_space_y(6);
  ui_label(gui, body.family, body.size, text,
           "Everything is computed on this computer. The app makes no network connection.");
  ui_space_y(6);
  ui_label(gui, body.family, body.size, text,
           "Keyboard: Ctrl+K search · Enter compute · ↑ ↓ choose a search result · Esc clear the search");
  ui_space_y(6);
  ui_label(gui, body.family, body.size, text, APP_CONTACT_LINE);
  ui_label(gui, body.family, body.size, weak, APP_RIGHTS_LINE);
}
