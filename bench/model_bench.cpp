// The model engine's readers: unit_parse of the unit texts users type most, and pack_load_text of
// the small synthetic pack the engine's tests use, and load_pack of the program's own document.
// Target: at most 300 ns per unit text.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "pack/pack.h"
#include "units/units.h"

namespace {

void unit(benchmark::State& state, const char* text) {
  for (auto _ : state) {
    UnitParsed p = unit_parse(text);
    benchmark::DoNotOptimize(p);
  }
}

BENCHMARK_CAPTURE(unit, kg_m2_per_s2, "kg*m^2/s^2");
BENCHMARK_CAPTURE(unit, J_per_mol_K, "J/(mol*K)");
BENCHMARK_CAPTURE(unit, degC, "\u00B0C");
BENCHMARK_CAPTURE(unit, km_per_h, "km/h");
BENCHMARK_CAPTURE(unit, mmHg, "mmHg");
BENCHMARK_CAPTURE(unit, W_per_m2, "W/m^2");
BENCHMARK_CAPTURE(unit, m_per_s_squared_unicode, "m/s\u00B2");
BENCHMARK_CAPTURE(unit, unknown_hPa, "hPa");

void pack_fixture(benchmark::State& state) {
  std::ifstream in(QOR_SOURCE_DIR "/qor-engine/tests/fixtures/pack_small.json", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  if (!pack_load_text(text).ok()) state.SkipWithError("the fixture does not load");
  for (auto _ : state) {
    PackLoaded p = pack_load_text(text);
    benchmark::DoNotOptimize(p);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(pack_fixture);

// The document compiled into the program, once the program holds one.
void pack_embedded(benchmark::State& state) {
  PackLoaded first = load_pack();
  if (!first.ok()) state.SkipWithError(first.error.c_str());
  for (auto _ : state) {
    PackLoaded p = load_pack();
    benchmark::DoNotOptimize(p);
  }
}

BENCHMARK(pack_embedded)->Unit(benchmark::kMillisecond);

}  // namespace
