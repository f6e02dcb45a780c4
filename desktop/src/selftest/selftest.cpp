// The self-test's run: workers over the registry, the ASK and MATH passes, the report and the verdict.
#include "selftest/selftest.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>

#include "panic.h"
#include "platform/console.h"
#include "platform/thread.h"

namespace {

// The cap on worker threads, whatever the processor count.
constexpr std::size_t SELFTEST_MAX_THREADS = 8;
// The most lines printed for a list of failures. The summary counts still include every failure.
constexpr std::size_t SELFTEST_NOT_ANSWERED_LINES = 40;
constexpr std::size_t SELFTEST_NOT_DRAWN_LINES = 40;
constexpr std::size_t SELFTEST_TYPESET_LINES = 20;
// The size each formula and each condition is probed at.
constexpr float SELFTEST_FORMULA_SIZE = 21.0f;
constexpr float SELFTEST_CONDITION_SIZE = 15.5f;
// The lines of a run that cannot be made.
constexpr const char* SELFTEST_OUT_OF_MEMORY = "QORVEN self-test: out of memory";
constexpr const char* SELFTEST_NO_THREAD = "QORVEN self-test: cannot start a thread: ";

// Milliseconds since `start` on the parts' clock; a clock that went backwards counts as 0.
double selftest_ms_since(const SelftestParts& parts, double start) {
  // Subtracting two readings gives elapsed time. Clamping keeps a clock that stepped back from
  // giving a negative time.
  double ms = parts.now_ms() - start;
  return ms > 0 ? ms : 0.0;
}

std::string selftest_format(const char* format, auto... args) {
  // The first call only measures the length. For example, "%zu" with 42 gives n = 2. The second
  // call writes into a string of exactly that length; the +1 leaves room for the terminating null
  // that std::string keeps past its end.
  int n = std::snprintf(nullptr, 0, format, args...);
  std::string text(static_cast<std::size_t>(n), '\0');
  std::snprintf(text.data(), text.size() + 1, format, args...);
  return text;
}

void selftest_quiet_hook(const std::string&) {}

// The panic hook of a run: silenced for a quiet run while it lives, the default one again however the run ends.
class SelftestPanicHook {
 public:
  // The hook is installed here and removed in the destructor, so the default hook returns even
  // when the run leaves by an exception.
  explicit SelftestPanicHook(bool quiet) : quiet_(quiet) {
    if (quiet_) panic_set_hook(selftest_quiet_hook);
  }
  ~SelftestPanicHook() {
    if (quiet_) panic_set_hook(nullptr);
  }
  SelftestPanicHook(const SelftestPanicHook&) = delete;
  SelftestPanicHook& operator=(const SelftestPanicHook&) = delete;

