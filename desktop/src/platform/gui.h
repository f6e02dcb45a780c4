// The GUI context: one Dear ImGui context with what the application needs around it that the toolkit does not
// give by itself: named font families with fallback lists built from the program's own font bytes, the frame's key
// events with shortcuts that are kept from the widgets and consumed by the application, repaint requests from any
// thread, textures from RGBA pixels, and closing the window.
//
// The window runner (platform/window.h) makes one for its window; `GuiContext::create_headless` makes one with no
// window and no GL, for work that needs the toolkit's fonts and layout without a display. The application draws
// its widgets with Dear ImGui itself, inside the frames the context runs. Everything here belongs to the UI thread
// except `GuiRepainter`, which any thread may use.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/icon.h"

// ---------------------------------------------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------------------------------------------

// The keys the application and the toolkit's widgets tell apart; Enter stands for both Enter keys.
// clang-format off
enum class GuiKey : std::uint8_t {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Enter, Escape, Tab, Backspace, Delete, Insert, Space,
  Left, Right, Up, Down, Home, End, PageUp, PageDown,
  LeftCtrl, RightCtrl, LeftShift, RightShift, LeftAlt, RightAlt, LeftSuper, RightSuper,
};
// clang-format on

struct GuiModifiers {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
};

enum class GuiKeyAction : std::uint8_t { Press, Repeat, Release };

// One key event of a frame, in the order the window system delivered it.
struct GuiKeyEvent {
  GuiKey key = GuiKey::None;
  GuiModifiers modifiers;
  GuiKeyAction action = GuiKeyAction::Press;

  // A press, first or automatic repeat.
  bool pressed() const { return action != GuiKeyAction::Release; }
};

// ---------------------------------------------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------------------------------------------

// A font face from bytes the program keeps for as long as the context lives (they are not copied); face `index` of
// a collection. Empty bytes stand for the toolkit's own built-in font.
struct GuiFontData {
  std::span<const unsigned char> bytes;
  int index = 0;

  bool operator==(const GuiFontData& o) const {
    return bytes.data() == o.bytes.data() && bytes.size() == o.bytes.size() && index == o.index;
  }
};

// The two families every definition has; other families are named by the application.
inline constexpr std::string_view GUI_PROPORTIONAL = "proportional";
inline constexpr std::string_view GUI_MONOSPACE = "monospace";

// Fonts by name, and families as ordered lists of font names: a glyph comes from the first font of the list that
// has it. Every family is prepared at each of `sizes` (in pixels; the first is the size of the default text), or
// at its own sizes when `family_sizes` lists it, for the characters of `glyph_ranges` (pairs of first and last
// code point, ending with 0).
struct GuiFontDefinitions {
  std::map<std::string, GuiFontData, std::less<>> fonts;
  std::map<std::string, std::vector<std::string>, std::less<>> families;
  std::vector<float> sizes;
  std::map<std::string, std::vector<float>, std::less<>> family_sizes;
  std::vector<ImWchar> glyph_ranges;

  bool operator==(const GuiFontDefinitions&) const = default;
};

// The toolkit's own definitions: its built-in font, named "default", alone in both standard families, at 13
// pixels, with GUI_GLYPH_RANGES.
GuiFontDefinitions gui_default_fonts();

// Latin with its extensions, combining marks, Greek, general punctuation (dashes, quotes, primes), super- and
// subscripts, letterlike symbols, arrows, the mathematical operators and technical symbols (with the pieces of
// tall brackets), geometric shapes and the replacement character.
extern const std::vector<ImWchar> GUI_GLYPH_RANGES;

namespace gui_detail {
struct FontsAheadState;
// A family's fonts in an atlas, one per prepared size.
struct FamilyFont {
  float size;
  ImFont* font;
};
using FamilyFonts = std::map<std::string, std::vector<FamilyFont>, std::less<>>;
}  // namespace gui_detail

