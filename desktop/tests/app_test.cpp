// The application on a headless GUI context: start-up, the job messages and what a frame accepts, opening pages and
// applying answers, the shortcuts, the panels, the figures' textures and the theme. The data bridge is a fake whose
// jobs run when the test says so (or never), so every ordering of answers can be staged.
#include "app/app.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <thread>

#include "app/entry.h"
#include "app/theme.h"
#include "panic.h"
#include "platform/thread.h"

// Dear ImGui's vectors compared and printed in the assertions.
inline bool operator==(const ImVec2& a, const ImVec2& b) { return a.x == b.x && a.y == b.y; }
// Google Test calls a PrintTo it finds next to the type when an assertion fails; without this one
// an ImVec2 would be printed as raw bytes instead of as "(x, y)".
inline void PrintTo(const ImVec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }

namespace {

// ---------------------------------------------------------------------------------------------------------------
// The fake bridge
// ---------------------------------------------------------------------------------------------------------------

FigureImage image(std::uint32_t w, std::uint32_t h, std::uint8_t fill) {
  // Builds four bytes per pixel, each set to `fill`. For example, image(2, 1, 200) holds 8 bytes
  // of 200. The product is taken in std::size_t so that large sizes do not wrap in 32 bits.
  return FigureImage{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, fill)};
}

// The title and the SVG text are both derived from the slug, so an assertion can tell which call
// produced a figure. The 2×1 image is narrower than the 3×1 images that render_figure returns, so
// a width check separates a compute's own image from a redraw.
DesktopFigure figure(std::string slug, bool with_image = true, std::uint8_t fill = 200) {
  DesktopFigure f;
  f.slug = std::move(slug);
  f.title = "Title " + f.slug;
  f.svg = "<svg " + f.slug + "/>";
  if (with_image) f.image = std::make_shared<const FigureImage>(image(2, 1, fill));
  return f;
}

// The current value and the example value start equal, and so do the unit and the example unit.
// The unit hint is kept apart, so a dimensionless input such as RH can have an empty unit with the
// hint "1".
FormInput input(std::string symbol, std::string value, std::string unit, std::string hint, bool required = true) {
  FormInput in;
  in.symbol = std::move(symbol);
  in.value = in.example_value = std::move(value);
  in.unit = in.example_unit = std::move(unit);
  in.unit_hint = std::move(hint);
  in.required = required;
  return in;
}

// Every bridge callback built by bridge() calls back into these members at call time. A test may
// therefore replace solve, figures or ask after the application exists, and the change takes
// effect for the next job.
struct Fake {
  // std::less<> makes the comparison transparent, so find() accepts the std::string_view key
  // without building a std::string.
  std::map<std::string, CapForm, std::less<>> forms;
  // What a compute answers: by default a solved result whose message names the form's first value.
  std::function<ComputeAnswer(const CapForm&)> solve = [](const CapForm& form) {
    ComputeResult r;
    r.outcome = "SOLVED";
    r.solved = true;
    r.message = form.inputs.empty() ? "" : form.inputs.front().value;
    return ComputeAnswer{r, "request " + form.key};
  };
  // A compute's figures carry the slug "dark" or "light", so a test can tell the palette the
  // compute was started in.
  std::function<std::vector<DesktopFigure>(std::string_view, bool)> figures = [](std::string_view, bool dark) {
    return std::vector<DesktopFigure>{figure(dark ? "dark" : "light")};
  };
  std::function<AskAnswer(std::string_view)> ask = [](std::string_view) { return AskMiss{"no reading", {}}; };
  // Holds each question exactly as the application passed it, which is after trimming.
  std::vector<std::string> asked;
  std::deque<std::function<void()>> jobs;  // spawned bodies, run by run_job
  // When true, spawn refuses every body, which the application takes to mean that a job thread
  // could not start.
  bool spawn_fails = false;
  int fonts_installed = 0;
  // One entry per render_figure call, in call order.
  std::vector<std::pair<bool, std::string>> rendered;  // (dark, svg) of each redraw

  // Only "heat_index" is known at first. Any other key yields no form, unless a test's `prepare`
  // adds one.
  Fake() {
    CapForm heat;
    heat.key = "heat_index";
    heat.inputs = {input("T", "305.15", "K", "K"), input("RH", "0.7", "", "1")};
    forms["heat_index"] = heat;
  }

  // Each lambda captures `this`, so the Fake must outlive every application that holds the bridge.
  // In Window, `fake` is declared before `app`, so `app` is destroyed first.
  std::shared_ptr<const AppBridge> bridge() {
    auto b = std::make_shared<AppBridge>();
    // An unknown key gives std::nullopt. The cases below show that the application then stays
    // where it was.
    b->capability_form = [this](std::string_view key) -> std::optional<CapForm> {
      auto it = forms.find(key);
      if (it == forms.end()) return std::nullopt;
      return it->second;
    };
    b->solve = [this](const ModelEntry&, const CapForm& form) { return solve(form); };
    // Every figure request in these tests is expected at scale 2.0. The request string and the
    // model accessor are ignored; only the palette decides the slug.
    b->figures = [this](const Model& (*)(), std::string_view request, bool dark, float scale) {
      EXPECT_EQ(scale, 2.0f);
      return figures(request, dark);
    };
    // Records (dark, svg) and answers with a 3×1 image, filled with 10 in the dark palette and 250
    // in the light one, so a redraw is distinguishable from the compute's 2×1 image.
    b->render_figure = [this](std::string_view svg, bool dark, float scale) -> std::optional<FigureImage> {
      EXPECT_EQ(scale, 2.0f);
      rendered.emplace_back(dark, std::string(svg));
      return image(3, 1, dark ? 10 : 250);
    };
    b->ask = [this](std::string_view q) {
      asked.emplace_back(q);
      return ask(q);
    };
    b->warm_up = [] {};
    b->install_fonts = [this](GuiContext&) { ++fonts_installed; };
    // Bodies are queued instead of run, so nothing reaches the application until the test calls
    // run_job or run_job_at.
    b->spawn = [this](std::function<void()> body) {
      if (spawn_fails) return false;
      jobs.push_back(std::move(body));
      return true;
    };
    return b;
  }

  // Runs the oldest job not run yet (the first one is the warm-up).
  void run_job() {
    // ASSERT_* in a void function returns from it early, so an empty queue fails the test without
    // touching front().
    ASSERT_FALSE(jobs.empty());
    // The body is moved out and removed from the queue before it runs, so the queue is already
    // consistent if the body queues further jobs.
    auto body = std::move(jobs.front());
    jobs.pop_front();
    body();
  }
  // Runs the job at `index` of those waiting.
  void run_job_at(std::size_t index) {
    // Lets a test deliver answers out of their start order, for example the second compute before
    // the first.
    ASSERT_LT(index, jobs.size());
    auto body = std::move(jobs[index]);
    jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(index));
    body();
  }
};

// A headless window with the application and its fake bridge; the warm-up job is run (and dropped) at once.
struct Window {
  // Declaration order is load-bearing: `fake` and `gui` exist before `app` is created in the
  // constructor body, and `app` is destroyed before them.
  Fake fake;
  std::unique_ptr<GuiContext> gui = GuiContext::create_headless();
  std::unique_ptr<App> app;

