// Runs a line-driven test driver over standard input and reads what it writes, for the drivers'
// own tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

// Runs `program` with `args` on `input`; answers its standard output and error followed by
// "[exit N]". The input goes through a file of this process: the tests of a driver run in parallel.
inline std::string driver_run(const std::string& program, const std::string& args, const std::string& input) {
  std::string in_path = testing::TempDir() + "qor_driver_input_" + std::to_string(getpid()) + ".txt";
  std::ofstream(in_path, std::ios::binary) << input;
  std::string command = program + " " + args + " < " + in_path + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "popen failed";
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  int status = pclose(pipe);
  out += "[exit " + std::to_string(WEXITSTATUS(status)) + "]";
  return out;
}
