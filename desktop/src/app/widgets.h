// Small widgets of the application's own, for what Dear ImGui lacks: card frames drawn behind their content,
// wrapping rows of labels and links, links with an underline and a hand cursor, labels of several sections, sheared
// (italic) labels, tooltips of a maximum width, a spinner and buttons with a fill and a least size.
//
// Every label, link, button and frame can also be written to a frame record, which tests switch on to see what a
// frame showed: texts, rectangles and colours.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/theme.h"
#include "platform/gui.h"

// ---------------------------------------------------------------------------------------------------------------
// The frame record
// ---------------------------------------------------------------------------------------------------------------

enum class UiKind : std::uint8_t { Label, Link, Button, Frame, Field, Combo, Image, Tooltip };

struct UiItem {
  UiKind kind = UiKind::Label;
  std::string text;
  ImVec2 min, max;
  ImU32 colour = 0;  // text colour; the fill of a frame or button
  float size = 0;    // text size in points
  bool italic = false;
  bool enabled = true;
  bool selected = false;  // a selectable label shown selected
  std::string family{};   // the font family of a text; of a several-section label, its first section's
};

// Starts recording on this thread (emptying the record); what the widgets draw until ui_record_stop is appended.
void ui_record_start();
void ui_record_stop();
// The items recorded so far (empty when recording is off).
const std::vector<UiItem>& ui_record();
// Appends an item when recording.
void ui_record_add(UiItem item);
// Whether any recorded item of `kind` has exactly `text`.
bool ui_recorded(UiKind kind, std::string_view text);

// ---------------------------------------------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------------------------------------------

// The font of a family at a size, or the toolkit's current font when the window's fonts lack it.
ImFont* ui_font(GuiContext& gui, std::string_view family, float size);

// A label in a family, size and colour that wraps at the region's right edge; `italic` shears its glyphs.
void ui_label(GuiContext& gui, std::string_view family, float size, ImU32 colour, std::string_view text,
              bool italic = false);

// The toolkit's own widgets that follow (headers, selectable labels) draw their text in a family at a size, until
// ui_pop_font.
void ui_push_font(GuiContext& gui, std::string_view family, float size);
void ui_pop_font();

// The small upper-case section label (the look of theme_badge), recorded.
void ui_badge(GuiContext& gui, ImU32 colour, std::string_view text);

// A section of a laid-out text.
struct UiSection {
  std::string text;
  std::string_view family;
  float size = 0;
  ImU32 colour = 0;
};
// A label of several sections, wrapped at the region's right edge as one text.
void ui_rich_label(GuiContext& gui, const std::vector<UiSection>& sections);

// A link: the text in `colour`, underlined while hovered or focused, the hand cursor over it; true when clicked.
bool ui_link(GuiContext& gui, std::string_view family, float size, ImU32 colour, std::string_view text);

// A tooltip of one wrapped label, at most `max_width` points wide, for the last item while it is hovered.
inline constexpr float UI_TOOLTIP_WIDTH = 280;
void ui_hover_text(std::string_view text, float max_width = UI_TOOLTIP_WIDTH);

// ---------------------------------------------------------------------------------------------------------------
// Buttons and the spinner
// ---------------------------------------------------------------------------------------------------------------

struct UiButton {
  std::string_view text;
  std::string_view family = GUI_PROPORTIONAL;
  float size = 14.5f;
  std::optional<ImU32> text_colour;  // the theme's text colour when absent
  std::optional<ImU32> fill;         // the theme's button fill when absent
  ImVec2 min_size = ImVec2(0, 0);
  bool enabled = true;
  bool frame = true;  // false: no fill at rest
};
// A button; true when clicked (never while disabled).
bool ui_button(GuiContext& gui, const UiButton& b);

// A turning ring as wide and high as `size`, in `colour`; asks for the next frame.
void ui_spinner(GuiContext& gui, float size, ImU32 colour);

// ---------------------------------------------------------------------------------------------------------------
// Frames and rows
// ---------------------------------------------------------------------------------------------------------------

struct UiFrameStyle {
  ImVec2 margin;     // inner margin: left and right, top and bottom
  float radius = 0;
  ImU32 fill = 0;    // 0: none
  float stroke = 0;  // outline width; 0: none
  ImU32 stroke_colour = 0;
  bool full_width = true;  // the frame spans the region's width rather than its content's
};
// A frame around content: the fill and outline are drawn behind what `ui_frame_end` closes. Frames nest.
void ui_frame_begin(const UiFrameStyle& style);
// Closes the innermost frame and returns its rectangle.
ImRect ui_frame_end();

// The card frame of every card of a page: margin 16, radius 10, fill `card`, a 1-point outline in `border`.
void app_card_begin(const UiPalette& palette);
void app_card_end();

// A wrapping row: items go on one line while they fit in the region's width, the next line otherwise. Call `next`
// before each item with its width.
class UiWrapRow {
 public:
  UiWrapRow();
  // Places the next item, `width` wide, beside the last one when it fits; answers whether it stands beside it.
  bool next(float width);
  // The width of a text in a family and size (to pass to `next`).
  static float text_width(GuiContext& gui, std::string_view family, float size, std::string_view text);

 private:
  float right_;
  bool first_ = true;
};

// ---------------------------------------------------------------------------------------------------------------
// Fields and columns
// ---------------------------------------------------------------------------------------------------------------

struct UiFieldResponse {
  bool changed = false;
  bool focused = false;      // has the keyboard focus after this frame's input
  bool deactivated = false;  // lost the keyboard focus in this frame
};
// A single-line text field bound to `text`, `width` points wide (the region's width when 0), with a hint text and
// an inner margin.
UiFieldResponse ui_text_field(std::string_view id, std::string& text, std::string_view hint, float width,
                              ImVec2 padding = ImVec2(8, 5));

// Equal columns over the region's width: `begin` then, for each cell, `column(j)`; `end` closes them.
bool ui_columns_begin(std::string_view id, int count);
void ui_columns_cell();
void ui_columns_end();

// Puts the next item `x` points further right on the current line.
void ui_space_x(float x);
// Vertical space of `y` points.
void ui_space_y(float y);
