#!/usr/bin/python3
"""Random valid requests for the Halvorn procedures, as JSON lines
{"key": K, "inputs": {symbol: SI value}} that replay.py and the native
dispatcher both read.

  gen_inputs.py --key K --n N --seed S [--refused F]
  gen_inputs.py --key all --n N --seed S        N requests for each of the 85 keys

Each input is drawn across its whole accepted range: uniformly, or
log-uniformly where the range spans decades, with the bounds themselves (or the
nearest accepted double beside an open bound) drawn now and then, and now and
then from the far ends of the double range where a bound is open-ended.
Optional inputs are left out about half of the time.  A candidate that the
replay refuses is drawn again (up to 200 times); with --refused F a fraction F
of the requests keeps its first candidate even when it is refused, so that
the checks are exercised too.  The same seed gives the same lines.
"""

import argparse
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import registry  # noqa: E402

EDGE = 0.04   # chance of each bound
WIDE = 0.05   # chance of the far ends of an open-ended range
TINY = 5e-324  # the smallest positive double
HUGE = 1.7976931348623157e308


class Draw:
    def __init__(self, rng):
        self.r = rng

    def u(self, lo, hi, lo_open=False, hi_open=False):
        """Uniform on [lo, hi], the bounds drawn now and then."""
        x = self.r.random()
        if x < EDGE:
            return math.nextafter(lo, math.inf) if lo_open else float(lo)
        if x < 2 * EDGE:
            return math.nextafter(hi, -math.inf) if hi_open else float(hi)
        v = lo + (hi - lo) * self.r.random()
        if (lo_open and v <= lo) or (hi_open and v >= hi):
            v = (lo + hi) / 2
        return float(v)

    def lu(self, lo, hi, lo_open=False, hi_open=False, wide=None):
        """Log-uniform on [lo, hi] (both positive); with wide=(wlo, whi) the
        range is now and then widened to the far ends of an open range."""
        if wide is not None and self.r.random() < WIDE:
            lo, hi = wide
        x = self.r.random()
        if x < EDGE:
            return math.nextafter(lo, math.inf) if lo_open else float(lo)
        if x < 2 * EDGE:
            return math.nextafter(hi, -math.inf) if hi_open else float(hi)
        v = math.exp(math.log(lo) + (math.log(hi) - math.log(lo)) * self.r.random())
        return float(min(max(v, lo), hi))

    def signed(self, v):
        return -v if self.r.random() < 0.5 else v

    def lat(self, lo, hi):
        """A latitude with |lat| in [lo, hi], either hemisphere."""
        return self.signed(self.u(lo, hi))

    def maybe(self, inputs, symbol, value_fn, p=0.5):
        if self.r.random() < p:
            inputs[symbol] = value_fn()

    def choice(self, items):
        return self.r.choice(items)


def f_to_k(f):
    return (((f - 32) * 5) / 9) + 273.15


