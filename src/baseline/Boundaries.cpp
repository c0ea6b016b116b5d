#include "baseline/Boundaries.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>

#include "foundation/Exceptions.h"
#include "foundation/MappedFile.h"
#include "foundation/ProgramPaths.h"

namespace velta {

namespace {

using json = nlohmann::json;

// Arcs are stored once and shared by neighbouring outlines; quantized files
// hold integer steps from the previous point, to be scaled and translated.
std::vector<TRing> DecodeArcs(const json& topology) {
    bool quantized = false;
    double sx = 1, sy = 1, tx = 0, ty = 0;
    if (auto t = topology.find("transform"); t != topology.end()) {
        quantized = true;
        sx = t->at("scale").at(0).get<double>();
        sy = t->at("scale").at(1).get<double>();
        tx = t->at("translate").at(0).get<double>();
        ty = t->at("translate").at(1).get<double>();
    }
    std::vector<TRing> arcs;
    const json& source = topology.at("arcs");
    arcs.reserve(source.size());
    for (const json& arc : source) {
        TRing points;
        points.reserve(arc.size());
        double x = 0, y = 0;
        for (const json& position : arc) {
            const double px = position.at(0).get<double>();
            const double py = position.at(1).get<double>();
            if (quantized) {
                x += px;
                y += py;
                points.push_back({x * sx + tx, y * sy + ty});
            } else {
                points.push_back({px, py});
            }
        }
        arcs.push_back(std::move(points));
    }
    return arcs;
}

// Islands west of the antimeridian carry longitudes near +180, their
// neighbours near -180: a ring that crosses is unwrapped so that it stays
// one piece, then moved by a whole turn so that its middle lies on the globe.
void Unwrap(TRing& ring) {
    for (std::size_t k = 1; k < ring.size(); ++k) {
        while (ring[k].Lon - ring[k - 1].Lon > 180) ring[k].Lon -= 360;
        while (ring[k].Lon - ring[k - 1].Lon < -180) ring[k].Lon += 360;
    }
    if (ring.empty()) return;
    const TLonLatBox box = RingBox(ring);
    const double middle = (box.West + box.East) / 2;
    const double shift = middle > 180 ? -360 : middle < -180 ? 360 : 0;
    if (shift != 0)
        for (TLonLat& p : ring) p.Lon += shift;
}

TRing StitchRing(const json& arcIndexes, const std::vector<TRing>& arcs) {
    TRing ring;
    for (const json& item : arcIndexes) {
        const long long index = item.get<long long>();
        const long long arcNumber = index >= 0 ? index : ~index;
        if (arcNumber >= static_cast<long long>(arcs.size()))
            throw Exception("The map boundaries refer to an arc that does not exist: " + std::to_string(index));
        const TRing& arc = arcs[static_cast<std::size_t>(arcNumber)];
        TRing piece = arc;
        if (index < 0) std::reverse(piece.begin(), piece.end());
        // Consecutive arcs share their meeting point.
        auto from = piece.begin();
        if (!ring.empty() && from != piece.end()) ++from;
        ring.insert(ring.end(), from, piece.end());
    }
    Unwrap(ring);
    return ring;
}

std::string GeometryId(const json& geometry, std::size_t digits) {
    auto id = geometry.find("id");
    if (id == geometry.end() || id->is_null()) return {};
    if (id->is_string()) return id->get<std::string>();
    // Some tools write the codes as numbers and lose their leading zeros.
    std::string text = std::to_string(id->get<long long>());
    return text.size() < digits ? std::string(digits - text.size(), '0') + text : text;
}

std::vector<TOutline> ReadOutlines(const json& topology, const char* objectName, TOutlineKind kind,
                                   const std::vector<TRing>& arcs) {
    const json& object = topology.at("objects").at(objectName);
    std::vector<TOutline> outlines;
    for (const json& geometry : object.at("geometries")) {
        const auto typeField = geometry.find("type");
        const std::string type =
            typeField != geometry.end() && typeField->is_string() ? typeField->get<std::string>() : std::string();
        std::vector<const json*> polygons;
        if (type == "Polygon") {
            polygons.push_back(&geometry.at("arcs"));
        } else if (type == "MultiPolygon") {
            for (const json& polygon : geometry.at("arcs")) polygons.push_back(&polygon);
        } else {
            continue;  // geometries without area (null) have nothing to draw
        }
        TOutline outline;
        outline.Kind = kind;
        outline.Fips = GeometryId(geometry, kind == TOutlineKind::okCounty ? 5 : 2);
        if (auto properties = geometry.find("properties"); properties != geometry.end() && properties->is_object())
            outline.Name = properties->value("name", std::string());
        for (const json* polygon : polygons)
            for (const json& ringArcs : *polygon) {
                TRing ring = StitchRing(ringArcs, arcs);
                if (ring.size() >= 4) outline.Rings.push_back(std::move(ring));
            }
        if (!outline.Rings.empty()) outlines.push_back(std::move(outline));
    }
    return outlines;
}

// The compact form: a signature, the county and state counts, then each
// outline as its code, its name, its rings (each its box, then its
// longitude/latitude pairs), then which ring is its largest and that ring's
// centroid, all numbers little-endian. Doubles are stored bit for bit, so the
// outlines read back are the very ones the TopoJSON gave. The boxes and
// centroids are the index a map needs: stored, a map reads only the points
// of the rings in its view, where computing them read every point.
constexpr std::string_view kCompactSignature{"VELTAOUTLINES-2\n", 16};

class TCompactWriter {
public:
    void Unsigned(std::uint64_t value, int bytes) {
        for (int k = 0; k < bytes; ++k) FBytes.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
    }
    void Text(const std::string& text, int lengthBytes) {
        if (text.size() >> (8 * lengthBytes)) throw Exception("A map outline's code or name is too long: " + text);
        Unsigned(text.size(), lengthBytes);
        FBytes += text;
    }
    void Double(double value) { Unsigned(std::bit_cast<std::uint64_t>(value), 8); }
    void Raw(std::string_view bytes) { FBytes.append(bytes); }
    std::string Take() { return std::move(FBytes); }

private:
    std::string FBytes;
};

// Every count is checked against the bytes left before anything is
// allocated for it, so a damaged file is refused rather than read past its
// end or made to ask for gigabytes.
class TCompactReader {
public:
    explicit TCompactReader(std::string_view bytes) : FBytes(bytes) {}

