// The application in a real window on a virtual X display, used as a person uses it: xdotool sends real X key and
// mouse events to the window, and the screens are read back from screenshots of the window's frames by their
// structure (panel colours, cards found by their fill and outline, the Compute button's fill, the colours inside
// figure cards, the rectangle a window covers), never compared pixel for pixel with a stored image.
//
// The window runs on the test's thread; a script thread sends the input and asks the frames for screenshots and
// for the application's state, and waits for each screen by polling with a generous deadline, so that a slow
// machine (software GL, sanitizers, a loaded CI runner) makes the test slower, not flaky.
//
// Set QOR_SHOT_DIR to a folder to keep the screenshots the runs look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/entry.h"
#include "app/theme.h"
#include "support/process.h"
#include "support/screen.h"
#include "support/xvfb.h"
#include "support/xvfb_test.h"

namespace {

using Clock = std::chrono::steady_clock;

// Deadlines, generous for sanitizer builds on a loaded machine.
constexpr double WAIT_SECONDS = 90;

// The full path of a program on PATH, or nothing.
std::optional<std::string> find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// The application's state as a frame left it, in plain values the script thread may read.
struct Facts {
  std::uint64_t frame = 0;
  bool capability = false;
  std::string key;
  bool busy = false;
  std::string outcome;
  std::size_t figures = 0, textures = 0;
  bool figures_dark = false;
  bool dark = false;
  bool about_open = false;
  bool text_input = false;  // a text field has the keyboard focus
  bool ask_applied = false;  // the open page is the one the last reading was applied to
  std::string search_text, ask_text;
  std::vector<std::pair<std::string, std::string>> form;  // value and unit text of each input
  int top_height = 0;
  int width = 0, height = 0;
  int mouse_x = -1, mouse_y = -1;  // where the frame saw the pointer
  bool mouse_down = false;         // the left button, as the frame saw it
};

Facts facts_of(App& app) {
  Facts f;
  f.dark = app.dark;
  f.about_open = app.about_open;
  f.text_input = ImGui::GetIO().WantTextInput;
  f.search_text = app.search_text;
  f.ask_text = app.ask_text;
  f.top_height = static_cast<int>(app.top_height);
  f.width = static_cast<int>(ImGui::GetIO().DisplaySize.x);
  f.height = static_cast<int>(ImGui::GetIO().DisplaySize.y);
  if (ImGui::IsMousePosValid()) {
    f.mouse_x = static_cast<int>(ImGui::GetIO().MousePos.x);
    f.mouse_y = static_cast<int>(ImGui::GetIO().MousePos.y);
  }
  f.mouse_down = ImGui::GetIO().MouseDown[0];
  if (CapPage* page = app_capability_page(app)) {
    f.capability = true;
    f.key = page->key;
    f.busy = page->busy;
    if (page->result) f.outcome = page->result->outcome;
    f.figures = page->figures.size();
    for (const FigureTexture& t : page->figures) f.textures += static_cast<bool>(t.texture);
    f.figures_dark = page->figures_dark;
    f.ask_applied = app.applied_request && app.applied_request->second == page->key;
    for (const FormInput& in : page->form.inputs) f.form.push_back({in.value, in.unit});
  }
  return f;
}

// Between the window's frames (UI thread) and the script (its own thread).
class Driver {
 public:
  Driver(std::string display, std::string xdotool) : display_(std::move(display)), xdotool_(std::move(xdotool)) {}

  // ---- UI thread ----

