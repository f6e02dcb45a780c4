/*
 * Runs a private Xvfb server for window tests and queries it over Xlib. XvfbServer forks and execs
 * Xvfb, reads the display number from a pipe and terminates the server on destruction. Each query
 * opens its own XConnection, retried until a deadline and closed on return. Window searches walk
 * the tree from the root after an XSync and poll every 20 ms.
 */
#include "support/xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

XvfbServer::XvfbServer() {
  int fds[2];
  if (pipe(fds) != 0) return;
  // The read end must not reach Xvfb; only the write end, named by -displayfd, has to survive the
  // exec.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  std::string fd = std::to_string(fds[1]);
  // -noreset: by default the server resets itself whenever its last client disconnects, and refuses connections
  // while it does; a test that looks at the display right after a window closed would then find no server.
  std::vector<std::string> args = {"Xvfb",     "-displayfd", fd,    "-screen", "0", "1600x1000x24",
                                   "-nolisten", "tcp",       "-noreset"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // The child gets SIGTERM when the parent dies. If the parent already died before prctl took
    // effect, getppid no longer matches, so the child exits instead of outliving it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp("Xvfb", argv.data());
    _exit(127);
  }
  // Once the parent's write end is closed, the child's copy is the only one left, so the read
  // below sees end of file if Xvfb exits without reporting.
  close(fds[1]);
  // A failed fork leaves pid_ at -1 and display_ empty.
  if (pid_ <= 0) {
    close(fds[0]);
    return;
  }
  // The server writes its display number once it accepts connections; end of file means it gave up.
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // A reported "1" gives the display ":1"; an empty read keeps display_ empty.
  if (!number.empty()) display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Reaps the server before returning, so no zombie process remains.
    waitpid(pid_, nullptr, 0);
  }
}

namespace {

using Clock = std::chrono::steady_clock;

// Windows may vanish while they are looked at: such errors are expected and ignored.
int x_ignore_errors(Display*, XErrorEvent*) { return 0; }

// A connection to the server, tried until the deadline.
class XConnection {
 public:
  XConnection(const std::string& display, Clock::time_point deadline) {
    // The handler is global to the process, so it covers every other connection too. The loop
    // retries every 20 ms and leaves display_ null once the deadline passes.
    XSetErrorHandler(x_ignore_errors);
    while (!(display_ = XOpenDisplay(display.c_str())) && Clock::now() < deadline) usleep(20 * 1000);
  }
  ~XConnection() {
    if (display_) XCloseDisplay(display_);
  }
  Display* get() const { return display_; }

 private:
  Display* display_ = nullptr;
};

std::optional<std::string> x_name(Display* d, Window w) {
  char* name = nullptr;
  if (!XFetchName(d, w, &name) || !name) return std::nullopt;
  std::string text = name;
  XFree(name);
  return text;
}

// The first window in the tree under `w` (depth first) named `name`.
std::optional<Window> x_find(Display* d, Window w, const std::string& name) {
  // An unnamed window yields nullopt, which never equals a name.
  if (x_name(d, w) == name) return w;
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  // A window destroyed during the walk makes XQueryTree fail, and that subtree is skipped.
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < n && !found; ++i) found = x_find(d, children[i], name);
  if (children) XFree(children);
  return found;
}

std::optional<Window> x_find_now(Display* d, const std::string& name) {
  XSync(d, False);  // the server has handled everything asked before this point
  return x_find(d, DefaultRootWindow(d), name);
}

}  // namespace

std::optional<XWindowFacts> x_wait_for_window(const std::string& display, const std::string& name, double seconds) {
  auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  // Connecting uses the same deadline, so time spent connecting counts against the wait.
  XConnection x(display, deadline);
  if (!x.get()) return std::nullopt;
  Display* d = x.get();
  while (true) {
    if (std::optional<Window> w = x_find_now(d, name)) {
      XWindowFacts facts;
      facts.id = *w;
      facts.name = name;
      XClassHint hint{};
      if (XGetClassHint(d, *w, &hint)) {
        if (hint.res_name) facts.instance_name = hint.res_name;
        if (hint.res_class) facts.class_name = hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
      }
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(d, *w, &attributes)) {
        facts.width = attributes.width;
        facts.height = attributes.height;
      }
      return facts;
    }
    // The search runs at least once, even when the deadline has already passed.
    if (Clock::now() >= deadline) return std::nullopt;
    usleep(20 * 1000);
  }
}

bool x_wait_until_gone(const std::string& display, const std::string& name, double seconds) {
  auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  XConnection x(display, deadline);
  if (!x.get()) return false;
  // Returns true on the first search that finds no match, including when the window never existed.
  while (x_find_now(x.get(), name)) {
    if (Clock::now() >= deadline) return false;
    usleep(20 * 1000);
  }
  return true;
}

bool x_ask_to_close(const std::string& display, unsigned long window) {
  XConnection x(display, Clock::now() + std::chrono::seconds(30));
  if (!x.get()) return false;
  Display* d = x.get();
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With no event mask, the event goes to the client that created the window. A nonzero status
  // only means the event was formed, not that the window closed.
  Status sent = XSendEvent(d, window, False, NoEventMask, &e);
  XSync(d, False);
  return sent != 0;
}

bool x_map_keysyms(const std::string& display, const std::vector<std::string>& names) {
  XConnection x(display, Clock::now() + std::chrono::seconds(30));
  if (!x.get()) return false;
  Display* d = x.get();
  int first = 0, last = 0, per = 0;
  XDisplayKeycodes(d, &first, &last);
  KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(first), last - first + 1, &per);
  if (!map) return false;
  // Each row of map holds per keysyms for one keycode; a keycode counts as used when any of its
  // keysyms is set.
  std::vector<bool> used(std::size_t(last - first + 1), false);
  for (int k = 0; k <= last - first; ++k)
    for (int i = 0; i < per; ++i) used[std::size_t(k)] = used[std::size_t(k)] || map[k * per + i] != NoSymbol;
  XFree(map);
  for (const std::string& name : names) {
    KeySym sym = XStringToKeysym(name.c_str());
    if (sym == NoSymbol) return false;
    if (XKeysymToKeycode(d, sym) != 0) continue;  // already on a key
    // Free keys are taken from the highest keycode down. Updating used gives each name a different
    // key.
    int free = last - first;
    while (free >= 0 && used[std::size_t(free)]) --free;
    if (free < 0) return false;
    used[std::size_t(free)] = true;
    KeySym both[2] = {sym, sym};  // the same with and without Shift
    XChangeKeyboardMapping(d, first + free, 2, both, 1);
  }
  XSync(d, False);
  return true;
}
