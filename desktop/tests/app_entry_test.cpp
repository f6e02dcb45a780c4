// The program's entry: how the command line is read, what the program itself prints and how it exits for each
// kind of command line (run as a separate process, with no display, so the window path fails at once, while the
// builds it started ahead of the window still run), and how a build started ahead fails.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/entry.h"
#include "model/registry.h"
#include "panic.h"
#include "panic_quiet.h"
#include "support/process.h"

namespace {

const std::string VERSION_LINE = "QORVEN Halvorn 1.2.0 (model halvorn)\n";
const std::string USAGE_LINE =
    "usage: qorven-halvorn [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] | --selftest | "
    "--version\n";
const std::string NO_DISPLAY =
    "QORVEN could not open its window: the window system did not start (X11: The DISPLAY environment variable is "
    "missing)\n";

TEST(AppEntry, CommandLinePrecedenceAndOptionValues) {
  using S = std::optional<std::string>;
  struct Case {
    std::vector<std::string> args;
    AppCommand command;
  } cases[] = {
      {{}, {AppAction::Window, {}}},
      {{"--version"}, {AppAction::Version, {}}},
      {{"-V"}, {AppAction::Version, {}}},
      {{"--help"}, {AppAction::Help, {}}},
      {{"-h"}, {AppAction::Help, {}}},
      {{"--selftest"}, {AppAction::SelfTest, {}}},
      // Version beats help, help beats the self-test, the self-test beats the window, wherever they stand.
      {{"-h", "--version"}, {AppAction::Version, {}}},
      {{"--open", "halvorn/heat_index", "--selftest", "-V"}, {AppAction::Version, {}}},
      {{"--selftest", "--help"}, {AppAction::Help, {}}},
      {{"--ask", "q", "--selftest"}, {AppAction::SelfTest, {}}},
      // An option's value is the argument right after its first occurrence, whatever it is.
      {{"--open", "halvorn/heat_index", "--theme", "light", "--ask", "Heat index?"},
       {AppAction::Window, {S("halvorn/heat_index"), S("light"), S("Heat index?")}}},
      {{"--open"}, {AppAction::Window, {}}},
      {{"--open", "--theme", "dark"}, {AppAction::Window, {S("--theme"), S("dark"), {}}}},
      {{"--theme", "--open", "m/c"}, {AppAction::Window, {S("m/c"), S("--open"), {}}}},
      {{"--theme", "dark", "--theme", "light"}, {AppAction::Window, {{}, S("dark"), {}}}},
      {{"--theme", "purple"}, {AppAction::Window, {{}, S("purple"), {}}}},
      {{"--ask", ""}, {AppAction::Window, {{}, {}, S("")}}},
      {{"--open", "nowhere/none"}, {AppAction::Window, {S("nowhere/none"), {}, {}}}},
      {{"stray", "--ask", "q", "--open"}, {AppAction::Window, {{}, {}, S("q")}}},
      // Names are exact and case-sensitive: everything else is ignored.
      {{"-v", "-H", "--Version", "--HELP", "/?", "--version=1", "-help", "--self-test", "--Open", "x"},
       {AppAction::Window, {}}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    EXPECT_EQ(app_read_command_line(c.args), c.command);
  }
}

TEST(AppEntry, NamesComeFromTheInstalledModelAndItsCatalogEntry) {
  EXPECT_EQ(app_model_id(), "halvorn");
  EXPECT_EQ(app_window_title(), "QORVEN Halvorn");
  EXPECT_EQ(app_program_name(), "qorven-halvorn");
  EXPECT_EQ(app_version_line() + "\n", VERSION_LINE);
  EXPECT_EQ(app_usage_line() + "\n", USAGE_LINE);
  EXPECT_EQ(APP_VERSION, "1.2.0");

  // Without the installed model's entry the title is the brand word alone, and the version line starts with it.
  std::vector<IndexModel> index(3);
  index[0].id = "aldren";
  index[0].display = "Aldren";
  index[1].id = "halvorn";
  index[1].display = "Halvorn Test";
  index[2].id = "halvorn";
  index[2].display = "Second";
  EXPECT_EQ(app_title_for(index, "halvorn"), "QORVEN Halvorn Test");
  EXPECT_EQ(app_title_for(index, "Halvorn"), "QORVEN");
  EXPECT_EQ(app_title_for({}, "halvorn"), "QORVEN");
  EXPECT_EQ(app_version_line_for(app_title_for({}, "halvorn"), "halvorn"), "QORVEN 1.2.0 (model halvorn)");
}

// The program run with each kind of command line, with no display to open a window on.
TEST(AppEntry, TheProgramPrintsExitsAndFailsAsItsCommandLineAsks) {
  const ProcessEnv no_display = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
  struct Case {
    std::vector<std::string> args;
    std::string out, err;
    int exit_code;
  } cases[] = {
      {{"--version"}, VERSION_LINE, "", 0},
      {{"-V"}, VERSION_LINE, "", 0},
      {{"-h", "--version"}, VERSION_LINE, "", 0},
      {{"--ask", "q", "--selftest", "--open", "x", "-V"}, VERSION_LINE, "", 0},
      {{"--help"}, USAGE_LINE, "", 0},
      {{"-h"}, USAGE_LINE, "", 0},
      {{"--selftest", "--help"}, USAGE_LINE, "", 0},
      // Everything else opens the window, which fails here.
      {{}, "", NO_DISPLAY, 1},
      {{"--open"}, "", NO_DISPLAY, 1},
      {{"--open", "nowhere/none"}, "", NO_DISPLAY, 1},
      {{"--open", "halvorn/no_such_capability"}, "", NO_DISPLAY, 1},
      {{"--theme", "purple"}, "", NO_DISPLAY, 1},
      {{"--theme", "dark", "--theme", "light"}, "", NO_DISPLAY, 1},
      {{"--ask", ""}, "", NO_DISPLAY, 1},
      {{"-v"}, "", NO_DISPLAY, 1},
      {{"-H"}, "", NO_DISPLAY, 1},
      {{"--Version"}, "", NO_DISPLAY, 1},
      {{"/?"}, "", NO_DISPLAY, 1},
      {{"--vers\xFFion"}, "", NO_DISPLAY, 1},  // not UTF-8: read as text that names no option
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    ProcessResult r = process_run(QORVEN_PROGRAM, c.args, no_display);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exit_code, c.exit_code);
  }
}

// What the process writes to standard error meanwhile.
class StderrCapture {
 public:
  StderrCapture() : file_(std::tmpfile()) {
    std::fflush(stderr);
    saved_ = dup(2);
    dup2(fileno(file_), 2);
  }
  std::string finish() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    std::string text;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
    std::fclose(file_);
    return text;
  }

