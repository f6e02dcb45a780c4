// The application the window shows: made by `app_create` when the window opens, owned by the window runner until
// the window closes, updated once per frame on the UI thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/window.h"

// The window options of the command line, each present only when its option was followed by another argument:
// `open` names a capability as "model/capability", `theme` is "dark" or "light", `ask` is a question. Values that
// name nothing the program knows are ignored when the application starts.
struct AppOptions {
  std::optional<std::string> open;
  std::optional<std::string> theme;
  std::optional<std::string> ask;
  bool operator==(const AppOptions&) const = default;
};

// Builds the application for a window that has just opened.
std::unique_ptr<GuiApp> app_create(AppOptions options, GuiContext& gui);
