// The application's own widgets and the frame record.
#include "app/widgets.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "app/theme.h"

namespace {

thread_local bool recording = false;
thread_local std::vector<UiItem> record;

// How far italic glyphs lean: the horizontal shift per point of height above the baseline.
constexpr float ITALIC_SHEAR = 0.2f;

// The absolute right edge of the current window's content region in screen points. Labels wrap
// against it and frames take their width from it, so ui_frame_begin can narrow it for the widgets
// inside a frame.
float region_right() { return ImGui::GetContentRegionMaxAbs().x; }

}  // namespace

void ui_record_start() {
  recording = true;
  record.clear();
}
void ui_record_stop() { recording = false; }
const std::vector<UiItem>& ui_record() { return record; }
// Items are dropped while recording is off, so each widget calls this on every frame without
// checking the flag itself.
void ui_record_add(UiItem item) {
  if (recording) record.push_back(std::move(item));
}
// A linear scan of the record that compares texts byte for byte; false when nothing is recorded.
bool ui_recorded(UiKind kind, std::string_view text) {
  return std::any_of(record.begin(), record.end(), [&](const UiItem& i) { return i.kind == kind && i.text == text; });
}

// Callers use the result without a null check, because a missing family or size falls back to the
// toolkit's current font.
ImFont* ui_font(GuiContext& gui, std::string_view family, float size) {
  ImFont* font = gui.font(family, size);
  return font ? font : ImGui::GetFont();
}

void ui_label(GuiContext& gui, std::string_view family, float size, ImU32 colour, std::string_view text, bool italic) {
  ImFont* font = ui_font(gui, family, size);
  const char* begin = text.data();
  const char* end = begin + text.size();
  ImVec2 at = ImGui::GetCursorScreenPos();
  // The wrap width is kept at least 1, so a cursor at or past the region's right edge still gives
  // the text a positive width to wrap in.
  float wrap = std::max(1.0f, region_right() - at.x);
  ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, wrap, begin, end);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The vertex count before AddText marks where this label's quads begin, so the shear below moves
  // only this label's glyphs and leaves earlier drawing alone.
  int first = dl->VtxBuffer.Size;
  dl->AddText(font, size, at, colour, begin, end, wrap);
  if (italic) {
    // No sans italic face is embedded: lean each glyph's quad about the baseline of the line it stands on. Lines
    // are `size` apart; the baseline lies the font's ascent below a line's top.
    const float ascent = font->FontSize > 0 ? font->Ascent * size / font->FontSize : 0.8f * size;
    // AddText emits four vertices per glyph, so the loop steps by four. `i + 3` keeps a partial
    // quad out of reach. A vertex 10 points above its baseline moves 2 points right, one on the
    // baseline stays put, and descenders move left.
    for (int i = first; i + 3 < dl->VtxBuffer.Size; i += 4) {
      ImDrawVert* quad = &dl->VtxBuffer[i];
      float middle = 0.5f * (quad[0].pos.y + quad[2].pos.y);
      // The quad's vertical middle (vertices 0 and 2 are opposite corners) picks its line. With
      // size 16, at.y 100 and a middle at 125, floor(25 / 16) = 1 gives a line top of 116 and,
      // with the fallback ascent of 12.8, a baseline of 128.8.
      float baseline = at.y + std::floor((middle - at.y) / size) * size + ascent;
      for (int k = 0; k < 4; ++k) quad[k].pos.x += (baseline - quad[k].pos.y) * ITALIC_SHEAR;
    }
  }
  // At least `size` high, so an empty text still takes one line of layout.
  ImGui::Dummy(ImVec2(extent.x, std::max(extent.y, size)));
  ui_record_add({UiKind::Label, std::string(text), at, ImVec2(at.x + extent.x, at.y + extent.y), colour, size, italic,
                 true, false, std::string(family)});
}