    std::uint64_t Unsigned(int bytes, const char* what) {
        Need(static_cast<std::size_t>(bytes), what);
        std::uint64_t value = 0;
        for (int k = 0; k < bytes; ++k)
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(FBytes[FAt + k])) << (8 * k);
        FAt += static_cast<std::size_t>(bytes);
        return value;
    }
    std::size_t Count(int bytes, std::size_t itemBytes, const char* what) {
        const std::uint64_t count = Unsigned(bytes, what);
        if (count > (FBytes.size() - FAt) / itemBytes) Damaged(std::string("a count of ") + what + " runs past the end");
        return static_cast<std::size_t>(count);
    }
    std::string Text(int lengthBytes, const char* what) {
        const std::size_t length = Count(lengthBytes, 1, what);
        std::string text(FBytes.substr(FAt, length));
        FAt += length;
        return text;
    }
    void Points(TRing& ring, std::size_t count) {
        ring.resize(count);
        if constexpr (std::endian::native == std::endian::little && sizeof(TLonLat) == 16) {
            std::memcpy(ring.data(), FBytes.data() + FAt, count * 16);
            FAt += count * 16;
        } else {
            for (TLonLat& p : ring) {
                p.Lon = std::bit_cast<double>(Unsigned(8, "longitude"));
                p.Lat = std::bit_cast<double>(Unsigned(8, "latitude"));
            }
        }
    }
    // Leaves points where they are, for reading later: where they start.
    std::size_t SkipPoints(std::size_t count) {
        const std::size_t at = FAt;
        FAt += count * 16;
        return at;
    }
    double Double(const char* what) { return std::bit_cast<double>(Unsigned(8, what)); }
    bool AtEnd() const { return FAt == FBytes.size(); }
    [[noreturn]] static void Damaged(const std::string& why) {
        throw Exception("The map boundaries file is damaged: " + why + ".");
    }

private:
    void Need(std::size_t bytes, const char* what) {
        if (FBytes.size() - FAt < bytes) Damaged(std::string("it ends inside ") + what);
    }