  void frame(App& app, GuiContext& gui) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!repainter_) repainter_ = gui.repainter();
    facts_ = facts_of(app);
    facts_.frame = ++frames_;
    if (shot_pending_) {
      if (std::optional<RgbaImage> image = gui.take_screenshot()) {
        shot_ = Screenshot(std::move(*image));
        shot_facts_ = pending_facts_;
        shot_pending_ = false;
      }
    }
    if (want_shot_ && !shot_pending_) {
      gui.request_screenshot();  // this frame, read back once it is drawn
      pending_facts_ = facts_;
      shot_pending_ = true;
      want_shot_ = false;
    }
    if (shot_pending_ || want_frames_ > frames_) gui.request_repaint();
    if (close_) gui.request_close();
    changed_.notify_all();
  }

  void window_gone() {
    std::lock_guard<std::mutex> lock(mutex_);
    gone_ = true;
    changed_.notify_all();
  }

  // ---- script thread ----

  // Waits until a frame's state satisfies `ok`; the last state seen either way.
  std::pair<bool, Facts> wait(const std::function<bool(const Facts&)>& ok, double seconds = WAIT_SECONDS) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (!gone_ && !(frames_ > 0 && ok(facts_)) && Clock::now() < deadline) {
      // Frames run on input and on requests; ask for one now and then, so that no state goes unseen.
      if (repainter_) repainter_->request();
      changed_.wait_until(lock, std::min(deadline, Clock::now() + std::chrono::milliseconds(200)));
    }
    return {frames_ > 0 && ok(facts_), facts_};
  }

  // Lets `n` more frames run.
  void frames(int n) {
    std::uint64_t until;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      until = frames_ + static_cast<std::uint64_t>(n);
      want_frames_ = until;
    }
    poke();
    wait([&](const Facts& f) { return f.frame >= until; });
  }

  // A screenshot of the next frame, with the state that frame drew.
  std::optional<std::pair<Screenshot, Facts>> shot(double seconds = WAIT_SECONDS) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      shot_.reset();
      want_shot_ = true;
    }
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::unique_lock<std::mutex> lock(mutex_);
    while (!gone_ && !shot_) {
      lock.unlock();
      poke();
      lock.lock();
      if (changed_.wait_until(lock, std::min(deadline, Clock::now() + std::chrono::milliseconds(200))) ==
              std::cv_status::timeout &&
          Clock::now() >= deadline)
        break;
    }
    if (!shot_) return std::nullopt;
    std::pair<Screenshot, Facts> out(std::move(*shot_), shot_facts_);
    shot_.reset();
    return out;
  }

  // Screenshots until `ok` accepts one; that one, or nothing at the deadline (the last one is kept to look at as
  // `name`-last).
  std::optional<Screenshot> shot_until(const std::string& name,
                                       const std::function<bool(const Screenshot&, const Facts&)>& ok,
                                       double seconds = WAIT_SECONDS) {
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::optional<Screenshot> last;
    while (Clock::now() < deadline) {
      auto s = shot(std::max(1.0, std::chrono::duration<double>(deadline - Clock::now()).count()));
      if (!s) break;
      if (ok(s->first, s->second)) {
        screenshot_keep(s->first, name);
        return std::move(s->first);
      }
      last = std::move(s->first);
      usleep(100 * 1000);
    }
    if (last) screenshot_keep(*last, name + "-last");
    ADD_FAILURE() << "the screen \"" << name << "\" never showed"
                  << (std::getenv("QOR_SHOT_DIR") ? " (its last screenshot is kept)" : "");
    return std::nullopt;
  }

  // The state of the latest frame.
  Facts now() { return wait([](const Facts&) { return true; }).second; }

  void close() {
    std::lock_guard<std::mutex> lock(mutex_);
    close_ = true;
    if (repainter_) repainter_->request();
  }

  // Runs xdotool with `args` on the display.
  bool xdo(const std::vector<std::string>& args) {
    ProcessResult r = process_run(xdotool_, args, {{"DISPLAY", display_}}, 60);
    if (r.exit_code != 0) ADD_FAILURE() << "xdotool failed: " << r.err;
    return r.exit_code == 0;
  }

  // Waits for the window and gives it the keyboard focus, as a click of the user would.
  bool start(const std::string& title) {
    if (!wait([](const Facts& f) { return f.frame > 0; }).first) return false;
    std::optional<XWindowFacts> w = x_wait_for_window(display_, title, WAIT_SECONDS);
    if (!w) return false;
    window_ = std::to_string(w->id);
    return xdo({"windowfocus", "--sync", window_});
  }

  const std::string& window() const { return window_; }

  // Keys and text go to the focused window through the XTEST extension, as from a keyboard.
  bool key(const std::string& keys) { return xdo({"key", "--clearmodifiers", "--delay", "60", keys}); }
  // The window hands the widgets at most one press and release of a key per frame, and the typed characters in
  // step with the keys, so a burst of typing goes through a frame at a time; a person types slower than that, and
  // so do these runs: after the text, enough frames run for every key of it to be through.
  bool type(const std::string& text) {
    bool ok = xdo({"type", "--clearmodifiers", "--delay", "60", text});
    frames(3 * static_cast<int>(text.size()) + 20);
    return ok;
  }
  // The pointer moves to a point of the window (in its pixels) and a frame sees it there; then the left button
  // goes down, a frame sees it down, and up again, a frame sees it up: a click that no frame can miss.
  bool click(int x, int y) {
    if (!move(x, y) || !xdo({"mousedown", "1"})) return false;
    bool down = wait([](const Facts& f) { return f.mouse_down; }).first;
    EXPECT_TRUE(down) << "no frame saw the button down";
    if (!xdo({"mouseup", "1"})) return false;
    bool up = wait([](const Facts& f) { return !f.mouse_down; }).first;
    EXPECT_TRUE(up) << "no frame saw the button up";
    frames(2);
    return down && up;
  }
  // Turns the mouse wheel down `notches` times over a point of the window.
  bool wheel_down(int x, int y, int notches) {
    return move(x, y) && xdo({"click", "--repeat", std::to_string(notches), "--delay", "40", "5"}) && (frames(2), true);
  }
  bool move(int x, int y) {
    if (!xdo({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)})) return false;
    auto seen = wait([&](const Facts& f) { return f.mouse_x == x && f.mouse_y == y; });
    EXPECT_TRUE(seen.first) << "no frame saw the pointer at " << x << ", " << y << " (it is at " << seen.second.mouse_x
                            << ", " << seen.second.mouse_y << ")";
    return seen.first;
  }

 private:
  void poke() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (repainter_) repainter_->request();
  }

  std::string display_, xdotool_, window_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<GuiRepainter> repainter_;
  Facts facts_, pending_facts_, shot_facts_;
  std::uint64_t frames_ = 0, want_frames_ = 0;
  bool want_shot_ = false, shot_pending_ = false, close_ = false, gone_ = false;
  std::optional<Screenshot> shot_;
};

