// Running a program from a test: its arguments, its environment changes, what it writes and how it ends.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ProcessResult {
  std::string out;     // standard output
  std::string err;     // standard error
  int exit_code = -1;  // -1 when it did not exit by itself (a signal, or stopped at the deadline)
  bool timed_out = false;
};

// Environment changes for the child: a name with a value sets it, a name without one removes it.
using ProcessEnv = std::vector<std::pair<std::string, std::optional<std::string>>>;

// A program started with its standard output and standard error captured. Stopped by its process id (SIGKILL)
// when it is still running at the deadline of `finish` or when the object goes.
class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& args, const ProcessEnv& env = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // Whether it has ended (without waiting).
  bool exited();
  // Reads its output until it ends or `seconds` have passed, then stops it if need be.
  ProcessResult finish(double seconds);

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1, err_fd_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

// Starts the program and finishes it within `seconds`.
ProcessResult process_run(const std::string& program, const std::vector<std::string>& args, const ProcessEnv& env = {},
                          double seconds = 60);