    std::string_view FBytes;
    std::size_t FAt = 0;
};

void WriteOutlines(TCompactWriter& out, const std::vector<TOutline>& outlines,
                   const std::vector<TBoundaries::TIndexedOutline>& index) {
    for (std::size_t o = 0; o < outlines.size(); ++o) {
        const TOutline& outline = outlines[o];
        out.Text(outline.Fips, 1);
        out.Text(outline.Name, 2);
        out.Unsigned(outline.Rings.size(), 4);
        for (std::size_t r = 0; r < outline.Rings.size(); ++r) {
            const TLonLatBox& box = index[o].RingBoxes[r];
            for (const double edge : {box.West, box.South, box.East, box.North}) out.Double(edge);
            out.Unsigned(outline.Rings[r].size(), 4);
            for (const TLonLat& p : outline.Rings[r]) {
                out.Double(p.Lon);
                out.Double(p.Lat);
            }
        }
        out.Unsigned(index[o].LargestRing, 4);
        out.Double(index[o].Centroid.Lon);
        out.Double(index[o].Centroid.Lat);
    }
}

// The outlines and their index. Without places, the points are read into
// the rings; with them, each outline's rings are left empty and their
// points' places (offsets from base) recorded in the index instead.
std::vector<TOutline> ReadOutlines(TCompactReader& in, std::size_t count, TOutlineKind kind,
                                   std::vector<TBoundaries::TIndexedOutline>& index, bool places,
                                   std::size_t base = 0) {
    std::vector<TOutline> outlines(count);
    index.assign(count, {});
    for (std::size_t o = 0; o < count; ++o) {
        TOutline& outline = outlines[o];
        TBoundaries::TIndexedOutline& entry = index[o];
        outline.Kind = kind;
        outline.Fips = in.Text(1, "an outline's code");
        outline.Name = in.Text(2, "an outline's name");
        const std::size_t rings = in.Count(4, 4, "rings");
        // What the TopoJSON reader keeps: closed rings, at least one.
        if (rings == 0) TCompactReader::Damaged("outline " + outline.Fips + " has no ring");
        if (!places) outline.Rings.resize(rings);
        entry.RingBoxes.resize(rings);
        for (std::size_t r = 0; r < rings; ++r) {
            TLonLatBox& box = entry.RingBoxes[r];
            for (double* edge : {&box.West, &box.South, &box.East, &box.North}) *edge = in.Double("a ring's box");
            const std::size_t points = in.Count(4, 16, "points");
            if (points < 4) TCompactReader::Damaged("a ring of outline " + outline.Fips + " has too few points");
            if (places)
                entry.RingPoints.emplace_back(base + in.SkipPoints(points), points);
            else
                in.Points(outline.Rings[r], points);
        }
        entry.LargestRing = static_cast<std::size_t>(in.Unsigned(4, "an outline's largest ring"));
        if (entry.LargestRing >= rings) TCompactReader::Damaged("outline " + outline.Fips + " names a ring it lacks");
        entry.Centroid.Lon = in.Double("an outline's centroid");
        entry.Centroid.Lat = in.Double("an outline's centroid");
    }
    return outlines;
}

}  // namespace

double RingArea(const TRing& ring) {
    double twiceArea = 0;
    for (std::size_t k = 0; k + 1 < ring.size(); ++k)
        twiceArea += ring[k].Lon * ring[k + 1].Lat - ring[k + 1].Lon * ring[k].Lat;
    return twiceArea / 2;
}

TLonLat RingCentroid(const TRing& ring) {
    const double area = RingArea(ring);
    if (ring.empty()) return {};
    if (std::abs(area) < 1e-12) {
        const TLonLatBox box = RingBox(ring);
        return {(box.West + box.East) / 2, (box.South + box.North) / 2};
    }
    // Relative to the first point, so that large longitudes lose no digits.
    const TLonLat origin = ring.front();
    double cx = 0, cy = 0;
    for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
        const double x0 = ring[k].Lon - origin.Lon, y0 = ring[k].Lat - origin.Lat;
        const double x1 = ring[k + 1].Lon - origin.Lon, y1 = ring[k + 1].Lat - origin.Lat;
        const double cross = x0 * y1 - x1 * y0;
        cx += (x0 + x1) * cross;
        cy += (y0 + y1) * cross;
    }
    return {origin.Lon + cx / (6 * area), origin.Lat + cy / (6 * area)};
}

