// The program's entry: the command line and the one thing it asks for (the version line, the usage line, the
// self-test or the window), and the names the program shows for itself.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "app/app.h"
#include "data/data.h"

// The program's version, the one the version line prints.
inline constexpr std::string_view APP_VERSION = QOR_VERSION;

// Window sizes in points.
inline constexpr float APP_WINDOW_WIDTH = 1320;
inline constexpr float APP_WINDOW_HEIGHT = 860;
inline constexpr float APP_WINDOW_MIN_WIDTH = 760;
inline constexpr float APP_WINDOW_MIN_HEIGHT = 520;

// What the command line asks for. Version beats help, help beats the self-test, and the self-test beats the
// window, wherever the arguments stand.
enum class AppAction { Version, Help, SelfTest, Window };

struct AppCommand {
  AppAction action = AppAction::Window;
  AppOptions options;  // read only for the window
  bool operator==(const AppCommand&) const = default;
};

// Reads the arguments after the program's name. Exact, case-sensitive option names: "--version" or "-V",
// "--help" or "-h", "--selftest", and the window options "--open", "--theme" and "--ask", each of which takes the
// argument right after its first occurrence, whatever that argument is. Anything else is ignored.
AppCommand app_read_command_line(std::span<const std::string> args);

// The id of the installed model ("halvorn").
std::string_view app_model_id();

// "QORVEN {}" with the display name of the installed model's catalog entry, or "QORVEN" when the catalog has no
// entry for it.
std::string app_window_title();
// The same for the catalog entries `index` and the model id `model_id`.
std::string app_title_for(std::span<const IndexModel> index, std::string_view model_id);

// "qorven-{}" with the installed model's id, underscores written as hyphens: the program's name in the usage line
// and its identity with the window system.
std::string app_program_name();

// "{title} {version} (model {id})" with app_window_title, APP_VERSION and the installed model's id.
std::string app_version_line();
std::string app_version_line_for(std::string_view title, std::string_view model_id);

// The usage line: the program name, the window options, --selftest and --version.
std::string app_usage_line();

// The one-time builds the window's first frame reads besides its fonts: the installed model and its model
// document.
void app_first_frame_builds();

// Starts `builds` on a detached worker thread, so that they are made while the window opens; answers whether the
// thread started. Each one-time build is made once, by whichever thread asks first, the others waiting for it. A
// failure on the worker is silent (no panic line, no message): the build is made again where it is first needed
// and fails there as it would have without the worker.
bool app_build_ahead(std::function<void()> builds = app_first_frame_builds);

// The program: does what the command line asks and returns (exit code 0), or ends the process with exit code 1
// when the self-test is asked for or the window cannot open. The version and usage lines and the self-test's
// report end the process with exit code 1 after "QORVEN could not write its output: {reason}" on standard error
// when standard output does not take them. After the window has closed it ends the process with
// exit code 0 itself (standard streams flushed, no static destructors), since detached jobs may still be running.
void app_main(std::span<const std::string> args);
