// The screens: the layout arithmetic and texts as tables, then headless frames whose frame record shows what the
// top bar, the side panel and the page view drew and what they did. The data bridge is a fake; the catalog and the
// search are the program's own, and so are the question reader and the forms that the hint and the input texts
// are held against.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <variant>

#include "app/app.h"
#include "app/entry.h"
#include "app/screens.h"
#include "app/widgets.h"
#include "data/form.h"
#include "model/registry.h"
#include "search/search.h"

namespace {

// ---------------------------------------------------------------------------------------------------------------
// Layout arithmetic and texts
// ---------------------------------------------------------------------------------------------------------------

TEST(ScreensLayout, Widths) {
  struct Case {
    float available;
    float ask, page_w, page_margin;
    int inputs, overview, figures;
  };
  const Case cases[] = {
      {1000, 740, 986, 7, 3, 2, 2},   {1500, 1240, 1180, 160, 3, 3, 2}, {990, 730, 976, 7, 3, 2, 2},
      {700, 440, 686, 7, 2, 1, 1},    {659, 399, 645, 7, 1, 1, 1},      {100, 90, 86, 7, 1, 1, 1},
      {0, 90, -14, 7, 1, 1, 1},       {1180, 920, 1166, 7, 3, 3, 2},    {720, 460, 706, 7, 2, 2, 1},
      {719, 459, 705, 7, 2, 1, 1},    {899, 639, 885, 7, 2, 2, 1},      {900, 640, 886, 7, 2, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.available);
    EXPECT_EQ(app_ask_box_width(c.available), c.ask);
    PageColumn column = app_page_column_for(c.available);
    EXPECT_EQ(column.width, c.page_w);
    EXPECT_EQ(column.margin, c.page_margin);
    EXPECT_EQ(app_input_columns(c.available), c.inputs);
    EXPECT_EQ(app_overview_columns(c.available), c.overview);
    EXPECT_EQ(app_figure_columns(c.available), c.figures);
  }
  EXPECT_EQ(app_input_columns(-5), 1);
  EXPECT_EQ(app_overview_columns(NAN), 1);
  EXPECT_EQ(app_overview_columns(-400), 1);
  EXPECT_GE(app_ask_box_width(-1e6f), 90);
}

TEST(ScreensLayout, FigureSize) {
  struct Case {
    float w, h, available, shown_w, shown_h;
  };
  const Case cases[] = {{1040, 680, 1000, 832, 544}, {1040, 680, 500, 500, 500.0f * 680 / 1040}, {100, 50, 1000, 80, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.available);
    ImVec2 s = app_figure_size(c.w, c.h, c.available);
    EXPECT_FLOAT_EQ(s.x, c.shown_w);
    EXPECT_FLOAT_EQ(s.y, c.shown_h);
  }
  EXPECT_NEAR(app_figure_size(1040, 680, 500).y, 326.9f, 0.05f);
}

TEST(ScreensTexts, ElapsedAndThousands) {
  struct Elapsed {
    double ms;
    std::string text;
  };
  const Elapsed elapsed[] = {{0.5, "0.50 ms"},    {0.42, "0.42 ms"},   {12.34, "12.3 ms"}, {99.96, "100.0 ms"},
                             {250.4, "250 ms"},   {NAN, "nan ms"},     {-NAN, "nan ms"},   {1, "1.0 ms"},
                             {100, "100 ms"}};
  for (const Elapsed& e : elapsed) {
    SCOPED_TRACE(e.text);
    EXPECT_EQ(app_elapsed_text(e.ms), e.text);
  }
  struct Count {
    std::uint64_t n;
    std::string text;
  };
  const Count counts[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {3438, "3,438"}, {1000000, "1,000,000"}};
  for (const Count& c : counts) EXPECT_EQ(app_thousands(c.n), c.text);
}

TEST(ScreensTexts, ShownValueCopyAndTitles) {
  std::string exact(1500, '7');
  EXPECT_EQ(app_shown_value(exact), exact);
  EXPECT_EQ(app_shown_value(exact + "8"), exact + " …");
  // Characters, not bytes: 1501 two-byte characters are cut after the 1500th.
  std::string wide;
  for (int i = 0; i < 1501; ++i) wide += "é";
  EXPECT_EQ(app_shown_value(wide), wide.substr(0, 3000) + " …");

  ResultRow row{"HI", "heat index", "305", "305.123456", "K"};
  EXPECT_EQ(app_copy_text(row), "305.123456 K");
  row.unit.clear();
  EXPECT_EQ(app_copy_text(row), "305.123456");

  struct Title {
    std::string code, title;
  };
  const Title titles[] = {{"SOLVED", "Answer"},
                          {"AMBIGUOUS", "More than one reading"},
                          {"NO_SOLUTION", "No admissible answer"},
                          {"OUT_OF_SCOPE", "Outside this model"},
                          {"MISSING_INPUT", "A value is missing"},
                          {"INVALID_INPUT", "An input cannot be used"},
                          {"UNRECOGNIZED_FORMAT", "Not understood"},
                          {"NEEDS_INPUT", "Not computed"},
                          {"INTERNAL_ERROR", "Not computed"},
                          {"solved", "Not computed"},
                          {"", "Not computed"}};
  for (const Title& t : titles) EXPECT_EQ(app_outcome_title(t.code), t.title) << t.code;
}

TEST(ScreensTexts, CatalogLine) {
  // The program keeps only the installed model: the one-model line with its sentence.
  EXPECT_EQ(app_catalog_line(data_index()),
            "85 capabilities in 20 topics (model version 1.0.3). " + std::string(APP_ONE_MODEL_SENTENCE));
  // The several-entry form, on a fixture list.
  IndexModel a{"a", "A", "f", "s", "1", {{"t", std::vector<CapTriple>(3000, {"k", "n", "formula"})}}};
  IndexModel b{"b", "B", "f", "s", "1", {{"t", std::vector<CapTriple>(438, {"k", "n", "formula"})}}};
  std::vector<IndexModel> two = {a, b};
  EXPECT_EQ(app_catalog_line(two), "2 models, 3,438 capabilities.");
  EXPECT_EQ(app_catalog_line({}), "0 models, 0 capabilities.");
  // No invented address: only the reserved example domain.
  EXPECT_NE(std::string(APP_CONTACT_LINE).find("example.com"), std::string::npos);
}

TEST(ScreensTexts, ReadInputsLine) {
  EXPECT_EQ(app_read_inputs_line({{"T", "32", "°C"}, {"RH", "70", "%"}}),
            "Read from the question: T = 32 °C, RH = 70 %.");
  EXPECT_EQ(app_read_inputs_line({{"x", "5", ""}}), "Read from the question: x = 5.");
}

// The hint suggests a question of the installed model: asked through the program's question reader on its own
// model, it is read as the heat index and solved.
TEST(ScreensTexts, TheAskHintsQuestionIsSolved) {
  constexpr std::string_view LEAD = "Ask in words, e.g. ";
  ASSERT_TRUE(APP_ASK_HINT.starts_with(LEAD));
  const std::string_view question = APP_ASK_HINT.substr(LEAD.size());
  const AskAnswer answer = search_ask(question);
  const AskReading* reading = std::get_if<AskReading>(&answer);
  ASSERT_NE(reading, nullptr) << std::get<AskMiss>(answer).message;
  EXPECT_EQ(reading->hit.key, "heat_index");
  EXPECT_EQ(reading->outcome, "SOLVED");
  EXPECT_TRUE(reading->answered);
}

TEST(ScreensTexts, InputMeaningSaysOptionalOnce) {
  struct Case {
    std::string meaning;
    bool required;
    std::string shown;
  };
  const Case cases[] = {
      {"channel width", false, "channel width (optional)"},
      {"channel width", true, "channel width"},
      {"normal crustal thickness (optional)", false, "normal crustal thickness (optional)"},
      {"climate sensitivity parameter (K per W/m^2, optional)", false,
       "climate sensitivity parameter (K per W/m^2, optional)"},
      {"Optional offset", false, "Optional offset"},
      // A longer word is not the word "optional".
      {"optionally scaled width", false, "optionally scaled width (optional)"},
      {"nonoptional width", false, "nonoptional width (optional)"},
      {"", false, " (optional)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meaning);
    FormInput in;
    in.meaning = c.meaning;
    in.required = c.required;
    EXPECT_EQ(app_input_meaning(in), c.shown);
  }
}

// Every input of the program's own model: an optional one says "optional" exactly once, a required one never.
TEST(ScreensTexts, EveryOptionalInputOfTheModelSaysOptionalOnce) {
  auto count = [](std::string_view text) {
    std::size_t n = 0;
    for (std::size_t at = text.find("optional"); at != std::string_view::npos; at = text.find("optional", at + 1)) ++n;
    return n;
  };
  std::size_t optional = 0;
  for (const Procedure& p : shared_model().procedures) {
    const std::optional<CapForm> form = data_capability_form(p.key);
    ASSERT_TRUE(form) << p.key;
    for (const FormInput& in : form->inputs) {
      SCOPED_TRACE(p.key + " " + in.symbol);
      const std::string shown = app_input_meaning(in);
      EXPECT_EQ(count(shown), in.required ? 0u : 1u) << shown;
      optional += in.required ? 0 : 1;
    }
  }
  EXPECT_GT(optional, 0u);
}

TEST(ScreensTexts, ResetFormToTheWorkedExample) {
  CapForm form;
  FormInput in;
  in.symbol = "v";
  in.value = "9";
  in.unit = "km/h";
  in.example_value = "3";
  in.example_unit = "m/s";
  form.inputs = {in};
  form.target = "x";
  form.default_target = "v";
  app_reset_form(form);
  EXPECT_EQ(form.inputs[0].value, "3");
  EXPECT_EQ(form.inputs[0].unit, "m/s");
  EXPECT_EQ(form.target, "v");
  form.default_target.reset();
  app_reset_form(form);
  EXPECT_FALSE(form.target);
}

// ---------------------------------------------------------------------------------------------------------------
// Headless frames
// ---------------------------------------------------------------------------------------------------------------

FormInput input(std::string symbol, std::string value, std::string unit, std::string hint, bool required = true,
                std::string type = "number") {
  FormInput in;
  in.symbol = std::move(symbol);
  in.meaning = "meaning of " + in.symbol;
  in.value = in.example_value = std::move(value);
  in.unit = in.example_unit = std::move(unit);
  in.unit_hint = std::move(hint);
  in.required = required;
  in.type = std::move(type);
  return in;
}

Hit hit(std::string key, std::string name) {
  Hit h;
  h.key = std::move(key);
  h.name = std::move(name);
  h.model_display = "Halvorn";
  h.model_id = app_installed_model_id();
  return h;
}

struct Fake {
  std::map<std::string, CapForm, std::less<>> forms;
  std::function<AskAnswer(std::string_view)> ask = [](std::string_view) { return AskMiss{"no reading", {}}; };
  std::deque<std::function<void()>> jobs;
  int solves = 0;

  Fake() {
    CapForm heat;
    heat.key = "heat_index";
    heat.inputs = {input("T", "305.15", "K", "K"), input("RH", "0.7", "", "1"),
                   input("mode", "", "", "", false, "choice"), input("flag", "", "", "", true, "boolean"),
                   input("v", "", "", "", false, "vector")};
    heat.inputs[2].choices = {"a", "b"};
    forms["heat_index"] = heat;
    CapForm dew;
    dew.key = "dew_point";
    dew.inputs = {input("T", "300", "K", "K")};
    forms["dew_point"] = dew;
  }
  std::shared_ptr<const AppBridge> bridge() {
    auto b = std::make_shared<AppBridge>();
    b->capability_form = [this](std::string_view key) -> std::optional<CapForm> {
      auto it = forms.find(key);
      if (it != forms.end()) return it->second;
      CapForm any;  // every other capability of the catalog: one input
      any.key = std::string(key);
      any.inputs = {input("x", "1", "", "")};
      return any;
    };
    b->solve = [this](const ModelEntry&, const CapForm&) {
      ++solves;
      ComputeResult r;
      r.outcome = "SOLVED";
      r.solved = true;
      r.rows = {{"HI", "heat index", "310.2", "310.2345", "K"}};
      r.elapsed_ms = 0.5;
      return ComputeAnswer{r, "request"};
    };
    b->figures = [](const Model& (*)(), std::string_view, bool, float) { return std::vector<DesktopFigure>{}; };
    b->render_figure = [](std::string_view, bool, float) -> std::optional<FigureImage> { return std::nullopt; };
    b->ask = [this](std::string_view q) { return ask(q); };
    b->warm_up = [] {};
    b->install_fonts = [](GuiContext&) {};
    b->spawn = [this](std::function<void()> body) {
      jobs.push_back(std::move(body));
      return true;
    };
    return b;
  }
  void run_jobs() {
    while (!jobs.empty()) {
      auto body = std::move(jobs.front());
      jobs.pop_front();
      body();
    }
  }
};

struct Window {
  Fake fake;
  std::unique_ptr<GuiContext> gui;
  std::unique_ptr<App> app;

  explicit Window(std::function<void(Fake&)> prepare = nullptr, ImVec2 display = ImVec2(1320, 860))
      : gui(GuiContext::create_headless(display)) {
    if (prepare) prepare(fake);
    app = app_create({}, *gui, fake.bridge());
    fake.run_jobs();
  }
  // One frame, recorded.
  void frame() {
    ui_record_start();
    gui->run_frame([&] { app_update(*app, *gui); });
    ui_record_stop();
  }
  void open(std::string_view key) {
    gui->run_frame([&] { app_open_capability(*app, *gui, app_installed_model_id(), key, true); });
    fake.run_jobs();
  }
  void ask(std::string question) {
    app->ask_text = std::move(question);
    gui->run_frame([&] { app_run_ask(*app, *gui); });
    fake.run_jobs();
  }
  bool shows(std::string_view text, UiKind kind = UiKind::Label) { return ui_recorded(kind, text); }
  CapPage* page() { return app_capability_page(*app); }

  // The item the last recorded frame drew with `text`; the test fails without one.
  UiItem item(std::string_view text, UiKind kind = UiKind::Label) {
    for (const UiItem& i : ui_record())
      if (i.kind == kind && i.text == text) return i;
    ADD_FAILURE() << "not drawn: " << text;
    return {};
  }
  // A click of the mouse's left button at the middle of a rectangle, as the window system delivers it: the pointer
  // arrives, the button goes down in one frame and up in the next; every frame is recorded.
  void click(const UiItem& target) {
    ImGui::SetCurrentContext(gui->imgui());
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2((target.min.x + target.max.x) * 0.5f, (target.min.y + target.max.y) * 0.5f);
    frame();
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
  }
  void mouse_away() {
    ImGui::SetCurrentContext(gui->imgui());
    ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
  }
  // Characters typed into the focused field; they reach it in the next frame.
  void type(const char* text) {
    ImGui::SetCurrentContext(gui->imgui());
    ImGui::GetIO().AddInputCharactersUTF8(text);
  }
};

// The toolkit's window whose name holds `part` (child windows are named after their parents).
ImGuiWindow* window_named(std::string_view part) {
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (std::string_view(w->Name).find(part) != std::string_view::npos) return w;
  return nullptr;
}

AskReading heat_reading() {
  AskReading r;
  r.hit = hit("heat_index", "Heat index (NWS)");
  r.inputs = {{"T", "32", "°C"}, {"RH", "70", "%"}};
  r.alternatives = {hit("dew_point", "Dew point")};
  r.outcome = "SOLVED";
  r.answered = true;
  r.message = "read fine";
  return r;
}

TEST(ScreensFrames, AskCardOnTheReadingsOwnPage) {
  Window w([](Fake& f) { f.ask = [](std::string_view) { return heat_reading(); }; });
  w.ask("  heat index at 32 °C and 70 %  ");
  ASSERT_NE(w.page(), nullptr);
  w.frame();
  w.frame();
  EXPECT_TRUE(w.shows("Read as:"));
  EXPECT_TRUE(w.shows(w.page()->title));
  EXPECT_TRUE(w.shows("Your question: heat index at 32 °C and 70 %"));
  EXPECT_TRUE(w.shows("Read from the question: T = 32 °C, RH = 70 %."));
  EXPECT_TRUE(w.shows("Or read as:"));
  EXPECT_TRUE(w.shows("Dew point", UiKind::Link));
  EXPECT_FALSE(w.shows("(your choice)"));
  EXPECT_FALSE(w.shows("read fine"));
  // The question's line is sheared, not set in another face.
  for (const UiItem& item : ui_record())
    if (item.text.starts_with("Your question:")) {
      EXPECT_TRUE(item.italic);
    }
  // The outcome card of the worked example's result.
  EXPECT_TRUE(w.shows("Answer"));
  EXPECT_TRUE(w.shows("Computed in 0.50 ms on this computer."));
  EXPECT_TRUE(w.shows("HI = 310.2 K"));
  EXPECT_TRUE(w.shows("No figure is drawn for these inputs."));
}

TEST(ScreensFrames, AskCardOnAnAlternativesPage) {
  Window w([](Fake& f) { f.ask = [](std::string_view) { return heat_reading(); }; });
  w.ask("heat index");
  w.gui->run_frame([&] { app_open_with_request(*w.app, *w.gui, app_installed_model_id(), "dew_point"); });
  w.fake.run_jobs();
  ASSERT_EQ(w.page()->key, "dew_point");
  w.frame();
  EXPECT_TRUE(w.shows("(your choice)"));
  EXPECT_FALSE(w.shows("Read from the question: T = 32 °C, RH = 70 %."));
  EXPECT_TRUE(w.shows("Heat index (NWS)", UiKind::Link));
}

TEST(ScreensFrames, NoReadingCard) {
  struct Case {
    std::vector<Hit> hits;
    bool row;
  };
  const Case cases[] = {{{}, false}, {{hit("heat_index", "Heat index (NWS)")}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Window w([&](Fake& f) { f.ask = [&](std::string_view) { return AskMiss{"Nothing read.", c.hits}; }; });
    w.ask(" what? ");
    w.frame();
    EXPECT_TRUE(w.shows("Not read"));
    EXPECT_TRUE(w.shows("Your question: what?"));
    EXPECT_TRUE(w.shows("Nothing read."));
    EXPECT_EQ(w.shows("Closest capabilities:"), c.row);
    EXPECT_EQ(w.shows("Heat index (NWS) (Halvorn)", UiKind::Link), c.row);
  }
}

TEST(ScreensFrames, InputHintsAndComboPreviews) {
  Window w;
  w.open("heat_index");
  w.frame();
  EXPECT_TRUE(w.shows("— default —", UiKind::Combo));
  EXPECT_TRUE(w.shows("— choose —", UiKind::Combo));
  EXPECT_TRUE(w.shows("e.g. 1, 2, 3", UiKind::Field));
  EXPECT_TRUE(w.shows("305.15", UiKind::Field));
  EXPECT_TRUE(w.shows("meaning of v (optional)"));
  // The Compute button: white on #e0306f, at least 110 x 30, enabled while the page is idle.
  bool found = false;
  for (const UiItem& item : ui_record())
    if (item.kind == UiKind::Button && item.text == "Compute") {
      found = true;
      EXPECT_EQ(item.colour, IM_COL32(0xe0, 0x30, 0x6f, 0xff));
      EXPECT_GE(item.max.x - item.min.x, 110);
      EXPECT_GE(item.max.y - item.min.y, 30);
      EXPECT_TRUE(item.enabled);
    }
  EXPECT_TRUE(found);
}

TEST(ScreensFrames, AnInputThatSaysOptionalShowsItOnce) {
  Window w([](Fake& f) { f.forms["heat_index"].inputs[4].meaning = "distance travelled (optional)"; });
  w.open("heat_index");
  w.frame();
  EXPECT_TRUE(w.shows("distance travelled (optional)"));
  EXPECT_FALSE(w.shows("distance travelled (optional) (optional)"));
}

TEST(ScreensFrames, BusyPageGreysComputeAndTurnsTheSpinner) {
  Window w;
  w.open("heat_index");
  w.gui->run_frame([&] { app_start_compute(*w.app, *w.gui); });
  ASSERT_TRUE(w.page()->busy);
  w.frame();
  EXPECT_TRUE(w.shows("spinner", UiKind::Image));
  for (const UiItem& item : ui_record())
    if (item.kind == UiKind::Button && item.text == "Compute") {
      EXPECT_FALSE(item.enabled);
    }
}

TEST(ScreensFrames, SearchKeysEscapeAndEnter) {
  Window w;
  w.frame();  // the panels' windows have appeared (a window appearing takes the focus)
  w.app->search_text = "temperature";
  w.app->focus_search = true;
  w.frame();
  w.frame();
  std::vector<Hit> hits = search_capabilities("temperature", 60);
  ASSERT_GT(hits.size(), 2u);
  EXPECT_EQ(w.app->selected_hit, 0u);
  // Up on the first hit changes nothing; Down moves one row per frame.
  w.gui->input_key(GuiKey::Up, {}, GuiKeyAction::Press);
  w.frame();
  EXPECT_EQ(w.app->selected_hit, 0u);
  for (int i = 0; i < 2; ++i) {
    w.gui->input_key(GuiKey::Down, {}, GuiKeyAction::Press);
    w.frame();
  }
  EXPECT_EQ(w.app->selected_hit, 2u);
  w.gui->input_key(GuiKey::Up, {}, GuiKeyAction::Press);
  w.frame();
  EXPECT_EQ(w.app->selected_hit, 1u);
  // Enter opens the highlighted hit and computes it.
  w.gui->input_key(GuiKey::Enter, {}, GuiKeyAction::Press);
  w.frame();
  ASSERT_NE(w.page(), nullptr);
  EXPECT_EQ(w.page()->key, hits[1].key);
  EXPECT_TRUE(w.page()->busy);
  // Escape in the focused field empties it; the tree shows in the same frame.
  w.app->focus_search = true;
  w.frame();
  w.frame();
  w.gui->input_key(GuiKey::Escape, {}, GuiKeyAction::Press);
  w.frame();
  EXPECT_EQ(w.app->search_text, "");
  EXPECT_TRUE(w.shows("Overview · 85 capabilities", UiKind::Link));
}

TEST(ScreensFrames, SearchDownStopsAtTheLastHit) {
  Window w;
  w.frame();  // the panels' windows have appeared (a window appearing takes the focus)
  w.app->search_text = "heat index nws";
  w.app->focus_search = true;
  w.frame();
  w.frame();
  std::size_t n = search_capabilities(w.app->search_text, 60).size();
  ASSERT_GT(n, 0u);
  for (std::size_t i = 0; i < n + 3; ++i) {
    w.gui->input_key(GuiKey::Down, {}, GuiKeyAction::Press);
    w.frame();
  }
  EXPECT_EQ(w.app->selected_hit, n - 1);
}

TEST(ScreensFrames, RevealAfterTheHitListAndOverviewHeader) {
  Window w;
  w.frame();
  EXPECT_TRUE(w.shows("85 capabilities in 20 topics · version 1.0.3"));
  w.app->search_text = "heat";
  w.open("heat_index");
  w.frame();  // the hit list leaves the reveal request alone
  EXPECT_TRUE(w.app->last_opened);
  w.app->search_text.clear();
  w.frame();
  EXPECT_FALSE(w.app->last_opened);
  // The topic was forced open: its capability shows selected.
  bool selected = false;
  for (const UiItem& item : ui_record())
    if (item.kind == UiKind::Link && item.text == "Heat index (NWS)" && item.size == 13.5f) selected = item.selected;
  EXPECT_TRUE(selected);
}

TEST(ScreensFrames, TwoThemeSwitchesStartOneJob) {
  Window w;
  w.open("heat_index");
  CapPage* page = w.page();
  DesktopFigure f;
  f.slug = "a";
  f.image = std::make_shared<const FigureImage>(FigureImage{2, 1, std::vector<std::uint8_t>(8, 200)});
  page->figures = app_upload_figures(*w.gui, {f});
  page->figures_dark = w.app->dark;
  std::size_t before = w.fake.jobs.size();
  w.gui->run_frame([&] {
    app_switch_theme(*w.app, *w.gui);
    app_switch_theme(*w.app, *w.gui);
  });
  EXPECT_EQ(w.fake.jobs.size(), before + 1);
}

TEST(ScreensFrames, AboutContent) {
  Window w;
  w.app->about_open = true;
  for (int i = 0; i < 3; ++i) w.frame();
  EXPECT_TRUE(w.shows("Version " + std::string(APP_VERSION)));
  EXPECT_TRUE(w.shows(app_catalog_line(data_index())));
  EXPECT_TRUE(w.shows("Everything is computed on this computer. The app makes no network connection."));
  EXPECT_TRUE(w.shows(APP_CONTACT_LINE));
  EXPECT_TRUE(w.shows(APP_RIGHTS_LINE));
  EXPECT_FALSE(w.shows("39 models, 3,438 capabilities."));
}

TEST(ScreensFrames, ThemeButtonTexts) {
  Window w;
  w.frame();
  EXPECT_EQ(w.shows("☀ Light", UiKind::Button), w.app->dark);
  EXPECT_EQ(w.shows("☾ Dark", UiKind::Button), !w.app->dark);
  EXPECT_TRUE(w.shows("QORVEN", UiKind::Button));
  // A blank ask box greys the Ask button.
  w.app->ask_text = "   ";
  w.frame();
  for (const UiItem& item : ui_record())
    if (item.kind == UiKind::Button && item.text == "Ask") {
      EXPECT_FALSE(item.enabled);
    }
}

}  // namespace

namespace {
TEST(ScreensFrames, TopHeightSettles) {
  Window w;
  std::vector<float> heights;
  for (int i = 0; i < 6; ++i) {
    w.frame();
    heights.push_back(w.app->top_height);
  }
  for (float h : heights) EXPECT_EQ(h, heights.back());
}
}  // namespace

namespace {

// ---------------------------------------------------------------------------------------------------------------
// Clicks, the requests of a frame and the scroll position
// ---------------------------------------------------------------------------------------------------------------

TEST(ScreensClicks, ComputeAndResetStartOneComputeEach) {
  Window w;
  w.open("heat_index");
  w.frame();
  const std::uint64_t counter = w.app->request_counter;
  const std::size_t jobs = w.fake.jobs.size();
  w.click(w.item("Compute", UiKind::Button));
  EXPECT_EQ(w.app->request_counter, counter + 1);
  EXPECT_EQ(w.fake.jobs.size(), jobs + 1);
  w.fake.run_jobs();
  w.frame();
  // Reset after an edit: the worked example again, and one compute.
  w.page()->form.inputs[0].value = "280";
  w.page()->form.inputs[0].unit = "°F";
  w.click(w.item("Reset", UiKind::Button));
  EXPECT_EQ(w.page()->form.inputs[0].value, "305.15");
  EXPECT_EQ(w.page()->form.inputs[0].unit, "K");
  EXPECT_EQ(w.app->request_counter, counter + 2);
  EXPECT_EQ(w.fake.jobs.size(), 1u);
}

TEST(ScreensClicks, ComputeAndResetInOneFrameStartOneCompute) {
  // The toolkit has one pointer and one active widget, so its two buttons answer clicks in different frames; both
  // requests of one frame (a click and a reset, or Enter in a field and a click) meet in the page view's last step.
  struct Case {
    bool compute, reset;
    std::uint64_t computes;
  };
  const Case cases[] = {{true, true, 1}, {true, false, 1}, {false, true, 1}, {false, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.compute << c.reset);
    Window w;
    w.open("heat_index");
    w.fake.run_jobs();
    w.page()->form.inputs[0].value = "1";
    const std::uint64_t counter = w.app->request_counter;
    PageRequests requests;
    requests.compute = c.compute;
    requests.reset = c.reset;
    w.gui->run_frame([&] { app_carry_out_requests(*w.app, *w.gui, *w.page(), requests); });
    EXPECT_EQ(w.app->request_counter, counter + c.computes);
    EXPECT_EQ(w.fake.jobs.size(), c.computes);
    EXPECT_EQ(w.page()->form.inputs[0].value, c.reset ? "305.15" : "1");
  }
}

TEST(ScreensClicks, EnterInAValueFieldAndAClickOnResetInTheNextFrameStartTwo) {
  // Enter in the field gives up its focus and asks for a compute; the click that follows is a reset of its own.
  Window w;
  w.open("heat_index");
  w.fake.run_jobs();
  w.app->focus_input = "T";
  for (int i = 0; i < 3; ++i) w.frame();
  ASSERT_TRUE(w.gui->widget_has_focus());
  const std::uint64_t counter = w.app->request_counter;
  w.gui->input_key(GuiKey::Enter, {}, GuiKeyAction::Press);
  w.gui->input_key(GuiKey::Enter, {}, GuiKeyAction::Release);
  w.frame();
  EXPECT_EQ(w.app->request_counter, counter + 1);
  w.frame();
  w.click(w.item("Reset", UiKind::Button));
  EXPECT_EQ(w.app->request_counter, counter + 2);
}

TEST(ScreensClicks, TheOverviewLinkScrollsToTheTop) {
  // A short window, so the capability page scrolls.
  Window w(nullptr, ImVec2(1320, 420));
  w.open("heat_index");
  w.fake.run_jobs();
  w.frame();
  ImGui::SetCurrentContext(w.gui->imgui());
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(900, 300);
  w.frame();
  io.MouseWheel = -30;
  w.frame();
  w.frame();
  ImGuiWindow* area = window_named("##page-scroll");
  ASSERT_NE(area, nullptr);
  const float scrolled = area->Scroll.y;
  ASSERT_GT(scrolled, 0);
  // A frame without a change of page keeps the position.
  w.frame();
  EXPECT_EQ(area->Scroll.y, scrolled);
  // The click's last frame opens the overview and shows it from its top at once.
  w.click(w.item("Overview · 85 capabilities", UiKind::Link));
  EXPECT_TRUE(std::holds_alternative<PageOverview>(w.app->page));
  EXPECT_FALSE(w.app->page_changed);
  EXPECT_EQ(window_named("##page-scroll")->Scroll.y, 0);
  EXPECT_TRUE(w.shows("85 capabilities in 20 topics · version 1.0.3"));
  w.mouse_away();
}

TEST(ScreensClicks, TwoClicksOnTheThemeButtonStartOneFigureJob) {
  Window w;
  w.open("heat_index");
  w.fake.run_jobs();
  w.frame();  // the worked example's result, without figures
  DesktopFigure f;
  f.slug = "a";
  f.image = std::make_shared<const FigureImage>(FigureImage{2, 1, std::vector<std::uint8_t>(8, 200)});
  w.page()->figures = app_upload_figures(*w.gui, {f});
  w.page()->figures_dark = w.app->dark;
  const bool dark = w.app->dark;
  w.frame();
  w.click(w.item(dark ? "☀ Light" : "☾ Dark", UiKind::Button));
  EXPECT_EQ(w.app->dark, !dark);
  EXPECT_EQ(w.fake.jobs.size(), 1u);
  w.frame();  // the button names the other theme now
  w.click(w.item(dark ? "☾ Dark" : "☀ Light", UiKind::Button));
  EXPECT_EQ(w.app->dark, dark);
  EXPECT_EQ(w.fake.jobs.size(), 1u);  // the figures are in this palette already
  w.mouse_away();
}

TEST(ScreensClicks, BrandAndAboutButtons) {
  Window w([](Fake& f) { f.ask = [](std::string_view) { return heat_reading(); }; });
  w.ask("heat index");
  w.app->ask_miss = AskMiss{"an older miss", {}};
  w.frame();
  w.app->page_changed = false;
  w.click(w.item("QORVEN", UiKind::Button));
  EXPECT_TRUE(std::holds_alternative<PageHome>(w.app->page));
  EXPECT_FALSE(w.app->ask_reading);
  EXPECT_TRUE(w.app->ask_miss);  // the no-reading card stays above the home page
  EXPECT_EQ(w.app->ask_text, "heat index");
  EXPECT_FALSE(w.app->page_changed);
  w.click(w.item("About", UiKind::Button));
  EXPECT_TRUE(w.app->about_open);
  w.mouse_away();
}

TEST(ScreensClicks, TypingAQuestionAndEnterAsksItOnce) {
  int asked = 0;
  Window w([&](Fake& f) {
    f.ask = [&](std::string_view) {
      ++asked;
      return AskMiss{"Nothing read.", {}};
    };
  });
  w.frame();
  // Enter in the empty ask box asks nothing.
  w.click(w.item(APP_ASK_HINT, UiKind::Field));
  w.mouse_away();
  w.gui->input_key(GuiKey::Enter, {}, GuiKeyAction::Press);
  w.gui->input_key(GuiKey::Enter, {}, GuiKeyAction::Release);
  w.frame();
  w.frame();
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(w.app->ask_miss);
  w.click(w.item(APP_ASK_HINT, UiKind::Field));
  w.mouse_away();
  w.type("what?");
  w.frame();
  EXPECT_EQ(w.app->ask_text, "what?");
  w.gui->input_key(GuiKey::Enter, {}, GuiKeyAction::Press);
  w.gui->input_key(GuiKey::Enter, {}, GuiKeyAction::Release);
  w.frame();
  w.frame();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(w.shows("Your question: what?"));
}

// ---------------------------------------------------------------------------------------------------------------
// The search box and the model tree
// ---------------------------------------------------------------------------------------------------------------

TEST(ScreensSearch, EscapeAfterTypingKeepsTheHighlight) {
  Window w;
  w.frame();
  w.app->focus_search = true;
  w.frame();
  w.frame();
  w.type("temperature");
  w.frame();
  ASSERT_EQ(w.app->search_text, "temperature");
  for (int i = 0; i < 2; ++i) {
    w.gui->input_key(GuiKey::Down, {}, GuiKeyAction::Press);
    w.gui->input_key(GuiKey::Down, {}, GuiKeyAction::Release);
    w.frame();
    w.frame();
  }
  ASSERT_EQ(w.app->selected_hit, 2u);
  // The field's own revert to the text it had when it took the focus is no edit of the user's.
  w.gui->input_key(GuiKey::Escape, {}, GuiKeyAction::Press);
  w.frame();
  EXPECT_EQ(w.app->search_text, "");
  EXPECT_EQ(w.app->selected_hit, 2u);
  EXPECT_TRUE(w.shows("Overview · 85 capabilities", UiKind::Link));
  // The toolkit reports the lost focus at the start of the frame after next.
  w.frame();
  w.frame();
  EXPECT_FALSE(w.gui->widget_has_focus());
}

TEST(ScreensSearch, BlanksShowTheTreeAndNoHitsShowTheNote) {
  Window w;
  w.app->search_text = "   ";
  w.frame();
  EXPECT_TRUE(w.shows("Overview · 85 capabilities", UiKind::Link));
  EXPECT_FALSE(w.shows("Nothing matches. Try fewer or shorter words."));
  w.app->search_text = "zzqqxxvv";
  w.frame();
  EXPECT_TRUE(w.shows("Nothing matches. Try fewer or shorter words."));
  EXPECT_FALSE(w.shows("Overview · 85 capabilities", UiKind::Link));
}

TEST(ScreensSearch, TheSelectedHitsFill) {
  struct Case {
    bool dark;
    ThemePremultiplied fill;
  };
  const Case cases[] = {{true, {56, 20, 32, 56}}, {false, {22, 5, 11, 26}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dark);
    Window w;
    w.app->dark = c.dark;
    theme_apply(*w.gui, c.dark);
    w.app->search_text = "temperature";
    w.app->selected_hit = 1;
    w.frame();
    std::vector<UiItem> rows;
    for (const UiItem& i : ui_record())
      if (i.kind == UiKind::Frame && i.max.x <= APP_SIDE_WIDTH) rows.push_back(i);
    ASSERT_GT(rows.size(), 2u);
    for (std::size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(rows[i].colour, i == 1 ? theme_unpremultiply(c.fill) : 0u) << i;
    // Each row's frame spans the list.
    EXPECT_EQ(rows[0].max.x - rows[0].min.x, rows[1].max.x - rows[1].min.x);
  }
}

TEST(ScreensSearch, TreeTextsAtTheirSizeAndHeadersWithoutAFrame) {
  Window w;
  w.open("heat_index");
  w.fake.run_jobs();
  w.frame();  // reveals the opened capability: its topic opens
  const IndexModel* entry = data_index_entry(data_index(), app_installed_model_id());
  ASSERT_NE(entry, nullptr);
  const UiPalette& palette = theme_palette(w.app->dark);
  std::vector<ImRect> headers;
  for (const IndexTopic& topic : entry->topics) {
    UiItem header = w.item(topic.name);
    EXPECT_EQ(header.size, 13.5f) << topic.name;
    EXPECT_EQ(header.family, GUI_PROPORTIONAL);
    EXPECT_EQ(header.colour, palette.weak);
    headers.emplace_back(header.min, header.max);
  }
  std::string name;
  for (const IndexTopic& topic : entry->topics)
    for (const CapTriple& cap : topic.caps)
      if (cap.key == "heat_index") name = cap.name;
  UiItem selected = w.item(name, UiKind::Link);
  EXPECT_TRUE(selected.selected);
  EXPECT_EQ(selected.size, 13.5f);
  EXPECT_EQ(selected.colour, palette.accent);  // accent text on the selection fill
  int others = 0;
  for (const UiItem& i : ui_record())
    if (i.kind == UiKind::Link && i.size == 13.5f && !i.selected) {
      ++others;
      EXPECT_EQ(i.colour, palette.text);
    }
  EXPECT_GT(others, 0);
  // No header paints a fill at rest: nothing of the list is drawn in the header colour inside a header's rectangle.
  ImGui::SetCurrentContext(w.gui->imgui());
  const ImU32 header_fill = ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_Header]);
  ImGuiWindow* list = window_named("##side-list");
  ASSERT_NE(list, nullptr);
  int filled = 0;
  for (const ImDrawVert& v : list->DrawList->VtxBuffer)
    if (v.col == header_fill)
      for (ImRect r : headers) {
        r.Expand(1);
        filled += r.Contains(v.pos);
      }
  EXPECT_EQ(filled, 0);
  // The same colour does fill the selected capability's label.
  ImRect selected_rect(selected.min, selected.max);
  selected_rect.Expand(ImGui::GetStyle().ItemSpacing);  // a selectable's fill reaches into the spacing around it
  bool selection_painted = false;
  for (const ImDrawVert& v : list->DrawList->VtxBuffer)
    selection_painted = selection_painted || (v.col == header_fill && selected_rect.Contains(v.pos));
  EXPECT_TRUE(selection_painted);
}

// ---------------------------------------------------------------------------------------------------------------
// Text styles of every screen
// ---------------------------------------------------------------------------------------------------------------

struct StyleCase {
  UiKind kind;
  std::string text;
  std::string_view family;
  float size;
};

void expect_styles(Window& w, const std::vector<StyleCase>& cases) {
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.text);
    UiItem item = w.item(c.text, c.kind);
    EXPECT_EQ(item.family, c.family);
    EXPECT_EQ(item.size, c.size);
  }
}

