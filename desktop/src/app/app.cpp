// The App record, its start-up from the window options, opening capability pages and applying the answers to
// questions.
#include "app/app.h"

#include <utility>

#include "app/theme.h"
#include "data/text.h"
#include "model/registry.h"
#include "platform/gui.h"
#include "search/search.h"
#include "utf8.h"

// ---------------------------------------------------------------------------------------------------------------
// State and start-up
// ---------------------------------------------------------------------------------------------------------------

App::App(std::shared_ptr<const AppBridge> b, JobSender sender, JobReceiver receiver)
    : job_sender(std::move(sender)), job_receiver(std::move(receiver)), bridge(std::move(b)) {}

// Forwards the frame's work to app_update.
void App::update(GuiContext& gui) { app_update(*this, gui); }

// page holds one of several page kinds; null when it is not a capability page.
CapPage* app_capability_page(App& app) {
  auto* page = std::get_if<std::unique_ptr<CapPage>>(&app.page);
  return page ? page->get() : nullptr;
}

// The first registry entry; requires model_registry to be non-empty.
std::string_view app_installed_model_id() { return model_registry().front().id; }

std::unique_ptr<App> app_create(AppOptions options, GuiContext& gui, std::shared_ptr<const AppBridge> bridge) {
  // Fonts go in before the theme is applied.
  if (bridge->install_fonts) bridge->install_fonts(gui);
  // Anything but exactly "dark" or "light" keeps the style the context shows now (Dear ImGui's own is dark).
  bool dark = options.theme == "dark" ? true : options.theme == "light" ? false : theme_is_dark(gui);
  theme_apply(gui, dark);
  // Ctrl+K and Ctrl+Enter belong to the application, never to the focused widget.
  gui.reserve_shortcut(GuiKey::K);
  gui.reserve_shortcut(GuiKey::Enter);
  // The sender and receiver are moved into the new App, which owns both ends.
  auto [sender, receiver] = job_channel();
  auto app = std::make_unique<App>(std::move(bridge), std::move(sender), std::move(receiver));
  app->dark = dark;
  // The warm-up is a convenience: without its thread the first action makes the one-time builds itself.
  app->bridge->spawn([b = app->bridge] { app_warm_up(*b); });
  // A question takes precedence over an open request when both are given.
  if (options.ask) {
    app->ask_text = std::move(*options.ask);
    app_run_ask(*app, gui);
  } else if (options.open) {
    std::string_view open = *options.open;
    // Split at the first slash: "m/key" gives model "m" and key "key"; no slash makes the whole
    // text the model with an empty key; "m/" also gives an empty key and the overview page. An
    // unknown model leaves the page unchanged.
    std::size_t slash = open.find('/');
    std::string_view model = open.substr(0, slash);
    std::string_view key = slash == std::string_view::npos ? std::string_view() : open.substr(slash + 1);
    if (model == app_installed_model_id()) {
      if (!key.empty())
        app_open_capability(*app, gui, app_installed_model_id(), key, true);
      else
        app->page = PageOverview{app_installed_model_id()};
    }
  }
  return app;
}

// ---------------------------------------------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------------------------------------------

namespace {

const ModelEntry& installed_model() { return model_registry().front(); }

}  // namespace

// Returns without change when the model is not the installed one or the bridge has no form for the
// key; otherwise replaces the current page.
void app_open_capability(App& app, GuiContext& gui, std::string_view model_id, std::string_view key, bool compute) {
  if (model_id != app_installed_model_id()) return;
  std::optional<CapForm> form = app.bridge->capability_form(key);
  if (!form) return;
  auto page = std::make_unique<CapPage>();
  page->key = std::string(key);
  page->cap_data = data_cap(data_model(0), key);
  page->title = page->cap_data ? page->cap_data->name : data_underscores_as_spaces(key);
  // The topic is the first topic whose caps list the key; if none does, topic keeps its default.
  if (const IndexModel* entry = data_index_entry(data_index(), model_id))
    for (const IndexTopic& topic : entry->topics) {
      bool listed = false;
      for (const CapTriple& cap : topic.caps) listed = listed || cap.key == key;
      if (listed) {
        page->topic = topic.name;
        break;
      }
    }
  page->form = std::move(*form);
  page->model = &installed_model();
  page->figures_dark = app.dark;
  // Every opened page gets the next serial number.
  page->serial = ++app.pages_opened;
  app.page = std::move(page);
  app.last_opened = CapRef(app_installed_model_id(), std::string(key));
  // Cleared so a plain open carries no request; app_open_with_request sets it again after opening.
  app.applied_request.reset();
  app.page_changed = true;
  if (compute) app_start_compute(app, gui);
}

