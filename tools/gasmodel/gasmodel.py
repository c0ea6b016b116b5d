"""Source and dispersion model behind the gas-release reference tables.

A pressure-liquefied gas escapes from its container: vapour through a
damaged valve on top, or liquid through a hole below the liquid level that
flashes into a two-phase jet. The container cools as its liquid boils, so the
pressure and the rate fall over time. A release inside a building reaches the
outside air only through the building's air exchange. Outside, a cloud denser
than air first slumps and spreads sideways under gravity; once the
atmosphere's own turbulence spreads it faster than gravity does, it drifts on
as a passive Gaussian plume. The ground-level concentration is compared with
the gas's 60-minute AEGL values.

Everything here is a pure function of its arguments, so the generator can
cache results and the tests can check each step on its own. The technical
documentation (section "Gas release model") derives the equations and names
the sources of every constant.
"""

import bisect
import functools
import math
from dataclasses import dataclass

R = 8.314462618            # J/(mol K)
P_ATM = 101325.0           # Pa
G = 9.80665                # m/s2
KELVIN = 273.15
LB = 0.45359237            # kg per pound (avoirdupois)
FOOT = 0.3048              # m
INCH = 0.0254              # m
MILE = 1609.344            # m
SQUARE_MILE = MILE * MILE  # m2
AIR_MOLAR_MASS = 0.028964  # kg/mol
VON_KARMAN = 0.4

# Sharp-edged orifice; TNO "Yellow Book" (CPR 14E) recommends 0.62 for a hole
# in a vessel wall, for vapour and for liquid alike.
DISCHARGE_COEFFICIENT = 0.62
SLOW_HOLE_DIAMETER = 1.0 * INCH
RAPID_HOLE_DIAMETER = 12.0 * INCH
# The AEGL values used are 60-minute values: what leaves the container later
# than that is outside the exposure period.
EXPOSURE_SECONDS = 3600.0

# Heat that reaches the cooling container from the air: a film coefficient for
# still air around a cold, frosting wall (an assumed round value; the result
# is insensitive to it within a factor of two, see the documentation).
WALL_HEAT_TRANSFER = 10.0  # W/(m2 K)
FILL_FRACTION = 0.85       # share of the container volume the liquid fills

# Building with 45 % containment: the gas mixes into the room air, which
# the building exchanges with the outside at BUILDING_AIR_CHANGES_PER_HOUR,
# while walls, furnishings and moisture take it up at BUILDING_LOSS_PER_HOUR
# (both measured in a chlorine field trial: Sohn et al., 2019). In the long
# run 3 / (3 + 2.5) = 55 % leaves the building: the 45 % containment.
BUILDING_AIR_CHANGES_PER_HOUR = 3.0
BUILDING_LOSS_PER_HOUR = 2.5

# Ordinals stored in the database (THazardousGasType, THazardousGasSource,
# TDamageType, TGroundRoughnessType, TReleaseLocationType).
CHLORINE, AMMONIA, SULFUR_DIOXIDE = 0, 1, 2
TANK_100LB, TANK_150LB, TON_1, TON_2, TON_3, RAIL_90TON = range(6)
VALVE, HOLE = 0, 1
OPEN_COUNTRY, URBAN_FOREST = 0, 1
OPEN_AREA, BUILDING_45, BUILDING_SCRUBBER = 0, 1, 2
GASEOUS, TWO_PHASE = 0, 1


@dataclass(frozen=True)
class Gas:
    name: str
    molar_mass: float            # kg/mol
    boiling_point: float         # K at 1 atm
    heat_of_vaporization: float  # J/mol at the normal boiling point
    gamma: float                 # Cp/Cv of the vapour near 20 degC
    liquid_density: float        # kg/m3 near 20 degC
    liquid_heat_capacity: float  # J/(kg K) near 20 degC
    aegl_ppm: tuple              # 60-minute AEGL-1, AEGL-2, AEGL-3

    @property
    def latent_heat(self):
        """J/kg."""
        return self.heat_of_vaporization / self.molar_mass


GASES = {
    CHLORINE: Gas("Chlorine", 0.070906, 239.11, 20410.0, 1.34, 1410.0, 940.0, (0.50, 2.0, 20.0)),
    AMMONIA: Gas("Anhydrous Ammonia", 0.017031, 239.82, 23330.0, 1.31, 610.0, 4740.0, (30.0, 160.0, 1100.0)),
    SULFUR_DIOXIDE: Gas("Sulfur Dioxide", 0.064064, 263.13, 24940.0, 1.29, 1380.0, 1360.0, (0.20, 0.75, 27.0)),
}

