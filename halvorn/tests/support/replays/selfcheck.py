#!/usr/bin/python3
"""Self-check of the replays: the worked examples and the stated values of the
procedures and the shared formulas.  Prints one line per failed case and a
summary; exits 1 when a case fails.  No test framework needed."""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import lib  # noqa: E402
from registry import TABLE, run  # noqa: E402

FAILURES = []
COUNT = [0]


def check(name, ok, detail=""):
    COUNT[0] += 1
    if not ok:
        FAILURES.append(f"{name}: {detail}")


def solve(key, **inputs):
    return run(key, inputs)


def outputs(key, **inputs):
    r = run(key, inputs)
    if "outputs" not in r:
        check(f"{key} {inputs}", False, f"expected outputs, got {r}")
        return None
    return r["outputs"]


def expect(key, inputs, want):
    """want: a dict of exact output values, or the refusal text."""
    r = run(key, inputs)
    if isinstance(want, str):
        check(f"{key} {inputs}", r == {"refused": want}, f"got {r}, want refusal {want!r}")
    else:
        got = r.get("outputs")
        ok = got is not None and all(got.get(k) == v and
                                     math.copysign(1.0, got[k]) == math.copysign(1.0, v)
                                     for k, v in want.items())
        check(f"{key} {inputs}", ok, f"got {r}, want {want}")


def predicate(key, inputs, fn, text):
    o = outputs(key, **inputs)
    if o is not None:
        check(f"{key} {inputs}", bool(fn(o)), f"{text}; got {o}")


C = lib.clean_number
SQRT3 = C(math.sqrt(3))


