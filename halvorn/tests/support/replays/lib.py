"""Shared pieces of the Halvorn procedure replays: constants, input checks,
output rounding, the two closures and the shared formulas.

Every function computes with CPython ints and floats in the same steps, order
and operand order as the C++ procedure library, so that the doubles agree bit
for bit.  Integer literals are written as ints and float literals as floats:
the kind decides the arithmetic (an int stays exact until a float takes part).

A refusal is a ValueError carrying the user-facing message (a clause without a
final full stop).  The math module's domain errors are ValueErrors too ("math
domain error"), as in the runtime.  ZeroDivisionError and OverflowError are the
runtime's ZeroDivision and Overflow failures.
"""

import math

# ---------------------------------------------------------------------------
# Module constants (each the exact double of its shortest text).

SIGMA = 5.670374419e-08
GRAV_CONST = 6.6743e-11
G0 = 9.80665
OMEGA = 7.292115e-05
E0 = 611.2
T_TRIPLE = 273.16
C_PL = 4219.400000000001
C_PV = 1860.078011865639
R_V = 461.52311572606084
L_V = 2500840.0
C_PD = 1004.6662184201462
YEAR = 31557600.0
MEAN_RADIUS_KM = 6371.0
P_REF = 100000.0
KAPPA = 0.28571428571428564
EPSILON = 0.6219569100577033
MEAN_RADIUS = 6371008.7714
ERFINV_0_9 = 1.1630871536766743
R_D = 287.04749097718457
WIEN_B = 0.002897771955

PI = 3.141592653589793

# ---------------------------------------------------------------------------
# Input checks.


def require(condition, message):
    """Refuse with the message when the condition is false."""
    if not condition:
        raise ValueError(str(message))


def check_finite(values):
    """Refuse the first entry (in insertion order) that is a bool, not an int
    or float, or not finite.  math.isfinite of an int too large for a double
    raises OverflowError, passed up as the runtime's Overflow."""
    for name, value in values.items():
        if isinstance(value, bool):
            raise ValueError(format(name, "") + " must be a finite number")
        if not isinstance(value, (int, float)):
            raise ValueError(format(name, "") + " must be a finite number")
        if not math.isfinite(value):
            raise ValueError(format(name, "") + " must be a finite number")
    return None


def check_temperature(value, lo, hi, name):
    check_finite({"T": value})
    ok = lo <= value and value <= hi
    text = (format(name, "") + " must lie between " + format(lo - 273.15, "g")
            + " and " + format(hi - 273.15, "g") + " \u00b0C")
    require(ok, text)


def check_pressure(value, lo, hi, name):
    check_finite({"p": value})
    ok = lo <= value and value <= hi
    text = (format(name, "") + " must lie between " + format(lo / 100, "g")
            + " and " + format(hi / 100, "g") + " hPa")
    require(ok, text)


def check_latitude(value, limit, name):
    check_finite({"lat": value})
    ok = (-limit) <= value and value <= limit
    text = (format(name, "") + " must be between -" + format(limit, "g")
            + " and " + format(limit, "g") + " degrees")
    require(ok, text)


def check_lat_lon(coordinates):
    for name, value in coordinates.items():
        check_finite({name: value})
        limit = 90 if name.startswith("lat") else 360
        ok = (-limit) <= value and value <= limit
        text = (format(name, "") + " must be between -" + format(limit, "")
                + " and " + format(limit, "") + " degrees")
        require(ok, text)
    return None


# ---------------------------------------------------------------------------
# Output rounding and the two closures.


def clean_number(x):
    """12 significant digits, zero made +0.0, non-finite values unchanged."""
    x = float(x)
    if x == 0.0 or not math.isfinite(x):
        return 0.0 if x == 0.0 else x
    return float(format(x, ".12g")) + 0.0


def wrap_degrees(a):
    return (a + 180.0) % 360.0 - 180.0


def make_snap_zero(V):
    """The closure that turns a component negligible next to V into 0.0."""
    captured = V

    def snap_zero(x):
        a = abs(x)
        m = 1e-300 if captured < 1e-300 else captured
        t = 1e-12 * m
        if a <= t:
            return 0.0
        return x
    return snap_zero


