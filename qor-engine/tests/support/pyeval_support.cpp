// Runs pyeval lines in process and through CPython's twin for the runtime's tests.
#include "support/pyeval_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "pyeval.h"

namespace {

// The text before the first ':' (the leading '!' included), or the whole line when it has no ':'.
std::string error_kind(const std::string& line) { return line.substr(0, line.find(':')); }

}  // namespace

void expect_pyeval(const std::vector<PyevalCase>& cases) {
  for (const PyevalCase& c : cases) {
    SCOPED_TRACE(c.line);
    // Every case runs through its own pyeval_run_text call, so nothing set up by one case reaches
    // the next.
    std::string out = pyeval_run_text(c.line);
    // Only one trailing line end is dropped; `expected` holds the lines joined by '\n' without a
    // final one.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    EXPECT_EQ(out, c.expected);
  }
}

std::vector<std::string> pyeval_per_line(const std::vector<std::string>& lines) {
  // A single session for all lines, so names bound by earlier lines are visible to later ones, as
  // in the CPython run.
  PyevalSession session;
  std::vector<std::string> out;
  out.reserve(lines.size());
  // A line that prints nothing still takes an entry, an empty one, keeping the output aligned by
  // index with the input.
  for (const std::string& line : lines) out.push_back(session.run_line(line).value_or(""));
  return out;
}

std::vector<std::string> cpython_per_line(const std::vector<std::string>& lines) {
  char path[] = "/tmp/qor-pyeval-XXXXXX";
  // mkstemp only reserves a unique name; the descriptor is closed and the file is rewritten
  // through an ofstream.
  int fd = mkstemp(path);
  if (fd < 0) {
    ADD_FAILURE() << "cannot make a temporary file";
    return {};
  }
  close(fd);
  {
    // The stream is closed at the end of this block, so every line is flushed before CPython reads
    // the file.
    std::ofstream f(path, std::ios::binary);
    for (const std::string& line : lines) f << line << '\n';
  }
  std::string command =
      std::string(QOR_PYTHON3) + " " + QOR_SOURCE_DIR + "/tools/pyeval/cpython_eval.py --per-line < " + path;
  std::vector<std::string> out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    ADD_FAILURE() << "cannot run " << command;
    std::remove(path);
    return {};
  }
  std::string text;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  // The raw pclose status is checked against 0, so a nonzero exit or a signal both fail the test.
  int status = pclose(p);
  std::remove(path);
  EXPECT_EQ(status, 0) << command;
  std::size_t start = 0;
  // Splits on '\n'; a final line end yields no extra empty entry, because the loop stops once
  // start reaches the end.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::size_t expect_same_as_cpython(const std::vector<std::string>& lines, const CpythonDiffOptions& options) {
  std::vector<std::string> ours = pyeval_per_line(lines);
  std::vector<std::string> theirs = cpython_per_line(lines);
  // An empty result from a failed CPython run lands here as well; without matching counts, lines
  // cannot be paired by index.
  if (theirs.size() != lines.size()) {
    ADD_FAILURE() << "CPython's twin printed " << theirs.size() << " lines for " << lines.size();
    return 0;
  }
  std::size_t agreed = 0, reported = 0, mismatches = 0;
  // A deviation that matches no line is stale: it no longer says anything about the runtime.
  for (const auto& [line, shown] : options.deviations) {
    if (std::find(lines.begin(), lines.end(), line) == lines.end()) {
      ADD_FAILURE() << "deviation for a line that is not run: " << line << " -> " << shown;
    }
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto dev = options.deviations.find(lines[i]);
    bool same;
    std::string want;
    // A deviation replaces CPython's answer entirely, and errors_by_kind never loosens it.
    if (dev != options.deviations.end()) {
      want = dev->second;
      same = ours[i] == want;
    } else {
      want = theirs[i];
      same = ours[i] == want;
      // Both lines must be error lines starting with "!"; "!ZeroDivision: x" then agrees with
      // "!ZeroDivision: y".
      if (!same && options.errors_by_kind && ours[i].starts_with("!") && want.starts_with("!")) {
        same = error_kind(ours[i]) == error_kind(want);
      }
    }
    if (same) {
      ++agreed;
      continue;
    }
    ++mismatches;
    // reported counts every mismatch, but only the first max_reports are printed in full.
    if (reported++ < options.max_reports) {
      ADD_FAILURE() << "line " << i + 1 << ": " << lines[i] << "\n  pyeval:  " << ours[i] << "\n  expected: " << want
                    << (dev != options.deviations.end() ? " (deviation)" : " (CPython)");
    }
  }
  if (mismatches > options.max_reports) {
    ADD_FAILURE() << mismatches << " lines differ in all (" << options.max_reports << " shown)";
  }
  return agreed;
}
