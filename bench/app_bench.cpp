// The first frame of the program's window, measured from outside: the bench starts `qorven` on its own Xvfb and
// polls the X server's image of the window (XGetImage) until the central panel's colour shows at an interior
// pixel. Once with a capability page (`--open halvorn/heat_index`, which also starts its compute) and once on the
// Home page. Target: < 300 ms.
//
// The split, measured in this process on the same display: the process start (`qorven --version` to its exit),
// the fonts (installing them into a headless context and the first frame that builds them), the window and its GL
// context (window_run to the first frame), and the application's start-up and its first update in a real window.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/entry.h"
#include "platform/window.h"
#include "support/process.h"
#include "support/xvfb.h"

// Last: Xlib's macros (Bool, Status, None) would rename the program's own words.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The bench's own X server, shared by every benchmark and named by DISPLAY for the in-process ones.
const std::string& bench_display() {
  static std::unique_ptr<XvfbServer> server = [] {
    auto s = std::make_unique<XvfbServer>();
    if (!s->display().empty()) {
      setenv("DISPLAY", s->display().c_str(), 1);
      unsetenv("WAYLAND_DISPLAY");
    }
    return s;
  }();
  return server->display();
}

std::optional<Window> find_window(Display* d, Window w, const std::string& name) {
  char* text = nullptr;
  if (XFetchName(d, w, &text) && text) {
    bool same = name == text;
    XFree(text);
    if (same) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < n && !found; ++i) found = find_window(d, children[i], name);
  if (children) XFree(children);
  return found;
}

int ignore_errors(Display*, XErrorEvent*) { return 0; }

// The pixel of window `w` at (x, y) as 0xRRGGBB; none while the window cannot be read.
std::optional<unsigned long> pixel(Display* d, Window w, int x, int y) {
  XImage* image = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return p;
}

constexpr unsigned long CENTRAL_DARK = 0x121117;

// Starts the program with `args` and answers the seconds until the central panel's colour shows; closes it.
std::optional<double> first_frame(const std::vector<std::string>& args, double* mapped = nullptr) {
  const std::string& display = bench_display();
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return std::nullopt;
  XSetErrorHandler(ignore_errors);
  Clock::time_point start = Clock::now();
  ChildProcess program(QORVEN_PROGRAM, args, {{"DISPLAY", display}});
  std::optional<double> shown;
  std::optional<Window> window;
  while (seconds_since(start) < 30) {
    if (!window) {
      window = find_window(d, DefaultRootWindow(d), "QORVEN Halvorn");
      if (window && mapped) *mapped = seconds_since(start);
    }
    if (window && pixel(d, *window, 1300, 855) == CENTRAL_DARK) {
      shown = seconds_since(start);
      break;
    }
    usleep(500);
  }
  if (window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = *window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    XSendEvent(d, *window, False, NoEventMask, &e);
    XSync(d, False);
  }
  program.finish(30);
  // The server is left without windows of the program before the next run.
  for (int i = 0; i < 3000 && find_window(d, DefaultRootWindow(d), "QORVEN Halvorn"); ++i) usleep(1000);
  XCloseDisplay(d);
  return shown;
}

void first_frame_bench(benchmark::State& state, const std::vector<std::string>& args) {
  if (bench_display().empty()) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  double mapped_total = 0;
  for (auto _ : state) {
    double mapped = 0;
    std::optional<double> t = first_frame(args, &mapped);
    if (!t) {
      state.SkipWithError("the central panel never showed");
      return;
    }
    mapped_total += mapped;
    state.SetIterationTime(*t);
  }
  // When the window first exists on the server (named), in milliseconds after the start.
  state.counters["window_named_ms"] = 1000 * mapped_total / static_cast<double>(state.iterations());
}

void BM_FirstFrameCapabilityPage(benchmark::State& state) {
  first_frame_bench(state, {"--open", "halvorn/heat_index", "--theme", "dark"});
}
BENCHMARK(BM_FirstFrameCapabilityPage)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_FirstFrameHome(benchmark::State& state) { first_frame_bench(state, {"--theme", "dark"}); }
BENCHMARK(BM_FirstFrameHome)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// ---- the split ----

void BM_SplitProcessStart(benchmark::State& state) {
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    ProcessResult r = process_run(QORVEN_PROGRAM, {"--version"});
    state.SetIterationTime(seconds_since(start));
    if (r.exit_code != 0) state.SkipWithError("--version failed");
  }
}
BENCHMARK(BM_SplitProcessStart)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_SplitFonts(benchmark::State& state) {
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    std::unique_ptr<GuiContext> gui = GuiContext::create_headless();
    app_default_bridge()->install_fonts(*gui);
    gui->run_frame([] {});
    state.SetIterationTime(seconds_since(start));
  }
}
BENCHMARK(BM_SplitFonts)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// A window whose application records when its first and second frames began, then closes it: the time between
// them is the first frame's drawing (the GL objects made, the frame rendered and swapped).
struct FirstFrameOnly : GuiApp {
  Clock::time_point* first;
  Clock::time_point* second;
  void update(GuiContext& gui) override {
    if (gui.frame_count() == 0) {
      *first = Clock::now();
      gui.request_repaint();
    } else {
      *second = Clock::now();
      gui.request_close();
    }
  }
};

