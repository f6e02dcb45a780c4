// The program's window on a virtual X display: it opens with the program's title, class and size, a request to
// close it (as a window manager sends one) ends the program normally, and the application run in a real window
// computes its page and paints its panels in the theme's colours.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/entry.h"
#include "support/process.h"
#include "support/screen.h"
#include "support/xvfb_test.h"

namespace {

class AppWindow : public XvfbTest {};

TEST_F(AppWindow, OpensWithTheProgramsTitleAndClosesWhenAsked) {
  const std::vector<std::string> command_lines[] = {
      {},
      // Values that name nothing the program knows do not keep the window from opening.
      {"--open", "nowhere/none", "--theme", "purple", "--ask", ""},
      // A compute still running when the window closes does not keep the program from ending normally.
      {"--open", "halvorn/heat_index"},
  };
  for (const auto& args : command_lines) {
    SCOPED_TRACE(args.empty() ? "no arguments" : args[1]);
    ChildProcess program(QORVEN_PROGRAM, args, {{"DISPLAY", display()}, {"WAYLAND_DISPLAY", std::nullopt}});
    ASSERT_TRUE(program.started());
    std::optional<XWindowFacts> window = x_wait_for_window(display(), "QORVEN Halvorn", 60);
    if (!window) {
      ProcessResult r = program.finish(0);
      FAIL() << "no window; the program wrote: " << r.out << r.err;
    }
    EXPECT_EQ(window->instance_name, "qorven-halvorn");
    EXPECT_EQ(window->class_name, "qorven-halvorn");
    EXPECT_EQ(window->width, 1320);
    EXPECT_EQ(window->height, 860);
    ASSERT_TRUE(x_ask_to_close(display(), window->id));
    ProcessResult r = program.finish(60);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(x_wait_until_gone(display(), "QORVEN Halvorn", 30));
  }
}

// The application in a real window until its page's result has arrived, then one screenshot.
struct Observed {
  std::optional<ComputeResult> result;
  std::size_t figures = 0, images = 0, textures = 0;
  std::optional<RgbaImage> shot;
  float top_height = 0;
};

class ObservingApp : public GuiApp {
 public:
  ObservingApp(std::unique_ptr<App> app, Observed* seen) : app_(std::move(app)), seen_(seen) {}
  void update(GuiContext& gui) override {
    app_->update(gui);
    CapPage* page = app_capability_page(*app_);
    // The top bar's height is measured from its content: its first frame lays the panels out again.
    const bool settled = app_->top_height == last_top_;
    last_top_ = app_->top_height;
    if (!asked_ && settled && page && page->result && !page->busy) {
      seen_->result = page->result;
      seen_->figures = page->figures.size();
      for (const FigureTexture& f : page->figures) {
        seen_->images += f.figure.image != nullptr;
        seen_->textures += static_cast<bool>(f.texture);
      }
      seen_->top_height = app_->top_height;
      gui.request_screenshot();  // a copy of this frame
      asked_ = true;
    } else if (asked_) {
      seen_->shot = gui.take_screenshot();
      gui.request_close();
    }
    gui.request_repaint();
  }

 private:
  std::unique_ptr<App> app_;
  Observed* seen_;
  bool asked_ = false;
  float last_top_ = -1;
};

TEST_F(AppWindow, ComputesTheOpenedPageAndPaintsThePanelsInTheThemesColours) {
  struct Case {
    std::string theme;
    Rgb faint, panel;
  };
  const Case cases[] = {{"dark", {0x17, 0x16, 0x1d}, {0x12, 0x11, 0x17}},
                        {"light", {0xee, 0xec, 0xf3}, {0xf5, 0xf4, 0xf8}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theme);
    Watchdog watchdog;
    Observed seen;
    WindowOptions options;
    options.title = app_window_title();
    options.app_id = app_program_name();
    options.width = APP_WINDOW_WIDTH;
    options.height = APP_WINDOW_HEIGHT;
    std::optional<std::string> error = window_run(options, [&](GuiContext& gui) {
      return std::make_unique<ObservingApp>(app_create({"halvorn/heat_index", c.theme, std::nullopt}, gui), &seen);
    });
    ASSERT_FALSE(error) << *error;
    ASSERT_TRUE(seen.result);
    EXPECT_EQ(seen.result->outcome, "SOLVED");
    EXPECT_GT(seen.images, 0u);             // the heat index has figures...
    EXPECT_EQ(seen.textures, seen.images);  // ...and every drawn one has its texture
    ASSERT_TRUE(seen.shot);
    const Screenshot shot(std::move(*seen.shot));
    ASSERT_EQ(shot.width(), 1320);
    ASSERT_EQ(shot.height(), 860);
    screenshot_keep(shot, "window-" + c.theme);
    auto at = [&](int x, int y) { return shot.at(x, y); };
    const int top = static_cast<int>(seen.top_height);
    ASSERT_GE(top, 20);
    // Interior pixels inside each panel's inner margin, where no content reaches.
    EXPECT_EQ(at(700, 4), c.faint);  // the top band
    EXPECT_EQ(at(1300, top - 4), c.faint);
    EXPECT_EQ(at(5, top + 300), c.faint);  // the side panel, 330 wide
    EXPECT_EQ(at(327, top + 300), c.faint);
    EXPECT_EQ(at(5, 855), c.faint);
    EXPECT_EQ(at(332, top + 300), c.panel);  // the central panel's margins beside the page column
    EXPECT_EQ(at(1312, 855), c.panel);
    EXPECT_EQ(at(340, 855), c.panel);
    // The Compute button's fill, the same in both themes, and the cards' fill in the page column.
    const PixelRect column{360, top, 1290, 860};
    const Rgb card_fill = c.theme == "dark" ? Rgb{0x1d, 0x1c, 0x25} : Rgb{0xff, 0xff, 0xff};
    std::size_t compute = shot.count({0xe0, 0x30, 0x6f}, column), card = shot.count(card_fill, column);
    EXPECT_GT(compute, 1500u);
    EXPECT_GT(card, 100000u);
  }
}

}  // namespace
