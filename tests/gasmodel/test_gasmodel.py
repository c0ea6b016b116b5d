"""Unit tests of the gas-release model and its table generator."""

import csv
import math
import os
import subprocess
import sys
import tempfile
import unittest

import gasmodel as gm
import generate
import validation

GENERATOR = os.path.join(os.path.dirname(gm.__file__), "generate.py")


def reaches_farther(a, b):
    """a reaches at least as far as b: strictly, or both cut at 25 miles, or
    neither reaching the level at all."""
    return a > b or (a == b and (a >= gm.MAX_ZONE_M or a == 0.0))


class VapourPressureTest(unittest.TestCase):
    def test_matches_tabulated_values_at_20C(self):
        # Handbook saturation pressures at 20 degC (bar): the
        # Clausius-Clapeyron fit stays within 2 %.
        for gas, bar in ((gm.CHLORINE, 6.78), (gm.AMMONIA, 8.57), (gm.SULFUR_DIOXIDE, 3.30)):
            with self.subTest(gas=gas):
                p = gm.vapour_pressure(gm.GASES[gas], 293.15) / 1e5
                self.assertAlmostEqual(p / bar, 1.0, delta=0.02)

    def test_normal_boiling_point_gives_one_atmosphere(self):
        for gas in gm.GASES.values():
            self.assertAlmostEqual(gm.vapour_pressure(gas, gas.boiling_point), gm.P_ATM, places=6)


class DischargeTest(unittest.TestCase):
    def test_no_flow_at_or_below_the_boiling_point(self):
        so2 = gm.GASES[gm.SULFUR_DIOXIDE]
        for flux in (gm.orifice_mass_flux, gm.liquid_mass_flux):
            with self.subTest(flux=flux.__name__):
                self.assertEqual(flux(so2, so2.boiling_point), 0.0)
                self.assertEqual(flux(so2, so2.boiling_point - 5), 0.0)
        self.assertEqual(gm.flash_fraction(so2, so2.boiling_point - 5), 0.0)

    def test_flux_rises_smoothly_through_the_choking_point(self):
        # Sulfur dioxide goes from subsonic to choked flow inside the
        # tabulated temperatures; a wrong branch shows as a jump or a dip.
        so2 = gm.GASES[gm.SULFUR_DIOXIDE]
        critical = gm.choked_pressure_ratio(so2.gamma)
        lo, hi = so2.boiling_point, so2.boiling_point + 60.0
        for _ in range(60):
            mid = 0.5 * (lo + hi)
            lo, hi = (mid, hi) if gm.vapour_pressure(so2, mid) / gm.P_ATM < critical else (lo, mid)
        self.assertGreater(hi, 268.15)   # inside the tabulated -5 .. 40 degC
        self.assertLess(hi, 313.15)
        below, above = gm.orifice_mass_flux(so2, lo - 1e-6), gm.orifice_mass_flux(so2, hi + 1e-6)
        self.assertAlmostEqual(above / below, 1.0, delta=1e-5)
        fluxes = [gm.orifice_mass_flux(so2, 268.15 + k) for k in range(46)]
        for a, b in zip(fluxes, fluxes[1:]):
            self.assertGreater(b, a)

    def test_choked_flux_of_chlorine_at_20C(self):
        # G = P0 sqrt(gamma M/(R T) (2/(gamma+1))^((gamma+1)/(gamma-1))), worked in the technical documentation
        self.assertAlmostEqual(gm.orifice_mass_flux(gm.GASES[gm.CHLORINE], 293.15), 2445.6, delta=1.0)

    def test_a_liquid_hole_lets_out_far_more_than_a_vapour_hole(self):
        # Liquid is some 70 to 500 times denser than the vapour above it; the
        # mass flux through the same hole is an order of magnitude larger.
        for gas in gm.GASES.values():
            with self.subTest(gas=gas.name):
                self.assertGreater(gm.liquid_mass_flux(gas, 293.15), 8 * gm.orifice_mass_flux(gas, 293.15))