# ---------------------------------------------------------------------------
# The runtime's builtin sum: exact over leading integers, then doubles with
# Neumaier's compensation (CPython 3.11's sum adds floats plainly, so it is
# replayed here).


def _is_int(v):
    return isinstance(v, int)  # bool included


def _is_num(v):
    return isinstance(v, (int, float))


def rt_sum(items):
    items = list(items)
    acc = 0
    i = 0
    while i < len(items) and isinstance(acc, int) and not isinstance(acc, bool) \
            and _is_int(items[i]):
        acc = acc + items[i]
        i += 1
    if i == len(items):
        return acc
    rest = items[i:]
    if _is_num(acc) and all(_is_num(v) for v in rest):
        total = float(acc)
        c = 0.0
        for item in rest:
            x = float(item)
            t = total + x
            if abs(total) >= abs(x):
                c += (total - t) + x
            else:
                c += (x - t) + total
            total = t
        if math.isfinite(c) and c != 0.0:
            return total + c
        return total
    for item in rest:
        acc = acc + item
    return acc


# ---------------------------------------------------------------------------
# Moist thermodynamics.

SATURATION_MESSAGE = "the saturation vapour pressure must be below the total pressure"


def latent_heat(T):
    a = C_PL - C_PV
    b = T - T_TRIPLE
    c = a * b
    return L_V - c


def sat_vapor_pressure(T):
    a = T_TRIPLE / T
    b = C_PL - C_PV
    c = b / R_V
    d = a ** c
    f = E0 * d
    g = L_V / T_TRIPLE
    L = latent_heat(T)
    h = L / T
    k = g - h
    m = k / R_V
    n = math.exp(m)
    return f * n


def dewpoint_from_e(e):
    a = e / E0
    v = math.log(a)
    b = 243.5 * v
    c = 17.67 - v
    d = b / c
    return 273.15 + d


def sat_mixing_ratio(p, T):
    es = sat_vapor_pressure(T)
    require(es < p, SATURATION_MESSAGE)
    a = EPSILON * es
    b = p - es
    return a / b


def theta_e_bolton(p, T, Td, flag):
    r = sat_mixing_ratio(p, Td)
    e = sat_vapor_pressure(Td)
    a1 = Td - 56
    a2 = 1.0 / a1
    a3 = T / Td
    a4 = math.log(a3)
    a5 = a4 / 800.0
    a6 = a2 + a5
    a7 = 1.0 / a6
    T_L = 56 + a7
    pd = p - e if flag else p
    b1 = P_REF / pd
    b2 = b1 ** KAPPA
    b3 = T * b2
    b4 = T / T_L
    b5 = 0.28 * r
    b6 = b4 ** b5
    theta_DL = b3 * b6
    c1 = 0.448 * r
    c2 = 1 + c1
    c3 = r * c2
    c4 = 3036.0 / T_L
    c5 = c4 - 1.78
    c6 = c3 * c5
    c7 = math.exp(c6)
    return theta_DL * c7


# ---------------------------------------------------------------------------
# Lifting condensation level (Romps 2017) with its own lower Lambert W branch.

E_LITERAL = 2.718281828459045


def lambert_w_m1(x):
    lo = (-1) / E_LITERAL
    ok = lo <= x and x < 0
    require(ok, "the Lambert W argument is outside [-1/e, 0)")
    if x <= lo + 1e-300:
        return -1.0
    if x < -0.25:
        s1 = E_LITERAL * x
        s2 = 1 + s1
        s3 = 2 * s2
        s4 = math.sqrt(s3)
        p = -s4
        u1 = -1 + p
        u2 = p * p
        u3 = u2 / 3
        u4 = u1 - u3
        u5 = 11 / 72
        u6 = p ** 3
        u7 = u5 * u6
        w = u4 + u7
    else:
        y1 = -x
        L1 = math.log(y1)
        y2 = -L1
        L2 = math.log(y2)
        y3 = L1 - L2
        y4 = L2 / L1
        w = y3 + y4
    wn = w
    for _ in range(100):
        ew = math.exp(w)
        t1 = w * ew
        f = t1 - x
        t2 = w + 1
        t3 = ew * t2
        t4 = w + 2
        t5 = t4 * f
        t6 = 2 * w
        t7 = t6 + 2
        t8 = t5 / t7
        t9 = t3 - t8
        t10 = f / t9
        wn = w - t10
        d = abs(wn - w)
        tol = 4e-16 * abs(wn)
        if d <= tol:
            return wn
        w = wn
    return wn