 private:
  bool quiet_;
};

// The run's end when memory ran out: no report, one line on `err`, exit code 1.
int selftest_out_of_memory(std::ostream& err) {
  err << SELFTEST_OUT_OF_MEMORY << "\n" << std::flush;
  return 1;
}

std::string selftest_report(const SelftestParts& parts, std::vector<ModelReport> list, unsigned threads,
                            double start);

// The capabilities of the installed model's document, in catalog order, then any the catalog does not list, by
// key. Without a catalog entry for the model there are none.
std::vector<std::pair<std::string_view, const CapData*>> selftest_document_caps(const SelftestParts& parts) {
  std::vector<std::pair<std::string_view, const CapData*>> caps;
  // The installed model is the first registry entry, and its document is document 0.
  if (parts.registry.empty()) return caps;
  std::string_view id = parts.registry.front().id;
  const IndexModel* entry = data_index_entry(parts.index, id);
  if (!entry) return caps;
  const ModelData& document = parts.document(0);
  std::vector<std::string_view> listed;
  for (const IndexTopic& topic : entry->topics) {
    for (const CapTriple& triple : topic.caps) {
      // A key listed under several topics is taken once, at its first topic. Listed keys missing
      // from the document are skipped.
      if (std::find(listed.begin(), listed.end(), triple.key) != listed.end()) continue;
      if (const CapData* cap = data_cap(document, triple.key)) {
        listed.push_back(triple.key);
        caps.emplace_back(triple.key, cap);
      }
    }
  }
  std::vector<std::pair<std::string_view, const CapData*>> rest;
  // Document capabilities the catalog never lists come after the listed ones.
  for (const auto& [key, cap] : document.caps)
    if (std::find(listed.begin(), listed.end(), key) == listed.end()) rest.emplace_back(key, &cap);
  // Pairs sort by key first.
  std::sort(rest.begin(), rest.end());
  caps.insert(caps.end(), rest.begin(), rest.end());
  return caps;
}

std::string selftest_ask_pass(const SelftestParts& parts) {
  // A question whose answer is a miss counts only in `questions`. A capability read as its own
  // also counts in `top6`.
  std::size_t questions = 0, own = 0, top6 = 0;
  std::string_view id = parts.registry.empty() ? std::string_view() : parts.registry.front().id;
  for (const auto& [key, cap] : selftest_document_caps(parts)) {
    if (cap->question.empty()) continue;
    ++questions;
    AskAnswer answer = parts.ask(cap->question);
    const AskReading* reading = std::get_if<AskReading>(&answer);
    if (!reading) continue;
    // Model ids are compared as text. A reading of the right key under another model does not
    // count.
    if (reading->hit.model_id == id && reading->hit.key == key) {
      ++own;
      ++top6;
    } else {
      for (const Hit& hit : reading->alternatives) {
        if (hit.model_id == id && hit.key == key) {
          ++top6;
          break;
        }
      }
    }
  }
  // With no questions the percentages show 0.0 instead of dividing by zero. For example, 10
  // questions, 7 read as own and 9 in the top six print 70.0% and 90.0%.
  double divisor = questions == 0 ? 1.0 : static_cast<double>(questions);
  return selftest_format("ASK example_questions=%zu read_as_own_capability=%zu (%.1f%%) own_in_top6=%zu (%.1f%%)\n",
                         questions, own, 100.0 * static_cast<double>(own) / divisor, top6,
                         100.0 * static_cast<double>(top6) / divisor);
}

// The MATH pass's lines, and whether a formula or condition failed.
std::pair<std::string, bool> selftest_math_pass(const SelftestParts& parts) {
  std::size_t formulas = 0, typeset = 0, conditions = 0, conditions_typeset = 0;
  std::vector<std::string> failures;
  std::string_view id = parts.registry.empty() ? std::string_view() : parts.registry.front().id;
  auto caps = selftest_document_caps(parts);
  // Every probe runs inside the one headless frame that `typeset` opens.
  parts.typeset([&](const SelftestProbe& probe) {
    for (const auto& [key, cap] : caps) {
      // A capability counts as a formula if it has equation text or a math tree, but only trees
      // are typeset. So shown_as_text includes both text-only formulas and failed ones: with 5
      // formulas, 3 trees and 1 failure, typeset is 2 and shown_as_text is 3.
      if (!cap->eq.empty() || cap->math) ++formulas;
      if (cap->math) {
        if (std::optional<std::string> error = probe(*cap->math, SELFTEST_FORMULA_SIZE))
          failures.push_back(std::string(id) + "/" + std::string(key) + ": " + *error);
        else
          ++typeset;
      }
      // Every condition is counted, but only those with a math tree are probed.
      conditions += cap->conditions.size();
      for (const std::optional<MathNode>& tree : cap->cond_math) {
        if (!tree) continue;
        if (std::optional<std::string> error = probe(*tree, SELFTEST_CONDITION_SIZE))
          failures.push_back(std::string(id) + "/" + std::string(key) + " (condition): " + *error);
        else
          ++conditions_typeset;
      }
    }
  });
  std::string text;
  for (std::size_t i = 0; i < failures.size() && i < SELFTEST_TYPESET_LINES; ++i)
    text += "  formula not typeset: " + failures[i] + "\n";
  double divisor = formulas == 0 ? 1.0 : static_cast<double>(formulas);
  text += selftest_format(
      "MATH formulas=%zu typeset=%zu (%.2f%%) shown_as_text=%zu conditions=%zu conditions_with_typeset_math=%zu "
      "failed=%zu\n",
      formulas, typeset, 100.0 * static_cast<double>(typeset) / divisor, formulas - typeset, conditions,
      conditions_typeset, failures.size());
  // Any failure, printed or past the line limit, turns the verdict to FAIL.
  return {text, !failures.empty()};
}

}  // namespace