class ReleaseTest(unittest.TestCase):
    def test_release_attributes(self):
        cases = [
            # gas, container, damage, temp, duration (min), phase, share of the lading released (lo, hi)
            (gm.CHLORINE, gm.RAIL_90TON, gm.VALVE, 20, 60, gm.GASEOUS, (0.005, 0.05)),
            (gm.CHLORINE, gm.TANK_100LB, gm.HOLE, 20, 1, gm.TWO_PHASE, (0.97, 1.0)),
            (gm.CHLORINE, gm.TON_1, gm.VALVE, 20, 60, gm.GASEOUS, (0.1, 0.3)),
            (gm.CHLORINE, gm.RAIL_90TON, gm.HOLE, 20, 1, gm.TWO_PHASE, (0.97, 1.0)),
            (gm.SULFUR_DIOXIDE, gm.TON_1, gm.HOLE, 0, 1, gm.TWO_PHASE, (0.97, 1.0)),
        ]
        for gas, box, damage, temp, minutes, phase, (lo, hi) in cases:
            with self.subTest(gas=gas, box=box, damage=damage, temp=temp):
                r = gm.release(gas, box, damage, temp)
                lading = gm.CONTAINERS[box].lading_lb
                self.assertEqual(r.phase, phase)
                self.assertEqual(r.duration_min, minutes)
                self.assertLessEqual(r.seconds, gm.EXPOSURE_SECONDS)
                self.assertGreaterEqual(r.total_lb / lading, lo)
                self.assertLessEqual(r.total_lb / lading, hi)
                # the sustained rate never exceeds the orifice rate, nor the whole
                # release spread over one minute
                self.assertLessEqual(r.sustained_lb_min, r.computed_lb_min * (1 + 1e-12))
                self.assertLessEqual(r.sustained_lb_min, r.total_lb * (1 + 1e-12))

    def test_the_cooling_container_releases_what_its_heat_can_boil(self):
        # With no heat from outside, vapour leaves only as long as the liquid's
        # own heat boils it: at most m (1 - exp(-c (T - Tb) / L)) before the
        # vapour pressure has fallen to one atmosphere.
        for gas_id in gm.GASES:
            gas = gm.GASES[gas_id]
            with self.subTest(gas=gas.name):
                lading = 907.18
                hist, first = gm.emptying(gas_id, lading, gm.INCH, False, 20, wall_heat_transfer=0.0)
                bound = lading * (1 - math.exp(-gas.liquid_heat_capacity * (20 + gm.KELVIN - gas.boiling_point)
                                               / gas.latent_heat))
                self.assertLessEqual(hist.total, bound * (1 + 1e-9))
                self.assertGreater(hist.total, 0.9 * bound)
                last_minute = (hist.total - hist.mass_by(gm.EXPOSURE_SECONDS - 60)) / 60
                self.assertLess(last_minute, 0.01 * first)

    def test_heat_from_the_air_keeps_a_cold_container_leaking(self):
        cold, _ = gm.emptying(gm.CHLORINE, 907.18, gm.INCH, False, 20, wall_heat_transfer=0.0)
        warmed, _ = gm.emptying(gm.CHLORINE, 907.18, gm.INCH, False, 20)
        self.assertGreater(warmed.total, cold.total)

    def test_several_cylinders_are_looked_up_as_one(self):
        self.assertEqual(gm.lookup_container(gm.TON_2), (gm.TON_1, 2))
        self.assertEqual(gm.lookup_container(gm.TON_3), (gm.TON_1, 3))
        self.assertEqual(gm.lookup_container(gm.RAIL_90TON), (gm.RAIL_90TON, 1))


