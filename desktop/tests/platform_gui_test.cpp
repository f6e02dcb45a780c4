// The GUI context without a window: fonts from the embedded faces, the frame's keys and shortcuts, repaints and
// textures, all with no display and no GL.
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "panic.h"
#include "panic_quiet.h"
#include "platform/gui.h"
#include "platform/thread.h"
#include "qor-assets.h"

namespace {

GuiFontData embedded(const char* name) {
  auto bytes = asset_get(name);
  EXPECT_TRUE(bytes.has_value()) << name;
  return {bytes ? *bytes : std::span<const unsigned char>{}, 0};
}

// The window's font families: six embedded faces, the standard families led by DejaVu Sans and DejaVu Sans Mono,
// and the named families for headings and mathematics, each falling back on the proportional list.
GuiFontDefinitions program_fonts() {
  GuiFontDefinitions d = gui_default_fonts();
  d.fonts["sans"] = embedded("fonts/DejaVuSans.ttf");
  d.fonts["bold"] = embedded("fonts/DejaVuSans-Bold.ttf");
  d.fonts["mono"] = embedded("fonts/DejaVuSansMono.ttf");
  d.fonts["serif"] = embedded("fonts/DejaVuSerif.ttf");
  d.fonts["serif-it"] = embedded("fonts/DejaVuSerif-Italic.ttf");
  d.fonts["serif-bf"] = embedded("fonts/DejaVuSerif-Bold.ttf");
  auto& proportional = d.families[std::string(GUI_PROPORTIONAL)];
  proportional.insert(proportional.begin(), "sans");
  auto& monospace = d.families[std::string(GUI_MONOSPACE)];
  monospace.insert(monospace.begin(), "mono");
  monospace.push_back("sans");
  auto with_proportional = [&](std::vector<std::string> head) {
    head.insert(head.end(), proportional.begin(), proportional.end());
    return head;
  };
  d.families["bold"] = with_proportional({"bold", "sans"});
  d.families["math"] = with_proportional({"serif"});
  d.families["math-it"] = with_proportional({"serif-it", "serif"});
  d.families["math-bf"] = with_proportional({"serif-bf", "serif"});
  d.sizes = {14.5f, 22.0f};
  return d;
}

// A glyph's box and advance: equal for the same face at the same size, different between faces.
std::array<float, 5> shape(ImFont* font, ImWchar c) {
  const ImFontGlyph* g = font ? font->FindGlyphNoFallback(c) : nullptr;
  if (!g) return {-1, -1, -1, -1, -1};
  return {g->X0, g->Y0, g->X1, g->Y1, g->AdvanceX};
}

float advance(ImFont* font, ImWchar c) { return shape(font, c)[4]; }

class HeadlessGui : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");  // no display at all
    gui_ = GuiContext::create_headless();
  }
  void TearDown() override {
    gui_.reset();
    if (!display_.empty()) setenv("DISPLAY", display_.c_str(), 1);
  }
  void frame(const std::function<void()>& body = [] {}) { gui_->run_frame(body); }
  void key(GuiKey k, GuiKeyAction action, GuiModifiers mods = {}) { gui_->input_key(k, mods, action); }
  void tap(GuiKey k, GuiModifiers mods = {}) {
    key(k, GuiKeyAction::Press, mods);
    key(k, GuiKeyAction::Release, mods);
  }
  static bool toolkit_key_down(int glfw_code) { return ImGui::GetIO().KeysDown[glfw_code]; }

  std::unique_ptr<GuiContext> gui_;
  std::string display_;
};

const GuiModifiers CTRL{true, false, false, false};