# The containers the gas page offers for each gas.
CONTAINERS_OF_GAS = {
    CHLORINE: (TANK_100LB, TANK_150LB, TON_1, TON_2, TON_3, RAIL_90TON),
    AMMONIA: (TANK_100LB, TANK_150LB),
    SULFUR_DIOXIDE: (TANK_100LB, TANK_150LB, TON_1, TON_2),
}


@dataclass(frozen=True)
class Container:
    lading_lb: float   # full load of one container
    height_ft: int     # height of the valve (top of the container) above ground


CONTAINERS = {
    TANK_100LB: Container(100.0, 4),
    TANK_150LB: Container(150.0, 5),
    TON_1: Container(2000.0, 3),
    RAIL_90TON: Container(180000.0, 15),
}


def lookup_container(container):
    """Several one-ton cylinders share the row of one cylinder; returns the
    container looked up and the number of cylinders releasing together."""
    if container in (TON_2, TON_3):
        return TON_1, container - 1
    return container, 1


def vapour_pressure(gas, temp_k):
    """Integrated Clausius-Clapeyron from the normal boiling point, Pa."""
    return P_ATM * math.exp(-gas.heat_of_vaporization / R * (1.0 / temp_k - 1.0 / gas.boiling_point))


def choked_pressure_ratio(gamma):
    return ((gamma + 1.0) / 2.0) ** (gamma / (gamma - 1.0))


def orifice_mass_flux(gas, temp_k):
    """Vapour mass flux through an ideal nozzle from the container's vapour
    space at saturation pressure to the atmosphere, kg/(m2 s): choked flow
    when the pressure ratio exceeds the critical one, subsonic otherwise."""
    p0 = vapour_pressure(gas, temp_k)
    if p0 <= P_ATM:
        return 0.0
    g = gas.gamma
    density_term = gas.molar_mass / (R * temp_k)
    if p0 / P_ATM >= choked_pressure_ratio(g):
        return p0 * math.sqrt(g * density_term * (2.0 / (g + 1.0)) ** ((g + 1.0) / (g - 1.0)))
    r = P_ATM / p0
    return p0 * math.sqrt(2.0 * density_term * g / (g - 1.0) * (r ** (2.0 / g) - r ** ((g + 1.0) / g)))


def liquid_mass_flux(gas, temp_k):
    """Saturated liquid through a hole in a thin wall, kg/(m2 s): the liquid
    has no time to flash inside so short a passage, so it leaves at the
    Bernoulli rate driven by the vapour pressure and flashes outside."""
    p0 = vapour_pressure(gas, temp_k)
    if p0 <= P_ATM:
        return 0.0
    return math.sqrt(2.0 * gas.liquid_density * (p0 - P_ATM))


def flash_fraction(gas, temp_k):
    """Share of a liquid at temp_k that turns to vapour when it drops to
    atmospheric pressure (isenthalpic flash, constant heat capacity)."""
    if temp_k <= gas.boiling_point:
        return 0.0
    return 1.0 - math.exp(-gas.liquid_heat_capacity * (temp_k - gas.boiling_point) / gas.latent_heat)


def hole_diameter(damage):
    return RAPID_HOLE_DIAMETER if damage == HOLE else SLOW_HOLE_DIAMETER


def container_wall_area(gas, lading_kg):
    """Outer area of a cylinder four diameters long that holds the lading at
    FILL_FRACTION: area = 4.5 pi D^2 with pi D^3 = volume."""
    volume = lading_kg / gas.liquid_density / FILL_FRACTION
    d = (volume / math.pi) ** (1.0 / 3.0)
    return 4.5 * math.pi * d * d


# --- Release history ---------------------------------------------------------

@dataclass(frozen=True)
class History:
    """Mass that has left a source by each time: piecewise linear between
    the points (times in s, cumulative masses in kg, both rising)."""
    times: tuple
    masses: tuple

    def mass_by(self, t):
        if t <= 0.0:
            return 0.0
        ts = self.times
        if t >= ts[-1]:
            return self.masses[-1]
        i = bisect.bisect_right(ts, t)
        t0, t1 = ts[i - 1], ts[i]
        m0, m1 = self.masses[i - 1], self.masses[i]
        return m0 + (m1 - m0) * (t - t0) / (t1 - t0)

    @property
    def total(self):
        return self.masses[-1]

    def _masses_at(self, queries):
        """mass_by for rising query times, in one sweep."""
        ts, ms, out, i = self.times, self.masses, [], 0
        for q in queries:
            if q <= 0.0:
                out.append(0.0)
                continue
            while i + 1 < len(ts) and ts[i + 1] < q:
                i += 1
            if i + 1 >= len(ts):
                out.append(ms[-1])
            else:
                t0, t1 = ts[i], ts[i + 1]
                out.append(ms[i] + (ms[i + 1] - ms[i]) * (min(q, t1) - t0) / (t1 - t0))
        return out

    def highest_average(self, window):
        """Highest average rate over any interval of the given length, kg/s.
        The best interval starts or ends at a point of the history, so
        trying those is exact for a piecewise-linear mass."""
        ends = self._masses_at([t + window for t in self.times])
        starts = self._masses_at([t - window for t in self.times])
        best = max(max(e - m for e, m in zip(ends, self.masses)),
                   max(m - s for s, m in zip(starts, self.masses)))
        return max(best, 0.0) / window