TLonLatBox RingBox(const TRing& ring) {
    if (ring.empty()) return {};
    TLonLatBox box{ring.front().Lon, ring.front().Lat, ring.front().Lon, ring.front().Lat};
    for (const TLonLat& p : ring) {
        box.West = std::min(box.West, p.Lon);
        box.East = std::max(box.East, p.Lon);
        box.South = std::min(box.South, p.Lat);
        box.North = std::max(box.North, p.Lat);
    }
    return box;
}

TBoundaries TBoundaries::FromTopoJson(const std::string& text) {
    TBoundaries boundaries;
    try {
        const json topology = json::parse(text);
        if (topology.value("type", std::string()) != "Topology")
            throw Exception("The map boundaries are not a TopoJSON topology.");
        const std::vector<TRing> arcs = DecodeArcs(topology);
        boundaries.FCounties = ReadOutlines(topology, "counties", TOutlineKind::okCounty, arcs);
        boundaries.FStates = ReadOutlines(topology, "states", TOutlineKind::okState, arcs);
    } catch (const json::exception& e) {
        throw Exception(std::string("The map boundaries cannot be read: ") + e.what());
    }
    boundaries.BuildIndex();
    return boundaries;
}

std::string TBoundaries::ToCompact() const {
    ReadAllRings();
    TCompactWriter out;
    out.Raw(kCompactSignature);
    out.Unsigned(FCounties.size(), 4);
    out.Unsigned(FStates.size(), 4);
    WriteOutlines(out, FCounties, FCountyIndex);
    WriteOutlines(out, FStates, FStateIndex);
    return out.Take();
}

TBoundaries TBoundaries::FromCompact(std::string_view bytes) {
    if (!bytes.starts_with(kCompactSignature))
        throw Exception("The map boundaries file is not of the program's compact form.");
    TCompactReader in(bytes.substr(kCompactSignature.size()));
    // The smallest outline takes 1 + 2 + 4 bytes.
    const std::size_t counties = in.Count(4, 7, "counties");
    const std::size_t states = in.Count(4, 7, "states");
    TBoundaries boundaries;
    boundaries.FCounties = ReadOutlines(in, counties, TOutlineKind::okCounty, boundaries.FCountyIndex, false);
    boundaries.FStates = ReadOutlines(in, states, TOutlineKind::okState, boundaries.FStateIndex, false);
    if (!in.AtEnd()) TCompactReader::Damaged("bytes follow the last outline");
    return boundaries;
}

// Mapped rather than read into a buffer: a map needs the points of a few
// rings, and copying all of them into fresh memory, page by page, cost a gas
// run more than drawing its picture.
TBoundaries TBoundaries::FromFile(const std::filesystem::path& file) {
    std::shared_ptr<const TMappedFile> mappedFile = TMappedFile::Map(file, true);
    if (!mappedFile) throw EInOutError("The map boundaries file cannot be opened: " + file.string());
    try {
        if (mappedFile->Bytes().starts_with(kCompactSignature)) return FromMappedCompact(std::move(mappedFile));
        return FromTopoJson(std::string(mappedFile->Bytes()));
    } catch (const Exception& e) {
        throw Exception(file.string() + ": " + e.what());
    }
}

TBoundaries TBoundaries::FromMappedCompact(std::shared_ptr<const TMappedFile> file) {
    const std::string_view bytes = file->Bytes();
    TCompactReader in(bytes.substr(kCompactSignature.size()));
    const std::size_t counties = in.Count(4, 7, "counties");
    const std::size_t states = in.Count(4, 7, "states");
    TBoundaries boundaries;
    boundaries.FCounties =
        ReadOutlines(in, counties, TOutlineKind::okCounty, boundaries.FCountyIndex, true, kCompactSignature.size());
    boundaries.FStates =
        ReadOutlines(in, states, TOutlineKind::okState, boundaries.FStateIndex, true, kCompactSignature.size());
    if (!in.AtEnd()) TCompactReader::Damaged("bytes follow the last outline");
    boundaries.FFile = std::move(file);
    return boundaries;
}

