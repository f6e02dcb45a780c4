// Placeholder contents of the panels and the About window: the brand word, the page's title and the window title.
#include "app/screens.h"

#include "app/entry.h"

void app_top_panel(ImU32 accent, App&, GuiContext& gui) { theme_label(gui, "bold", 19.0f, accent, "QORVEN"); }

void app_search_box(App&, GuiContext&, const UiPalette&) {}

void app_central_panel(App& app, GuiContext& gui, const UiPalette& palette) {
  if (CapPage* page = app_capability_page(app)) {
    const ThemeTextStyle& heading = theme_text_style(TextStyle::Heading);
    theme_label(gui, heading.family, heading.size, palette.text, page->title);
  }
}

void app_about_view(GuiContext& gui, ImU32, ImU32 accent) {
  theme_label(gui, "bold", 24.0f, accent, app_window_title());
}
