// The self-test: every capability of every model in the registry computed from its worked example and drawn on
// worker threads, every worked-example question asked, every formula and condition typeset on a headless GUI
// context, then a report on standard output and the verdict PASS (exit code 0) or FAIL (1).
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compute/compute.h"
#include "data/data.h"
#include "data/form.h"
#include "json.h"
#include "model/registry.h"
#include "platform/thread.h"
#include "search/search.h"

// The result of checking one model.
struct ModelReport {
  std::size_t index = 0;  // position in the registry
  std::vector<std::string> not_answered;
  std::vector<std::string> crashed;
  std::vector<std::string> figures_not_drawn;
  double slowest_ms = 0;
  std::string slowest;
  std::size_t caps = 0;
  std::size_t solved = 0;
  std::size_t figures = 0;
  std::size_t caps_with_figures = 0;
  std::size_t explained = 0;
  double total_ms = 0;
};

// A formula checker of the typesetter: success, or the error text.
using SelftestProbe = std::function<std::optional<std::string>(const Json& tree, float size)>;

// What the self-test works with. The program's parts are the registry, the catalog, the model documents, the
// window title, the forms, the compute and figure bridges, the ask bridge and the math typesetter on a headless
// context with the program's fonts; tests give their own.
struct SelftestParts {
  std::span<const ModelEntry> registry;
  std::span<const IndexModel> index;
  std::function<const ModelData&(std::size_t)> document;
  std::string title;
  std::function<std::optional<CapForm>(const ModelEntry&, std::string_view key)> form;
  std::function<ComputeAnswer(const ModelEntry&, const CapForm&)> compute;
  std::function<std::vector<DesktopFigure>(const ModelEntry&, std::string_view request_text)> figures;
  std::function<AskAnswer(std::string_view question)> ask;
  // Runs one frame of a headless context with the program's fonts and calls `body` inside it with the probe.
  std::function<void(const std::function<void(const SelftestProbe&)>& body)> typeset;
  // A monotonic clock in milliseconds; any thread may read it.
  std::function<double()> now_ms;
  // The stack each worker thread reserves.
  std::size_t worker_stack_size = THREAD_STACK_SIZE;
};

// The program's parts, with `title` (the window title) in the report's title line.
SelftestParts selftest_program_parts(std::string title);

// The program's run: its parts, standard output and error, the processors this process may run on, and
// QORVEN_SELFTEST_VERBOSE. Answers the exit code. Under a limit of address space, memory that runs out inside a
// library that cannot report it (console_exit_on_memory_faults) ends the process with the run's own line
// "QORVEN self-test: out of memory" and exit code 1.
int selftest_run(std::string title);

// A run on the given parts and streams. `processors` is the system's count (none when unknown): the run uses at
// most 8 worker threads, 2 when the count is unknown. Verbose runs write "start {id}" to `err` and leave panics to
// the default hook; quiet ones silence the hook while the workers run. A run that cannot be made prints no report,
// writes one line to `err` and answers 1:
//   "QORVEN self-test: cannot start a thread: {system's reason}" when a worker thread cannot start;
//   "QORVEN self-test: out of memory" when an allocation fails anywhere in the run (in a capability, which then
//     is not counted as crashed, in a pass or in the report);
//   "panic: {message}" for a fault of the self-test itself (a panic outside the per-capability catch).
int selftest_run_with(const SelftestParts& parts, std::ostream& out, std::ostream& err,
                      std::optional<unsigned> processors, bool verbose);

// The processors this process may run on (its affinity), or none when the system does not say.
std::optional<unsigned> selftest_processors();

// Whether QORVEN_SELFTEST_VERBOSE is set, whatever its value (an empty value counts).
bool selftest_verbose();

// The worker threads for a processor count: at most 8, 2 when the count is unknown or 0.
unsigned selftest_threads(std::optional<unsigned> processors);

// The reports of one run's workers, behind one mutex.
struct SelftestReports {
  PoisonMutex mutex;
  std::vector<ModelReport> list;
  // Set when the run cannot be made (memory ran out, a worker could not start): the workers leave before their
  // next capability, without a report.
  std::atomic<bool> stopped{false};
};

// One worker: takes model indexes from `counter` until none is left or the run is stopped, checks each model's
// capabilities and appends its report, for which `reports.list` has room. Writes to `err` only under `err_lock`. An
// allocation that fails leaves it as std::bad_alloc, whatever it was checking.
void selftest_worker(const SelftestParts& parts, std::atomic<std::size_t>& counter, bool verbose,
                     SelftestReports& reports, std::ostream& err, std::mutex& err_lock);