@functools.lru_cache(maxsize=None)
def container_history(gas_id, container_id, damage, temp_c, count=1):
    """How a container of the gas page empties over the exposure period: a
    damaged valve (slow release) lets vapour out of the vapour space; a hole
    (rapid release) is below the liquid level. Returns the history of
    `count` identical containers and the initial rate of one (kg/s)."""
    lading = CONTAINERS[container_id].lading_lb * LB
    hist, rate = emptying(gas_id, lading, hole_diameter(damage), damage == HOLE, temp_c)
    if count != 1:
        hist = History(hist.times, tuple(m * count for m in hist.masses))
    return hist, rate


def emptying(gas_id, lading_kg, hole_m, below_liquid, temp_c, wall_heat_transfer=WALL_HEAT_TRANSFER):
    """A container of lading_kg liquid at the air's temperature with a hole
    of hole_m diameter. Through a hole in the vapour space vapour leaves;
    the liquid boils to replace it and cools, so the vapour pressure and the
    rate fall. Through a hole below the liquid level liquid leaves at the
    Bernoulli rate; the boiling that refills the growing vapour space cools
    it only a little. Heat from the air slows the cooling. Returns the
    history and the initial rate (kg/s)."""
    gas = GASES[gas_id]
    damage = HOLE if below_liquid else VALVE
    air_k = temp_c + KELVIN
    area = math.pi / 4.0 * hole_m ** 2
    liquid = lading_kg
    ua = wall_heat_transfer * container_wall_area(gas, liquid)
    temp = air_k

    def rate(t_k):
        if damage == HOLE:
            return DISCHARGE_COEFFICIENT * area * liquid_mass_flux(gas, t_k)
        return DISCHARGE_COEFFICIENT * area * orifice_mass_flux(gas, t_k)

    first_rate = rate(temp)
    if first_rate <= 0.0:
        return History((0.0, EXPOSURE_SECONDS), (0.0, 0.0)), 0.0
    lading = liquid
    times, masses = [0.0], [0.0]
    t, out, dt = 0.0, 0.0, min(1.0, 0.001 * lading / first_rate)
    while liquid > 0.0 and t < EXPOSURE_SECONDS - 1e-9:
        m_dot = rate(temp)
        if m_dot <= 0.0 and temp >= air_k:
            break
        if damage == HOLE:
            # vapour that boils off to fill the space the liquid leaves
            vapour_density = vapour_pressure(gas, temp) * gas.molar_mass / (R * temp)
            boil_per_kg = vapour_density / gas.liquid_density
        else:
            boil_per_kg = 1.0
        # steps short enough that the liquid cools by at most half a degree
        # and at most 2 % of the lading leaves in one step
        cooling = m_dot * boil_per_kg * gas.latent_heat / (liquid * gas.liquid_heat_capacity)
        dt = min(dt * 1.25, 10.0, EXPOSURE_SECONDS - t,
                 0.5 / cooling if cooling > 0.0 else 10.0,
                 0.02 * lading / m_dot if m_dot > 0.0 else 10.0)
        lost = min(m_dot * dt, liquid)
        if liquid - lost * (1.0 + boil_per_kg) < 1e-4 * lading:
            lost = liquid  # the last drops: the cooling limit would never end
        boiled = lost * boil_per_kg
        liquid = max(0.0, liquid - (lost + boiled if damage == HOLE else boiled))
        if liquid > 0.0:
            heat_in = ua * (air_k - temp) * dt
            temp = min(air_k, temp + (heat_in - boiled * gas.latent_heat) / (liquid * gas.liquid_heat_capacity))
        t += dt
        out += lost
        times.append(t)
        masses.append(out)
    if times[-1] < EXPOSURE_SECONDS:
        times.append(EXPOSURE_SECONDS)
        masses.append(out)
    return History(tuple(times), tuple(masses)), first_rate