class HistoryTest(unittest.TestCase):
    def test_highest_average_over_a_window(self):
        # nothing for 100 s, 2 kg/s for 50 s, then nothing until 400 s
        h = gm.History((0.0, 100.0, 150.0, 400.0), (0.0, 0.0, 100.0, 100.0))
        for window, rate in ((10.0, 2.0), (50.0, 2.0), (100.0, 1.0), (200.0, 0.5), (3600.0, 100.0 / 3600)):
            with self.subTest(window=window):
                self.assertAlmostEqual(h.highest_average(window), rate, places=9)

    def test_building_holds_up_and_lets_out_its_share(self):
        # 1000 kg released at once inside: little leaves in the first minute,
        # and the building lets out lambda / (lambda + k) of it over time.
        burst = gm.History((0.0, 1.0, gm.EXPOSURE_SECONDS), (0.0, 1000.0, 1000.0))
        out = gm.building_outflow(burst)
        lam, k = gm.BUILDING_AIR_CHANGES_PER_HOUR, gm.BUILDING_LOSS_PER_HOUR
        self.assertAlmostEqual(out.total / (1000.0 * lam / (lam + k) * (1 - math.exp(-(lam + k)))), 1.0, delta=0.01)
        self.assertAlmostEqual(lam / (lam + k), 1 - 0.45, delta=0.01)
        self.assertLess(out.mass_by(60.0), 0.06 * 1000.0)
        self.assertLess(out.highest_average(60.0), 0.1 * burst.highest_average(60.0))


