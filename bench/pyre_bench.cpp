// Regular expressions and string methods: the work the input coercion does on edge lists (a
// cached compile, a split and two full matches per edge), scans of longer texts, and the string
// methods on ASCII and non-ASCII text.
//
// CPython's figures for the same work come from timeit on the same texts, e.g.
//   python3 -m timeit -s "import re; p = re.compile(r'[;,]\s*'); t = 'A-B 4; B-C 2.5, C-D 1'" "p.split(t)"
// (the statement for each benchmark is in its comment).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "py/strmethods.h"
#include "pyre/pyre.h"

namespace {

constexpr const char* EDGE_SEPARATOR = "[;,]\\s*";
constexpr const char* EDGE_DASH_FORM =
    "\\s*([^\\s\\-–]+)\\s*[-–]\\s*([^\\s\\-–]+)(?:\\s+([-+−]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*";

Value compiled(const char* p) { return re_compile(p).take(); }

// re.compile(EDGE_DASH_FORM), served from the cache.
void BM_CompileCached(benchmark::State& state) {
  compiled(EDGE_DASH_FORM);
  for (auto _ : state) benchmark::DoNotOptimize(re_compile(EDGE_DASH_FORM));
}
BENCHMARK(BM_CompileCached);

// p.split('A-B 4; B-C 2.5, C-D 1') with EDGE_SEPARATOR.
void BM_SplitEdgeList(benchmark::State& state) {
  Value p = compiled(EDGE_SEPARATOR);
  Value text = py_str_new(std::string_view("A-B 4; B-C 2.5, C-D 1"));
  for (auto _ : state) benchmark::DoNotOptimize(re_split(p, text));
}
BENCHMARK(BM_SplitEdgeList);

// p.fullmatch(' B-C 2.5') with EDGE_DASH_FORM, then m.groups().
void BM_FullmatchEdge(benchmark::State& state) {
  Value p = compiled(EDGE_DASH_FORM);
  Value text = py_str_new(std::string_view(" B-C 2.5"));
  for (auto _ : state) {
    PyResult m = re_match(p, ReMethod::Fullmatch, text);
    benchmark::DoNotOptimize(re_match_method(m.value(), "groups", nullptr));
  }
}
BENCHMARK(BM_FullmatchEdge);

std::string long_text(bool ascii) {
  std::string t;
  for (int i = 0; t.size() < 10000; ++i) t += (ascii ? "value " : "värde ") + std::to_string(i * 37) + ", ";
  return t;
}

// re.compile(r'\d+').findall(t) on a 10 kB text of words and numbers.
void BM_FindallNumbers(benchmark::State& state) {
  Value p = compiled("\\d+");
  Value text = py_str_new(long_text(state.range(0) != 0));
  for (auto _ : state) benchmark::DoNotOptimize(re_findall(p, text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 10000);
}
BENCHMARK(BM_FindallNumbers)->Arg(1)->Arg(0);

// re.compile(r'(\w+) (\d+)$').search(t) on the 10 kB text: a match at the very end.
void BM_SearchToTheEnd(benchmark::State& state) {
  Value p = compiled("(\\w+) (\\d+)$");
  Value text = py_str_new(long_text(true) + "last 1");
  for (auto _ : state) benchmark::DoNotOptimize(re_match(p, ReMethod::Search, text));
}
BENCHMARK(BM_SearchToTheEnd);

void run_method(benchmark::State& state, const std::string& text, const char* name, std::vector<Value> args) {
  for (auto _ : state) benchmark::DoNotOptimize(str_method(text, name, args));
}

const std::string ASCII_TEXT = "The quick brown fox jumps over the lazy dog; 12 PACKS of liquor jugs";
const std::string GREEK_TEXT = "Ο γρήγορος καφέ αλεπού ΠΗΔΆΕΙ πάνω από τον τεμπέλη σκύλο · ΟΔΟΣ";

// t.upper(), t.lower(), t.title() on a 68-character ASCII text and a Greek one.
void BM_Upper(benchmark::State& s) { run_method(s, s.range(0) ? ASCII_TEXT : GREEK_TEXT, "upper", {}); }
void BM_Lower(benchmark::State& s) { run_method(s, s.range(0) ? ASCII_TEXT : GREEK_TEXT, "lower", {}); }
void BM_Title(benchmark::State& s) { run_method(s, s.range(0) ? ASCII_TEXT : GREEK_TEXT, "title", {}); }
BENCHMARK(BM_Upper)->Arg(1)->Arg(0);
BENCHMARK(BM_Lower)->Arg(1)->Arg(0);
BENCHMARK(BM_Title)->Arg(1)->Arg(0);

// t.split(), t.replace('o', '0'), t.count('o') on the ASCII text.
void BM_Split(benchmark::State& s) { run_method(s, ASCII_TEXT, "split", {}); }
void BM_Replace(benchmark::State& s) {
  run_method(s, ASCII_TEXT, "replace", {py_str_new(std::string_view("o")), py_str_new(std::string_view("0"))});
}
void BM_Count(benchmark::State& s) { run_method(s, ASCII_TEXT, "count", {py_str_new(std::string_view("o"))}); }
BENCHMARK(BM_Split);
BENCHMARK(BM_Replace);
BENCHMARK(BM_Count);

}  // namespace