 private:
  std::FILE* file_;
  int saved_ = -1;
};

PackLoaded broken_pack() { return pack_load_text("{\"kinds\": {}, \"relations\": 3}"); }

std::vector<std::string>& reported_panics() {
  static std::vector<std::string> reported;
  return reported;
}

// The one-time builds started ahead of the window on a worker thread: a build that fails there says nothing (no
// panic line, no message), and fails again, reported as it always was, on the thread that needs it.
TEST(AppEntry, ABuildAheadThatFailsIsSilentAndFailsAgainWhereItIsNeeded) {
  const std::string want = "the bundled model data is valid: \"no relations\"";
  reported_panics().clear();
  PanicHook saved = panic_set_hook([](const std::string& m) { reported_panics().push_back(m); });
  ModelSlot slot(broken_pack);
  struct Case {
    const char* name;
    std::function<void()> build;
  } cases[] = {
      {"the model's panic", [&] { slot.get(); }},
      {"another exception", [] { throw std::runtime_error("no memory"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ended = std::make_shared<std::promise<void>>();
    StderrCapture err;
    ASSERT_TRUE(app_build_ahead([ended, build = c.build] {
      // Kept until the worker thread itself ends: a thread_local's destructor runs after the thread's body has
      // returned and its failure has been handled, so whatever that handling writes is written by then.
      struct Ended {
        std::shared_ptr<std::promise<void>> p;
        ~Ended() {
          if (p) p->set_value();
        }
      };
      thread_local Ended on_exit;
      on_exit.p = ended;
      build();
    }));
    ASSERT_EQ(ended->get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(err.finish(), "");
  }
  EXPECT_TRUE(reported_panics().empty());
  EXPECT_EQ(slot.builds(), 1);
  // Where the model is needed the build runs again and fails with the same panic, reported by the hook.
  std::string message;
  try {
    slot.get();
  } catch (const Panic& p) {
    message = p.message();
  }
  EXPECT_EQ(message, want);
  EXPECT_EQ(reported_panics(), std::vector<std::string>{want});
  EXPECT_EQ(slot.builds(), 2);
  panic_set_hook(saved);
}

TEST(AppEntry, ADisplayThatCannotBeReachedIsReportedWithTheWindowSystemsReason) {
  ProcessResult r = process_run(QORVEN_PROGRAM, {}, {{"DISPLAY", ":65000"}, {"WAYLAND_DISPLAY", std::nullopt}});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "QORVEN could not open its window: the window system did not start (X11: Failed to open display "
                   ":65000)\n");
  EXPECT_EQ(r.exit_code, 1);
}

// Runs the program with `args` and its standard output redirected by `output` (a bash redirection); answers what
// it writes to standard error followed by "[exit N]" (N is -1 when it did not exit by itself).
std::string run_with_output(const std::string& args, const std::string& output) {
  std::string command = "bash -c 'exec " + std::string(QORVEN_PROGRAM) + " " + args + " 2>&1 " + output + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "popen failed";
  std::string err;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) err.append(buffer, n);
  int status = pclose(pipe);
  return err + "[exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + "]";
}

// Standard output a full disk, or a pipe whose reader has gone (here before the program starts, as `| head -n 1`
// leaves it once the first line is read): what the program prints is not taken for printed, and it is not stopped
// by SIGPIPE either. Only standard error reaches the pipe, and the program's status is 1. The self-test flushes its
// lines itself, so the system's reason is gone by the time the report has been written.
TEST(AppEntry, OutputThatCannotBeWrittenIsReportedAndFailsTheProgram) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  const std::string full = "> /dev/full", gone = ">&" + std::to_string(ends[1]);
  const std::string no_space = "QORVEN could not write its output: No space left on device\n[exit 1]";
  const std::string broken = "QORVEN could not write its output: Broken pipe\n[exit 1]";
  const std::string no_reason = "QORVEN could not write its output\n[exit 1]";
  struct Case {
    const char* args;
    std::string output;
    std::string err;
  } cases[] = {
      {"--version", full, no_space}, {"--help", full, no_space}, {"--selftest", full, no_reason},
      {"--version", gone, broken},   {"--help", gone, broken},   {"--selftest", gone, no_reason},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.args) + " " + c.output);
    EXPECT_EQ(run_with_output(c.args, c.output), c.err);
  }
  close(ends[1]);
}

}  // namespace
