// The central panel: the scroll area, the centred page column and the page view with its stack of cards, the
// no-reading card and the ask card. The cards only set requests; the page view carries them out after the last.
#include <algorithm>

#include "app/entry.h"
#include "app/screens.h"
#include "app/widgets.h"
#include "platform/gui.h"
#include "search/search.h"
#include "utf8.h"

namespace {

constexpr float CARD_GAP = 10;

// The figures of a page replaced during the page view, kept until the next frame's page view.
thread_local std::vector<FigureTexture> retired_figures;

const ThemeTextStyle& style_of(TextStyle s) { return theme_text_style(s); }

void card_gap() { ui_space_y(CARD_GAP); }

std::string your_question(std::string_view ask_text) {
  return "Your question: " + std::string(utf8_trim_space(ask_text));
}

void app_closest_links(GuiContext& gui, ImU32 weak, ImU32 link, const std::vector<Hit>& hits,
                       std::optional<CapRef>& choice) {
  const ThemeTextStyle& small = style_of(TextStyle::Small);
  UiWrapRow row;
  const char* lead = "Closest capabilities:";
  row.next(UiWrapRow::text_width(gui, small.family, small.size, lead));
  ui_label(gui, small.family, small.size, weak, lead);
  for (const Hit& hit : hits) {
    std::string text = hit.name + " (" + hit.model_display + ")";
    row.next(UiWrapRow::text_width(gui, small.family, small.size, text));
    if (ui_link(gui, small.family, small.size, link, text)) choice = CapRef(hit.model_id, hit.key);
  }
}

void app_no_reading_card(GuiContext& gui, std::string_view ask_text, const UiPalette& palette, const AskMiss& miss,
                         std::optional<CapRef>& choice) {
  const ThemeTextStyle& body = style_of(TextStyle::Body);
  ui_label(gui, "bold", body.size, palette.text, "Not read");
  ui_label(gui, body.family, body.size, palette.weak, your_question(ask_text), true);
  ui_label(gui, body.family, body.size, palette.bad, miss.message);
  if (!miss.hits.empty()) app_closest_links(gui, palette.weak, palette.accent, miss.hits, choice);
}

// The reading's capabilities other than the open one: its own, then its alternatives (at most 6).
std::vector<const Hit*> app_other_readings(const AskReading& reading, std::string_view model_id,
                                           std::string_view key) {
  std::vector<const Hit*> out;
  auto keep = [&](const Hit& h) {
    if (!(h.model_id == model_id && h.key == key)) out.push_back(&h);
  };
  keep(reading.hit);
  for (std::size_t i = 0; i < reading.alternatives.size() && i < 6; ++i) keep(reading.alternatives[i]);
  return out;
}

void app_ask_card(GuiContext& gui, std::string_view model_id, const CapPage& page, const UiPalette& palette,
                  bool own, std::string_view ask_text, const AskReading& reading, std::optional<CapRef>& choice) {
  const ThemeTextStyle& body = style_of(TextStyle::Body);
  const ThemeTextStyle& small = style_of(TextStyle::Small);
  {
    UiWrapRow row;
    row.next(UiWrapRow::text_width(gui, "bold", body.size, "Read as:"));
    ui_label(gui, "bold", body.size, palette.text, "Read as:");
    row.next(UiWrapRow::text_width(gui, "bold", body.size, page.title));
    ui_label(gui, "bold", body.size, palette.accent, page.title);
    if (!own) {
      row.next(UiWrapRow::text_width(gui, small.family, small.size, "(your choice)"));
      ui_label(gui, small.family, small.size, palette.weak, "(your choice)");
    }
  }
  ui_label(gui, body.family, body.size, palette.weak, your_question(ask_text), true);
  if (own && !reading.answered && !reading.message.empty())
    ui_label(gui, body.family, body.size, palette.bad, reading.message);
  if (own && !reading.inputs.empty())
    ui_label(gui, small.family, small.size, palette.weak, app_read_inputs_line(reading.inputs));
  std::vector<const Hit*> others = app_other_readings(reading, model_id, page.key);
  if (others.empty()) return;
  UiWrapRow row;
  row.next(UiWrapRow::text_width(gui, small.family, small.size, "Or read as:"));
  ui_label(gui, small.family, small.size, palette.weak, "Or read as:");
  for (const Hit* hit : others) {
    std::string text = hit->model_id == model_id ? hit->name : hit->name + " (" + hit->model_display + ")";
    row.next(UiWrapRow::text_width(gui, small.family, small.size, text));
    if (ui_link(gui, small.family, small.size, palette.accent, text)) choice = CapRef(hit->model_id, hit->key);
  }
}

}  // namespace