  // `prepare` runs before the bridge is built and the application is created, so its changes
  // already apply to start-up. With spawn_fails set, for instance, even the warm-up is refused.
  explicit Window(AppOptions options = {}, std::function<void(Fake&)> prepare = nullptr) {
    if (prepare) prepare(fake);
    app = app_create(std::move(options), *gui, fake.bridge());
    // The queue is empty only when spawning failed. In every other case the first queued job is
    // the warm-up, so tests start with their own jobs at the front.
    if (!fake.jobs.empty()) fake.run_job();  // the warm-up
  }
  // One frame of the application, with `before` and `after` run inside the same frame around it.
  void frame(const std::function<void()>& before = nullptr, const std::function<void()>& after = nullptr) {
    // Running `before` ahead of app_update lets a test put its own widgets and focus into the same
    // frame. Running `after` lets it inspect the state that app_update left, such as the remaining
    // key events.
    gui->run_frame([&] {
      if (before) before();
      app_update(*app, *gui);
      if (after) after();
    });
  }
  // Null unless a capability page is shown, which is why tests check it with ASSERT_NE before
  // using it.
  CapPage* page() { return app_capability_page(*app); }
  void key(GuiKey k, GuiModifiers m = {}, GuiKeyAction a = GuiKeyAction::Press) { gui->input_key(k, m, a); }
};

// Only Ctrl is set here, and only Shift in SHIFT: the first and second of GuiModifiers' four
// flags.
constexpr GuiModifiers CTRL{true, false, false, false};
constexpr GuiModifiers SHIFT{false, true, false, false};

// Dear ImGui keeps its context globally, so it is made current before the style is read. The
// colour is packed into an ImU32 so it compares directly with palette entries.
ImU32 colour_of(GuiContext& gui, ImGuiCol which) {
  ImGui::SetCurrentContext(gui.imgui());
  return ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[which]);
}

// ---------------------------------------------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------------------------------------------

TEST(AppCreate, ThemeFromTheOptionOrTheContextsCurrentStyle) {
  // The table shows the rule. Only the exact strings "dark" and "light" choose the theme. Any
  // other string, including "DARK", "Dark", "" and no option at all, keeps whatever the context
  // already shows. A fresh headless context shows dark.
  struct Case {
    std::optional<std::string> theme;
    bool context_light;  // the context shows a light style before the application starts
    bool dark;
  };
  const Case cases[] = {
      {"dark", false, true},       {"dark", true, true},  {"light", false, false}, {"light", true, false},
      {"DARK", false, true},       {"DARK", true, false}, {"Dark", true, false},   {std::nullopt, false, true},
      {std::nullopt, true, false}, {"", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theme.value_or("(none)") + (c.context_light ? " on a light context" : ""));
    Fake fake;
    auto gui = GuiContext::create_headless();
    if (c.context_light) theme_apply(*gui, false);
    // The option fields are, in order: the page to open, the theme, and the question to ask.
    auto app = app_create({std::nullopt, c.theme, std::nullopt}, *gui, fake.bridge());
    EXPECT_EQ(app->dark, c.dark);
    EXPECT_EQ(theme_is_dark(*gui), c.dark);
    EXPECT_EQ(colour_of(*gui, ImGuiCol_WindowBg), theme_palette(c.dark).card);
    EXPECT_EQ(fake.fonts_installed, 1);
    // Start-up installs fonts once and queues only the warm-up; a fresh application is on Home
    // with no request counted yet.
    EXPECT_EQ(fake.jobs.size(), 1u);  // the warm-up thread, nothing else
    EXPECT_TRUE(std::holds_alternative<PageHome>(app->page));
    EXPECT_EQ(app->request_counter, 0u);
  }
}

// "<model>" and "<model>/" open the overview, and "<model>/<key>" opens that capability. An
// unknown model, an unknown key, a differently cased model, an empty string and a missing model
// part all leave Home with no request.
TEST(AppCreate, OpenOption) {
  struct Case {
    std::string open;
    enum { Home, Overview, Capability } page;
  };
  const Case cases[] = {
      {"halvorn", Case::Overview},
      {"halvorn/", Case::Overview},
      {"halvorn/heat_index", Case::Capability},
      {"other/x", Case::Home},
      {"other", Case::Home},
      {"halvorn/no_such_key", Case::Home},
      {"Halvorn/heat_index", Case::Home},
      {"", Case::Home},
      {"/heat_index", Case::Home},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open);
    // Window has already run and dropped the warm-up, so any job still queued belongs to the
    // opened page.
    Window w({c.open, std::nullopt, std::nullopt});
    switch (c.page) {
      case Case::Home:
        EXPECT_TRUE(std::holds_alternative<PageHome>(w.app->page));
        EXPECT_EQ(w.app->request_counter, 0u);
        break;
      case Case::Overview:
        ASSERT_TRUE(std::holds_alternative<PageOverview>(w.app->page));
        EXPECT_EQ(std::get<PageOverview>(w.app->page).model_id, "halvorn");
        break;
      case Case::Capability: {
        CapPage* page = w.page();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->key, "heat_index");
        // The title and topic expected here do not appear in the Fake's form, which has only a key
        // and inputs; they come from the application's capability data, which cap_data points to.
        EXPECT_EQ(page->title, "Heat index (NWS)");
        EXPECT_EQ(page->topic, "Applied meteorology");
        EXPECT_NE(page->cap_data, nullptr);
        EXPECT_EQ(page->model, &model_registry().front());
        // Opening through the option also starts a compute of the worked example. It counts as
        // request 1 and leaves the page busy until its answer is accepted.
        EXPECT_TRUE(page->busy);
        EXPECT_EQ(w.app->request_counter, 1u);
        EXPECT_EQ(w.fake.jobs.size(), 1u);  // the worked example's compute
        EXPECT_TRUE(w.app->page_changed);
        ASSERT_TRUE(w.app->last_opened);
        EXPECT_EQ(w.app->last_opened->second, "heat_index");
        // Its answer arrives and ends the busy state.
        w.fake.run_job();
        w.frame();
        EXPECT_FALSE(page->busy);
        ASSERT_TRUE(page->result);
        EXPECT_EQ(page->result->message, "305.15");
        ASSERT_EQ(page->figures.size(), 1u);
        EXPECT_TRUE(page->figures[0].texture);
        // Texture names are "fig-" followed by the slug. The slug is "dark" because the default
        // context is dark.
        EXPECT_EQ(page->figures[0].texture.name(), "fig-dark");
        break;
      }
    }
  }
}

// Any ask option, even an empty one, keeps the open option from opening a page. The question is
// trimmed before it is sent, and a whitespace-only one, counting U+3000, is not sent at all.
// ask_text keeps the untrimmed text.
TEST(AppCreate, AskOptionWinsOverOpen) {
  struct Case {
    std::string ask;
    bool asked;
  };
  const Case cases[] = {{"  heat index please \n", true}, {"", false}, {" \t\u3000", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ask);
    Window w({"halvorn/heat_index", std::nullopt, c.ask});
    EXPECT_EQ(w.app->ask_text, c.ask);
    EXPECT_EQ(w.fake.asked.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(w.fake.asked[0], "heat index please");
      ASSERT_TRUE(w.app->ask_miss);
      EXPECT_EQ(w.app->ask_miss->message, "no reading");
    }
    EXPECT_TRUE(std::holds_alternative<PageHome>(w.app->page));
    EXPECT_EQ(w.app->request_counter, 0u);
  }
}

// With no capability data for the key, the title is the key with underscores turned into spaces,
// and the topic is empty. Opening without a compute counts no request.
TEST(AppCreate, TitleFromTheKeyWhenTheDocumentLacksIt) {
  Window w({}, [](Fake& f) {
    CapForm form;
    form.key = "made_up_relation";
    f.forms["made_up_relation"] = form;
  });
  app_open_capability(*w.app, *w.gui, "halvorn", "made_up_relation", false);
  ASSERT_NE(w.page(), nullptr);
  EXPECT_EQ(w.page()->title, "made up relation");
  EXPECT_EQ(w.page()->topic, "");
  EXPECT_EQ(w.page()->cap_data, nullptr);
  EXPECT_FALSE(w.page()->busy);
  EXPECT_EQ(w.app->request_counter, 0u);
  // A model id that matches no model changes nothing: the page stays, and no compute starts even
  // though one was asked for.
  app_open_capability(*w.app, *w.gui, "other", "made_up_relation", true);  // another model: nothing
  EXPECT_EQ(w.page()->key, "made_up_relation");
  EXPECT_EQ(w.app->request_counter, 0u);
}