TEST_F(HeadlessGui, BuildsTheFontAtlasFromTheEmbeddedFacesWithoutCopying) {
  gui_->set_fonts(program_fonts());
  EXPECT_EQ(gui_->font("bold", 14.5f), nullptr);  // the new fonts take effect with the next frame
  frame([] { ImGui::Text("x"); });
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  EXPECT_TRUE(atlas->IsBuilt());
  EXPECT_GT(atlas->TexWidth, 0);
  // Every face is read in place from the program's bytes.
  std::vector<const void*> embedded_bytes;
  for (const char* name : {"fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf", "fonts/DejaVuSansMono.ttf",
                           "fonts/DejaVuSerif.ttf", "fonts/DejaVuSerif-Italic.ttf", "fonts/DejaVuSerif-Bold.ttf"})
    embedded_bytes.push_back(asset_get(name)->data());
  int from_embedded = 0;
  for (const ImFontConfig& cfg : atlas->ConfigData) {
    if (std::find(embedded_bytes.begin(), embedded_bytes.end(), cfg.FontData) == embedded_bytes.end()) continue;
    EXPECT_FALSE(cfg.FontDataOwnedByAtlas);
    ++from_embedded;
  }
  EXPECT_GE(from_embedded, 6);
  for (const char* family : {"proportional", "monospace", "bold", "math", "math-it", "math-bf"}) {
    SCOPED_TRACE(family);
    for (float size : {12.0f, 14.5f, 21.0f, 22.0f, 40.0f}) {
      ImFont* f = gui_->font(family, size);
      ASSERT_NE(f, nullptr);
      EXPECT_FLOAT_EQ(f->FontSize, size <= 14.5f ? 14.5f : 22.0f);
      // Latin, Greek, dashes and the minus sign are all there.
      for (ImWchar c : {ImWchar('A'), ImWchar(0x3B1), ImWchar(0x2013), ImWchar(0x2212), ImWchar(0x221A)})
        EXPECT_NE(f->FindGlyphNoFallback(c), nullptr) << std::hex << c;
    }
  }
  EXPECT_EQ(gui_->font("sans", 14.5f), nullptr);  // a font name is no family
  EXPECT_EQ(ImGui::GetIO().FontDefault, gui_->font(GUI_PROPORTIONAL, 14.5f));
}

TEST_F(HeadlessGui, FamiliesTakeEachGlyphFromTheFirstFontThatHasIt) {
  gui_->set_fonts(program_fonts());
  frame();
  ImFont* sans = gui_->font(GUI_PROPORTIONAL, 22);
  ImFont* mono = gui_->font(GUI_MONOSPACE, 22);
  ImFont* bold = gui_->font("bold", 22);
  ImFont* math = gui_->font("math", 22);
  ImFont* math_it = gui_->font("math-it", 22);
  // Mono first: every glyph it has is equally wide; one it lacks (U+01C4) falls back on DejaVu Sans.
  EXPECT_EQ(advance(mono, 'i'), advance(mono, 'W'));
  EXPECT_NE(advance(sans, 'i'), advance(sans, 'W'));
  EXPECT_GT(advance(mono, 0x1C4), 0);
  EXPECT_EQ(shape(mono, 0x1C4), shape(sans, 0x1C4));
  // Headings draw in the bold face.
  EXPECT_GT(advance(bold, 'W'), advance(sans, 'W'));
  // Italic serif first, then upright serif (U+2102 is missing in the italic face), then sans (U+02CE is missing
  // in both serif faces).
  EXPECT_NE(shape(math_it, 'f'), shape(math, 'f'));
  EXPECT_EQ(shape(math_it, 0x2102), shape(math, 0x2102));
  EXPECT_NE(shape(math, 0x2102), shape(sans, 0x2102));
  EXPECT_EQ(shape(math_it, 0x2CE), shape(sans, 0x2CE));
  EXPECT_NE(shape(math, 0x2CE), shape(math, 'x'));
  // A character none of the fonts has gets no glyph of its own.
  EXPECT_EQ(math_it->FindGlyphNoFallback(0x2065), nullptr);
}

TEST_F(HeadlessGui, SettingTheSameFontsAgainChangesNothing) {
  gui_->set_fonts(program_fonts());
  frame();
  std::uint64_t builds = gui_->font_generation();
  gui_->set_fonts(program_fonts());
  frame();
  EXPECT_EQ(gui_->font_generation(), builds);
  GuiFontDefinitions bigger = program_fonts();
  bigger.sizes.push_back(30.0f);
  gui_->set_fonts(bigger);
  frame();
  EXPECT_EQ(gui_->font_generation(), builds + 1);
  EXPECT_FLOAT_EQ(gui_->font("math", 30)->FontSize, 30.0f);
  // Other definitions and then the ones in use again before the next frame: nothing to build.
  gui_->set_fonts(program_fonts());
  gui_->set_fonts(bigger);
  frame();
  EXPECT_EQ(gui_->font_generation(), builds + 1);
}