class DrivenApp : public GuiApp {
 public:
  DrivenApp(std::unique_ptr<App> app, Driver* driver) : app_(std::move(app)), driver_(driver) {}
  void update(GuiContext& gui) override {
    app_->update(gui);
    driver_->frame(*app_, gui);
  }

 private:
  std::unique_ptr<App> app_;
  Driver* driver_;
};

// ---------------------------------------------------------------------------------------------------------------
// Reading the screens
// ---------------------------------------------------------------------------------------------------------------

constexpr Rgb COMPUTE_FILL = {0xe0, 0x30, 0x6f};
// The greys of the figures' stylesheet in the light palette and their replacements in the dark one.
constexpr Rgb FIGURE_GREYS_LIGHT[] = {{0x85, 0x82, 0x8f}, {0x7f, 0x7c, 0x8a}, {0x8a, 0x87, 0x94}};
constexpr Rgb FIGURE_GREYS_DARK[] = {{0xb4, 0xb1, 0xbf}, {0xb9, 0xb6, 0xc4}, {0xa1, 0x9e, 0xac}};

std::size_t count_greys(const Screenshot& s, const PixelRect& r, bool dark) {
  std::size_t n = 0;
  for (const Rgb& g : dark ? FIGURE_GREYS_DARK : FIGURE_GREYS_LIGHT) n += s.count(g, r);
  return n;
}

// The central panel, below the top bar and right of the side panel (330 points wide).
PixelRect central(const Screenshot& s, const Facts& f) { return {331, f.top_height + 1, s.width(), s.height()}; }

// The cards of the page: regions of the card fill outlined left and right in the border colour.
std::vector<PixelRect> cards(const Screenshot& s, const Facts& f) {
  const UiPalette& p = theme_palette(f.dark);
  std::vector<PixelRect> out;
  for (const FilledBox& b : s.boxes(rgb_of(p.card), rgb_of(p.border), central(s, f), 120, 24))
    if (b.outlined_left && b.outlined_right) out.push_back(b.box);
  return out;
}

// The card holding the Compute button (its fill, the same in both themes), and its index in `all`.
std::optional<std::size_t> inputs_card(const Screenshot& s, const std::vector<PixelRect>& all) {
  for (std::size_t i = 0; i < all.size(); ++i)
    if (s.count(COMPUTE_FILL, all[i]) > 1500) return i;
  return std::nullopt;
}

// Figure cards: cards whose inside is mostly not the card fill over a large block and holds many colours (a
// drawn figure), as opposed to cards of text.
bool is_figure_card(const Screenshot& s, const PixelRect& card, bool dark) {
  return card.height() > 150 && s.distinct_colours(card) > 150 && count_greys(s, card, dark) + count_greys(s, card, !dark) > 40;
}

