/*
 * Each suite starts one XvfbServer, points DISPLAY at it and drops WAYLAND_DISPLAY; SetUp fails
 * every test when no display was reported. Watchdog runs a thread that ends the process unless it
 * is released in time.
 */
#include "support/xvfb_test.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/thread.h"

void XvfbTest::SetUpTestSuite() {
  server_ = std::make_unique<XvfbServer>();
  display_ = server_->display();
  if (display_.empty()) return;
  setenv("DISPLAY", display_.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
}

void XvfbTest::TearDownTestSuite() {
  server_.reset();
  display_.clear();
}

void XvfbTest::SetUp() {
  ASSERT_FALSE(display_.empty()) << "Xvfb did not report a display (scripts/install-deps.sh installs it)";
}

Watchdog::Watchdog(int seconds) {
  // The thread holds its own share of the flag, so the flag outlives the Watchdog.
  thread_spawn([done = done_, seconds] {
    for (int i = 0; i < seconds * 10 && !done->load(); ++i) usleep(100 * 1000);
    if (!done->load()) {
      std::fprintf(stderr, "window test did not finish within %d seconds\n", seconds);
      std::_Exit(1);
    }
  });
}

Watchdog::~Watchdog() { done_->store(true); }