def structured_examples():
    """Every capability's structured example, in SI, answers all its outputs."""
    examples = {
        "potential_temperature": dict(T=298.15, p=85000.0),
        "temperature_from_potential_temperature": dict(theta=300.0, p=70000.0),
        "virtual_temperature": dict(T=303.15, w=0.02),
        "scale_height": dict(T=288.15),
        "standard_atmosphere_pressure": dict(z=1500.0),
        "standard_atmosphere_height": dict(p=50000.0),
        "pressure_with_lapse_rate": dict(p0=101325.0, T0=288.15, gamma=0.0065, z=3000.0),
        "saturation_vapor_pressure": dict(T=298.15),
        "saturation_mixing_ratio": dict(p=100000.0, T=298.15),
        "specific_humidity_from_dewpoint": dict(p=100000.0, Td=288.15),
        "relative_humidity_from_dewpoint": dict(T=298.15, Td=288.15),
        "wind_speed_direction": dict(u=5.0, v=-3.0),
        "wind_components": dict(speed=10.0, direction=225.0),
        "wind_chill": dict(T=263.15, V=8.33333),
        "rossby_wave_speed": dict(U=15.0, lat=45.0, Lx=6e6),
        "rossby_number": dict(U=10.0, L=1e6, lat=45.0),
        "wien_peak_wavelength": dict(T=5772.0),
        "solar_elevation_angle": dict(lat=40.0, decl=23.44, H=0.0),
        "planetary_equilibrium_temperature": dict(S=1361.0, albedo=0.3),
        "sound_speed_seawater": dict(S=35.0, T=283.15, p=1e7),
        "seawater_potential_temperature": dict(S=35.0, T=276.15, p=5e7, pr=0.0),
        "seawater_freezing_point": dict(S=35.0, p=0.0),
        "seawater_density_surface": dict(S=35.0, T=288.15),
        "seawater_density": dict(S=35.0, T=275.15, p=4e7),
        "seawater_adiabatic_gradient": dict(S=35.0, T=283.15, p=1e7),
        "pure_water_density": dict(T=277.15),
        "wave_dispersion": dict(T=10.0, h=20.0),
        "shallow_water_wave": dict(h=4000.0, distance=5e6),
        "ocean_pressure_from_depth": dict(depth=1000.0, lat=30.0),
        "ocean_depth_from_pressure": dict(p=1e7, lat=30.0),
        "radiometric_age": dict(ratio=0.5, half_life=1.25e9),
        "radiocarbon_age": dict(F=0.5),
        "radioactive_decay_remaining": dict(half_life=5730.0, t=10000.0),
        "potassium_argon_age": dict(ratio=0.0055),
        "sp_epicentral_distance": dict(dt=10.0, vp=6000.0, vs=3500.0),
        "seismic_velocities_from_young": dict(E=7e10, nu=0.25, rho=2700.0),
        "seismic_velocities_from_moduli": dict(K=5e10, mu=3e10, rho=2700.0),
        "seafloor_depth_age": dict(t=50.0),
        "pratt_isostasy": dict(h=3000.0, rho0=2800.0, D=100000.0),
        "plate_velocity": dict(pole_lat=61.5, pole_lon=-73.7, omega=0.75, lat=35.0, lon=-120.0),
        "paleolatitude": dict(I_deg=60.0),
        "stream_power": dict(Q=100.0, S=0.002),
        "stokes_settling_velocity": dict(d=5e-05, rho_s=2650.0, rho_f=1000.0, mu=0.001),
        "epicentral_distance": dict(lat1=35.7, lon1=139.7, lat2=51.5, lon2=-0.1),
        "geodesic_distance_azimuth": dict(lat1=35.7, lon1=139.7, lat2=51.5, lon2=-0.1),
        "moment_magnitude": dict(M0=1.1e21),
        "local_magnitude": dict(A=0.01, r=100000.0),
        "nmo_velocity": dict(x=[0, 500, 1000, 1500, 2000], t=[1.0, 1.0198, 1.077, 1.1662, 1.2806]),
        "isochron_age": dict(x=[0.5, 1.2, 2.8, 4.1], y=[0.7121, 0.7221, 0.7449, 0.7634], lam=1.42e-11),
        "gutenberg_richter_b_value": dict(mags=[2.1, 2.4, 2.0, 3.1, 2.6, 2.2, 2.9, 2.3, 2.0, 4.0, 2.5, 2.1],
                                          Mc=2.0, dM=0.1),
        "moist_static_energy": dict(z=1500.0, T=288.15, q=0.008),
        "moist_air_density": dict(p=100000.0, T=298.15, w=0.015),
        "moist_adiabatic_lapse_rate": dict(T=293.15, p=100000.0),
        "lifting_condensation_level": dict(p=100000.0, T=303.15, Td=293.15),
        "isothermal_pressure": dict(p0=101325.0, T=273.15, z=5000.0),
        "hypsometric_thickness": dict(p1=100000.0, p2=50000.0, Tv=263.15),
        "geopotential_height": dict(z=10000.0),
        "equivalent_potential_temperature": dict(p=85000.0, T=293.15, Td=288.15),
        "dry_adiabatic_ascent": dict(T=293.15, dz=1500.0),
        "mixing_ratio": dict(e=2000.0, p=100000.0),
        "dewpoint_from_vapor_pressure": dict(e=1700.0),
        "dewpoint_from_relative_humidity": dict(T=303.15, RH=0.6),
        "heat_index": dict(T=305.15, RH=0.7),
        "coriolis_parameter": dict(lat=45.0),
        "inertial_period": dict(lat=45.0),
        "geostrophic_wind": dict(lat=45.0, dz=60.0, dn=500000.0),
        "gradient_wind": dict(lat=45.0, R=500000.0, Vg=20.0, flow="cyclonic"),
        "ekman_transport": dict(tau=0.1, lat=45.0, rho=1025.0),
        "ekman_depth": dict(Az=0.05, lat=45.0),
        "brunt_vaisala_frequency": dict(theta=300.0, dtheta_dz=0.003),
        "dipole_inclination": dict(lat=45.0),
        "blackbody_flux": dict(T=288.0, eps=1.0),
        "greenhouse_single_layer": dict(S=1361.0, albedo=0.3, eps=0.78),
        "greenhouse_n_layers": dict(S=1361.0, albedo=0.3, N=2),
        "daily_mean_insolation": dict(lat=45.0, decl=23.44, S0=1361.0),
        "co2_radiative_forcing": dict(C=560.0, C0=280.0),
        "energy_balance_response": dict(F=3.7, lam=0.8, C=4.2e8, t=10.0),
        "half_space_heat_flow": dict(t=50.0),
        "gravity_at_latitude": dict(lat=45.0, z=0.0),
        "geotherm_radiogenic": dict(T0=283.15, q0=0.065, k=2.5, A=1e-06, z=10000.0),
        "elastic_constants_from_velocities": dict(Vp=6000.0, Vs=3460.0, rho=2700.0),
        "darcy_flow": dict(K=0.0001, A=50.0, dh=2.0, L=100.0),
        "buried_sphere_anomaly": dict(drho=500.0, R=100.0, z=200.0),
        "bouguer_slab": dict(drho=2670.0, h=100.0),
        "airy_isostasy": dict(h=3000.0, rho_c=2800.0, rho_m=3300.0),
    }
    check("every key has a structured example", set(examples) == set(TABLE),
          str(set(TABLE) ^ set(examples)))
    optional_out = {"stream_power": {"omega"}, "co2_radiative_forcing": {"dT_eq"},
                    "darcy_flow": {"v"}, "airy_isostasy": {"crust_thickness"}}
    for key, inputs in examples.items():
        o = outputs(key, **inputs)
        if o is None:
            continue
        check(f"{key} example outputs are finite floats",
              all(isinstance(v, float) and math.isfinite(v) for v in o.values()), str(o))
        check(f"{key} example has no optional output",
              not (set(o) & optional_out.get(key, set())), str(o))
    return examples