class ZoneTest(unittest.TestCase):
    def plume(self, **kw):
        args = dict(rate_kg_s=1.0, seconds=3600.0, height_m=1.0, wind_m_s=1.5, category=6,
                    roughness=gm.OPEN_COUNTRY, molar_mass=0.070906, temp_k=293.15)
        args.update(kw)
        return gm.Plume.steady(**args)

    def test_zone_ends_where_the_concentration_falls_to_the_level(self):
        p = self.plume()
        z = gm.zone(p, 20.0)
        self.assertAlmostEqual(p.centreline_ppm(z.length_m) / 20.0, 1.0, places=6)
        self.assertLess(p.centreline_ppm(z.length_m * 1.001), 20.0)

    def test_zone_area_of_an_ellipse_like_isopleth(self):
        # The area must agree with an independent fine integration of 2*y(x).
        for level in (2.0, 20.0):
            with self.subTest(level=level):
                p = self.plume()
                z = gm.zone(p, level)
                n = 20000
                xs = [z.length_m * k / n for k in range(1, n + 1)]
                fine = sum(2 * p.half_width(x, level) for x in xs) * z.length_m / n
                self.assertAlmostEqual(z.area_m2 / fine, 1.0, delta=0.005)

    def test_no_zone_when_the_level_is_never_reached(self):
        self.assertEqual(gm.zone(self.plume(rate_kg_s=1e-9), 20.0), gm.Zone(0.0, 0.0, 0.0))

    def test_zone_is_cut_at_25_miles(self):
        z = gm.zone(self.plume(rate_kg_s=500.0), 0.5)
        self.assertEqual(z.length_m, gm.MAX_ZONE_M)
        self.assertGreater(z.area_m2, 0.0)

    def test_a_short_release_reaches_less_far_than_a_steady_one(self):
        steady = gm.zone(self.plume(), 20.0).length_m
        puff = gm.zone(self.plume(seconds=10.0), 20.0).length_m
        self.assertGreater(puff, 0.0)
        self.assertLess(puff, steady)

    def test_a_dense_cloud_spreads_sideways_and_reaches_less_far(self):
        # The same chlorine release as a cloud of the air's density (passive)
        # and as itself: gravity widens the dense cloud, so its zone is
        # shorter and wider.
        air = gm.P_ATM * gm.AIR_MOLAR_MASS / (gm.R * 293.15)
        passive = self.plume(cloud_density=air)
        dense = self.plume()
        self.assertFalse(passive.is_dense())
        self.assertTrue(dense.is_dense())
        zp, zd = gm.zone(passive, 20.0), gm.zone(dense, 20.0)
        self.assertLess(zd.length_m, zp.length_m)
        self.assertGreater(zd.width_m, zp.width_m)

    def test_which_clouds_are_dense(self):
        cases = [
            # gas, damage, location, dense
            (gm.CHLORINE, gm.VALVE, gm.OPEN_AREA, True),
            (gm.SULFUR_DIOXIDE, gm.VALVE, gm.OPEN_AREA, True),
            (gm.AMMONIA, gm.VALVE, gm.OPEN_AREA, False),    # warm ammonia vapour is lighter than air
            (gm.AMMONIA, gm.HOLE, gm.OPEN_AREA, True),      # flashing ammonia: cold vapour and aerosol
            (gm.AMMONIA, gm.HOLE, gm.BUILDING_45, False),   # has warmed up inside the building
        ]
        for gas, damage, location, dense in cases:
            with self.subTest(gas=gas, damage=damage, location=location):
                p = gm.plume_for(gas, gm.TANK_150LB, damage, gm.OPEN_COUNTRY, location,
                                 gm.Weather(20, 1.5, 80.0, 6))
                self.assertEqual(p.is_dense(len(p.clouds) - 1), dense)

    def test_a_dense_cloud_in_town_turns_to_the_urban_curves_without_a_jump(self):
        # Open-country spread while the cloud slumps, then the urban curves
        # from a virtual source: continuous at the hand-over, and growing
        # faster than over open country beyond it.
        for category in (3, 4, 6):
            for x_passive in (20.0, 400.0, 6000.0):
                with self.subTest(category=category, x_passive=x_passive):
                    town = gm.TownSpread(category, x_passive)
                    open_country = lambda x: gm.sigmas(category, gm.OPEN_COUNTRY, x)
                    self.assertEqual(town.sigmas(0.5 * x_passive), open_country(0.5 * x_passive))
                    for before, after in zip(town.sigmas(x_passive), town.sigmas(x_passive * (1 + 1e-9))):
                        self.assertAlmostEqual(after / before, 1.0, places=6)
                    for x in (2 * x_passive, 10 * x_passive):
                        for s_town, s_open in zip(town.sigmas(x), open_country(x)):
                            self.assertGreater(s_town, s_open)

    def test_only_dense_clouds_in_town_keep_the_open_country_spread(self):
        # a passive cloud in town follows the urban curves from the source on
        air = gm.P_ATM * gm.AIR_MOLAR_MASS / (gm.R * 293.15)
        passive = self.plume(roughness=gm.URBAN_FOREST, cloud_density=air, height_m=0.0)
        dense = self.plume(roughness=gm.URBAN_FOREST, height_m=0.0)
        x = 100.0
        sy, sz = gm.sigmas(6, gm.URBAN_FOREST, x)
        c = 1.0 * passive.ppm_per_kg_m3() / (math.pi * sy * sz * 1.5) * math.erf(1.5 * 3600.0 / (2 * math.sqrt(2)) / sy)
        # (the source's own width aside)
        self.assertAlmostEqual(passive.centreline_ppm(x) / c, 1.0, delta=0.01)
        self.assertGreater(dense.centreline_ppm(x), passive.centreline_ppm(x))

    def test_hand_worked_concentration(self):
        # The documentation works this point by hand: one ton of chlorine as
        # vapour over 10 minutes, open country, category 6, 1.5 m/s, 25 degC,
        # 5 km downwind.
        p = self.plume(rate_kg_s=907.18 / 600.0, seconds=600.0, height_m=0.0, temp_k=298.15)
        self.assertAlmostEqual(p.centreline_ppm(5000.0) / 9.22, 1.0, delta=0.005)


