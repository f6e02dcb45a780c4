#include "app/bridge.h"

#include "app/app.h"
#include "data/data.h"
#include "platform/thread.h"

std::shared_ptr<const AppBridge> app_default_bridge() {
  static const std::shared_ptr<const AppBridge> bridge = [] {
    auto b = std::make_shared<AppBridge>();
    b->capability_form = [](std::string_view key) -> std::optional<CapForm> {
      const CapData* cap = data_cap(data_model(0), key);
      if (!cap) return std::nullopt;
      CapForm form;
      form.key = std::string(key);
      for (const auto& [symbol, example] : cap->example) {
        FormInput input;
        input.symbol = symbol;
        input.value = input.example_value = example.value;
        input.unit = input.example_unit = example.unit;
        input.unit_hint = example.unit;
        form.inputs.push_back(std::move(input));
      }
      return form;
    };
    b->solve = [](const ModelEntry&, const CapForm&) { return AppSolved{app_failed_result(), {}}; };
    b->figures = [](const Model& (*)(), std::string_view, bool, float) { return std::vector<DesktopFigure>{}; };
    b->render_figure = [](std::string_view, bool, float) { return std::optional<RgbaImage>(); };
    b->ask = [](std::string_view) -> AskAnswer { return AskMiss{}; };
    b->warm_up = [] { model_registry().front().model(); };
    b->install_fonts = [](GuiContext&) {};
    b->spawn = [](std::function<void()> body) { return thread_spawn(std::move(body)); };
    return b;
  }();
  return bridge;
}
