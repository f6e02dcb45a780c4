// [SECTION] index
//   Errors     GLFW's error texts, kept for the runner's answer
//   Input      GLFW keys and callbacks to the GUI context and the toolkit
//   Backend    the GL side of the GUI context: frames, font texture, textures, screenshots, closing
//   Runner     window_run: open, loop, shut down
#include "platform/window.h"

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/gui_backend.h"

namespace {

// Frames run after input before the loop sleeps again: the toolkit shows the effect of an event a frame late.
constexpr int WINDOW_SETTLE_FRAMES = 3;
// While a text field is being edited the loop wakes this often (seconds) for the blinking cursor.
constexpr double WINDOW_BLINK_WAIT = 0.5;

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Errors
// ---------------------------------------------------------------------------------------------------------------

std::mutex g_error_mutex;
std::string g_last_error;

void window_glfw_error(int, const char* description) {
  std::lock_guard<std::mutex> lock(g_error_mutex);
  g_last_error = description ? description : "";
}

void window_clear_error() {
  std::lock_guard<std::mutex> lock(g_error_mutex);
  g_last_error.clear();
}

// "{what} ({what GLFW said})", or `what` alone when GLFW said nothing.
std::string window_failure(const char* what) {
  std::lock_guard<std::mutex> lock(g_error_mutex);
  std::string text = what;
  if (!g_last_error.empty()) text += " (" + g_last_error + ")";
  g_last_error.clear();
  return text;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Input
// ---------------------------------------------------------------------------------------------------------------

GuiKey window_key(int code) {
  if (code >= GLFW_KEY_A && code <= GLFW_KEY_Z)
    return static_cast<GuiKey>(static_cast<int>(GuiKey::A) + (code - GLFW_KEY_A));
  if (code >= GLFW_KEY_0 && code <= GLFW_KEY_9)
    return static_cast<GuiKey>(static_cast<int>(GuiKey::Num0) + (code - GLFW_KEY_0));
  switch (code) {
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER:
      return GuiKey::Enter;
    case GLFW_KEY_ESCAPE:
      return GuiKey::Escape;
    case GLFW_KEY_TAB:
      return GuiKey::Tab;
    case GLFW_KEY_BACKSPACE:
      return GuiKey::Backspace;
    case GLFW_KEY_DELETE:
      return GuiKey::Delete;
    case GLFW_KEY_INSERT:
      return GuiKey::Insert;
    case GLFW_KEY_SPACE:
      return GuiKey::Space;
    case GLFW_KEY_LEFT:
      return GuiKey::Left;
    case GLFW_KEY_RIGHT:
      return GuiKey::Right;
    case GLFW_KEY_UP:
      return GuiKey::Up;
    case GLFW_KEY_DOWN:
      return GuiKey::Down;
    case GLFW_KEY_HOME:
      return GuiKey::Home;
    case GLFW_KEY_END:
      return GuiKey::End;
    case GLFW_KEY_PAGE_UP:
      return GuiKey::PageUp;
    case GLFW_KEY_PAGE_DOWN:
      return GuiKey::PageDown;
    case GLFW_KEY_LEFT_CONTROL:
      return GuiKey::LeftCtrl;
    case GLFW_KEY_RIGHT_CONTROL:
      return GuiKey::RightCtrl;
    case GLFW_KEY_LEFT_SHIFT:
      return GuiKey::LeftShift;
    case GLFW_KEY_RIGHT_SHIFT:
      return GuiKey::RightShift;
    case GLFW_KEY_LEFT_ALT:
      return GuiKey::LeftAlt;
    case GLFW_KEY_RIGHT_ALT:
      return GuiKey::RightAlt;
    case GLFW_KEY_LEFT_SUPER:
      return GuiKey::LeftSuper;
    case GLFW_KEY_RIGHT_SUPER:
      return GuiKey::RightSuper;
    default:
      return GuiKey::None;
  }
}

// What the callbacks reach through the window's user pointer.
struct WindowState {
  GuiContext* gui = nullptr;
  bool input = false;  // any event since the last look
};

// The state of a window whose runner is live, with its input mark set; nullptr once the runner has let go.
WindowState* window_input(GLFWwindow* w) {
  auto* s = static_cast<WindowState*>(glfwGetWindowUserPointer(w));
  if (s) s->input = true;
  return s;
}

// Keys and typed characters go through the GUI context, which keeps the application's shortcuts from the widgets
// and hands the rest to the toolkit frame by frame, in the order they were typed; every other event goes to the
// toolkit's GLFW backend directly.
void window_on_key(GLFWwindow* w, int key, int, int action, int mods) {
  WindowState* s = window_input(w);
  if (!s) return;
  GuiKeyAction a = action == GLFW_PRESS    ? GuiKeyAction::Press
                   : action == GLFW_REPEAT ? GuiKeyAction::Repeat
                                           : GuiKeyAction::Release;
  GuiModifiers m{(mods & GLFW_MOD_CONTROL) != 0, (mods & GLFW_MOD_SHIFT) != 0, (mods & GLFW_MOD_ALT) != 0,
                 (mods & GLFW_MOD_SUPER) != 0};
  s->gui->input_key(window_key(key), m, a);
}

void window_on_char(GLFWwindow* w, unsigned int c) {
  if (WindowState* s = window_input(w)) s->gui->input_char(c);
}

void window_on_mouse_button(GLFWwindow* w, int button, int action, int mods) {
  if (window_input(w)) ImGui_ImplGlfw_MouseButtonCallback(w, button, action, mods);
}

void window_on_scroll(GLFWwindow* w, double x, double y) {
  if (window_input(w)) ImGui_ImplGlfw_ScrollCallback(w, x, y);
}

void window_on_focus(GLFWwindow* w, int focused) {
  if (window_input(w)) ImGui_ImplGlfw_WindowFocusCallback(w, focused);
}

void window_on_cursor_enter(GLFWwindow* w, int entered) {
  if (window_input(w)) ImGui_ImplGlfw_CursorEnterCallback(w, entered);
}

void window_on_cursor_move(GLFWwindow* w, double, double) { window_input(w); }
void window_on_refresh(GLFWwindow* w) { window_input(w); }
void window_on_resize(GLFWwindow* w, int, int) { window_input(w); }

void window_install_callbacks(GLFWwindow* w) {
  glfwSetKeyCallback(w, window_on_key);
  glfwSetCharCallback(w, window_on_char);
  glfwSetMouseButtonCallback(w, window_on_mouse_button);
  glfwSetScrollCallback(w, window_on_scroll);
  glfwSetWindowFocusCallback(w, window_on_focus);
  glfwSetCursorEnterCallback(w, window_on_cursor_enter);
  glfwSetCursorPosCallback(w, window_on_cursor_move);
  glfwSetWindowRefreshCallback(w, window_on_refresh);
  glfwSetFramebufferSizeCallback(w, window_on_resize);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Backend
// ---------------------------------------------------------------------------------------------------------------

class WindowBackend final : public gui_detail::Backend {
 public:
  explicit WindowBackend(GLFWwindow* window) : window_(window) {}

  void fonts_rebuilt() override {
    // Before the first frame the renderer's objects, the font texture among them, are made by begin_frame.
    if (!started_) return;
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    with_coverage_font_texture(ImGui_ImplOpenGL3_CreateFontsTexture);
  }

  void begin_frame() override {
    if (!started_) with_coverage_font_texture(ImGui_ImplOpenGL3_CreateDeviceObjects);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    started_ = true;
  }

  void end_frame(ImDrawData* draw_data) override {
    glfwGetFramebufferSize(window_, &fb_width_, &fb_height_);
    glViewport(0, 0, fb_width_, fb_height_);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(draw_data);
  }

  std::optional<RgbaImage> read_frame() override {
    if (fb_width_ <= 0 || fb_height_ <= 0) return std::nullopt;
    RgbaImage img;
    img.width = static_cast<std::uint32_t>(fb_width_);
    img.height = static_cast<std::uint32_t>(fb_height_);
    std::size_t row = std::size_t{img.width} * 4;
    std::vector<std::uint8_t> bottom_up(row * img.height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, fb_width_, fb_height_, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    img.pixels.resize(bottom_up.size());
    for (std::uint32_t y = 0; y < img.height; ++y)
      std::memcpy(&img.pixels[y * row], &bottom_up[(img.height - 1 - y) * row], row);
    return img;
  }

  std::optional<ImTextureID> create_texture(std::uint32_t width, std::uint32_t height,
                                            std::span<const std::uint8_t> rgba) override {
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    if (glGetError() != GL_NO_ERROR) {
      glDeleteTextures(1, &texture);
      return std::nullopt;
    }
    return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture));
  }

  void destroy_texture(ImTextureID id) override {
    auto texture = static_cast<GLuint>(reinterpret_cast<std::intptr_t>(id));
    glDeleteTextures(1, &texture);
  }

  void close() override { glfwSetWindowShouldClose(window_, GLFW_TRUE); }

 private:
  // The font atlas is one coverage value a pixel, which the renderer uploads as four bytes a pixel: white with
  // that coverage as alpha. A one-channel texture whose colour channels read as one gives the very same texels
  // from a quarter of the bytes, which matters with a software GL, where each byte is copied and the memory for
  // it first cleared. `make` (the renderer's call that makes the font texture) runs with a one-pixel stand-in for
  // the atlas, and the texture it made then takes the atlas's coverage. Without texture swizzles (GL before 3.3)
  // the renderer uploads the atlas as usual.
  static void with_coverage_font_texture(bool (*make)()) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    unsigned char* coverage = nullptr;
    int width = 0, height = 0;
    atlas->GetTexDataAsAlpha8(&coverage, &width, &height);
    if (!coverage || !window_has_swizzles()) {
      make();
      return;
    }
    static const unsigned int WHITE = 0xFFFFFFFF;
    unsigned int* rgba = std::exchange(atlas->TexPixelsRGBA32, const_cast<unsigned int*>(&WHITE));
    atlas->TexWidth = atlas->TexHeight = 1;
    bool made = make();
    atlas->TexPixelsRGBA32 = rgba;
    atlas->TexWidth = width;
    atlas->TexHeight = height;
    if (!made || !atlas->TexID) return;
    GLint previous = 0, alignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(atlas->TexID)));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, coverage);
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  }

  // Whether the current GL context has texture swizzles: version 3.3 or later.
  static bool window_has_swizzles() {
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    return major > 3 || (major == 3 && minor >= 3);
  }

  GLFWwindow* window_;
  bool started_ = false;
  int fb_width_ = 0, fb_height_ = 0;
};

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Runner
// ---------------------------------------------------------------------------------------------------------------