// Fonts built ahead of the context that will use them, on a worker thread: the atlas of a definition, made while
// the window and its GL context are still being created. The window runner (WindowOptions::fonts_ahead) waits
// for the build before it makes its context and offers the result to it; the context takes it in place of
// building its own when the application sets fonts equal to the definitions built, and builds as usual otherwise.
//
// The toolkit counts its allocations in the current context of the process, whichever thread allocates. So while
// a build runs no context may be made (the caller waits with `take` first), and `start` builds on the calling
// thread itself when a context exists already.
class GuiFontsAhead {
 public:
  // Starts the build of the fonts of `definitions()`. When no thread can be started, or the build fails, nothing
  // is built and the context builds its fonts itself as usual.
  static std::shared_ptr<GuiFontsAhead> start(std::function<GuiFontDefinitions()> definitions);

  // Waits until the build has ended and takes what it made; nothing when it made nothing, and nothing the second
  // time.
  std::shared_ptr<gui_detail::FontsAheadState> take();

 private:
  explicit GuiFontsAhead(std::shared_ptr<gui_detail::FontsAheadState> state);
  std::shared_ptr<gui_detail::FontsAheadState> state_;
};

// ---------------------------------------------------------------------------------------------------------------
// Textures and repaints
// ---------------------------------------------------------------------------------------------------------------

namespace gui_detail {
class Backend;
struct TextureStore;
struct RepaintHub;
}  // namespace gui_detail

// A texture of the context, made from straight-alpha RGBA pixels, drawn with linear filtering. Released when the
// handle is destroyed; handles are used and destroyed on the UI thread only. A handle that outlives its window
// holds nothing any more.
class GuiTexture {
 public:
  GuiTexture() = default;
  GuiTexture(GuiTexture&&) noexcept;
  GuiTexture& operator=(GuiTexture&&) noexcept;
  ~GuiTexture();

  explicit operator bool() const { return id_ != nullptr; }
  ImTextureID id() const { return id_; }  // for ImGui::Image
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  const std::string& name() const { return name_; }

 private:
  friend class GuiContext;
  void release();
  std::shared_ptr<gui_detail::TextureStore> store_;
  ImTextureID id_ = nullptr;
  std::uint32_t width_ = 0, height_ = 0;
  std::string name_;
};

// The largest side of a texture.
inline constexpr std::uint32_t GUI_MAX_TEXTURE_SIDE = 8192;

// Asks the context's window for a new frame; any thread may hold one and use it at any time. After the window has
// closed a request does nothing.
class GuiRepainter {
 public:
  void request() const;

 private:
  friend class GuiContext;
  std::shared_ptr<gui_detail::RepaintHub> hub_;
};

// ---------------------------------------------------------------------------------------------------------------
// The context
// ---------------------------------------------------------------------------------------------------------------

class GuiContext {
 public:
  // A context with no window and no GL: fonts, layout and frames work; textures get identifiers but no pixels.
  static std::unique_ptr<GuiContext> create_headless(ImVec2 display_size = ImVec2(1320, 860));

  // Used by the window runner, which supplies the backend and the repaint hub that wakes its loop.
  GuiContext(std::unique_ptr<gui_detail::Backend> backend, std::shared_ptr<gui_detail::RepaintHub> repaint);
  ~GuiContext();
  GuiContext(const GuiContext&) = delete;
  GuiContext& operator=(const GuiContext&) = delete;

  // Runs one frame: applies fonts set since the last frame, feeds the input that arrived, starts the toolkit's
  // frame, calls `body`, ends and draws the frame. The window runner calls it once per frame with the
  // application's update; call it directly only on a headless context.
  void run_frame(const std::function<void()>& body);
  std::uint64_t frame_count() const { return frame_count_; }
  ImGuiContext* imgui() const { return imgui_; }

  // Fonts. `set_fonts` takes effect at the start of the next frame and does nothing when the definitions equal
  // the ones in use or already waiting. `font` answers the family's font prepared at the smallest size not below
  // `size` (the largest when all are smaller), for ImGui::PushFont or ImDrawList::AddText with the wanted size;
  // nullptr for a family the definitions in use lack.
  void set_fonts(GuiFontDefinitions definitions);
  const GuiFontDefinitions& fonts() const;
  ImFont* font(std::string_view family, float size) const;
  // How many times the fonts have been built: glyph measurements taken under an older count are stale.
  std::uint64_t font_generation() const { return font_generation_; }
  // Offers fonts built ahead (GuiFontsAhead::take): the next frame that applies fonts equal to the ones built
  // takes them instead of building; other fonts are built as usual. The offer ends with that frame.
  void offer_fonts(std::shared_ptr<gui_detail::FontsAheadState> built);
  // Whether the fonts in use were taken from a build made ahead.
  bool fonts_built_ahead() const { return fonts_built_ahead_; }

