// The two themes of the window, light and dark. Each is a `UiPalette` (the ten colours the application's own
// panels, cards and texts use) and a visual style for the toolkit's widgets, kept here as data (`ThemeVisuals`)
// and written onto Dear ImGui's style by `theme_apply`. The text styles and spacing are the same in both themes.
#pragma once

#include <imgui.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gui.h"

// ---------------------------------------------------------------------------------------------------------------
// Palettes
// ---------------------------------------------------------------------------------------------------------------

// Ten opaque colours (IM_COL32, straight alpha).
struct UiPalette {
  ImU32 panel;   // central panel background
  ImU32 faint;   // top and side panel background
  ImU32 card;    // card and window background
  ImU32 border;  // panel, card and widget outlines
  ImU32 text;    // normal text
  ImU32 weak;    // secondary text: hints, captions, topic headers
  ImU32 accent;  // brand colour: links, selection, the selected search hit
  ImU32 good;    // a solved result
  ImU32 bad;     // an error or a refusal
  ImU32 input;   // text field background
  bool operator==(const UiPalette&) const = default;
};

extern const UiPalette THEME_DARK_PALETTE;
extern const UiPalette THEME_LIGHT_PALETTE;

// The palette of a theme.
const UiPalette& theme_palette(bool dark);

// ---------------------------------------------------------------------------------------------------------------
// The widgets' visual style
// ---------------------------------------------------------------------------------------------------------------

// A colour given premultiplied by its alpha, as the selection fill is specified.
struct ThemePremultiplied {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const ThemePremultiplied&) const = default;
};

// A line: width in points and colour.
struct ThemeStroke {
  float width = 0;
  ImU32 colour = 0;
  bool operator==(const ThemeStroke&) const = default;
};

struct ThemeShadow {
  float offset_x = 0, offset_y = 0, blur = 0, spread = 0;
  ImU32 colour = 0;
  bool operator==(const ThemeShadow&) const = default;
};

// One of the five widget states: non-interactive (labels, separators, frames), inactive (at rest), hovered,
// active (pressed or dragged), open (an open combo box).
struct ThemeWidgetState {
  ImU32 fill = 0;
  ImU32 weak_fill = 0;  // the background of buttons
  ThemeStroke outline;
  ThemeStroke text;
  float radius = 0;
  float expansion = 0;  // how far the drawn shape grows beyond the widget's rectangle
  bool operator==(const ThemeWidgetState&) const = default;
};

// The complete visual style of one theme. Dear ImGui has one colour per widget kind and state rather than
// strokes per state; `theme_apply` maps what it can (fills, outline and text colours, radii, spacing) and the
// rest stays here for the application's own drawing: text stroke widths, hover and press expansion, shadows, the
// resize corner size, the clip margin, the cursor width, the link, warning, error and code colours.
struct ThemeVisuals {
  bool dark = false;
  ThemeWidgetState noninteractive, inactive, hovered, active, open;
  ThemePremultiplied selection_fill;
  ThemeStroke selection_stroke;
  ImU32 link = 0;
  ImU32 faint_bg = 0;
  ImU32 extreme_bg = 0;  // text fields
  ImU32 code_bg = 0;
  ImU32 warning = 0;
  ImU32 error = 0;
  float window_radius = 0;
  ThemeShadow window_shadow;
  ImU32 window_fill = 0;
  ThemeStroke window_outline;
  float menu_radius = 0;
  ImU32 panel_fill = 0;
  ThemeShadow popup_shadow;
  float resize_corner = 0;
  float clip_margin = 0;
  ThemeStroke text_cursor;
  float cursor_blink_on = 0, cursor_blink_off = 0;  // seconds
  bool operator==(const ThemeVisuals&) const = default;
};

// The visual style of a theme.
const ThemeVisuals& theme_visuals(bool dark);

// The accent colour times `factor` on all four channels, each the whole part of channel x factor + 0.5.
ThemePremultiplied theme_scaled(ImU32 colour, float factor);

// The fill of the selected search hit's row: the accent times 0.22 in the dark theme, 0.10 in the light one.
ThemePremultiplied theme_hit_row_fill(bool dark);

// A premultiplied colour as Dear ImGui's straight-alpha colour; a zero alpha gives transparent black.
ImU32 theme_unpremultiply(ThemePremultiplied c);

// ---------------------------------------------------------------------------------------------------------------
// Text styles and spacing (the same in both themes)
// ---------------------------------------------------------------------------------------------------------------

enum class TextStyle : std::uint8_t { Heading, Body, Button, Small, Monospace };

struct ThemeTextStyle {
  float size;               // points
  std::string_view family;  // a font family of the window's fonts
};

// Indexed by TextStyle.
extern const std::array<ThemeTextStyle, 5> THEME_TEXT_STYLES;
const ThemeTextStyle& theme_text_style(TextStyle style);

inline const ImVec2 THEME_ITEM_SPACING = ImVec2(8, 7);
inline const ImVec2 THEME_BUTTON_PADDING = ImVec2(10, 5);
// The least size of small interactive widgets, and the least height of buttons and text fields. Dear ImGui sizes
// widgets from their text and padding and has no such minimum; widgets that need it ask for it themselves.
inline const ImVec2 THEME_INTERACT_SIZE = ImVec2(40, 26);

// ---------------------------------------------------------------------------------------------------------------
// Applying a theme
// ---------------------------------------------------------------------------------------------------------------

// Writes the theme into the context's style: the visual style of `dark`'s theme, then the text styles and
// spacing. From then on the context shows that theme. UI thread only.
void theme_apply(GuiContext& gui, bool dark);

// The visual style written onto a Dear ImGui style (what theme_apply writes before the text styles).
void theme_write_visuals(const ThemeVisuals& visuals, ImGuiStyle& style);

// Writes the spacing of the text styles into a style: space between items (8, 7) and inside buttons (10, 5).
void theme_text_styles(ImGuiStyle& style);

// Whether the context's current style is a dark one (its window background is darker than mid grey). A fresh
// Dear ImGui context uses the toolkit's dark style.
bool theme_is_dark(GuiContext& gui);

// A text in a given font family and size and colour, as one item of the current window.
void theme_label(GuiContext& gui, std::string_view family, float size, ImU32 colour, std::string_view text);

// The small upper-case section label: `text` upper-cased with the full Unicode mapping ("Straße" gives
// "STRASSE"), in the bold family at 11.5 points, in `colour`.
void theme_badge(GuiContext& gui, ImU32 colour, std::string_view text);
inline constexpr float THEME_BADGE_SIZE = 11.5f;

// Full Unicode upper-casing of UTF-8 text (invalid bytes become U+FFFD first).
std::string theme_upper(std::string_view text);