def lcl_exact(p, T, Td, exponent):
    r = sat_mixing_ratio(p, Td)
    s = 1 + r
    q = r / s
    d1 = C_PV - C_PD
    d2 = q * d1
    cpm = C_PD + d2
    e1 = R_V - R_D
    e2 = q * e1
    Rm = R_D + e2
    k = cpm / Rm
    f1 = C_PL - C_PV
    f2 = f1 / R_V
    a = k + f2
    g1 = f1 * T_TRIPLE
    g2 = L_V + g1
    g3 = -g2
    g4 = R_V * T
    b = g3 / g4
    c = b / a
    h1 = sat_vapor_pressure(Td)
    h2 = sat_vapor_pressure(T)
    RH = h1 / h2
    j1 = 1 / a if exponent is None else exponent(a)
    j2 = RH ** j1
    j3 = j2 * c
    j4 = math.exp(c)
    x = j3 * j4
    W = lambert_w_m1(x)
    m = c / W
    T_lcl = m * T
    z1 = T_lcl / T
    z2 = z1 ** k
    p_lcl = p * z2
    return (p_lcl, T_lcl)


# ---------------------------------------------------------------------------
# Seawater (EOS-80 and UNESCO 1983).


def check_seawater(S, T, p):
    if S is not None:
        check_finite({"S": S})
        require(0 <= S and S <= 42, "practical salinity must be between 0 and 42")
    if T is not None:
        check_finite({"T": T})
        require(271.15 <= T and T <= 313.15, "temperature must be between -2 and 40 \u00b0C")
    if p is not None:
        check_finite({"p": p})
        require(0 <= p and p <= 100000000.0,
                "sea pressure must be between 0 and 10,000 dbar")
    return None


def to_t68(t):
    return t * 1.00024


def pure_water_density_smow(t):
    t68 = to_t68(t)
    return 999.842594 + (0.06793952 + (-0.00909529 + (1.001685e-4 + (
        -1.120083e-6 + 6.536332e-9 * t68) * t68) * t68) * t68) * t68


def seawater_density_p0(S, t):
    t68 = to_t68(t)
    rho_w = pure_water_density_smow(t)
    A = 0.824493 + (-0.0040899 + (7.6438e-5 + (-8.2467e-7 + 5.3875e-9 * t68)
                                  * t68) * t68) * t68
    B = -0.00572466 + (1.0227e-4 + (-1.6546e-6) * t68) * t68
    return ((rho_w + A * S) + (B * S) * math.sqrt(S)) + (4.8314e-4 * S) * S


def secant_bulk_modulus(S, t, p):
    P = p / 10.0
    t68 = to_t68(t)
    Aw = 3.239908 + (1.43713e-3 + (1.16092e-4 - 5.77905e-7 * t68) * t68) * t68
    Bw = 8.50935e-5 + (-6.12293e-6 + 5.2787e-8 * t68) * t68
    Kw = 19652.21 + (148.4206 + (-2.327105 + (1.360477e-2 - 5.155288e-5 * t68)
                                 * t68) * t68) * t68
    A = Aw + ((2.2838e-3 + (-1.0981e-5 - 1.6078e-6 * t68) * t68)
              + 1.91075e-4 * math.sqrt(S)) * S
    B = Bw + (-9.9348e-7 + (2.0816e-8 + 9.1697e-10 * t68) * t68) * S
    K0 = Kw + ((54.6746 + (-0.603459 + (1.09987e-2 - 6.167e-5 * t68) * t68) * t68)
               + (7.944e-2 + (1.6483e-2 - 5.3009e-4 * t68) * t68) * math.sqrt(S)) * S
    return K0 + (A + B * P) * P


def adiabatic_gradient(S, t, p):
    t68 = to_t68(t)
    g0 = (3.5803e-5 + (8.5258e-6 + (-6.836e-8 + 6.6228e-10 * t68) * t68) * t68) \
        + (1.8932e-6 - 4.2393e-8 * t68) * (S - 35)
    g1 = g0 + ((1.8741e-8 + (-6.7795e-10 + (8.733e-12 - 5.4481e-14 * t68) * t68) * t68)
               + (-1.1351e-10 + 2.7759e-12 * t68) * (S - 35)) * p
    return g1 + ((-4.6206e-13 + (1.8676e-14 - 2.1687e-16 * t68) * t68) * p) * p


