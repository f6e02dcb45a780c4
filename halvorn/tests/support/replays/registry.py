"""The 85 procedures by capability key, with their inputs in call order and the
value the dispatcher passes for an absent optional input."""

import math

import dynamics
import earth
import geodesy
import lithosphere
import moisture
import ocean
import radiation
import samples
import thermo

REQUIRED = object()

# Input kinds: "number" (a float), "int" (an integer), "vector" (a list of
# floats), "choice" (a text).
N, I, V, C = "number", "int", "vector", "choice"

TABLE = {
    # keys o to w
    "ocean_depth_from_pressure": (ocean.ocean_depth_from_pressure, [("p", N, REQUIRED), ("lat", N, REQUIRED)]),
    "ocean_pressure_from_depth": (ocean.ocean_pressure_from_depth, [("depth", N, REQUIRED), ("lat", N, REQUIRED)]),
    "paleolatitude": (earth.paleolatitude, [("I_deg", N, REQUIRED)]),
    "planetary_equilibrium_temperature": (radiation.planetary_equilibrium_temperature,
                                          [("S", N, REQUIRED), ("albedo", N, REQUIRED)]),
    "plate_velocity": (earth.plate_velocity, [("pole_lat", N, REQUIRED), ("pole_lon", N, REQUIRED),
                                              ("omega", N, REQUIRED), ("lat", N, REQUIRED),
                                              ("lon", N, REQUIRED)]),
    "potassium_argon_age": (earth.potassium_argon_age, [("ratio", N, REQUIRED), ("lam", N, 5.543e-10),
                                                        ("lam_e", N, 5.81e-11)]),
    "potential_temperature": (thermo.potential_temperature, [("T", N, REQUIRED), ("p", N, REQUIRED)]),
    "pratt_isostasy": (earth.pratt_isostasy, [("h", N, REQUIRED), ("rho0", N, REQUIRED), ("D", N, REQUIRED)]),
    "pressure_with_lapse_rate": (thermo.pressure_with_lapse_rate,
                                 [("p0", N, REQUIRED), ("T0", N, REQUIRED), ("gamma", N, REQUIRED),
                                  ("z", N, REQUIRED)]),
    "pure_water_density": (ocean.pure_water_density, [("T", N, REQUIRED)]),
    "radioactive_decay_remaining": (earth.radioactive_decay_remaining,
                                    [("half_life", N, REQUIRED), ("t", N, REQUIRED)]),
    "radiocarbon_age": (earth.radiocarbon_age, [("F", N, REQUIRED)]),
    "radiometric_age": (earth.radiometric_age, [("ratio", N, REQUIRED), ("half_life", N, REQUIRED)]),
    "relative_humidity_from_dewpoint": (moisture.relative_humidity_from_dewpoint,
                                        [("T", N, REQUIRED), ("Td", N, REQUIRED)]),
    "rossby_number": (dynamics.rossby_number, [("U", N, REQUIRED), ("L", N, REQUIRED), ("lat", N, REQUIRED)]),
    "rossby_wave_speed": (dynamics.rossby_wave_speed, [("U", N, REQUIRED), ("lat", N, REQUIRED),
                                                       ("Lx", N, REQUIRED)]),
    "saturation_mixing_ratio": (moisture.saturation_mixing_ratio, [("p", N, REQUIRED), ("T", N, REQUIRED)]),
    "saturation_vapor_pressure": (moisture.saturation_vapor_pressure, [("T", N, REQUIRED)]),
    "scale_height": (thermo.scale_height, [("T", N, REQUIRED)]),
    "seafloor_depth_age": (earth.seafloor_depth_age,
                           [("t", N, REQUIRED), ("dr", N, 2500.0), ("Tm", N, 1573.15), ("Tw", N, 273.15),
                            ("alpha", N, 3e-05), ("kappa", N, 1e-06), ("rho_m", N, 3300.0),
                            ("rho_w", N, 1000.0)]),
    "seawater_adiabatic_gradient": (ocean.seawater_adiabatic_gradient,
                                    [("S", N, REQUIRED), ("T", N, REQUIRED), ("p", N, REQUIRED)]),
    "seawater_density": (ocean.seawater_density, [("S", N, REQUIRED), ("T", N, REQUIRED), ("p", N, REQUIRED)]),
    "seawater_density_surface": (ocean.seawater_density_surface, [("S", N, REQUIRED), ("T", N, REQUIRED)]),
    "seawater_freezing_point": (ocean.seawater_freezing_point, [("S", N, REQUIRED), ("p", N, 0.0)]),
    "seawater_potential_temperature": (ocean.seawater_potential_temperature,
                                       [("S", N, REQUIRED), ("T", N, REQUIRED), ("p", N, REQUIRED),
                                        ("pr", N, 0.0)]),
    "seismic_velocities_from_moduli": (earth.seismic_velocities_from_moduli,
                                       [("K", N, REQUIRED), ("mu", N, REQUIRED), ("rho", N, REQUIRED)]),
    "seismic_velocities_from_young": (earth.seismic_velocities_from_young,
                                      [("E", N, REQUIRED), ("nu", N, REQUIRED), ("rho", N, REQUIRED)]),
    "shallow_water_wave": (ocean.shallow_water_wave, [("h", N, REQUIRED), ("distance", N, None)]),
    "solar_elevation_angle": (radiation.solar_elevation_angle,
                              [("lat", N, REQUIRED), ("decl", N, REQUIRED), ("H", N, REQUIRED)]),
    "sound_speed_seawater": (ocean.sound_speed_seawater, [("S", N, REQUIRED), ("T", N, REQUIRED),
                                                          ("p", N, REQUIRED)]),
    "sp_epicentral_distance": (earth.sp_epicentral_distance,
                               [("dt", N, REQUIRED), ("vp", N, REQUIRED), ("vs", N, REQUIRED)]),
    "specific_humidity_from_dewpoint": (moisture.specific_humidity_from_dewpoint,
                                        [("p", N, REQUIRED), ("Td", N, REQUIRED)]),
    "standard_atmosphere_height": (thermo.standard_atmosphere_height, [("p", N, REQUIRED)]),
    "standard_atmosphere_pressure": (thermo.standard_atmosphere_pressure, [("z", N, REQUIRED)]),
    "stokes_settling_velocity": (earth.stokes_settling_velocity,
                                 [("d", N, REQUIRED), ("rho_s", N, REQUIRED), ("rho_f", N, REQUIRED),
                                  ("mu", N, REQUIRED)]),
    "stream_power": (earth.stream_power, [("Q", N, REQUIRED), ("S", N, REQUIRED), ("w", N, None),
                                          ("rho", N, 1000.0)]),
    "temperature_from_potential_temperature": (thermo.temperature_from_potential_temperature,
                                               [("theta", N, REQUIRED), ("p", N, REQUIRED)]),
    "virtual_temperature": (thermo.virtual_temperature, [("T", N, REQUIRED), ("w", N, REQUIRED)]),
    "wave_dispersion": (ocean.wave_dispersion, [("T", N, REQUIRED), ("h", N, REQUIRED)]),
    "wien_peak_wavelength": (radiation.wien_peak_wavelength, [("T", N, REQUIRED)]),
    "wind_chill": (dynamics.wind_chill, [("T", N, REQUIRED), ("V", N, REQUIRED)]),
    "wind_components": (dynamics.wind_components, [("speed", N, REQUIRED), ("direction", N, REQUIRED)]),
    "wind_speed_direction": (dynamics.wind_speed_direction, [("u", N, REQUIRED), ("v", N, REQUIRED)]),
    # keys a to n
    "airy_isostasy": (lithosphere.airy_isostasy, [("h", N, REQUIRED), ("rho_c", N, REQUIRED),
                                                  ("rho_m", N, REQUIRED), ("tc", N, None)]),
    "blackbody_flux": (radiation.blackbody_flux, [("T", N, REQUIRED), ("eps", N, 1.0)]),
    "bouguer_slab": (lithosphere.bouguer_slab, [("drho", N, REQUIRED), ("h", N, REQUIRED)]),
    "brunt_vaisala_frequency": (dynamics.brunt_vaisala_frequency,
                                [("theta", N, REQUIRED), ("dtheta_dz", N, REQUIRED)]),
    "buried_sphere_anomaly": (lithosphere.buried_sphere_anomaly,
                              [("drho", N, REQUIRED), ("R", N, REQUIRED), ("z", N, REQUIRED)]),
    "co2_radiative_forcing": (radiation.co2_radiative_forcing, [("C", N, REQUIRED), ("C0", N, REQUIRED),
                                                                ("lam", N, None)]),
    "coriolis_parameter": (dynamics.coriolis_parameter, [("lat", N, REQUIRED)]),
    "daily_mean_insolation": (radiation.daily_mean_insolation,
                              [("lat", N, REQUIRED), ("decl", N, REQUIRED), ("S0", N, REQUIRED)]),
    "darcy_flow": (lithosphere.darcy_flow, [("K", N, REQUIRED), ("A", N, REQUIRED), ("dh", N, REQUIRED),
                                            ("L", N, REQUIRED), ("n", N, None)]),
    "dewpoint_from_relative_humidity": (moisture.dewpoint_from_relative_humidity,
                                        [("T", N, REQUIRED), ("RH", N, REQUIRED)]),
    "dewpoint_from_vapor_pressure": (moisture.dewpoint_from_vapor_pressure, [("e", N, REQUIRED)]),
    "dipole_inclination": (dynamics.dipole_inclination, [("lat", N, REQUIRED)]),
    "dry_adiabatic_ascent": (thermo.dry_adiabatic_ascent, [("T", N, REQUIRED), ("dz", N, REQUIRED)]),
    "ekman_depth": (dynamics.ekman_depth, [("Az", N, REQUIRED), ("lat", N, REQUIRED)]),
    "ekman_transport": (dynamics.ekman_transport, [("tau", N, REQUIRED), ("lat", N, REQUIRED),
                                                   ("rho", N, 1025.0)]),
    "elastic_constants_from_velocities": (lithosphere.elastic_constants_from_velocities,
                                          [("Vp", N, REQUIRED), ("Vs", N, REQUIRED), ("rho", N, REQUIRED)]),
    "energy_balance_response": (radiation.energy_balance_response,
                                [("F", N, REQUIRED), ("lam", N, REQUIRED), ("C", N, REQUIRED),
                                 ("t", N, REQUIRED)]),
    "epicentral_distance": (geodesy.epicentral_distance,
                            [("lat1", N, REQUIRED), ("lon1", N, REQUIRED), ("lat2", N, REQUIRED),
                             ("lon2", N, REQUIRED)]),
    "equivalent_potential_temperature": (thermo.equivalent_potential_temperature,
                                         [("p", N, REQUIRED), ("T", N, REQUIRED), ("Td", N, REQUIRED)]),
    "geodesic_distance_azimuth": (geodesy.geodesic_distance_azimuth,
                                  [("lat1", N, REQUIRED), ("lon1", N, REQUIRED), ("lat2", N, REQUIRED),
                                   ("lon2", N, REQUIRED)]),
    "geopotential_height": (thermo.geopotential_height, [("z", N, REQUIRED)]),
    "geostrophic_wind": (dynamics.geostrophic_wind, [("lat", N, REQUIRED), ("dz", N, REQUIRED),
                                                     ("dn", N, REQUIRED)]),
    "geotherm_radiogenic": (lithosphere.geotherm_radiogenic,
                            [("T0", N, REQUIRED), ("q0", N, REQUIRED), ("k", N, REQUIRED), ("A", N, REQUIRED),
                             ("z", N, REQUIRED)]),
    "gradient_wind": (dynamics.gradient_wind, [("lat", N, REQUIRED), ("R", N, REQUIRED), ("Vg", N, REQUIRED),
                                               ("flow", C, REQUIRED)]),
    "gravity_at_latitude": (lithosphere.gravity_at_latitude, [("lat", N, REQUIRED), ("z", N, 0.0)]),
    "greenhouse_n_layers": (radiation.greenhouse_n_layers, [("S", N, REQUIRED), ("albedo", N, REQUIRED),
                                                            ("N", I, REQUIRED)]),
    "greenhouse_single_layer": (radiation.greenhouse_single_layer,
                                [("S", N, REQUIRED), ("albedo", N, REQUIRED), ("eps", N, REQUIRED)]),
    "gutenberg_richter_b_value": (samples.gutenberg_richter_b_value,
                                  [("mags", V, REQUIRED), ("Mc", N, REQUIRED), ("dM", N, 0.0)]),
    "half_space_heat_flow": (lithosphere.half_space_heat_flow,
                             [("t", N, REQUIRED), ("dT", N, 1300.0), ("k", N, 3.3), ("kappa", N, 1e-06)]),
    "heat_index": (moisture.heat_index, [("T", N, REQUIRED), ("RH", N, REQUIRED)]),
    "hypsometric_thickness": (thermo.hypsometric_thickness,
                              [("p1", N, REQUIRED), ("p2", N, REQUIRED), ("Tv", N, REQUIRED)]),
    "inertial_period": (dynamics.inertial_period, [("lat", N, REQUIRED)]),
    "isochron_age": (samples.isochron_age, [("x", V, REQUIRED), ("y", V, REQUIRED), ("lam", N, 1.42e-11)]),
    "isothermal_pressure": (thermo.isothermal_pressure, [("p0", N, REQUIRED), ("T", N, REQUIRED),
                                                         ("z", N, REQUIRED)]),
    "lifting_condensation_level": (thermo.lifting_condensation_level,
                                   [("p", N, REQUIRED), ("T", N, REQUIRED), ("Td", N, REQUIRED)]),
    "local_magnitude": (earth.local_magnitude, [("A", N, REQUIRED), ("r", N, REQUIRED)]),
    "mixing_ratio": (moisture.mixing_ratio, [("e", N, REQUIRED), ("p", N, REQUIRED)]),
    "moist_adiabatic_lapse_rate": (thermo.moist_adiabatic_lapse_rate, [("T", N, REQUIRED), ("p", N, REQUIRED)]),
    "moist_air_density": (thermo.moist_air_density, [("p", N, REQUIRED), ("T", N, REQUIRED),
                                                     ("w", N, REQUIRED)]),
    "moist_static_energy": (thermo.moist_static_energy, [("z", N, REQUIRED), ("T", N, REQUIRED),
                                                         ("q", N, REQUIRED)]),
    "moment_magnitude": (earth.moment_magnitude, [("M0", N, REQUIRED)]),
    "nmo_velocity": (samples.nmo_velocity, [("x", V, REQUIRED), ("t", V, REQUIRED)]),
}