// Undoes what has been set up, in reverse order, however the runner leaves.
struct WindowSession {
  bool glfw = false;
  GLFWwindow* window = nullptr;
  std::shared_ptr<gui_detail::RepaintHub> hub;
  std::unique_ptr<GuiContext> gui;
  bool platform_backend = false;
  bool renderer_backend = false;
  std::unique_ptr<GuiApp> app;

  ~WindowSession() {
    if (window) glfwSetWindowUserPointer(window, nullptr);  // late events reach nothing
    app.reset();                                            // its textures go while the GL context is still there
    if (gui) ImGui::SetCurrentContext(gui->imgui());
    if (renderer_backend) ImGui_ImplOpenGL3_Shutdown();
    if (platform_backend) ImGui_ImplGlfw_Shutdown();
    gui.reset();
    if (hub) {
      // From here on a repaint request from another thread must not touch GLFW.
      std::lock_guard<std::mutex> lock(hub->mutex);
      hub->wake = nullptr;
    }
    if (window) glfwDestroyWindow(window);
    if (glfw) glfwTerminate();
  }
};

int window_points(float points) { return static_cast<int>(std::lround(points)); }

}  // namespace

void window_keep_driver_files_off() {
  // Only read when already set: the environment is then left alone, which is safe beside other threads.
  if (!std::getenv("MESA_SHADER_CACHE_DISABLE")) setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
}

