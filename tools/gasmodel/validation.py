"""Generated distances for published release results (validation_anchors.csv).

Each anchor names a release, the weather and terrain it was computed or
measured in, a concentration level and the published distance to it (a
range where the source gives one). The model computes the distance for the
same release; the documentation tabulates both and a unit test requires
each to lie within a factor of two of its anchor.

Where a source does not say whether its site is open country or a town
(terrain "unstated"), the model is run in both and the published distance
is compared with the span between the two results: the anchor then checks
the release and the gas, not the terrain.

A published distance printed to a tenth of a mile stands for every
distance that rounds to it, so such an anchor is recorded as that range
(0.2 mile as 0.15-0.25 mile) and the generated distance is compared with
its nearer end; the "assumed" column says so row by row.
"""

import csv
import math
import os
from dataclasses import dataclass

import gasmodel as gm

UNSTATED = -1
TERRAINS = {"open": gm.OPEN_COUNTRY, "urban": gm.URBAN_FOREST, "unstated": UNSTATED}

ANCHORS_CSV = os.path.join(os.path.dirname(os.path.abspath(__file__)), "validation_anchors.csv")


@dataclass(frozen=True)
class Anchor:
    id: str
    gas: int
    release: str          # "gas": mass_kg as vapour at a steady rate over duration_s; "flashing": the
                          # same as a flashing liquid (cold vapour and aerosol); "liquid": through
                          # hole_m below the liquid level
    mass_kg: float
    duration_s: float
    hole_m: float
    height_m: float
    temp_c: float
    category: int
    wind_m_s: float
    terrain: int          # gm.OPEN_COUNTRY, gm.URBAN_FOREST, or UNSTATED (run in both)
    level: str
    level_ppm: float
    low_km: float
    high_km: float
    source: str
    assumed: str


def _number(text):
    return float(text) if text.strip() else 0.0


def read_anchors(path=ANCHORS_CSV):
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f))
    anchors = []
    for r in rows:
        if r["terrain"] not in TERRAINS:
            raise ValueError("%s: unknown terrain %r (open, urban or unstated)" % (r["id"], r["terrain"]))
        terrain = TERRAINS[r["terrain"]]
        anchors.append(Anchor(r["id"], int(r["gas"]), r["release"], _number(r["mass_kg"]), _number(r["duration_s"]),
                              _number(r["hole_m"]), _number(r["height_m"]), _number(r["temp_c"]),
                              int(r["category"]), _number(r["wind_m_s"]), terrain, r["level"],
                              _number(r["level_ppm"]), _number(r["anchor_low_km"]), _number(r["anchor_high_km"]),
                              r["source"], r["assumed"]))
    return anchors


def plume_of(anchor, terrain=None):
    gas = gm.GASES[anchor.gas]
    temp_k = anchor.temp_c + gm.KELVIN
    if anchor.release in ("gas", "flashing"):
        history = gm.History((0.0, anchor.duration_s), (0.0, anchor.mass_kg))
        if anchor.release == "gas":
            density = gm.P_ATM * gas.molar_mass / (gm.R * temp_k)
        else:
            density = gm.cloud_density(anchor.gas, gm.HOLE, gm.OPEN_AREA, anchor.temp_c)
    elif anchor.release == "liquid":
        history, _ = gm.emptying(anchor.gas, anchor.mass_kg, anchor.hole_m, True, anchor.temp_c)
        density = gm.cloud_density(anchor.gas, gm.HOLE, gm.OPEN_AREA, anchor.temp_c)
    else:
        raise ValueError("%s: unknown release kind %r" % (anchor.id, anchor.release))
    if terrain is None:
        terrain = anchor.terrain
    if terrain == UNSTATED:
        raise ValueError("%s: the terrain is unstated; give one to compute a plume" % anchor.id)
    return gm.Plume(gm.clouds_of(history), anchor.height_m, anchor.wind_m_s, anchor.category, terrain,
                    gas.molar_mass, temp_k, density)


def generated_span_km(anchor):
    """(shortest, longest) generated distance: the same number twice for a
    stated terrain; urban and open country where the terrain is unstated."""
    terrains = (gm.URBAN_FOREST, gm.OPEN_COUNTRY) if anchor.terrain == UNSTATED else (anchor.terrain,)
    kms = [gm.zone(plume_of(anchor, t), anchor.level_ppm).length_m / 1000.0 for t in terrains]
    return min(kms), max(kms)


def generated_km(anchor):
    """The generated distance of an anchor with a stated terrain."""
    low, high = generated_span_km(anchor)
    if low != high:
        raise ValueError("%s: the terrain is unstated; use generated_span_km" % anchor.id)
    return low


def ratio(generated, anchor):
    """Generated distance over the anchor: over its nearer end when the
    anchor is a range, 1 inside it. `generated` is a distance, or the
    (shortest, longest) span of an anchor with an unstated terrain: 1 when
    the span and the published range overlap."""
    low, high = generated if isinstance(generated, tuple) else (generated, generated)
    if high < anchor.low_km:
        return high / anchor.low_km
    if low > anchor.high_km:
        return low / anchor.high_km
    return 1.0


def main():
    print("| Anchor | Gas | Level | Published (km) | Generated (km) | Ratio |")
    print("|---|---|---|---|---|---|")
    for a in read_anchors():
        low, high = generated_span_km(a)
        published = "%g" % a.low_km if a.low_km == a.high_km else "%g-%g" % (a.low_km, a.high_km)
        generated = "%.2f" % low if low == high else "%.2f (urban)-%.2f (open)" % (low, high)
        print("| %s | %s | %s (%g ppm) | %s | %s | %.2f |" % (a.id, gm.GASES[a.gas].name, a.level, a.level_ppm,
                                                             published, generated, ratio((low, high), a)))


if __name__ == "__main__":
    main()