void app_carry_out_requests(App& app, GuiContext& gui, CapPage& page, const PageRequests& requests) {
  if (requests.reset) app_reset_form(page.form);
  if (requests.compute || requests.reset) app_start_compute(app, gui);
  if (requests.reading_choice) {
    // This frame's draw list already shows the page's figures: when the page is replaced, its textures live on
    // until the next frame has begun, after this one was painted.
    std::vector<FigureTexture> shown = std::move(page.figures);
    const std::uint64_t serial = page.serial;
    app_open_with_request(app, gui, requests.reading_choice->first, requests.reading_choice->second);
    CapPage* now = app_capability_page(app);
    if (now && now->serial == serial)
      now->figures = std::move(shown);
    else
      retired_figures = std::move(shown);
  }
}

void app_central_panel(App& app, GuiContext& gui, const UiPalette& palette) {
  // One fixed identity, so the toolkit keeps one scroll position for every page.
  // It never takes the keyboard focus when it first appears (the search field may have asked for it).
  // A changed page starts at its top in this very frame: the offset is set before the area lays out its content.
  if (app.page_changed) {
    app.page_changed = false;
    ImGui::SetNextWindowScroll(ImVec2(-1.0f, 0.0f));
  }
  ImGui::BeginChild("##page-scroll", ImVec2(0, 0), false, ImGuiWindowFlags_NoFocusOnAppearing);
  app_page_column(app, palette, gui);
  ImGui::EndChild();
}

void app_page_column(App& app, const UiPalette& palette, GuiContext& gui) {
  PageColumn column = app_page_column_for(ImGui::GetContentRegionAvail().x);
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + column.margin);
  ImGui::BeginGroup();
  app_page_view(app, palette, gui, std::max(0.0f, column.width));
  ImGui::EndGroup();
}

void app_page_view(App& app, const UiPalette& palette, GuiContext& gui, float column_width) {
  retired_figures.clear();
  // The column's width limits every card: the content region ends at the column's right edge.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  float saved_work = window->WorkRect.Max.x, saved_content = window->ContentRegionRect.Max.x;
  float right = std::min(saved_content, ImGui::GetCursorScreenPos().x + column_width);
  window->WorkRect.Max.x = window->ContentRegionRect.Max.x = right;
  ImGui::PushTextWrapPos(0.0f);

  if (app.ask_miss) {
    AskMiss miss = *app.ask_miss;
    std::optional<CapRef> closest;
    app_card_begin(palette);
    app_no_reading_card(gui, app.ask_text, palette, miss, closest);
    app_card_end();
    card_gap();
    if (closest) {
      app.ask_miss.reset();
      app_open_capability(app, gui, closest->first, closest->second, true);
    }
  }

  if (std::holds_alternative<PageHome>(app.page)) {
    app_overview_page(app, gui, palette, app_installed_model_id());
  } else if (auto* overview = std::get_if<PageOverview>(&app.page)) {
    app_overview_page(app, gui, palette, overview->model_id);
  } else if (CapPage* page = app_capability_page(app)) {
    std::optional<AskReading> reading;
    if (app.ask_reading) reading = search_reading_clone(*app.ask_reading);
    std::optional<std::string> focus = std::move(app.focus_input);
    app.focus_input.reset();
    std::string_view model_id = page->model ? std::string_view(page->model->id) : std::string_view();
    PageRequests requests;

    bool own = reading && reading->hit.model_id == model_id && reading->hit.key == page->key;
    bool any = own || (reading && std::any_of(reading->alternatives.begin(), reading->alternatives.end(),
                                              [&](const Hit& h) { return h.model_id == model_id && h.key == page->key; }));
    if (app.applied_request && app.applied_request->first == model_id && app.applied_request->second == page->key &&
        reading && any) {
      app_card_begin(palette);
      app_ask_card(gui, model_id, *page, palette, own, app.ask_text, *reading, requests.reading_choice);
      app_card_end();
      card_gap();
    }
    app_card_begin(palette);
    app_formula_card(gui, model_id, page->cap_data, page->title, page->topic, palette);
    app_card_end();
    card_gap();
    app_card_begin(palette);
    app_inputs_card(gui, *page, palette, focus, requests);
    app_card_end();
    card_gap();
    if (page->result) {
      app_card_begin(palette);
      app_outcome_card(gui, *page->result, palette);
      app_card_end();
      card_gap();
      if (page->result->solved && page->result->explanation) {
        app_card_begin(palette);
        app_explanation_card(gui, *page->result->explanation, palette);
        app_card_end();
        card_gap();
      }
    }
    app_figures_section(gui, *page, palette);

    app_carry_out_requests(app, gui, *page, requests);
  }
  ui_space_y(24);
  ImGui::Dummy(ImVec2(0, 0));
  ImGui::PopTextWrapPos();
  window->WorkRect.Max.x = saved_work;
  window->ContentRegionRect.Max.x = saved_content;
}