  // Keys. A press of `key` with Ctrl held (whatever else is held) is kept from the widgets once the key is
  // reserved; the application takes it with `consume_shortcut`. Reserve before the first frame.
  void reserve_shortcut(GuiKey key);
  // Removes every press (first or repeated) of `key` with Ctrl held from this frame's key events and answers
  // whether there was one.
  bool consume_shortcut(GuiKey key);
  // This frame's key events not consumed yet, in arrival order: the events given to the widgets in this frame, so
  // the application and the widgets see every key in the same frame. The widgets read a key's state once a frame,
  // so a frame takes events in order up to the release of a key it has seen pressed or the press of a key it has
  // seen released; that event and the ones after it make the next frame's list, which is asked for at once. A
  // burst of taps of one key thus spreads over frames that hold one press each, and no press is lost.
  const std::vector<GuiKeyEvent>& key_events() const { return key_events_; }
  // How many presses (first or repeated, with any modifiers) of `key` this frame's key events hold.
  int count_presses(GuiKey key) const;
  // Whether a widget held the keyboard focus (a text field being edited) when this frame began.
  bool widget_has_focus() const { return widget_had_focus_; }
  // Delivers a key event as the window system does; it belongs to the next frame that takes it.
  void input_key(GuiKey key, GuiModifiers modifiers, GuiKeyAction action);
  // Delivers a typed character (a Unicode code point), queued with the key events so that the widgets see the
  // text and the keys in the order they were typed: a character typed after a key that moves or edits (Enter,
  // Backspace, an arrow, a Ctrl shortcut) waits for the frame after the one that takes that key.
  void input_char(unsigned int codepoint);

  // Repaints. `request_repaint` (UI thread) and `repainter` (any thread) make the window run another frame soon
  // even when no input arrives.
  void request_repaint();
  GuiRepainter repainter() const;
  // Whether a frame was asked for since the last call; clears the request. Used by the runner.
  bool take_repaint_request();

  // Closes the window after the current frame.
  void request_close();

  // Textures from straight-alpha RGBA pixels (width x height x 4 bytes); an empty handle when the sizes do not fit
  // the pixels, a side exceeds GUI_MAX_TEXTURE_SIDE or the backend cannot make one.
  GuiTexture load_texture(std::string name, std::uint32_t width, std::uint32_t height,
                          std::span<const std::uint8_t> rgba);

  // Asks for a copy of the next drawn frame; `take_screenshot` hands it over once that frame has been drawn.
  // A headless context draws no pixels and never has one.
  void request_screenshot();
  std::optional<RgbaImage> take_screenshot();

 private:
  // A key event or, when `key` is None, a typed character.
  struct QueuedInput {
    GuiKey key;
    GuiModifiers modifiers;
    GuiKeyAction action;
    bool withheld;  // a reserved shortcut, kept from the widgets
    unsigned int codepoint;
  };

  void apply_fonts();
  void feed_input();

  std::unique_ptr<gui_detail::Backend> backend_;
  ImGuiContext* imgui_ = nullptr;
  std::uint64_t frame_count_ = 0;

  GuiFontDefinitions fonts_in_use_;
  std::optional<GuiFontDefinitions> fonts_waiting_;
  gui_detail::FamilyFonts families_;
  std::uint64_t font_generation_ = 0;
  std::shared_ptr<gui_detail::FontsAheadState> fonts_offered_;
  bool fonts_built_ahead_ = false;

  std::vector<GuiKey> reserved_;
  std::vector<QueuedInput> queued_;      // keys and characters not yet given to a frame
  std::vector<GuiKeyEvent> key_events_;  // this frame's list
  bool widget_had_focus_ = false;

  std::shared_ptr<gui_detail::RepaintHub> repaint_;
  std::shared_ptr<gui_detail::TextureStore> textures_;
  bool screenshot_wanted_ = false;
  std::optional<RgbaImage> screenshot_;
};
