// The first two cards of a capability page: the formula card (model and topic, title, typeset formula, purpose,
// the conditions under which it holds) and the inputs card (one cell per input in one to three columns, the
// quantity to find in formula mode, Compute and Reset), and the reset of a form to its worked example.
#include <algorithm>

#include "app/screens.h"
#include "app/widgets.h"
#include "data/data.h"
#include "math/typeset.h"
#include "platform/gui.h"

namespace {

// The Compute button's fill, the same in both themes.
constexpr ImU32 COMPUTE_FILL = IM_COL32(0xe0, 0x30, 0x6f, 0xff);
// The Compute and Reset buttons are this tall at least.
constexpr float COMPUTE_HEIGHT = 30;
// The Compute button's label colour, drawn on COMPUTE_FILL.
constexpr ImU32 WHITE = IM_COL32(0xff, 0xff, 0xff, 0xff);

// An input as its symbol, a dash and its meaning; the target row uses this text both for its
// preview and for each option.
std::string symbol_meaning(const FormInput& in) { return in.symbol + " — " + in.meaning; }

// A combo box over `options` (with "— default —" first for an optional input) that edits `value`.
void app_choice_list(GuiContext&, std::string_view id, const std::vector<std::string>& options, bool required,
                     std::string& value, float width) {
  // An empty value reads as "— choose —" when the input must be given and "— default —" when it
  // may be left out.
  std::string preview = !value.empty() ? value : required ? "— choose —" : "— default —";
  // The "##" prefix hides the label, so the combo shows only its preview while the id still keeps
  // each combo's state apart.
  std::string label = "##" + std::string(id);
  ImGui::SetNextItemWidth(width);
  ImVec2 at = ImGui::GetCursorScreenPos();
  if (ImGui::BeginCombo(label.c_str(), preview.c_str())) {
    // Picking "— default —" clears the value; a value changes only when the pick differs from it,
    // so picking the current entry again leaves it untouched.
    if (!required && ImGui::Selectable("— default —", value.empty()) && !value.empty()) value.clear();
    for (const std::string& option : options)
      if (ImGui::Selectable(option.c_str(), value == option) && value != option) value = option;
    ImGui::EndCombo();
  }
  // Every frame, opened or not, the combo is added to the UI record with its preview text and its
  // rectangle from the cursor to the item's lower-right corner.
  ui_record_add({UiKind::Combo, preview, at, ImGui::GetItemRectMax(), 0, 0});
}

// Each piece is measured into the wrap row before it is drawn: the symbol in the monospace accent
// style, then the meaning in the small weak style.
void app_input_label(GuiContext& gui, const FormInput& in, const UiPalette& palette) {
  const ThemeTextStyle& mono = theme_text_style(TextStyle::Monospace);
  const ThemeTextStyle& small = theme_text_style(TextStyle::Small);
  UiWrapRow row;
  row.next(UiWrapRow::text_width(gui, mono.family, mono.size, in.symbol));
  ui_label(gui, mono.family, mono.size, palette.accent, in.symbol);
  const std::string meaning = app_input_meaning(in);
  row.next(UiWrapRow::text_width(gui, small.family, small.size, meaning));
  ui_label(gui, small.family, small.size, palette.weak, meaning);
}

void app_input_editor(GuiContext& gui, FormInput& in, std::size_t position, const std::optional<std::string>& focus,
                      PageRequests& requests) {
  // A unit hint other than empty or "1" reserves 96 points on the right for the unit field;
  // otherwise the value field takes the whole width.
  float unit_room = in.unit_hint.empty() || in.unit_hint == "1" ? 0.0f : 96.0f;
  // The value field gets what is left less an 8-point gap, never under 60; for example 300
  // available with a unit gives 300 − 96 − 8 = 196.
  float width = std::max(ImGui::GetContentRegionAvail().x - unit_room - 8, 60.0f);
  // Position and symbol together keep two inputs with the same symbol in separate fields.
  std::string id = "value-" + std::to_string(position) + "-" + in.symbol;
  // Enter is read once per frame: a text field that loses focus in a frame with an Enter press
  // asks for a compute.
  const bool enter = gui.count_presses(GuiKey::Enter) > 0;
  // Booleans use the same combo with the fixed options "true" and "false"; `required` still
  // decides whether "— default —" is offered.
  if (in.type == "choice" || in.type == "boolean") {
    static const std::vector<std::string> BOOLEANS = {"true", "false"};
    app_choice_list(gui, id, in.type == "choice" ? in.choices : BOOLEANS, in.required, in.value, width);
  } else {
    std::string_view hint = in.type == "vector"   ? "e.g. 1, 2, 3"
                            : in.type == "matrix" ? "e.g. [[1, 2], [3, 4]]"
                            : in.required         ? ""
                                                  : "leave empty for the default";
    // The focus request is made before the field is drawn, so it lands on this field; choice and
    // boolean inputs never take it.
    if (focus && *focus == in.symbol) ImGui::SetKeyboardFocusHere();
    UiFieldResponse r = ui_text_field(id, in.value, hint, width, ImGui::GetStyle().FramePadding);
    if (r.deactivated && enter) requests.compute = true;
  }
  // Compares with the exact 96 set above, so the unit field appears only when room was reserved,
  // 12 points narrower than that room.
  if (unit_room == 96.0f) {
    ImGui::SameLine();
    UiFieldResponse r = ui_text_field("unit-" + std::to_string(position) + "-" + in.symbol, in.unit, "", unit_room - 12,
                                      ImGui::GetStyle().FramePadding);
    ui_hover_text("Unit (any unit of the same kind, e.g. " + in.unit_hint + ")");
    if (r.deactivated && enter) requests.compute = true;
  }
}

void app_target_row(GuiContext& gui, CapPage& page, const UiPalette& palette) {
  CapForm& form = page.form;
  const ThemeTextStyle& body = theme_text_style(TextStyle::Body);
  ui_label(gui, "bold", body.size, palette.text, "Find");
  ImGui::SameLine();
  // The preview is "symbol — meaning" when the target matches an input's symbol, the raw target
  // text when none matches, and empty when there is no target or it is empty.
  std::string selected;
  if (form.target && !form.target->empty()) {
    selected = *form.target;
    for (const FormInput& in : form.inputs)
      if (in.symbol == *form.target) {
        selected = symbol_meaning(in);
        break;
      }
  }
  // The page key keeps each page's target combo apart.
  std::string id = "##target-" + page.key;
  // At most 460 points wide, with an 8-point gap to the right edge.
  ImGui::SetNextItemWidth(std::min(ImGui::GetContentRegionAvail().x - 8, 460.0f));
  ImVec2 at = ImGui::GetCursorScreenPos();
  if (ImGui::BeginCombo(id.c_str(), selected.c_str())) {
    for (const FormInput& in : form.inputs) {
      bool is_target = form.target && *form.target == in.symbol;
      // Choosing an input makes its symbol the target; the inputs card then gives that input no
      // cell.
      if (ImGui::Selectable(symbol_meaning(in).c_str(), is_target) && !is_target) form.target = in.symbol;
    }
    ImGui::EndCombo();
  }
  ui_record_add({UiKind::Combo, selected, at, ImGui::GetItemRectMax(), 0, 0});
}

// Compute is disabled while the page is busy, Reset never is; both only raise flags in `requests`
// for the caller to act on.
void app_compute_row(GuiContext& gui, bool busy, const UiPalette& palette, PageRequests& requests) {
  const ThemeTextStyle& button = theme_text_style(TextStyle::Button);
  const ThemeTextStyle& small = theme_text_style(TextStyle::Small);
  UiWrapRow row;
  row.next(110);
  if (ui_button(gui, {"Compute", "bold", button.size, WHITE, COMPUTE_FILL, ImVec2(110, COMPUTE_HEIGHT), !busy}))
    requests.compute = true;
  ui_hover_text("Enter");
  row.next(80);
  if (ui_button(gui, {"Reset", button.family, button.size, std::nullopt, std::nullopt, ImVec2(80, COMPUTE_HEIGHT), true}))
    requests.reset = true;
  ui_hover_text("Back to the worked example");
  if (busy) {
    row.next(THEME_INTERACT_SIZE.y);
    ui_spinner(gui, THEME_INTERACT_SIZE.y, palette.accent);
  }
  const char* note = "Runs on this computer, offline.";
  // Beside the buttons the note stands centred on their height.
  if (row.next(UiWrapRow::text_width(gui, small.family, small.size, note)))
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + std::max(0.0f, (COMPUTE_HEIGHT - small.size) / 2));
  ui_label(gui, small.family, small.size, palette.weak, note);
}

}  // namespace

