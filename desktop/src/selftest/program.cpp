// The self-test's parts in the program: the real registry, documents, bridges and typesetter.
#include <chrono>
#include <memory>

#include "compute/compute.h"
#include "data/form.h"
#include "fonts/fonts.h"
#include "json.h"
#include "math/typeset.h"
#include "model/registry.h"
#include "platform/gui.h"
#include "search/search.h"
#include "selftest/selftest.h"

namespace {

// One frame of a headless context with the window's fonts; the probe lays trees out on them.
void selftest_program_typeset(const std::function<void(const SelftestProbe&)>& body) {
  // A new headless context is made for each call and destroyed on return. The probe handed to
  // `body` is valid only inside that frame.
  std::unique_ptr<GuiContext> gui = GuiContext::create_headless();
  fonts_install(*gui);
  gui->run_frame([&] {
    // The probe captures the context by reference, so every tree is laid out inside the same
    // frame.
    body([&](const Json& tree, float size) -> std::optional<std::string> {
      TypesetProbed probed = typeset_probe(*gui, tree, size);
      if (probed.ok()) return std::nullopt;
      // A failed layout returns its error text; success returns no value.
      return probed.error;
    });
  });
}

}  // namespace

SelftestParts selftest_program_parts(std::string title) {
  SelftestParts parts;
  parts.registry = model_registry();
  parts.index = data_index();
  // Documents are looked up by registry position.
  parts.document = [](std::size_t i) -> const ModelData& { return data_model(i); };
  parts.title = std::move(title);
  parts.form = [](const ModelEntry&, std::string_view key) { return data_capability_form(key); };
  parts.compute = [](const ModelEntry& entry, const CapForm& form) { return compute_solve(entry, form); };
  parts.figures = [](const ModelEntry& entry, std::string_view request) {
    return compute_figures(entry.model, request, false, 1.0f);
  };
  parts.ask = [](std::string_view question) { return search_ask(question); };
  parts.typeset = selftest_program_typeset;
  parts.now_ms = [] {
    // The steady clock never goes backwards, so the difference between two readings is a duration
    // in milliseconds.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  return parts;
}
