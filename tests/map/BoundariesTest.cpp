#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "baseline/Boundaries.h"
#include "foundation/Exceptions.h"

using namespace velta;

namespace {

// Two squares sharing an edge; the second walks the shared arc backwards,
// and the first has a square hole. Quantized: 0.5 degree steps from -100/40.
const char* kSmallTopology = R"({
  "type": "Topology",
  "transform": {"scale": [0.5, 0.5], "translate": [-100, 40]},
  "objects": {
    "counties": {"type": "GeometryCollection", "geometries": [
      {"type": "Polygon", "id": "01001", "properties": {"name": "West"}, "arcs": [[0, 1], [3]]},
      {"type": "Polygon", "id": 1003, "properties": {"name": "East"}, "arcs": [[-1, 2]]},
      {"type": null, "id": "01005"}
    ]},
    "states": {"type": "GeometryCollection", "geometries": [
      {"type": "MultiPolygon", "id": "01", "properties": {"name": "Alabama"}, "arcs": [[[1, 2]]]}
    ]}
  },
  "arcs": [
    [[2, 0], [0, 2]],
    [[2, 2], [-2, 0], [0, -2], [2, 0]],
    [[2, 0], [2, 0], [0, 2], [-2, 0]],
    [[1, 1], [0, 0.5], [0.5, 0], [0, -0.5], [-0.5, 0]]
  ]
})";

TLonLatBox BoxOf(const std::vector<TRing>& rings) {
    TLonLatBox box = RingBox(rings.front());
    for (const TRing& ring : rings) {
        const TLonLatBox b = RingBox(ring);
        box = {std::min(box.West, b.West), std::min(box.South, b.South), std::max(box.East, b.East),
               std::max(box.North, b.North)};
    }
    return box;
}

TEST(BoundariesTest, DecodesQuantizedSharedArcs) {
    const TBoundaries topo = TBoundaries::FromTopoJson(kSmallTopology);
    ASSERT_EQ(topo.Counties().size(), 2u);  // the null geometry has nothing to draw
    ASSERT_EQ(topo.States().size(), 1u);
    const TOutline& west = topo.Counties()[0];
    EXPECT_EQ(west.Name, "West");
    ASSERT_EQ(west.Rings.size(), 2u);
    const TLonLatBox outer = RingBox(west.Rings[0]);
    EXPECT_DOUBLE_EQ(outer.West, -100);
    EXPECT_DOUBLE_EQ(outer.East, -99);
    EXPECT_DOUBLE_EQ(outer.South, 40);
    EXPECT_DOUBLE_EQ(outer.North, 41);
    // Stitched without doubling the meeting point, and closed.
    EXPECT_EQ(west.Rings[0].size(), 5u);
    EXPECT_DOUBLE_EQ(west.Rings[0].front().Lon, west.Rings[0].back().Lon);
    EXPECT_DOUBLE_EQ(west.Rings[0].front().Lat, west.Rings[0].back().Lat);
    EXPECT_DOUBLE_EQ(std::abs(RingArea(west.Rings[0])), 1.0);
    EXPECT_DOUBLE_EQ(std::abs(RingArea(west.Rings[1])), 0.0625);

    const TOutline* east = topo.County("01003");  // a numeric id gets its leading zero back
    ASSERT_NE(east, nullptr);
    const TLonLatBox eastBox = RingBox(east->Rings[0]);
    EXPECT_DOUBLE_EQ(eastBox.West, -99);
    EXPECT_DOUBLE_EQ(eastBox.East, -98);
    const TLonLat centre = RingCentroid(east->Rings[0]);
    EXPECT_NEAR(centre.Lon, -98.5, 1e-12);
    EXPECT_NEAR(centre.Lat, 40.5, 1e-12);
    EXPECT_EQ(topo.County("01005"), nullptr);
}

TEST(BoundariesTest, OutlinesInBox) {
    const TBoundaries topo = TBoundaries::FromTopoJson(kSmallTopology);
    const auto names = [&](const TLonLatBox& box) {
        std::vector<std::string> found;
        for (const TVisibleOutline& o : topo.OutlinesIn(box)) found.push_back(o.Outline->Name);
        return found;
    };
    EXPECT_EQ(names({-99.8, 40.2, -99.6, 40.4}), (std::vector<std::string>{"West", "Alabama"}));
    EXPECT_EQ(names({-98.5, 40.2, -98.4, 40.4}), (std::vector<std::string>{"East", "Alabama"}));
    EXPECT_EQ(names({-90, 40, -89, 41}), std::vector<std::string>{});
}

