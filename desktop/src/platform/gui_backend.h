// Inside the platform layer only: what a GuiContext needs from the thing that shows its frames (the window runner,
// or nothing for a headless context).
#pragma once

#include <imgui.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>

#include "platform/icon.h"

namespace gui_detail {

class Backend {
 public:
  virtual ~Backend() = default;
  // The font atlas was rebuilt: its texture must be made again.
  virtual void fonts_rebuilt() = 0;
  // Before the toolkit's frame starts: display size, time step, mouse.
  virtual void begin_frame() = 0;
  // After the toolkit's frame ended: draw it.
  virtual void end_frame(ImDrawData* draw_data) = 0;
  // A copy of the frame just drawn, rows from the top; nothing when there are no pixels.
  virtual std::optional<RgbaImage> read_frame() = 0;
  virtual std::optional<ImTextureID> create_texture(std::uint32_t width, std::uint32_t height,
                                                    std::span<const std::uint8_t> rgba) = 0;
  virtual void destroy_texture(ImTextureID id) = 0;
  virtual void close() = 0;
};

// The textures' link to the backend; cut when the context goes away, so that late handles release nothing.
struct TextureStore {
  Backend* backend = nullptr;
};

// Repaint requests from any thread. `wake` interrupts the runner's wait for events; the runner sets it while the
// window is open and clears it (under the lock) before the window system shuts down.
struct RepaintHub {
  std::atomic<bool> pending{false};
  std::mutex mutex;
  std::function<void()> wake;

  void request() {
    pending.store(true);
    std::lock_guard<std::mutex> lock(mutex);
    if (wake) wake();
  }
};

}  // namespace gui_detail