// The badge shows the model's display name from the index, or the raw id when the index has no
// entry; without cap_data the card ends after the title.
void app_formula_card(GuiContext& gui, std::string_view model_id, const CapData* cap_data, std::string_view title,
                      std::string_view topic, const UiPalette& palette) {
  std::string name(model_id);
  if (const IndexModel* entry = data_index_entry(data_index(), model_id)) name = entry->display;
  ui_badge(gui, palette.weak, name + " · " + std::string(topic));
  ui_label(gui, "bold", 24, palette.text, title);
  if (!cap_data) return;
  // The formula frame is drawn when there is equation text or a math tree.
  if (!cap_data->eq.empty() || cap_data->math) {
    ui_space_y(4);
    ui_frame_begin({ImVec2(14, 10), 8, palette.input, 1.0f, palette.border, true});
    typeset_formula_view(gui, *cap_data, palette.text);
    ui_frame_end();
  }
  if (!cap_data->purpose.empty()) {
    ui_space_y(4);
    const ThemeTextStyle& body = theme_text_style(TextStyle::Body);
    ui_label(gui, body.family, body.size, palette.text, cap_data->purpose);
  }
  if (!cap_data->conditions.empty()) {
    ui_space_y(4);
    ui_badge(gui, palette.weak, "Holds when");
    for (std::size_t i = 0; i < cap_data->conditions.size(); ++i) {
      const MathNode* tree = nullptr;
      // A condition is typeset from its tree only when a tree exists at that index (cond_math may
      // be shorter than conditions) and typeset_check on it is false; otherwise the tree stays
      // null and only the plain text is passed.
      if (i < cap_data->cond_math.size() && cap_data->cond_math[i] && !typeset_check(*cap_data->cond_math[i]))
        tree = &*cap_data->cond_math[i];
      typeset_condition_view(gui, palette.text, palette.accent, tree, cap_data->conditions[i]);
    }
  }
}