def gen_key(key, d):
    r = d.r
    if key == "potential_temperature":
        return dict(T=d.u(150, 350), p=d.lu(100, 110000))
    if key == "temperature_from_potential_temperature":
        return dict(theta=d.u(150, 600), p=d.lu(100, 110000))
    if key == "virtual_temperature":
        return dict(T=d.u(150, 350), w=d.u(0, 0.06))
    if key == "scale_height":
        return dict(T=d.u(150, 350))
    if key == "standard_atmosphere_pressure":
        return dict(z=d.u(-500, 11000))
    if key == "standard_atmosphere_height":
        return dict(p=d.u(22632.0, 107500.0))
    if key == "pressure_with_lapse_rate":
        return dict(p0=d.lu(1000, 110000), T0=d.u(150, 350), gamma=d.lu(1e-6, 0.0098),
                    z=d.u(0, 20000))
    if key == "saturation_vapor_pressure":
        return dict(T=d.u(228.15, 333.15))
    if key == "saturation_mixing_ratio":
        return dict(p=d.lu(100, 110000), T=d.u(228.15, 333.15))
    if key == "specific_humidity_from_dewpoint":
        return dict(p=d.lu(100, 110000), Td=d.u(228.15, 333.15))
    if key == "relative_humidity_from_dewpoint":
        T = d.u(228.15, 333.15)
        return dict(T=T, Td=d.u(228.15, T))
    if key == "wind_speed_direction":
        def comp():
            x = r.random()
            if x < 0.08:
                return d.choice([0.0, -0.0])
            return d.signed(d.lu(1e-3, 100.0, wide=(TINY, HUGE)))
        return dict(u=comp(), v=comp())
    if key == "wind_components":
        direction = d.choice([0.0, 90.0, 180.0, 270.0, 360.0]) if r.random() < 0.1 else d.u(0, 360)
        speed = 0.0 if r.random() < 0.04 else d.lu(1e-3, 100.0, wide=(TINY, HUGE))
        return dict(speed=speed, direction=direction)
    if key == "wind_chill":
        return dict(T=d.u(200, 283.15), V=d.u(1.34112, 60, lo_open=True, hi_open=True))
    if key == "rossby_wave_speed":
        return dict(U=d.lu(0.01, 100.0, wide=(TINY, HUGE)), lat=d.lat(5, 85),
                    Lx=d.lu(100000.0, 40000000.0))
    if key == "rossby_number":
        return dict(U=d.lu(1e-3, 100.0, wide=(TINY, HUGE)),
                    L=d.lu(1e3, 1e7, wide=(TINY, HUGE)), lat=d.lat(1, 90))
    if key == "wien_peak_wavelength":
        return dict(T=d.lu(1, 100000.0))
    if key == "solar_elevation_angle":
        return dict(lat=d.u(-90.0, 90.0), decl=d.u(-23.5, 23.5), H=d.u(-180, 180))
    if key == "planetary_equilibrium_temperature":
        return dict(S=d.lu(1.0, 1e5, wide=(TINY, HUGE)), albedo=d.u(0, 1, hi_open=True))
    if key in ("sound_speed_seawater", "seawater_density", "seawater_adiabatic_gradient"):
        return dict(S=d.u(0, 42), T=d.u(271.15, 313.15), p=d.u(0, 100000000.0))
    if key == "seawater_potential_temperature":
        inputs = dict(S=d.u(0, 42), T=d.u(271.15, 313.15), p=d.u(0, 100000000.0))
        d.maybe(inputs, "pr", lambda: d.u(0, 100000000.0))
        return inputs
    if key == "seawater_freezing_point":
        inputs = dict(S=d.u(4, 40))
        d.maybe(inputs, "p", lambda: d.u(0, 5000000.0))
        return inputs
    if key == "seawater_density_surface":
        return dict(S=d.u(0, 42), T=d.u(271.15, 313.15))
    if key == "pure_water_density":
        return dict(T=d.u(273.15, 313.15))
    if key == "wave_dispersion":
        return dict(T=d.u(0.5, 60), h=d.lu(1e-3, 11000, wide=(TINY, 11000)))
    if key == "shallow_water_wave":
        inputs = dict(h=d.lu(1e-3, 11000, wide=(TINY, 11000)))
        d.maybe(inputs, "distance", lambda: d.lu(1.0, 2e7, wide=(TINY, HUGE)))
        return inputs
    if key == "ocean_pressure_from_depth":
        return dict(depth=d.u(0, 11000), lat=d.u(-90.0, 90.0))
    if key == "ocean_depth_from_pressure":
        return dict(p=d.u(0, 120000000.0), lat=d.u(-90.0, 90.0))
    if key == "radiometric_age":
        return dict(ratio=d.lu(1e-9, 1000000.0, wide=(TINY, 1000000.0)),
                    half_life=d.lu(1.0, 1e12, wide=(TINY, HUGE)))
    if key == "radiocarbon_age":
        return dict(F=d.lu(1e-05, 1.0))
    if key == "radioactive_decay_remaining":
        h = d.lu(1e-3, 1e12, wide=(TINY, HUGE))
        t = d.u(0, 60 * h) if r.random() < 0.5 else h * d.lu(1e-12, 60.0)
        return dict(half_life=h, t=min(t, 60 * h))
    if key == "potassium_argon_age":
        inputs = dict(ratio=d.lu(1e-9, 100))
        lam = d.lu(1e-12, 1e-06)
        mode = r.random()
        if mode < 0.4:
            inputs["lam"] = lam
            inputs["lam_e"] = lam * d.lu(1e-3, 1.0, hi_open=True)
        elif mode < 0.6:
            inputs["lam"] = d.lu(5.81e-11, 1e-06, lo_open=True)
        elif mode < 0.8:
            inputs["lam_e"] = d.lu(1e-13, 5.543e-10, hi_open=True)
        return inputs
    if key == "sp_epicentral_distance":
        vp = d.lu(100.0, 20000.0)
        return dict(dt=d.lu(0.01, 1000.0, wide=(TINY, HUGE)), vp=vp,
                    vs=d.u(vp * 0.05, vp, hi_open=True))
    if key == "seismic_velocities_from_young":
        return dict(E=d.lu(1e6, 1e12, wide=(TINY, HUGE)), nu=d.u(-1, 0.5, True, True),
                    rho=d.lu(100.0, 20000.0))
    if key == "seismic_velocities_from_moduli":
        return dict(K=d.lu(1e6, 1e12, wide=(TINY, HUGE)), mu=d.lu(1e6, 1e12),
                    rho=d.lu(100.0, 20000.0))
    if key == "seafloor_depth_age":
        inputs = dict(t=d.lu(1e-6, 200, wide=(TINY, 200)))
        Tw = d.u(250.0, 400.0)
        rho_w = d.u(900.0, 1100.0)
        extras = dict(dr=lambda: d.u(0, 6000), Tm=lambda: d.u(Tw + 1, 2500.0),
                      Tw=lambda: Tw, alpha=lambda: d.lu(1e-6, 1e-4), kappa=lambda: d.lu(1e-8, 1e-5),
                      rho_m=lambda: d.u(max(rho_w, 1000.0) + 1, 4000.0), rho_w=lambda: rho_w)
        for sym, fn in extras.items():
            d.maybe(inputs, sym, fn, p=0.3)
        return inputs
    if key == "pratt_isostasy":
        return dict(h=d.lu(1e-3, 9000.0), rho0=d.u(1000.0, 3500.0), D=d.lu(1e3, 3e5))
    if key == "plate_velocity":
        return dict(pole_lat=d.u(-90, 90), pole_lon=d.u(-360, 360),
                    omega=d.signed(d.lu(1e-3, 10)), lat=d.u(-90, 90), lon=d.u(-360, 360))
    if key == "paleolatitude":
        return dict(I_deg=d.u(-89.999, 89.999))
    if key == "stream_power":
        inputs = dict(Q=d.lu(1e-3, 1e5, wide=(TINY, HUGE)), S=d.lu(1e-6, 1.0))
        d.maybe(inputs, "w", lambda: d.lu(0.1, 1000.0, wide=(TINY, HUGE)))
        d.maybe(inputs, "rho", lambda: d.u(900.0, 1100.0))
        return inputs
    if key == "stokes_settling_velocity":
        rho_f = d.u(800.0, 1300.0)
        return dict(d=d.lu(1e-7, 0.001), rho_s=d.u(rho_f, 8000.0, lo_open=True), rho_f=rho_f,
                    mu=d.lu(1e-4, 1.0))
    if key == "temperature_from_potential_temperature":
        return dict(theta=d.u(150, 600), p=d.lu(100, 110000))
    # keys a to n
    if key in ("epicentral_distance", "geodesic_distance_azimuth"):
        if key == "geodesic_distance_azimuth" and r.random() < 0.5:
            lat1, lon1 = d.u(-89.0, 89.0), d.u(-360, 360)
            return dict(lat1=lat1, lon1=lon1, lat2=max(-90.0, min(90.0, lat1 + d.u(-60, 60))),
                        lon2=lon1 + d.u(-90, 90))
        return dict(lat1=d.u(-90, 90), lon1=d.u(-360, 360), lat2=d.u(-90, 90), lon2=d.u(-360, 360))
    if key == "moment_magnitude":
        return dict(M0=d.lu(1000000.0, 1e25))
    if key == "local_magnitude":
        return dict(A=d.lu(1e-9, 1.0, wide=(TINY, HUGE)), r=d.u(10000.0, 600000.0))
    if key == "nmo_velocity":
        n = r.randint(2, 12)
        V = d.lu(1000.0, 6000.0)
        t0 = d.u(0.2, 4.0)
        x = sorted(round(d.u(0, 5000.0), r.choice([0, 1, 3])) for _ in range(n))
        if len(set(v * v for v in x)) < 2:
            x[-1] = x[0] + 100.0
        t = [round(math.sqrt(t0 * t0 + (xi / V) ** 2) + r.gauss(0, 0.001), r.choice([3, 4, 6]))
             for xi in x]
        return dict(x=x, t=t)
    if key == "isochron_age":
        n = r.randint(3, 10)
        slope = d.lu(1e-5, 0.5)
        y0 = d.u(0.70, 0.72)
        x = [d.u(0.05, 5.0) for _ in range(n)]
        y = [round(y0 + slope * xi + r.gauss(0, 1e-5), 5) for xi in x]
        inputs = dict(x=x, y=y)
        d.maybe(inputs, "lam", lambda: d.lu(1e-12, 0.001))
        return inputs
    if key == "gutenberg_richter_b_value":
        n = r.randint(10, 60)
        Mc = round(d.u(0.0, 4.0), 1)
        b = d.u(0.5, 1.5)
        digits = r.choice([1, 2, None])
        mags = []
        for _ in range(n):
            m = Mc + r.expovariate(b * math.log(10))
            mags.append(round(m, digits) if digits else m)
        if r.random() < 0.3:
            mags += [Mc - d.u(0.1, 1.0) for _ in range(r.randint(1, 5))]
            r.shuffle(mags)
        inputs = dict(mags=mags, Mc=Mc)
        d.maybe(inputs, "dM", lambda: d.choice([0.0, 0.1, 0.05, d.u(0, 0.5)]))
        return inputs
    if key == "moist_static_energy":
        return dict(z=d.u(-500, 30000), T=d.u(150, 350), q=d.u(0, 0.06))
    if key == "moist_air_density":
        return dict(p=d.lu(100, 110000), T=d.u(150, 350), w=d.u(0, 0.06))
    if key == "moist_adiabatic_lapse_rate":
        return dict(T=d.u(233.15, 323.15), p=d.lu(10000, 110000))
    if key in ("lifting_condensation_level", "equivalent_potential_temperature"):
        T = d.u(228.15, 333.15)
        return dict(p=d.lu(10000, 110000), T=T, Td=d.u(228.15, T))
    if key == "isothermal_pressure":
        return dict(p0=d.lu(1000, 110000), T=d.u(150, 350), z=d.u(0, 50000))
    if key == "hypsometric_thickness":
        p1 = d.lu(100, 110000)
        return dict(p1=p1, p2=d.lu(100, p1, hi_open=True), Tv=d.u(150, 350))
    if key == "geopotential_height":
        return dict(z=d.u(-1000, 200000))
    if key == "dry_adiabatic_ascent":
        return dict(T=d.u(150, 350), dz=d.u(0, 20000, lo_open=True))
    if key == "mixing_ratio":
        p = d.lu(100, 110000)
        return dict(e=d.lu(1e-3, p, hi_open=True, wide=(TINY, p)), p=p)
    if key == "dewpoint_from_vapor_pressure":
        return dict(e=d.lu(10, 20000))
    if key == "dewpoint_from_relative_humidity":
        return dict(T=d.u(228.15, 333.15), RH=d.u(0.01, 1.0))
    if key == "heat_index":
        return dict(T=d.u(f_to_k(80), f_to_k(130)), RH=d.u(0, 1))
    if key == "coriolis_parameter":
        return dict(lat=d.u(-90.0, 90.0))
    if key == "inertial_period":
        return dict(lat=d.lat(0.5, 90.0))
    if key == "geostrophic_wind":
        return dict(lat=d.lat(5, 85), dz=d.signed(d.lu(1e-3, 1000.0, wide=(TINY, HUGE))),
                    dn=d.lu(1e3, 1e7, wide=(TINY, HUGE)))
    if key == "gradient_wind":
        lat = d.lat(5, 85)
        R = d.lu(1e4, 1e7)
        flow = d.choice(["cyclonic", "anticyclonic"])
        if flow == "anticyclonic":
            f = abs(2 * 7.292115e-05 * math.sin(math.radians(lat)))
            Vg = d.u(0, f * R / 4, lo_open=True)
        else:
            Vg = d.lu(0.1, 100.0)
        return dict(lat=lat, R=R, Vg=Vg, flow=flow)
    if key == "ekman_transport":
        inputs = dict(tau=d.lu(1e-4, 10.0, wide=(TINY, HUGE)), lat=d.lat(5, 89))
        d.maybe(inputs, "rho", lambda: d.u(900, 1100))
        return inputs
    if key == "ekman_depth":
        return dict(Az=d.lu(1e-05, 10), lat=d.lat(5, 89))
    if key == "brunt_vaisala_frequency":
        return dict(theta=d.u(200, 600), dtheta_dz=d.lu(1e-6, 0.1, wide=(TINY, 0.1)))
    if key == "dipole_inclination":
        return dict(lat=d.u(-89.999, 89.999))
    if key == "blackbody_flux":
        inputs = dict(T=d.lu(1, 100000.0))
        d.maybe(inputs, "eps", lambda: d.u(0, 1, lo_open=True))
        return inputs
    if key == "greenhouse_single_layer":
        return dict(S=d.lu(1.0, 1e5, wide=(TINY, HUGE)), albedo=d.u(0, 1, hi_open=True),
                    eps=d.u(0, 1, lo_open=True))
    if key == "greenhouse_n_layers":
        return dict(S=d.lu(1.0, 1e5, wide=(TINY, HUGE)), albedo=d.u(0, 1, hi_open=True),
                    N=d.choice([1, 100, r.randint(1, 100), r.randint(1, 10)]))
    if key == "daily_mean_insolation":
        return dict(lat=d.u(-89.9, 89.9), decl=d.u(-23.5, 23.5), S0=d.lu(1.0, 1e5))
    if key == "co2_radiative_forcing":
        inputs = dict(C=d.lu(1, 100000.0), C0=d.lu(1, 100000.0))
        d.maybe(inputs, "lam", lambda: d.lu(0.01, 10.0, wide=(TINY, HUGE)))
        return inputs
    if key == "energy_balance_response":
        return dict(F=d.signed(d.lu(1e-3, 20.0)), lam=d.lu(0.01, 10.0), C=d.lu(1e6, 1e10),
                    t=d.u(0, 100000.0) if r.random() < 0.3 else d.lu(1e-6, 100000.0))
    if key == "half_space_heat_flow":
        inputs = dict(t=d.lu(1e-6, 200, wide=(TINY, 200)))
        d.maybe(inputs, "dT", lambda: d.u(100.0, 3000.0), p=0.3)
        d.maybe(inputs, "k", lambda: d.lu(0.5, 10.0), p=0.3)
        d.maybe(inputs, "kappa", lambda: d.lu(1e-8, 1e-5), p=0.3)
        return inputs
    if key == "gravity_at_latitude":
        inputs = dict(lat=d.u(-90.0, 90.0))
        d.maybe(inputs, "z", lambda: d.u(-11000, 100000))
        return inputs
    if key == "geotherm_radiogenic":
        return dict(T0=d.u(200.0, 400.0), q0=d.lu(1e-3, 1.0), k=d.lu(0.1, 10.0),
                    A=0.0 if r.random() < 0.05 else d.lu(1e-8, 1e-4), z=d.u(0, 200000.0))
    if key == "elastic_constants_from_velocities":
        Vs = d.lu(100.0, 8000.0)
        Vp = Vs * d.u(math.sqrt(4 / 3) * 1.0000001, 3.0, lo_open=True)
        return dict(Vp=d.signed(Vp) if r.random() < 0.1 else Vp, Vs=Vs, rho=d.lu(1000.0, 20000.0))
    if key == "darcy_flow":
        inputs = dict(K=d.lu(1e-12, 1.0), A=d.lu(1e-2, 1e4), dh=d.lu(1e-3, 100.0), L=d.lu(0.1, 1e4))
        d.maybe(inputs, "n", lambda: d.u(0, 1, lo_open=True))
        return inputs
    if key == "buried_sphere_anomaly":
        z = d.lu(1.0, 1000000.0)
        return dict(drho=d.signed(d.lu(1e-3, 10000)), R=d.u(0, z, lo_open=True, hi_open=True), z=z)
    if key == "bouguer_slab":
        return dict(drho=d.signed(d.lu(1e-3, 5000)), h=d.lu(1e-3, 50000))
    if key == "airy_isostasy":
        rho_c = d.u(1000.0, 3200.0)
        inputs = dict(h=d.lu(1e-3, 9000.0), rho_c=rho_c, rho_m=d.u(rho_c, 4000.0, lo_open=True))
        d.maybe(inputs, "tc", lambda: d.lu(1e3, 7e4))
        return inputs
    raise KeyError(key)