// Whether a figure card's drawing is in the `dark` palette: its greys, and the other palette's only where an edge
// happens to blend to one.
bool figure_in_palette(const Screenshot& s, const PixelRect& card, bool dark) {
  std::size_t own = count_greys(s, card, dark), other = count_greys(s, card, !dark);
  return own > 40 && other * 10 < own;
}

std::vector<PixelRect> figure_cards(const Screenshot& s, const Facts& f) {
  std::vector<PixelRect> out;
  for (const PixelRect& c : cards(s, f))
    if (is_figure_card(s, c, f.dark)) out.push_back(c);
  return out;
}

// The framed buttons of the top bar, left to right: regions of the theme's button fill.
std::vector<PixelRect> top_buttons(const Screenshot& s, const Facts& f) {
  const ThemeVisuals& v = theme_visuals(f.dark);
  std::vector<PixelRect> out;
  for (const FilledBox& b :
       s.boxes(rgb_of(v.inactive.weak_fill), rgb_of(v.inactive.outline.colour), {0, 0, s.width(), f.top_height}, 30, 12))
    out.push_back(b.box);
  std::sort(out.begin(), out.end(), [](const PixelRect& a, const PixelRect& b) { return a.x0 < b.x0; });
  return out;
}

// Every panel shows the palette's colour at points inside its margins where no content reaches.
void expect_panels(const Screenshot& s, const Facts& f, bool dark) {
  const UiPalette& p = theme_palette(dark);
  const int w = s.width(), h = s.height(), top = f.top_height;
  EXPECT_EQ(s.at(w / 2, 3), rgb_of(p.faint)) << "top bar";
  EXPECT_EQ(s.at(w - 5, top - 3), rgb_of(p.faint)) << "top bar";
  EXPECT_EQ(s.at(4, top + 300), rgb_of(p.faint)) << "side panel";
  EXPECT_EQ(s.at(4, h - 4), rgb_of(p.faint)) << "side panel";
  EXPECT_EQ(s.at(329, top + 200), rgb_of(p.border)) << "side panel's outline";
  EXPECT_EQ(s.at(334, h - 4), rgb_of(p.panel)) << "central panel";
  EXPECT_EQ(s.at(w - 4, h - 4), rgb_of(p.panel)) << "central panel";
  std::vector<PixelRect> all = cards(s, f);
  EXPECT_FALSE(all.empty()) << "cards in the card fill, outlined in the border colour";
}

class AppEndToEnd : public XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    if (HasFatalFailure()) return;
    std::optional<std::string> xdotool = find_on_path("xdotool");
    if (!xdotool) GTEST_SKIP() << "xdotool is not installed (scripts/install-deps.sh installs it)";
    xdotool_ = *xdotool;
  }

  // Opens the application's window with `options` and runs `script` against it on a thread of its own; the
  // window closes when the script ends.
  void run(AppOptions options, const std::function<void(Driver&)>& script) {
    Watchdog watchdog(900);
    Driver driver(display(), xdotool_);
    WindowOptions window;
    window.title = app_window_title();
    window.app_id = app_program_name();
    window.width = APP_WINDOW_WIDTH;
    window.height = APP_WINDOW_HEIGHT;
    window.min_width = APP_WINDOW_MIN_WIDTH;
    window.min_height = APP_WINDOW_MIN_HEIGHT;
    std::thread thread([&] {
      if (driver.start(window.title))
        script(driver);
      else
        ADD_FAILURE() << "the window did not open or take the focus";
      driver.close();
    });
    std::optional<std::string> error = window_run(window, [&](GuiContext& gui) {
      return std::make_unique<DrivenApp>(app_create(options, gui), &driver);
    });
    driver.window_gone();
    thread.join();
    EXPECT_FALSE(error) << *error;
  }

  std::string xdotool_;
};