// ---------------------------------------------------------------------------------------------------------------
// Jobs and what a frame accepts
// ---------------------------------------------------------------------------------------------------------------

TEST(AppJobs, TwoComputesKeepOnlyTheSecondWhateverTheOrderOfArrival) {
  // Each compute is tagged with the request counter at its start, and only an answer carrying the
  // current counter is applied. In order: the first answer (tag 1) arrives while the counter is 2,
  // is ignored, and the page stays busy. Reversed: tag 2 is applied, then tag 1 is dropped and
  // does not overwrite it.
  for (bool second_first : {false, true}) {
    SCOPED_TRACE(second_first ? "second arrives first" : "in order");
    Window w({"halvorn/heat_index", std::nullopt, std::nullopt});
    // Editing the value makes the second compute's message "300", distinct from the worked
    // example's "305.15".
    w.page()->form.inputs[0].value = "300";
    app_start_compute(*w.app, *w.gui);
    EXPECT_EQ(w.app->request_counter, 2u);
    ASSERT_EQ(w.fake.jobs.size(), 2u);
    if (second_first) {
      w.fake.run_job_at(1);
      w.frame();
      EXPECT_FALSE(w.page()->busy);
      EXPECT_EQ(w.page()->result->message, "300");
      w.fake.run_job();
      w.frame();
    } else {
      w.fake.run_job();
      w.frame();
      EXPECT_TRUE(w.page()->busy);  // the first answer is stale
      EXPECT_FALSE(w.page()->result);
      w.fake.run_job();
      w.frame();
    }
    EXPECT_FALSE(w.page()->busy);
    EXPECT_EQ(w.page()->result->message, "300");
  }
}

// An answer is applied only to the page that started it. Matching the counter is not enough.
TEST(AppJobs, MessagesForHomeOrAnotherPageAreDropped) {
  Window w({"halvorn/heat_index", std::nullopt, std::nullopt});
  // Home: the answer goes nowhere.
  w.app->page = PageHome{};
  w.fake.run_job();
  w.frame();
  EXPECT_TRUE(std::holds_alternative<PageHome>(w.app->page));

  // A page opened without a compute while the previous page's compute runs: the counter still matches, but the
  // answer belongs to the other page.
  app_open_capability(*w.app, *w.gui, "halvorn", "heat_index", true);
  ASSERT_EQ(w.app->request_counter, 2u);
  app_open_capability(*w.app, *w.gui, "halvorn", "heat_index", false);
  w.fake.run_job();
  w.frame();
  EXPECT_FALSE(w.page()->result);
  EXPECT_TRUE(w.page()->figures.empty());
}

// The first answer leaves one figure shown. The second, unsolved, answer must clear it without
// asking the bridge for figures.
TEST(AppJobs, AnUnsolvedResultOrAnEmptyFigureListClearsTheFigures) {
  Window w({"halvorn/heat_index", std::nullopt, std::nullopt});
  w.fake.run_job();
  w.frame();
  ASSERT_EQ(w.page()->figures.size(), 1u);
  bool figures_asked = false;
  w.fake.figures = [&](std::string_view, bool) {
    figures_asked = true;
    return std::vector<DesktopFigure>{};
  };
  w.fake.solve = [](const CapForm&) {
    ComputeResult r;
    r.outcome = "INVALID_INPUT";
    r.message = "Heat index: no.";
    return ComputeAnswer{r, "unused"};
  };
  app_start_compute(*w.app, *w.gui);
  w.fake.run_job();
  w.frame();
  EXPECT_FALSE(figures_asked);  // an unsolved result asks for no figures
  EXPECT_EQ(w.page()->result->outcome, "INVALID_INPUT");
  EXPECT_TRUE(w.page()->figures.empty());
}

// A Panic thrown inside the job, from either bridge call, becomes a fixed INTERNAL_ERROR result
// with no rows, no figures and the page no longer busy.
TEST(AppJobs, APanicGivesTheFailedResultAndNoFigures) {
  struct Case {
    const char* name;
    bool in_solve;
  };
  for (const Case c : {Case{"in the compute", true}, Case{"in the figures", false}}) {
    SCOPED_TRACE(c.name);
    Window w({}, [&](Fake& f) {
      if (c.in_solve)
        f.solve = [](const CapForm&) -> ComputeAnswer { throw Panic("index out of range"); };
      else
        f.figures = [](std::string_view, bool) -> std::vector<DesktopFigure> { throw Panic("bad figure"); };
    });
    // The hook is swapped for a no-op only while the job runs and is restored right after, so
    // later tests see the previous hook.
    PanicHook previous = panic_set_hook([](const std::string&) {});
    app_open_capability(*w.app, *w.gui, "halvorn", "heat_index", true);
    w.fake.run_job();
    panic_set_hook(previous);
    w.frame();
    ASSERT_TRUE(w.page()->result);
    EXPECT_EQ(w.page()->result->outcome, "INTERNAL_ERROR");
    EXPECT_EQ(w.page()->result->message, "This computation stopped unexpectedly. Try other inputs.");
    EXPECT_FALSE(w.page()->result->solved);
    EXPECT_TRUE(w.page()->result->rows.empty());
    EXPECT_TRUE(w.page()->figures.empty());
    EXPECT_FALSE(w.page()->busy);
  }
}

// When spawning fails, the compute still counts as request 1, but the failed result is set at once
// instead of waiting for a frame, and the page never becomes busy.
TEST(AppJobs, AJobThreadThatCannotStartGivesTheFailedResultAtOnce) {
  Window w({}, [](Fake& f) { f.spawn_fails = true; });  // no warm-up either: start-up goes on
  app_open_capability(*w.app, *w.gui, "halvorn", "heat_index", true);
  EXPECT_EQ(w.app->request_counter, 1u);
  EXPECT_FALSE(w.page()->busy);
  ASSERT_TRUE(w.page()->result);
  EXPECT_EQ(w.page()->result->outcome, "INTERNAL_ERROR");
  EXPECT_EQ(w.page()->result->message, "This computation stopped unexpectedly. Try other inputs.");
}

// A theme switch applies the new style immediately and queues one job. That job re-renders each
// shown figure's SVG through render_figure in the new palette. figures_dark and the images change
// only when a frame accepts the job's message; titles stay as they were.
TEST(AppJobs, ThemeSwitchRedrawsTheFiguresInTheNewPalette) {
  Window w({"halvorn/heat_index", "dark", std::nullopt});
  w.fake.run_job();
  w.frame();
  ASSERT_EQ(w.page()->figures.size(), 1u);
  EXPECT_TRUE(w.page()->figures_dark);
  app_switch_theme(*w.app, *w.gui);
  EXPECT_FALSE(w.app->dark);
  EXPECT_EQ(colour_of(*w.gui, ImGuiCol_WindowBg), THEME_LIGHT_PALETTE.card);
  ASSERT_EQ(w.fake.jobs.size(), 1u);
  w.fake.run_job();
  ASSERT_EQ(w.fake.rendered.size(), 1u);
  EXPECT_EQ(w.fake.rendered[0], (std::pair<bool, std::string>(false, "<svg dark/>")));
  w.frame();
  EXPECT_FALSE(w.page()->figures_dark);
  ASSERT_EQ(w.page()->figures.size(), 1u);
  EXPECT_EQ(w.page()->figures[0].figure.image->width, 3u);     // the redrawn image
  EXPECT_EQ(w.page()->figures[0].figure.title, "Title dark");  // texts kept
  EXPECT_TRUE(w.page()->figures[0].texture);
  // No figures, or the home page: no job.
  w.app->page = PageHome{};
  app_switch_theme(*w.app, *w.gui);
  EXPECT_TRUE(w.fake.jobs.empty());
}

