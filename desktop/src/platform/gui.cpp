// [SECTION] index
//   Key codes      GuiKey to the toolkit's key indices (the GLFW key codes the GLFW backend uses)
//   Definitions    default font definitions and glyph ranges
//   Atlas          building the fonts of a definition into an atlas; fonts built ahead on a worker thread
//   Textures       GuiTexture, GuiRepainter
//   Headless       the backend of a context with no window
//   Context        frames, fonts, keys, repaints, textures, screenshots
#include "platform/gui.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <utility>

#include "panic_quiet.h"
#include "platform/gui_backend.h"
#include "platform/thread.h"

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Key codes
// ---------------------------------------------------------------------------------------------------------------

namespace {

// The toolkit's KeysDown index of a key: the GLFW key code, as the GLFW backend maps its keys.
int gui_key_index(GuiKey key) {
  auto k = static_cast<int>(key);
  if (key >= GuiKey::A && key <= GuiKey::Z) return GLFW_KEY_A + (k - static_cast<int>(GuiKey::A));
  if (key >= GuiKey::Num0 && key <= GuiKey::Num9) return GLFW_KEY_0 + (k - static_cast<int>(GuiKey::Num0));
  switch (key) {
    case GuiKey::Enter:
      return GLFW_KEY_ENTER;
    case GuiKey::Escape:
      return GLFW_KEY_ESCAPE;
    case GuiKey::Tab:
      return GLFW_KEY_TAB;
    case GuiKey::Backspace:
      return GLFW_KEY_BACKSPACE;
    case GuiKey::Delete:
      return GLFW_KEY_DELETE;
    case GuiKey::Insert:
      return GLFW_KEY_INSERT;
    case GuiKey::Space:
      return GLFW_KEY_SPACE;
    case GuiKey::Left:
      return GLFW_KEY_LEFT;
    case GuiKey::Right:
      return GLFW_KEY_RIGHT;
    case GuiKey::Up:
      return GLFW_KEY_UP;
    case GuiKey::Down:
      return GLFW_KEY_DOWN;
    case GuiKey::Home:
      return GLFW_KEY_HOME;
    case GuiKey::End:
      return GLFW_KEY_END;
    case GuiKey::PageUp:
      return GLFW_KEY_PAGE_UP;
    case GuiKey::PageDown:
      return GLFW_KEY_PAGE_DOWN;
    case GuiKey::LeftCtrl:
      return GLFW_KEY_LEFT_CONTROL;
    case GuiKey::RightCtrl:
      return GLFW_KEY_RIGHT_CONTROL;
    case GuiKey::LeftShift:
      return GLFW_KEY_LEFT_SHIFT;
    case GuiKey::RightShift:
      return GLFW_KEY_RIGHT_SHIFT;
    case GuiKey::LeftAlt:
      return GLFW_KEY_LEFT_ALT;
    case GuiKey::RightAlt:
      return GLFW_KEY_RIGHT_ALT;
    case GuiKey::LeftSuper:
      return GLFW_KEY_LEFT_SUPER;
    case GuiKey::RightSuper:
      return GLFW_KEY_RIGHT_SUPER;
    default:
      return -1;
  }
}

// Whether a press acts on a text field by itself (moves the cursor, edits, leaves the field, or is a Ctrl
// shortcut), as opposed to the keys that only type characters and the modifiers.
bool gui_key_acts(GuiKey key, GuiModifiers modifiers) {
  if (key >= GuiKey::LeftCtrl) return false;  // the modifier keys
  bool types = (key >= GuiKey::A && key <= GuiKey::Num9) || key == GuiKey::Space;
  return !types || modifiers.ctrl;
}

// The key map the GLFW backend installs, set here too so that a headless context reads keys the same way.
void gui_set_key_map(ImGuiIO& io) {
  io.KeyMap[ImGuiKey_Tab] = GLFW_KEY_TAB;
  io.KeyMap[ImGuiKey_LeftArrow] = GLFW_KEY_LEFT;
  io.KeyMap[ImGuiKey_RightArrow] = GLFW_KEY_RIGHT;
  io.KeyMap[ImGuiKey_UpArrow] = GLFW_KEY_UP;
  io.KeyMap[ImGuiKey_DownArrow] = GLFW_KEY_DOWN;
  io.KeyMap[ImGuiKey_PageUp] = GLFW_KEY_PAGE_UP;
  io.KeyMap[ImGuiKey_PageDown] = GLFW_KEY_PAGE_DOWN;
  io.KeyMap[ImGuiKey_Home] = GLFW_KEY_HOME;
  io.KeyMap[ImGuiKey_End] = GLFW_KEY_END;
  io.KeyMap[ImGuiKey_Insert] = GLFW_KEY_INSERT;
  io.KeyMap[ImGuiKey_Delete] = GLFW_KEY_DELETE;
  io.KeyMap[ImGuiKey_Backspace] = GLFW_KEY_BACKSPACE;
  io.KeyMap[ImGuiKey_Space] = GLFW_KEY_SPACE;
  io.KeyMap[ImGuiKey_Enter] = GLFW_KEY_ENTER;
  io.KeyMap[ImGuiKey_Escape] = GLFW_KEY_ESCAPE;
  io.KeyMap[ImGuiKey_KeyPadEnter] = GLFW_KEY_KP_ENTER;
  io.KeyMap[ImGuiKey_A] = GLFW_KEY_A;
  io.KeyMap[ImGuiKey_C] = GLFW_KEY_C;
  io.KeyMap[ImGuiKey_V] = GLFW_KEY_V;
  io.KeyMap[ImGuiKey_X] = GLFW_KEY_X;
  io.KeyMap[ImGuiKey_Y] = GLFW_KEY_Y;
  io.KeyMap[ImGuiKey_Z] = GLFW_KEY_Z;
}

// The modifier flags from the modifier keys held, as the GLFW backend derives them.
void gui_update_modifiers(ImGuiIO& io) {
  auto down = [&](int code) { return io.KeysDown[code]; };
  io.KeyCtrl = down(GLFW_KEY_LEFT_CONTROL) || down(GLFW_KEY_RIGHT_CONTROL);
  io.KeyShift = down(GLFW_KEY_LEFT_SHIFT) || down(GLFW_KEY_RIGHT_SHIFT);
  io.KeyAlt = down(GLFW_KEY_LEFT_ALT) || down(GLFW_KEY_RIGHT_ALT);
  io.KeySuper = down(GLFW_KEY_LEFT_SUPER) || down(GLFW_KEY_RIGHT_SUPER);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Definitions
// ---------------------------------------------------------------------------------------------------------------

const std::vector<ImWchar> GUI_GLYPH_RANGES = {
    0x0020,
    0x03FF,  // Latin, Latin-1, Latin extended, IPA, spacing modifiers, combining marks, Greek
    0x2000,
    0x23FF,  // punctuation, super- and subscripts, currency, letterlike, number forms, arrows, operators,
             // technical symbols (tall bracket pieces)
    0x25A0,
    0x25FF,  // geometric shapes
    0x27C0,
    0x27FF,  // mathematical symbols A, supplemental arrows
    0x2980,
    0x2AFF,  // mathematical symbols B, supplemental operators
    0xFFFD,
    0xFFFD,  // replacement character
    0,
};

GuiFontDefinitions gui_default_fonts() {
  GuiFontDefinitions d;
  d.fonts.emplace("default", GuiFontData{});
  d.families.emplace(std::string(GUI_PROPORTIONAL), std::vector<std::string>{"default"});
  d.families.emplace(std::string(GUI_MONOSPACE), std::vector<std::string>{"default"});
  d.sizes = {13.0f};
  d.glyph_ranges = GUI_GLYPH_RANGES;
  return d;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Atlas
// ---------------------------------------------------------------------------------------------------------------

namespace {

// The definitions as a context keeps them: glyph ranges end with 0.
GuiFontDefinitions gui_normal_fonts(GuiFontDefinitions definitions) {
  if (definitions.glyph_ranges.empty() || definitions.glyph_ranges.back() != 0) definitions.glyph_ranges.push_back(0);
  return definitions;
}

// Builds the families of `defs` into the empty `atlas` and answers each family's fonts by size, smallest first.
// The atlas's font configurations point at `defs.glyph_ranges`, which must stay where it is while the atlas lives.
gui_detail::FamilyFonts gui_build_atlas(const GuiFontDefinitions& defs, ImFontAtlas* atlas) {
  gui_detail::FamilyFonts families;
  const ImWchar* ranges = defs.glyph_ranges.data();
  for (const auto& [family, names] : defs.families) {
    auto own = defs.family_sizes.find(family);
    for (float size : own != defs.family_sizes.end() ? own->second : defs.sizes) {
      ImFont* font = nullptr;
      std::vector<std::string_view> merged;
      // The first font of the list makes the family's font at this size; each later one is merged into it and
      // adds only the glyphs still missing, so the list's order decides who serves a character.
      for (const std::string& name : names) {
        auto it = defs.fonts.find(name);
        if (it == defs.fonts.end() || std::find(merged.begin(), merged.end(), name) != merged.end()) continue;
        merged.push_back(name);
        ImFontConfig cfg;
        cfg.MergeMode = font != nullptr;
        cfg.SizePixels = size;
        cfg.GlyphRanges = ranges;
        cfg.FontNo = it->second.index;
        cfg.OversampleH = 2;
        cfg.OversampleV = 1;
        std::snprintf(cfg.Name, sizeof cfg.Name, "%s %s %.1fpx", family.c_str(), name.c_str(), size);
        ImFont* added;
        if (it->second.bytes.empty()) {
          added = atlas->AddFontDefault(&cfg);
        } else {
          // The toolkit copies font bytes it does not own when a font is added, and frees the bytes it owns when
          // it is cleared. So the font is added as owned (no copy) and then marked as not owned (never freed):
          // the atlas reads the program's own bytes in place.
          cfg.FontDataOwnedByAtlas = true;
          auto data = const_cast<unsigned char*>(it->second.bytes.data());  // only read
          added = atlas->AddFontFromMemoryTTF(data, static_cast<int>(it->second.bytes.size()), size, &cfg, ranges);
          atlas->ConfigData.back().FontDataOwnedByAtlas = false;
        }
        if (!font) font = added;
      }
      if (font) families[family].push_back({size, font});
    }
  }
  if (atlas->Fonts.empty()) atlas->AddFontDefault();
  atlas->Build();
  for (auto& [family, list] : families)
    std::sort(list.begin(), list.end(),
              [](const gui_detail::FamilyFont& a, const gui_detail::FamilyFont& b) { return a.size < b.size; });
  return families;
}

}  // namespace

namespace gui_detail {

// A build made ahead: filled by the worker, handed over once `done`.
struct FontsAheadState {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  bool taken = false;

  GuiFontDefinitions definitions;  // the atlas's configurations point at its glyph ranges
  ImFontAtlas* atlas = nullptr;    // owned until a context takes it
  FamilyFonts families;

  FontsAheadState() = default;
  FontsAheadState(const FontsAheadState&) = delete;
  FontsAheadState& operator=(const FontsAheadState&) = delete;
  ~FontsAheadState() {
    if (atlas) IM_DELETE(atlas);
  }

  // The build itself; `done` is set however it ends.
  void build(const std::function<GuiFontDefinitions()>& make) {
    struct Done {
      FontsAheadState& state;
      ~Done() {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.done = true;
        state.ended.notify_all();
      }
    } done_on_exit{*this};
    GuiFontDefinitions defs = gui_normal_fonts(make());
    ImFontAtlas* built = IM_NEW(ImFontAtlas)();
    FamilyFonts fonts;
    try {
      fonts = gui_build_atlas(defs, built);
    } catch (...) {
      IM_DELETE(built);
      throw;
    }
    std::lock_guard<std::mutex> lock(mutex);
    definitions = std::move(defs);
    atlas = built;
    families = std::move(fonts);
  }
};

}  // namespace gui_detail

GuiFontsAhead::GuiFontsAhead(std::shared_ptr<gui_detail::FontsAheadState> state) : state_(std::move(state)) {}

std::shared_ptr<GuiFontsAhead> GuiFontsAhead::start(std::function<GuiFontDefinitions()> definitions) {
  auto state = std::make_shared<gui_detail::FontsAheadState>();
  std::shared_ptr<GuiFontsAhead> ahead(new GuiFontsAhead(state));
  // A failed build leaves nothing to take, silently: the context then builds its fonts itself, and any failure
  // of that build is met there as before.
  if (ImGui::GetCurrentContext()) {
    // A context exists: build here, where the toolkit's count of allocations is not shared with another thread.
    PanicQuiet quiet;
    thread_run_guarded([&] { state->build(definitions); });
    return ahead;
  }
  ThreadStart started = thread_spawn(
      [state, definitions = std::move(definitions)] {
        PanicQuiet quiet;
        state->build(definitions);
      },
      THREAD_STACK_SIZE, [](const ThreadFailure&) {});
  if (!started) {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->done = true;  // nothing built: the context builds its own fonts
  }
  return ahead;
}

std::shared_ptr<gui_detail::FontsAheadState> GuiFontsAhead::take() {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->ended.wait(lock, [&] { return state_->done; });
  if (state_->taken || !state_->atlas) return nullptr;
  state_->taken = true;
  return state_;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Textures
// ---------------------------------------------------------------------------------------------------------------

GuiTexture::GuiTexture(GuiTexture&& o) noexcept
    : store_(std::move(o.store_)),
      id_(std::exchange(o.id_, nullptr)),
      width_(o.width_),
      height_(o.height_),
      name_(std::move(o.name_)) {}

GuiTexture& GuiTexture::operator=(GuiTexture&& o) noexcept {
  if (this != &o) {
    release();
    store_ = std::move(o.store_);
    id_ = std::exchange(o.id_, nullptr);
    width_ = o.width_;
    height_ = o.height_;
    name_ = std::move(o.name_);
  }
  return *this;
}

GuiTexture::~GuiTexture() { release(); }

void GuiTexture::release() {
  if (id_ && store_ && store_->backend) store_->backend->destroy_texture(id_);
  id_ = nullptr;
  store_.reset();
}

void GuiRepainter::request() const {
  if (hub_) hub_->request();
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Headless
// ---------------------------------------------------------------------------------------------------------------

namespace {

class HeadlessBackend final : public gui_detail::Backend {
 public:
  explicit HeadlessBackend(ImVec2 size) : size_(size) {}
  void fonts_rebuilt() override {}
  void begin_frame() override {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = size_;
    io.DeltaTime = 1.0f / 60.0f;
  }
  void end_frame(ImDrawData*) override {}
  std::optional<RgbaImage> read_frame() override { return std::nullopt; }
  std::optional<ImTextureID> create_texture(std::uint32_t, std::uint32_t, std::span<const std::uint8_t>) override {
    // An identifier the draw lists can carry; nothing is drawn with it.
    return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(++last_id_));
  }
  void destroy_texture(ImTextureID) override {}
  void close() override {}

 private:
  ImVec2 size_;
  std::intptr_t last_id_ = 0;
};

}  // namespace

std::unique_ptr<GuiContext> GuiContext::create_headless(ImVec2 display_size) {
  return std::make_unique<GuiContext>(std::make_unique<HeadlessBackend>(display_size),
                                      std::make_shared<gui_detail::RepaintHub>());
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Context
// ---------------------------------------------------------------------------------------------------------------

GuiContext::GuiContext(std::unique_ptr<gui_detail::Backend> backend, std::shared_ptr<gui_detail::RepaintHub> repaint)
    : backend_(std::move(backend)),
      repaint_(std::move(repaint)),
      textures_(std::make_shared<gui_detail::TextureStore>()) {
  textures_->backend = backend_.get();
  ImGuiContext* previous = ImGui::GetCurrentContext();
  imgui_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(imgui_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of the window or the widgets is saved
  io.LogFilename = nullptr;
  gui_set_key_map(io);
  fonts_waiting_ = gui_default_fonts();
  if (previous) ImGui::SetCurrentContext(previous);
}

GuiContext::~GuiContext() {
  textures_->backend = nullptr;
  ImGui::DestroyContext(imgui_);
}

void GuiContext::run_frame(const std::function<void()>& body) {
  ImGui::SetCurrentContext(imgui_);
  if (fonts_waiting_) apply_fonts();
  feed_input();
  backend_->begin_frame();
  ImGui::NewFrame();
  widget_had_focus_ = ImGui::GetIO().WantTextInput;
  body();
  ImGui::Render();
  backend_->end_frame(ImGui::GetDrawData());
  if (screenshot_wanted_) {
    screenshot_wanted_ = false;
    screenshot_ = backend_->read_frame();
  }
  ++frame_count_;
}

// ---- fonts ----

void GuiContext::set_fonts(GuiFontDefinitions definitions) {
  definitions = gui_normal_fonts(std::move(definitions));
  if (fonts_waiting_ && definitions == *fonts_waiting_) return;
  if (font_generation_ > 0 && definitions == fonts_in_use_) {
    fonts_waiting_.reset();  // back to what is built already
    return;
  }
  fonts_waiting_ = std::move(definitions);
}

const GuiFontDefinitions& GuiContext::fonts() const { return fonts_waiting_ ? *fonts_waiting_ : fonts_in_use_; }

void GuiContext::offer_fonts(std::shared_ptr<gui_detail::FontsAheadState> built) { fonts_offered_ = std::move(built); }

void GuiContext::apply_fonts() {
  std::shared_ptr<gui_detail::FontsAheadState> offered = std::move(fonts_offered_);
  ImGuiIO& io = ImGui::GetIO();
  if (offered && offered->atlas && offered->definitions == *fonts_waiting_) {
    // The fonts built ahead are these: their atlas replaces the context's own, which has never been built. The
    // definitions are moved from the build, so the glyph ranges its configurations point at stay in place.
    ImFontAtlas* own = io.Fonts;
    io.Fonts = std::exchange(offered->atlas, nullptr);
    IM_DELETE(own);
    fonts_in_use_ = std::move(offered->definitions);
    families_ = std::move(offered->families);
    fonts_built_ahead_ = true;
  } else {
    fonts_in_use_ = std::move(*fonts_waiting_);
    io.Fonts->Clear();
    families_ = gui_build_atlas(fonts_in_use_, io.Fonts);
    fonts_built_ahead_ = false;
  }
  fonts_waiting_.reset();
  const GuiFontDefinitions& defs = fonts_in_use_;
  ImFont* body = defs.sizes.empty() ? nullptr : font(GUI_PROPORTIONAL, defs.sizes.front());
  io.FontDefault = body;
  ++font_generation_;
  backend_->fonts_rebuilt();
}

ImFont* GuiContext::font(std::string_view family, float size) const {
  auto it = families_.find(family);
  if (it == families_.end() || it->second.empty()) return nullptr;
  for (const gui_detail::FamilyFont& f : it->second)
    if (f.size >= size) return f.font;
  return it->second.back().font;
}

// ---- keys ----

void GuiContext::reserve_shortcut(GuiKey key) {
  if (std::find(reserved_.begin(), reserved_.end(), key) == reserved_.end()) reserved_.push_back(key);
}

void GuiContext::input_key(GuiKey key, GuiModifiers modifiers, GuiKeyAction action) {
  if (key == GuiKey::None) return;
  bool withheld = action != GuiKeyAction::Release && modifiers.ctrl &&
                  std::find(reserved_.begin(), reserved_.end(), key) != reserved_.end();
  queued_.push_back({key, modifiers, action, withheld, 0});
}

void GuiContext::input_char(unsigned int codepoint) {
  if (codepoint == 0) return;
  queued_.push_back({GuiKey::None, {}, GuiKeyAction::Press, false, codepoint});
}

// The toolkit reads key state once per frame, so a press and its release in the same frame would never be seen
// as a press, nor a release and the next press as a new one: the second of the two and everything after it wait
// for the next frame, which is asked for at once. A text
// field takes the frame's characters before its keys, so a character that follows a key acting on the field
// waits as well. What a frame takes is what its key list holds.
void GuiContext::feed_input() {
  ImGuiIO& io = ImGui::GetIO();
  key_events_.clear();
  std::vector<GuiKey> pressed, released;
  bool acted = false;
  std::size_t fed = 0;
  for (; fed < queued_.size(); ++fed) {
    const QueuedInput& e = queued_[fed];
    if (e.key == GuiKey::None) {
      if (acted) break;
      io.AddInputCharacter(e.codepoint);
      continue;
    }
    int index = gui_key_index(e.key);
    if (e.action == GuiKeyAction::Release) {
      if (std::find(pressed.begin(), pressed.end(), e.key) != pressed.end()) break;
      if (index >= 0) io.KeysDown[index] = false;
      released.push_back(e.key);
    } else if (e.action == GuiKeyAction::Press && !e.withheld) {
      if (std::find(released.begin(), released.end(), e.key) != released.end()) break;
      if (index >= 0) io.KeysDown[index] = true;
      pressed.push_back(e.key);
      acted = acted || gui_key_acts(e.key, e.modifiers);
    }
    gui_update_modifiers(io);
    key_events_.push_back({e.key, e.modifiers, e.action});
  }
  queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(fed));
  if (!queued_.empty()) request_repaint();
}

bool GuiContext::consume_shortcut(GuiKey key) {
  auto matches = [key](const GuiKeyEvent& e) { return e.key == key && e.pressed() && e.modifiers.ctrl; };
  auto end = std::remove_if(key_events_.begin(), key_events_.end(), matches);
  bool any = end != key_events_.end();
  key_events_.erase(end, key_events_.end());
  return any;
}

int GuiContext::count_presses(GuiKey key) const {
  return static_cast<int>(std::count_if(key_events_.begin(), key_events_.end(),
                                        [key](const GuiKeyEvent& e) { return e.key == key && e.pressed(); }));
}

// ---- repaints, closing ----

void GuiContext::request_repaint() { repaint_->request(); }

GuiRepainter GuiContext::repainter() const {
  GuiRepainter r;
  r.hub_ = repaint_;
  return r;
}

bool GuiContext::take_repaint_request() { return repaint_->pending.exchange(false); }

void GuiContext::request_close() { backend_->close(); }

// ---- textures, screenshots ----

GuiTexture GuiContext::load_texture(std::string name, std::uint32_t width, std::uint32_t height,
                                    std::span<const std::uint8_t> rgba) {
  GuiTexture t;
  if (width == 0 || height == 0 || width > GUI_MAX_TEXTURE_SIDE || height > GUI_MAX_TEXTURE_SIDE ||
      rgba.size() != std::size_t{width} * height * 4)
    return t;
  std::optional<ImTextureID> id = backend_->create_texture(width, height, rgba);
  if (!id) return t;
  t.store_ = textures_;
  t.id_ = *id;
  t.width_ = width;
  t.height_ = height;
  t.name_ = std::move(name);
  return t;
}

void GuiContext::request_screenshot() { screenshot_wanted_ = true; }

std::optional<RgbaImage> GuiContext::take_screenshot() { return std::exchange(screenshot_, std::nullopt); }
