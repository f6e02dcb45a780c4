// Runs a line-driven test driver over standard input and reads what it writes, for the drivers'
// own tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

// Runs the shell command `command`; answers what it writes to the pipe it is given as standard
// output, followed by "[exit N]" (N is -1 when it did not exit by itself).
inline std::string driver_shell(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "popen failed";
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  int status = pclose(pipe);
  out += "[exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + "]";
  return out;
}

// A file of this process holding `input`, for a program's standard input: the tests of a driver
// run in parallel.
inline std::string driver_input_file(const std::string& input) {
  std::string path = testing::TempDir() + "qor_driver_input_" + std::to_string(getpid()) + ".txt";
  std::ofstream(path, std::ios::binary) << input;
  return path;
}

// Runs `program` with `args` on `input`; answers its standard output and error followed by
// "[exit N]".
inline std::string driver_run(const std::string& program, const std::string& args, const std::string& input) {
  return driver_shell(program + " " + args + " < " + driver_input_file(input) + " 2>&1");
}

// Runs `program` with `args` on `input`, its standard output a pipe whose reader takes the first line and goes
// (`| head -n 1`); answers its standard error followed by "[exit N]". What it writes after the pipe's first
// 64 KiB cannot reach that reader.
inline std::string driver_run_reader_gone(const std::string& program, const std::string& args,
                                          const std::string& input) {
  return driver_shell("bash -c 'exec 3>&1; " + program + " " + args + " < " + driver_input_file(input) +
                      " 2>&3 3>&- | head -n 1 > /dev/null; exit ${PIPESTATUS[0]}'");
}
