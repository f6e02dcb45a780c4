// The contents of the window's three panels and of the About window, each called once per frame by app_update
// inside its frame.
#pragma once

#include <imgui.h>

#include "app/app.h"
#include "app/theme.h"

// The top panel's content: one row with the brand button, the ask box and the theme switch.
void app_top_panel(ImU32 accent, App& app, GuiContext& gui);

// The side panel's content: the search box with its hits, or the model tree.
void app_search_box(App& app, GuiContext& gui, const UiPalette& palette);

// The central panel's content: the current page.
void app_central_panel(App& app, GuiContext& gui, const UiPalette& palette);

// The About window's content.
void app_about_view(GuiContext& gui, ImU32 weak, ImU32 accent);