constexpr std::string_view BOLD = "bold";
constexpr std::string_view SANS = GUI_PROPORTIONAL;
constexpr std::string_view MONO = GUI_MONOSPACE;

TEST(ScreensStyles, HomeTopBarAndTree) {
  Window w;
  w.frame();
  const IndexModel* entry = data_index_entry(data_index(), app_installed_model_id());
  ASSERT_NE(entry, nullptr);
  expect_styles(w, {
                       {UiKind::Button, "QORVEN", BOLD, 19},
                       {UiKind::Button, "Ask", SANS, 14},
                       {UiKind::Button, "About", SANS, 14},
                       {UiKind::Button, w.app->dark ? "☀ Light" : "☾ Dark", SANS, 14},
                       {UiKind::Label, theme_upper(entry->field), BOLD, 11.5f},
                       {UiKind::Label, entry->display, BOLD, 26},
                       {UiKind::Label, entry->summary, SANS, 14.5f},
                       {UiKind::Label, "85 capabilities in 20 topics · version 1.0.3", SANS, 14.5f},
                       {UiKind::Link, entry->topics[0].caps[0].name, SANS, 14.5f},
                       {UiKind::Link, "Overview · 85 capabilities", SANS, 12},
                   });
  // The topic card's title; the tree's header of the same name comes first, in the side panel.
  bool titled = false;
  for (const UiItem& i : ui_record())
    if (i.kind == UiKind::Label && i.text == entry->topics[0].name && i.min.x > APP_SIDE_WIDTH) {
      titled = true;
      EXPECT_EQ(i.family, BOLD);
      EXPECT_EQ(i.size, 15);
    }
  EXPECT_TRUE(titled);
  const UiPalette& palette = theme_palette(w.app->dark);
  EXPECT_EQ(w.item("QORVEN", UiKind::Button).colour, 0u);  // no fill: a button without a frame
  EXPECT_EQ(w.item("85 capabilities in 20 topics · version 1.0.3").colour, palette.accent);
  EXPECT_EQ(w.item(theme_upper(entry->field)).colour, palette.weak);
  // The theme button and About share one row, centred on the brand button's height.
  UiItem brand = w.item("QORVEN", UiKind::Button);
  UiItem about = w.item("About", UiKind::Button);
  EXPECT_FLOAT_EQ((about.min.y + about.max.y) * 0.5f, (brand.min.y + brand.max.y) * 0.5f);
}