WindowOptions program_options() {
  WindowOptions o;
  o.title = app_window_title();
  o.app_id = app_program_name();
  o.width = APP_WINDOW_WIDTH;
  o.height = APP_WINDOW_HEIGHT;
  return o;
}

void BM_SplitWindowAndGlContext(benchmark::State& state) {
  if (bench_display().empty()) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  double drawing = 0;
  for (auto _ : state) {
    Clock::time_point first{}, second{};
    Clock::time_point start = Clock::now();
    std::optional<std::string> error = window_run(program_options(), [&](GuiContext&) {
      auto app = std::make_unique<FirstFrameOnly>();
      app->first = &first;
      app->second = &second;
      return app;
    });
    if (error) {
      state.SkipWithError(error->c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(first - start).count());
    drawing += std::chrono::duration<double>(second - first).count();
  }
  state.counters["first_draw_ms"] = 1000 * drawing / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SplitWindowAndGlContext)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// app_create and the first app_update in a real window; the first frame's update is timed, then the window closes.
double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct TimedApp : GuiApp {
  std::unique_ptr<App> app;
  double* update_seconds;
  double* update_cpu_seconds;
  void update(GuiContext& gui) override {
    Clock::time_point start = Clock::now();
    double cpu = thread_cpu_seconds();
    app->update(gui);
    *update_cpu_seconds = thread_cpu_seconds() - cpu;
    *update_seconds = seconds_since(start);
    gui.request_close();
  }
};

void split_app(benchmark::State& state, bool create) {
  if (bench_display().empty()) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  double cpu_total = 0;
  for (auto _ : state) {
    double create_seconds = 0, update_seconds = 0, update_cpu_seconds = 0;
    std::optional<std::string> error = window_run(program_options(), [&](GuiContext& gui) {
      auto timed = std::make_unique<TimedApp>();
      Clock::time_point start = Clock::now();
      timed->app = app_create({"halvorn/heat_index", "dark", std::nullopt}, gui);
      create_seconds = seconds_since(start);
      timed->update_seconds = &update_seconds;
      timed->update_cpu_seconds = &update_cpu_seconds;
      return timed;
    });
    if (error) {
      state.SkipWithError(error->c_str());
      return;
    }
    state.SetIterationTime(create ? create_seconds : update_seconds);
    cpu_total += update_cpu_seconds;
  }
  // The UI thread's own processor time in the first update: the rest of its wall time is waiting for a processor.
  if (!create) state.counters["update_cpu_ms"] = 1000 * cpu_total / static_cast<double>(state.iterations());
}

void BM_SplitAppCreate(benchmark::State& state) { split_app(state, true); }
BENCHMARK(BM_SplitAppCreate)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_SplitFirstAppUpdate(benchmark::State& state) { split_app(state, false); }
BENCHMARK(BM_SplitFirstAppUpdate)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The same first update on a headless context with the window's fonts: no GL, no display.
void BM_SplitFirstAppUpdateHeadless(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<GuiContext> gui = GuiContext::create_headless();
    std::unique_ptr<App> app = app_create({"halvorn/heat_index", "dark", std::nullopt}, *gui);
    double seconds = 0;
    gui->run_frame([&] {
      Clock::time_point start = Clock::now();
      app_update(*app, *gui);
      seconds = seconds_since(start);
    });
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_SplitFirstAppUpdateHeadless)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Every later frame of the heat index page with its formula, result and figures, headless: the UI thread's
// processor time of one app_update (target: at most 1 ms).
void BM_AppUpdateHeatIndex(benchmark::State& state) {
  std::unique_ptr<GuiContext> gui = GuiContext::create_headless();
  std::unique_ptr<App> app = app_create({"halvorn/heat_index", "dark", std::nullopt}, *gui);
  // Frames until the worked example's result and figures are in.
  for (int i = 0; i < 3000; ++i) {
    gui->run_frame([&] { app_update(*app, *gui); });
    CapPage* page = app_capability_page(*app);
    if (page && !page->busy && page->result) break;
    usleep(2000);
  }
  CapPage* page = app_capability_page(*app);
  if (!page || !page->result) {
    state.SkipWithError("the worked example did not come back");
    return;
  }
  state.counters["figures"] = static_cast<double>(page->figures.size());
  for (auto _ : state) {
    double seconds = 0;
    gui->run_frame([&] {
      timespec a{}, b{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
      app_update(*app, *gui);
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
      seconds = static_cast<double>(b.tv_sec - a.tv_sec) + static_cast<double>(b.tv_nsec - a.tv_nsec) * 1e-9;
    });
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_AppUpdateHeatIndex)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace
