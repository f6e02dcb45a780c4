// The self-test over fake parts: report texts byte for byte for PASS and FAIL, the cut lists, crashed
// capabilities, verbose runs, thread counts and the faults of the self-test itself.
#include "selftest/selftest.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <new>
#include <sstream>
#include <stdexcept>

#include "panic.h"
#include "support/process.h"

namespace {

// The one model the fake registry builds: a default Model kept in a function-local static, so
// every run and every registry lookup shares the same instance.
const Model& fake_model() {
  static const Model model;
  return model;
}

// A registry of one entry whose id "fake" matches the second catalog model built in Fake, so each
// capability is found in the catalog under that id.
const ModelEntry FAKE_REGISTRY[] = {{"fake", fake_model, ""}};

// The good tree is the only one the typeset probe below accepts; the bad one makes the probe
// return an error. The parse result is dereferenced without a check, so both literals must parse.
Json math_tree(bool good) { return *json_parse(good ? R"(["g",[["i","x"]]])" : R"(["g",[["bad"]]])").value; }

// A fake model: `caps` keys in one topic; what each does is read from its key's prefix.
//   ok*: solved;  ex*: solved and explained;  fig*: solved with two figures;  lost*: solved, one figure not drawn;
//   un*: not solved;  nf*: no form;  boom*: panics;  tf*: solved, its math tree fails the probe.
struct Fake {
  // Two catalog models, with "fake" in the second slot. The passing test counts 3 capabilities, so
  // the run finds its catalog entry by id and not by position.
  std::vector<IndexModel> index;
  ModelData document;
  // Each now_ms reading returns the count before it and then adds one, so consecutive readings are
  // 1 ms apart and every timing in the report comes out the same on each run.
  std::atomic<int> clock{0};
  std::function<double()> clock_fn;

  // Each key becomes a capability of kind "procedure", titled by its own key, in the single topic
  // "Topic", and also a CapData named by the key. Tests then add questions, formulas and
  // conditions through document.caps.
  explicit Fake(const std::vector<std::string>& keys) {
    IndexTopic topic{"Topic", {}};
    for (const std::string& key : keys) topic.caps.push_back({key, key, "procedure"});
    index = {IndexModel{"other", "Other", "", "", "", {}}, IndexModel{"fake", "Fake", "", "", "1.0.0", {topic}}};
    document.id = "fake";
    for (const std::string& key : keys) {
      CapData cap;
      cap.name = key;
      document.caps[key] = cap;
    }
  }