TEST(BoundariesTest, DamagedTopologyIsRefused) {
    const char* cases[] = {
        "",
        "{not json",
        R"({"type": "FeatureCollection"})",
        R"({"type": "Topology", "arcs": [], "objects": {"states": {"geometries": []}}})",
        R"({"type": "Topology", "arcs": [], "objects": {"counties": {"geometries": [
            {"type": "Polygon", "id": "01001", "arcs": [[7]]}]}, "states": {"geometries": []}}})",
        R"({"type": "Topology", "arcs": [[[0, "a"]]], "objects": {"counties": {"geometries": []},
            "states": {"geometries": []}}})",
    };
    for (const char* text : cases) EXPECT_THROW(TBoundaries::FromTopoJson(text), Exception) << text;
    EXPECT_THROW(TBoundaries::FromFile("/nonexistent/counties.json"), EInOutError);
}

TEST(BoundariesTest, CompactFormReadsBackTheSameOutlines) {
    const TBoundaries topo = TBoundaries::FromTopoJson(kSmallTopology);
    const TBoundaries compact = TBoundaries::FromCompact(topo.ToCompact());
    ASSERT_EQ(compact.Counties().size(), 2u);
    ASSERT_EQ(compact.States().size(), 1u);
    EXPECT_EQ(compact.States()[0].Kind, TOutlineKind::okState);
    const TOutline* east = compact.County("01003");
    ASSERT_NE(east, nullptr);
    EXPECT_EQ(east->Name, "East");
    EXPECT_EQ(compact.ToCompact(), topo.ToCompact());
    // The index is rebuilt on reading: the same outlines are found in a box.
    const auto visible = compact.OutlinesIn({-99.8, 40.2, -99.6, 40.4});
    ASSERT_EQ(visible.size(), 2u);
    EXPECT_EQ(visible[0].Outline->Name, "West");
    EXPECT_TRUE(visible[0].HasLabelPoint);
}

TEST(BoundariesTest, DamagedCompactFormIsRefused) {
    const std::string good = TBoundaries::FromTopoJson(kSmallTopology).ToCompact();
    // Every cut short of the whole, wherever it falls, is refused.
    for (std::size_t length = 0; length < good.size(); ++length)
        EXPECT_THROW(TBoundaries::FromCompact(good.substr(0, length)), Exception) << "cut at " << length;
    std::string counted = good;
    counted[16] = '\xff';  // a county count far beyond the bytes
    counted[17] = '\xff';
    counted[18] = '\xff';
    std::string otherSignature = good;
    otherSignature[0] = 'X';
    std::string olderVersion = good;
    olderVersion[14] = '2';
    // The index after the 32 bytes of signature and counts: the three
    // outlines' boxes (32 bytes each), their entries (label point, first
    // ring, rings, largest ring, texts: 32 bytes each), then the rings'
    // entries (box, first point, points: 40 bytes each).
    const std::size_t entries = 32 + 3 * 32, ringEntries = entries + 3 * 32;
    std::string largestBeyond = good;
    largestBeyond[entries + 2 * 32 + 24] = '\x07';
    std::string ringsOutOfOrder = good;
    ringsOutOfOrder[entries + 32 + 16] += 1;
    std::string pointsOutOfOrder = good;
    pointsOutOfOrder[ringEntries + 36] += 1;  // the first ring claims one point more
    std::string pointsCut = good;
    pointsCut[ringEntries + 36] = '\x03';
    for (const std::string& damaged : {good + '\0', good + std::string(16, '\0'), counted, otherSignature,
                                       olderVersion, largestBeyond, ringsOutOfOrder, pointsOutOfOrder, pointsCut})
        EXPECT_THROW(TBoundaries::FromCompact(damaged), Exception);
    try {
        TBoundaries::FromCompact(olderVersion);
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("another version"), std::string::npos) << e.what();
    }
}