class FootprintTest(unittest.TestCase):
    NIGHT = gm.Weather(20, 1.5, 80.0, 6)
    DAY = gm.Weather(20, 3.0, 80.0, 3)

    def length(self, gas=gm.CHLORINE, box=gm.TON_1, damage=gm.VALVE, roughness=gm.OPEN_COUNTRY,
               location=gm.OPEN_AREA, weather=NIGHT, level=2):
        return gm.footprint(gas, box, damage, roughness, location, weather)[level].length_m

    def test_orderings_of_one_scenario(self):
        cases = [
            ("stable beyond unstable", dict(weather=self.NIGHT), dict(weather=self.DAY)),
            ("three cylinders beyond one", dict(box=gm.TON_3), dict(box=gm.TON_1)),
            ("AEGL-1 beyond AEGL-3", dict(level=0), dict(level=2)),
        ]
        for name, far, near in cases:
            with self.subTest(name):
                self.assertGreater(self.length(**far), self.length(**near))

    def test_orderings_in_every_scenario_of_the_gas_page(self):
        # In the worst weather of a county, for every scenario: rapid beyond
        # slow, rail car beyond one cylinder beyond a 100-lb tank, open
        # country beyond urban, open area beyond the building, the building
        # beyond the scrubber (which lets nothing out), AEGL-1 beyond AEGL-3.
        for temp in (10, 30):
            weathers = tuple(gm.Weather(temp, wind, 80.0, cat) for cat, wind in gm.WEATHER_CLASSES)
            found = {}
            for sid, gas, box, damage, roughness, location in generate.scenarios():
                found[(gas, box, damage, roughness, location)] = gm.worst_footprint(
                    gas, box, damage, roughness, location, weathers)[1]
            swaps = [(2, gm.HOLE, gm.VALVE), (1, gm.RAIL_90TON, gm.TON_1), (1, gm.TON_1, gm.TANK_100LB),
                     (3, gm.OPEN_COUNTRY, gm.URBAN_FOREST), (4, gm.OPEN_AREA, gm.BUILDING_45)]
            for key, zones in found.items():
                with self.subTest(temp=temp, scenario=key):
                    for position, far, near in swaps:
                        if key[position] != far:
                            continue
                        other = list(key)
                        other[position] = near
                        if tuple(other) not in found:
                            continue
                        for a, b in zip(zones, found[tuple(other)]):
                            self.assertTrue(reaches_farther(a.length_m, b.length_m), (position, a, b))
                    self.assertTrue(reaches_farther(zones[0].length_m, zones[2].length_m))
        scrubbed = gm.footprint(gm.CHLORINE, gm.RAIL_90TON, gm.HOLE, gm.OPEN_COUNTRY, gm.BUILDING_SCRUBBER, self.NIGHT)
        self.assertEqual(scrubbed, (gm.Zone(0.0, 0.0, 0.0),) * 3)

    def test_zones_nest(self):
        for gas, boxes in gm.CONTAINERS_OF_GAS.items():
            for box in boxes:
                z1, z2, z3 = gm.footprint(gas, box, gm.HOLE, gm.URBAN_FOREST, gm.OPEN_AREA, self.DAY)
                for a, b in ((z1, z2), (z2, z3)):
                    self.assertGreaterEqual(a.length_m, b.length_m)
                    self.assertGreaterEqual(a.width_m, b.width_m)
                    self.assertGreaterEqual(a.area_m2, b.area_m2)

    def test_the_worst_weather_is_kept(self):
        weathers = gm.county_weathers(40.0)
        for damage in (gm.VALVE, gm.HOLE):
            with self.subTest(damage=damage):
                chosen, zones = gm.worst_footprint(gm.CHLORINE, gm.TON_1, damage, gm.OPEN_COUNTRY, gm.OPEN_AREA,
                                                   weathers)
                self.assertIn(chosen, weathers)
                best = max(gm.footprint(gm.CHLORINE, gm.TON_1, damage, gm.OPEN_COUNTRY, gm.OPEN_AREA, w)[1].length_m
                           for w in weathers)
                # chosen on a coarse grid: within one grid step of the best
                self.assertGreaterEqual(zones[1].length_m, best / gm.GRID_RATIO ** 3)