TEST(ScreensStyles, CapabilityPageCards) {
  Window w([](Fake& f) { f.ask = [](std::string_view) { return heat_reading(); }; });
  w.ask("heat index");
  w.frame();
  CapPage* page = w.page();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->result);
  expect_styles(w, {
                       {UiKind::Label, "Read as:", BOLD, 14.5f},
                       {UiKind::Label, "Your question: heat index", SANS, 14.5f},
                       {UiKind::Label, "Read from the question: T = 32 °C, RH = 70 %.", SANS, 12},
                       {UiKind::Label, "Or read as:", SANS, 12},
                       {UiKind::Link, "Dew point", SANS, 12},
                       {UiKind::Label, theme_upper(data_index_entry(data_index(), app_installed_model_id())->display +
                                                   " · " + page->topic),
                        BOLD, 11.5f},
                       {UiKind::Label, page->title, BOLD, 14.5f},
                       {UiKind::Label, "Compute", BOLD, 17},
                       {UiKind::Label, "Fill in the inputs (prefilled with a worked example), then press Compute.", SANS, 12},
                       {UiKind::Label, "T", MONO, 14},
                       {UiKind::Label, "meaning of T", SANS, 12},
                       {UiKind::Button, "Compute", BOLD, 14},
                       {UiKind::Button, "Reset", SANS, 14},
                       {UiKind::Label, "Runs on this computer, offline.", SANS, 12},
                       {UiKind::Label, "Answer", BOLD, 17},
                       {UiKind::Label, "HI = 310.2 K", MONO, 17},
                       {UiKind::Label, "heat index", SANS, 12},
                       {UiKind::Label, "Computed in 0.50 ms on this computer.", SANS, 12},
                       {UiKind::Label, "No figure is drawn for these inputs.", SANS, 12},
                   });
  if (page->cap_data && !page->cap_data->conditions.empty()) expect_styles(w, {{UiKind::Label, "HOLDS WHEN", BOLD, 11.5f}});
  const UiPalette& palette = theme_palette(w.app->dark);
  EXPECT_EQ(w.item("Answer").colour, palette.good);
  EXPECT_EQ(w.item("Read as:").colour, palette.text);
  bool titled = false;
  for (const UiItem& i : ui_record())
    if (i.kind == UiKind::Label && i.text == page->title && i.size == 24) {
      titled = true;
      EXPECT_EQ(i.family, BOLD);
      EXPECT_EQ(i.colour, palette.text);
    }
  EXPECT_TRUE(titled);  // the formula card's title; the ask card names the page first, in the accent colour
  EXPECT_EQ(w.item(page->title).colour, palette.accent);
  EXPECT_EQ(w.item("T").colour, palette.accent);
}

