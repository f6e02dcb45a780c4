/*
 * Resolves a capability key in two places: SIGNATURES holds each key's inputs in pack order with
 * the default for an omitted input, and the topic lists reached through PROCEDURE_TOPICS hold the
 * procedure bound under the same key. native_dispatch needs both lookups to succeed; then
 * native_call builds one Value per input, calls the procedure with exactly signature.count of them
 * and passes its result through finish_native. Both lookups compare keys by exact text and return
 * the first match, so the key spelled in a signature and in its binding must agree letter for
 * letter.
 */
#include "model/dispatch.h"

#include <initializer_list>

#include "engine/engine_data.h"
#include "lib/finish.h"
#include "pack/pack.h"
#include "panic.h"
#include "procedures/procedures.h"
#include "pycore/value.h"

namespace {

// Required inputs carry a value of 0.0 that native_call never reads; only NativeDefault::Float
// uses the value.
constexpr NativeInput req(std::string_view symbol) { return {symbol, NativeDefault::Required, 0.0}; }
constexpr NativeInput opt(std::string_view symbol, double value) { return {symbol, NativeDefault::Float, value}; }
constexpr NativeInput opt_none(std::string_view symbol) { return {symbol, NativeDefault::None, 0.0}; }

// Copies the inputs into the fixed array in list order and records their number; the slots past
// count stay default-constructed, and every loop over inputs stops at count. seafloor_depth_age
// fills all eight slots.
constexpr NativeSignature sig(std::string_view key, std::initializer_list<NativeInput> inputs) {
  NativeSignature s{key, {}, inputs.size()};
  std::size_t i = 0;
  for (const NativeInput& in : inputs) s.inputs[i++] = in;
  return s;
}

// Every capability with its inputs in pack order and the default of each optional input (the
// numbers are the shortest texts of the default doubles).
constexpr NativeSignature SIGNATURES[] = {
    sig("ocean_depth_from_pressure", {req("p"), req("lat")}),
    sig("ocean_pressure_from_depth", {req("depth"), req("lat")}),
    sig("paleolatitude", {req("I_deg")}),
    sig("planetary_equilibrium_temperature", {req("S"), req("albedo")}),
    sig("plate_velocity", {req("pole_lat"), req("pole_lon"), req("omega"), req("lat"), req("lon")}),
    sig("potassium_argon_age", {req("ratio"), opt("lam", 5.543e-10), opt("lam_e", 5.81e-11)}),
    sig("potential_temperature", {req("T"), req("p")}),
    sig("pratt_isostasy", {req("h"), req("rho0"), req("D")}),
    sig("pressure_with_lapse_rate", {req("p0"), req("T0"), req("gamma"), req("z")}),
    sig("pure_water_density", {req("T")}),
    sig("radioactive_decay_remaining", {req("half_life"), req("t")}),
    sig("radiocarbon_age", {req("F")}),
    sig("radiometric_age", {req("ratio"), req("half_life")}),
    sig("relative_humidity_from_dewpoint", {req("T"), req("Td")}),
    sig("rossby_number", {req("U"), req("L"), req("lat")}),
    sig("rossby_wave_speed", {req("U"), req("lat"), req("Lx")}),
    sig("saturation_mixing_ratio", {req("p"), req("T")}),
    sig("saturation_vapor_pressure", {req("T")}),
    sig("scale_height", {req("T")}),
    sig("seafloor_depth_age", {req("t"), opt("dr", 2500.0), opt("Tm", 1573.15), opt("Tw", 273.15), opt("alpha", 3e-05),
                               opt("kappa", 1e-06), opt("rho_m", 3300.0), opt("rho_w", 1000.0)}),
    sig("seawater_adiabatic_gradient", {req("S"), req("T"), req("p")}),
    sig("seawater_density", {req("S"), req("T"), req("p")}),
    sig("seawater_density_surface", {req("S"), req("T")}),
    sig("seawater_freezing_point", {req("S"), opt("p", 0.0)}),
    sig("seawater_potential_temperature", {req("S"), req("T"), req("p"), opt("pr", 0.0)}),
    sig("seismic_velocities_from_moduli", {req("K"), req("mu"), req("rho")}),
    sig("seismic_velocities_from_young", {req("E"), req("nu"), req("rho")}),
    sig("shallow_water_wave", {req("h"), opt_none("distance")}),
    sig("solar_elevation_angle", {req("lat"), req("decl"), req("H")}),
    sig("sound_speed_seawater", {req("S"), req("T"), req("p")}),
    sig("sp_epicentral_distance", {req("dt"), req("vp"), req("vs")}),
    sig("specific_humidity_from_dewpoint", {req("p"), req("Td")}),
    sig("standard_atmosphere_height", {req("p")}),
    sig("standard_atmosphere_pressure", {req("z")}),
    sig("stokes_settling_velocity", {req("d"), req("rho_s"), req("rho_f"), req("mu")}),
    sig("stream_power", {req("Q"), req("S"), opt_none("w"), opt("rho", 1000.0)}),
    sig("temperature_from_potential_temperature", {req("theta"), req("p")}),
    sig("virtual_temperature", {req("T"), req("w")}),
    sig("wave_dispersion", {req("T"), req("h")}),
    sig("wien_peak_wavelength", {req("T")}),
    sig("wind_chill", {req("T"), req("V")}),
    sig("wind_components", {req("speed"), req("direction")}),
    sig("wind_speed_direction", {req("u"), req("v")}),
    sig("airy_isostasy", {req("h"), req("rho_c"), req("rho_m"), opt_none("tc")}),
    sig("blackbody_flux", {req("T"), opt("eps", 1.0)}),
    sig("bouguer_slab", {req("drho"), req("h")}),
    sig("brunt_vaisala_frequency", {req("theta"), req("dtheta_dz")}),
    sig("buried_sphere_anomaly", {req("drho"), req("R"), req("z")}),
    sig("co2_radiative_forcing", {req("C"), req("C0"), opt_none("lam")}),
    sig("coriolis_parameter", {req("lat")}),
    sig("daily_mean_insolation", {req("lat"), req("decl"), req("S0")}),
    sig("darcy_flow", {req("K"), req("A"), req("dh"), req("L"), opt_none("n")}),
    sig("dewpoint_from_relative_humidity", {req("T"), req("RH")}),
    sig("dewpoint_from_vapor_pressure", {req("e")}),
    sig("dipole_inclination", {req("lat")}),
    sig("dry_adiabatic_ascent", {req("T"), req("dz")}),
    sig("ekman_depth", {req("Az"), req("lat")}),
    sig("ekman_transport", {req("tau"), req("lat"), opt("rho", 1025.0)}),
    sig("elastic_constants_from_velocities", {req("Vp"), req("Vs"), req("rho")}),
    sig("energy_balance_response", {req("F"), req("lam"), req("C"), req("t")}),
    sig("epicentral_distance", {req("lat1"), req("lon1"), req("lat2"), req("lon2")}),
    sig("equivalent_potential_temperature", {req("p"), req("T"), req("Td")}),
    sig("geodesic_distance_azimuth", {req("lat1"), req("lon1"), req("lat2"), req("lon2")}),
    sig("geopotential_height", {req("z")}),
    sig("geostrophic_wind", {req("lat"), req("dz"), req("dn")}),
    sig("geotherm_radiogenic", {req("T0"), req("q0"), req("k"), req("A"), req("z")}),
    sig("gradient_wind", {req("lat"), req("R"), req("Vg"), req("flow")}),
    sig("gravity_at_latitude", {req("lat"), opt("z", 0.0)}),
    sig("greenhouse_n_layers", {req("S"), req("albedo"), req("N")}),
    sig("greenhouse_single_layer", {req("S"), req("albedo"), req("eps")}),
    sig("gutenberg_richter_b_value", {req("mags"), req("Mc"), opt("dM", 0.0)}),
    sig("half_space_heat_flow", {req("t"), opt("dT", 1300.0), opt("k", 3.3), opt("kappa", 1e-06)}),
    sig("heat_index", {req("T"), req("RH")}),
    sig("hypsometric_thickness", {req("p1"), req("p2"), req("Tv")}),
    sig("inertial_period", {req("lat")}),
    sig("isochron_age", {req("x"), req("y"), opt("lam", 1.42e-11)}),
    sig("isothermal_pressure", {req("p0"), req("T"), req("z")}),
    sig("lifting_condensation_level", {req("p"), req("T"), req("Td")}),
    sig("local_magnitude", {req("A"), req("r")}),
    sig("mixing_ratio", {req("e"), req("p")}),
    sig("moist_adiabatic_lapse_rate", {req("T"), req("p")}),
    sig("moist_air_density", {req("p"), req("T"), req("w")}),
    sig("moist_static_energy", {req("z"), req("T"), req("q")}),
    sig("moment_magnitude", {req("M0")}),
    sig("nmo_velocity", {req("x"), req("t")}),
};
// Pins the table size to the 85 that the header promises; adding or removing a capability must
// change this number too.
static_assert(std::size(SIGNATURES) == 85);

}  // namespace

std::span<const NativeSignature> native_signatures() { return SIGNATURES; }

const NativeSignature* native_signature(std::string_view key) {
  // A linear scan over the 85 entries; if two entries shared a key, the first would be returned.
  for (const NativeSignature& s : SIGNATURES) {
    if (s.key == key) return &s;
  }
  return nullptr;
}

// Searches topic by topic in PROCEDURE_TOPICS order, calling each topic function anew on every
// lookup; the returned pointer points into the span that function returned.
const ProcedureBinding* native_binding(std::string_view key) {
  for (auto topic : PROCEDURE_TOPICS) {
    for (const ProcedureBinding& b : topic()) {
      if (b.key == key) return &b;
    }
  }
  return nullptr;
}

NativeResult native_dispatch(const std::string& key, const NativeArgs& args) {
  // The signature is looked up first, so a procedure bound under a key missing from SIGNATURES is
  // never reached, and a key with a signature but no binding answers None.
  const NativeSignature* signature = native_signature(key);
  if (signature == nullptr) return NativeResult::none();
  const ProcedureBinding* binding = native_binding(key);
  if (binding == nullptr) return NativeResult::none();
  return native_call(*signature, *binding, args);
}

NativeResult native_call(const NativeSignature& signature, const ProcedureBinding& procedure, const NativeArgs& args) {
  // A count mismatch means the table and the binding disagree, which no request can cause, so it
  // panics instead of answering None; for example, a signature of three inputs against a procedure
  // of arity two.
  if (procedure.arity != signature.count) {
    qor_panic("the procedure " + std::string(signature.key) + " takes a different number of inputs");
  }
  // Sized for the largest signature; only the first count Values are filled and passed.
  std::array<Value, NATIVE_MAX_INPUTS> values;
  for (std::size_t i = 0; i < signature.count; ++i) {
    const NativeInput& input = signature.inputs[i];
    // The input's symbol becomes a std::string for the lookup in args, so an input supplied under
    // any other spelling counts as missing.
    auto found = args.find(std::string(input.symbol));
    if (found != args.end()) {
      // A supplied input always wins over a default, even for an input whose default is None.
      values[i] = value_from_input(found->second);
    } else if (input.absent == NativeDefault::Float) {
      // For example, potassium_argon_age called without lam gets the Float 5.543e-10.
      values[i] = Value::from_float(input.value);
    } else if (input.absent == NativeDefault::None) {
      values[i] = Value::none();
    } else {
      // A missing required input ends the call before the procedure runs; the Values already built
      // are dropped.
      return NativeResult::none();
    }
  }
  // The procedure receives a mutable span over exactly count Values in signature order, which is
  // the pack order its parameters expect.
  return finish_native(procedure.fn(std::span<Value>(values.data(), signature.count)));
}