  // The returned lambdas capture this (document, clock), so the Fake must outlive every use of the
  // parts.
  SelftestParts parts() {
    SelftestParts p;
    p.registry = FAKE_REGISTRY;
    p.index = index;
    // The model index is ignored: every model reads the same document.
    p.document = [this](std::size_t) -> const ModelData& { return document; };
    p.title = "QORVEN Fake";
    // An "nf" key gets no form and is counted as not answered. In the failing test,
    // not_answered=41 is the 40 "un" keys plus nf0.
    p.form = [](const ModelEntry&, std::string_view key) -> std::optional<CapForm> {
      if (key.starts_with("nf")) return std::nullopt;
      CapForm form;
      form.key = std::string(key);
      return form;
    };
    // A "boom" key panics and is counted as crashed. An "un" key comes back unsolved as
    // INVALID_INPUT with "bad <key>.", which is the text of its "not answered" line.
    p.compute = [](const ModelEntry&, const CapForm& form) {
      if (form.key.starts_with("boom")) qor_panic("boom");
      ComputeAnswer a;
      a.request_text = form.key;
      a.result.solved = !form.key.starts_with("un");
      a.result.outcome = a.result.solved ? "SOLVED" : "INVALID_INPUT";
      a.result.message = a.result.solved ? "" : "bad " + form.key + ".";
      if (form.key.starts_with("ex")) a.result.explanation = "e";
      return a;
    };
    // A "fig" or "lost" key yields the figures "sweep-a" and "bars". For "lost" only "sweep-a"
    // gets an image, so the report lists "figure not drawn: fake/lost1#bars".
    p.figures = [](const ModelEntry&, std::string_view request) {
      std::vector<DesktopFigure> figures;
      if (request.starts_with("fig") || request.starts_with("lost")) {
        for (const char* slug : {"sweep-a", "bars"}) {
          DesktopFigure f;
          f.slug = slug;
          if (!request.starts_with("lost") || f.slug == "sweep-a") f.image = std::make_shared<const FigureImage>();
          figures.push_back(std::move(f));
        }
      }
      return figures;
    };
    // "own" reads as ok1 itself. "alt" also reads as ok1 but lists ex1 among the alternatives, so
    // a question set on ex1 is not read as its own capability yet is in the top six. In the
    // passing test that gives 1 of 2 (50.0%) read as own and 2 of 2 in the top six.
    p.ask = [](std::string_view question) -> AskAnswer {
      if (question == "own") return AskReading{search_make_hit("fake", "ok1", "", "", 1), {}, {}, "", "", {}, {}, false};
      if (question == "alt") {
        AskReading r;
        r.hit = search_make_hit("fake", "ok1", "", "", 1);
        r.alternatives = {search_make_hit("fake", "ex1", "", "", 0)};
        return r;
      }
      return AskMiss{"no", {}};
    };
    // The probe accepts only the good tree. Any other tree gets an error naming the size it was
    // tried at, so the failing test tells formulas (21) from conditions (15.5) by that number.
    p.typeset = [](const std::function<void(const SelftestProbe&)>& body) {
      body([](const Json& tree, float size) -> std::optional<std::string> {
        if (tree == math_tree(true)) return std::nullopt;
        return "unknown node bad with 0 arguments at " + std::to_string(size);
      });
    };
    clock_fn = [this] { return static_cast<double>(clock.fetch_add(1)); };
    p.now_ms = clock_fn;
    return p;
  }
};

struct RunOutput {
  int code;
  std::string out, err;
};

// The default of 16 processors gives threads=8 in the report (see ThreadCounts). verbose is passed
// in directly, so it does not depend on the environment variable.
RunOutput run(const SelftestParts& parts, std::optional<unsigned> processors = 16, bool verbose = false) {
  std::ostringstream out, err;
  int code = selftest_run_with(parts, out, err, processors, verbose);
  return {code, out.str(), err.str()};
}

const char* const HEADER = "model                       caps  solved  figures  explain        ms\n";

// Formulas=3 comes from ok1, ex1 and fig1. Of these, ok1 and fig1 carry a good tree and ex1
// carries none, so 2 are typeset and 1 is shown as text. The two conditions of fig1 have one tree
// between them, explained=1 is ex1, and the figures both come from fig1.
TEST(Selftest, APassingRunByteForByte) {
  Fake fake({"ok1", "ex1", "fig1"});
  fake.document.caps["ok1"].question = "own";
  fake.document.caps["ok1"].eq = {{"x", EQ_BASELINE}};
  fake.document.caps["ok1"].math = math_tree(true);
  fake.document.caps["ex1"].question = "alt";
  fake.document.caps["ex1"].eq = {{"y", EQ_BASELINE}};  // no tree: shown as text, not a failure
  fake.document.caps["fig1"].math = math_tree(true);
  fake.document.caps["fig1"].conditions = {"a > 0", "b > 0"};
  fake.document.caps["fig1"].cond_math = {math_tree(true), std::nullopt};
  fake.document.caps["not_in_catalog"].name = "x";  // walked after the catalog's, but it has no question
  RunOutput r = run(fake.parts());
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, std::string("QORVEN Fake 1.2.0 self-test: 1 models\n") + HEADER +
                       "fake                           3       3        2        1         7\n"
                       "ASK example_questions=2 read_as_own_capability=1 (50.0%) own_in_top6=2 (100.0%)\n"
                       "MATH formulas=3 typeset=2 (66.67%) shown_as_text=1 conditions=2 "
                       "conditions_with_typeset_math=1 failed=0\n"
                       "SUMMARY models=1 capabilities=3 solved=3 not_answered=0 crashed=0 figures=2 (capabilities "
                       "with figures 1) figures_not_drawn=0 explained=1 slowest=1ms (fake/ok1) total=0.0s threads=8 "
                       "=> PASS\n");
  EXPECT_EQ(r.err, "");
}

