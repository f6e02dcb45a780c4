// The native window runner: opens a window with an OpenGL context, drives the GUI context's frames on the calling
// thread and hands every frame to the application until the user closes the window.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gui.h"
#include "platform/icon.h"

// What the window looks like when it opens. Sizes are in logical points, the toolkit's pixels.
struct WindowOptions {
  std::string title;
  std::string app_id;  // the application's identity with the window system (the X11 class and instance name)
  float width = 800;
  float height = 600;
  float min_width = 0;  // 0: no minimum
  float min_height = 0;
  std::optional<RgbaImage> icon;
  // Fonts being built while the window opens; the runner waits for them before it makes the window's GUI context
  // and offers them to it (GuiContext::offer_fonts).
  std::shared_ptr<GuiFontsAhead> fonts_ahead;
};

// The application the runner drives: `update` runs once per frame on the UI thread, inside the frame, with the
// window's GUI context.
class GuiApp {
 public:
  virtual ~GuiApp() = default;
  virtual void update(GuiContext& gui) = 0;
};

// Called once the window and its GUI context exist; the runner owns what it answers until the window closes.
using GuiAppCreator = std::function<std::unique_ptr<GuiApp>(GuiContext& gui)>;

// Keeps the graphics driver from writing files for this process: Mesa's shader cache, which would otherwise be
// kept under the user's cache folder, is turned off (MESA_SHADER_CACHE_DISABLE=true) unless the environment
// already sets it. It changes the process's environment, so call it before other threads start; window_run calls
// it too, before the GL context exists, for callers that did not.
void window_keep_driver_files_off();

// Opens the window and runs it until it closes, on the calling thread (the process's main thread). A frame runs
// when input arrives, when a repaint is requested from any thread, and for a few frames after either, so that the
// toolkit settles; otherwise the thread sleeps. Nothing of the window or the widgets is saved, and the graphics
// driver keeps no files (window_keep_driver_files_off).
// Answers nothing when the window was opened and then closed, or the reason it could not be opened; it never
// ends the process itself.
std::optional<std::string> window_run(const WindowOptions& options, const GuiAppCreator& create);
