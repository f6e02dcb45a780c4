// The side panel: the search box over the installed model's capabilities with keyboard navigation, and under it
// the list of hits or the model tree (the overview link and the topics with their capabilities).

#include "app/screens.h"
#include "app/widgets.h"
#include "data/data.h"
#include "platform/gui.h"
#include "search/search.h"
#include "utf8.h"

namespace {

// What the tree's three levels share in one frame.
struct TreeState {
  std::optional<CapRef> reveal;
  std::optional<CapRef> open;
  std::optional<std::string> chosen;
  bool overview = false;
  ImU32 weak = 0;
  ImU32 link = 0;           // the theme's link colour
  ImU32 selected_text = 0;  // the text of a selected label
};

void app_hit_row(GuiContext& gui, const Hit& hit, ImU32 text, ImU32 weak) {
  const ThemeTextStyle& body = theme_text_style(TextStyle::Body);
  const ThemeTextStyle& small = theme_text_style(TextStyle::Small);
  ImGui::Dummy(ImVec2(ImGui::GetContentRegionAvail().x, 0));
  ui_label(gui, body.family, body.size, text, hit.name);
  ui_label(gui, small.family, small.size, weak, hit.model_display + " · " + hit.topic);
}

// Topic titles and capability names are drawn at this size.
constexpr float TREE_TEXT_SIZE = 13.5f;

void app_tree_topic_caps(GuiContext& gui, const IndexTopic& topic, TreeState& tree) {
  std::string_view model = app_installed_model_id();
  ui_push_font(gui, GUI_PROPORTIONAL, TREE_TEXT_SIZE);
  for (const CapTriple& cap : topic.caps) {
    bool selected = tree.open && tree.open->first == model && tree.open->second == cap.key;
    ImGui::PushID(cap.key.c_str());
    // A selected label shows the selection fill behind text in the selection's stroke colour.
    if (selected) ImGui::PushStyleColor(ImGuiCol_Text, tree.selected_text);
    ImVec2 at = ImGui::GetCursorScreenPos();
    bool clicked = ImGui::Selectable(cap.name.c_str(), selected);
    if (selected) ImGui::PopStyleColor();
    ui_record_add({UiKind::Link, cap.name, at, ImGui::GetItemRectMax(),
                   selected ? tree.selected_text : ImGui::GetColorU32(ImGuiCol_Text), ImGui::GetFontSize(), false,
                   true, selected, std::string(GUI_PROPORTIONAL)});
    if (selected && tree.reveal) ImGui::SetScrollHereY(0.5f);
    if (clicked) tree.chosen = cap.key;
    ImGui::PopID();
  }
  ui_pop_font();
}

void app_tree_topics(GuiContext& gui, const IndexModel& entry, std::size_t count, TreeState& tree) {
  const ThemeTextStyle& small = theme_text_style(TextStyle::Small);
  std::string_view model = app_installed_model_id();
  if (ui_link(gui, small.family, small.size, tree.link, "Overview · " + std::to_string(count) + " capabilities"))
    tree.overview = true;
  for (const IndexTopic& topic : entry.topics) {
    bool reveal = false;
    if (tree.reveal && tree.reveal->first == model)
      for (const CapTriple& cap : topic.caps) reveal = reveal || cap.key == tree.reveal->second;
    if (reveal) ImGui::SetNextItemOpen(true);
    ImGui::PushID(model.data(), model.data() + model.size());
    // A header without a frame: no fill at rest, the theme's hover and press fills otherwise.
    ui_push_font(gui, GUI_PROPORTIONAL, TREE_TEXT_SIZE);
    ImGui::PushStyleColor(ImGuiCol_Text, tree.weak);
    ImVec2 at = ImGui::GetCursorScreenPos();
    bool open = ImGui::TreeNodeEx((topic.name + "##topic").c_str(),
                                  ImGuiTreeNodeFlags_NoTreePushOnOpen | ImGuiTreeNodeFlags_SpanAvailWidth);
    ImGui::PopStyleColor();
    ui_record_add({UiKind::Label, topic.name, at, ImGui::GetItemRectMax(), tree.weak, ImGui::GetFontSize(), false,
                   true, false, std::string(GUI_PROPORTIONAL)});
    ui_pop_font();
    // The capabilities stand indented under their topic.
    if (open) {
      ImGui::Indent();
      app_tree_topic_caps(gui, topic, tree);
      ImGui::Unindent();
    }
    ImGui::PopID();
  }
}

void app_tree_model(GuiContext& gui, const IndexModel& entry, TreeState& tree) {
  std::size_t count = 0;
  for (const IndexTopic& t : entry.topics) count += t.caps.size();
  app_tree_topics(gui, entry, count, tree);
}

void app_side_list(App& app, GuiContext& gui, const UiPalette& palette, const std::vector<Hit>& hits) {
  if (!utf8_trim_space(app.search_text).empty()) {
    if (hits.empty()) {
      const ThemeTextStyle& body = theme_text_style(TextStyle::Body);
      ui_label(gui, body.family, body.size, palette.weak, "Nothing matches. Try fewer or shorter words.");
      return;
    }
    std::optional<CapRef> clicked;
    ImU32 selected_fill = theme_unpremultiply(theme_hit_row_fill(app.dark));
    for (std::size_t i = 0; i < hits.size(); ++i) {
      bool selected = i == app.selected_hit;
      ImGui::PushID(static_cast<int>(i));
      ui_frame_begin({ImVec2(8, 5), 6, selected ? selected_fill : 0, 0, 0, true});
      app_hit_row(gui, hits[i], palette.text, palette.weak);
      ImRect rect = ui_frame_end();
      // The whole frame answers a click (and the keyboard's activation).
      ImGui::SetCursorScreenPos(rect.Min);
      if (ImGui::InvisibleButton("##hit", ImVec2(std::max(1.0f, rect.GetWidth()), std::max(1.0f, rect.GetHeight()))))
        clicked = CapRef(hits[i].model_id, hits[i].key);
      if (hits.size() > 1 && selected) ImGui::ScrollToRect(ImGui::GetCurrentWindow(), rect);
      ImGui::PopID();
    }
    if (clicked) app_open_capability(app, gui, clicked->first, clicked->second, true);
    return;
  }
  TreeState tree;
  tree.weak = palette.weak;
  // The theme's link colour and the text of selected items are its accent, taken from this frame's palette.
  tree.link = palette.accent;
  tree.selected_text = palette.accent;
  tree.reveal = std::move(app.last_opened);
  app.last_opened.reset();
  if (CapPage* page = app_capability_page(app); page && page->model) tree.open = CapRef(page->model->id, page->key);
  const std::vector<IndexModel>& catalog = data_index();
  std::vector<std::string_view> fields;
  for (const IndexModel& m : catalog)
    if (std::find(fields.begin(), fields.end(), m.field) == fields.end()) fields.push_back(m.field);
  for (std::string_view field : fields)
    for (const IndexModel& m : catalog)
      if (m.field == field && m.id == app_installed_model_id()) app_tree_model(gui, m, tree);
  if (tree.chosen) {
    app_open_capability(app, gui, app_installed_model_id(), *tree.chosen, true);
    app.last_opened.reset();
  }
  if (tree.overview) {
    app.page = PageOverview{app_installed_model_id()};
    app.page_changed = true;
  }
}

}  // namespace