// The keys make 64 capabilities: 40 "un", nf0, boom1, lost1 and 21 "tf". Solved=22 is lost1 plus
// the 21 "tf" keys. Each list is cut at 40 or 20 lines, but the summary counts every case.
TEST(Selftest, AFailingRunCutsItsListsButCountsEverything) {
  std::vector<std::string> keys;
  for (int i = 0; i < 40; ++i) keys.push_back("un" + std::to_string(i));
  keys.push_back("nf0");  // the 41st line not answered
  keys.push_back("boom1");
  keys.push_back("lost1");
  for (int i = 0; i < 21; ++i) keys.push_back("tf" + std::to_string(i));
  Fake fake(keys);
  for (int i = 0; i < 21; ++i) {
    CapData& cap = fake.document.caps["tf" + std::to_string(i)];
    // Odd i puts a bad tree on the formula and even i on a condition. That is 10 formulas and 11
    // conditions, and 21 failures in all.
    if (i % 2) {
      cap.math = math_tree(false);
    } else {
      cap.conditions = {"c"};
      cap.cond_math = {math_tree(false)};
    }
  }
  // With no processor count the run falls back to 2 threads.
  RunOutput r = run(fake.parts(), std::nullopt);
  EXPECT_EQ(r.code, 1);
  std::string expected = std::string("QORVEN Fake 1.2.0 self-test: 1 models\n") + HEADER +
                         "fake                          64      22        2        0       129\n";
  // Only the 40 "un" lines are listed. nf0, the 41st not answered, is counted in the summary but
  // gets no line.
  for (int i = 0; i < 40; ++i)
    expected += "  not answered: fake/un" + std::to_string(i) + ": INVALID_INPUT bad un" + std::to_string(i) + ".\n";
  expected += "  crashed: fake/boom1\n  figure not drawn: fake/lost1#bars\n";
  expected += "ASK example_questions=0 read_as_own_capability=0 (0.0%) own_in_top6=0 (0.0%)\n";
  // Only 20 of the 21 typeset failures are listed; tf20 is counted in failed=21 but not shown.
  for (int i = 0; i < 20; ++i)
    expected += "  formula not typeset: fake/tf" + std::to_string(i) + (i % 2 ? ": " : " (condition): ") +
                "unknown node bad with 0 arguments at " + (i % 2 ? "21.000000" : "15.500000") + "\n";
  expected +=
      "MATH formulas=10 typeset=0 (0.00%) shown_as_text=10 conditions=11 conditions_with_typeset_math=0 failed=21\n"
      "SUMMARY models=1 capabilities=64 solved=22 not_answered=41 crashed=1 figures=2 (capabilities with figures 1) "
      "figures_not_drawn=1 explained=0 slowest=1ms (fake/un0) total=0.1s threads=2 => FAIL\n";
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");  // the panic was silenced
}

// Each kind of fault, even beside a good capability ok0, turns the exit code to 1 on its own.
TEST(Selftest, OneFailingPartDecidesTheVerdict) {
  struct Case {
    const char* key;
    int code;
  };
  for (const Case& c : {Case{"ok1", 0}, Case{"un1", 1}, Case{"nf1", 1}, Case{"boom1", 1}, Case{"lost1", 1},
                        Case{"tf1", 1}}) {
    SCOPED_TRACE(c.key);
    Fake fake({"ok0", c.key});
    // A "tf" key fails only when it carries a bad tree. Without one its formula is shown as text,
    // which passes.
    if (std::string_view(c.key) == "tf1") fake.document.caps["tf1"].math = math_tree(false);
    EXPECT_EQ(run(fake.parts()).code, c.code);
  }
}