void selftest_worker(const SelftestParts& parts, std::atomic<std::size_t>& counter, bool verbose,
                     SelftestReports& reports, std::ostream& err, std::mutex& err_lock) {
  while (true) {
    // fetch_add gives each model index to exactly one worker. Indexes past the end just send the
    // worker home.
    std::size_t index = counter.fetch_add(1);
    if (index >= parts.registry.size() || reports.stopped.load()) return;
    const ModelEntry& entry = parts.registry[index];
    if (verbose) {
      std::lock_guard<std::mutex> hold(err_lock);
      err << "start " << entry.id << "\n" << std::flush;
    }
    ModelReport report;
    report.index = index;
    double model_start = parts.now_ms();
    // A model with no catalog entry still reports, with zero capabilities and a total time of 0.
    if (const IndexModel* catalog = data_index_entry(parts.index, entry.id)) {
      for (const IndexTopic& topic : catalog->topics) {
        for (const CapTriple& triple : topic.caps) {
          // A stopped run leaves mid-model, without appending a report for that model.
          if (reports.stopped.load()) return;
          ++report.caps;
          std::string name = std::string(entry.id) + "/" + triple.key;
          // The time covers the form, the compute and the figures of one capability.
          double start = parts.now_ms();
          std::optional<CapForm> form;
          std::optional<ComputeResult> result;
          std::vector<DesktopFigure> figures;
          bool crashed = false;
          try {
            form = parts.form(entry, triple.key);
            if (form) {
              ComputeAnswer answer = parts.compute(entry, *form);
              // Figures are drawn only for solved results, from the request text that the compute
              // returned.
              if (answer.result.solved) figures = parts.figures(entry, answer.request_text);
              result = std::move(answer.result);
            }
          } catch (const std::bad_alloc&) {
            throw;  // memory ran out: no fault of the capability, and the run ends
          } catch (...) {
            // A panic's message was already given to the hook (silent unless verbose); the capability crashed.
            crashed = true;
          }
          // Time is recorded even for a crash, so a crashing capability can be the slowest one.
          double ms = selftest_ms_since(parts, start);
          if (ms > report.slowest_ms) {
            report.slowest_ms = ms;
            report.slowest = name;
          }
          // Each capability lands in exactly one bucket, checked in this order. Once a form exists
          // and nothing crashed, `result` is set.
          if (crashed) {
            report.crashed.push_back(name);
          } else if (!form) {
            report.not_answered.push_back(name + ": not in the model's data");
          } else if (!result->solved) {
            report.not_answered.push_back(name + ": " + result->outcome + " " + result->message);
          } else {
            ++report.solved;
            if (result->explanation) ++report.explained;
            if (!figures.empty()) ++report.caps_with_figures;
            for (const DesktopFigure& figure : figures) {
              ++report.figures;
              // A figure with no image counts as not drawn and fails the run.
              if (!figure.image) report.figures_not_drawn.push_back(name + "#" + figure.slug);
            }
          }
        }
      }
      report.total_ms = selftest_ms_since(parts, model_start);
    }
    // The list was reserved before the workers started, so push_back does not allocate under the
    // lock. A poisoned lock ends the run as a fault of the self-test.
    auto hold = reports.mutex.lock();
    if (hold.poisoned()) qor_panic("the self-test's report list is intact");
    reports.list.push_back(std::move(report));
  }
}