def building_outflow(history, air_changes_per_hour=BUILDING_AIR_CHANGES_PER_HOUR,
                     loss_per_hour=BUILDING_LOSS_PER_HOUR, step_s=5.0):
    """What leaves a building over the exposure period when the source
    releases inside it: the room air is well mixed, so the mass m in it obeys
    dm/dt = source - (lambda + k) m, and lambda m leaves with the air."""
    lam = air_changes_per_hour / 3600.0
    sink = lam + loss_per_hour / 3600.0
    decay = math.exp(-sink * step_s)
    held, out, t = 0.0, 0.0, 0.0
    times, masses = [0.0], [0.0]
    while t < EXPOSURE_SECONDS - 1e-9:
        source = (history.mass_by(t + step_s) - history.mass_by(t)) / step_s
        new_held = held * decay + source / sink * (1.0 - decay)
        # of what left the room air in this step, the share lambda / sink went outside
        out += (source * step_s - (new_held - held)) * lam / sink
        held = new_held
        t += step_s
        times.append(t)
        masses.append(out)
    return History(tuple(times), tuple(masses))


@dataclass(frozen=True)
class Release:
    phase: int               # 0 gaseous, 1 two-phase (liquid that flashes)
    height_ft: int
    duration_min: int        # whole minutes, 1 to 60
    rate_kg_s: float         # initial orifice rate of one container
    seconds: float           # how long the container flows within the hour
    total_kg: float          # released within the exposure period
    sustained_kg_s: float    # highest average over at least one minute
    history: History         # of one container

    @property
    def computed_lb_min(self):
        return self.rate_kg_s * 60.0 / LB

    @property
    def sustained_lb_min(self):
        return self.sustained_kg_s * 60.0 / LB

    @property
    def total_lb(self):
        return self.total_kg / LB


def release(gas_id, container_id, damage, temp_c):
    """Release of one container (container_id must be a looked-up one)."""
    box = CONTAINERS[container_id]
    hist, rate = container_history(gas_id, container_id, damage, temp_c)
    total = hist.total
    # flowing: until the container is empty, or until the rate has fallen to
    # a hundredth of its start (the cold container then only trickles)
    seconds = EXPOSURE_SECONDS if total > 0.0 else 0.0
    for t0, t1, m0, m1 in zip(hist.times, hist.times[1:], hist.masses, hist.masses[1:]):
        if m1 >= total * (1 - 1e-12) or (m1 - m0) / (t1 - t0) < 0.01 * rate:
            seconds = t1
            break
    minutes = max(1, min(60, math.ceil(seconds / 60.0 - 1e-9)))
    phase = TWO_PHASE if damage == HOLE else GASEOUS
    return Release(phase, box.height_ft, minutes, rate, seconds, total, hist.highest_average(60.0), hist)


# --- Dispersion -----------------------------------------------------------

# Briggs (1973) curves for open country and for urban areas, as tabulated by
# Hanna, Briggs and Hosker (1982); x in metres, sigma in metres. Category 4
# (Pasquill D) is used only by the validation of field trials.
def _rural(category, x):
    if category == 1:
        return 0.22 * x / math.sqrt(1 + 1e-4 * x), 0.20 * x
    if category == 3:
        return 0.11 * x / math.sqrt(1 + 1e-4 * x), 0.08 * x / math.sqrt(1 + 2e-4 * x)
    if category == 4:
        return 0.08 * x / math.sqrt(1 + 1e-4 * x), 0.06 * x / math.sqrt(1 + 1.5e-3 * x)
    if category == 6:
        return 0.04 * x / math.sqrt(1 + 1e-4 * x), 0.016 * x / (1 + 3e-4 * x)
    raise ValueError("Unsupported stability category: %r" % category)


def _urban(category, x):
    if category == 1:
        return 0.32 * x / math.sqrt(1 + 4e-4 * x), 0.24 * x * math.sqrt(1 + 1e-3 * x)
    if category == 3:
        return 0.22 * x / math.sqrt(1 + 4e-4 * x), 0.20 * x
    if category == 4:
        return 0.16 * x / math.sqrt(1 + 4e-4 * x), 0.14 * x / math.sqrt(1 + 3e-4 * x)
    if category == 6:
        return 0.11 * x / math.sqrt(1 + 4e-4 * x), 0.08 * x / math.sqrt(1 + 1.5e-3 * x)
    raise ValueError("Unsupported stability category: %r" % category)


