// The window runner on a virtual X display: each suite starts its own Xvfb (support/xvfb_test.h).
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/svg.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "qor-assets.h"
#include "support/xvfb_test.h"

namespace {

// Each window test runs on the suite's own virtual display.
class PlatformWindow : public XvfbTest {};

std::string run_command(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  pclose(pipe);
  return out;
}

WindowOptions program_like_options() {
  WindowOptions o;
  o.title = "QORVEN Test Window";
  o.app_id = "qorven-test";
  o.width = 1320;
  o.height = 860;
  o.min_width = 760;
  o.min_height = 520;
  o.icon = icon_decode_png(*asset_get("icon.png"));
  return o;
}

// Runs `body` in every frame until it answers true, then closes the window.
class ScriptApp : public GuiApp {
 public:
  explicit ScriptApp(std::function<bool(GuiContext&)> body) : body_(std::move(body)) {}
  void update(GuiContext& gui) override {
    ImGui::SetNextWindowPos(ImVec2(20, 20));
    ImGui::Begin("test");
    ImGui::Text("frame %llu", static_cast<unsigned long long>(gui.frame_count()));
    ImGui::End();
    if (body_(gui)) gui.request_close();
  }

 private:
  std::function<bool(GuiContext&)> body_;
};

TEST_F(PlatformWindow, OpensWithTitleClassSizeMinimumSizeAndIconAndCloses) {
  Watchdog watchdog;
  std::string wininfo, props, icon;
  bool created = false, destroyed = false;
  struct Tracked : ScriptApp {
    bool* destroyed;
    Tracked(std::function<bool(GuiContext&)> body, bool* d) : ScriptApp(std::move(body)), destroyed(d) {}
    ~Tracked() override { *destroyed = true; }
  };
  std::optional<std::string> error = window_run(program_like_options(), [&](GuiContext&) {
    created = true;
    return std::make_unique<Tracked>(
        [&](GuiContext& gui) {
          gui.request_repaint();
          if (gui.frame_count() < 3) return false;
          const std::string name = "-name 'QORVEN Test Window'";
          wininfo = run_command("xwininfo " + name);
          props = run_command("xprop " + name + " WM_NAME _NET_WM_NAME WM_CLASS WM_NORMAL_HINTS");
          // The icon property holds width, height, then one ARGB word per pixel from the top left.
          icon = run_command("xprop " + name + " -f _NET_WM_ICON 32c ' = $0, $1, $2, $5250\\n' _NET_WM_ICON");
          return true;
        },
        &destroyed);
  });
  EXPECT_FALSE(error.has_value()) << *error;
  EXPECT_TRUE(created);
  EXPECT_TRUE(destroyed);  // the runner owned the application until the window closed
  EXPECT_NE(wininfo.find("Width: 1320"), std::string::npos) << wininfo;
  EXPECT_NE(wininfo.find("Height: 860"), std::string::npos) << wininfo;
  EXPECT_NE(props.find("WM_NAME(STRING) = \"QORVEN Test Window\""), std::string::npos) << props;
  EXPECT_NE(props.find("_NET_WM_NAME(UTF8_STRING) = \"QORVEN Test Window\""), std::string::npos) << props;
  EXPECT_NE(props.find("WM_CLASS(STRING) = \"qorven-test\", \"qorven-test\""), std::string::npos) << props;
  EXPECT_NE(props.find("program specified minimum size: 760 by 520"), std::string::npos) << props;
  // 256 x 256; the top left corner is transparent, the pixel at (128, 20) opaque.
  EXPECT_NE(icon.find("_NET_WM_ICON(CARDINAL) = 256, 256, 0, 42"), std::string::npos) << icon;
  // The window is gone once the runner has returned: the server removes it as soon as it has handled the runner's
  // last requests, which a loaded machine may delay.
  EXPECT_TRUE(x_wait_until_gone(display(), "QORVEN Test Window", 30));
}

TEST_F(PlatformWindow, DrawsFramesWithTexturesAndHandsOverAScreenshot) {
  Watchdog watchdog;
  std::optional<RgbaImage> shot;
  GuiTexture kept;
  std::optional<std::string> error = window_run(program_like_options(), [&](GuiContext&) {
    struct Draw : GuiApp {
      std::optional<RgbaImage>* shot;
      GuiTexture* kept;
      GuiTexture figure;
      void update(GuiContext& gui) override {
        if (!figure) {
          auto img = svg_render(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">)"
                                R"(<rect width="40" height="20" fill="#2060c0"/></svg>)",
                                1.0f);
          figure = gui.load_texture("figure", img->width, img->height, img->pixels);
        }
        ImDrawList* draw = ImGui::GetBackgroundDrawList();
        draw->AddRectFilled(ImVec2(100, 100), ImVec2(200, 150), IM_COL32(255, 0, 0, 255));
        draw->AddImage(figure.id(), ImVec2(300, 100), ImVec2(340, 120));
        gui.request_repaint();
        if (gui.frame_count() == 4) gui.request_screenshot();
        if (gui.frame_count() == 5) {
          *shot = gui.take_screenshot();
          *kept = std::move(figure);  // a texture that outlives the window
          gui.request_close();
        }
      }
    };
    auto app = std::make_unique<Draw>();
    app->shot = &shot;
    app->kept = &kept;
    return app;
  });
  EXPECT_FALSE(error.has_value()) << *error;
  ASSERT_TRUE(shot.has_value());
  EXPECT_EQ(shot->width, 1320u);
  EXPECT_EQ(shot->height, 860u);
  auto at = [&](std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = &shot->pixels[(std::size_t{y} * shot->width + x) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(150, 125), (std::array<int, 3>{255, 0, 0}));    // the filled rectangle
  EXPECT_EQ(at(320, 110), (std::array<int, 3>{32, 96, 192}));  // the rasterised figure, through its texture
  EXPECT_EQ(at(1000, 800), (std::array<int, 3>{0, 0, 0}));     // the cleared background
  EXPECT_TRUE(kept);
  kept = GuiTexture();  // released after its window: nothing happens
}

// Text in a window: the frame is the same whether the fonts were built ahead, while the window opened, or by the
// window's context itself; and every pixel of the text is a mix of the background and the text's colour, so the
// font texture reads as white with the glyphs' coverage as alpha.
TEST_F(PlatformWindow, TextDrawsTheSameWithFontsBuiltAheadAndMixesOnlyItsOwnColour) {
  GuiFontDefinitions fonts = gui_default_fonts();
  fonts.fonts["sans"] = GuiFontData{*asset_get("fonts/DejaVuSans.ttf"), 0};
  auto& proportional = fonts.families[std::string(GUI_PROPORTIONAL)];
  proportional.insert(proportional.begin(), "sans");
  fonts.sizes = {22.0f};
  const ImVec2 box_min(50, 50), box_max(650, 110);
  struct Run {
    std::optional<RgbaImage> shot;
    bool built_ahead = false;
  };
  auto run = [&](bool ahead) {
    Watchdog watchdog;
    Run r;
    WindowOptions options = program_like_options();
    if (ahead) options.fonts_ahead = GuiFontsAhead::start([fonts] { return fonts; });
    std::optional<std::string> error = window_run(options, [&](GuiContext& gui) {
      gui.set_fonts(fonts);
      return std::make_unique<ScriptApp>([&](GuiContext& g) {
        ImDrawList* draw = ImGui::GetForegroundDrawList();
        draw->AddRectFilled(box_min, box_max, IM_COL32(0, 0, 255, 255));
        draw->AddText(g.font(GUI_PROPORTIONAL, 22), 22, ImVec2(60, 65), IM_COL32(255, 255, 0, 255),
                      "QORVEN Halvorn \xCE\xB1\xCE\xB2 \xE2\x88\x92 0123 Wg");
        g.request_repaint();
        if (g.frame_count() == 3) g.request_screenshot();
        if (g.frame_count() < 4) return false;
        r.shot = g.take_screenshot();
        r.built_ahead = g.fonts_built_ahead();
        return true;
      });
    });
    EXPECT_FALSE(error.has_value()) << *error;
    return r;
  };
  Run ahead = run(true), own = run(false);
  EXPECT_TRUE(ahead.built_ahead);
  EXPECT_FALSE(own.built_ahead);
  ASSERT_TRUE(ahead.shot && own.shot);
  EXPECT_TRUE(ahead.shot->pixels == own.shot->pixels);
  int covered = 0, mixed = 0, foreign = 0;
  for (int y = int(box_min.y); y < int(box_max.y); ++y) {
    for (int x = int(box_min.x); x < int(box_max.x); ++x) {
      const std::uint8_t* p = &ahead.shot->pixels[(std::size_t(y) * ahead.shot->width + std::size_t(x)) * 4];
      // Blue (0, 0, 255) mixed with yellow (255, 255, 0) by the coverage c: (c, c, 255 - c).
      if (p[0] != p[1] || std::abs(int(p[0]) + int(p[2]) - 255) > 1) ++foreign;
      if (p[0] == 255) ++covered;
      if (p[0] > 0 && p[0] < 255) ++mixed;
    }
  }
  EXPECT_EQ(foreign, 0);
  EXPECT_GT(covered, 100);  // glyph stems are fully covered...
  EXPECT_GT(mixed, 100);    // ...and their edges smoothed
}

TEST_F(PlatformWindow, RepaintRequestsFromAnotherThreadWakeTheSleepingLoop) {
  Watchdog watchdog;
  auto enough = std::make_shared<std::atomic<bool>>(false);
  GuiRepainter outlived;
  std::uint64_t frames = 0;
  std::optional<std::string> error = window_run(program_like_options(), [&](GuiContext& gui) {
    outlived = gui.repainter();
    return std::make_unique<ScriptApp>([&](GuiContext& g) {
      frames = g.frame_count();
      // The loop sleeps a few frames after the last input; a worker then asks for further frames, which only a
      // wake-up of the sleeping loop can give (without it the watchdog stops the test). Requests that arrive
      // while a frame runs may be answered by one frame, so the worker asks until it has seen enough of them.
      if (frames == 1) {
        thread_spawn([r = g.repainter(), enough] {
          for (int i = 0; i < 1000 && !enough->load(); ++i) {
            usleep(50 * 1000);
            r.request();
          }
        });
      }
      if (frames >= 8) enough->store(true);
      return frames >= 8;
    });
  });
  enough->store(true);
  EXPECT_FALSE(error.has_value()) << *error;
  EXPECT_GE(frames, 8u);
  outlived.request();  // the window is closed: the request goes nowhere
}

// A window that has drawn and closed leaves the user's cache and home folders as they were: the graphics driver
// keeps no shader cache for the program. A setting of the user's own is left as it is.
TEST_F(PlatformWindow, TheGraphicsDriverWritesNoFileUnlessTheUserAsksForIt) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::optional<std::string> user_setting;  // MESA_SHADER_CACHE_DISABLE before the run
    std::string setting_after;
  } cases[] = {
      {"no setting", std::nullopt, "true"},
      {"the user's own", "yes", "yes"},
  };
  const char* home = std::getenv("HOME");
  const std::optional<std::string> home_before = home ? std::optional<std::string>(home) : std::nullopt;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Watchdog watchdog;
    const fs::path folder = fs::path(testing::TempDir()) / ("qor_window_files_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_CACHE_HOME", folder.c_str(), 1);
    if (c.user_setting)
      setenv("MESA_SHADER_CACHE_DISABLE", c.user_setting->c_str(), 1);
    else
      unsetenv("MESA_SHADER_CACHE_DISABLE");
    std::uint64_t frames = 0;
    std::optional<std::string> error = window_run(program_like_options(), [&](GuiContext&) {
      return std::make_unique<ScriptApp>([&](GuiContext& gui) {
        gui.request_repaint();
        frames = gui.frame_count();
        return frames >= 3;
      });
    });
    EXPECT_FALSE(error.has_value()) << *error;
    EXPECT_GE(frames, 3u);
    const char* setting = std::getenv("MESA_SHADER_CACHE_DISABLE");
    EXPECT_EQ(setting ? std::string(setting) : "(unset)", c.setting_after);
    std::vector<std::string> written;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
      written.push_back(fs::relative(e.path(), folder).string());
    EXPECT_EQ(written, std::vector<std::string>{});
    fs::remove_all(folder);
  }
  unsetenv("XDG_CACHE_HOME");
  unsetenv("MESA_SHADER_CACHE_DISABLE");
  if (home_before)
    setenv("HOME", home_before->c_str(), 1);
  else
    unsetenv("HOME");
}

TEST_F(PlatformWindow, WithoutADisplayTheRunnerAnswersWhy) {
  std::string saved = display();
  unsetenv("DISPLAY");
  bool created = false;
  std::optional<std::string> error = window_run(program_like_options(), [&](GuiContext&) {
    created = true;
    return std::make_unique<ScriptApp>([](GuiContext&) { return true; });
  });
  setenv("DISPLAY", saved.c_str(), 1);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(*error, "the window system did not start (X11: The DISPLAY environment variable is missing)");
  EXPECT_FALSE(created);
}

}  // namespace