def stated_results():
    # Atmospheric thermodynamics.
    expect("pressure_with_lapse_rate", dict(p0=101325.0, T0=288.15, gamma=0.0065, z=3000.0),
           {"T": 268.65})
    expect("pressure_with_lapse_rate", dict(p0=90000.0, T0=280.0, gamma=0.005, z=0.0),
           {"p": 90000.0, "T": 280.0})
    expect("pressure_with_lapse_rate", dict(p0=101325.0, T0=250.0, gamma=0.0078125, z=12800.0),
           "the temperature at that height would fall below 150 K")
    expect("pressure_with_lapse_rate", dict(p0=101325.0, T0=150.0, gamma=0.005, z=0.0),
           "the temperature at that height would fall below 150 K")
    expect("pressure_with_lapse_rate", dict(p0=500.0, T0=288.0, gamma=0.02, z=10.0),
           "surface pressure must lie between 10 and 1100 hPa")
    expect("standard_atmosphere_pressure", dict(z=0.0), {"p": 101325.0})
    predicate("standard_atmosphere_pressure", dict(z=11000.0), lambda o: o["p"] < 22632.0,
              "below 22632 Pa at 11 km")
    expect("standard_atmosphere_height", dict(p=101325.0), {"z": 0.0})
    predicate("standard_atmosphere_height", dict(p=22632.0), lambda o: 10900 < o["z"] < 11000,
              "just below 11000 m")
    predicate("standard_atmosphere_height", dict(p=107500.0), lambda o: -510 < o["z"] < -500,
              "just below -500 m")
    expect("standard_atmosphere_height", dict(p=22610.0),
           "the tropospheric standard atmosphere covers about 1075 hPa to 226 hPa")
    expect("virtual_temperature", dict(T=300.0, w=0.0), {"Tv": 300.0})
    expect("potential_temperature", dict(T=149.99, p=100000.0),
           "temperature must lie between -123.15 and 76.85 \u00b0C")
    expect("potential_temperature", dict(T=300.0, p=100000.0), {"theta": 300.0})
    expect("temperature_from_potential_temperature", dict(theta=float("nan"), p=100000.0),
           "T must be a finite number")
    expect("scale_height", dict(T=1000.0), "temperature must lie between -123.15 and 76.85 \u00b0C")

    # Moisture.
    expect("saturation_vapor_pressure", dict(T=273.16), {"es": 611.2})
    expect("saturation_vapor_pressure", dict(T=228.14),
           "temperature must lie between -45 and 60 \u00b0C")
    expect("relative_humidity_from_dewpoint", dict(T=290.0, Td=290.0),
           {"RH": 1.0, "RH_percent": 100.0})
    expect("relative_humidity_from_dewpoint", dict(T=290.0, Td=290.01),
           "the dewpoint cannot exceed the temperature")
    expect("specific_humidity_from_dewpoint", dict(p=1000.0, Td=298.15), lib.SATURATION_MESSAGE)
    expect("saturation_mixing_ratio", dict(p=1000.0, T=298.15), lib.SATURATION_MESSAGE)
    predicate("saturation_mixing_ratio", dict(p=100.0, T=228.15), lambda o: o["ws"] > 0, "answers")

    # Wind and dynamics.
    expect("wind_speed_direction", dict(u=5.0, v=-3.0), {"speed": C(math.sqrt(34))})
    predicate("wind_speed_direction", dict(u=5.0, v=-3.0), lambda o: 270 < o["direction"] < 360,
              "WNW")
    expect("wind_speed_direction", dict(u=0.0, v=0.0), {"speed": 0.0, "direction": 0.0})
    expect("wind_speed_direction", dict(u=-0.0, v=0.0), {"speed": 0.0, "direction": 0.0})
    expect("wind_speed_direction", dict(u=0.0, v=-5.0), {"direction": 360.0})
    expect("wind_speed_direction", dict(u=0.0, v=5.0), {"direction": 180.0})
    expect("wind_speed_direction", dict(u=5.0, v=0.0), {"direction": 270.0})
    expect("wind_speed_direction", dict(u=5.0, v=-0.0), {"direction": 270.0})
    expect("wind_speed_direction", dict(u=-5.0, v=0.0), {"direction": 90.0})
    expect("wind_speed_direction", dict(u=3.0, v=4.0), {"speed": 5.0})
    u = C(10 / math.sqrt(2))
    expect("wind_components", dict(speed=10.0, direction=225.0), {"u": u, "v": u})
    expect("wind_components", dict(speed=10.0, direction=0.0), {"u": 0.0, "v": -10.0})
    expect("wind_components", dict(speed=10.0, direction=360.0), {"u": 0.0, "v": -10.0})
    expect("wind_components", dict(speed=10.0, direction=90.0), {"u": -10.0, "v": 0.0})
    expect("wind_components", dict(speed=10.0, direction=180.0), {"u": 0.0, "v": 10.0})
    expect("wind_components", dict(speed=0.0, direction=33.0), {"u": 0.0, "v": 0.0})
    expect("wind_components", dict(speed=10.0, direction=360.5),
           "the direction must be between 0 and 360 degrees")
    expect("wind_components", dict(speed=-1.0, direction=400.0), "the wind speed cannot be negative")
    predicate("wind_chill", dict(T=263.15, V=8.33333), lambda o: o["WCT"] < 263.15, "below T")
    predicate("wind_chill", dict(T=283.15, V=1.35), lambda o: o["WCT"] < 283.15, "below T")
    expect("wind_chill", dict(T=263.15, V=1.34112),
           "the wind chill index is defined for wind speeds above 3 mph (4.8 km/h)")
    expect("wind_chill", dict(T=263.15, V=60.0), "temperature or wind speed out of range")
    expect("wind_chill", dict(T=199.99, V=5.0), "temperature or wind speed out of range")
    predicate("rossby_wave_speed", dict(U=15.0, lat=45.0, Lx=6e6), lambda o: 0 < o["c"] < 15,
              "small positive c")
    check("rossby_wave_speed mirrors the hemisphere",
          solve("rossby_wave_speed", U=15.0, lat=45.0, Lx=6e6)
          == solve("rossby_wave_speed", U=15.0, lat=-45.0, Lx=6e6))
    predicate("rossby_wave_speed", dict(U=5.0, lat=60.0, Lx=1e7), lambda o: o["c"] < 0, "westward")
    expect("rossby_wave_speed", dict(U=15.0, lat=95.0, Lx=6e6),
           "latitude must be between -90 and 90 degrees")
    expect("rossby_wave_speed", dict(U=float("nan"), lat=float("nan"), Lx=6e6),
           "U must be a finite number")
    predicate("rossby_number", dict(U=10.0, L=1e6, lat=45.0), lambda o: 0.09 < o["Ro"] < 0.1,
              "just below 0.1")
    expect("rossby_number", dict(U=float("nan"), L=1e6, lat=float("nan")),
           "lat must be a finite number")
    expect("rossby_number", dict(U=10.0, L=1e6, lat=0.99),
           "the Rossby number is not defined at the equator (|latitude| >= 1 degree)")

    # Radiation.
    expect("solar_elevation_angle", dict(lat=40.0, decl=23.44, H=0.0),
           {"elevation": 73.44, "zenith": 16.56, "azimuth": 180.0})
    expect("solar_elevation_angle", dict(lat=90.0, decl=23.5, H=0.0),
           {"elevation": 23.5, "zenith": 66.5, "azimuth": 180.0})
    expect("solar_elevation_angle", dict(lat=0.0, decl=10.0, H=1e-15),
           {"elevation": 80.0, "azimuth": 360.0})
    expect("solar_elevation_angle", dict(lat=23.44, decl=23.44, H=0.0),
           "the sun is at the zenith: the azimuth is undefined")
    expect("solar_elevation_angle", dict(lat=0.0, decl=0.0, H=180.0),
           "the sun is at the zenith: the azimuth is undefined")
    predicate("solar_elevation_angle", dict(lat=40.0, decl=0.0, H=45.0),
              lambda o: 180 < o["azimuth"] < 270, "south-west")
    predicate("solar_elevation_angle", dict(lat=40.0, decl=23.44, H=-45.0),
              lambda o: 90 < o["azimuth"] < 180, "east")
    expect("wien_peak_wavelength", dict(T=1.0), {"lambda_max": lib.WIEN_B,
                                                 "lambda_um": C(lib.WIEN_B * 1000000.0)})
    expect("planetary_equilibrium_temperature", dict(S=1361.0, albedo=0.0), {"absorbed": 340.25})
    expect("blackbody_flux", dict(T=1.0), {"F": 5.670374419e-08})
    check("blackbody_flux default eps", solve("blackbody_flux", T=288.0)
          == solve("blackbody_flux", T=288.0, eps=1.0))
    expect("daily_mean_insolation", dict(lat=0.0, decl=0.0, S0=1361.0),
           {"day_length_h": 12.0, "Q": C(1361.0 / math.pi)})
    predicate("daily_mean_insolation", dict(lat=80.0, decl=20.0, S0=1361.0),
              lambda o: o["day_length_h"] == 24.0 and o["Q"] > 0, "polar day")
    expect("daily_mean_insolation", dict(lat=80.0, decl=-20.0, S0=1361.0),
           {"Q": 0.0, "day_length_h": 0.0})
    expect("co2_radiative_forcing", dict(C=560.0, C0=280.0), {"doublings": 1.0})
    r = solve("co2_radiative_forcing", C=560.0, C0=280.0, lam=0.8)
    check("co2_radiative_forcing with lam", list(r.get("outputs", {})) == ["dF", "doublings", "dT_eq"],
          str(r))
    expect("co2_radiative_forcing", dict(C=400.0, C0=400.0), {"dF": 0.0, "doublings": 0.0})
    expect("energy_balance_response", dict(F=3.7, lam=0.8, C=4.2e8, t=10.0), {"dT_eq": 2.96})
    expect("energy_balance_response", dict(F=3.7, lam=0.8, C=4.2e8, t=0.0), {"dT": 0.0})
    a = solve("greenhouse_n_layers", S=1361.0, albedo=0.3, N=1)["outputs"]
    b = solve("greenhouse_single_layer", S=1361.0, albedo=0.3, eps=1.0)["outputs"]
    check("greenhouse_n_layers N=1", a["T_top"] == a["T_bottom_layer"] and a["Ts"] == b["Ts"],
          f"{a} {b}")
    expect("greenhouse_n_layers", dict(S=1361.0, albedo=0.3, N=2.0),
           "the number of layers must be a whole number from 1 to 100")

    # Seawater, ocean, waves.
    predicate("seawater_freezing_point", dict(S=35.0, p=0.0),
              lambda o: -2.0 < o["Tf_C"] < -1.9, "a little below -1.9")
    check("seawater_freezing_point default p", solve("seawater_freezing_point", S=35.0)
          == solve("seawater_freezing_point", S=35.0, p=0.0))
    check("seawater_density at p=0 is the surface density",
          solve("seawater_density", S=35.0, T=288.15, p=0.0)["outputs"]["rho"]
          == solve("seawater_density_surface", S=35.0, T=288.15)["outputs"]["rho"])
    expect("pure_water_density", dict(T=273.14), "temperature must be between 0 and 40 \u00b0C")
    expect("seawater_freezing_point", dict(S=43.0, p=0.0), "practical salinity must be between 0 and 42")
    expect("seawater_potential_temperature", dict(S=35.0, T=280.0, p=1e7, pr=-1.0),
           "sea pressure must be between 0 and 10,000 dbar")
    predicate("wave_dispersion", dict(T=10.0, h=20.0),
              lambda o: 1 < o["kh"] < 1.2 and o["L"] < o["L0"] and o["cg"] < o["c"]
              and abs(o["c"] - o["L"] / 10.0) < 1e-9, "worked example shape")
    predicate("wave_dispersion", dict(T=0.5, h=11000.0),
              lambda o: o["cg"] == C(o["c"] / 2) and o["L"] == o["L0"], "deep water")
    expect("wave_dispersion", dict(T=60.0, h=5e-324), "the depth is too small to compute a wavelength")
    expect("wave_dispersion", dict(T=60.0, h=1e-321), "the depth is too small to compute a wavelength")
    predicate("wave_dispersion", dict(T=0.5, h=5e-324),
              lambda o: 0 < o["kh"] < 1e-150 and o["cg"] == o["c"], "the smallest depth solves at 0.5 s")
    predicate("wave_dispersion", dict(T=60.0, h=1e-300),
              lambda o: 0 < o["kh"] < 1e-150 and o["cg"] == o["c"], "tiny depth still solves")
    predicate("shallow_water_wave", dict(h=4000.0, distance=5e6),
              lambda o: o["c"] == C(math.sqrt(lib.G0 * 4000.0)) and 6.9 < o["travel_time_h"] < 7.3,
              "about 7 hours")
    check("shallow_water_wave without distance",
          list(solve("shallow_water_wave", h=4000.0)["outputs"]) == ["c"])
    predicate("ocean_pressure_from_depth", dict(depth=1000.0, lat=30.0),
              lambda o: 1000 < o["p_dbar"] < 1020, "a little above 1000 dbar")
    expect("ocean_pressure_from_depth", dict(depth=0.0, lat=30.0), {"p": 0.0, "p_dbar": 0.0})
    predicate("ocean_depth_from_pressure", dict(p=1e7, lat=30.0),
              lambda o: 980 < o["depth"] < 1000, "a little below 1000 m")
    predicate("ocean_depth_from_pressure", dict(p=1e8, lat=30.0),
              lambda o: round(o["depth"], 3) == 9712.653, "UNESCO 1983 check value 9712.653 m")
    check("ocean pressure procedures mirror the hemisphere",
          solve("ocean_depth_from_pressure", p=1e7, lat=30.0)
          == solve("ocean_depth_from_pressure", p=1e7, lat=-30.0))

    # Geochronology, seismology, tectonics, sediment.
    expect("radiocarbon_age", dict(F=0.5), {"age": C(8033.0 * math.log(2))})
    expect("radiocarbon_age", dict(F=1.0), {"age": 0.0})
    expect("radioactive_decay_remaining", dict(half_life=5730.0, t=0.0),
           {"fraction": 1.0, "decayed": 0.0})
    expect("radioactive_decay_remaining", dict(half_life=5730.0, t=5730.0),
           {"fraction": 0.5, "decayed": 0.5})
    expect("radioactive_decay_remaining", dict(half_life=5730.0, t=60 * 5730.0),
           {"fraction": 8.67361737988e-19, "decayed": 1.0})
    expect("radiometric_age", dict(ratio=1.0, half_life=1.0), {"lambda": C(math.log(2))})
    expect("potassium_argon_age", dict(ratio=0.0055, lam=5e-11), "need 0 < lambda_e < lambda")
    expect("sp_epicentral_distance", dict(dt=10.0, vp=6000.0, vs=3500.0),
           {"distance_km": 84.0, "distance": 84000.0, "tp": 14.0, "ts": 24.0})
    expect("seismic_velocities_from_young", dict(E=7e10, nu=0.25, rho=2700.0), {"Vp_Vs": SQRT3})
    expect("seismic_velocities_from_moduli", dict(K=5e10, mu=3e10, rho=2700.0),
           {"Vp_Vs": SQRT3, "Vs": C(math.sqrt(3e10 / 2700.0))})
    predicate("seafloor_depth_age", dict(t=50.0),
              lambda o: abs(o["depth"] - (2500.0 + o["subsidence"])) < 1e-6, "depth = dr + subsidence")
    predicate("pratt_isostasy", dict(h=3000.0, rho0=2800.0, D=100000.0),
              lambda o: o["rho"] < 2800 and abs(o["drho"] - (2800 - o["rho"])) < 1e-7, "deficit")
    one_degree = C(2 * math.pi * 6371.0 / 360)
    expect("plate_velocity", dict(pole_lat=90.0, pole_lon=0.0, omega=1.0, lat=0.0, lon=0.0),
           {"speed": one_degree, "azimuth": 90.0})
    expect("plate_velocity", dict(pole_lat=90.0, pole_lon=0.0, omega=-1.0, lat=0.0, lon=0.0),
           {"speed": one_degree, "azimuth": 270.0})
    expect("plate_velocity", dict(pole_lat=100.0, pole_lon=0.0, omega=1.0, lat=0.0, lon=0.0),
           "lat2 must be between -90 and 90 degrees")
    expect("plate_velocity", dict(pole_lat=400.0, pole_lon=0.0, omega=1.0, lat=0.0, lon=0.0),
           "pole_lat must be between -360 and 360 degrees")
    expect("plate_velocity", dict(pole_lat=10.0, pole_lon=0.0, omega=0.0, lat=95.0, lon=0.0),
           "lat must be between -90 and 90 degrees")
    predicate("paleolatitude", dict(I_deg=60.0),
              lambda o: 40 < o["paleolatitude"] < 41 and
              o["pole_distance"] == C(90 - math.degrees(math.atan(math.tan(math.radians(60.0)) / 2))),
              "between 40 and 41 degrees")
    expect("paleolatitude", dict(I_deg=0.0), {"paleolatitude": 0.0, "pole_distance": 90.0})
    expect("stream_power", dict(Q=100.0, S=0.002),
           {"Omega": C(((1000.0 * lib.G0) * 100.0) * 0.002)})
    predicate("stokes_settling_velocity", dict(d=1e-4, rho_s=2650.0, rho_f=1000.0, mu=0.001),
              lambda o: o["Re"] < 1, "still below 1")
    expect("stokes_settling_velocity", dict(d=0.001, rho_s=2650.0, rho_f=1000.0, mu=0.001),
           "the grain Reynolds number exceeds 1: Stokes' law does not apply")

    # Distances and magnitudes.
    expect("epicentral_distance", dict(lat1=10.0, lon1=10.0, lat2=10.0, lon2=10.0),
           {"delta": 0.0, "distance_km": 0.0})
    expect("epicentral_distance", dict(lat1=10.0, lon1=10.0, lat2=-10.0, lon2=-170.0),
           {"delta": 180.0, "distance_km": C(((180.0 * 2) * math.pi * 6371.0) / 360)})
    expect("geodesic_distance_azimuth", dict(lat1=60.0, lon1=0.0, lat2=-60.0, lon2=0.0),
           {"azimuth": 180.0, "back_azimuth": 0.0})
    expect("geodesic_distance_azimuth", dict(lat1=10.0, lon1=0.0, lat2=10.01, lon2=0.0),
           {"azimuth": 0.0, "back_azimuth": 180.0})
    expect("geodesic_distance_azimuth", dict(lat1=0.0, lon1=0.0, lat2=0.0, lon2=0.01),
           "two points on the equator are not supported")
    expect("geodesic_distance_azimuth", dict(lat1=10.0, lon1=20.0, lat2=50.0, lon2=20.0),
           {"azimuth": 0.0, "back_azimuth": 180.0})
    expect("geodesic_distance_azimuth", dict(lat1=50.0, lon1=20.0, lat2=10.0, lon2=20.0),
           {"azimuth": 180.0, "back_azimuth": 0.0})
    check("geodesic wraps longitudes",
          solve("geodesic_distance_azimuth", lat1=10.0, lon1=200.0, lat2=20.0, lon2=-150.0)
          == solve("geodesic_distance_azimuth", lat1=10.0, lon1=-160.0, lat2=20.0, lon2=-150.0))
    check("geodesic lat2=1e-9 on the equator fails with a division by zero",
          solve("geodesic_distance_azimuth", lat1=0.0, lon1=0.0, lat2=1e-09, lon2=10.0)
          == {"failed": "ZeroDivisionError"})
    expect("moment_magnitude", dict(M0=1.1e21),
           {"M0_dyne_cm": 1.1e28, "Mw": C(math.log10(1.1e28) / 1.5 - 10.7)})
    expect("moment_magnitude", dict(M0=3.5e17), {"M0_dyne_cm": 3.5e24})
    expect("local_magnitude", dict(A=0.01, r=100000.0), {"ML": 4.0})

    # Sample lists.
    expect("gutenberg_richter_b_value",
           dict(mags=[2.1, 2.4, 2.0, 3.1, 2.6, 2.2, 2.9, 2.3, 2.0, 4.0, 2.5, 2.1], Mc=2.0, dM=0.1),
           {"n": 12.0})
    expect("gutenberg_richter_b_value", dict(mags=[2.0] * 10, Mc=2.0, dM=0.1),
           {"n": 10.0, "mean": 2.0})
    expect("gutenberg_richter_b_value", dict(mags=[2.0] * 10, Mc=2.0, dM=0.0),
           "the mean magnitude must exceed Mc - dM/2")
    predicate("nmo_velocity", dict(x=[0.0, 1000.0], t=[1.0, 1.077]),
              lambda o: o["t0"] == 1.0, "t0 1.0")
    expect("nmo_velocity", dict(x=[-500.0, 500.0], t=[1.0, 1.1]),
           "at least two different offsets are needed")

    # Atmospheric thermodynamics and moisture, keys a to n.
    expect("dry_adiabatic_ascent", dict(T=150.0, dz=6000.0), "the parcel would cool below 100 K")
    expect("geopotential_height", dict(z=0.0), {"phi": 0.0, "Z": 0.0})
    predicate("lifting_condensation_level", dict(p=100000.0, T=303.15, Td=293.15),
              lambda o: o["T_lcl"] < 293.15 and o["p_lcl"] < 100000.0, "below Td and p")
    expect("lifting_condensation_level", dict(p=60000.0, T=290.0, Td=290.0),
           {"p_lcl": 60000.0, "T_lcl": 290.0})
    predicate("heat_index", dict(T=305.15, RH=0.7), lambda o: 313.5 < o["HI"] < 313.6,
              "a little above 313.5 K")
    check("equivalent_potential_temperature overflows near saturation at low pressure",
          solve("equivalent_potential_temperature", p=10000.0, T=320.0, Td=318.5)
          == {"failed": "OverflowError"}, str(solve("equivalent_potential_temperature",
                                                    p=10000.0, T=320.0, Td=318.5)))

    # Dynamics, lithosphere.
    expect("coriolis_parameter", dict(lat=-30.0), {"f": -7.292115e-05})
    expect("coriolis_parameter", dict(lat=0.0), {"f": 0.0})
    expect("dipole_inclination", dict(lat=0.0), {"inclination": 0.0, "F_ratio": 1.0})
    expect("dipole_inclination", dict(lat=90.0),
           "magnetic latitude must be between -89.999 and 89.999 degrees")
    expect("gradient_wind", dict(lat=45.0, R=100000.0, Vg=30.0, flow="anticyclonic"),
           "no regular anticyclonic gradient wind: the geostrophic wind exceeds f R/4")
    expect("gradient_wind", dict(lat=45.0, R=100000.0, Vg=30.0, flow="Cyclonic"),
           "the flow must be cyclonic or anticyclonic")
    expect("gravity_at_latitude", dict(lat=0.0, z=0.0), {"g": 9.780318})
    expect("geotherm_radiogenic", dict(T0=283.15, q0=0.065, k=2.5, A=1e-06, z=0.0),
           {"T": 283.15, "q": 0.065})
    check("elastic constants ignore the sign of Vp",
          solve("elastic_constants_from_velocities", Vp=-6000.0, Vs=3460.0, rho=2700.0)
          == solve("elastic_constants_from_velocities", Vp=6000.0, Vs=3460.0, rho=2700.0))
    expect("darcy_flow", dict(K=0.0001, A=50.0, dh=2.0, L=100.0), {"gradient": 0.02})
    r = solve("darcy_flow", K=0.0001, A=50.0, dh=2.0, L=100.0, n=1.0)["outputs"]
    check("darcy_flow n=1 gives v = q", r["v"] == r["q"], str(r))
    expect("darcy_flow", dict(K=0.0001, A=50.0, dh=2.0, L=100.0, n=1.5),
           "the porosity must be between 0 and 1")
    expect("airy_isostasy", dict(h=3000.0, rho_c=2800.0, rho_m=3300.0), {"root_km": 16.8})
    expect("airy_isostasy", dict(h=3000.0, rho_c=2800.0, rho_m=3300.0, tc=35000.0),
           {"crust_thickness": C((35000.0 + 3000.0) + (3000.0 * 2800.0) / (3300.0 - 2800.0))})