TEST(BoundariesTest, DamagedFileIsRefusedByName) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "velta-damaged.outlines";
    const std::string good = TBoundaries::FromTopoJson(kSmallTopology).ToCompact();
    {
        std::ofstream out(file, std::ios::binary);
        out << good.substr(0, good.size() - 3);
    }
    try {
        TBoundaries::FromFile(file);
        ADD_FAILURE() << "a cut file was read";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
    std::filesystem::remove(file);
    EXPECT_THROW(TBoundaries::FromFile(std::filesystem::temp_directory_path()), EInOutError);
}

TEST(BoundariesTest, RingAcrossTheAntimeridianStaysInOnePiece) {
    const TBoundaries topo = TBoundaries::FromTopoJson(R"({"type": "Topology",
      "objects": {"counties": {"geometries": [{"type": "Polygon", "id": "02016", "properties": {"name": "Isle"},
        "arcs": [[0]]}]}, "states": {"geometries": []}},
      "arcs": [[[179, 50], [-179, 50], [-179, 51], [179, 51], [179, 50]]]})");
    const TLonLatBox box = RingBox(topo.Counties().at(0).Rings.at(0));
    EXPECT_DOUBLE_EQ(box.West, 179);
    EXPECT_DOUBLE_EQ(box.East, 181);
    // A map centred east of the line sees the ring a turn to the west.
    const auto visible = topo.OutlinesIn({-179.8, 50.2, -179.2, 50.8});
    ASSERT_EQ(visible.size(), 1u);
    const TLonLatBox shifted = RingBox(visible[0].Rings[0]);
    EXPECT_DOUBLE_EQ(shifted.West, -181);
    EXPECT_DOUBLE_EQ(shifted.East, -179);
    EXPECT_NEAR(visible[0].LabelPoint.Lon, -180, 1e-9);
}

class ShippedBoundariesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        FTopo = new TBoundaries(TBoundaries::FromFile(std::string(VELTA_SOURCE_DIR) + "/data/geo/counties-10m.json"));
    }
    static void TearDownTestSuite() { delete FTopo; }
    static TBoundaries* FTopo;
};
TBoundaries* ShippedBoundariesTest::FTopo = nullptr;

TEST_F(ShippedBoundariesTest, KnownCountyOutlines) {
    const struct {
        const char* fips;
        const char* name;
        double west, east, south, north;
    } cases[] = {
        {"17031", "Cook", -88.263, -87.523, 41.470, 42.154},
        {"17043", "DuPage", -88.263, -87.915, 41.686, 41.994},
    };
    for (const auto& c : cases) {
        const TOutline* county = FTopo->County(c.fips);
        ASSERT_NE(county, nullptr) << c.fips;
        EXPECT_EQ(county->Name, c.name);
        const TLonLatBox box = BoxOf(county->Rings);
        EXPECT_NEAR(box.West, c.west, 0.002) << c.name;
        EXPECT_NEAR(box.East, c.east, 0.002) << c.name;
        EXPECT_NEAR(box.South, c.south, 0.002) << c.name;
        EXPECT_NEAR(box.North, c.north, 0.002) << c.name;
    }
    EXPECT_GT(FTopo->Counties().size(), 3100u);
    EXPECT_EQ(FTopo->States().size(), 56u);
}

TEST_F(ShippedBoundariesTest, AleutiansOnBothSidesOfTheAntimeridian) {
    const TOutline* aleutians = FTopo->County("02016");
    ASSERT_NE(aleutians, nullptr);
    for (const TRing& ring : aleutians->Rings) {
        const TLonLatBox box = RingBox(ring);
        EXPECT_LT(box.East - box.West, 10) << "a ring jumps across the globe";
        EXPECT_GE(box.West, -180);
        EXPECT_LE(box.East, 180);
    }
    // A map centred just east of the line (lon -179.5, frame -181..-178)
    // gets the islands at +179 moved a turn west, next to their neighbours.
    bool west = false, east = false;
    for (const TVisibleOutline& shown : FTopo->OutlinesIn({-181, 51, -178, 52.5})) {
        if (shown.Outline->Fips != "02016") continue;
        for (const TRing& ring : shown.Rings) {
            const TLonLatBox box = RingBox(ring);
            EXPECT_GE(box.East, -181.5);
            EXPECT_LE(box.West, -178);
            (box.West < -180 ? west : east) = true;
        }
    }
    EXPECT_TRUE(west);
    EXPECT_TRUE(east);
}