// The capability page's cards once computed: the inputs card with the Compute button, the formula card above it
// with its formula box, the outcome card below it whose title is in the theme's `good` colour. Answers the index
// of the inputs card, or nothing when the screen does not show all that (yet).
std::optional<std::size_t> computed_page(const Screenshot& s, const Facts& f, std::string* why = nullptr) {
  const UiPalette& p = theme_palette(f.dark);
  auto no = [&](const std::string& reason) {
    if (why) *why = reason;
    return std::nullopt;
  };
  std::vector<PixelRect> all = cards(s, f);
  std::optional<std::size_t> inputs = inputs_card(s, all);
  if (!inputs) return no("no card holds the Compute button");
  if (*inputs == 0) return no("no formula card above the inputs card");
  const PixelRect& formula = all[*inputs - 1];
  bool formula_box = false;
  for (const FilledBox& b : s.boxes(rgb_of(p.input), rgb_of(p.border), formula, formula.width() * 8 / 10, 40))
    formula_box = formula_box || (b.outlined_left && b.outlined_right && b.outlined_top && b.outlined_bottom);
  if (!formula_box) return no("the formula card has no outlined formula box");
  if (*inputs + 1 >= all.size()) return no("no outcome card below the inputs card");
  const PixelRect& outcome = all[*inputs + 1];
  PixelRect title{outcome.x0, outcome.y0, outcome.x1, outcome.y0 + 44};
  if (s.count(rgb_of(p.good), title) < 40) return no("the outcome card's title is not in the good colour");
  if (s.count(rgb_of(p.bad), outcome) > 0) return no("the outcome card shows the bad colour");
  return inputs;
}

// Scrolls the central panel to its end with the mouse wheel and waits for figure cards to show.
std::optional<Screenshot> scroll_to_figures(Driver& d, const std::string& name, std::size_t wanted) {
  Facts f = d.now();
  d.wheel_down(f.width - 60, f.height / 2, 25);
  return d.shot_until(name, [&](const Screenshot& s, const Facts& f) { return figure_cards(s, f).size() >= wanted; });
}

// The text fields of a card: regions of the field fill outlined in the border colour, top to bottom.
std::vector<PixelRect> fields(const Screenshot& s, const Facts& f, const PixelRect& card) {
  const UiPalette& p = theme_palette(f.dark);
  std::vector<PixelRect> out;
  for (const FilledBox& b : s.boxes(rgb_of(p.input), rgb_of(p.border), card, 40, 16))
    if (b.outlined_left && b.outlined_right && b.box.height() < 40) out.push_back(b.box);
  return out;
}

// Rests the pointer on the central panel's margin, where it hovers nothing.
void rest_pointer(Driver& d) {
  Facts f = d.now();
  d.move(f.width - 6, f.height - 6);
}

// Waits for the open page's compute to finish, and for the screen to show it.
std::optional<Screenshot> computed(Driver& d, const std::string& name, const std::string& key) {
  auto done = d.wait([](const Facts& f) { return f.capability && !f.busy && !f.outcome.empty() && f.textures > 0; });
  EXPECT_TRUE(done.first) << "no page computed: page open " << done.second.capability << ", busy " << done.second.busy
                          << ", outcome \"" << done.second.outcome << "\", textures " << done.second.textures
                          << ", a field has the focus " << done.second.text_input << ", search \""
                          << done.second.search_text << "\"";
  EXPECT_EQ(done.second.key, key);
  EXPECT_EQ(done.second.outcome, "SOLVED");
  rest_pointer(d);
  std::string why;
  std::optional<Screenshot> shot =
      d.shot_until(name, [&](const Screenshot& s, const Facts& f) { return computed_page(s, f, &why).has_value(); });
  EXPECT_TRUE(shot) << why;
  return shot;
}

// ---------------------------------------------------------------------------------------------------------------
// The runs
// ---------------------------------------------------------------------------------------------------------------