def formula_values():
    check("KAPPA is R_D / C_PD", lib.KAPPA == lib.R_D / lib.C_PD and lib.KAPPA != 2 / 7)
    check("C_PL just above 4219.4", lib.C_PL - 4219.4 != 0.0)
    check("latent_heat(T_TRIPLE)", lib.latent_heat(273.16) == 2500840.0)
    check("sat_vapor_pressure(T_TRIPLE)", lib.sat_vapor_pressure(273.16) == 611.2)
    check("sat_vapor_pressure(273.15) below 611.2", lib.sat_vapor_pressure(273.15) < 611.2)
    check("dewpoint_from_e(E0)", lib.dewpoint_from_e(611.2) == 273.15)
    try:
        lib.sat_mixing_ratio(611.2, 273.16)
        check("sat_mixing_ratio refuses es == p", False)
    except ValueError as exc:
        check("sat_mixing_ratio refuses es == p", str(exc) == lib.SATURATION_MESSAGE)
    lo = (-1) / 2.718281828459045
    check("lambert_w_m1 at the branch point", lib.lambert_w_m1(lo) == -1.0)
    for x in (0.0, -0.0, float("nan"), math.nextafter(lo, -1.0)):
        try:
            lib.lambert_w_m1(x)
            check(f"lambert_w_m1({x}) refused", False)
        except ValueError as exc:
            check(f"lambert_w_m1({x}) refused",
                  str(exc) == "the Lambert W argument is outside [-1/e, 0)")
    for x in (-0.3, -0.25, -0.1, -1e-5, -0.36):
        w = lib.lambert_w_m1(x)
        check(f"lambert_w_m1({x})", w <= -1 and abs(w * math.exp(w) - x) <= 1e-14 * abs(x), str(w))
    try:
        lib.lcl_exact(10000.0, 333.15, 333.15, None)
        check("lcl_exact saturated refusal", False)
    except ValueError as exc:
        check("lcl_exact saturated refusal", str(exc) == lib.SATURATION_MESSAGE)
    # Heat index regression (degrees Fahrenheit).
    hi = lib.heat_index_nws
    check("heat index T 35", hi(35.0, 0.5) == 35.0)
    check("heat index T 75 RH 0.5", abs(hi(75.0, 0.5) - 74.55) < 1e-12, str(hi(75.0, 0.5)))
    check("heat index T 80 RH 0.2", abs(hi(80.0, 0.2) - 78.64) < 1e-12, str(hi(80.0, 0.2)))
    a = ((-10.3) + 1.1 * 80.0) + 4.7 * 0.05
    check("heat index T 80 RH 0.05", hi(80.0, 0.05) == a - ((13.0 - 5.0) / 4.0) * math.sqrt(2 / 17)
          or abs(hi(80.0, 0.05) - (a - 2 * math.sqrt(2 / 17))) < 1e-12)
    # Seawater formulas.
    check("sound speed at 0,0,0", lib.sound_speed_unesco(0.0, 0.0, 0.0) == 1402.388)
    check("pure water density at 0", lib.pure_water_density_smow(0.0) == 999.842594)
    check("potential temperature with pr == p",
          all(lib.potential_temperature_sw(35.0, t, 1000.0, 1000.0) == t for t in (10.0, 25.0, -1.5)))
    t40 = 40 / 1.00024
    check("to_t68 of 40/1.00024", lib.to_t68(t40) == 40.0)
    # UNESCO 1983 check values at S 40, t68 40, p 10000 dbar.
    check("UNESCO sound speed 1731.995 m/s",
          round(lib.sound_speed_unesco(40.0, t40, 10000.0), 3) == 1731.995,
          str(lib.sound_speed_unesco(40.0, t40, 10000.0)))
    check("UNESCO adiabatic gradient 3.255976e-4",
          round(lib.adiabatic_gradient(40.0, t40, 10000.0), 10) == 3.255976e-4,
          str(lib.adiabatic_gradient(40.0, t40, 10000.0)))
    th = lib.potential_temperature_sw(40.0, t40, 10000.0, 0.0) * 1.00024
    check("UNESCO potential temperature 36.89073", round(th, 5) == 36.89073, str(th))
    rho0 = lib.seawater_density_p0(40.0, t40)
    K = lib.secant_bulk_modulus(40.0, t40, 10000.0)
    rho = rho0 / (1 - (10000.0 / 10.0) / K)
    check("UNESCO density sigma 59.82037", abs((rho - 1000.0) - 59.82037) <= 1e-5, str(rho))
    K35 = lib.secant_bulk_modulus(35.0, 25 / 1.00024, 10000.0)
    check("UNESCO secant bulk modulus 27108.94504 (S 35, t68 25, 1000 bar)",
          abs(K35 - 27108.94504) <= 1e-5, str(K35))
    tf = solve("seawater_freezing_point", S=40.0, p=5000000.0)["outputs"]["Tf_C"] * 1.00024
    check("UNESCO freezing point -2.588567", abs(tf - (-2.588567)) <= 1e-6, str(tf))
    # Rounding, closures and sum.
    check("clean 0.1+0.2", C(0.1 + 0.2) == 0.3)
    check("clean 2/3", C(2 / 3) == 0.666666666667)
    check("clean -0.0", math.copysign(1.0, C(-0.0)) == 1.0)
    check("clean 5e-324", C(5e-324) == 5e-324)
    check("clean big int", C(1234567890123456) == 1.23456789012e15)
    check("clean inf", C(float("inf")) == float("inf"))
    check("wrap_degrees", [lib.wrap_degrees(a) for a in (190, -190, 180, 540, -180, 360, 0, -0.0)]
          == [-170.0, 170.0, -180.0, -180.0, -180.0, 0.0, 0.0, 0.0])
    snap = lib.make_snap_zero(10.0)
    check("snap_zero", snap(1e-11) == 0.0 and snap(-2e-11) == -2e-11 and snap(-0.0) == 0.0)
    snap0 = lib.make_snap_zero(0.0)
    check("snap_zero V=0", snap0(1e-312) == 0.0 and snap0(2e-312) == 2e-312)
    check("sum of tenths", lib.rt_sum([0.1] * 10) == 1.0)
    check("sum compensates", lib.rt_sum([1e100, 1.0, -1e100]) == 1.0)
    check("sum overflow", lib.rt_sum([1e308, 1e308, -1e308]) == float("inf"))
    check("sum ints", lib.rt_sum([1, 2, 3]) == 6 and type(lib.rt_sum([])) is int)
    check("sum mixed", lib.rt_sum([1, 2.5]) == 3.5)


def main():
    structured_examples()
    stated_results()
    formula_values()
    for f in FAILURES:
        print("FAIL", f)
    print(f"{COUNT[0] - len(FAILURES)} of {COUNT[0]} checks passed")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