assert len(TABLE) == 85


class MissingInput(Exception):
    """A required input is absent: the dispatcher answers no result."""


def to_value(kind, raw):
    """The value the dispatcher builds from a request value of that kind."""
    if kind == N:
        if isinstance(raw, (int, float)):
            return float(raw)  # a bool becomes 1.0 or 0.0, as the engine takes it
        return raw             # another kind is passed on; the checks decide
    if kind == V:
        if isinstance(raw, list):
            return [float(v) if isinstance(v, (int, float)) else v for v in raw]
        return raw
    return raw  # integers and choices are passed unchanged


def arguments(key, inputs):
    """The procedure's arguments in call order, defaults filled in."""
    _, signature = TABLE[key]
    args = []
    for symbol, kind, default in signature:
        if symbol in inputs:
            args.append(to_value(kind, inputs[symbol]))
        elif default is REQUIRED:
            raise MissingInput(symbol)
        else:
            args.append(default)
    return args


def run(key, inputs):
    """One line of the driver's answer as a dict: {"outputs": {...}},
    {"refused": message} or {"failed": python exception type}.

    A non-finite output is reported as {"failed": "NonFinite", "output": sym}
    (the first one in output order): the library turns it into a refusal."""
    if key not in TABLE:
        return {"failed": "UnknownKey"}
    func = TABLE[key][0]
    try:
        args = arguments(key, inputs)
    except MissingInput as exc:
        return {"failed": "MissingInput", "input": str(exc)}
    except (OverflowError, TypeError):
        return {"failed": "BadRequest"}  # a number no double can hold
    try:
        out = func(*args)
    except ValueError as exc:
        return {"refused": str(exc)}
    except Exception as exc:  # ZeroDivisionError, OverflowError, ...
        return {"failed": type(exc).__name__}
    for sym, value in out.items():
        if isinstance(value, float) and not math.isfinite(value):
            return {"failed": "NonFinite", "output": sym}
    return {"outputs": out}