def _invert(f, value, hi=1.0):
    """x >= 0 with f(x) = value for a rising f with f(0) = 0."""
    while f(hi) < value:
        hi *= 2.0
    lo = 0.0
    for _ in range(60):
        mid = 0.5 * (lo + hi)
        lo, hi = (mid, hi) if f(mid) < value else (lo, mid)
    return 0.5 * (lo + hi)


class TownSpread:
    """Turbulent spread of a dense cloud over urban roughness.

    While the cloud still slumps under gravity it is a shallow, stably
    stratified layer between the buildings: obstacles slow the decline of
    its hydrostatic head and lengthen its path rather than mixing it
    (Heidorn et al., 1992), and models that treat the roughness as bulk
    vertical mixing can underpredict local concentrations among buildings
    (Fluids 11(2):58, 2026). So it spreads as over open country
    until its gravity spreading ends at x_passive; from there on it is
    passive and follows the urban curves, from the virtual distances at
    which they have the spread the cloud reached."""

    def __init__(self, category, x_passive):
        self.category = category
        self.x_passive = x_passive
        sy, sz = _rural(category, x_passive)
        self._virtual_y = _invert(lambda x: _urban(category, x)[0], sy) - x_passive
        self._virtual_z = _invert(lambda x: _urban(category, x)[1], sz) - x_passive

    def sigmas(self, x):
        if x <= self.x_passive:
            return _rural(self.category, x)
        return _urban(self.category, x + self._virtual_y)[0], _urban(self.category, x + self._virtual_z)[1]


def sigmas(category, roughness, x):
    return (_urban if roughness == URBAN_FOREST else _rural)(category, x)


OPEN_COUNTRY_ROUGHNESS_M = 0.03
URBAN_FOREST_ROUGHNESS_M = 1.0


def surface_roughness(roughness):
    return URBAN_FOREST_ROUGHNESS_M if roughness == URBAN_FOREST else OPEN_COUNTRY_ROUGHNESS_M


def friction_velocity(wind_m_s, roughness):
    """Logarithmic wind profile between the roughness length and 10 m."""
    return VON_KARMAN * wind_m_s / math.log(10.0 / surface_roughness(roughness))


# Speed of a gravity current's front: u_f = FRONT_CONSTANT sqrt(g' h).
FRONT_CONSTANT = 1.0
# Release windows (s) over which the highest average rate is tried: the peak
# at a point comes from whichever part of the release piles up most there.
WINDOWS_S = (1.0, 10.0, 60.0, 300.0, 1200.0, 3600.0)


@dataclass(frozen=True)
class Cloud:
    """One piece of a release: rate_kg_s held for seconds (the highest
    average over that window)."""
    rate_kg_s: float
    seconds: float