void app_search_box(App& app, GuiContext& gui, const UiPalette& palette) {
  // The focus is asked for before the field, which takes it when it is drawn.
  if (app.focus_search) {
    ImGui::SetKeyboardFocusHere();
    app.focus_search = false;
  }
  UiFieldResponse field = ui_text_field("search", app.search_text, "Search this model  (Ctrl+K)", 0);
  // The toolkit's field reverts its text on Escape and lets go: a change made by that revert is not the user's.
  const bool escape = (field.focused || field.deactivated) && gui.count_presses(GuiKey::Escape) > 0;
  if (field.changed && !escape) app.selected_hit = 0;
  std::vector<Hit> hits = search_capabilities(app.search_text, 60);
  if (field.focused) {
    if (gui.count_presses(GuiKey::Down) > 0 && app.selected_hit + 1 < hits.size()) ++app.selected_hit;
    if (gui.count_presses(GuiKey::Up) > 0 && app.selected_hit > 0) --app.selected_hit;
  }
  // Escape is read from the frame's keys while the field was active in this frame, since the field has already
  // given up the focus by the time it answers.
  if (escape) app.search_text.clear();
  if (field.deactivated && gui.count_presses(GuiKey::Enter) > 0 && app.selected_hit < hits.size()) {
    const Hit& hit = hits[app.selected_hit];
    app_open_capability(app, gui, hit.model_id, std::string(hit.key), true);
  }
  ui_space_y(6);
  // A new scroll area must not take the focus from the field, on its first frame or later.
  ImGui::BeginChild("##side-list", ImVec2(0, 0), false, ImGuiWindowFlags_NoFocusOnAppearing);
  app_side_list(app, gui, palette, hits);
  ImGui::EndChild();
}
