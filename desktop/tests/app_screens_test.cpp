// The screens: the layout arithmetic and texts as tables, then headless frames whose frame record shows what the
// top bar, the side panel and the page view drew and what they did. The data bridge is a fake; the catalog and the
// search are the program's own.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "app/app.h"
#include "app/entry.h"
#include "app/screens.h"
#include "app/widgets.h"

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
  std::unique_ptr<GuiContext> gui = GuiContext::create_headless();
  std::unique_ptr<App> app;

  explicit Window(std::function<void(Fake&)> prepare = nullptr) {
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
};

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
