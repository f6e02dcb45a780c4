/*
 * Runs a Python script as a child process, with temporary files holding the script and its
 * standard input, and hands back its output line by line together with the exit code.
 */
#include "support/python_oracle.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>

int python_run(std::string_view script, std::string_view input, const std::function<void(std::string_view)>& on_line) {
  static std::atomic<int> counter{0};
  // The process id and a shared atomic counter keep the names apart across concurrent calls and
  // test processes.
  std::string stem = ::testing::TempDir() + "qor_oracle_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
  std::string script_path = stem + ".py", input_path = stem + ".in";
  // Each ofstream is a temporary that is closed at the end of its statement, so both files are
  // complete before python starts.
  std::ofstream(script_path, std::ios::binary) << script;
  std::ofstream(input_path, std::ios::binary) << input;
  std::string command = std::string(QOR_PYTHON3) + " " + script_path + " < " + input_path;
  FILE* py = popen(command.c_str(), "r");
  if (!py) return -1;
  std::string line;
  char chunk[8192];
  // fgets reads at most 8191 characters at a time; pieces are joined until a line end arrives, so
  // on_line always sees whole lines.
  while (std::fgets(chunk, sizeof chunk, py)) {
    line += chunk;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      on_line(line);
      line.clear();
    }
  }
  // Output whose last line has no line end still delivers that line.
  if (!line.empty()) on_line(line);
  int status = pclose(py);
  std::remove(script_path.c_str());
  std::remove(input_path.c_str());
  // A process killed by a signal answers -1, the same as one that could not be started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