TEST(ScreensStyles, ComputeButtonInBothThemes) {
  for (bool dark : {true, false}) {
    SCOPED_TRACE(dark);
    Window w;
    w.app->dark = dark;
    theme_apply(*w.gui, dark);
    w.open("heat_index");
    w.fake.run_jobs();
    w.frame();
    UiItem compute = w.item("Compute", UiKind::Button);
    EXPECT_EQ(compute.colour, IM_COL32(0xe0, 0x30, 0x6f, 0xff));
    UiItem reset = w.item("Reset", UiKind::Button);
    EXPECT_EQ(reset.colour, 0u);  // the theme's own button fill
    EXPECT_GE(reset.max.x - reset.min.x, 80);
    EXPECT_GE(reset.max.y - reset.min.y, 30);
    // The note beside the buttons stands centred on their height.
    UiItem note = w.item("Runs on this computer, offline.");
    EXPECT_GT(note.min.x, reset.max.x);
    EXPECT_NEAR((note.min.y + note.max.y) / 2, (compute.min.y + compute.max.y) / 2, 1.0f);
  }
}

TEST(ScreensStyles, AboutWindow) {
  Window w;
  w.app->about_open = true;
  for (int i = 0; i < 3; ++i) w.frame();
  expect_styles(w, {
                       {UiKind::Label, "QORVEN Halvorn", BOLD, 24},
                       {UiKind::Label, "Version 1.2.0", SANS, 14.5f},
                       {UiKind::Label, app_catalog_line(data_index()), SANS, 14.5f},
                       {UiKind::Label, "Keyboard: Ctrl+K search · Enter compute · ↑ ↓ choose a search result · Esc clear the search",
                        SANS, 14.5f},
                       {UiKind::Label, std::string(APP_RIGHTS_LINE), SANS, 14.5f},
                   });
  const UiPalette& palette = theme_palette(w.app->dark);
  EXPECT_EQ(w.item("QORVEN Halvorn").colour, palette.accent);
  EXPECT_EQ(w.item(std::string(APP_RIGHTS_LINE)).colour, palette.weak);
  // The rights line follows the contact line without space between.
  EXPECT_NEAR(w.item(std::string(APP_RIGHTS_LINE)).min.y - w.item(std::string(APP_CONTACT_LINE)).max.y,
              ImGui::GetStyle().ItemSpacing.y, 1);
}