// Home, Ctrl+K, "heat index", Enter: the heat index page opens and computes; its title says "Answer" in the
// theme's good colour, the formula box is there, the two inputs stand side by side and the figures two to a row
// in cards with drawn pixels.
TEST_F(AppEndToEnd, SearchOpensTheHeatIndexAndComputesIt) {
  run({std::nullopt, "dark", std::nullopt}, [](Driver& d) {
    // The home page: the model's overview cards, and no Compute button.
    std::optional<Screenshot> home = d.shot_until("home-dark", [](const Screenshot& s, const Facts& f) {
      return !f.capability && cards(s, f).size() >= 4 && !inputs_card(s, cards(s, f));
    });
    ASSERT_TRUE(home);
    // The model tree's topic headers are text on the panel, without a frame or fill of their own.
    Facts at_home = d.now();
    EXPECT_GT(home->share(rgb_of(THEME_DARK_PALETTE.faint), {0, at_home.top_height + 80, 320, home->height()}), 0.85);
    ASSERT_TRUE(d.key("ctrl+k"));
    ASSERT_TRUE(d.wait([](const Facts& f) { return f.text_input; }).first) << "Ctrl+K did not focus the search box";
    ASSERT_TRUE(d.type("heat index"));
    auto typed = d.wait([](const Facts& f) { return f.search_text == "heat index"; });
    ASSERT_TRUE(typed.first) << "the search box holds \"" << typed.second.search_text << "\"";
    ASSERT_TRUE(d.key("Return"));
    std::optional<Screenshot> page = computed(d, "heat-index-dark", "heat_index");
    ASSERT_TRUE(page);
    Facts f = d.now();
    std::vector<PixelRect> all = cards(*page, f);
    std::vector<PixelRect> editors = fields(*page, f, all[*inputs_card(*page, all)]);
    ASSERT_EQ(editors.size(), 3u);  // T's value and unit, RH's value: one row
    EXPECT_EQ(editors[0].y0, editors[2].y0);
    EXPECT_LT(editors[0].x1, editors[1].x0);
    EXPECT_LT(editors[1].x1, editors[2].x0);

    std::optional<Screenshot> figures = scroll_to_figures(d, "heat-index-figures-dark", 2);
    ASSERT_TRUE(figures);
    std::vector<PixelRect> shown = figure_cards(*figures, f);
    ASSERT_GE(shown.size(), 2u);
    // Two columns: the first two figure cards side by side, each under half the central panel.
    EXPECT_EQ(shown[0].y0, shown[1].y0);
    EXPECT_LT(shown[0].x1, shown[1].x0);
    EXPECT_LT(shown[0].width(), (figures->width() - 330) / 2);
    for (const PixelRect& c : shown) {
      SCOPED_TRACE(to_string(c));
      EXPECT_GT(figures->distinct_colours(c), 150u);
      EXPECT_TRUE(figure_in_palette(*figures, c, true));
    }
  });
}

// The documented question of the heat index typed into the ask box, then Enter: the page opens with the ask card
// above the formula card, fills in the values read from the question and computes them.
TEST_F(AppEndToEnd, TheDocumentedQuestionOpensTheAskCardAndTheResult) {
  const std::string question = "Heat index with temperature = 32 °C and relative humidity = 70 %.";
  // The US keyboard has no key for the degree sign: one of its free keys gets it, before the window opens.
  ASSERT_TRUE(x_map_keysyms(display(), {"degree"}));
  run({std::nullopt, "light", std::nullopt}, [&](Driver& d) {
    std::optional<Screenshot> home = d.shot_until("ask-home-light", [](const Screenshot& s, const Facts& f) {
      return cards(s, f).size() >= 4 && f.top_height > 20;
    });
    ASSERT_TRUE(home);
    // The ask box: the widest text field of the top bar.
    Facts f = d.now();
    std::vector<PixelRect> top = fields(*home, f, {0, 0, home->width(), f.top_height});
    ASSERT_FALSE(top.empty());
    PixelRect box = *std::max_element(top.begin(), top.end(), [](auto& a, auto& b) { return a.width() < b.width(); });
    EXPECT_GT(box.width(), home->width() / 2);
    ASSERT_TRUE(d.click(box.centre_x(), box.centre_y()));
    ASSERT_TRUE(d.wait([](const Facts& f) { return f.text_input; }).first) << "the click did not focus the ask box";
    ASSERT_TRUE(d.type(question));
    auto typed = d.wait([&](const Facts& f) { return f.ask_text == question; });
    ASSERT_TRUE(typed.first) << "the ask box holds \"" << typed.second.ask_text << "\"";
    ASSERT_TRUE(d.key("Return"));
    auto read = d.wait([](const Facts& f) { return f.capability && f.ask_applied; });
    ASSERT_TRUE(read.first) << "the question opened no page";
    // Both inputs filled from the question.
    ASSERT_EQ(read.second.form.size(), 2u);
    EXPECT_NE(read.second.form[0].first, "");
    EXPECT_NE(read.second.form[1].first, "");
    std::optional<Screenshot> page = computed(d, "ask-heat-index-light", "heat_index");
    ASSERT_TRUE(page);
    f = d.now();
    std::vector<PixelRect> all = cards(*page, f);
    std::optional<std::size_t> inputs = inputs_card(*page, all);
    ASSERT_TRUE(inputs);
    ASSERT_GE(*inputs, 2u) << "the ask card stands above the formula card";
    // The ask card's first row: "Read as:" and the page's title in the accent colour.
    const PixelRect& ask = all[*inputs - 2];
    const UiPalette& p = theme_palette(false);
    EXPECT_GT(page->count(rgb_of(p.accent), {ask.x0, ask.y0, ask.x1, ask.y0 + 40}), 30u);
    EXPECT_LT(ask.height(), all[*inputs - 1].height());
  });
}