def potential_temperature_sw(S, t, p, pr):
    s = math.sqrt(2.0)
    dp = pr - p
    k1 = dp * adiabatic_gradient(S, t, p)
    th1 = to_t68(t) + 0.5 * k1
    q1 = k1
    k2 = dp * adiabatic_gradient(S, th1 / 1.00024, p + 0.5 * dp)
    th2 = th1 + (1 - 1 / s) * (k2 - q1)
    q2 = (2 - s) * k2 + (-2 + 3 / s) * q1
    k3 = dp * adiabatic_gradient(S, th2 / 1.00024, p + 0.5 * dp)
    th3 = th2 + (1 + 1 / s) * (k3 - q2)
    q3 = (2 + s) * k3 + (-2 - 3 / s) * q2
    k4 = dp * adiabatic_gradient(S, th3 / 1.00024, p + dp)
    return (th3 + (k4 - 2 * q3) / 6) / 1.00024


def sound_speed_unesco(S, t, p):
    P = p / 10.0
    t68 = to_t68(t)
    C3 = (-2.3643e-12 * t68 + 3.8504e-10) * t68 - 9.7729e-9
    C2 = (((1.0405e-12 * t68 - 2.5335e-10) * t68 + 2.5974e-8) * t68 - 1.7107e-6) \
        * t68 + 3.126e-5
    C1 = ((((-6.1185e-10 * t68 + 1.3621e-7) * t68 - 8.1788e-6) * t68 + 6.8982e-4)
          * t68) + 0.153563
    C0 = ((((3.1464e-9 * t68 - 1.478e-6) * t68 + 3.342e-4) * t68 - 5.80852e-2) * t68
          + 5.03711) * t68
    Cw = ((((C3 * P + C2) * P + C1) * P) + C0) + 1402.388
    A3 = (-3.389e-13 * t68 + 6.649e-12) * t68 + 1.1e-10
    A2 = ((7.988e-12 * t68 - 1.6002e-10) * t68 + 9.1041e-9) * t68 - 3.9064e-7
    A1 = ((((-2.0122e-10 * t68 + 1.0507e-8) * t68 - 6.4885e-8) * t68 - 1.258e-5)
          * t68) + 9.4742e-5
    A0 = (((-3.21e-8 * t68 + 2.006e-6) * t68 + 7.164e-5) * t68 - 1.262e-2) * t68
    A = ((((A3 * P + A2) * P + A1) * P) + A0) + 1.389
    B = (-1.922e-2 - 4.42e-5 * t68) + (7.3637e-5 + 1.7945e-7 * t68) * P
    D = 1.727e-3 - 7.9836e-6 * P
    return ((Cw + A * S) + (B * S) * math.sqrt(S)) + (D * S) * S


# ---------------------------------------------------------------------------
# Heat index regression (degrees Fahrenheit, humidity as a fraction).


def heat_index_nws(T, RH):
    A = ((-10.3) + (1.1 * T)) + (4.7 * RH)
    if T <= 40:
        HI = T
    elif A < 79:
        HI = A
    else:
        B = (-42.379) + (2.04901523 * T)
        B = B + (1014.333127 * RH)
        B = B - ((22.475541 * T) * RH)
        B = B - ((0.00683783 * T) * T)
        B = B - ((548.1717 * RH) * RH)
        B = B + (((0.122874 * T) * T) * RH)
        B = B + (((8.5282 * T) * RH) * RH)
        B = B - ((((0.0199 * T) * T) * RH) * RH)
        HI = B
    if RH <= 0.13 and 80 <= T and T <= 112:
        r = RH * 100.0
        q = (13.0 - r) / 4.0
        m = abs(T - 95.0)
        n = (17.0 - m) / 17.0
        adj = q * math.sqrt(n)
        HI = HI - adj
    if 0.85 < RH and 80 <= T and T <= 87:
        r = RH * 100.0
        q = 0.02 * (r - 85.0)
        t = 87.0 - T
        adj = q * t
        HI = HI + adj
    return HI
