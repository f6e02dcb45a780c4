#include "app/app.h"

#include <utility>

namespace {

// The application state, its pages and its start-up from the options are not built yet: the window opens empty.
class App final : public GuiApp {
 public:
  explicit App(AppOptions options) : options_(std::move(options)) {}
  void update(GuiContext&) override {}

 private:
  AppOptions options_;
};

}  // namespace

std::unique_ptr<GuiApp> app_create(AppOptions options, GuiContext&) { return std::make_unique<App>(std::move(options)); }