// ---------------------------------------------------------------------------------------------------------------
// The inputs card
// ---------------------------------------------------------------------------------------------------------------

TEST(ScreensInputs, HintsUnitFieldsAndWidths) {
  Window w([](Fake& f) {
    CapForm& form = f.forms["heat_index"];
    form.inputs.push_back(input("n", "", "", "", false, "number"));
    form.inputs.push_back(input("M", "", "", "", true, "matrix"));
  });
  w.open("heat_index");
  w.fake.run_jobs();
  w.frame();
  EXPECT_TRUE(w.shows("leave empty for the default", UiKind::Field));
  EXPECT_TRUE(w.shows("e.g. [[1, 2], [3, 4]]", UiKind::Field));
  // T has a unit field 84 wide; RH (unit hint "1") has none and a value field 96 points wider.
  UiItem unit = w.item("K", UiKind::Field);
  EXPECT_EQ(unit.max.x - unit.min.x, 84);
  UiItem t = w.item("305.15", UiKind::Field);
  UiItem rh = w.item("0.7", UiKind::Field);
  EXPECT_NEAR((rh.max.x - rh.min.x) - (t.max.x - t.min.x), 96, 1);  // equal columns, up to a pixel
  int fields = 0;
  for (const UiItem& i : ui_record()) fields += i.kind == UiKind::Field && i.min.x > APP_SIDE_WIDTH;
  EXPECT_EQ(fields, 6);  // T with its unit, RH, v, n and M; the choice and the boolean are combo boxes
}