namespace {

// The fonts pushed by ui_push_font with the sizes they draw at.
thread_local std::vector<std::pair<ImFont*, float>> pushed_fonts;

// Runs `f` with `font`'s scale set so that the toolkit, which takes a current font's size from its scale when the
// font becomes current, draws it at `size`; the scale is put back at once, so the font keeps its own size wherever
// else it is used.
template <class F>
void with_scale(ImFont* font, float size, F f) {
  float own = font->Scale;
  // With FontSize 16 and size 24 the scale is 1.5 while `f` runs. A zero or negative size leaves
  // the scale as it was.
  if (font->FontSize > 0 && size > 0) font->Scale = size / font->FontSize;
  f();
  font->Scale = own;
}

}  // namespace

void ui_push_font(GuiContext& gui, std::string_view family, float size) {
  ImFont* font = ui_font(gui, family, size);
  // pushed_fonts mirrors the toolkit's font stack, so ui_pop_font can give the font below its
  // pushed size again. Each ui_pop_font needs an earlier ui_push_font.
  pushed_fonts.emplace_back(font, size);
  with_scale(font, size, [font] { ImGui::PushFont(font); });
}

void ui_pop_font() {
  pushed_fonts.pop_back();
  // The font below becomes current again, at its own pushed size.
  if (pushed_fonts.empty())
    ImGui::PopFont();
  else
    with_scale(pushed_fonts.back().first, pushed_fonts.back().second, [] { ImGui::PopFont(); });
}

void ui_badge(GuiContext& gui, ImU32 colour, std::string_view text) {
  ui_label(gui, "bold", THEME_BADGE_SIZE, colour, theme_upper(text));
}

// Runs in two passes. The first cuts the sections into tokens and places them greedily on lines.
// The second draws them, because each line's height (its largest section size) is known only once
// the line is closed.
void ui_rich_label(GuiContext& gui, const std::vector<UiSection>& sections) {
  struct Token {
    ImFont* font;
    float size;
    ImU32 colour;
    std::string_view text;
    float width;
    ImVec2 pos;
  };
  ImVec2 origin = ImGui::GetCursorScreenPos();
  float right = std::max(origin.x + 1.0f, region_right());
  std::vector<Token> tokens;
  std::vector<std::pair<std::size_t, float>> lines;  // first token of each line and its height
  float x = origin.x, y = origin.y, line_h = 0, widest = 0;
  std::size_t line_first = 0;
  std::string whole;
  for (const UiSection& s : sections) {
    whole += s.text;
    ImFont* font = ui_font(gui, s.family, s.size);
    std::string_view rest = s.text;
    while (!rest.empty()) {
      // A token is a run of non-blanks with the blanks after it.
      std::size_t n = rest.find(' ');
      n = n == std::string_view::npos ? rest.size() : rest.find_first_not_of(' ', n);
      if (n == std::string_view::npos) n = rest.size();
      std::string_view t = rest.substr(0, n);
      rest.remove_prefix(n);
      float w = font->CalcTextSizeA(s.size, FLT_MAX, 0, t.data(), t.data() + t.size()).x;
      // A token wraps only when it overflows and the line already holds something. A token wider
      // than the region therefore stands alone on its line. Trailing blanks count in the width, so
      // they alone can push a token to the next line.
      if (x + w > right && x > origin.x) {
        lines.emplace_back(line_first, line_h);
        line_first = tokens.size();
        y += line_h;
        x = origin.x;
        line_h = 0;
      }
      tokens.push_back({font, s.size, s.colour, t, w, ImVec2(x, y)});
      x += w;
      widest = std::max(widest, x - origin.x);
      line_h = std::max(line_h, s.size);
    }
  }
  lines.emplace_back(line_first, line_h);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  for (std::size_t l = 0; l < lines.size(); ++l) {
    std::size_t last = l + 1 < lines.size() ? lines[l + 1].first : tokens.size();
    for (std::size_t i = lines[l].first; i < last; ++i) {
      Token& t = tokens[i];
      // Texts of one line share their bottom edge.
      ImVec2 p(t.pos.x, t.pos.y + lines[l].second - t.size);
      dl->AddText(t.font, t.size, p, t.colour, t.text.data(), t.text.data() + t.text.size());
    }
  }
  // The last line's top plus its height. With no sections both are zero, and the Dummy below still
  // takes at least 1 point.
  float height = (y - origin.y) + line_h;
  ImGui::Dummy(ImVec2(widest, std::max(1.0f, height)));
  ImU32 first_colour = sections.empty() ? 0 : sections.front().colour;
  float first_size = sections.empty() ? 0 : sections.front().size;
  std::string first_family = sections.empty() ? std::string() : std::string(sections.front().family);
  ui_record_add({UiKind::Label, whole, origin, ImVec2(origin.x + widest, origin.y + height), first_colour, first_size,
                 false, true, false, first_family});
}