// A verbose run names each model on standard error as it starts. selftest_verbose is true whenever
// the variable is set, even to an empty value, and false when it is unset.
TEST(Selftest, VerboseRunsSayWhichModelStarts) {
  Fake fake({"ok1"});
  RunOutput r = run(fake.parts(), 1, true);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "start fake\n");
  EXPECT_NE(r.out.find("threads=1 => PASS"), std::string::npos);
  // The variable is cleared first so the check does not depend on the test's environment, and
  // cleared again afterwards so later tests are unaffected.
  unsetenv("QORVEN_SELFTEST_VERBOSE");
  EXPECT_FALSE(selftest_verbose());
  setenv("QORVEN_SELFTEST_VERBOSE", "", 1);
  EXPECT_TRUE(selftest_verbose());
  unsetenv("QORVEN_SELFTEST_VERBOSE");
}

// Known counts are capped at 8 threads. A count of 0 or an unknown count falls back to 2.
TEST(Selftest, ThreadCounts) {
  struct Case {
    std::optional<unsigned> processors;
    unsigned threads;
  };
  for (const Case& c : {Case{16, 8}, Case{8, 8}, Case{3, 3}, Case{1, 1}, Case{0, 2}, Case{std::nullopt, 2}})
    EXPECT_EQ(selftest_threads(c.processors), c.threads);
  // This machine must report at least one processor.
  std::optional<unsigned> here = selftest_processors();
  ASSERT_TRUE(here);
  EXPECT_GE(*here, 1u);
}

TEST(Selftest, FaultsOfTheSelfTestItselfPrintNoReport) {
  {
    // A worker stops outside the per-capability catch: its clock panics.
    Fake fake({"ok1"});
    SelftestParts parts = fake.parts();
    parts.now_ms = [&fake] {
      // fetch_add returns 1 on the second reading, the first one a worker takes. The panic then
      // escapes the worker, so only the title line is printed and standard error carries "panic: "
      // with the message.
      if (fake.clock.fetch_add(1) == 1) qor_panic("the clock runs");
      return 0.0;
    };
    RunOutput r = run(parts);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "QORVEN Fake 1.2.0 self-test: 1 models\n");
    EXPECT_EQ(r.err, "panic: the clock runs\n");
  }
  {
    // The ASK pass stops on the calling thread.
    Fake fake({"ok1"});
    fake.document.caps["ok1"].question = "q";
    SelftestParts parts = fake.parts();
    // An ordinary exception thrown on the calling thread is reported in the same "panic:
    // <message>" form as a panic.
    parts.ask = [](std::string_view) -> AskAnswer { throw std::runtime_error("the reader stops"); };
    RunOutput r = run(parts);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "QORVEN Fake 1.2.0 self-test: 1 models\n");
    EXPECT_EQ(r.err, "panic: the reader stops\n");
  }
}

