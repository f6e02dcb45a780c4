// CPython's time for the work a benchmark times: statements run by CPython (QOR_PYTHON3) with the
// procedures' Python replays importable, each timed with timeit (autorange's count, the best of
// five repeats), for the counters that stand beside ours.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// One statement to time: `setup` runs once before it (may be empty); `name` labels the figure.
struct CpythonTiming {
  std::string name;
  std::string stmt;
  std::string setup;
};

// The text as a Python string literal.
inline std::string bench_python_literal(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

// Seconds per run of each statement, by name, timed in one CPython run after `import {modules}`
// (a comma-separated list of replay modules). A name is missing when python3 cannot run or its
// statement fails.
inline std::map<std::string, double> bench_cpython_seconds(const std::string& modules,
                                                           const std::vector<CpythonTiming>& timings) {
  std::string script =
      "import sys, timeit\nsys.path.insert(0, '" QOR_SOURCE_DIR "/halvorn/tests/support/replays')\nimport " + modules +
      "\n"
      "def t(name, setup, stmt):\n"
      "    exec(setup, globals())\n"
      "    timer = timeit.Timer(stmt, globals=globals())\n"
      "    n, _ = timer.autorange()\n"
      "    print(name, min(timer.repeat(5, n)) / n, flush=True)\n";
  for (const CpythonTiming& c : timings)
    script += "t(" + bench_python_literal(c.name) + ", " + bench_python_literal(c.setup) + ", " +
              bench_python_literal(c.stmt) + ")\n";
  std::map<std::string, double> out;
  std::string command = std::string(QOR_PYTHON3) + " - <<'QOR_EOF'\n" + script + "QOR_EOF\n";
  FILE* py = popen(command.c_str(), "r");
  if (py == nullptr) return out;
  char name[128];
  double seconds = 0;
  while (std::fscanf(py, "%127s %lf", name, &seconds) == 2) out[name] = seconds;
  pclose(py);
  return out;
}

// The replay's seconds per call beside ours: counters cpython_us and speedup (the replay's seconds
// per call times our calls per second: how many times faster we are). Nothing when there is no
// figure.
inline void bench_report_cpython(benchmark::State& state, const std::map<std::string, double>& seconds,
                                 const std::string& name) {
  auto it = seconds.find(name);
  if (it == seconds.end() || it->second <= 0) return;
  state.counters["cpython_us"] = it->second * 1e6;
  state.counters["speedup"] = benchmark::Counter(it->second, benchmark::Counter::kIsIterationInvariantRate);
}