TEST_F(ShippedBoundariesTest, TheBuildLaysTheFileBesideTheProgram) {
    const TBoundaries& shipped = TBoundaries::Shipped();
    EXPECT_EQ(TBoundaries::ShippedFile(), std::filesystem::path(VELTA_RUNTIME_DIR) / "Maps" / "counties-10m.outlines");
    EXPECT_EQ(shipped.Counties().size(), FTopo->Counties().size());
    EXPECT_EQ(shipped.States().size(), FTopo->States().size());
    EXPECT_EQ(&shipped, &TBoundaries::Shipped());
}

// The shipped compact form against the atlas's JSON, point for point, for
// counties of every kind: many rings, holes, across the antimeridian.
TEST_F(ShippedBoundariesTest, ShippedCompactFormEqualsTheJson) {
    const TBoundaries& shipped = TBoundaries::Shipped();
    for (const char* fips : {"17031", "17043", "02016", "15001", "12087", "51760", "72127", "06037", "26083"}) {
        const TOutline* fromJson = FTopo->County(fips);
        const TOutline* fast = shipped.County(fips);
        ASSERT_NE(fromJson, nullptr) << fips;
        ASSERT_NE(fast, nullptr) << fips;
        EXPECT_EQ(fast->Name, fromJson->Name) << fips;
        ASSERT_EQ(fast->Rings.size(), fromJson->Rings.size()) << fips;
        for (std::size_t r = 0; r < fast->Rings.size(); ++r) {
            ASSERT_EQ(fast->Rings[r].size(), fromJson->Rings[r].size()) << fips << " ring " << r;
            for (std::size_t k = 0; k < fast->Rings[r].size(); ++k) {
                EXPECT_EQ(fast->Rings[r][k].Lon, fromJson->Rings[r][k].Lon) << fips << " ring " << r;
                EXPECT_EQ(fast->Rings[r][k].Lat, fromJson->Rings[r][k].Lat) << fips << " ring " << r;
            }
        }
    }
    // And the whole of both, counties and states, byte for byte.
    EXPECT_TRUE(shipped.ToCompact() == FTopo->ToCompact());
}

// A map's rings, read from the compact file only when a map asks for them,
// are the JSON's: the same outlines, points, shifts and label points.
TEST_F(ShippedBoundariesTest, RingsReadOnDemandEqualTheJson) {
    const TBoundaries onDemand = TBoundaries::FromFile(TBoundaries::ShippedFile());
    const TLonLatBox boxes[] = {
        {-88.3, 41.5, -87.4, 42.2},  // Chicago: Cook, DuPage and Lake Michigan's shore
        {-181, 51, -178, 52.5},      // the Aleutians, across the antimeridian
        {-160.5, 18.8, -154.7, 22.3},  // Hawaii's islands
    };
    for (const TLonLatBox& box : boxes) {
        const auto fast = onDemand.OutlinesIn(box);
        const auto fromJson = FTopo->OutlinesIn(box);
        ASSERT_EQ(fast.size(), fromJson.size()) << box.West;
        ASSERT_FALSE(fast.empty()) << box.West;
        for (std::size_t o = 0; o < fast.size(); ++o) {
            EXPECT_EQ(fast[o].Outline->Fips, fromJson[o].Outline->Fips);
            EXPECT_EQ(fast[o].HasLabelPoint, fromJson[o].HasLabelPoint);
            EXPECT_EQ(fast[o].LabelPoint.Lon, fromJson[o].LabelPoint.Lon);
            EXPECT_EQ(fast[o].LabelPoint.Lat, fromJson[o].LabelPoint.Lat);
            ASSERT_EQ(fast[o].Rings.size(), fromJson[o].Rings.size()) << fast[o].Outline->Fips;
            for (std::size_t r = 0; r < fast[o].Rings.size(); ++r) {
                ASSERT_EQ(fast[o].Rings[r].size(), fromJson[o].Rings[r].size()) << fast[o].Outline->Fips;
                for (std::size_t k = 0; k < fast[o].Rings[r].size(); ++k) {
                    EXPECT_EQ(fast[o].Rings[r][k].Lon, fromJson[o].Rings[r][k].Lon);
                    EXPECT_EQ(fast[o].Rings[r][k].Lat, fromJson[o].Rings[r][k].Lat);
                }
            }
        }
    }
}

}  // namespace