const TRing& TBoundaries::Ring(const std::vector<TOutline>& outlines, const std::vector<TIndexedOutline>& index,
                               std::size_t o, std::size_t r, TRing& buffer) const {
    if (!FFile) return outlines[o].Rings[r];
    const auto [offset, count] = index[o].RingPoints[r];
    TCompactReader(FFile->Bytes().substr(offset, count * 16)).Points(buffer, count);
    return buffer;
}

void TBoundaries::ReadAllRings() const {
    if (!FFile) return;
    std::call_once(*FAllRingsRead, [this] {
        TRing ring;
        for (auto [outlines, index] : {std::pair{&FCounties, &FCountyIndex}, std::pair{&FStates, &FStateIndex}})
            for (std::size_t o = 0; o < outlines->size(); ++o)
                for (std::size_t r = 0; r < (*index)[o].RingPoints.size(); ++r)
                    (*outlines)[o].Rings.push_back(Ring(*outlines, *index, o, r, ring));
    });
}

std::filesystem::path TBoundaries::ShippedFile() { return ProgramFolder() / "Maps" / "counties-10m.outlines"; }

const TBoundaries& TBoundaries::Shipped() {
    static const TBoundaries shipped = FromFile(ShippedFile());
    return shipped;
}

const TOutline* TBoundaries::County(const std::string& fips) const {
    ReadAllRings();
    auto found = std::find_if(FCounties.begin(), FCounties.end(), [&](const TOutline& o) { return o.Fips == fips; });
    return found == FCounties.end() ? nullptr : &*found;
}

void TBoundaries::BuildIndex() {
    const auto index = [this](const std::vector<TOutline>& outlines, std::vector<TIndexedOutline>& result) {
        result.resize(outlines.size());
        // One buffer for the rings read from a mapped file: a ring at a time.
        TRing buffer;
        for (std::size_t o = 0; o < outlines.size(); ++o) {
            TIndexedOutline& entry = result[o];
            const std::size_t rings = FFile ? entry.RingPoints.size() : outlines[o].Rings.size();
            double largest = -1;
            for (std::size_t r = 0; r < rings; ++r) {
                const TRing& ring = Ring(outlines, result, o, r, buffer);
                entry.RingBoxes.push_back(RingBox(ring));
                const double area = std::abs(RingArea(ring));
                if (area > largest) {
                    largest = area;
                    entry.LargestRing = r;
                }
            }
            entry.Centroid = RingCentroid(Ring(outlines, result, o, entry.LargestRing, buffer));
        }
    };
    index(FCounties, FCountyIndex);
    index(FStates, FStateIndex);
}

void TBoundaries::CollectVisible(const std::vector<TOutline>& outlines, const std::vector<TIndexedOutline>& index,
                                 const TLonLatBox& box, std::vector<TVisibleOutline>& visible) const {
    for (std::size_t o = 0; o < outlines.size(); ++o) {
        TVisibleOutline shown;
        shown.Outline = &outlines[o];
        for (std::size_t r = 0; r < index[o].RingBoxes.size(); ++r) {
            for (const double shift : {0.0, -360.0, 360.0}) {
                if (!index[o].RingBoxes[r].Shifted(shift).Intersects(box)) continue;
                TRing ring;
                if (const TRing& found = Ring(outlines, index, o, r, ring); &found != &ring) ring = found;
                for (TLonLat& p : ring) p.Lon += shift;
                shown.Rings.push_back(std::move(ring));
                if (r == index[o].LargestRing) {
                    shown.LabelPoint = {index[o].Centroid.Lon + shift, index[o].Centroid.Lat};
                    shown.HasLabelPoint = true;
                }
                break;
            }
        }
        if (!shown.Rings.empty()) visible.push_back(std::move(shown));
    }
}

std::vector<TVisibleOutline> TBoundaries::OutlinesIn(const TLonLatBox& box) const {
    std::vector<TVisibleOutline> visible;
    CollectVisible(FCounties, FCountyIndex, box, visible);
    CollectVisible(FStates, FStateIndex, box, visible);
    return visible;
}

}  // namespace velta