std::optional<std::string> window_run(const WindowOptions& options, const GuiAppCreator& create) {
  window_keep_driver_files_off();
  WindowSession session;
  glfwSetErrorCallback(window_glfw_error);
  window_clear_error();
  if (!glfwInit()) return window_failure("the window system did not start");
  session.glfw = true;

  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, options.app_id.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, options.app_id.c_str());
  session.window = glfwCreateWindow(window_points(options.width), window_points(options.height), options.title.c_str(),
                                    nullptr, nullptr);
  if (!session.window) return window_failure("the window could not be created");
  GLFWwindow* window = session.window;
  if (options.min_width > 0 || options.min_height > 0) {
    glfwSetWindowSizeLimits(window, options.min_width > 0 ? window_points(options.min_width) : GLFW_DONT_CARE,
                            options.min_height > 0 ? window_points(options.min_height) : GLFW_DONT_CARE, GLFW_DONT_CARE,
                            GLFW_DONT_CARE);
  }
  if (options.icon && options.icon->width > 0 && options.icon->height > 0 &&
      options.icon->pixels.size() == std::size_t{options.icon->width} * options.icon->height * 4) {
    GLFWimage image{static_cast<int>(options.icon->width), static_cast<int>(options.icon->height),
                    const_cast<unsigned char*>(options.icon->pixels.data())};  // GLFW copies the pixels
    glfwSetWindowIcon(window, 1, &image);
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);

  // The fonts were built while the window and its GL context were made; no context may exist while they build.
  std::shared_ptr<gui_detail::FontsAheadState> fonts_built = options.fonts_ahead ? options.fonts_ahead->take() : nullptr;

  session.hub = std::make_shared<gui_detail::RepaintHub>();
  session.hub->wake = [] { glfwPostEmptyEvent(); };
  session.gui = std::make_unique<GuiContext>(std::make_unique<WindowBackend>(window), session.hub);
  GuiContext& gui = *session.gui;
  if (fonts_built) gui.offer_fonts(std::move(fonts_built));
  ImGui::SetCurrentContext(gui.imgui());
  session.platform_backend = ImGui_ImplGlfw_InitForOpenGL(window, false);
  if (!session.platform_backend) return window_failure("the toolkit could not attach to the window");
  session.renderer_backend = ImGui_ImplOpenGL3_Init(nullptr);
  if (!session.renderer_backend) return window_failure("OpenGL 3 could not be set up");

  WindowState state;
  state.gui = &gui;
  glfwSetWindowUserPointer(window, &state);
  window_install_callbacks(window);

  session.app = create(gui);
  GuiApp* app = session.app.get();

  int settle = WINDOW_SETTLE_FRAMES;
  while (!glfwWindowShouldClose(window)) {
    ImGui::SetCurrentContext(gui.imgui());
    bool asked = gui.take_repaint_request();
    if (settle > 0 || asked) {
      glfwPollEvents();
    } else if (ImGui::GetIO().WantTextInput) {
      glfwWaitEventsTimeout(WINDOW_BLINK_WAIT);
    } else {
      glfwWaitEvents();
    }
    if (std::exchange(state.input, false)) settle = WINDOW_SETTLE_FRAMES;
    if (glfwWindowShouldClose(window)) break;
    gui.run_frame([&] {
      if (app) app->update(gui);
    });
    glfwSwapBuffers(window);
    if (settle > 0) --settle;
  }
  return std::nullopt;
}
