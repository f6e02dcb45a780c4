// The program's window on a virtual X display: it opens with the program's title, class and size, and a request to
// close it (as a window manager sends one) ends the program normally.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/xvfb.h"

namespace {

class AppWindow : public ::testing::Test {
 public:
  static void SetUpTestSuite() { server_ = std::make_unique<XvfbServer>(); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override {
    ASSERT_FALSE(server_->display().empty()) << "Xvfb did not report a display (scripts/install-deps.sh installs it)";
  }

 protected:
  static inline std::unique_ptr<XvfbServer> server_;
};

TEST_F(AppWindow, OpensWithTheProgramsTitleAndClosesWhenAsked) {
  const std::string display = server_->display();
  const std::vector<std::string> command_lines[] = {
      {},
      // Values that name nothing the program knows do not keep the window from opening.
      {"--open", "nowhere/none", "--theme", "purple", "--ask", ""},
  };
  for (const auto& args : command_lines) {
    SCOPED_TRACE(args.empty() ? "no arguments" : args[1]);
    ChildProcess program(QORVEN_PROGRAM, args, {{"DISPLAY", display}, {"WAYLAND_DISPLAY", std::nullopt}});
    ASSERT_TRUE(program.started());
    std::optional<XWindowFacts> window = x_wait_for_window(display, "QORVEN Halvorn", 60);
    if (!window) {
      ProcessResult r = program.finish(0);
      FAIL() << "no window; the program wrote: " << r.out << r.err;
    }
    EXPECT_EQ(window->instance_name, "qorven-halvorn");
    EXPECT_EQ(window->class_name, "qorven-halvorn");
    EXPECT_EQ(window->width, 1320);
    EXPECT_EQ(window->height, 860);
    ASSERT_TRUE(x_ask_to_close(display, window->id));
    ProcessResult r = program.finish(60);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(x_wait_until_gone(display, "QORVEN Halvorn", 30));
  }
}

}  // namespace