class ValidationTest(unittest.TestCase):
    """Generated distances against published results (validation_anchors.csv)."""

    def test_every_generated_distance_is_within_a_factor_of_two(self):
        anchors = validation.read_anchors()
        # open country, urban, and every gas of the gas page are represented
        self.assertTrue({gm.OPEN_COUNTRY, gm.URBAN_FOREST} <= {a.terrain for a in anchors})
        self.assertEqual({a.gas for a in anchors}, set(gm.GASES))
        for a in anchors:
            with self.subTest(anchor=a.id):
                self.assertTrue(a.source.strip())
                self.assertLessEqual(a.low_km, a.high_km)
                low, high = validation.generated_span_km(a)
                ratio = validation.ratio((low, high), a)
                self.assertTrue(0.5 <= ratio <= 2.0, "%s: %.2f-%.2f km, ratio %.2f" % (a.id, low, high, ratio))
                if a.high_km * 1000.0 < gm.MAX_ZONE_M:
                    self.assertLess(high * 1000.0, gm.MAX_ZONE_M, "cut at 25 miles")

    def test_distances_printed_to_a_tenth_of_a_mile_are_ranges_of_that_width(self):
        # every such anchor alike: the range is the rounding interval of the printed figure
        rounded = [a for a in validation.read_anchors() if "tenth of a mile" in a.assumed]
        self.assertGreaterEqual(len(rounded), 10)
        for a in rounded:
            with self.subTest(anchor=a.id):
                self.assertAlmostEqual((a.high_km - a.low_km) * 1000.0 / gm.MILE, 0.1, delta=0.002)
                printed = (a.low_km + a.high_km) / 2 * 1000.0 / gm.MILE
                self.assertAlmostEqual(printed, round(printed, 1), delta=0.002)
                self.assertIn("%g mile" % round(printed, 1), a.assumed)

    def test_ratio_of_a_distance_and_of_a_span(self):
        anchor = validation.Anchor("a", 0, "gas", 1, 1, 0, 0, 20, 6, 1.5, gm.OPEN_COUNTRY, "x", 1, 2.0, 4.0, "s", "")
        cases = [
            (1.0, 0.5), (3.0, 1.0), (8.0, 2.0),         # one distance against the range 2-4 km
            ((0.5, 1.0), 0.5), ((1.0, 9.0), 1.0), ((8.0, 16.0), 2.0),   # a span: its nearer end, 1 when they overlap
        ]
        for generated, expected in cases:
            with self.subTest(generated=generated):
                self.assertAlmostEqual(validation.ratio(generated, anchor), expected)

    def test_an_unstated_terrain_is_run_in_both(self):
        a = next(a for a in validation.read_anchors() if a.terrain == validation.UNSTATED)
        low, high = validation.generated_span_km(a)
        self.assertLess(low, high)
        for terrain, km in ((gm.URBAN_FOREST, low), (gm.OPEN_COUNTRY, high)):
            self.assertAlmostEqual(gm.zone(validation.plume_of(a, terrain), a.level_ppm).length_m / 1000.0, km)
        with self.assertRaisesRegex(ValueError, a.id):
            validation.generated_km(a)

    def test_a_bad_anchor_file_names_the_row(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "anchors.csv")
            with open(validation.ANCHORS_CSV, encoding="utf-8") as f:
                head = f.readline()
            cases = [
                ("odd,0,spray,1,1,,0,20,6,1.5,open,AEGL-3,20,1,1,somewhere,\n", "odd"),   # unknown release kind
                ("hilly,0,gas,1,1,,0,20,6,1.5,hills,AEGL-3,20,1,1,somewhere,\n", "hilly"),  # unknown terrain
            ]
            for line, name in cases:
                with self.subTest(name=name):
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(head)
                        f.write(line)
                    with self.assertRaisesRegex(ValueError, name):
                        for anchor in validation.read_anchors(path):
                            validation.generated_km(anchor)


class WeatherTest(unittest.TestCase):
    def test_same_classes_everywhere_and_temperature_without_jumps(self):
        classes = None
        for lat in (-14.3, 18.2, 21.3, 23.43, 23.45, 25.8, 40.7, 71.3):
            with self.subTest(lat=lat):
                ws = gm.county_weathers(lat)
                here = [(w.category, w.wind_m_s, w.humidity_pct) for w in ws]
                classes = classes or here
                self.assertEqual(here, classes)
                self.assertIn(ws[0].temp_c, generate.TEMPERATURES_C)
        temps = [gm.county_temperature(k / 100.0) for k in range(0, 7500)]
        self.assertLessEqual(max(abs(a - b) for a, b in zip(temps, temps[1:])), 1)
        self.assertGreater(gm.county_temperature(25.0), gm.county_temperature(60.0))


