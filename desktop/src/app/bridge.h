// What the application asks of the data bridge, the fonts and the threads, gathered behind one seam: the program
// uses the real functions (`app_default_bridge`); tests hand in their own, which answer, wait or panic.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/gui.h"
#include "platform/icon.h"
#include "lib/registry.h"

// ---------------------------------------------------------------------------------------------------------------
// Records of the data bridge
// ---------------------------------------------------------------------------------------------------------------

struct FormInput {
  std::string symbol;
  std::string meaning;
  std::string unit_hint;  // the unit text of the input's kind: empty or "1" for a quantity without unit
  std::string type = "number";
  std::vector<std::string> choices;
  std::string value;  // what the user edits
  std::string unit;
  std::string example_value;
  std::string example_unit;
  bool required = true;
};

struct CapForm {
  std::string key;
  std::vector<FormInput> inputs;
  std::optional<std::string> target;
  std::optional<std::string> default_target;
  bool formula_mode = false;
};

struct ResultRow {
  std::string symbol;
  std::string meaning;
  std::string shown;
  std::string full;
  std::string unit;
};

struct ComputeResult {
  std::string outcome;
  std::string message;
  std::vector<ResultRow> rows;
  std::string method;
  std::vector<std::string> assumptions;
  std::optional<std::string> explanation;
  double elapsed_ms = 0;
  bool solved = false;
};

struct DesktopFigure {
  std::string slug;
  std::string title;
  std::string caption;
  std::string svg;
  std::shared_ptr<const RgbaImage> image;  // none when the figure could not be drawn
};

struct Hit {
  std::string key;
  std::string name;
  std::string topic;
  std::string model_display;
  std::string_view model_id;
  float score = 0;
};

struct AskInput {
  std::string symbol;
  std::string value;
  std::string unit;
};

struct AskReading {
  Hit hit;
  std::vector<AskInput> inputs;
  std::vector<Hit> alternatives;
  std::string outcome;
  std::string message;
  std::vector<std::string> needs;
  std::optional<std::string> target;
  bool answered = false;
};

struct AskMiss {
  std::string message;
  std::vector<Hit> hits;
};

using AskAnswer = std::variant<AskMiss, AskReading>;

// ---------------------------------------------------------------------------------------------------------------
// The seam
// ---------------------------------------------------------------------------------------------------------------

// A compute's result and the figure request text that goes with it.
struct AppSolved {
  ComputeResult result;
  std::string figure_request;
};

struct AppBridge {
  // The form of a capability of the installed model, prefilled with its worked example; none for an unknown key.
  std::function<std::optional<CapForm>(std::string_view key)> capability_form;
  // Solves a form (any thread).
  std::function<AppSolved(const ModelEntry& model, const CapForm& form)> solve;
  // The figures of a figure request, drawn in the dark or light palette at `scale` pixels per SVG unit.
  std::function<std::vector<DesktopFigure>(const Model& (*model)(), std::string_view request, bool dark, float scale)>
      figures;
  // One figure's SVG drawn again; none when it cannot be drawn.
  std::function<std::optional<RgbaImage>(std::string_view svg, bool dark, float scale)> render_figure;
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