TEST_F(HeadlessGui, AFamilyMayBePreparedAtItsOwnSizes) {
  GuiFontDefinitions d = program_fonts();
  d.family_sizes["math"] = {21.0f};
  d.family_sizes["bold"] = {11.5f, 22.0f};
  gui_->set_fonts(d);
  frame();
  struct Case {
    const char* family;
    float wanted, prepared;
  };
  const Case cases[] = {{"math", 10, 21}, {"math", 36, 21}, {"bold", 11, 11.5f}, {"bold", 14.5f, 22},
                        {"proportional", 14, 14.5f}, {"proportional", 21, 22}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.wanted));
    ASSERT_NE(gui_->font(c.family, c.wanted), nullptr);
    EXPECT_FLOAT_EQ(gui_->font(c.family, c.wanted)->FontSize, c.prepared);
  }
  // Own sizes are part of the definitions: changing them builds again.
  std::uint64_t builds = gui_->font_generation();
  d.family_sizes["math"] = {15.5f, 21.0f};
  gui_->set_fonts(d);
  frame();
  EXPECT_EQ(gui_->font_generation(), builds + 1);
  EXPECT_FLOAT_EQ(gui_->font("math", 15)->FontSize, 15.5f);
}

TEST_F(HeadlessGui, ReservedShortcutsAreKeptFromTheWidgetsAndConsumed) {
  gui_->reserve_shortcut(GuiKey::K);
  gui_->reserve_shortcut(GuiKey::Enter);
  key(GuiKey::LeftCtrl, GuiKeyAction::Press, CTRL);
  key(GuiKey::K, GuiKeyAction::Press, CTRL);
  key(GuiKey::A, GuiKeyAction::Press, CTRL);
  frame([&] {
    EXPECT_TRUE(toolkit_key_down(GLFW_KEY_LEFT_CONTROL));
    EXPECT_TRUE(ImGui::GetIO().KeyCtrl);
    EXPECT_FALSE(toolkit_key_down(GLFW_KEY_K));  // reserved: no widget sees it
    EXPECT_TRUE(toolkit_key_down(GLFW_KEY_A));   // not reserved
    EXPECT_TRUE(gui_->consume_shortcut(GuiKey::K));
    EXPECT_FALSE(gui_->consume_shortcut(GuiKey::K));  // taken already
    EXPECT_FALSE(gui_->consume_shortcut(GuiKey::Enter));
    ASSERT_EQ(gui_->key_events().size(), 2u);
    EXPECT_EQ(gui_->key_events()[1].key, GuiKey::A);
  });
  // Shift or Alt held as well still makes it the shortcut; without Ctrl it is a plain key.
  key(GuiKey::K, GuiKeyAction::Repeat, {true, true, true, false});
  key(GuiKey::K, GuiKeyAction::Press, {});
  frame([&] {
    EXPECT_TRUE(gui_->consume_shortcut(GuiKey::K));
    EXPECT_EQ(gui_->count_presses(GuiKey::K), 1);
    EXPECT_TRUE(toolkit_key_down(GLFW_KEY_K));
  });
}

