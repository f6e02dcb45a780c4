// The fixture of the tests that open real windows: each suite gets its own Xvfb server, started before its first
// test and stopped (by its process id) after its last, with DISPLAY naming it for the test process; and a watchdog
// that ends a window test that hangs.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "support/xvfb.h"

class XvfbTest : public ::testing::Test {
 public:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

 protected:
  static const std::string& display() { return display_; }

 private:
  static inline std::unique_ptr<XvfbServer> server_;
  static inline std::string display_;
};

// Ends the test process when it is still alive after `seconds`, so that a window that never closes fails the
// suite instead of blocking it.
class Watchdog {
 public:
  explicit Watchdog(int seconds = 60);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::shared_ptr<std::atomic<bool>> done_ = std::make_shared<std::atomic<bool>>(false);
};
