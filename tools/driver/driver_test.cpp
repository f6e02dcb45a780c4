// The line drivers (qor-solve, qor-ask, qor-figures) say every failure: input that cannot be read, output that
// cannot be written or whose reader has gone, memory that runs out while the model loads or a line is read, a pack
// document that cannot be read and a figure folder that cannot be written each end the program with one line on
// standard error and a non-zero status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "driver_run.h"
#include "line_driver.h"

namespace {

struct Driver {
  const char* name;
  std::string program;
  std::string good_line;  // a line the driver answers in one line, without a pack
};

const Driver DRIVERS[] = {
    {"qor-solve", QOR_SOLVE_PROGRAM, "[1, 2]"},
    {"qor-ask", std::string(QOR_ASK_PROGRAM) + " --tokens", "3 m"},
    {"qor-figures", QOR_FIGURES_PROGRAM, R"({"render": "none"})"},
};

// A fresh folder of this test process.
std::string fresh_folder(const std::string& name) {
  std::filesystem::path folder =
      std::filesystem::path(testing::TempDir()) / ("qor_driver_" + name + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

TEST(DriverReadFile, AnswersTheBytesOfAFileWithinTheBoundAndNothingElse) {
  const std::string folder = fresh_folder("read");
  const std::string small = folder + "/small.json";
  std::ofstream(small, std::ios::binary) << "{\"a\": 1}\n";
  const std::string empty = folder + "/empty.json";
  std::ofstream(empty, std::ios::binary) << "";
  struct Case {
    std::string path;
    std::size_t max_bytes;
    std::optional<std::string> want;
  } cases[] = {
      {small, 100, "{\"a\": 1}\n"},
      {small, 9, "{\"a\": 1}\n"},  // exactly the bound
      {small, 8, std::nullopt},    // one byte past it
      {empty, 0, ""},
      {folder + "/missing.json", 100, std::nullopt},
      {folder, 100, std::nullopt},           // a folder
      {"/dev/zero", 1 << 20, std::nullopt},  // reads without end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " within " + std::to_string(c.max_bytes));
    EXPECT_EQ(driver_read_file(c.path, c.max_bytes), c.want);
  }
  std::filesystem::remove_all(folder);
}

TEST(DriverPrograms, APackThatCannotBeReadIsSaidTheSameWayByEveryDriver) {
  const std::string folder = fresh_folder("pack");
  // Past the bound: a sparse file, so that it takes no room.
  const std::string huge = folder + "/huge.json";
  std::ofstream(huge).close();
  std::filesystem::resize_file(huge, DRIVER_PACK_MAX_BYTES + 1);
  const std::string paths[] = {folder + "/missing.json", folder, "/dev/zero", huge};
  for (const Driver& d : DRIVERS) {
    for (const std::string& path : paths) {
      SCOPED_TRACE(std::string(d.name) + " --pack " + path);
      EXPECT_EQ(driver_run(d.program, "--pack " + path, d.good_line + "\n"),
                std::string(d.name) + ": cannot read " + path + "\n[exit 2]");
    }
  }
  std::filesystem::remove_all(folder);
}

TEST(DriverPrograms, InputThatCannotBeReadAndOutputThatCannotBeWrittenEndTheRunWithAReason) {
  for (const Driver& d : DRIVERS) {
    SCOPED_TRACE(d.name);
    const std::string name = d.name;
    // Standard input a folder.
    EXPECT_EQ(driver_shell(d.program + " < / 2>&1"), name + ": cannot read the input: Is a directory\n[exit 1]");
    // Standard output a full disk, with an answer to write and with none; only standard error reaches the pipe.
    for (const std::string& lines : {d.good_line + "\n", std::string("\n")}) {
      EXPECT_EQ(driver_shell("printf '%s' '" + lines + "' | " + d.program + " 2>&1 > /dev/full"),
                lines == "\n" ? "[exit 0]" : name + ": cannot write the output: No space left on device\n[exit 1]");
    }
  }
}

// Standard output a pipe whose reader goes after the first line: the driver's writes fail from then on, and it ends
// with the system's reason instead of being stopped by SIGPIPE without a word.
TEST(DriverPrograms, OutputWhoseReaderHasGoneEndsTheRunWithAReason) {
  for (const Driver& d : DRIVERS) {
    SCOPED_TRACE(d.name);
    std::string lines;
    for (int i = 0; i < 100000; ++i) lines += d.good_line + "\n";  // megabytes of answers
    EXPECT_EQ(driver_run_reader_gone(d.program, "", lines),
              std::string(d.name) + ": cannot write the output: Broken pipe\n[exit 1]");
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define QOR_DRIVER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QOR_DRIVER_SANITIZED 1
#endif
#endif

// Under a 200 MB limit of address space a line of 150 MB cannot be held: the answers before it are written and
// the run ends there with a reason, instead of taking the failure for the end of the input.
TEST(DriverPrograms, ALineTooLargeForMemoryEndsTheRunWithAReason) {
#ifdef QOR_DRIVER_SANITIZED
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#else
  for (const Driver& d : DRIVERS) {
    SCOPED_TRACE(d.name);
    const std::string good = driver_run(d.program, "", d.good_line + "\n");
    ASSERT_TRUE(good.ends_with("\n[exit 0]")) << good;
    const std::string answer = good.substr(0, good.size() - std::string("[exit 0]").size());
    const std::string input =
        "{ echo '" + d.good_line + "'; head -c 150000000 /dev/zero | tr '\\0' x; echo; echo '" + d.good_line + "'; }";
    EXPECT_EQ(driver_shell(input + " | (ulimit -v 204800; " + d.program + ") 2>&1"),
              answer + d.name + ": out of memory reading line 2\n[exit 1]");
  }
#endif
}

// qor-solve and qor-ask load the program's own model before they read a line. Under a limit a little below the
// least they start with, an allocation of that load fails: the driver says so in its own line instead of the
// runtime's abort. (Further down, the dynamic loader itself fails, before the program starts.)
TEST(DriverPrograms, MemoryThatRunsOutWhileTheModelLoadsEndsTheRunWithAReason) {
#ifdef QOR_DRIVER_SANITIZED
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#else
  // What a driver does on empty input under a limit of `kib` KiB of address space, standard error included.
  auto driver_under_limit = [](const Driver& d, long kib) {
    return driver_shell("(ulimit -v " + std::to_string(kib) + "; " + d.program + " < /dev/null) 2>&1");
  };
  for (const Driver& d : {DRIVERS[0], DRIVERS[1]}) {
    SCOPED_TRACE(d.name);
    // The least limit, to 16 KiB, under which the driver runs to the end of its empty input.
    long fails = 1024, runs = 1 << 20;
    ASSERT_EQ(driver_under_limit(d, runs), "[exit 0]");
    while (runs - fails > 16) {
      long mid = (fails + runs) / 2;
      if (driver_under_limit(d, mid) == "[exit 0]")
        runs = mid;
      else
        fails = mid;
    }
    for (long below : {256, 512, 1024}) {
      SCOPED_TRACE(std::to_string(runs - below) + " KiB, " + std::to_string(below) + " KiB below the least");
      EXPECT_EQ(driver_under_limit(d, runs - below), std::string(d.name) + ": out of memory\n[exit 1]");
    }
  }
#endif
}

TEST(DriverPrograms, AFigureFolderThatCannotBeWrittenIsAnError) {
  const std::string folder = fresh_folder("svg");
  const std::string file = folder + "/file";
  std::ofstream(file) << "";
  struct Case {
    std::string dir;
    std::string want;
  } cases[] = {
      {"/nonexistent/dir", "qor-figures: cannot write to /nonexistent/dir\n[exit 2]"},
      {file, "qor-figures: cannot write to " + file + "\n[exit 2]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    EXPECT_EQ(driver_run(QOR_FIGURES_PROGRAM, "--svg-dir " + c.dir, ""), c.want);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
