// The result cards: the outcome card (title by outcome, one framed row per computed value, the method line, the
// assumptions and the timing, or the engine's message) and the explanation card.

#include "app/screens.h"
#include "app/widgets.h"
#include "compute/compute.h"
#include "platform/gui.h"

namespace {

void app_copy_digits(const ResultRow& row) {
  ImVec2 at = ImGui::GetCursorScreenPos();
  // The clipboard gets the exact value with its unit, not the possibly shortened value shown on
  // screen.
  if (ImGui::SmallButton("Copy")) ImGui::SetClipboardText(app_copy_text(row).c_str());
  ui_record_add({UiKind::Button, "Copy", at, ImGui::GetItemRectMax(), 0, 0});
  ui_hover_text("Copy every digit");
}

void app_result_row(GuiContext& gui, const ResultRow& row, const UiPalette& palette) {
  const ThemeTextStyle& mono = theme_text_style(TextStyle::Monospace);
  const ThemeTextStyle& small = theme_text_style(TextStyle::Small);
  std::vector<UiSection> line = {{row.symbol, mono.family, 17, palette.accent},
                                 {" = ", mono.family, 17, palette.weak},
                                 {app_shown_value(row.shown), "bold", 19, palette.text}};
  if (!row.unit.empty()) line.push_back({" " + row.unit, GUI_PROPORTIONAL, 16, palette.text});
  // The Copy button stands at the right end; the value line wraps before it.
  float copy_width = ImGui::CalcTextSize("Copy").x + 2 * ImGui::GetStyle().FramePadding.x;
  float right = ImGui::GetContentRegionMaxAbs().x;
  ImVec2 start = ImGui::GetCursorScreenPos();
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  float saved_work = window->WorkRect.Max.x, saved_content = window->ContentRegionRect.Max.x;
  // The right edge is pulled in by the button and one item spacing, so the value line wraps short
  // of the button. Both edges are restored right after the group.
  window->WorkRect.Max.x = window->ContentRegionRect.Max.x = right - copy_width - ImGui::GetStyle().ItemSpacing.x;
  ImGui::BeginGroup();
  ui_rich_label(gui, line);
  ImGui::EndGroup();
  // Hovering the value shows the exact value in full, which the shown text may have cut with an
  // ellipsis.
  ui_hover_text(row.exact);
  window->WorkRect.Max.x = saved_work;
  window->ContentRegionRect.Max.x = saved_content;
  ImVec2 after = ImGui::GetCursorScreenPos();
  // The button goes at the right edge, level with the first line of the value.
  ImGui::SetCursorScreenPos(ImVec2(right - copy_width, start.y));
  app_copy_digits(row);
  // The cursor continues below whichever ends lower, the value's lines or the button.
  ImGui::SetCursorScreenPos(ImVec2(after.x, std::max(after.y, ImGui::GetCursorScreenPos().y)));
  if (!row.meaning.empty()) ui_label(gui, small.family, small.size, palette.weak, row.meaning);
}

}  // namespace

void app_outcome_card(GuiContext& gui, const ComputeResult& result, const UiPalette& palette) {
  const ThemeTextStyle& small = theme_text_style(TextStyle::Small);
  const ThemeTextStyle& body = theme_text_style(TextStyle::Body);
  ui_label(gui, "bold", 17, result.solved ? palette.good : palette.bad, app_outcome_title(result.outcome));
  // An unsolved result shows only its title and the engine's message, without rows, assumptions or
  // timing.
  if (!result.solved) {
    ui_label(gui, body.family, body.size, palette.text, result.message);
    return;
  }
  for (std::size_t i = 0; i < result.rows.size(); ++i) {
    // Each row gets its own ID scope, so each row's "Copy" button has a distinct identity.
    ImGui::PushID(static_cast<int>(i));
    ui_frame_begin({ImVec2(12, 8), 8, palette.input, 0, 0, true});
    app_result_row(gui, result.rows[i], palette);
    ui_frame_end();
    ImGui::PopID();
    ui_space_y(2);
  }
  if (!result.heading.empty()) ui_label(gui, small.family, small.size, palette.weak, result.heading);
  if (!result.assumptions.empty()) {
    std::string joined;
    // The assumptions are joined with "; " into one line, for example "Assumes: a; b".
    for (std::size_t i = 0; i < result.assumptions.size(); ++i) joined += (i ? "; " : "") + result.assumptions[i];
    ui_label(gui, small.family, small.size, palette.weak, "Assumes: " + joined);
  }
  ui_label(gui, small.family, small.size, palette.weak,
           "Computed in " + app_elapsed_text(result.elapsed_ms) + " on this computer.");
}

void app_explanation_card(GuiContext& gui, std::string_view explanation, const UiPalette& palette) {
  const ThemeTextStyle& body = theme_text_style(TextStyle::Body);
  ui_label(gui, "bold", 17, palette.text, "What this means");
  ui_label(gui, body.family, body.size, palette.text, explanation);
}
