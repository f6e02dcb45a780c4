// The atmospheric thermodynamics procedures from moist static energy to dry adiabatic ascent
// through native_dispatch: worked examples, every refusal in the order the checks run, the stated
// edge values, the library's refusals where Bolton's formula leaves the double range, work steps,
// and the Python replays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "lib/finish.h"
#include "procedures/procedure.h"
#include "support/native_cases.h"
#include "support/pack_entry.h"
#include "support/replay_check.h"
#include "support/replay_requests.h"
#include "support/replay_runner.h"
#include "support/solve_text.h"

namespace {

using namespace native_cases;

NativeArgs numbers(std::initializer_list<std::pair<const char*, double>> inputs) {
  NativeArgs args;
  for (const auto& [symbol, x] : inputs) args.emplace(symbol, CoercedValue::number(x));
  return args;
}

TEST(ThermodynamicsMore, WorkedExamples) {
  expect_number_cases({
      {"moist_static_energy", {{"z", 1500.0}, {"T", 288.15}, {"q", 0.008}}, "h=324211.265838 s=304204.545838"},
      {"moist_air_density", {{"p", 100000.0}, {"T", 298.15}, {"w", 0.015}}, "rho=1.15805108355 Tv=300.828187862"},
      {"moist_adiabatic_lapse_rate",
       {{"T", 293.15}, {"p", 100000.0}},
       "lapse_rate=0.00422188620157 rs=0.0148682638045"},
      {"lifting_condensation_level",
       {{"p", 100000.0}, {"T", 303.15}, {"Td", 293.15}},
       "p_lcl=86421.3026232 T_lcl=290.812496352"},
      {"isothermal_pressure", {{"p0", 101325.0}, {"T", 273.15}, {"z", 5000.0}}, "p=54215.4042096 H=7995.29117083"},
      {"hypsometric_thickness", {{"p1", 100000.0}, {"p2", 50000.0}, {"Tv", 263.15}}, "dz=5339.02451459"},
      {"geopotential_height", {{"z", 10000.0}}, "phi=97912.8150522 Z=9984.3284967"},
      {"equivalent_potential_temperature", {{"p", 85000.0}, {"T", 293.15}, {"Td", 288.15}}, "theta_e=345.675921305"},
      {"dry_adiabatic_ascent", {{"T", 293.15}, {"dz", 1500.0}}, "T2=278.508346155 lapse_rate=0.00976110256342"},
  });
}

TEST(ThermodynamicsMore, Refusals) {
  const char* T_FINITE = "refused: T must be a finite number";
  const char* P_FINITE = "refused: p must be a finite number";
  const char* T_WIDE = "refused: temperature must lie between -123.15 and 76.85 °C";
  const char* T_MOIST = "refused: temperature must lie between -40 and 50 °C";
  const char* T_LCL = "refused: temperature must lie between -45 and 60 °C";
  const char* TD_LCL = "refused: dewpoint must lie between -45 and 60 °C";
  const char* P_WIDE = "refused: pressure must lie between 1 and 1100 hPa";
  const char* P_MOIST = "refused: pressure must lie between 100 and 1100 hPa";
  const char* SATURATED = "refused: the saturation vapour pressure must be below the total pressure";
  const char* DEWPOINT = "refused: the dewpoint cannot exceed the temperature";
  const char* Q_RANGE = "refused: specific humidity must be a fraction between 0 and 0.06 kg/kg";
  const char* W_RANGE = "refused: the mixing ratio must be a fraction between 0 and 0.06 kg/kg";
  const char* MSE_HEIGHT = "refused: height must be between -500 m and 30 km";
  const char* ISO_HEIGHT = "refused: height must be between 0 and 50 km";
  const char* GEO_HEIGHT = "refused: height must be between -1 km and 200 km";
  const char* ASCENT = "refused: the ascent dz must be between 0 and 20 km";
  const char* COLD = "refused: the parcel would cool below 100 K";
  expect_number_cases({
      {"moist_static_energy", {{"z", NaN}, {"T", NaN}, {"q", NaN}}, T_FINITE},
      {"moist_static_energy", {{"z", NaN}, {"T", 149.99}, {"q", 0.0}}, T_WIDE},
      {"moist_static_energy", {{"z", INF}, {"T", 288.15}, {"q", NaN}}, "refused: z must be a finite number"},
      {"moist_static_energy", {{"z", 100000.0}, {"T", 288.15}, {"q", NaN}}, "refused: q must be a finite number"},
      {"moist_static_energy", {{"z", below(-500.0)}, {"T", 288.15}, {"q", 1.0}}, MSE_HEIGHT},
      {"moist_static_energy", {{"z", above(30000.0)}, {"T", 288.15}, {"q", 0.0}}, MSE_HEIGHT},
      {"moist_static_energy", {{"z", 0.0}, {"T", 288.15}, {"q", above(0.06)}}, Q_RANGE},
      {"moist_static_energy", {{"z", 0.0}, {"T", 288.15}, {"q", -1e-300}}, Q_RANGE},

      {"moist_air_density", {{"p", 100000.0}, {"T", INF}, {"w", 0.01}}, T_FINITE},
      // An out-of-range temperature is reported before an out-of-range pressure.
      {"moist_air_density", {{"p", 50.0}, {"T", 400.0}, {"w", 0.01}}, T_WIDE},
      {"moist_air_density", {{"p", NaN}, {"T", 298.15}, {"w", NaN}}, P_FINITE},
      {"moist_air_density", {{"p", below(100.0)}, {"T", 298.15}, {"w", 0.01}}, P_WIDE},
      {"moist_air_density", {{"p", above(110000.0)}, {"T", 298.15}, {"w", 0.01}}, P_WIDE},
      {"moist_air_density", {{"p", 100000.0}, {"T", 298.15}, {"w", -INF}}, "refused: w must be a finite number"},
      {"moist_air_density", {{"p", 100000.0}, {"T", 298.15}, {"w", above(0.06)}}, W_RANGE},
      {"moist_air_density", {{"p", 100000.0}, {"T", 298.15}, {"w", -0.001}}, W_RANGE},

      {"moist_adiabatic_lapse_rate", {{"T", NaN}, {"p", 100000.0}}, T_FINITE},
      {"moist_adiabatic_lapse_rate", {{"T", below(233.15)}, {"p", 100000.0}}, T_MOIST},
      {"moist_adiabatic_lapse_rate", {{"T", above(323.15)}, {"p", 100000.0}}, T_MOIST},
      {"moist_adiabatic_lapse_rate", {{"T", 293.15}, {"p", INF}}, P_FINITE},
      {"moist_adiabatic_lapse_rate", {{"T", 293.15}, {"p", below(10000.0)}}, P_MOIST},
      {"moist_adiabatic_lapse_rate", {{"T", 293.15}, {"p", above(110000.0)}}, P_MOIST},
      // At 100 hPa the saturation vapour pressure reaches the pressure near 319.06 K.
      {"moist_adiabatic_lapse_rate", {{"T", 320.0}, {"p", 10000.0}}, SATURATED},

      {"lifting_condensation_level", {{"p", NaN}, {"T", NaN}, {"Td", NaN}}, T_FINITE},
      {"lifting_condensation_level", {{"p", NaN}, {"T", 334.0}, {"Td", NaN}}, T_LCL},
      {"lifting_condensation_level", {{"p", NaN}, {"T", 300.0}, {"Td", -INF}}, T_FINITE},
      {"lifting_condensation_level", {{"p", NaN}, {"T", 300.0}, {"Td", below(228.15)}}, TD_LCL},
      {"lifting_condensation_level", {{"p", NaN}, {"T", 300.0}, {"Td", 290.0}}, P_FINITE},
      {"lifting_condensation_level", {{"p", 9999.99}, {"T", 300.0}, {"Td", 310.0}}, P_MOIST},
      {"lifting_condensation_level", {{"p", 100000.0}, {"T", 300.0}, {"Td", 300.01}}, DEWPOINT},
      {"lifting_condensation_level", {{"p", 10000.0}, {"T", 325.0}, {"Td", 320.0}}, SATURATED},

      {"isothermal_pressure", {{"p0", INF}, {"T", 273.15}, {"z", 5000.0}}, P_FINITE},
      {"isothermal_pressure",
       {{"p0", below(1000.0)}, {"T", 273.15}, {"z", 5000.0}},
       "refused: surface pressure must lie between 10 and 1100 hPa"},
      {"isothermal_pressure", {{"p0", 101325.0}, {"T", NaN}, {"z", 5000.0}}, T_FINITE},
      {"isothermal_pressure", {{"p0", 101325.0}, {"T", 351.0}, {"z", 5000.0}}, T_WIDE},
      {"isothermal_pressure", {{"p0", 101325.0}, {"T", 273.15}, {"z", NaN}}, "refused: z must be a finite number"},
      {"isothermal_pressure", {{"p0", 101325.0}, {"T", 273.15}, {"z", -1e-9}}, ISO_HEIGHT},
      {"isothermal_pressure", {{"p0", 101325.0}, {"T", 273.15}, {"z", above(50000.0)}}, ISO_HEIGHT},

      {"hypsometric_thickness", {{"p1", NaN}, {"p2", NaN}, {"Tv", NaN}}, P_FINITE},
      // A bottom pressure out of range is reported before p2 < p1 is looked at.
      {"hypsometric_thickness",
       {{"p1", 50.0}, {"p2", 100000.0}, {"Tv", 263.15}},
       "refused: bottom pressure must lie between 1 and 1100 hPa"},
      {"hypsometric_thickness", {{"p1", 100000.0}, {"p2", INF}, {"Tv", 263.15}}, P_FINITE},
      {"hypsometric_thickness",
       {{"p1", 100000.0}, {"p2", 120000.0}, {"Tv", 263.15}},
       "refused: top pressure must lie between 1 and 1100 hPa"},
      {"hypsometric_thickness", {{"p1", 100000.0}, {"p2", 50000.0}, {"Tv", NaN}}, T_FINITE},
      {"hypsometric_thickness",
       {{"p1", 100000.0}, {"p2", 50000.0}, {"Tv", 100.0}},
       "refused: mean virtual temperature must lie between -123.15 and 76.85 °C"},
      {"hypsometric_thickness",
       {{"p1", 50000.0}, {"p2", 50000.0}, {"Tv", 263.15}},
       "refused: the bottom pressure p1 must exceed the top pressure p2"},
      {"hypsometric_thickness",
       {{"p1", 50000.0}, {"p2", 100000.0}, {"Tv", 263.15}},
       "refused: the bottom pressure p1 must exceed the top pressure p2"},

      {"geopotential_height", {{"z", NaN}}, "refused: z must be a finite number"},
      {"geopotential_height", {{"z", below(-1000.0)}}, GEO_HEIGHT},
      {"geopotential_height", {{"z", above(200000.0)}}, GEO_HEIGHT},

      {"equivalent_potential_temperature", {{"p", 85000.0}, {"T", INF}, {"Td", 288.15}}, T_FINITE},
      {"equivalent_potential_temperature", {{"p", 85000.0}, {"T", 228.0}, {"Td", 288.15}}, T_LCL},
      {"equivalent_potential_temperature", {{"p", 85000.0}, {"T", 293.15}, {"Td", NaN}}, T_FINITE},
      {"equivalent_potential_temperature", {{"p", 85000.0}, {"T", 293.15}, {"Td", 334.0}}, TD_LCL},
      {"equivalent_potential_temperature", {{"p", NaN}, {"T", 293.15}, {"Td", 288.15}}, P_FINITE},
      {"equivalent_potential_temperature", {{"p", 110000.01}, {"T", 293.15}, {"Td", 300.0}}, P_MOIST},
      {"equivalent_potential_temperature", {{"p", 85000.0}, {"T", 293.15}, {"Td", 293.16}}, DEWPOINT},
      {"equivalent_potential_temperature", {{"p", 10000.0}, {"T", 325.0}, {"Td", 320.0}}, SATURATED},

      {"dry_adiabatic_ascent", {{"T", NaN}, {"dz", NaN}}, T_FINITE},
      {"dry_adiabatic_ascent", {{"T", 351.0}, {"dz", NaN}}, T_WIDE},
      {"dry_adiabatic_ascent", {{"T", 293.15}, {"dz", INF}}, "refused: dz must be a finite number"},
      {"dry_adiabatic_ascent", {{"T", 293.15}, {"dz", 0.0}}, ASCENT},
      {"dry_adiabatic_ascent", {{"T", 293.15}, {"dz", -0.0}}, ASCENT},
      {"dry_adiabatic_ascent", {{"T", 293.15}, {"dz", above(20000.0)}}, ASCENT},
      {"dry_adiabatic_ascent", {{"T", 150.0}, {"dz", 6000.0}}, COLD},
      // 178.08882050734115 - (G0 / C_PD) * 8000 is exactly 100.0: the bound is strict.
      {"dry_adiabatic_ascent", {{"T", 178.08882050734115}, {"dz", 8000.0}}, COLD},
  });
}

TEST(ThermodynamicsMore, EdgeValues) {
  expect_number_cases({
      {"moist_static_energy", {{"z", -500.0}, {"T", 150.0}, {"q", 0.0}}, "h=145796.607763 s=145796.607763"},
      {"moist_static_energy", {{"z", 30000.0}, {"T", 350.0}, {"q", 0.06}}, "h=795883.076447 s=645832.676447"},
      {"moist_air_density", {{"p", 100.0}, {"T", 150.0}, {"w", 0.0}}, "rho=0.00232249605944 Tv=150.0"},
      {"moist_air_density", {{"p", 110000.0}, {"T", 350.0}, {"w", 0.06}}, "rho=1.05847380325 Tv=362.04188392"},
      {"moist_adiabatic_lapse_rate",
       {{"T", 233.15}, {"p", 100000.0}},
       "lapse_rate=0.00952505197031 rs=0.000118099939054"},
      {"moist_adiabatic_lapse_rate",
       {{"T", 323.15}, {"p", 100000.0}},
       "lapse_rate=0.00266805298231 rs=0.0870766738839"},
      {"moist_adiabatic_lapse_rate", {{"T", 293.15}, {"p", 10000.0}}, "lapse_rate=0.00210572908508 rs=0.189440967244"},
      {"moist_adiabatic_lapse_rate",
       {{"T", 293.15}, {"p", 110000.0}},
       "lapse_rate=0.00438694895754 rs=0.0134872923634"},
      {"moist_adiabatic_lapse_rate", {{"T", 319.0}, {"p", 10000.0}}, "lapse_rate=0.00201151079948 rs=220.642639077"},
      // A saturated parcel is at its condensation level.
      {"lifting_condensation_level", {{"p", 100000.0}, {"T", 303.15}, {"Td", 303.15}}, "p_lcl=100000.0 T_lcl=303.15"},
      {"lifting_condensation_level", {{"p", 10000.0}, {"T", 228.15}, {"Td", 228.15}}, "p_lcl=10000.0 T_lcl=228.15"},
      {"lifting_condensation_level",
       {{"p", 110000.0}, {"T", 333.15}, {"Td", 228.15}},
       "p_lcl=23717.1394944 T_lcl=214.912977328"},
      {"isothermal_pressure", {{"p0", 101325.0}, {"T", 273.15}, {"z", 0.0}}, "p=101325.0 H=7995.29117083"},
      {"isothermal_pressure", {{"p0", 1000.0}, {"T", 150.0}, {"z", 50000.0}}, "p=0.0113311726281 H=4390.60470666"},
      {"hypsometric_thickness", {{"p1", 110000.0}, {"p2", 100.0}, {"Tv", 350.0}}, "dz=71744.6150503"},
      {"geopotential_height", {{"z", -1000.0}}, "phi=-9808.18950337 Z=-1000.15698566"},
      {"geopotential_height", {{"z", 200000.0}}, "phi=1901633.53426 Z=193912.654603"},
      {"geopotential_height", {{"z", 0.0}}, "phi=0.0 Z=0.0"},
      {"geopotential_height", {{"z", -0.0}}, "phi=0.0 Z=0.0"},
      {"equivalent_potential_temperature", {{"p", 100000.0}, {"T", 303.15}, {"Td", 303.15}}, "theta_e=386.008106014"},
      {"equivalent_potential_temperature", {{"p", 110000.0}, {"T", 333.15}, {"Td", 228.15}}, "theta_e=324.46490676"},
      // Close to saturation at low pressure the value is finite but very large.
      {"equivalent_potential_temperature", {{"p", 10000.0}, {"T", 320.0}, {"Td", 317.0}}, "theta_e=4.75810700718e69"},
      {"dry_adiabatic_ascent", {{"T", 350.0}, {"dz", 20000.0}}, "T2=154.777948732 lapse_rate=0.00976110256342"},
      {"dry_adiabatic_ascent", {{"T", 150.0}, {"dz", 5e-324}}, "T2=150.0 lapse_rate=0.00976110256342"},
      {"dry_adiabatic_ascent", {{"T", 178.08882050734118}, {"dz", 8000.0}}, "T2=100.0 lapse_rate=0.00976110256342"},
  });
}

// Where Bolton's mixing ratio grows without bound (the dewpoint's saturation vapour pressure
// close to the pressure), the power or the exponential leaves the double range: the library
// answers its own refusals, not an internal error.
TEST(ThermodynamicsMore, EquivalentPotentialTemperatureBeyondTheDoubleRange) {
  std::string too_large = std::string("refused: ") + FINISH_TOO_LARGE;
  std::string not_finite = std::string("refused: ") + FINISH_NOT_FINITE + "theta_e";
  EXPECT_EQ(solve_text("equivalent_potential_temperature", {{"p", 10000.0}, {"T", 320.0}, {"Td", 318.5}}), too_large);
  EXPECT_EQ(solve_text("equivalent_potential_temperature", {{"p", 20000.0}, {"T", 333.15}, {"Td", 333.15}}), too_large);
  // Every factor finite, their product infinite.
  EXPECT_EQ(solve_text("equivalent_potential_temperature", {{"p", 10000.0}, {"T", 320.0}, {"Td", 318.15}}), not_finite);
}

TEST(ThermodynamicsMore, WorkSteps) {
  // A temperature or pressure check counts its two bound texts and its two comparisons.
  expect_number_steps({
      {"moist_static_energy", {{"z", 1500.0}, {"T", 288.15}, {"q", 0.008}}, 15},
      {"moist_static_energy", {{"z", -600.0}, {"T", 288.15}, {"q", 0.008}}, 5},
      {"moist_air_density", {{"p", 100000.0}, {"T", 298.15}, {"w", 0.015}}, 19},
      {"isothermal_pressure", {{"p0", 101325.0}, {"T", 273.15}, {"z", 5000.0}}, 16},
      {"hypsometric_thickness", {{"p1", 100000.0}, {"p2", 50000.0}, {"Tv", 263.15}}, 18},
      {"geopotential_height", {{"z", 10000.0}}, 9},
      {"geopotential_height", {{"z", 0.0}}, 7},  // zero outputs are not rounded
      {"geopotential_height", {{"z", -2000.0}}, 1},
      {"dry_adiabatic_ascent", {{"T", 293.15}, {"dz", 1500.0}}, 12},
      {"dry_adiabatic_ascent", {{"T", 150.0}, {"dz", 6000.0}}, 10},
  });
}

constexpr const char* KEYS[] = {
    "moist_static_energy", "moist_air_density",     "moist_adiabatic_lapse_rate", "lifting_condensation_level",
    "isothermal_pressure", "hypsometric_thickness", "geopotential_height",        "equivalent_potential_temperature",
    "dry_adiabatic_ascent"};

TEST(ThermodynamicsMore, AgreesWithReplays) {
  std::size_t n = replay_count(300);
  for (const char* key : KEYS) {
    SCOPED_TRACE(key);
    ReplayComparison c = replay_compare(key, n, "thermodynamics_more", 0.2);
    EXPECT_GT(c.outputs, n / 2);
    expect_agreement(key, c, n);
  }
}

// Inputs drawn around and beyond the accepted ranges: refusals and answers alike.
TEST(ThermodynamicsMore, AgreesWithReplaysAcrossAndBeyondRanges) {
  std::size_t n = replay_count(300);
  expect_requests_agree({
      {"moist_static_energy",
       replay_draw_inputs(n, 21, {{"z", -1000.0, 31000.0}, {"T", 140.0, 360.0}, {"q", -0.01, 0.07}})},
      {"moist_air_density", replay_draw_inputs(n, 22, {{"p", 0.0, 120000.0}, {"T", 140.0, 360.0}, {"w", -0.01, 0.07}})},
      {"moist_adiabatic_lapse_rate", replay_draw_inputs(n, 23, {{"T", 230.0, 326.0}, {"p", 9000.0, 111000.0}})},
      {"lifting_condensation_level",
       replay_draw_inputs(n, 24, {{"p", 9000.0, 111000.0}, {"T", 225.0, 336.0}, {"Td", 225.0, 336.0}})},
      {"isothermal_pressure",
       replay_draw_inputs(n, 25, {{"p0", 0.0, 120000.0}, {"T", 140.0, 360.0}, {"z", -1000.0, 51000.0}})},
      {"hypsometric_thickness",
       replay_draw_inputs(n, 26, {{"p1", 0.0, 120000.0}, {"p2", 0.0, 120000.0}, {"Tv", 140.0, 360.0}})},
      {"geopotential_height", replay_draw_inputs(n, 27, {{"z", -2000.0, 210000.0}})},
      {"equivalent_potential_temperature",
       replay_draw_inputs(n, 28, {{"p", 9000.0, 111000.0}, {"T", 225.0, 336.0}, {"Td", 225.0, 336.0}})},
      // Low pressure and dewpoints close to saturation, where Bolton's formula overflows.
      {"equivalent_potential_temperature",
       replay_draw_inputs(n, 29, {{"p", 10000.0, 25000.0}, {"T", 318.0, 333.15}, {"Td", 310.0, 333.15}})},
      {"dry_adiabatic_ascent", replay_draw_inputs(n, 30, {{"T", 140.0, 360.0}, {"dz", -1000.0, 21000.0}})},
  });
}

// Inputs spoiled with NaN, infinities and values at the ends of the double range, one or two at a
// time: the checks and their order alike.
TEST(ThermodynamicsMore, AgreesWithReplaysOnSpoiledInputs) {
  std::size_t n = replay_count(300);
  for (const char* key : KEYS) {
    SCOPED_TRACE(key);
    expect_agreement(key, replay_tally(key, n, "thermodynamics_more", 0.1, 0.4), n);
  }
}

// The embedded pack's entries: the name and structured example the procedures are written for,
// the inputs in the dispatcher's order, the outputs in the answer's order.
TEST(ThermodynamicsMore, PackEntriesAgree) {
  expect_pack_entries({
      {"moist_static_energy", "Moist static energy", "solve('moist_static_energy', z='1500 m', T='288.15 K', q=0.008)",
       numbers({{"z", 1500.0}, {"T", 288.15}, {"q", 0.008}})},
      {"moist_air_density", "Density of moist air", "solve('moist_air_density', p='100000 Pa', T='298.15 K', w=0.015)",
       numbers({{"p", 100000.0}, {"T", 298.15}, {"w", 0.015}})},
      {"moist_adiabatic_lapse_rate", "Saturated (moist) adiabatic lapse rate",
       "solve('moist_adiabatic_lapse_rate', T='293.15 K', p='100000 Pa')", numbers({{"T", 293.15}, {"p", 100000.0}})},
      {"lifting_condensation_level", "Lifting condensation level (Romps 2017)",
       "solve('lifting_condensation_level', p='100000 Pa', T='303.15 K', Td='293.15 K')",
       numbers({{"p", 100000.0}, {"T", 303.15}, {"Td", 293.15}})},
      {"isothermal_pressure", "Pressure at height in an isothermal atmosphere",
       "solve('isothermal_pressure', p0='101325 Pa', T='273.15 K', z='5000 m')",
       numbers({{"p0", 101325.0}, {"T", 273.15}, {"z", 5000.0}})},
      {"hypsometric_thickness", "Thickness of a layer (hypsometric equation)",
       "solve('hypsometric_thickness', p1='100000 Pa', p2='50000 Pa', Tv='263.15 K')",
       numbers({{"p1", 100000.0}, {"p2", 50000.0}, {"Tv", 263.15}})},
      {"geopotential_height", "Geopotential and geopotential height", "solve('geopotential_height', z='10000 m')",
       numbers({{"z", 10000.0}})},
      {"equivalent_potential_temperature", "Equivalent potential temperature (Bolton 1980)",
       "solve('equivalent_potential_temperature', p='85000 Pa', T='293.15 K', Td='288.15 K')",
       numbers({{"p", 85000.0}, {"T", 293.15}, {"Td", 288.15}})},
      {"dry_adiabatic_ascent", "Temperature of a dry parcel after adiabatic ascent",
       "solve('dry_adiabatic_ascent', T='293.15 K', dz='1500 m')", numbers({{"T", 293.15}, {"dz", 1500.0}})},
  });
}

}  // namespace