unsigned selftest_threads(std::optional<unsigned> processors) {
  if (!processors || *processors == 0) return 2;
  return std::min<unsigned>(*processors, SELFTEST_MAX_THREADS);
}

std::optional<unsigned> selftest_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Process id 0 means the calling thread's affinity mask.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return std::nullopt;
  int n = CPU_COUNT(&set);
  // An empty mask counts as unknown, which selftest_threads turns into 2 threads.
  return n > 0 ? std::optional<unsigned>(static_cast<unsigned>(n)) : std::nullopt;
}

bool selftest_verbose() { return std::getenv("QORVEN_SELFTEST_VERBOSE") != nullptr; }

namespace {

// The run itself; memory that runs out where it is not caught here leaves it as std::bad_alloc.
int selftest_run_checked(const SelftestParts& parts, std::ostream& out, std::ostream& err,
                         std::optional<unsigned> processors, bool verbose) {
  double start = parts.now_ms();
  // The title line is flushed before any worker starts, so it comes before verbose "start" lines.
  out << parts.title << " 1.2.0 self-test: " << parts.registry.size() << " models\n" << std::flush;

  unsigned threads = selftest_threads(processors);
  std::atomic<std::size_t> counter{0};
  SelftestReports reports;
  // Room for every report before a worker starts: a worker adds its report without allocating.
  reports.list.reserve(parts.registry.size());
  std::mutex err_lock;
  std::atomic<bool> out_of_memory{false};
  std::optional<std::string> not_started;  // the system's reason
  std::optional<ThreadFailure> fatal;
  {
    // The hook is declared before the scope, so it outlives the threads and is restored only after
    // every worker has joined.
    SelftestPanicHook hook(!verbose);
    ThreadScope scope;
    // Spawning stops at the first failure. Workers already started see `stopped` and leave before
    // their next capability.
    for (unsigned i = 0; i < threads && !not_started; ++i) {
      ThreadStart started = scope.spawn(
          [&] {
            ConsoleFaultStack fault_stack;
            try {
              selftest_worker(parts, counter, verbose, reports, err, err_lock);
            } catch (const std::bad_alloc&) {
              // Setting `out_of_memory` before `stopped` means any thread that sees the stop can
              // also see the reason.
              out_of_memory.store(true);
              reports.stopped.store(true);
            }
          },
          parts.worker_stack_size);
      if (!started) {
        reports.stopped.store(true);
        not_started = started.reason();
      }
    }
    // All threads are joined, but only the first failure is kept.
    for (ThreadFailure& failure : scope.join())
      if (!fatal) fatal = std::move(failure);
  }
  // The checks run in a fixed order: a thread that did not start wins over running out of memory,
  // and running out of memory wins over a fault.
  if (not_started) {
    err << SELFTEST_NO_THREAD << *not_started << "\n" << std::flush;
    return 1;
  }
  if (out_of_memory) return selftest_out_of_memory(err);
  // A poisoned list with no thread failure recorded is still a fault of the self-test.
  if (!fatal && reports.mutex.poisoned()) fatal = ThreadFailure{false, "the self-test's report list is intact"};
  if (fatal) {
    // A panic of a verbose run has been written by the default hook already.
    if (!(fatal->panic && verbose)) err << "panic: " << fatal->message << "\n" << std::flush;
    return 1;
  }
  std::string report;
  try {
    report = selftest_report(parts, std::move(reports.list), threads, start);
  } catch (const Panic&) {
    return 1;  // the default hook has written it
  } catch (const std::bad_alloc&) {
    return selftest_out_of_memory(err);
  } catch (const std::exception& e) {
    err << "panic: " << e.what() << "\n" << std::flush;
    return 1;
  }
  out << report << std::flush;
  // The verdict is read from the summary line's ending, which selftest_report writes last.
  return report.ends_with("=> PASS\n") ? 0 : 1;
}

}  // namespace