class Plume:
    """Ground-level concentrations downwind of a release.

    clouds: the release pieces tried (see WINDOWS_S); the concentration at
    a point is the highest any of them gives. cloud_density is the density
    of the released material when it has reached atmospheric pressure
    (cold vapour with its aerosol for a flashing liquid); above the air's
    density the cloud first spreads sideways under gravity.
    """

    def __init__(self, clouds, height_m, wind_m_s, category, roughness, molar_mass, temp_k,
                 cloud_density=None):
        self.clouds = tuple(c for c in clouds if c.rate_kg_s > 0.0)
        self.height_m = height_m
        self.wind_m_s = wind_m_s
        self.category = category
        self.roughness = roughness
        self.molar_mass = molar_mass
        self.temp_k = temp_k
        air = P_ATM * AIR_MOLAR_MASS / (R * temp_k)
        rho0 = cloud_density if cloud_density is not None else P_ATM * molar_mass / (R * temp_k)
        # buoyancy flux per unit mass rate: g (rho0 - rho_a) / (rho_a rho0)
        self.buoyancy = max(0.0, G * (rho0 - air) / (air * rho0))
        self.cloud_density = rho0
        self.friction_velocity = friction_velocity(wind_m_s, roughness)
        self._ppm = R * temp_k / (molar_mass * P_ATM) * 1e6
        self._spread = [self._gravity_spread(c) for c in self.clouds]
        self._town = [self._urban_handover(s) if self.roughness == URBAN_FOREST and s[2] else None
                      for s in self._spread]

    @classmethod
    def steady(cls, rate_kg_s, seconds, height_m, wind_m_s, category, roughness, molar_mass, temp_k,
               cloud_density=None):
        """A constant rate for a given time."""
        history = History((0.0, seconds), (0.0, rate_kg_s * seconds))
        return cls(clouds_of(history), height_m, wind_m_s, category, roughness, molar_mass, temp_k,
                   cloud_density)

    def ppm_per_kg_m3(self):
        return self._ppm

    def _gravity_spread(self, cloud):
        """Constants of one cloud's gravity-driven spread, as a continuous
        plume (half-width b) and as a puff (radius r); each grows until its
        front is slower than the friction velocity. Also whether the cloud
        is dense at all, and its duration term u t / (2 sqrt 2)."""
        u, us, ce = self.wind_m_s, self.friction_velocity, FRONT_CONSTANT
        q0 = cloud.rate_kg_s / self.cloud_density            # m3/s
        b_source = 0.5 * math.sqrt(q0 / u)
        r_source = (q0 * cloud.seconds / math.pi) ** (1.0 / 3.0)
        flux = self.buoyancy * cloud.rate_kg_s                 # g0' q0, m4/s3
        buoyant_volume = flux * cloud.seconds                  # g0' V0, m4/s2
        b_end = max(b_source, ce * ce * flux / (2.0 * u * us * us))
        r_end = max(r_source, ce * math.sqrt(buoyant_volume / math.pi) / us)
        dense = b_end > b_source and r_end > r_source
        return (cloud.rate_kg_s, u * cloud.seconds / (2.0 * math.sqrt(2.0)), dense,
                b_source ** 1.5, b_end, 1.5 * ce * math.sqrt(flux / 2.0) * u ** -1.5,
                r_source * r_source, r_end, 2.0 * ce * math.sqrt(buoyant_volume / math.pi) / u)

    def _urban_handover(self, spread):
        """A dense cloud in town, with its gravity spreading ending where
        its width sigma_d stops growing: where both the plume's and the
        puff's width have reached the final one (the narrower sets it)."""
        _, _, _, b15, b_end, b_growth, r2, r_end, r_growth = spread
        width = min(0.7978845608 * b_end, 0.7071067812 * r_end)
        x_plume = ((width / 0.7978845608) ** 1.5 - b15) / b_growth
        x_puff = ((width / 0.7071067812) ** 2 - r2) / r_growth
        return TownSpread(self.category, max(x_plume, x_puff, 0.0))

    def is_dense(self, k=0):
        return self._spread[k][2]

    def pieces(self, x):
        """(centreline ppm, crosswind sigma) of each cloud at x metres."""
        if x <= 0.0:
            return []
        base_sy, base_sz = sigmas(self.category, self.roughness, x)
        base_common = self._ppm / (math.pi * base_sz * self.wind_m_s)
        lifted = math.exp(-self.height_m ** 2 / (2 * base_sz * base_sz))
        out = []
        for (rate, travel, dense, b15, b_end, b_growth, r2, r_end, r_growth), town in zip(self._spread, self._town):
            if town is None:
                common, sy2 = base_common, base_sy * base_sy
            else:
                sy, sz = town.sigmas(x)
                common, sy2 = self._ppm / (math.pi * sz * self.wind_m_s), sy * sy
            # Gaussian width of the gravity-spread cloud: the narrower of the
            # plume's (a top hat of width 2b) and the puff's (a disc of radius
            # r) - a piece spreads no wider than either a steady plume of its
            # rate or a puff of its volume would
            b = min(b_end, (b15 + b_growth * x) ** (2.0 / 3.0))
            r = min(r_end, math.sqrt(r2 + r_growth * x))
            sd = min(0.7978845608 * b, 0.7071067812 * r)   # 2b / sqrt(2 pi), r / sqrt(2)
            sye = math.sqrt(sy2 + sd * sd)
            # a dense cloud slumps to the ground whatever its release height
            c = rate * common / sye * math.erf(travel / sye)
            out.append((c if dense else c * lifted, sye))
        return out

    def centreline_ppm(self, x):
        """Highest ground-level concentration on the plume axis at x metres."""
        return max((c for c, _ in self.pieces(x)), default=0.0)

    def half_width(self, x, level_ppm):
        return _half_width(self.pieces(x), level_ppm)


def _half_width(pieces, level_ppm):
    best = 0.0
    for c, sy in pieces:
        if c > level_ppm:
            best = max(best, sy * math.sqrt(2.0 * math.log(c / level_ppm)))
    return best


def clouds_of(history):
    """The release pieces a plume tries: the highest average rate over each
    window of WINDOWS_S within the exposure period."""
    return [Cloud(history.highest_average(w), w) for w in WINDOWS_S]


# Zones end at 25 miles, the farthest distance EPA's offsite consequence
# analysis guidance reports: beyond it wind shifts and terrain decide more
# than a straight-line plume can tell.
MAX_ZONE_M = 25.0 * MILE
GRID_RATIO = 1.1
_GRID = [0.5 * GRID_RATIO ** i for i in range(int(math.log(MAX_ZONE_M / 0.5) / math.log(GRID_RATIO)) + 1)]
_GRID.append(MAX_ZONE_M)
# Every third point: enough to tell which weather reaches farther.
_COARSE_GRID = _GRID[::3] + [MAX_ZONE_M]


