// A virtual X display for the window tests, and what the tests ask the X server directly: find a window by name,
// read its class and size, ask it to close, and wait until it is gone. Every wait has a deadline, so a test never
// depends on how fast the server or the program happens to be.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

// Starts Xvfb on a display number the server picks itself (-displayfd) and stops it by its process id; the server
// also dies with the test process. `display` is empty when it could not be started.
class XvfbServer {
 public:
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// What the X server says about a top-level window.
struct XWindowFacts {
  unsigned long id = 0;
  std::string name;           // WM_NAME
  std::string class_name;     // WM_CLASS, class part
  std::string instance_name;  // WM_CLASS, instance part
  int width = 0, height = 0;
};

// Waits until a window named `name` exists on `display` and answers its facts; nothing at the deadline.
std::optional<XWindowFacts> x_wait_for_window(const std::string& display, const std::string& name, double seconds);

// Waits until no window named `name` exists any more on `display`; false at the deadline.
bool x_wait_until_gone(const std::string& display, const std::string& name, double seconds);

// Asks the window to close as a window manager does (WM_DELETE_WINDOW); false when it cannot be sent.
bool x_ask_to_close(const std::string& display, unsigned long window);

// Puts each keysym (by its X name, e.g. "degree") that no key of the keyboard carries yet on a key that carries
// nothing, so that text with that character can be typed as from a keyboard; programs that connect afterwards see
// it in their first keyboard map. False when a name is unknown or no free key is left.
bool x_map_keysyms(const std::string& display, const std::vector<std::string>& names);