int selftest_run_with(const SelftestParts& parts, std::ostream& out, std::ostream& err,
                      std::optional<unsigned> processors, bool verbose) {
  try {
    return selftest_run_checked(parts, out, err, processors, verbose);
  } catch (const std::bad_alloc&) {
    return selftest_out_of_memory(err);
  }
}

namespace {

std::string selftest_report(const SelftestParts& parts, std::vector<ModelReport> list, unsigned threads,
                            double start) {
  std::string out;
  // Workers finish in any order; sorting by index restores registry order in the table.
  std::stable_sort(list.begin(), list.end(),
                   [](const ModelReport& a, const ModelReport& b) { return a.index < b.index; });
  out += selftest_format("%-26s %5s %7s %8s %8s %9s\n", "model", "caps", "solved", "figures", "explain", "ms");
  std::size_t caps = 0, solved = 0, figures = 0, caps_with_figures = 0, explained = 0;
  std::vector<std::string> not_answered, crashed, not_drawn;
  double slowest_ms = 0;
  std::string slowest;
  for (ModelReport& r : list) {
    std::string id(parts.registry[r.index].id);
    out += selftest_format("%-26s %5zu %7zu %8zu %8zu %9.0f\n", id.c_str(), r.caps, r.solved, r.figures, r.explained,
                           r.total_ms);
    caps += r.caps;
    solved += r.solved;
    figures += r.figures;
    caps_with_figures += r.caps_with_figures;
    explained += r.explained;
    not_answered.insert(not_answered.end(), r.not_answered.begin(), r.not_answered.end());
    crashed.insert(crashed.end(), r.crashed.begin(), r.crashed.end());
    not_drawn.insert(not_drawn.end(), r.figures_not_drawn.begin(), r.figures_not_drawn.end());
    // Strictly greater keeps the earlier model when two are tied for slowest.
    if (r.slowest_ms > slowest_ms) {
      slowest_ms = r.slowest_ms;
      slowest = r.slowest;
    }
  }
  for (std::size_t i = 0; i < not_answered.size() && i < SELFTEST_NOT_ANSWERED_LINES; ++i)
    out += "  not answered: " + not_answered[i] + "\n";
  // Crashes are all listed, with no line limit.
  for (const std::string& name : crashed) out += "  crashed: " + name + "\n";
  for (std::size_t i = 0; i < not_drawn.size() && i < SELFTEST_NOT_DRAWN_LINES; ++i)
    out += "  figure not drawn: " + not_drawn[i] + "\n";
  out += selftest_ask_pass(parts);
  auto [math, math_failed] = selftest_math_pass(parts);
  out += math;

  // Every capability is either crashed, not answered or solved. So solved == caps also means none
  // was left unanswered or crashed: 10 of 10 solved passes this test, 9 of 10 fails it.
  bool pass = solved == caps && crashed.empty() && not_drawn.empty() && !math_failed;
  // The total includes the ASK and MATH passes that ran above.
  double total_s = selftest_ms_since(parts, start) / 1000.0;
  out += selftest_format(
      "SUMMARY models=%zu capabilities=%zu solved=%zu not_answered=%zu crashed=%zu figures=%zu (capabilities with "
      "figures %zu) figures_not_drawn=%zu explained=%zu slowest=%.0fms (%s) total=%.1fs threads=%u => %s\n",
      parts.registry.size(), caps, solved, not_answered.size(), crashed.size(), figures, caps_with_figures,
      not_drawn.size(), explained, slowest_ms, slowest.c_str(), total_s, threads,
      pass ? "PASS" : "FAIL");
  return out;
}

}  // namespace

int selftest_run(std::string title) {
  // Memory that runs out inside a library that cannot report it ends the run with the same line as elsewhere.
  console_exit_on_memory_faults(SELFTEST_OUT_OF_MEMORY);
  return selftest_run_with(selftest_program_parts(std::move(title)), std::cout, std::cerr, selftest_processors(), selftest_verbose());
}