// The theme button in the top bar: every panel's colour changes to the other palette at once, and the figures are
// drawn again in it (their greys change); a second click brings the first theme back the same way.
TEST_F(AppEndToEnd, TheThemeButtonSwitchesEveryPanelAndRedrawsTheFigures) {
  run({"halvorn/heat_index", "dark", std::nullopt}, [](Driver& d) {
    ASSERT_TRUE(computed(d, "theme-page-dark", "heat_index"));
    std::optional<Screenshot> before = scroll_to_figures(d, "theme-figures-dark", 2);
    ASSERT_TRUE(before);
    Facts f = d.now();
    expect_panels(*before, f, true);
    for (const PixelRect& c : figure_cards(*before, f)) EXPECT_TRUE(figure_in_palette(*before, c, true));
    bool dark = true;
    for (const char* name : {"theme-figures-light", "theme-figures-dark-again"}) {
      SCOPED_TRACE(name);
      auto current = d.shot();
      ASSERT_TRUE(current);
      std::vector<PixelRect> buttons = top_buttons(current->first, current->second);
      ASSERT_GE(buttons.size(), 2u) << "the theme button and About at the right end";
      const PixelRect& theme = buttons[buttons.size() - 2];
      EXPECT_GT(theme.x0, current->first.width() * 3 / 4);
      ASSERT_TRUE(d.click(theme.centre_x(), theme.centre_y()));
      dark = !dark;
      rest_pointer(d);
      std::string why;
      std::optional<Screenshot> after = d.shot_until(name, [&](const Screenshot& s, const Facts& f) {
        why = "theme dark " + std::to_string(f.dark) + ", figures dark " + std::to_string(f.figures_dark);
        if (f.dark != dark || f.figures_dark != dark) return false;
        std::vector<PixelRect> shown = figure_cards(s, f);
        why += ", figure cards " + std::to_string(shown.size());
        for (const PixelRect& c : shown)
          why += ", greys " + std::to_string(count_greys(s, c, dark)) + "/" + std::to_string(count_greys(s, c, !dark));
        return shown.size() >= 2 && std::all_of(shown.begin(), shown.end(), [&](const PixelRect& c) {
                 return figure_in_palette(s, c, dark);
               });
      });
      ASSERT_TRUE(after) << why;
      expect_panels(*after, d.now(), dark);
    }
  });
}

