/*
 * Builds the two themes' data and writes them onto Dear ImGui's style. theme_apply makes the
 * GuiContext's own ImGui context current through CurrentContext, writes the cached ThemeVisuals of
 * the chosen theme with theme_write_visuals, then sets spacing with theme_text_styles.
 * make_visuals derives each ThemeVisuals from its palette, and theme_visuals builds each one only
 * once. Selection fills are kept premultiplied and are turned into straight alpha by
 * theme_unpremultiply only when written. The label helpers draw text straight into the window's
 * draw list and reserve its extent as one item, and theme_badge upper-cases through ICU first.
 */
#include "app/theme.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cfloat>

namespace {

// Splits a 0xRRGGBB value into its three bytes, so rgb(0x123456) gives red 0x12, green 0x34, blue
// 0x56 and alpha 255 unless an alpha is passed.
constexpr ImU32 rgb(std::uint32_t hex, std::uint32_t alpha = 255) {
  return IM_COL32((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF, alpha);
}

constexpr ImU32 BLACK_ALPHA(std::uint32_t alpha) { return IM_COL32(0, 0, 0, alpha); }

// The palettes it reads are aggregates of constexpr rgb calls, so they are filled in before any
// dynamic initialization could reach this function.
ThemeVisuals make_visuals(bool dark) {
  const UiPalette& p = theme_palette(dark);
  ThemeVisuals v;
  v.dark = dark;
  if (dark) {
    // Each widget state reads {fill, weak_fill, {outline width, colour}, {text width, colour},
    // radius, expansion}.
    v.noninteractive = {rgb(0x1b1b1b), rgb(0x1b1b1b), {1.0f, p.border}, {1.0f, p.text}, 2, 0};
    v.inactive = {rgb(0x3c3c3c), rgb(0x3c3c3c), {1.0f, p.border}, {1.0f, p.text}, 6, 0};
    v.hovered = {rgb(0x464646), rgb(0x464646), {1.0f, rgb(0x969696)}, {1.5f, rgb(0xf0f0f0)}, 6, 1.0f};
    v.active = {rgb(0x373737), rgb(0x373737), {1.0f, rgb(0xffffff)}, {2.0f, rgb(0xffffff)}, 6, 1.0f};
    v.open = {rgb(0x1b1b1b), rgb(0x2d2d2d), {1.0f, rgb(0x3c3c3c)}, {1.0f, rgb(0xd2d2d2)}, 2, 0};
    // theme_scaled scales alpha too, so an opaque accent at 0.45 becomes alpha 115 (255 × 0.45 +
    // 0.5 = 115.25), with the colour channels premultiplied to match.
    v.selection_fill = theme_scaled(p.accent, 0.45f);
    v.code_bg = rgb(0x404040);
    v.warning = rgb(0xff8f00);
    // Shadows read {offset_x, offset_y, blur, spread, colour}.
    v.window_shadow = {10, 20, 15, 0, BLACK_ALPHA(96)};
    v.window_outline = {1.0f, rgb(0x3c3c3c)};
    v.popup_shadow = {6, 10, 8, 0, BLACK_ALPHA(96)};
    v.text_cursor = {2.0f, rgb(0xc0deff)};
  } else {
    v.noninteractive = {rgb(0xf8f8f8), rgb(0xf8f8f8), {1.0f, p.border}, {1.0f, p.text}, 2, 0};
    v.inactive = {rgb(0xe6e6e6), rgb(0xe6e6e6), {1.0f, p.border}, {1.0f, p.text}, 6, 0};
    v.hovered = {rgb(0xdcdcdc), rgb(0xdcdcdc), {1.0f, rgb(0x696969)}, {1.5f, rgb(0x000000)}, 6, 1.0f};
    v.active = {rgb(0xa5a5a5), rgb(0xa5a5a5), {1.0f, rgb(0x000000)}, {2.0f, rgb(0x000000)}, 6, 1.0f};
    v.open = {rgb(0xdcdcdc), rgb(0xdcdcdc), {1.0f, rgb(0xa0a0a0)}, {1.0f, rgb(0x000000)}, 2, 0};
    v.selection_fill = theme_scaled(p.accent, 0.25f);
    v.code_bg = rgb(0xe6e6e6);
    v.warning = rgb(0xff6400);
    v.window_shadow = {10, 20, 15, 0, BLACK_ALPHA(25)};
    v.window_outline = {1.0f, rgb(0xbebebe)};
    v.popup_shadow = {6, 10, 8, 0, BLACK_ALPHA(25)};
    v.text_cursor = {2.0f, rgb(0x00537d)};
  }
  // The fields below are the same in both themes or come from that theme's palette.
  v.selection_stroke = {1.0f, p.accent};
  v.link = p.accent;
  v.faint_bg = p.faint;
  v.extreme_bg = p.input;
  v.error = rgb(0xff0000);
  v.window_radius = 10;
  v.window_fill = p.card;
  v.menu_radius = 6;
  v.panel_fill = p.panel;
  v.resize_corner = 12;
  v.clip_margin = 3;
  v.cursor_blink_on = 0.5f;
  v.cursor_blink_off = 0.5f;
  return v;
}

// Replaces only the alpha byte and keeps red, green and blue, so alpha 128 gives the
// half-transparent text used for disabled items.
ImU32 with_alpha(ImU32 colour, std::uint32_t alpha) {
  return (colour & ~IM_COL32_A_MASK) | (alpha << IM_COL32_A_SHIFT);
}

ImVec4 vec(ImU32 c) { return ImGui::ColorConvertU32ToFloat4(c); }

// Makes `gui`'s toolkit context current for the duration of a scope.
class CurrentContext {
 public:
  // ImGui::GetStyle and GetIO act on whichever context is current, so the context is swapped in
  // here and the previous one is restored on scope exit, even when it was null.
  explicit CurrentContext(GuiContext& gui) : previous_(ImGui::GetCurrentContext()) {
    ImGui::SetCurrentContext(gui.imgui());
  }
  ~CurrentContext() { ImGui::SetCurrentContext(previous_); }

 private:
  ImGuiContext* previous_;
};

}  // namespace

// clang-format off
const UiPalette THEME_DARK_PALETTE = {
    rgb(0x121117), rgb(0x17161d), rgb(0x1d1c25), rgb(0x302e3b), rgb(0xe8e6ef),
    rgb(0xa09dac), rgb(0xff5c93), rgb(0x3dd69b), rgb(0xff8a7a), rgb(0x14131a)};
const UiPalette THEME_LIGHT_PALETTE = {
    rgb(0xf5f4f8), rgb(0xeeecf3), rgb(0xffffff), rgb(0xe0dee8), rgb(0x1d1b26),
    rgb(0x6b6878), rgb(0xe0306f), rgb(0x128a5e), rgb(0xb43a2a), rgb(0xfaf9fc)};

const std::array<ThemeTextStyle, 5> THEME_TEXT_STYLES = {{
    {22.0f, "bold"},           // Heading
    {14.5f, GUI_PROPORTIONAL},  // Body
    {14.0f, GUI_PROPORTIONAL},  // Button
    {12.0f, GUI_PROPORTIONAL},  // Small
    {14.0f, GUI_MONOSPACE},     // Monospace
}};
// clang-format on

const UiPalette& theme_palette(bool dark) { return dark ? THEME_DARK_PALETTE : THEME_LIGHT_PALETTE; }

// Function-local statics are built once, on first call, and the returned references stay valid for
// the rest of the program.
const ThemeVisuals& theme_visuals(bool dark) {
  static const ThemeVisuals DARK = make_visuals(true);
  static const ThemeVisuals LIGHT = make_visuals(false);
  return dark ? DARK : LIGHT;
}

// The clamp comes before the narrowing cast, so factors above 1 saturate at 255 instead of
// wrapping. Example: channel 200 × 0.22 + 0.5 = 44.5 gives 44.
ThemePremultiplied theme_scaled(ImU32 colour, float factor) {
  auto scale = [factor](std::uint32_t channel) {
    float v = static_cast<float>(channel) * factor + 0.5f;
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
  };
  return {scale((colour >> IM_COL32_R_SHIFT) & 0xFF), scale((colour >> IM_COL32_G_SHIFT) & 0xFF),
          scale((colour >> IM_COL32_B_SHIFT) & 0xFF), scale((colour >> IM_COL32_A_SHIFT) & 0xFF)};
}

ThemePremultiplied theme_hit_row_fill(bool dark) {
  return theme_scaled(theme_palette(dark).accent, dark ? 0.22f : 0.10f);
}

// Rounds by adding half the alpha before dividing, and caps at 255 for channels larger than alpha.
// Example: the hit fill (44, a 56) gives (44 × 255 + 28) / 56 = 200, back to the unscaled 200.
ImU32 theme_unpremultiply(ThemePremultiplied c) {
  if (c.a == 0) return IM_COL32(0, 0, 0, 0);
  auto up = [&](std::uint8_t channel) {
    return static_cast<std::uint32_t>(std::min(255u, (channel * 255u + c.a / 2u) / c.a));
  };
  return IM_COL32(up(c.r), up(c.g), up(c.b), c.a);
}

// The enum value is used directly as the index and is not range-checked. THEME_TEXT_STYLES must
// stay in TextStyle's order.
const ThemeTextStyle& theme_text_style(TextStyle style) { return THEME_TEXT_STYLES[static_cast<std::size_t>(style)]; }

void theme_write_visuals(const ThemeVisuals& v, ImGuiStyle& style) {
  ImVec4* c = style.Colors;
  // Computed once because both selected headers and selected text use the same straight-alpha
  // fill.
  const ImU32 selection = theme_unpremultiply(v.selection_fill);
  c[ImGuiCol_Text] = vec(v.noninteractive.text.colour);
  c[ImGuiCol_TextDisabled] = vec(with_alpha(v.noninteractive.text.colour, 128));
  c[ImGuiCol_WindowBg] = vec(v.window_fill);
  c[ImGuiCol_ChildBg] = vec(IM_COL32(0, 0, 0, 0));
  c[ImGuiCol_PopupBg] = vec(v.window_fill);
  c[ImGuiCol_Border] = vec(v.noninteractive.outline.colour);
  c[ImGuiCol_BorderShadow] = vec(IM_COL32(0, 0, 0, 0));
  // Text fields sit on the darkest (or lightest) background whatever their state.
  c[ImGuiCol_FrameBg] = vec(v.extreme_bg);
  c[ImGuiCol_FrameBgHovered] = vec(v.extreme_bg);
  c[ImGuiCol_FrameBgActive] = vec(v.extreme_bg);
  c[ImGuiCol_TitleBg] = vec(v.faint_bg);
  c[ImGuiCol_TitleBgActive] = vec(v.faint_bg);
  c[ImGuiCol_TitleBgCollapsed] = vec(v.faint_bg);
  c[ImGuiCol_MenuBarBg] = vec(v.faint_bg);
  c[ImGuiCol_ScrollbarBg] = vec(IM_COL32(0, 0, 0, 0));
  // Scrollbar and resize grips take the states' fill, while buttons, tabs and hovered headers take
  // weak_fill.
  c[ImGuiCol_ScrollbarGrab] = vec(v.inactive.fill);
  c[ImGuiCol_ScrollbarGrabHovered] = vec(v.hovered.fill);
  c[ImGuiCol_ScrollbarGrabActive] = vec(v.active.fill);
  c[ImGuiCol_CheckMark] = vec(v.inactive.text.colour);
  c[ImGuiCol_SliderGrab] = vec(v.hovered.outline.colour);
  c[ImGuiCol_SliderGrabActive] = vec(v.active.outline.colour);
  c[ImGuiCol_Button] = vec(v.inactive.weak_fill);
  c[ImGuiCol_ButtonHovered] = vec(v.hovered.weak_fill);
  c[ImGuiCol_ButtonActive] = vec(v.active.weak_fill);
  // A selected item (selectable, tree node) shows the selection fill.
  c[ImGuiCol_Header] = vec(selection);
  c[ImGuiCol_HeaderHovered] = vec(v.hovered.weak_fill);
  c[ImGuiCol_HeaderActive] = vec(v.active.weak_fill);
  c[ImGuiCol_Separator] = vec(v.noninteractive.outline.colour);
  c[ImGuiCol_SeparatorHovered] = vec(v.hovered.outline.colour);
  c[ImGuiCol_SeparatorActive] = vec(v.active.outline.colour);
  c[ImGuiCol_ResizeGrip] = vec(v.inactive.fill);
  c[ImGuiCol_ResizeGripHovered] = vec(v.hovered.fill);
  c[ImGuiCol_ResizeGripActive] = vec(v.active.fill);
  c[ImGuiCol_Tab] = vec(v.inactive.weak_fill);
  c[ImGuiCol_TabHovered] = vec(v.hovered.weak_fill);
  c[ImGuiCol_TabActive] = vec(v.active.weak_fill);
  c[ImGuiCol_TabUnfocused] = vec(v.noninteractive.weak_fill);
  c[ImGuiCol_TabUnfocusedActive] = vec(v.inactive.weak_fill);
  c[ImGuiCol_PlotLines] = vec(v.noninteractive.text.colour);
  c[ImGuiCol_PlotLinesHovered] = vec(v.link);
  c[ImGuiCol_PlotHistogram] = vec(v.noninteractive.text.colour);
  c[ImGuiCol_PlotHistogramHovered] = vec(v.link);
  c[ImGuiCol_TableHeaderBg] = vec(v.noninteractive.fill);
  c[ImGuiCol_TableBorderStrong] = vec(v.noninteractive.outline.colour);
  c[ImGuiCol_TableBorderLight] = vec(v.noninteractive.outline.colour);
  c[ImGuiCol_TableRowBg] = vec(IM_COL32(0, 0, 0, 0));  // no striped rows
  c[ImGuiCol_TableRowBgAlt] = vec(IM_COL32(0, 0, 0, 0));
  c[ImGuiCol_TextSelectedBg] = vec(selection);
  c[ImGuiCol_DragDropTarget] = vec(v.link);
  c[ImGuiCol_NavHighlight] = vec(v.link);
  c[ImGuiCol_NavWindowingHighlight] = vec(with_alpha(v.noninteractive.text.colour, 178));
  // Both dim layers reuse the window shadow's translucent black (alpha 96 dark, 25 light).
  c[ImGuiCol_NavWindowingDimBg] = vec(v.window_shadow.colour);
  c[ImGuiCol_ModalWindowDimBg] = vec(v.window_shadow.colour);

  // Child windows, frames, grabs and tabs all use the resting widget radius. Popups take their
  // border width from the non-interactive outline.
  style.WindowRounding = v.window_radius;
  style.WindowBorderSize = v.window_outline.width;
  style.ChildRounding = v.inactive.radius;
  style.PopupRounding = v.menu_radius;
  style.PopupBorderSize = v.noninteractive.outline.width;
  style.FrameRounding = v.inactive.radius;
  style.FrameBorderSize = v.inactive.outline.width;  // buttons and fields are framed
  style.GrabRounding = v.inactive.radius;
  style.TabRounding = v.inactive.radius;
}

void theme_text_styles(ImGuiStyle& style) {
  style.ItemSpacing = THEME_ITEM_SPACING;
  style.FramePadding = THEME_BUTTON_PADDING;
}

// The visuals and the spacing set separate style fields. The cursor blink flag lives on the IO,
// not on the style, so it is set here as well.
void theme_apply(GuiContext& gui, bool dark) {
  CurrentContext current(gui);
  ImGuiStyle& style = ImGui::GetStyle();
  theme_write_visuals(theme_visuals(dark), style);
  theme_text_styles(style);
  ImGui::GetIO().ConfigInputTextCursorBlink = true;
}

// Weighs the window background's float channels with the Rec. 709 luminance factors. The result
// lies in 0..1, and below 0.5 counts as dark.
bool theme_is_dark(GuiContext& gui) {
  CurrentContext current(gui);
  const ImVec4& bg = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
  return 0.2126f * bg.x + 0.7152f * bg.y + 0.0722f * bg.z < 0.5f;
}

// When the family and size have no loaded font, the current font is drawn at the requested size
// instead. A FLT_MAX wrap width means no wrapping, and the Dummy of the measured extent advances
// the cursor so the text counts as one item.
void theme_label(GuiContext& gui, std::string_view family, float size, ImU32 colour, std::string_view text) {
  ImFont* font = gui.font(family, size);
  if (!font) font = ImGui::GetFont();
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end);
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::GetWindowDrawList()->AddText(font, size, at, colour, begin, end);
  ImGui::Dummy(extent);
}

// The root locale applies only the language-neutral mappings. The length is cast to int32_t
// because ICU's StringPiece takes that type.
std::string theme_upper(std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toUpper(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

// The badge's text is upper-cased before drawing, so its measured width matches what is drawn.
void theme_badge(GuiContext& gui, ImU32 colour, std::string_view text) {
  theme_label(gui, "bold", THEME_BADGE_SIZE, colour, theme_upper(text));
}
