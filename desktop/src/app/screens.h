// The contents of the window's three panels and of the About window, each called once per frame by app_update
// inside its frame, and the screens they are made of: the top bar, the side panel, the page view with the ask
// cards, the overview page, the formula and inputs cards, the result cards, the figures section and the About
// window's text. The layout rules that are plain arithmetic are functions of their own.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/theme.h"
#include "compute/compute.h"
#include "data/data.h"
#include "platform/gui.h"
#include "search/search.h"

// The top panel's content: one row with the brand button, the ask box and the theme switch.
void app_top_panel(ImU32 accent, App& app, GuiContext& gui);

// The side panel's content: the search box with its hits, or the model tree.
void app_search_box(App& app, GuiContext& gui, const UiPalette& palette);

// The central panel's content: the current page.
void app_central_panel(App& app, GuiContext& gui, const UiPalette& palette);

// The About window's content.
void app_about_view(GuiContext& gui, ImU32 weak, ImU32 accent);

// ---------------------------------------------------------------------------------------------------------------
// Layout arithmetic
// ---------------------------------------------------------------------------------------------------------------

// The ask box's width for the width still available in the top row: max(W - 190, 160) - 70.
float app_ask_box_width(float available);

// The ask box's hint: "Ask in words, e.g. " and a documented question of the installed model, one that the
// question reader answers, so that a user who types the suggestion gets an answer.
inline constexpr std::string_view APP_ASK_HINT =
    "Ask in words, e.g. Heat index with temperature = 32 °C and relative humidity = 70 %.";

// The page column for the central panel's available width: w = min(a - 14, 1180), margin max((a - w) / 2, 0).
struct PageColumn {
  float width;
  float margin;
};
PageColumn app_page_column_for(float available);

// The inputs card's columns: floor(a / 330), 1 when that is 0, at most 3.
int app_input_columns(float available);

// The overview's topic columns: floor(W / 360) clamped to 1..3 (not a number counts as 0).
int app_overview_columns(float available);

// The figures' columns: 2 from 900 points on, else 1.
int app_figure_columns(float available);

// A figure image's display size in a card `available` points wide: width min(a, 0.8 w), the height in proportion.
ImVec2 app_figure_size(float width, float height, float available);

// The elapsed-time text of a result: "0.42 ms", "12.3 ms", "250 ms", "nan ms".
std::string app_elapsed_text(double ms);

// A count with "," between groups of three digits: 3438 gives "3,438".
std::string app_thousands(std::uint64_t n);

// The shown value as the value line holds it: at most 1500 characters, then " …".
inline constexpr std::size_t APP_SHOWN_VALUE_LIMIT = 1500;
std::string app_shown_value(std::string_view shown);

// What Copy puts on the clipboard: the full value, then " {unit}" when there is a unit.
std::string app_copy_text(const ResultRow& row);

// The outcome card's title for an outcome code.
std::string_view app_outcome_title(std::string_view outcome);

// The About window's catalog line for a catalog.
std::string app_catalog_line(std::span<const IndexModel> catalog);

// The words shown beside an input: its meaning, then " (optional)" for an input that is not required, unless the
// meaning already says "optional".
std::string app_input_meaning(const FormInput& in);

// "Read from the question: T = 32 °C, RH = 70 %." for the read inputs.
std::string app_read_inputs_line(const std::vector<ReadInput>& inputs);

// The texts of the About window that are the maker's own.
inline constexpr std::string_view APP_ONE_MODEL_SENTENCE =
    "This build carries one model of the maker's collection; the whole collection is listed at "
    "https://www.qorven.example.com/models.";
inline constexpr std::string_view APP_CONTACT_LINE =
    "https://www.qorven.example.com · support@qorven.example.com · hello@qorven.example.com";
inline constexpr std::string_view APP_RIGHTS_LINE = "© QORVEN. All rights reserved.";

// ---------------------------------------------------------------------------------------------------------------
// The screens' parts
// ---------------------------------------------------------------------------------------------------------------

// The page view's requests, carried out after the last card.
struct PageRequests {
  bool compute = false;
  bool reset = false;
  std::optional<CapRef> reading_choice;
};

// What the page view does after its last card: the reset to the worked example, then at most one computation for
// the compute and reset requests together, then the opening of another reading. `page` is the open page.
void app_carry_out_requests(App& app, GuiContext& gui, CapPage& page, const PageRequests& requests);

void app_page_column(App& app, const UiPalette& palette, GuiContext& gui);
void app_page_view(App& app, const UiPalette& palette, GuiContext& gui, float column_width);
void app_overview_page(App& app, GuiContext& gui, const UiPalette& palette, std::string_view model_id);
void app_formula_card(GuiContext& gui, std::string_view model_id, const CapData* cap_data, std::string_view title,
                      std::string_view topic, const UiPalette& palette);
void app_inputs_card(GuiContext& gui, CapPage& page, const UiPalette& palette, const std::optional<std::string>& focus,
                     PageRequests& requests);
// Every value and unit back to the worked example, and the target to the default one.
void app_reset_form(CapForm& form);
void app_outcome_card(GuiContext& gui, const ComputeResult& result, const UiPalette& palette);
void app_explanation_card(GuiContext& gui, std::string_view explanation, const UiPalette& palette);
void app_figures_section(GuiContext& gui, const CapPage& page, const UiPalette& palette);