// Both messages are queued before the frame, and the frame applies them in arrival order. The
// compute's answer comes last, so its figures, drawn light because the theme is now light, replace
// the redrawn ones.
TEST(AppJobs, RefiguredAndComputedInOneFrameApplyInArrivalOrder) {
  Window w({"halvorn/heat_index", "dark", std::nullopt});
  w.fake.run_job();
  w.frame();
  app_switch_theme(*w.app, *w.gui);  // figure job, request id 1
  // The figure job lands, then a compute started after it lands in the same frame: the compute's figures win.
  w.fake.run_job();
  app_start_compute(*w.app, *w.gui);
  w.fake.run_job();
  w.frame();
  ASSERT_EQ(w.page()->figures.size(), 1u);
  EXPECT_EQ(w.page()->figures[0].figure.slug, "light");
  EXPECT_FALSE(w.page()->busy);
}

// A redraw whose result is still the shown one and whose palette is the current one is applied in
// the next frame.
TEST(AppJobs, RedrawOfTheSameResultAndCurrentPaletteIsAcceptedWithTheResultInOneFrame) {
  Window w({"halvorn/heat_index", "dark", std::nullopt});
  w.fake.run_job();
  w.frame();
  app_switch_theme(*w.app, *w.gui);  // figure job for the shown figures
  w.fake.run_job();                  // it lands...
  w.frame();                         // ...and is accepted
  EXPECT_FALSE(w.page()->figures_dark);
  EXPECT_EQ(w.page()->figures[0].figure.image->width, 3u);
}

// A redraw is dropped when its palette is no longer the current one, or when the figures it
// redraws have since been replaced.
TEST(AppJobs, StaleRedrawsAreDropped) {
  // Two quick switches: the first job's figures are in the palette no longer shown.
  {
    Window w({"halvorn/heat_index", "dark", std::nullopt});
    w.fake.run_job();
    w.frame();
    app_switch_theme(*w.app, *w.gui);  // to light: a job
    // The figures are still dark, so switching back to dark needs no redraw. Only the light job
    // from the first switch stays queued, and it arrives stale.
    app_switch_theme(*w.app, *w.gui);  // back to dark: the figures are dark already, no job
    ASSERT_EQ(w.fake.jobs.size(), 1u);
    w.fake.run_job();
    w.frame();
    EXPECT_TRUE(w.page()->figures_dark);
    EXPECT_EQ(w.page()->figures[0].figure.image->width, 2u);  // the compute's own image
  }
  // A switch while a compute runs redraws the previous result's figures; the new result lands first.
  {
    Window w({"halvorn/heat_index", "dark", std::nullopt});
    w.fake.run_job();
    w.frame();
    app_start_compute(*w.app, *w.gui);  // request 2, drawn dark
    // The redraw is of request 1's figures but carries the counter value 2. The compute for
    // request 2, which started in the dark palette, lands first. The redraw then refers to figures
    // no longer shown and is dropped, so dark figures remain even though the theme is light.
    app_switch_theme(*w.app, *w.gui);   // redraw of request 1's figures, carrying id 2
    ASSERT_EQ(w.fake.jobs.size(), 2u);
    w.fake.run_job();  // the compute
    w.frame();
    EXPECT_EQ(w.page()->figures[0].figure.slug, "dark");  // a compute keeps the palette of its start
    EXPECT_TRUE(w.page()->figures_dark);
    w.fake.run_job();  // the redraw of the replaced figures
    w.frame();
    EXPECT_EQ(w.page()->figures[0].figure.image->width, 2u);
    EXPECT_TRUE(w.page()->figures_dark);
  }
}