bool ui_link(GuiContext& gui, std::string_view family, float size, ImU32 colour, std::string_view text) {
  ImFont* font = ui_font(gui, family, size);
  const char* begin = text.data();
  const char* end = begin + text.size();
  ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, begin, end);
  ImVec2 at = ImGui::GetCursorScreenPos();
  // The ID comes from the text, so links of different texts in one ID scope do not collide. Links
  // of the same text in one scope share it.
  ImGui::PushID(begin, end);
  bool clicked = ImGui::InvisibleButton("##link", ImVec2(std::max(1.0f, extent.x), std::max(1.0f, extent.y)));
  ImGui::PopID();
  bool hovered = ImGui::IsItemHovered();
  // Keyboard focus underlines the link only while the toolkit shows its navigation highlight.
  bool focused = ImGui::IsItemFocused() && ImGui::GetCurrentContext()->NavDisableHighlight == false;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddText(font, size, at, colour, begin, end);
  if (hovered || focused) {
    float y = at.y + extent.y - 1;
    dl->AddLine(ImVec2(at.x, y), ImVec2(at.x + extent.x, y), colour, 1.0f);
  }
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  ui_record_add({UiKind::Link, std::string(text), at, ImVec2(at.x + extent.x, at.y + extent.y), colour, size, false,
                 true, false, std::string(family)});
  return clicked;
}

void ui_hover_text(std::string_view text, float max_width) {
  // AllowWhenDisabled lets tooltips appear over buttons that ui_button has wrapped in
  // BeginDisabled.
  if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(ImGui::GetCursorPos().x + max_width);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
  ui_record_add({UiKind::Tooltip, std::string(text), {}, {}, 0, 0});
}

bool ui_button(GuiContext& gui, const UiButton& b) {
  ImFont* font = ui_font(gui, b.family, b.size);
  const ImGuiStyle& style = ImGui::GetStyle();
  ImVec2 extent = font->CalcTextSizeA(b.size, FLT_MAX, 0, b.text.data(), b.text.data() + b.text.size());
  // The text plus the frame padding on each side, grown to min_size where that is larger.
  ImVec2 size(std::max(b.min_size.x, extent.x + 2 * style.FramePadding.x),
              std::max(b.min_size.y, extent.y + 2 * style.FramePadding.y));
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::BeginDisabled(!b.enabled);
  ImGui::PushID(b.text.data(), b.text.data() + b.text.size());
  bool clicked = ImGui::InvisibleButton("##button", size);
  ImGui::PopID();
  bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
  ImU32 fill;
  if (b.fill) {
    ImVec4 c = ImGui::ColorConvertU32ToFloat4(*b.fill);
    // A hovered or held custom fill is lightened by a tenth per channel, so 0.8 becomes 0.88. The
    // alpha is scaled by style.Alpha by hand, because a raw colour does not pass through
    // GetColorU32, which applies that alpha itself.
    if (b.enabled && (hovered || held)) c = ImVec4(c.x * 1.1f, c.y * 1.1f, c.z * 1.1f, c.w);
    c.w *= style.Alpha;
    fill = ImGui::ColorConvertFloat4ToU32(c);
  } else {
    fill = ImGui::GetColorU32(held ? ImGuiCol_ButtonActive : hovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button);
  }
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImVec2 max(at.x + size.x, at.y + size.y);
  // Without `frame` the fill appears only under hover or press. The outline is drawn only with
  // `frame`.
  if (b.frame || hovered || held) {
    dl->AddRectFilled(at, max, fill, style.FrameRounding);
    if (b.frame && style.FrameBorderSize > 0)
      dl->AddRect(at, max, ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding, 0, style.FrameBorderSize);
  }
  ImU32 ink = b.text_colour ? *b.text_colour : ImGui::GetColorU32(ImGuiCol_Text);
  if (!b.enabled) {
    ImVec4 c = ImGui::ColorConvertU32ToFloat4(ink);
    // A disabled button's text keeps its colour but takes DisabledAlpha on its alpha.
    c.w *= style.DisabledAlpha;
    ink = ImGui::ColorConvertFloat4ToU32(c);
  }
  // Centred in the button: text 40 wide in a button 100 wide starts 30 points in.
  ImVec2 text_at(at.x + (size.x - extent.x) * 0.5f, at.y + (size.y - extent.y) * 0.5f);
  dl->AddText(font, b.size, text_at, ink, b.text.data(), b.text.data() + b.text.size());
  ImGui::EndDisabled();
  ui_record_add({UiKind::Button, std::string(b.text), at, max, b.fill.value_or(0), b.size, false, b.enabled, false,
                 std::string(b.family)});
  // A click is swallowed while disabled.
  return clicked && b.enabled;
}