def generate(key, n, seed, refused_share=0.0):
    rng = random.Random(f"{seed}:{key}")
    d = Draw(rng)
    lines = []
    for _ in range(n):
        keep_first = rng.random() < refused_share
        inputs = gen_key(key, d)
        tries = 1
        while not keep_first and tries < 200 and "refused" in registry.run(key, inputs):
            inputs = gen_key(key, d)
            tries += 1
        lines.append({"key": key, "inputs": inputs})
    return lines


def main(argv):
    ap = argparse.ArgumentParser(description="Random valid requests for the Halvorn procedures")
    ap.add_argument("--key", required=True, help="a capability key, or all")
    ap.add_argument("--n", type=int, default=100)
    ap.add_argument("--seed", default="0")
    ap.add_argument("--refused", type=float, default=0.0,
                    help="share of requests kept even when the replay refuses them")
    args = ap.parse_args(argv[1:])
    keys = sorted(registry.TABLE) if args.key == "all" else [args.key]
    for key in keys:
        if key not in registry.TABLE:
            print(f"unknown key: {key}", file=sys.stderr)
            return 2
        for req in generate(key, args.n, args.seed, args.refused):
            sys.stdout.write(json.dumps(req, separators=(",", ":")) + "\n")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except BrokenPipeError:
        sys.exit(0)