TEST_F(HeadlessGui, EveryEnterPressOfTheFrameCountsAndTheWidgetsStillSeeIt) {
  // A press and its release in one frame: counted in that frame, and the widgets see the key down for a frame.
  tap(GuiKey::Enter);
  frame([&] {
    EXPECT_EQ(gui_->count_presses(GuiKey::Enter), 1);
    EXPECT_TRUE(ImGui::IsKeyPressed(GLFW_KEY_ENTER));
  });
  EXPECT_TRUE(gui_->take_repaint_request());  // the release waits for the next frame, which is asked for
  frame([&] {
    EXPECT_EQ(gui_->count_presses(GuiKey::Enter), 0);
    EXPECT_FALSE(ImGui::IsKeyDown(GLFW_KEY_ENTER));
  });
  // Events delivered at once are taken frame by frame, each frame up to the release of a key it saw pressed or the
  // press of a key it saw released; the presses the application counts in a frame are the ones the widgets see
  // go down in that frame.
  struct Case {
    const char* what;
    std::vector<GuiKeyEvent> events;
    std::vector<int> presses;  // per frame, until the events are all taken
  } cases[] = {
      {"three taps",
       {{GuiKey::Enter, {}, GuiKeyAction::Press},
        {GuiKey::Enter, {}, GuiKeyAction::Release},
        {GuiKey::Enter, {}, GuiKeyAction::Press},
        {GuiKey::Enter, {}, GuiKeyAction::Release},
        {GuiKey::Enter, {}, GuiKeyAction::Press},
        {GuiKey::Enter, {}, GuiKeyAction::Release}},
       {1, 0, 1, 0, 1, 0}},
      {"held with repeats",
       {{GuiKey::Enter, {}, GuiKeyAction::Press},
        {GuiKey::Enter, {}, GuiKeyAction::Repeat},
        {GuiKey::Enter, {}, GuiKeyAction::Repeat}},
       {3}},
      {"with Shift", {{GuiKey::Enter, {false, true, false, false}, GuiKeyAction::Press}}, {1}},
      {"other keys only", {{GuiKey::Space, {}, GuiKeyAction::Press}, {GuiKey::Enter, {}, GuiKeyAction::Release}}, {0}},
      {"taps of other keys in between",
       {{GuiKey::Space, {}, GuiKeyAction::Press},
        {GuiKey::Space, {}, GuiKeyAction::Release},
        {GuiKey::Enter, {}, GuiKeyAction::Press},
        {GuiKey::Up, {}, GuiKeyAction::Press},
        {GuiKey::Enter, {}, GuiKeyAction::Release}},
       {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 4; ++i) frame();  // nothing left from the case before
    key(GuiKey::Enter, GuiKeyAction::Release);
    key(GuiKey::Space, GuiKeyAction::Release);
    key(GuiKey::Up, GuiKeyAction::Release);
    frame();
    gui_->take_repaint_request();
    for (const GuiKeyEvent& e : c.events) key(e.key, e.action, e.modifiers);
    std::vector<int> presses;
    std::size_t taken = 0;
    for (int i = 0; i < 8 && taken < c.events.size(); ++i) {
      frame([&] {
        int n = gui_->count_presses(GuiKey::Enter);
        presses.push_back(n);
        taken += gui_->key_events().size();
        EXPECT_EQ(n > 0, ImGui::IsKeyPressed(GLFW_KEY_ENTER, false)) << "frame " << i;
      });
      EXPECT_EQ(gui_->take_repaint_request(), taken < c.events.size()) << "frame " << i;
    }
    EXPECT_EQ(presses, c.presses);
  }
}

// Typing into a focused single-line field faster than the frames run: the characters, the editing keys and Enter
// all arrive before one frame. The field gives up the focus in the very frame whose key list holds the Enter press,
// which is what the screens test ("lost the focus this frame and Enter was pressed"), and the text holds every
// character in the order typed, with the editing keys applied where they were typed.
TEST_F(HeadlessGui, TypingFasterThanTheFramesKeepsTextKeysAndFocusInStep) {
  const GuiModifiers SHIFT{false, true, false, false};
  char text[64] = "";
  auto field = [&](bool focus, bool* deactivated) {
    ImGui::Begin("ask");
    if (focus) ImGui::SetKeyboardFocusHere();
    ImGui::InputText("##ask", text, sizeof text);
    if (deactivated) *deactivated = ImGui::IsItemDeactivated();
    ImGui::End();
  };
  // A character key typed the way the window system reports it: press, character, release.
  auto type = [&](char c, GuiModifiers mods = {}) {
    auto after = [](GuiKey first, int n) { return static_cast<GuiKey>(static_cast<int>(first) + n); };
    GuiKey k = GuiKey::Space;
    if (c >= '0' && c <= '9') k = after(GuiKey::Num0, c - '0');
    if (c >= 'a' && c <= 'z') k = after(GuiKey::A, c - 'a');
    if (c >= 'A' && c <= 'Z') k = after(GuiKey::A, c - 'A');
    key(k, GuiKeyAction::Press, mods);
    gui_->input_char(static_cast<unsigned char>(c));
    key(k, GuiKeyAction::Release, mods);
  };
  struct Case {
    const char* what;
    std::function<void()> burst;
    const char* text;
  } cases[] = {
      {"characters then Enter",
       [&] {
         for (char c : std::string("dew point 12")) type(c);
         tap(GuiKey::Enter);
       },
       "dew point 12"},
      {"a capital, a doubled letter, two corrections and a cursor move",
       [&] {
         key(GuiKey::LeftShift, GuiKeyAction::Press, SHIFT);
         type('T', SHIFT);
         key(GuiKey::LeftShift, GuiKeyAction::Release);
         for (char c : std::string("axx")) type(c);
         tap(GuiKey::Backspace);
         tap(GuiKey::Backspace);
         type('d');
         tap(GuiKey::Left);
         type('i');
         tap(GuiKey::End);
         type('!');
         tap(GuiKey::Enter);
       },
       "Taid!"},
      {"Enter with the next key pressed before its release, and typing after it",
       [&] {
         type('q');
         key(GuiKey::Enter, GuiKeyAction::Press);
         key(GuiKey::W, GuiKeyAction::Press);
         gui_->input_char('w');
         key(GuiKey::Enter, GuiKeyAction::Release);
         key(GuiKey::W, GuiKeyAction::Release);
         type('e');
       },
       "q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    text[0] = '\0';
    frame([&] { field(true, nullptr); });
    for (int i = 0; i < 2; ++i) frame([&] { field(false, nullptr); });
    ASSERT_TRUE(gui_->widget_has_focus());
    c.burst();
    std::vector<int> deactivated_in, enter_in;
    for (int i = 0; i < 40; ++i) {
      frame([&] {
        bool deactivated = false;
        field(false, &deactivated);
        if (deactivated) deactivated_in.push_back(i);
        if (gui_->count_presses(GuiKey::Enter) > 0) enter_in.push_back(i);
      });
    }
    EXPECT_EQ(deactivated_in.size(), 1u);
    EXPECT_EQ(deactivated_in, enter_in);
    EXPECT_STREQ(text, c.text);
    gui_->take_repaint_request();
    frame([&] { field(false, nullptr); });
    EXPECT_FALSE(gui_->widget_has_focus());
    EXPECT_FALSE(gui_->take_repaint_request());  // everything typed has been taken
  }
}

TEST_F(HeadlessGui, CtrlEnterIsConsumedBeforeAFocusedTextFieldSeesIt) {
  gui_->reserve_shortcut(GuiKey::Enter);
  char text[64] = "question";
  bool entered = false;
  auto field = [&](bool focus) {
    ImGui::Begin("ask");
    if (focus) ImGui::SetKeyboardFocusHere();
    entered = ImGui::InputText("##ask", text, sizeof text, ImGuiInputTextFlags_EnterReturnsTrue) || entered;
    ImGui::End();
  };
  frame([&] {
    EXPECT_FALSE(gui_->widget_has_focus());
    field(true);
  });
  frame([&] { field(false); });
  frame([&] {
    EXPECT_TRUE(gui_->widget_has_focus());
    field(false);
  });
  key(GuiKey::LeftCtrl, GuiKeyAction::Press, CTRL);
  tap(GuiKey::Enter, CTRL);
  for (int i = 0; i < 3; ++i) {
    frame([&] {
      if (i == 0) {
        EXPECT_TRUE(gui_->consume_shortcut(GuiKey::Enter));
      }
      EXPECT_EQ(gui_->count_presses(GuiKey::Enter), 0);
      field(false);
    });
  }
  EXPECT_FALSE(entered);  // the field never saw that Enter
  key(GuiKey::LeftCtrl, GuiKeyAction::Release);
  tap(GuiKey::Enter);
  for (int i = 0; i < 3; ++i) frame([&] { field(false); });
  EXPECT_TRUE(entered);  // a plain Enter reaches it
}

TEST_F(HeadlessGui, RepaintRequestsArriveFromAnyThreadAndSurviveTheContext) {
  EXPECT_FALSE(gui_->take_repaint_request());
  GuiRepainter repainter = gui_->repainter();
  ThreadScope scope;
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(scope.spawn([repainter] { repainter.request(); }));
  EXPECT_TRUE(scope.join().empty());
  EXPECT_TRUE(gui_->take_repaint_request());
  EXPECT_FALSE(gui_->take_repaint_request());
  gui_->request_repaint();
  EXPECT_TRUE(gui_->take_repaint_request());
  gui_.reset();
  repainter.request();  // the context is gone: nothing happens
  GuiRepainter().request();
}

TEST_F(HeadlessGui, TexturesNeedPixelsThatFitTheirSize) {
  std::vector<std::uint8_t> pixels(4 * 3 * 4, 200);
  GuiTexture t = gui_->load_texture("figure-0", 4, 3, pixels);
  ASSERT_TRUE(t);
  EXPECT_EQ(t.width(), 4u);
  EXPECT_EQ(t.height(), 3u);
  EXPECT_EQ(t.name(), "figure-0");
  frame([&] {
    ImGui::Begin("figures");
    ImGui::Image(t.id(), ImVec2(4, 3));
    ImGui::End();
  });
  EXPECT_FALSE(gui_->load_texture("short", 4, 4, pixels));
  EXPECT_FALSE(gui_->load_texture("empty", 0, 3, {}));
  EXPECT_FALSE(gui_->load_texture("huge", GUI_MAX_TEXTURE_SIDE + 1, 1, {}));
  GuiTexture moved = std::move(t);
  EXPECT_FALSE(t);
  EXPECT_TRUE(moved);
  gui_->request_screenshot();
  frame();
  EXPECT_FALSE(gui_->take_screenshot().has_value());  // no pixels without a window
  gui_.reset();  // a texture that outlives its context holds nothing and releases nothing
}

// ---- fonts built ahead ----

// The atlas of a context: its size and its coverage bytes.
struct AtlasPixels {
  int width = 0, height = 0;
  std::vector<unsigned char> coverage;
  bool operator==(const AtlasPixels&) const = default;
};

AtlasPixels atlas_of(GuiContext& gui) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(gui.imgui());
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  AtlasPixels a{atlas->TexWidth, atlas->TexHeight, {}};
  if (atlas->TexPixelsAlpha8)
    a.coverage.assign(atlas->TexPixelsAlpha8, atlas->TexPixelsAlpha8 + std::size_t(a.width) * std::size_t(a.height));
  ImFont* fallback_default = ImGui::GetIO().FontDefault;
  EXPECT_EQ(fallback_default, gui.font(GUI_PROPORTIONAL, 14.5f));
  ImGui::SetCurrentContext(previous);
  return a;
}

// A context that builds its own fonts, for comparison.
std::unique_ptr<GuiContext> self_built(const GuiFontDefinitions& d) {
  auto gui = GuiContext::create_headless();
  gui->set_fonts(d);
  gui->run_frame([] {});
  EXPECT_FALSE(gui->fonts_built_ahead());
  return gui;
}

// The fonts are built on a worker thread while no context exists (the window runner waits for them before it
// makes its context); a context whose fonts are the same takes them in place of a build of its own.
TEST(GuiFontsAhead, AContextTakesTheFontsBuiltAheadWhenItsFontsAreTheSame) {
  ImGui::SetCurrentContext(nullptr);
  std::shared_ptr<GuiFontsAhead> ahead = GuiFontsAhead::start(program_fonts);
  std::shared_ptr<gui_detail::FontsAheadState> built = ahead->take();
  ASSERT_TRUE(built);
  EXPECT_FALSE(ahead->take());  // taken once

  auto gui = GuiContext::create_headless();
  gui->offer_fonts(built);
  built.reset();
  gui->set_fonts(program_fonts());
  gui->run_frame([] { ImGui::Text("x"); });
  EXPECT_TRUE(gui->fonts_built_ahead());
  EXPECT_EQ(gui->font_generation(), 1u);

  // The very fonts a context builds for itself: the same atlas, byte for byte, and the same glyphs.
  auto own = self_built(program_fonts());
  AtlasPixels taken = atlas_of(*gui);
  EXPECT_GT(taken.width, 0);
  EXPECT_EQ(taken, atlas_of(*own));
  for (const char* family : {"proportional", "monospace", "bold", "math", "math-it", "math-bf"}) {
    for (float size : {14.5f, 22.0f}) {
      SCOPED_TRACE(std::string(family) + " " + std::to_string(size));
      ASSERT_NE(gui->font(family, size), nullptr);
      EXPECT_FLOAT_EQ(gui->font(family, size)->FontSize, size);
      for (ImWchar c : {ImWchar('W'), ImWchar(0x3B1), ImWchar(0x2212), ImWchar(0x1C4), ImWchar(0x2102)})
        EXPECT_EQ(shape(gui->font(family, size), c), shape(own->font(family, size), c)) << std::hex << c;
    }
  }
  // Setting the same fonts again builds nothing.
  gui->set_fonts(program_fonts());
  gui->run_frame([] {});
  EXPECT_EQ(gui->font_generation(), 1u);
}

TEST(GuiFontsAhead, OtherFontsAreBuiltByTheContextAndTheOfferEndsWithTheFirstFonts) {
  ImGui::SetCurrentContext(nullptr);
  std::shared_ptr<gui_detail::FontsAheadState> built = GuiFontsAhead::start(program_fonts)->take();
  ASSERT_TRUE(built);
  auto gui = GuiContext::create_headless();
  gui->offer_fonts(built);
  GuiFontDefinitions bigger = program_fonts();
  bigger.sizes.push_back(30.0f);
  gui->set_fonts(bigger);
  gui->run_frame([] {});
  EXPECT_FALSE(gui->fonts_built_ahead());
  EXPECT_FLOAT_EQ(gui->font("math", 30)->FontSize, 30.0f);
  EXPECT_EQ(atlas_of(*gui), atlas_of(*self_built(bigger)));
  // The fonts built ahead are no longer on offer: the context builds these itself too.
  gui->set_fonts(program_fonts());
  gui->run_frame([] {});
  EXPECT_FALSE(gui->fonts_built_ahead());
  EXPECT_EQ(gui->font_generation(), 2u);
  EXPECT_EQ(atlas_of(*gui), atlas_of(*self_built(program_fonts())));
}

TEST(GuiFontsAhead, WithAContextAlreadyThereTheFontsAreBuiltOnTheCallingThread) {
  auto existing = GuiContext::create_headless();  // its thread's current context
  ASSERT_NE(ImGui::GetCurrentContext(), nullptr);
  std::thread::id caller = std::this_thread::get_id(), builder;
  std::shared_ptr<GuiFontsAhead> ahead = GuiFontsAhead::start([&] {
    builder = std::this_thread::get_id();
    return program_fonts();
  });
  EXPECT_EQ(builder, caller);
  std::shared_ptr<gui_detail::FontsAheadState> built = ahead->take();
  ASSERT_TRUE(built);
  existing->offer_fonts(built);
  existing->set_fonts(program_fonts());
  existing->run_frame([] {});
  EXPECT_TRUE(existing->fonts_built_ahead());
}

TEST(GuiFontsAhead, AFailedBuildLeavesNothingToTakeAndTheContextBuildsItsOwnFonts) {
  ImGui::SetCurrentContext(nullptr);
  std::vector<std::string> panics;
  static std::vector<std::string>* seen = nullptr;
  seen = &panics;
  PanicHook saved = panic_set_hook([](const std::string& m) { seen->push_back(m); });
  struct Case {
    const char* name;
    std::function<GuiFontDefinitions()> definitions;
  } cases[] = {
      {"panic", []() -> GuiFontDefinitions { qor_panic("the fonts are there"); }},
      {"exception", []() -> GuiFontDefinitions { throw std::runtime_error("no fonts"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<GuiFontsAhead> ahead = GuiFontsAhead::start(c.definitions);
    EXPECT_FALSE(ahead->take());
    auto gui = GuiContext::create_headless();
    gui->offer_fonts(nullptr);
    gui->set_fonts(program_fonts());
    gui->run_frame([] {});
    EXPECT_FALSE(gui->fonts_built_ahead());
    EXPECT_NE(gui->font("math", 22), nullptr);
  }
  panic_set_hook(saved);
  EXPECT_TRUE(panics.empty());  // the worker's failure is silent
}

}  // namespace