def _boundary(conc, level, lo, hi, c_lo, c_hi):
    """Distance between lo and hi where conc falls through level (c_lo and
    c_hi are conc at lo and hi, one above the level, one below): regula
    falsi on log concentration against log distance, where the curve is
    nearly straight, with the Illinois step against stalling."""
    a, b = math.log(lo), math.log(hi)
    fa = math.log(max(c_lo, 1e-300) / level)
    fb = math.log(max(c_hi, 1e-300) / level)
    side = 0
    for _ in range(40):
        m = b - fb * (b - a) / (fb - fa) if fb != fa else 0.5 * (a + b)
        if not a < m < b:
            m = 0.5 * (a + b)
        fm = math.log(max(conc(math.exp(m)), 1e-300) / level)
        if abs(fm) < 1e-9 or b - a < 1e-12:
            return math.exp(m)
        if (fm > 0) == (fa > 0):
            a, fa = m, fm
            if side == -1:
                fb *= 0.5
            side = -1
        else:
            b, fb = m, fm
            if side == 1:
                fa *= 0.5
            side = 1
    return math.exp(0.5 * (a + b))


@dataclass(frozen=True)
class Zone:
    length_m: float
    width_m: float
    area_m2: float


def profile(plume):
    """The pieces of the plume at every point of the distance grid."""
    return [plume.pieces(x) for x in _GRID]


def _crowded(a, b, n, towards_b):
    """n + 1 points from a to b, crowded like a square root towards one end
    (where a zone's half-width vanishes)."""
    if towards_b:
        return [a + (b - a) * (1.0 - (1.0 - k / n) ** 2) for k in range(n + 1)]
    return [a + (b - a) * (k / n) ** 2 for k in range(n + 1)]


def zone(plume, level_ppm, grid_pieces=None, tip_samples=16):
    """The ground area where the concentration reaches level_ppm, up to
    MAX_ZONE_M downwind: its length from the source, its greatest crosswind
    width and its area. Half-widths come from the distance grid, with extra
    points in the grid intervals where the zone begins and ends."""
    grid = grid_pieces if grid_pieces is not None else profile(plume)
    peaks = [max((c for c, _ in p), default=0.0) for p in grid]
    inside = [c >= level_ppm for c in peaks]
    if not any(inside):
        return Zone(0.0, 0.0, 0.0)
    last = max(i for i, v in enumerate(inside) if v)
    first = inside.index(True)
    conc = plume.centreline_ppm
    if last + 1 == len(_GRID):
        end = _GRID[last]
    else:
        end = _boundary(conc, level_ppm, _GRID[last], _GRID[last + 1], peaks[last], peaks[last + 1])
    start = 0.0 if first == 0 else _boundary(conc, level_ppm, _GRID[first - 1], _GRID[first],
                                            peaks[first - 1], peaks[first])
    head = _crowded(start, _GRID[first], tip_samples, False)[:-1]
    points = [(x, plume.half_width(x, level_ppm)) for x in head]
    points += [(_GRID[i], _half_width(grid[i], level_ppm)) for i in range(first, last + 1)]
    if last + 1 < len(_GRID):
        tail = _crowded(_GRID[last], end, tip_samples, True)[1:]
        points += [(x, plume.half_width(x, level_ppm)) for x in tail]
    area = sum((x1 - x0) * (y0 + y1) for (x0, y0), (x1, y1) in zip(points, points[1:]))  # 2 * trapezoids
    return Zone(end, 2.0 * max(y for _, y in points), area)


def zones(plume, levels, grid_pieces=None):
    grid = grid_pieces if grid_pieces is not None else profile(plume)
    return tuple(zone(plume, level, grid_pieces=grid) for level in levels)


# --- Weather ----------------------------------------------------------------

@dataclass(frozen=True)
class Weather:
    temp_c: int
    wind_m_s: float
    humidity_pct: float
    category: int


# The classes every county's footprint is tried in; the worst one is kept.
# Stable (Pasquill F) at 1.5 m/s is the regulatory worst case; F at 2.5 m/s
# is still a clear night, and a stronger wind shortens the gravity spreading
# of a dense cloud; slightly unstable (C) at 3 m/s stands for a mixed, windy
# day.
WEATHER_CLASSES = ((6, 1.5), (6, 2.5), (3, 3.0))
HUMIDITY_PCT = 80.0