// Memory that runs out anywhere in the run, or a worker thread that cannot start, ends the run with one line that
// says so: no report, exit code 1, and the failure named for what it is, never a panic or a crashed capability.
TEST(Selftest, MemoryThatRunsOutOrAThreadThatCannotStartEndsTheRunWithItsReason) {
  const std::string out_of_memory = "QORVEN self-test: out of memory\n";
  // what labels the trace, change alters the parts, err is the exact standard error expected, and
  // verbose sets the run's verbosity.
  struct Case {
    const char* what;
    std::function<void(SelftestParts&)> change;
    std::string err;
    bool verbose = false;
  };
  const Case cases[] = {
      {"the form",
       [](SelftestParts& p) {
         p.form = [](const ModelEntry&, std::string_view) -> std::optional<CapForm> { throw std::bad_alloc(); };
       },
       out_of_memory},
      {"the compute",
       [](SelftestParts& p) {
         p.compute = [](const ModelEntry&, const CapForm&) -> ComputeAnswer { throw std::bad_alloc(); };
       },
       out_of_memory},
      {"the compute, verbose",
       [](SelftestParts& p) {
         p.compute = [](const ModelEntry&, const CapForm&) -> ComputeAnswer { throw std::bad_alloc(); };
       },
       "start fake\n" + out_of_memory, true},
      {"the figures",
       [](SelftestParts& p) {
         p.figures = [](const ModelEntry&, std::string_view) -> std::vector<DesktopFigure> { throw std::bad_alloc(); };
       },
       out_of_memory},
      {"a worker outside the capabilities",
       [](SelftestParts& p) {
         // The clock's first reading is the run's start, on the calling thread; the next is a worker's.
         p.now_ms = [readings = std::make_shared<std::atomic<int>>(0)]() -> double {
           // Only the first reading succeeds; every later reading runs out of memory.
           if (readings->fetch_add(1) > 0) throw std::bad_alloc();
           return 0.0;
         };
       },
       out_of_memory},
      {"the document, on the calling thread",
       [](SelftestParts& p) { p.document = [](std::size_t) -> const ModelData& { throw std::bad_alloc(); }; },
       out_of_memory},
      {"the ask pass", [](SelftestParts& p) { p.ask = [](std::string_view) -> AskAnswer { throw std::bad_alloc(); }; },
       out_of_memory},
      {"the typesetter",
       [](SelftestParts& p) {
         p.typeset = [](const std::function<void(const SelftestProbe&)>&) { throw std::bad_alloc(); };
       },
       out_of_memory},
      {"a thread without its stack",
       [](SelftestParts& p) { p.worker_stack_size = std::size_t{1} << 50; },  // more address space than there is
       "QORVEN self-test: cannot start a thread: Resource temporarily unavailable\n"},
  };
  // boom1's panic is part of each run, yet standard error holds only the out-of-memory or thread
  // line. ok1's question makes the ask pass run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fake fake({"ok1", "boom1", "ok2"});
    fake.document.caps["ok1"].question = "own";
    SelftestParts parts = fake.parts();
    c.change(parts);
    // Four processors give four workers.
    RunOutput r = run(parts, 4, c.verbose);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "QORVEN Fake 1.2.0 self-test: 1 models\n");
    EXPECT_EQ(r.err, c.err);
  }
}

// Popping the back entry leaves only "other", so "fake" is still run but finds no catalog entry:
// every count is 0 and the run still passes.
TEST(Selftest, AModelWithoutACatalogEntryHasNoCapabilities) {
  Fake fake({"ok1"});
  fake.index.pop_back();
  RunOutput r = run(fake.parts());
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("fake                           0       0        0        0         0\n"), std::string::npos);
  EXPECT_NE(r.out.find("SUMMARY models=1 capabilities=0 solved=0"), std::string::npos);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// The program's own self-test
// ---------------------------------------------------------------------------------------------------------------


namespace {

// The value of `name=` in a report line, up to the next space.
std::string field(const std::string& text, const std::string& name) {
  // The leading space makes a name match a whole field. For example, "typeset" finds " typeset="
  // and not the "_typeset" inside "conditions_with_typeset_math=". field("a x=5 y=6", "x") gives
  // "5".
  std::size_t at = text.find(" " + name + "=");
  if (at == std::string::npos) return "";
  at += name.size() + 2;
  // In the last field no space follows, so find returns npos and substr takes the rest of the
  // line.
  return text.substr(at, text.find(' ', at) - at);
}

std::string line_starting(const std::string& text, const std::string& start) {
  // This finds the last line that begins with start. A match must follow a newline, so the text's
  // first line is never found.
  std::size_t at = text.rfind("\n" + start);
  if (at == std::string::npos) return "";
  ++at;
  return text.substr(at, text.find('\n', at) - at);
}

TEST(SelftestProgram, EveryCapabilitySolvesDrawsAndTypesets) {
  // The verbose variable is removed, so a passing run must leave standard error empty.
  ProcessResult r = process_run(QORVEN_PROGRAM, {"--selftest"}, {{"QORVEN_SELFTEST_VERBOSE", std::nullopt}});
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.rfind("QORVEN Halvorn 1.2.0 self-test: 1 models\n", 0), 0u);
  std::string summary = line_starting(r.out, "SUMMARY ");
  std::string math = line_starting(r.out, "MATH ");
  std::string ask = line_starting(r.out, "ASK ");
  for (auto [name, value] : {std::pair{"models", "1"}, {"capabilities", "85"}, {"solved", "85"}, {"not_answered", "0"},
                             {"crashed", "0"}, {"figures_not_drawn", "0"}, {"explained", "85"}})
    EXPECT_EQ(field(summary, name), value) << name;
  EXPECT_TRUE(summary.ends_with("=> PASS")) << summary;
  EXPECT_EQ(field(math, "formulas"), "85");
  EXPECT_EQ(field(math, "typeset"), "85");
  EXPECT_EQ(field(math, "failed"), "0");
  EXPECT_NE(math.find("(100.00%)"), std::string::npos);
  EXPECT_EQ(field(ask, "example_questions"), "85");
  // The three report lines are printed to the test log for reading.
  std::cout << ask << "\n" << math << "\n" << summary << "\n";
}