// About opens centred in the window, 420 points wide, and its title bar's close button closes it.
TEST_F(AppEndToEnd, AboutOpensCentredAndClosesWithItsButton) {
  run({std::nullopt, "light", std::nullopt}, [](Driver& d) {
    rest_pointer(d);
    std::optional<Screenshot> before = d.shot_until("about-before-light", [](const Screenshot& s, const Facts& f) {
      return cards(s, f).size() >= 4 && f.top_height > 20;
    });
    ASSERT_TRUE(before);
    Facts f = d.now();
    const UiPalette& p = theme_palette(false);
    std::vector<PixelRect> buttons = top_buttons(*before, f);
    ASSERT_FALSE(buttons.empty());
    ASSERT_TRUE(d.click(buttons.back().centre_x(), buttons.back().centre_y()));
    rest_pointer(d);
    const PixelRect below{0, f.top_height + 1, before->width(), before->height()};
    PixelRect window;
    // The title bar's rows: from the window's top edge down to the first row of the window's own fill.
    auto title_end_of = [&](const Screenshot& s, const PixelRect& w) {
      int end = w.y0 + 1;
      while (end < w.y1 && s.at(w.x0 + 6, end) != rgb_of(p.card)) ++end;
      return end;
    };
    std::optional<Screenshot> open = d.shot_until("about-open-light", [&](const Screenshot& s, const Facts& now) {
      std::optional<PixelRect> r = s.changed(*before, below);
      if (!now.about_open || !r) return false;
      window = *r;
      if (s.share(rgb_of(p.card), window) <= 0.5) return false;  // the window's own fill, opaque
      // Faded in all the way: the title bar shows its own fill, no longer a blend with what lies under it.
      const int end = title_end_of(s, window);
      return end - window.y0 > 10 &&
             s.at(window.x0 + 6, (window.y0 + end) / 2) == rgb_of(theme_visuals(false).faint_bg);
    });
    ASSERT_TRUE(open);
    SCOPED_TRACE(to_string(window));
    EXPECT_NEAR(window.width(), 420, 1);
    EXPECT_NEAR(window.x0 + window.x1, open->width(), 2);  // centred
    EXPECT_NEAR(window.y0 + window.y1, open->height(), 2);
    EXPECT_GT(window.height(), 150);
    // The title bar: the faint fill across the window's top; its close button at the right end.
    // Left of the title's text, which starts after the frame's padding.
    const int left = window.x0 + 6;
    const int title_end = title_end_of(*open, window);
    ASSERT_GT(title_end - window.y0, 10);
    ASSERT_LT(title_end - window.y0, 50);
    EXPECT_EQ(open->at(left, (window.y0 + title_end) / 2), rgb_of(theme_visuals(false).faint_bg));
    PixelRect mark{window.x1, title_end, window.x0, window.y0};  // the close button's cross
    for (int y = window.y0 + 2; y < title_end - 1; ++y)
      for (int x = window.x1 - 40; x < window.x1 - 2; ++x)
        if (open->at(x, y) != rgb_of(theme_visuals(false).faint_bg)) {
          mark = {std::min(mark.x0, x), std::min(mark.y0, y), std::max(mark.x1, x + 1), std::max(mark.y1, y + 1)};
        }
    ASSERT_LT(mark.x0, mark.x1) << "no close button in the title bar";
    ASSERT_TRUE(d.click(mark.centre_x(), mark.centre_y()));
    rest_pointer(d);
    EXPECT_TRUE(d.shot_until("about-closed-light", [&](const Screenshot& s, const Facts& now) {
      return !now.about_open && !s.changed(*before, window);
    }));
  });
}

// The window made 760 wide: one column of inputs (RH's field under T's) and one column of figure cards.
TEST_F(AppEndToEnd, ANarrowWindowStacksTheInputsAndTheFigures) {
  run({"halvorn/heat_index", "dark", std::nullopt}, [](Driver& d) {
    ASSERT_TRUE(computed(d, "narrow-before-dark", "heat_index"));
    ASSERT_TRUE(d.xdo({"windowsize", d.window(), "760", "860"}));
    ASSERT_TRUE(d.wait([](const Facts& f) { return f.width == 760; }).first) << "the window kept its width";
    rest_pointer(d);
    std::string why;
    std::optional<Screenshot> page = d.shot_until("narrow-dark", [&](const Screenshot& s, const Facts& f) {
      return s.width() == 760 && computed_page(s, f, &why).has_value();
    });
    ASSERT_TRUE(page) << why;
    Facts f = d.now();
    std::vector<PixelRect> all = cards(*page, f);
    const PixelRect& inputs = all[*inputs_card(*page, all)];
    std::vector<PixelRect> editors = fields(*page, f, inputs);
    ASSERT_EQ(editors.size(), 3u);  // T's value and unit in one row, RH's value in the next
    EXPECT_EQ(editors[0].y0, editors[1].y0);
    EXPECT_GT(editors[2].y0, editors[0].y1);
    EXPECT_EQ(editors[2].x0, editors[0].x0);
    EXPECT_GT(editors[2].width(), inputs.width() * 3 / 4);

    std::optional<Screenshot> figures = scroll_to_figures(d, "narrow-figures-dark", 2);
    ASSERT_TRUE(figures);
    std::vector<PixelRect> shown = figure_cards(*figures, f);
    ASSERT_GE(shown.size(), 2u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      SCOPED_TRACE(to_string(shown[i]));
      EXPECT_EQ(shown[i].x0, inputs.x0);  // as wide as the page column
      EXPECT_EQ(shown[i].x1, inputs.x1);
      if (i > 0) {
        EXPECT_GT(shown[i].y0, shown[i - 1].y1);
      }
      EXPECT_TRUE(figure_in_palette(*figures, shown[i], true));
    }
  });
}

}  // namespace