void ui_spinner(GuiContext& gui, float size, ImU32 colour) {
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(size, size));
  // The radius leaves 2 points inside the box for the 2.5-point stroke.
  float r = size * 0.5f - 2;
  ImVec2 c(at.x + size * 0.5f, at.y + size * 0.5f);
  // At 6 radians a second the 270-degree arc turns a little under once a second.
  float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PathArcTo(c, std::max(1.0f, r), start, start + IM_PI * 1.5f, 24);
  dl->PathStroke(colour, 0, 2.5f);
  ui_record_add({UiKind::Image, "spinner", at, ImVec2(at.x + size, at.y + size), colour, size});
  gui.request_repaint();  // it turns only while frames run
}

// ---------------------------------------------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------------------------------------------

namespace {

// One entry per open frame, kept on a stack so frames nest. It holds the two-channel splitter, the
// window's draw list, the frame's top-left and width, and the window's right edges, which
// ui_frame_end restores.
struct OpenFrame {
  UiFrameStyle style;
  std::unique_ptr<ImDrawListSplitter> splitter;
  ImDrawList* list;
  ImVec2 start;
  float width;
  float work_max, content_max;
};
thread_local std::vector<OpenFrame> frames;

}  // namespace

void ui_frame_begin(const UiFrameStyle& style) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  OpenFrame f{style, std::make_unique<ImDrawListSplitter>(), window->DrawList, ImGui::GetCursorScreenPos(),
              std::max(0.0f, region_right() - ImGui::GetCursorScreenPos().x), window->WorkRect.Max.x,
              window->ContentRegionRect.Max.x};
  // The content is drawn into the upper channel, so the frame can be drawn under it once its size is known.
  f.splitter->Split(f.list, 2);
  f.splitter->SetCurrentChannel(f.list, 1);
  ImGui::BeginGroup();
  // With start.x 50, width 400 and margin 16, the inner right is 434. Narrowing both rectangles
  // makes labels, wrap rows and full-width widgets inside stop there.
  float inner_right = f.start.x + f.width - style.margin.x;
  window->WorkRect.Max.x = inner_right;
  window->ContentRegionRect.Max.x = inner_right;
  ImGui::SetCursorScreenPos(ImVec2(f.start.x + style.margin.x, f.start.y + style.margin.y));
  // The outer group will span the whole frame. The inner one measures only the content, which
  // ui_frame_end reads back through GetItemRectMax.
  ImGui::BeginGroup();
  frames.push_back(std::move(f));
}

