#include "app/entry.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "fonts/fonts.h"
#include "model/registry.h"
#include "panic_quiet.h"
#include "platform/console.h"
#include "platform/icon.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "qor-assets.h"
#include "selftest/selftest.h"

namespace {

bool app_has(std::span<const std::string> args, std::string_view a, std::string_view b = {}) {
  for (const std::string& arg : args)
    if (arg == a || (!b.empty() && arg == b)) return true;
  return false;
}

// The argument right after the first `name`; none when `name` is absent or the last argument.
std::optional<std::string> app_value_of(std::span<const std::string> args, std::string_view name) {
  for (std::size_t i = 0; i < args.size(); ++i)
    if (args[i] == name) return i + 1 < args.size() ? std::optional<std::string>(args[i + 1]) : std::nullopt;
  return std::nullopt;
}

// Prints `line` and a line feed to `stream`: at once to standard error; standard output is flushed by
// app_check_output, which then sees the system's reason if it fails.
void app_print_line(std::FILE* stream, const std::string& line) {
  console_attach();
  std::fputs(line.c_str(), stream);
  std::fputc('\n', stream);
  if (stream != stdout) std::fflush(stream);
}

// Ends a printing path: when standard output did not take all that was printed to it, says so on standard error
// and ends the process with exit code 1.
void app_check_output() {
  if (std::optional<ConsoleOutputError> error = console_output_error()) {
    app_print_line(stderr, "QORVEN could not write its output" + (error->reason ? ": " + *error->reason : ""));
    console_exit(1);
  }
}

WindowOptions app_window_options() {
  WindowOptions o;
  o.title = app_window_title();
  o.app_id = app_program_name();
  o.width = APP_WINDOW_WIDTH;
  o.height = APP_WINDOW_HEIGHT;
  o.min_width = APP_WINDOW_MIN_WIDTH;
  o.min_height = APP_WINDOW_MIN_HEIGHT;
  if (auto png = asset_get("icon.png")) o.icon = icon_decode_png(*png);  // no icon when it does not decode
  return o;
}

}  // namespace

AppCommand app_read_command_line(std::span<const std::string> args) {
  AppCommand command;
  if (app_has(args, "--version", "-V")) {
    command.action = AppAction::Version;
  } else if (app_has(args, "--help", "-h")) {
    command.action = AppAction::Help;
  } else if (app_has(args, "--selftest")) {
    command.action = AppAction::SelfTest;
  } else {
    command.action = AppAction::Window;
    command.options.open = app_value_of(args, "--open");
    command.options.theme = app_value_of(args, "--theme");
    command.options.ask = app_value_of(args, "--ask");
  }
  return command;
}

std::string_view app_model_id() { return data_installed_models().front().id; }

std::string app_title_for(std::span<const IndexModel> index, std::string_view model_id) {
  for (const IndexModel& entry : index)
    if (entry.id == model_id) return "QORVEN " + entry.display;
  return "QORVEN";
}

std::string app_window_title() { return app_title_for(data_index(), app_model_id()); }

std::string app_program_name() {
  std::string name = "qorven-";
  for (char c : app_model_id()) name += c == '_' ? '-' : c;
  return name;
}

std::string app_version_line_for(std::string_view title, std::string_view model_id) {
  return std::string(title) + " " + std::string(APP_VERSION) + " (model " + std::string(model_id) + ")";
}

std::string app_version_line() { return app_version_line_for(app_window_title(), app_model_id()); }

std::string app_usage_line() {
  return "usage: " + app_program_name() +
         " [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] | --selftest | --version";
}

void app_first_frame_builds() {
  model_registry().front().model();
  data_model(0);
}

bool app_build_ahead(std::function<void()> builds) {
  // Without the thread each one-time build is made where it is first used, as it would be anyway. A failure is
  // dropped without a word: the build runs again where it is needed and fails there as it always did.
  return static_cast<bool>(thread_spawn(
      [builds = std::move(builds)] {
        PanicQuiet quiet;
        builds();
      },
      THREAD_STACK_SIZE, [](const ThreadFailure&) {}));
}

void app_main(std::span<const std::string> args) {
  AppCommand command = app_read_command_line(args);
  // The printing modes say a closed standard output (app_check_output) instead of ending without a word. The window
  // keeps the default: it prints nothing to standard output, and the window system's libraries, which write to
  // their own connections, keep ending the program as they always did when a connection is cut.
  if (command.action != AppAction::Window) console_keep_running_on_closed_output();
  switch (command.action) {
    case AppAction::Version:
      app_print_line(stdout, app_version_line());
      app_check_output();
      return;
    case AppAction::Help:
      app_print_line(stdout, app_usage_line());
      app_check_output();
      return;
    case AppAction::SelfTest: {
      console_attach();
      int code = selftest_run(app_window_title());
      app_check_output();
      console_exit(code);
    }
    case AppAction::Window:
      break;
  }
  // The graphics driver's files stay off before any other thread starts (the change is to the environment).
  window_keep_driver_files_off();
  // While the window and its GL context are made, worker threads build what the first frame reads: the fonts'
  // atlas, and the model with its document.
  std::shared_ptr<GuiFontsAhead> fonts = GuiFontsAhead::start(fonts_definitions);
  app_build_ahead();
  WindowOptions window = app_window_options();
  window.fonts_ahead = std::move(fonts);
  std::optional<std::string> error =
      window_run(window, [options = std::move(command.options)](GuiContext& gui) { return app_create(options, gui); });
  if (error) {
    app_print_line(stderr, "QORVEN could not open its window: " + *error);
    console_exit(1);
  }
  // Compute and figure jobs may still run, detached, and read the process-wide records (the model, the documents,
  // the font set); ending here without running static destructors keeps those records alive under them.
  std::fflush(nullptr);
  std::quick_exit(0);
}