// ---------------------------------------------------------------------------------------------------------------
// Asking
// ---------------------------------------------------------------------------------------------------------------

void app_run_ask(App& app, GuiContext& gui) {
  // An empty question returns early and keeps the previous reading or miss.
  std::string question(utf8_trim_space(app.ask_text));
  if (question.empty()) return;
  AskAnswer answer = app.bridge->ask(question);
  // After a non-empty question exactly one of ask_miss and ask_reading is set.
  if (auto* miss = std::get_if<AskMiss>(&answer)) {
    app.ask_reading.reset();
    app.ask_miss = std::move(*miss);
    return;
  }
  auto& reading = std::get<AskReading>(answer);
  app.ask_miss.reset();
  std::string_view model_id = reading.hit.model_id;
  std::string key = reading.hit.key;
  app.ask_reading = std::move(reading);
  app_open_with_request(app, gui, model_id, key);
}

// Without a reading the page opens and computes straight away.
void app_open_with_request(App& app, GuiContext& gui, std::string_view model_id, std::string_view key) {
  if (!app.ask_reading) {
    app_open_capability(app, gui, model_id, key, true);
    return;
  }
  const AskReading reading = *app.ask_reading;
  // own: the page opened is the one the reading pointed at.
  const bool own = reading.hit.model_id == model_id && reading.hit.key == key;
  // Opened without computing; whether to compute is decided below.
  app_open_capability(app, gui, model_id, key, false);
  app.applied_request = CapRef(model_id, std::string(key));
  CapPage* page = app_capability_page(app);
  if (!page) return;
  CapForm& form = page->form;

  // The reading's target is taken only when it names one of the form's inputs.
  if (form.formula_mode && reading.target) {
    for (const FormInput& input : form.inputs)
      if (input.symbol == *reading.target) {
        form.target = *reading.target;
        break;
      }
  }
  auto is_target = [&](const FormInput& input) { return form.target && input.symbol == *form.target; };
  auto read_value = [&](const std::string& symbol) -> const ReadInput* {
    for (const ReadInput& in : reading.inputs)
      if (in.symbol == symbol) return &in;
    return nullptr;
  };

  // Counts the non-target inputs the reading has a value for: a reading with T and p on a form
  // with T, S and p gives 2. With none on another page the reading does not apply, so the form
  // computes as it stands.
  std::size_t shared = 0;
  for (const FormInput& input : form.inputs)
    if (!is_target(input) && read_value(input.symbol)) ++shared;
  if (shared == 0 && !own) {
    app_start_compute(app, gui);
    return;
  }

  // Every non-target input is overwritten: the read value, or cleared when the reading lacks it;
  // the unit is copied only when the hint is neither empty nor "1".
  for (FormInput& input : form.inputs) {
    if (is_target(input)) continue;
    if (const ReadInput* in = read_value(input.symbol)) {
      input.value = in->value;
      if (!input.unit_hint.empty() && input.unit_hint != "1") input.unit = in->unit;
    } else {
      input.value.clear();
    }
  }

  // The first required, non-target input whose trimmed value is empty.
  std::optional<std::string> first_missing;
  for (const FormInput& input : form.inputs)
    if (input.required && !is_target(input) && utf8_trim_space(input.value).empty()) {
      first_missing = input.symbol;
      break;
    }
  const bool complete = !first_missing;

  // Another page computes when complete and otherwise focuses the first gap; the reading's own
  // page computes when answered, or focuses the first input the reading needs, or the first gap.
  if (!own) {
    if (complete)
      app_start_compute(app, gui);
    else
      app.focus_input = first_missing;
  } else if (reading.answered) {
    app_start_compute(app, gui);
  } else if (!reading.needs.empty()) {
    app.focus_input = reading.needs.front();
  } else {
    app.focus_input = first_missing;
  }
}
