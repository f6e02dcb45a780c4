// The overview page of a model, the home page among them: a header card with the model's field, name, summary and
// counts, and one card per topic with its capabilities as links, in rows of one to three.

#include "app/screens.h"
#include "app/widgets.h"
#include "data/data.h"
#include "platform/gui.h"

namespace {

void app_overview_header(GuiContext& gui, const IndexModel& entry, const UiPalette& palette) {
  const ThemeTextStyle& body = theme_text_style(TextStyle::Body);
  std::size_t caps = 0;
  // The total is summed over every topic of the entry.
  for (const IndexTopic& t : entry.topics) caps += t.caps.size();
  ui_label(gui, "bold", 11.5f, palette.weak, theme_upper(entry.field));
  ui_label(gui, "bold", 26, palette.text, entry.display);
  ui_label(gui, body.family, body.size, palette.weak, entry.summary);
  ui_label(gui, body.family, body.size, palette.accent,
           std::to_string(caps) + " capabilities in " + std::to_string(entry.topics.size()) + " topics · version " + entry.version);
}

void app_overview_topic(GuiContext& gui, const IndexTopic& topic, const UiPalette& palette,
                        std::optional<std::string>& chosen) {
  const ThemeTextStyle& body = theme_text_style(TextStyle::Body);
  ui_label(gui, "bold", 15, palette.text, topic.name);
  ui_space_y(2);
  const ImU32 link = palette.accent;  // the theme's link colour
  for (const CapTriple& cap : topic.caps)
    if (ui_link(gui, body.family, body.size, link, cap.name)) chosen = cap.key;
}

}  // namespace

void app_overview_page(App& app, GuiContext& gui, const UiPalette& palette, std::string_view model_id) {
  const IndexModel* entry = data_index_entry(data_index(), model_id);
  // A model id with no catalog entry draws nothing.
  if (!entry) return;
  app_card_begin(palette);
  app_overview_header(gui, *entry, palette);
  app_card_end();
  ui_space_y(10);
  int n = app_overview_columns(ImGui::GetContentRegionAvail().x);
  std::optional<std::string> chosen;
  // Topics go in rows of n columns, one row per group of n. Seven topics in three columns make
  // rows starting at 0, 3 and 6.
  for (std::size_t g = 0; g < entry->topics.size(); g += static_cast<std::size_t>(n)) {
    // The group's start index and, inside it, each topic's index give every row and card its own
    // ID scope, so the repeated "topics" columns and links do not collide.
    ImGui::PushID(static_cast<int>(g));
    if (ui_columns_begin("topics", n)) {
      for (std::size_t j = g; j < std::min(entry->topics.size(), g + n); ++j) {
        ui_columns_cell();
        ImGui::PushID(static_cast<int>(j));
        app_card_begin(palette);
        app_overview_topic(gui, entry->topics[j], palette, chosen);
        app_card_end();
        ImGui::PopID();
      }
      ui_columns_end();
    }
    ImGui::PopID();
    ui_space_y(6);
  }
  // The chosen capability is opened only after the whole page is laid out, so the page is not
  // changed halfway through drawing it.
  if (chosen) app_open_capability(app, gui, entry->id, *chosen, true);
}