def county_temperature(latitude):
    """Air temperature of a warm-season night: falls smoothly with latitude,
    rounded to a whole degree (a step of one degree is the only step)."""
    return int(round(33.75 - 0.35 * abs(latitude)))


def county_weathers(latitude):
    temp = county_temperature(latitude)
    return tuple(Weather(temp, wind, HUMIDITY_PCT, cat) for cat, wind in WEATHER_CLASSES)


def outdoor_history(gas_id, container_id, damage, location, temp_c):
    """What reaches the outside air, from all containers together."""
    looked_up, count = lookup_container(container_id)
    hist, _ = container_history(gas_id, looked_up, damage, temp_c, count)
    if location == BUILDING_SCRUBBER:
        return History((0.0, EXPOSURE_SECONDS), (0.0, 0.0))
    if location == BUILDING_45:
        return building_outflow(hist)
    return hist


def cloud_density(gas_id, damage, location, temp_c):
    """Density of the released material at atmospheric pressure, before it
    mixes with air: a flashing liquid is cold vapour carrying its unflashed
    share as aerosol; vapour through a valve, or gas leaving a building,
    has about the air's temperature."""
    gas = GASES[gas_id]
    if damage == HOLE and location == OPEN_AREA:
        vapour = P_ATM * gas.molar_mass / (R * gas.boiling_point)
        return vapour / max(flash_fraction(gas, temp_c + KELVIN), 1e-3)
    return P_ATM * gas.molar_mass / (R * (temp_c + KELVIN))


@functools.lru_cache(maxsize=None)
def outdoor_clouds(gas_id, container_id, damage, location, temp_c):
    return tuple(clouds_of(outdoor_history(gas_id, container_id, damage, location, temp_c)))


def plume_for(gas_id, container_id, damage, roughness, location, weather):
    gas = GASES[gas_id]
    looked_up, _ = lookup_container(container_id)
    clouds = outdoor_clouds(gas_id, container_id, damage, location, weather.temp_c)
    height = CONTAINERS[looked_up].height_ft * FOOT
    return Plume(clouds, height, weather.wind_m_s, weather.category, roughness, gas.molar_mass,
                 weather.temp_c + KELVIN, cloud_density(gas_id, damage, location, weather.temp_c))


def footprint(gas_id, container_id, damage, roughness, location, weather):
    """Three nested zones (AEGL-1, -2, -3) of one scenario in one weather."""
    plume = plume_for(gas_id, container_id, damage, roughness, location, weather)
    return zones(plume, GASES[gas_id].aegl_ppm)


def worst_footprint(gas_id, container_id, damage, roughness, location, weathers):
    """The weather of `weathers` whose AEGL-2 zone reaches farthest (ties:
    AEGL-1, then AEGL-3), and the three zones in it."""
    gas = GASES[gas_id]
    best = None
    for w in weathers:
        plume = plume_for(gas_id, container_id, damage, roughness, location, w)
        peaks = [plume.centreline_ppm(x) for x in _COARSE_GRID]
        reach = tuple(max((x for x, c in zip(_COARSE_GRID, peaks) if c >= level), default=0.0)
                      for level in (gas.aegl_ppm[1], gas.aegl_ppm[0], gas.aegl_ppm[2]))
        if best is None or reach > best[0]:
            best = (reach, w, plume)
    _, w, plume = best
    found = zones(plume, gas.aegl_ppm)
    if location == BUILDING_45:
        # The building only holds gas back. Its slower, warmer outflow can
        # form a narrower plume than the gravity-spread cloud of the release
        # in the open (the rapid rail-car release), so it is bounded by the
        # open-area release of the share that leaves the building.
        bound = zones(building_bound(plume_for(gas_id, container_id, damage, roughness, OPEN_AREA, w)),
                      gas.aegl_ppm)
        found = tuple(Zone(min(a.length_m, b.length_m), min(a.width_m, b.width_m), min(a.area_m2, b.area_m2))
                      for a, b in zip(found, bound))
    return w, found


def building_bound(open_plume):
    """The open-area plume with only the share of the gas that leaves a
    building in the long run, lambda / (lambda + k)."""
    share = BUILDING_AIR_CHANGES_PER_HOUR / (BUILDING_AIR_CHANGES_PER_HOUR + BUILDING_LOSS_PER_HOUR)
    p = open_plume
    return Plume([Cloud(c.rate_kg_s * share, c.seconds) for c in p.clouds], p.height_m, p.wind_m_s, p.category,
                 p.roughness, p.molar_mass, p.temp_k, p.cloud_density)