def write(path, header, rows):
    with open(path, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(header)
        w.writerows(rows)


def read(path):
    with open(path, newline="") as f:
        r = csv.reader(f)
        return next(r), list(r)


class GeneratorTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.counties = os.path.join(self.dir, "Counties.csv")
        # 08031 is placed at 39.0 N by its zip codes; 51530 has none and takes
        # Virginia's latitude; 15003 lies in the tropics.
        write(self.counties, ["FIPSCode", "StateAbbreviation", "CountyName"],
              [["08031", "CO", "Denver County"], ["51530", "VA", "Buena Vista city"],
               ["15003", "HI", "Honolulu County"]])
        write(os.path.join(self.dir, "Zipcodes.csv"),
              ["Zipcode", "StateFips", "CountyFips", "Latitude"],
              [["80202", "08", "031", "38.9"], ["80203", "08", "031", "39.1"],
               ["96813", "15", "003", "21.3"]])

    def tearDown(self):
        self.tmp.cleanup()

    def run_generator(self, out):
        return subprocess.run([sys.executable, GENERATOR, "--counties", self.counties, "--out", out],
                              capture_output=True, text=True)

    def test_tables(self):
        out = os.path.join(self.dir, "out")
        self.assertEqual(self.run_generator(out).returncode, 0)
        head, scenarios = read(os.path.join(out, "ScenarioIDDefinition.csv"))
        self.assertEqual(head, generate.SCENARIO_COLUMNS)
        # (6 + 2 + 4 containers) x 2 damages x 2 terrains x 2 locations
        self.assertEqual(len(scenarios), 96)
        self.assertEqual(len({tuple(r[:5]) for r in scenarios}), 96)
        self.assertNotIn("2", {r[4] for r in scenarios})  # full containment has no footprint
        head, attributes = read(os.path.join(out, "GasScenarioAttributes.csv"))
        self.assertEqual(head, generate.ATTRIBUTE_COLUMNS)
        self.assertFalse({r[1] for r in attributes} & {"3", "4"})
        head, plumes = read(os.path.join(out, "GasPlumeData.csv"))
        self.assertEqual(head, generate.PLUME_COLUMNS)
        self.assertEqual(len(plumes), 3 * 96)
        self.assertEqual({r[0] for r in plumes}, {"08031", "51530", "15003"})
        classes = {(str(c), "%g" % w) for c, w in gm.WEATHER_CLASSES}
        for fips, temp in (("08031", "20"), ("51530", "21"), ("15003", "26")):   # 33.75 - 0.35 * latitude
            with self.subTest(fips=fips):
                rows = [r for r in plumes if r[0] == fips]
                self.assertEqual({r[11] for r in rows}, {temp})
                self.assertEqual({r[13] for r in rows}, {"80"})
                self.assertTrue({(r[14], r[12]) for r in rows} <= classes)

    def test_output_is_identical_on_every_run(self):
        first, second = os.path.join(self.dir, "a"), os.path.join(self.dir, "b")
        self.run_generator(first)
        self.run_generator(second)
        for name in ("ScenarioIDDefinition.csv", "GasScenarioAttributes.csv", "GasPlumeData.csv"):
            with open(os.path.join(first, name), "rb") as a, open(os.path.join(second, name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)

    def test_a_malformed_county_code_fails_with_a_message(self):
        write(self.counties, ["FIPSCode"], [["8031"]])
        result = self.run_generator(os.path.join(self.dir, "out"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("8031", result.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "out", "GasPlumeData.csv")))

    def test_hand_worked_release_rate(self):
        # The documentation works the first rate of one 1-ton chlorine cylinder,
        # slow release, 20 degC, by hand.
        out = os.path.join(self.dir, "out")
        self.run_generator(out)
        _, attributes = read(os.path.join(out, "GasScenarioAttributes.csv"))
        attr = next(r for r in attributes if r[:4] == ["0", "2", "0", "20"])
        self.assertAlmostEqual(float(attr[9]) / 101.6, 1.0, delta=0.01)   # lb/min


if __name__ == "__main__":
    unittest.main()