void app_inputs_card(GuiContext& gui, CapPage& page, const UiPalette& palette, const std::optional<std::string>& focus,
                     PageRequests& requests) {
  CapForm& form = page.form;
  const ThemeTextStyle& small = theme_text_style(TextStyle::Small);
  ui_label(gui, "bold", 17, palette.text, "Compute");
  ui_label(gui, small.family, small.size, palette.weak,
           form.formula_mode
               ? "Choose the quantity to find, fill in the others (any unit of the right kind), then press Compute."
               : "Fill in the inputs (prefilled with a worked example), then press Compute.");
  ui_space_y(6);
  if (form.formula_mode) {
    app_target_row(gui, page, palette);
    ui_space_y(4);
  }
  // Indices into form.inputs of every input except the one whose symbol is the target.
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < form.inputs.size(); ++i)
    if (!(form.target && form.inputs[i].symbol == *form.target)) shown.push_back(i);
  // Shown inputs are laid out in groups of `columns`; for example 5 inputs in 2 columns make rows
  // of 2, 2 and 1.
  int columns = app_input_columns(ImGui::GetContentRegionAvail().x);
  for (std::size_t g = 0; g < shown.size(); g += static_cast<std::size_t>(columns)) {
    // Each group and each input push their own id, keeping the repeated "inputs" columns and the
    // widgets inside them distinct.
    ImGui::PushID(static_cast<int>(g));
    if (ui_columns_begin("inputs", columns)) {
      for (std::size_t j = g; j < std::min(shown.size(), g + columns); ++j) {
        ui_columns_cell();
        FormInput& in = form.inputs[shown[j]];
        ImGui::PushID(static_cast<int>(shown[j]));
        app_input_label(gui, in, palette);
        // The position passed is the input's index in form.inputs, not in `shown`, so its field
        // ids stay the same when the target changes.
        app_input_editor(gui, in, shown[j], focus, requests);
        ImGui::PopID();
      }
      ui_columns_end();
    }
    ImGui::PopID();
    ui_space_y(4);
  }
  ui_space_y(6);
  app_compute_row(gui, page.busy, palette, requests);
}

// Only the form changes: every input gets back its worked-example value and unit and the target
// its default, while the page's result and figures stay as they were.
void app_reset_form(CapForm& form) {
  for (FormInput& in : form.inputs) {
    in.value = in.example_value;
    in.unit = in.example_unit;
  }
  form.target = form.default_target;
}
