/*
 * Builds the program's AppBridge once, from the data, compute, search, font and thread functions,
 * and hands every caller the same shared record.
 */
#include "app/bridge.h"

#include "data/data.h"
#include "fonts/fonts.h"
#include "platform/thread.h"

std::shared_ptr<const AppBridge> app_default_bridge() {
  static const std::shared_ptr<const AppBridge> bridge = [] {
    auto b = std::make_shared<AppBridge>();
    b->capability_form = data_capability_form;
    b->solve = compute_solve;
    b->figures = compute_figures;
    b->render_figure = compute_render_figure;
    b->ask = search_ask;
    b->warm_up = [] {
      // Touching the first registered model and ranking one query makes their one-time builds
      // happen on the warm-up thread.
      model_registry().front().model();
      search_backend().rank("energy", 1);
    };
    b->install_fonts = fonts_install;
    b->spawn = [](std::function<void()> body) { return static_cast<bool>(thread_spawn(std::move(body))); };
    return b;
  }();
  return bridge;
}