TEST(ScreensInputs, FormulaModeFindsOneQuantity) {
  Window w([](Fake& f) {
    CapForm form;
    form.key = "kinetic";
    form.formula_mode = true;
    form.inputs = {input("m", "3", "kg", "kg"), input("v", "4", "m/s", "m/s"), input("E", "24", "J", "J")};
    form.target = form.default_target = "v";
    f.forms["kinetic"] = form;
  });
  w.open("kinetic");
  w.fake.run_jobs();
  w.frame();
  EXPECT_TRUE(w.shows("Find"));
  EXPECT_TRUE(w.shows("Choose the quantity to find, fill in the others (any unit of the right kind), then press Compute."));
  EXPECT_TRUE(w.shows("v — meaning of v", UiKind::Combo));
  EXPECT_TRUE(w.shows("3", UiKind::Field));
  EXPECT_TRUE(w.shows("24", UiKind::Field));
  EXPECT_FALSE(w.shows("4", UiKind::Field));  // the quantity to find has no cell
  w.page()->form.target = "m";
  w.frame();
  EXPECT_TRUE(w.shows("m — meaning of m", UiKind::Combo));
  EXPECT_TRUE(w.shows("4", UiKind::Field));
  EXPECT_FALSE(w.shows("3", UiKind::Field));
  // A target no input carries: its own text, and every input shown.
  w.page()->form.target = "zz";
  w.frame();
  EXPECT_TRUE(w.shows("zz", UiKind::Combo));
  for (const char* value : {"3", "4", "24"}) EXPECT_TRUE(w.shows(value, UiKind::Field)) << value;
  // Reset brings back the default target.
  w.click(w.item("Reset", UiKind::Button));
  EXPECT_EQ(w.page()->form.target, "v");
  w.mouse_away();
}

}  // namespace