#if defined(__SANITIZE_ADDRESS__)
#define QOR_SELFTEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QOR_SELFTEST_SANITIZED 1
#endif
#endif

// The program's self-test under a limit of address space too low for it ends with the out-of-memory line and
// status 1, not an abort. Pinned to one processor it starts one worker, which says "start halvorn" (the run is
// verbose) once it runs: a few MiB above the least limit, to 1 MiB, at which it does (clear of where the start itself
// may still fail), the worker's first capability cannot build the model.
TEST(SelftestProgram, MemoryThatRunsOutEndsTheRunWithTheOutOfMemoryLine) {
#ifdef QOR_SELFTEST_SANITIZED
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#else
  // The first processor this process may run on; the child is pinned to it so it starts exactly
  // one worker.
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  int cpu = 0;
  while (!CPU_ISSET(cpu, &allowed)) ++cpu;
  // The address-space limit is given in KiB. The shell sets it and then replaces itself with the
  // program, with verbose output on.
  auto run_under = [&](long kib) {
    return process_run("/bin/sh",
                       {"-c", "ulimit -v " + std::to_string(kib) + "; exec taskset -c " + std::to_string(cpu) + " " +
                                  QORVEN_PROGRAM + " --selftest"},
                       {{"QORVEN_SELFTEST_VERBOSE", ""}});
  };
  auto started = [](const ProcessResult& r) { return r.err.starts_with("start halvorn\n"); };
  // Limits in KiB: 16 MiB is assumed too low for the worker to start, and 1 GiB is asserted high
  // enough for it to start.
  long fails = 16 << 10, runs = 1 << 20;
  ASSERT_TRUE(started(run_under(runs)));
  // Bisection keeps runs as a limit at which the worker started and fails as one at which it did
  // not, until the two are within 1 MiB.
  while (runs - fails > 1024) {
    long mid = (fails + runs) / 2;
    (started(run_under(mid)) ? runs : fails) = mid;
  }
  // Limits of 4 MiB and 16 MiB above the least one give the worker room to start and then run out
  // while building the model.
  for (long kib : {runs + 4096, runs + 16384}) {
    SCOPED_TRACE(std::to_string(kib) + " KiB");
    ProcessResult r = run_under(kib);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "QORVEN Halvorn 1.2.0 self-test: 1 models\n");
    EXPECT_EQ(r.err, "start halvorn\nQORVEN self-test: out of memory\n");
  }
#endif
}

// An empty value still counts as verbose, and the report still reaches its summary.
TEST(SelftestProgram, AnEmptyVerboseVariableNamesTheModelOnStandardError) {
  ProcessResult r = process_run(QORVEN_PROGRAM, {"--selftest"}, {{"QORVEN_SELFTEST_VERBOSE", ""}});
  EXPECT_EQ(r.err.rfind("start halvorn\n", 0), 0u) << r.err;
  EXPECT_NE(r.out.find("\nSUMMARY "), std::string::npos);
}

}  // namespace