// The bridge is copied from the Fake but spawns real threads, so this checks the channel between
// threads and the repaint request that wakes the loop. The two spawns are the warm-up and the
// worked example's compute.
TEST(AppJobs, RealThreadsDeliverThroughTheChannelAndAskForAFrame) {
  Fake fake;
  auto bridge = std::make_shared<AppBridge>(*fake.bridge());
  std::atomic<int> spawned = 0;
  bridge->spawn = [&](std::function<void()> body) {
    ++spawned;
    return static_cast<bool>(thread_spawn(std::move(body)));
  };
  auto gui = GuiContext::create_headless();
  auto app = app_create({"halvorn/heat_index", std::nullopt, std::nullopt}, *gui, bridge);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Frames run until the answer is applied or 30 seconds pass. When no repaint was requested, the
  // loop sleeps 1 ms before the next frame instead of spinning.
  while (app_capability_page(*app)->busy && std::chrono::steady_clock::now() < deadline) {
    if (!gui->take_repaint_request()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    gui->run_frame([&] { app_update(*app, *gui); });
  }
  EXPECT_EQ(spawned.load(), 2);
  EXPECT_FALSE(app_capability_page(*app)->busy);
  EXPECT_EQ(app_capability_page(*app)->result->outcome, "SOLVED");
}

// send succeeds while a receiver exists. try_receive yields nothing once the queue is empty. After
// the receiver is destroyed, inside the braces, send reports failure instead of queuing.
TEST(AppJobs, AClosedChannelDropsMessages) {
  auto [sender, receiver] = job_channel();
  EXPECT_TRUE(sender.send(JobRefigured{}));
  auto got = receiver.try_receive();
  ASSERT_TRUE(got);
  EXPECT_FALSE(receiver.try_receive());
  { JobReceiver gone = std::move(receiver); }
  EXPECT_FALSE(sender.send(JobRefigured{}));
}

// ---------------------------------------------------------------------------------------------------------------
// Asking and applying a reading
// ---------------------------------------------------------------------------------------------------------------

Hit hit(std::string key) {
  Hit h;
  h.key = std::move(key);
  h.model_id = "halvorn";
  return h;
}

// Three forms are in play. "heat_index" belongs to the Fake. "relation" is in formula mode with
// the default target "c", and "c" is optional. "other_cap" has example values 5 kg and 6.
TEST(AppAsk, OpenWithRequest) {
  CapForm formula;
  formula.key = "relation";
  formula.formula_mode = true;
  formula.inputs = {input("a", "1", "m", "m"), input("b", "2", "s", "s"), input("c", "3", "", "1", false)};
  formula.target = formula.default_target = "c";
  CapForm other;
  other.key = "other_cap";
  other.inputs = {input("x", "5", "kg", "kg"), input("y", "6", "", "")};

  // The fields are: the capability opened; the key of the reading's hit; the reading's inputs,
  // needs and target, and whether it was answered; then what is expected. That is: whether a
  // compute starts, which input gets the focus, each form input's (value, unit) afterwards, and
  // the form's target.
  struct Case {
    const char* name;
    std::string open;  // the capability opened; the reading's own is "heat_index" unless `reading_key` says
    std::string reading_key;
    std::vector<ReadInput> inputs;
    std::vector<std::string> needs;
    std::optional<std::string> target;
    bool answered;
    bool computes;
    std::optional<std::string> focus;
    std::vector<std::pair<std::string, std::string>> values;  // (value, unit) per form input after
    std::optional<std::string> form_target;
  };
  // Expected behaviour, case by case. On the reading's own capability, a compute starts only when
  // the reading was answered. On another capability, it starts only when every input is filled by
  // the reading, and if no symbol is shared the examples stay. A missing or blank input empties
  // its value but keeps the form's unit. Focus goes to the first need, else to the first missing
  // input. A valid target keeps its example value, and the first duplicate wins.
  const Case cases[] = {
      {"own, answered, complete",
       "heat_index",
       "heat_index",
       {{"T", "32", "°C"}, {"RH", "70", "%"}},
       {},
       {},
       true,
       true,
       {},
       {{"32", "°C"}, {"70", ""}},
       {}},
      {"own, answered, missing",
       "heat_index",
       "heat_index",
       {{"T", "32", "°C"}},
       {},
       {},
       true,
       true,
       {},
       {{"32", "°C"}, {"", ""}},
       {}},
      {"own, not answered, needs",
       "heat_index",
       "heat_index",
       {{"T", "32", "°C"}},
       {"relative humidity", "x"},
       {},
       false,
       false,
       "relative humidity",
       {{"32", "°C"}, {"", ""}},
       {}},
      {"own, not answered, no needs",
       "heat_index",
       "heat_index",
       {{"RH", "70", "%"}},
       {},
       {},
       false,
       false,
       "T",
       {{"", "K"}, {"70", ""}},
       {}},
      {"own, not answered, complete",
       "heat_index",
       "heat_index",
       {{"T", "1", "K"}, {"RH", "2", ""}},
       {},
       {},
       false,
       false,
       {},
       {{"1", "K"}, {"2", ""}},
       {}},
      {"alternative, nothing shared",
       "other_cap",
       "heat_index",
       {{"T", "32", "°C"}},
       {},
       {},
       true,
       true,
       {},
       {{"5", "kg"}, {"6", ""}},
       {}},
      {"alternative, shared, complete",
       "other_cap",
       "heat_index",
       {{"x", "7", "g"}, {"y", "8", "m"}},
       {},
       {},
       false,
       true,
       {},
       {{"7", "g"}, {"8", ""}},
       {}},
      {"alternative, shared, missing",
       "other_cap",
       "heat_index",
       {{"y", "8", "m"}},
       {},
       {},
       true,
       false,
       "x",
       {{"", "kg"}, {"8", ""}},
       {}},
      {"alternative, blank value counts as missing",
       "other_cap",
       "heat_index",
       {{"x", " \t", "g"}, {"y", "8", ""}},
       {},
       {},
       true,
       false,
       "x",
       {{" \t", "g"}, {"8", ""}},
       {}},
      {"formula target",
       "relation",
       "relation",
       {{"a", "10", "km"}, {"b", "20", "h"}, {"c", "30", ""}},
       {},
       "b",
       true,
       true,
       {},
       {{"10", "km"}, {"2", "s"}, {"30", ""}},
       "b"},
      {"formula target not an input",
       "relation",
       "relation",
       {{"a", "10", "km"}},
       {},
       "zz",
       false,
       false,
       "b",
       {{"10", "km"}, {"", "s"}, {"3", ""}},
       "c"},
      {"first read input wins",
       "heat_index",
       "heat_index",
       {{"T", "1", "K"}, {"T", "9", "F"}, {"RH", "2", ""}},
       {},
       {},
       true,
       true,
       {},
       {{"1", "K"}, {"2", ""}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w({}, [&](Fake& f) {
      f.forms["relation"] = formula;
      f.forms["other_cap"] = other;
    });
    AskReading reading;
    reading.hit = hit(c.reading_key);
    reading.inputs = c.inputs;
    reading.needs = c.needs;
    reading.target = c.target;
    reading.answered = c.answered;
    // The reading is placed directly on the application, as app_run_ask would leave it, so
    // app_open_with_request applies it to the page it opens.
    w.app->ask_reading = reading;
    app_open_with_request(*w.app, *w.gui, "halvorn", c.open);
    ASSERT_NE(w.page(), nullptr);
    EXPECT_EQ(w.page()->key, c.open);
    // A compute started here is the only request, so the counter is 1, and it is 0 otherwise.
    EXPECT_EQ(w.app->request_counter, c.computes ? 1u : 0u);
    EXPECT_EQ(w.page()->busy, c.computes);
    EXPECT_EQ(w.app->focus_input, c.focus);
    // The opened model and key are recorded in applied_request whether or not a compute started.
    ASSERT_TRUE(w.app->applied_request);
    EXPECT_EQ(w.app->applied_request->first, "halvorn");
    EXPECT_EQ(w.app->applied_request->second, c.open);
    EXPECT_EQ(w.page()->form.target, c.form_target);
    ASSERT_EQ(w.page()->form.inputs.size(), c.values.size());
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(w.page()->form.inputs[i].value, c.values[i].first);
      EXPECT_EQ(w.page()->form.inputs[i].unit, c.values[i].second);
    }
  }
}

// Without a stored reading, the page opens with its own values, computes, and records no applied
// request.
TEST(AppAsk, WithoutAReadingOpensAndComputes) {
  Window w;
  app_open_with_request(*w.app, *w.gui, "halvorn", "heat_index");
  ASSERT_NE(w.page(), nullptr);
  EXPECT_EQ(w.app->request_counter, 1u);
  EXPECT_FALSE(w.app->applied_request);
}

// An unknown key still records the request, but the page stays Home and nothing is computed.
TEST(AppAsk, AnUnknownKeyStillRecordsTheAppliedRequestAndKeepsThePage) {
  Window w;
  w.app->ask_reading = AskReading{hit("heat_index"), {}, {}, "", "", {}, {}, true};
  app_open_with_request(*w.app, *w.gui, "halvorn", "no_such_key");
  EXPECT_TRUE(std::holds_alternative<PageHome>(w.app->page));
  ASSERT_TRUE(w.app->applied_request);
  EXPECT_EQ(w.app->applied_request->second, "no_such_key");
  EXPECT_EQ(w.app->request_counter, 0u);
}

// A reading is stored and applied: it opens the page and starts a compute. A miss replaces the
// reading and leaves the shown page alone. A question that trims to nothing, here spaces and a
// newline, is not sent and leaves the previous miss in place.
TEST(AppAsk, RunAskStoresAMissOrAppliesAReading) {
  Window w;
  w.fake.ask = [](std::string_view q) -> AskAnswer {
    if (q == "miss") return AskMiss{"Nothing fits.", {hit("heat_index")}};
    AskReading r;
    r.hit = hit("heat_index");
    r.inputs = {{"T", "32", "°C"}, {"RH", "70", "%"}};
    r.answered = true;
    return r;
  };
  // The trailing U+00A0 no-break space is trimmed, as the next assertion on the question shows.
  w.app->ask_text = "  heat index of 32 °C at 70 %\u00a0";
  app_run_ask(*w.app, *w.gui);
  EXPECT_EQ(w.fake.asked.back(), "heat index of 32 °C at 70 %");
  ASSERT_TRUE(w.app->ask_reading);
  EXPECT_FALSE(w.app->ask_miss);
  ASSERT_NE(w.page(), nullptr);
  EXPECT_EQ(w.page()->form.inputs[0].value, "32");
  EXPECT_EQ(w.app->request_counter, 1u);

  w.app->ask_text = "miss";
  app_run_ask(*w.app, *w.gui);
  EXPECT_FALSE(w.app->ask_reading);
  ASSERT_TRUE(w.app->ask_miss);
  EXPECT_EQ(w.app->ask_miss->message, "Nothing fits.");
  EXPECT_NE(w.page(), nullptr);  // the page stays

  w.app->ask_text = " \n ";
  app_run_ask(*w.app, *w.gui);
  EXPECT_EQ(w.fake.asked.size(), 2u);
  EXPECT_TRUE(w.app->ask_miss);
}

// ---------------------------------------------------------------------------------------------------------------
// Shortcuts
// ---------------------------------------------------------------------------------------------------------------

// A window of the test's own with one text field; `focus` puts the keyboard focus into it in this frame.
void text_field(bool focus) {
  static char buffer[64] = "";
  ImGui::SetNextWindowPos(ImVec2(600, 600));
  ImGui::Begin("field", nullptr, ImGuiWindowFlags_NoSavedSettings);
  if (focus) ImGui::SetKeyboardFocusHere();
  ImGui::InputText("##field", buffer, sizeof buffer);
  ImGui::End();
}

// A text field takes the focus in the second frame and still has it in the third, when Ctrl+K is
// pressed. In the same frame the search box takes the focus, clearing focus_search.
TEST(AppKeys, CtrlKFocusesTheSearchWhateverHasTheFocus) {
  Window w;
  w.frame([] { text_field(false); });
  w.frame([] { text_field(true); });
  w.frame([] { text_field(false); });
  w.key(GuiKey::K, CTRL);
  bool had_focus = false;
  w.frame([&] {
    had_focus = w.gui->widget_has_focus();
    text_field(false);
  });
  EXPECT_TRUE(had_focus);
  EXPECT_FALSE(w.app->focus_search);  // the search box took the request in the same frame
  ImGui::SetCurrentContext(w.gui->imgui());
  EXPECT_NE(ImGui::GetActiveID(), 0u);  // and its field holds the focus
  w.frame();
  EXPECT_TRUE(w.gui->widget_has_focus());
}

// Plain and Shift+Enter compute only on a capability page with no text field focused. Ctrl+Enter
// also computes while a field is focused. Several Enter events in one frame start a single
// compute, a release starts none, and Home ignores all of these.
TEST(AppKeys, ComputeShortcuts) {
  struct Case {
    const char* name;
    bool capability_page;
    bool field_focused;
    std::vector<std::pair<GuiModifiers, GuiKeyAction>> enters;
    std::uint64_t computes;
  };
  const auto P = GuiKeyAction::Press;
  const auto R = GuiKeyAction::Repeat;
  const Case cases[] = {
      {"Enter", true, false, {{{}, P}}, 1},
      {"Enter three times in a frame", true, false, {{{}, P}, {{}, R}, {{}, R}}, 1},
      {"Shift+Enter", true, false, {{SHIFT, P}}, 1},
      {"Enter with a field focused", true, true, {{{}, P}}, 0},
      {"Enter on Home", false, false, {{{}, P}}, 0},
      {"Ctrl+Enter", true, false, {{CTRL, P}}, 1},
      {"Ctrl+Enter twice", true, false, {{CTRL, P}, {CTRL, R}}, 1},
      {"Ctrl+Enter with a field focused", true, true, {{CTRL, P}}, 1},
      {"Ctrl+Enter on Home", false, false, {{CTRL, P}}, 0},
      {"Ctrl+Enter and Enter", true, false, {{CTRL, P}, {{}, P}}, 1},
      {"a release only", true, false, {{{}, GuiKeyAction::Release}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    if (c.capability_page) app_open_capability(*w.app, *w.gui, "halvorn", "heat_index", false);
    w.frame([&] { text_field(false); });
    w.frame([&] { text_field(c.field_focused); });
    w.frame([&] { text_field(false); });
    // Every key event is queued before the frame that reads it, so all of them fall in the same
    // frame.
    for (auto [mods, action] : c.enters) w.key(GuiKey::Enter, mods, action);
    int ctrl_enter_left = -1;
    w.frame([&] { text_field(false); },
            [&] {
              // Counted after app_update: any Ctrl+Enter still queued here would have reached the
              // test's field, so the expected 0 shows that the application removes these events
              // before widgets run.
              ctrl_enter_left = 0;
              for (const GuiKeyEvent& e : w.gui->key_events())
                if (e.key == GuiKey::Enter && e.modifiers.ctrl) ++ctrl_enter_left;
            });
    EXPECT_EQ(w.app->request_counter, c.computes);
    EXPECT_EQ(ctrl_enter_left, 0);  // consumed before any widget
  }
}

// One compute per frame that has a press or a repeat. The last frame has no key and adds none, so
// three frames give 3.
TEST(AppKeys, HoldingEnterComputesInEveryFrameWithARepeat) {
  Window w;
  app_open_capability(*w.app, *w.gui, "halvorn", "heat_index", false);
  for (int i = 0; i < 3; ++i) {
    w.key(GuiKey::Enter, {}, i == 0 ? GuiKeyAction::Press : GuiKeyAction::Repeat);
    w.frame();
  }
  w.frame();
  EXPECT_EQ(w.app->request_counter, 3u);
}

// ---------------------------------------------------------------------------------------------------------------
// Panels and the About window
// ---------------------------------------------------------------------------------------------------------------

ImGuiWindow* find_window(const char* name) { return ImGui::FindWindowByName(name); }

// These numbers show a 1320×860 viewport: a top bar across the full width, a 330-wide side panel
// below it, and the central panel taking the remaining 990. Both panels fill the height left under
// the top bar.
TEST(AppPanels, LayoutFromTheViewport) {
  Window w;
  w.frame();
  w.frame();
  ImGui::SetCurrentContext(w.gui->imgui());
  ImGuiWindow* top = find_window("top");
  ImGuiWindow* nav = find_window("nav");
  ImGuiWindow* central = find_window("##central");
  ASSERT_TRUE(top && nav && central);
  EXPECT_EQ(top->Pos, ImVec2(0, 0));
  EXPECT_EQ(top->Size.x, 1320);
  EXPECT_GE(top->Size.y, 20);
  EXPECT_EQ(top->Size.y, w.app->top_height);
  EXPECT_EQ(nav->Pos, ImVec2(0, top->Size.y));
  EXPECT_EQ(nav->Size, ImVec2(330, 860 - top->Size.y));
  EXPECT_EQ(central->Pos, ImVec2(330, top->Size.y));
  EXPECT_EQ(central->Size, ImVec2(990, 860 - top->Size.y));
  EXPECT_EQ(top->WindowPadding, ImVec2(14, 9));
  EXPECT_EQ(nav->WindowPadding, ImVec2(12, 12));
  EXPECT_EQ(central->WindowPadding, ImVec2(20, 14));
  EXPECT_EQ(top->WindowBorderSize, 1.0f);
  EXPECT_EQ(central->WindowBorderSize, 0.0f);
  EXPECT_EQ(top->WindowRounding, 0.0f);
}

// A helper sets the mouse, runs one frame, and reads the cursor left by that frame. The side
// panel's edge, here within 2 px of 330, shows the resize cursor, while x = 340 does not. While
// dragging, the width follows the mouse, clamped to 250–560, and it stops changing once the button
// is released.
TEST(AppPanels, SidePanelDragsBetweenItsLimits) {
  Window w;
  w.frame();
  w.frame();
  ImGuiIO& io = ImGui::GetIO();
  auto move = [&](float x, bool down) {
    ImGui::SetCurrentContext(w.gui->imgui());
    io.MousePos = ImVec2(x, 400);
    io.MouseDown[0] = down;
    ImGuiMouseCursor cursor = ImGuiMouseCursor_Arrow;
    w.frame(nullptr, [&] { cursor = ImGui::GetMouseCursor(); });
    return cursor;
  };
  EXPECT_EQ(move(328, false), ImGuiMouseCursor_ResizeEW);  // over the edge
  EXPECT_EQ(move(340, false), ImGuiMouseCursor_Arrow);  // the central panel's margin
  move(328, false);
  move(328, true);
  move(100, true);
  EXPECT_EQ(w.app->side_width, 250);
  move(900, true);
  EXPECT_EQ(w.app->side_width, 560);
  move(400, true);
  EXPECT_EQ(w.app->side_width, 400);
  move(400, false);
  move(700, false);
  EXPECT_EQ(w.app->side_width, 400);
  w.frame();
  ImGui::SetCurrentContext(w.gui->imgui());
  EXPECT_EQ(find_window("nav")->Size.x, 400);
  EXPECT_EQ(find_window("##central")->Pos.x, 400);
}

// The About window opens centred on the 1320×860 viewport, at (660, 430), and is 420 wide, fixed
// in place and size. about_fade reaches 1 within 12 frames. Clicking the title bar's close button
// clears about_open, and the fade then returns to 0. The second round shows that it reopens.
TEST(AppPanels, AboutWindowOpensCentredAndItsCloseButtonClearsTheFlag) {
  Window w;
  w.frame();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    w.app->about_open = true;
    for (int i = 0; i < 12; ++i) w.frame();
    ImGui::SetCurrentContext(w.gui->imgui());
    ImGuiWindow* about = find_window("About QORVEN Halvorn");
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->Active);
    EXPECT_EQ(about->Size.x, 420);
    EXPECT_NEAR(about->Pos.x + about->Size.x / 2, 660, 0.5);  // positions are whole pixels
    EXPECT_NEAR(about->Pos.y + about->Size.y / 2, 430, 0.5);
    EXPECT_TRUE(about->Flags & ImGuiWindowFlags_NoMove);
    EXPECT_TRUE(about->Flags & ImGuiWindowFlags_NoResize);
    EXPECT_TRUE(about->Flags & ImGuiWindowFlags_NoCollapse);
    EXPECT_EQ(w.app->about_fade, 1.0f);
    // The close button sits at the right end of the title bar.
    ImRect bar = about->TitleBarRect();
    ImGuiIO& io = ImGui::GetIO();
    // The close button's centre is half the font size plus the frame padding in from the title
    // bar's right end, and halfway down the bar.
    ImVec2 close(bar.Max.x - ImGui::GetStyle().FramePadding.x - ImGui::GetFontSize() * 0.5f,
                 (bar.Min.y + bar.Max.y) / 2);
    io.MousePos = close;
    // Hover, press and release happen in three separate frames: Dear ImGui buttons act on release
    // over the hovered item.
    w.frame();
    io.MouseDown[0] = true;
    w.frame();
    io.MouseDown[0] = false;
    w.frame();
    EXPECT_FALSE(w.app->about_open);
    for (int i = 0; i < 12; ++i) w.frame();
    EXPECT_EQ(w.app->about_fade, 0.0f);
    EXPECT_FALSE(find_window("About QORVEN Halvorn")->Active);
    // The mouse is moved off-screen so the next round does not start while hovering over the close
    // button.
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
  }
}

// A busy page asks for another frame on each frame it draws. Once the answer is applied, frames
// stop asking. Each take_repaint_request also clears the request, which is why it is called before
// each frame that is checked.
TEST(AppPanels, ABusyPageAsksForFrames) {
  Window w({"halvorn/heat_index", std::nullopt, std::nullopt});
  w.gui->take_repaint_request();
  w.frame();
  EXPECT_TRUE(w.gui->take_repaint_request());
  w.fake.run_job();
  w.frame();
  w.gui->take_repaint_request();
  w.frame();
  EXPECT_FALSE(w.gui->take_repaint_request());
}

// ---------------------------------------------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------------------------------------------

TEST(AppTextures, OnlyFullyTransparentPixelsChange) {
  const std::vector<std::uint8_t> in = {10, 20, 30, 0, 10, 20, 30, 255, 64, 0, 0, 128, 0, 0, 0, 0, 255, 255, 255, 1};
  const std::vector<std::uint8_t> out = {0, 0, 0, 0, 10, 20, 30, 255, 64, 0, 0, 128, 0, 0, 0, 0, 255, 255, 255, 1};
  EXPECT_EQ(app_texture_pixels(in), out);
  EXPECT_TRUE(app_texture_pixels({}).empty());
}

// The rasteriser's images, whose transparent pixels are colourless, go up as they are, without a copy.
TEST(AppTextures, PixelsThatWouldNotChangeAreKnownAsSuch) {
  using Px = std::vector<std::uint8_t>;
  // Each case checks that the predicate agrees with whether converting the pixels would change
  // them. The colourless, transparent case is unchanged, and colour under alpha 0 is not.
  const Px cases[] = {
      {},
      {0, 0, 0, 0, 10, 20, 30, 255, 64, 0, 0, 128},  // transparent and colourless: unchanged
      {255, 255, 255, 1, 0, 0, 0, 0},
      {10, 20, 30, 0, 10, 20, 30, 255},  // colour under alpha 0
      {0, 0, 0, 255, 0, 0, 1, 0},
      {0, 1, 0, 0},
      {5, 0, 0, 0},
  };
  for (const Px& in : cases) {
    SCOPED_TRACE(::testing::PrintToString(in));
    EXPECT_EQ(app_texture_pixels_unchanged(in), app_texture_pixels(in) == in);
  }
  EXPECT_TRUE(app_texture_pixels_unchanged(cases[1]));
  EXPECT_FALSE(app_texture_pixels_unchanged(cases[3]));
}

// The result has exactly one entry per input figure, in input order. A figure with no image, or
// with pixels that do not match its size, still gets an entry, but with no texture: 3×3 needs 36
// bytes and this one has 7. Equal slugs share the texture name, but each figure gets its own
// texture.
TEST(AppTextures, OneEntryPerFigureInOrder) {
  auto gui = GuiContext::create_headless();
  EXPECT_TRUE(app_upload_figures(*gui, {}).empty());
  DesktopFigure wrong = figure("wrong");
  wrong.image = std::make_shared<const FigureImage>(FigureImage{3, 3, std::vector<std::uint8_t>(7)});
  std::vector<FigureTexture> list = app_upload_figures(*gui, {figure("a"), figure("b", false), figure("a"), wrong});
  ASSERT_EQ(list.size(), 4u);
  EXPECT_TRUE(list[0].texture);
  EXPECT_FALSE(list[1].texture);
  EXPECT_TRUE(list[2].texture);
  EXPECT_FALSE(list[3].texture);  // pixels that do not fit the sizes make no texture
  EXPECT_EQ(list[0].texture.name(), "fig-a");
  EXPECT_EQ(list[2].texture.name(), "fig-a");
  EXPECT_NE(list[0].texture.id(), list[2].texture.id());
  EXPECT_EQ(list[0].texture.width(), 2u);
  EXPECT_EQ(list[1].figure.slug, "b");
  EXPECT_EQ(list[1].figure.title, "Title b");
  EXPECT_EQ(list[3].figure.slug, "wrong");
}

// ---------------------------------------------------------------------------------------------------------------
// Theme
// ---------------------------------------------------------------------------------------------------------------

TEST(AppTheme, Palettes) {
  struct Case {
    const char* name;
    ImU32 UiPalette::*entry;
    ImU32 dark, light;
  };
  const Case cases[] = {
      {"panel", &UiPalette::panel, IM_COL32(0x12, 0x11, 0x17, 255), IM_COL32(0xf5, 0xf4, 0xf8, 255)},
      {"faint", &UiPalette::faint, IM_COL32(0x17, 0x16, 0x1d, 255), IM_COL32(0xee, 0xec, 0xf3, 255)},
      {"card", &UiPalette::card, IM_COL32(0x1d, 0x1c, 0x25, 255), IM_COL32(0xff, 0xff, 0xff, 255)},
      {"border", &UiPalette::border, IM_COL32(0x30, 0x2e, 0x3b, 255), IM_COL32(0xe0, 0xde, 0xe8, 255)},
      {"text", &UiPalette::text, IM_COL32(0xe8, 0xe6, 0xef, 255), IM_COL32(0x1d, 0x1b, 0x26, 255)},
      {"weak", &UiPalette::weak, IM_COL32(0xa0, 0x9d, 0xac, 255), IM_COL32(0x6b, 0x68, 0x78, 255)},
      {"accent", &UiPalette::accent, IM_COL32(0xff, 0x5c, 0x93, 255), IM_COL32(0xe0, 0x30, 0x6f, 255)},
      {"good", &UiPalette::good, IM_COL32(0x3d, 0xd6, 0x9b, 255), IM_COL32(0x12, 0x8a, 0x5e, 255)},
      {"bad", &UiPalette::bad, IM_COL32(0xff, 0x8a, 0x7a, 255), IM_COL32(0xb4, 0x3a, 0x2a, 255)},
      {"input", &UiPalette::input, IM_COL32(0x14, 0x13, 0x1a, 255), IM_COL32(0xfa, 0xf9, 0xfc, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(theme_palette(true).*c.entry, c.dark);
    EXPECT_EQ(theme_palette(false).*c.entry, c.light);
  }
}

// Unpremultiplying scales each colour channel by 255 over the alpha, rounded. For {115, 41, 66,
// 115}: 41·255/115 ≈ 90.9 gives 91, and 66·255/115 ≈ 146.3 gives 146. An alpha of 0 gives all
// zeros instead of dividing.
TEST(AppTheme, SelectionAndHitRowFills) {
  EXPECT_EQ(theme_visuals(true).selection_fill, (ThemePremultiplied{115, 41, 66, 115}));
  EXPECT_EQ(theme_visuals(false).selection_fill, (ThemePremultiplied{56, 12, 28, 64}));
  EXPECT_EQ(theme_hit_row_fill(true), (ThemePremultiplied{56, 20, 32, 56}));
  EXPECT_EQ(theme_hit_row_fill(false), (ThemePremultiplied{22, 5, 11, 26}));
  // Dear ImGui blends straight alpha: the accent at the fill's alpha.
  EXPECT_EQ(theme_unpremultiply({115, 41, 66, 115}), IM_COL32(255, 91, 146, 115));
  EXPECT_EQ(theme_unpremultiply({56, 12, 28, 64}), IM_COL32(223, 48, 112, 64));
  EXPECT_EQ(theme_unpremultiply({9, 9, 9, 0}), IM_COL32(0, 0, 0, 0));
}

TEST(AppTheme, StyleTableForBothThemes) {
  struct Case {
    const char* item;
    ImGuiCol col;
    ImU32 dark, light;
  };
  const UiPalette& D = THEME_DARK_PALETTE;
  const UiPalette& L = THEME_LIGHT_PALETTE;
  const Case cases[] = {
      {"text", ImGuiCol_Text, D.text, L.text},
      {"window fill", ImGuiCol_WindowBg, D.card, L.card},
      {"widget outline", ImGuiCol_Border, D.border, L.border},
      {"text field", ImGuiCol_FrameBg, D.input, L.input},
      {"button at rest", ImGuiCol_Button, IM_COL32(0x3c, 0x3c, 0x3c, 255), IM_COL32(0xe6, 0xe6, 0xe6, 255)},
      {"button hovered", ImGuiCol_ButtonHovered, IM_COL32(0x46, 0x46, 0x46, 255), IM_COL32(0xdc, 0xdc, 0xdc, 255)},
      {"button pressed", ImGuiCol_ButtonActive, IM_COL32(0x37, 0x37, 0x37, 255), IM_COL32(0xa5, 0xa5, 0xa5, 255)},
      {"selected item", ImGuiCol_Header, IM_COL32(255, 91, 146, 115), IM_COL32(223, 48, 112, 64)},
      {"selected text", ImGuiCol_TextSelectedBg, IM_COL32(255, 91, 146, 115), IM_COL32(223, 48, 112, 64)},
      {"separator", ImGuiCol_Separator, D.border, L.border},
      {"title bar", ImGuiCol_TitleBgActive, D.faint, L.faint},
      {"no striped rows", ImGuiCol_TableRowBgAlt, 0, 0},
  };
  auto gui = GuiContext::create_headless();
  // Going light, then dark, then light again checks that applying a theme replaces every listed
  // colour instead of leaving the previous theme's values, and that the spacing, padding and
  // rounding are the same in both themes.
  for (bool dark : {false, true, false}) {
    theme_apply(*gui, dark);
    EXPECT_EQ(theme_is_dark(*gui), dark);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.item) + (dark ? " dark" : " light"));
      EXPECT_EQ(colour_of(*gui, c.col), dark ? c.dark : c.light);
    }
    const ImGuiStyle& s = ImGui::GetStyle();
    EXPECT_EQ(s.ItemSpacing, ImVec2(8, 7));
    EXPECT_EQ(s.FramePadding, ImVec2(10, 5));
    EXPECT_EQ(s.WindowRounding, 10);
    EXPECT_EQ(s.WindowBorderSize, 1);
    EXPECT_EQ(s.PopupRounding, 6);
    EXPECT_EQ(s.FrameRounding, 6);
    EXPECT_EQ(s.FrameBorderSize, 1);
  }
  const ThemeVisuals& d = theme_visuals(true);
  const ThemeVisuals& l = theme_visuals(false);
  EXPECT_TRUE(d.dark);
  EXPECT_FALSE(l.dark);
  EXPECT_EQ(d.window_outline, (ThemeStroke{1.0f, IM_COL32(0x3c, 0x3c, 0x3c, 255)}));
  EXPECT_EQ(l.window_outline, (ThemeStroke{1.0f, IM_COL32(0xbe, 0xbe, 0xbe, 255)}));
  EXPECT_EQ(d.hovered.text, (ThemeStroke{1.5f, IM_COL32(0xf0, 0xf0, 0xf0, 255)}));
  EXPECT_EQ(l.active.text, (ThemeStroke{2.0f, IM_COL32(0, 0, 0, 255)}));
  EXPECT_EQ(d.open.weak_fill, IM_COL32(0x2d, 0x2d, 0x2d, 255));
  EXPECT_EQ(d.window_shadow, (ThemeShadow{10, 20, 15, 0, IM_COL32(0, 0, 0, 96)}));
  EXPECT_EQ(l.popup_shadow, (ThemeShadow{6, 10, 8, 0, IM_COL32(0, 0, 0, 25)}));
  EXPECT_EQ(d.code_bg, IM_COL32(0x40, 0x40, 0x40, 255));
  EXPECT_EQ(l.warning, IM_COL32(0xff, 0x64, 0x00, 255));
  EXPECT_EQ(d.text_cursor, (ThemeStroke{2.0f, IM_COL32(0xc0, 0xde, 0xff, 255)}));
  EXPECT_EQ(l.link, L.accent);
  EXPECT_EQ(d.panel_fill, D.panel);
}

// Each style is checked for its size and its font family.
TEST(AppTheme, TextStyles) {
  struct Case {
    TextStyle style;
    float size;
    std::string_view family;
  };
  const Case cases[] = {{TextStyle::Heading, 22.0f, "bold"},
                        {TextStyle::Body, 14.5f, "proportional"},
                        {TextStyle::Button, 14.0f, "proportional"},
                        {TextStyle::Small, 12.0f, "proportional"},
                        {TextStyle::Monospace, 14.0f, "monospace"}};
  for (const Case& c : cases) {
    EXPECT_EQ(theme_text_style(c.style).size, c.size);
    EXPECT_EQ(theme_text_style(c.style).family, c.family);
  }
}

// Upper-casing uses full Unicode mappings, which can lengthen text: "ß" becomes "SS", and the "ﬁ"
// ligature becomes "FI". An invalid byte becomes U+FFFD, encoded in UTF-8 as EF BF BD.
TEST(AppTheme, BadgeUpperCasesWithTheFullMapping) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"Holds when", "HOLDS WHEN"}, {"Straße", "STRASSE"}, {"ﬁgures", "FIGURES"}, {"αβγ", "ΑΒΓ"}, {"", ""},
      {"a\xff", "A\xef\xbf\xbd"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(theme_upper(c.in), c.out);
  }
  auto gui = GuiContext::create_headless();
  gui->run_frame([&] {
    ImGui::Begin("badge");
    ImVec2 before = ImGui::GetCursorScreenPos();
    theme_badge(*gui, IM_COL32(1, 2, 3, 255), "Holds when");
    // Drawing a badge moves the layout cursor down, so it takes up a line in the window.
    EXPECT_GT(ImGui::GetCursorScreenPos().y, before.y);
    ImGui::End();
  });
}

}  // namespace