// Closes frames in reverse order of ui_frame_begin. The restored right edges must match the
// pushes, or later widgets wrap at a frame's margin.
ImRect ui_frame_end() {
  OpenFrame f = std::move(frames.back());
  frames.pop_back();
  ImGui::EndGroup();
  ImVec2 content_max = ImGui::GetItemRectMax();
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  window->WorkRect.Max.x = f.work_max;
  window->ContentRegionRect.Max.x = f.content_max;
  // A full-width frame reaches the region edge saved at begin. Otherwise content ending at x 300
  // with margin 16 gives a right edge of 316.
  float right = f.style.full_width ? f.start.x + f.width : content_max.x + f.style.margin.x;
  ImRect rect(f.start, ImVec2(right, content_max.y + f.style.margin.y));
  // Channel 0 lies under channel 1 once merged, so the fill drawn now sits behind content that was
  // drawn earlier.
  f.splitter->SetCurrentChannel(f.list, 0);
  if (f.style.fill) f.list->AddRectFilled(rect.Min, rect.Max, f.style.fill, f.style.radius);
  if (f.style.stroke > 0)
    f.list->AddRect(rect.Min, rect.Max, f.style.stroke_colour, f.style.radius, 0, f.style.stroke);
  f.splitter->Merge(f.list);
  // The group spans the whole frame, so the next item follows below it.
  ImGui::SetCursorScreenPos(ImVec2(rect.Max.x, rect.Max.y));
  ImGui::Dummy(ImVec2(0, 0));
  ImGui::EndGroup();
  ui_record_add({UiKind::Frame, "", rect.Min, rect.Max, f.style.fill, 0});
  return rect;
}

void app_card_begin(const UiPalette& palette) {
  ui_frame_begin({ImVec2(16, 16), 10, palette.card, 1.0f, palette.border, true});
}
void app_card_end() { ui_frame_end(); }

// The right edge is read once at construction, so a row keeps the edge of the region it was
// created in.
UiWrapRow::UiWrapRow() : right_(region_right()) {}

// The first call never goes beside. Later, if the last item ends at 300, spacing is 8, width is
// 120 and the right edge is 420, then 428 > 420 and the item starts a new line.
bool UiWrapRow::next(float width) {
  bool beside = false;
  if (!first_) {
    float x = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x;
    beside = x + width <= right_;
    if (beside) ImGui::SameLine();
  }
  first_ = false;
  return beside;
}

float UiWrapRow::text_width(GuiContext& gui, std::string_view family, float size, std::string_view text) {
  return ui_font(gui, family, size)->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size()).x;
}

// ---------------------------------------------------------------------------------------------------------------
// Fields and columns
// ---------------------------------------------------------------------------------------------------------------

namespace {
// Called when the text outgrows the buffer. The string is resized to the new length and the
// toolkit is pointed at its storage, which may have moved.
int resize_string(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* text = static_cast<std::string*>(data->UserData);
    text->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = text->data();
  }
  return 0;
}
}  // namespace

UiFieldResponse ui_text_field(std::string_view id, std::string& text, std::string_view hint, float width,
                              ImVec2 padding) {
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, padding);
  // A width of 0 or below becomes -FLT_MIN, which makes the field fill the rest of the row.
  ImGui::SetNextItemWidth(width > 0 ? width : -FLT_MIN);
  std::string label = "##" + std::string(id);
  std::string hint_z(hint);
  ImVec2 at = ImGui::GetCursorScreenPos();
  UiFieldResponse r;
  // Reserving one more than the size guarantees spare room. The size passed counts the terminator
  // after capacity().
  text.reserve(text.size() + 1);
  r.changed = ImGui::InputTextWithHint(label.c_str(), hint_z.c_str(), text.data(), text.capacity() + 1,
                                       ImGuiInputTextFlags_CallbackResize, resize_string, &text);
  ImGui::PopStyleVar();
  r.focused = ImGui::IsItemActive();
  r.deactivated = ImGui::IsItemDeactivated();
  // An empty field is recorded with its hint, which is what it shows.
  ui_record_add({UiKind::Field, text.empty() ? hint_z : text, at, ImGui::GetItemRectMax(), 0, 0});
  return r;
}

bool ui_columns_begin(std::string_view id, int count) {
  std::string label(id);
  // A count below 1 becomes 1. Call ui_columns_end only when this returned true, as BeginTable
  // requires.
  return ImGui::BeginTable(label.c_str(), std::max(1, count), ImGuiTableFlags_SizingStretchSame);
}
void ui_columns_cell() { ImGui::TableNextColumn(); }
void ui_columns_end() { ImGui::EndTable(); }

void ui_space_x(float x) {
  // SameLine(0, 0) on both sides adds no item spacing, so the gap is exactly `x`. The zero-high
  // Dummy does not raise the row.
  ImGui::SameLine(0, 0);
  ImGui::Dummy(ImVec2(x, 0));
  ImGui::SameLine(0, 0);
}
void ui_space_y(float y) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + y); }
