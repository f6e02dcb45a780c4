// What the application asks of the data bridge, the fonts and the threads, gathered behind one seam: the program
// uses the real functions (`app_default_bridge`); tests hand in their own, which answer, wait or panic.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compute/compute.h"
#include "data/form.h"
#include "model/registry.h"
#include "pack/pack.h"
#include "platform/gui.h"
#include "search/search.h"

// ---------------------------------------------------------------------------------------------------------------
// The seam
// ---------------------------------------------------------------------------------------------------------------

struct AppBridge {
  // The form of a capability of the installed model, prefilled with its worked example; none for an unknown key.
  std::function<std::optional<CapForm>(std::string_view key)> capability_form;
  // Solves a form (any thread).
  std::function<ComputeAnswer(const ModelEntry& model, const CapForm& form)> solve;
  // The figures of a figure request, drawn in the dark or light palette at `scale` pixels per SVG unit.
  std::function<std::vector<DesktopFigure>(const Model& (*model)(), std::string_view request, bool dark, float scale)>
      figures;
  // One figure's SVG drawn again; none when it cannot be drawn.
  std::function<std::optional<FigureImage>(std::string_view svg, bool dark, float scale)> render_figure;
  // Asks a question (trimmed, not empty) on the calling thread.
  std::function<AskAnswer(std::string_view question)> ask;
  // The one-time builds the warm-up thread makes: the model and the question reader's index.
  std::function<void()> warm_up;
  // Installs the window's fonts into a context.
  std::function<void(GuiContext& gui)> install_fonts;
  // Starts a detached worker thread with the program's stack size; false when it cannot be started.
  std::function<bool(std::function<void()> body)> spawn;
};

// The program's bridge: the data bridge's functions, the window's fonts and detached threads of 64 MiB.
std::shared_ptr<const AppBridge> app_default_bridge();
