#include "baseline/Boundaries.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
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

// The compact form, all numbers little-endian, its index in front, so that a
// reader touches the index and the points of the rings it needs, not pages
// of points all through the file:
//   the signature; the numbers of counties, states and rings and the length
//   of the texts (4 bytes each);
//   each outline's box (west, south, east, north), counties then states;
//   each outline's label point (its largest ring's centroid), then its first
//   ring, its number of rings, which of them is the largest and where its
//   texts start (4 bytes each);
//   each ring's box, its first point and its number of points (4 bytes each);
//   the texts: each outline's code (its length in 1 byte) and name (2 bytes);
//   the points, longitude/latitude pairs, ring after ring.
// Outlines, rings, texts and points follow one another in order, which the
// reader checks. Doubles are stored bit for bit, so the outlines read back
// are the very ones the TopoJSON gave.
constexpr std::string_view kCompactSignature{"VELTAOUTLINES-3\n", 16};
constexpr std::string_view kCompactFamily{"VELTAOUTLINES-", 14};
constexpr std::size_t kHeaderBytes = 16 + 4 * 4;
constexpr std::size_t kBoxBytes = 32;
constexpr std::size_t kOutlineEntryBytes = 16 + 4 * 4;
constexpr std::size_t kRingEntryBytes = 32 + 2 * 4;
constexpr std::size_t kPointBytes = 16;

class TCompactWriter {
public:
    void Unsigned(std::uint64_t value, int bytes) {
        for (int k = 0; k < bytes; ++k) FBytes.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
    }
    // A count or a place, in the form's 4 bytes.
    void Count(std::uint64_t value) {
        if (value > 0xFFFFFFFFu) throw Exception("The map outlines are too large for the compact form.");
        Unsigned(value, 4);
    }
    void Text(const std::string& text, int lengthBytes) {
        if (text.size() >> (8 * lengthBytes)) throw Exception("A map outline's code or name is too long: " + text);
        Unsigned(text.size(), lengthBytes);
        FBytes += text;
    }
    void Double(double value) { Unsigned(std::bit_cast<std::uint64_t>(value), 8); }
    void Box(const TLonLatBox& box) {
        for (const double edge : {box.West, box.South, box.East, box.North}) Double(edge);
    }
    void Raw(std::string_view bytes) { FBytes.append(bytes); }
    std::size_t Size() const { return FBytes.size(); }
    std::string Take() { return std::move(FBytes); }

private:
    std::string FBytes;
};

[[noreturn]] void Damaged(const std::string& why) { throw Exception("The map boundaries file is damaged: " + why + "."); }

std::uint64_t LittleEndian(const char* at, int bytes) {
    std::uint64_t value = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, at, static_cast<std::size_t>(bytes));
    } else {
        for (int k = 0; k < bytes; ++k)
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(at[k])) << (8 * k);
    }
    return value;
}

double DoubleAt(const char* at) { return std::bit_cast<double>(LittleEndian(at, 8)); }

TLonLatBox BoxAt(const char* at) { return {DoubleAt(at), DoubleAt(at + 8), DoubleAt(at + 16), DoubleAt(at + 24)}; }

using TLayout = TBoundaries::TCompactLayout;

// Outline o's entry, as the index gives it.
struct TOutlineEntry {
    TLonLat Centroid;
    std::size_t FirstRing, Rings, LargestRing, TextAt;
};

TOutlineEntry OutlineEntryAt(std::string_view bytes, const TLayout& layout, std::size_t o) {
    const char* at = bytes.data() + layout.OutlineEntries + o * kOutlineEntryBytes;
    return {{DoubleAt(at), DoubleAt(at + 8)},
            LittleEndian(at + 16, 4),
            LittleEndian(at + 20, 4),
            LittleEndian(at + 24, 4),
            LittleEndian(at + 28, 4)};
}

const char* RingEntryAt(std::string_view bytes, const TLayout& layout, std::size_t ring) {
    return bytes.data() + layout.RingEntries + ring * kRingEntryBytes;
}

void ReadRingAt(std::string_view bytes, const TLayout& layout, std::size_t ring, TRing& points) {
    const char* entry = RingEntryAt(bytes, layout, ring);
    const std::size_t first = LittleEndian(entry + 32, 4), count = LittleEndian(entry + 36, 4);
    points.resize(count);
    const char* at = bytes.data() + layout.Points + first * kPointBytes;
    if constexpr (std::endian::native == std::endian::little && sizeof(TLonLat) == kPointBytes) {
        std::memcpy(points.data(), at, count * kPointBytes);
    } else {
        for (TLonLat& p : points) {
            p = {DoubleAt(at), DoubleAt(at + 8)};
            at += kPointBytes;
        }
    }
}

// Outline o's kind, code and name, without its rings.
TOutline NamedOutlineAt(std::string_view bytes, const TLayout& layout, std::size_t o) {
    const char* text = bytes.data() + layout.Texts + OutlineEntryAt(bytes, layout, o).TextAt;
    TOutline outline;
    outline.Kind = o < layout.Counties ? TOutlineKind::okCounty : TOutlineKind::okState;
    const std::size_t codeLength = LittleEndian(text, 1);
    outline.Fips.assign(text + 1, codeLength);
    text += 1 + codeLength;
    outline.Name.assign(text + 2, LittleEndian(text, 2));
    return outline;
}

// Every count and place in the index checked against the bytes and against
// the order of outlines, rings, texts and points, so that a damaged file is
// refused here, rather than read past its end or made to ask for gigabytes
// when a map later reads an outline or a ring.
TLayout CheckedLayout(std::string_view bytes) {
    if (!bytes.starts_with(kCompactSignature)) {
        if (bytes.starts_with(kCompactFamily))
            throw Exception("The map boundaries file is of another version of the program's compact form.");
        throw Exception("The map boundaries file is not of the program's compact form.");
    }
    if (bytes.size() < kHeaderBytes) Damaged("it ends inside its counts");
    const char* base = bytes.data();
    TLayout layout;
    layout.Counties = LittleEndian(base + 16, 4);
    layout.States = LittleEndian(base + 20, 4);
    layout.Rings = LittleEndian(base + 24, 4);
    const std::size_t textBytes = LittleEndian(base + 28, 4);
    // Each count is below 2^32, so none of these sums overflows.
    const std::size_t outlines = layout.Counties + layout.States;
    layout.OutlineBoxes = kHeaderBytes;
    layout.OutlineEntries = layout.OutlineBoxes + outlines * kBoxBytes;
    layout.RingEntries = layout.OutlineEntries + outlines * kOutlineEntryBytes;
    layout.Texts = layout.RingEntries + layout.Rings * kRingEntryBytes;
    layout.Points = layout.Texts + textBytes;
    if (layout.Points > bytes.size()) Damaged("its counts run past the end");
    if ((bytes.size() - layout.Points) % kPointBytes) Damaged("it ends inside a point");
    const std::size_t points = (bytes.size() - layout.Points) / kPointBytes;

    std::size_t ring = 0, text = 0;
    const char* texts = base + layout.Texts;
    for (std::size_t o = 0; o < outlines; ++o) {
        const TOutlineEntry entry = OutlineEntryAt(bytes, layout, o);
        const auto which = [o] { return "outline " + std::to_string(o + 1); };
        if (entry.FirstRing != ring || entry.TextAt != text) Damaged(which() + " is out of order");
        // What the TopoJSON reader keeps: closed rings, at least one.
        if (entry.Rings == 0) Damaged(which() + " has no ring");
        if (entry.Rings > layout.Rings - ring) Damaged(which() + " has rings past the last");
        if (entry.LargestRing >= entry.Rings) Damaged(which() + " names a ring it lacks");
        ring += entry.Rings;
        for (const int lengthBytes : {1, 2}) {
            if (textBytes - text < static_cast<std::size_t>(lengthBytes)) Damaged("the texts end inside " + which());
            const std::size_t length = LittleEndian(texts + text, lengthBytes);
            text += static_cast<std::size_t>(lengthBytes);
            if (textBytes - text < length) Damaged("the texts end inside " + which());
            text += length;
        }
    }
    if (ring != layout.Rings) Damaged("rings follow the last outline's");
    if (text != textBytes) Damaged("texts follow the last outline's");
    std::size_t point = 0;
    for (std::size_t r = 0; r < layout.Rings; ++r) {
        const char* entry = RingEntryAt(bytes, layout, r);
        const std::size_t first = LittleEndian(entry + 32, 4), count = LittleEndian(entry + 36, 4);
        const auto which = [r] { return "ring " + std::to_string(r + 1); };
        if (first != point) Damaged(which() + " is out of order");
        if (count < 4) Damaged(which() + " has too few points");
        if (count > points - point) Damaged(which() + " has points past the end");
        point += count;
    }
    if (point != points) Damaged("points follow the last ring's");
    return layout;
}

// Outlines [from, to) of a checked form, with their rings, and their index.
std::vector<TOutline> ReadOutlinesAt(std::string_view bytes, const TLayout& layout, std::size_t from, std::size_t to,
                                     std::vector<TBoundaries::TIndexedOutline>& index) {
    std::vector<TOutline> outlines;
    outlines.reserve(to - from);
    index.assign(to - from, {});
    for (std::size_t o = from; o < to; ++o) {
        TOutline& outline = outlines.emplace_back(NamedOutlineAt(bytes, layout, o));
        const TOutlineEntry entry = OutlineEntryAt(bytes, layout, o);
        TBoundaries::TIndexedOutline& indexed = index[o - from];
        indexed.LargestRing = entry.LargestRing;
        indexed.Centroid = entry.Centroid;
        outline.Rings.resize(entry.Rings);
        for (std::size_t r = 0; r < entry.Rings; ++r) {
            indexed.RingBoxes.push_back(BoxAt(RingEntryAt(bytes, layout, entry.FirstRing + r)));
            ReadRingAt(bytes, layout, entry.FirstRing + r, outline.Rings[r]);
        }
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
    // Read from a file, the bytes were checked and are what would be written.
    if (FFile) return std::string(FFile->Bytes());
    TCompactWriter boxes, entries, rings, texts, points;
    std::uint64_t ringCount = 0, pointCount = 0;
    for (const auto& [outlines, index] : {std::pair{&FCounties, &FCountyIndex}, std::pair{&FStates, &FStateIndex}}) {
        for (std::size_t o = 0; o < outlines->size(); ++o) {
            const TOutline& outline = (*outlines)[o];
            const TIndexedOutline& indexed = (*index)[o];
            TLonLatBox box = indexed.RingBoxes.empty() ? TLonLatBox{} : indexed.RingBoxes.front();
            for (const TLonLatBox& b : indexed.RingBoxes)
                box = {std::min(box.West, b.West), std::min(box.South, b.South), std::max(box.East, b.East),
                       std::max(box.North, b.North)};
            boxes.Box(box);
            entries.Double(indexed.Centroid.Lon);
            entries.Double(indexed.Centroid.Lat);
            entries.Count(ringCount);
            entries.Count(outline.Rings.size());
            entries.Count(indexed.LargestRing);
            entries.Count(texts.Size());
            texts.Text(outline.Fips, 1);
            texts.Text(outline.Name, 2);
            for (std::size_t r = 0; r < outline.Rings.size(); ++r) {
                rings.Box(indexed.RingBoxes[r]);
                rings.Count(pointCount);
                rings.Count(outline.Rings[r].size());
                for (const TLonLat& p : outline.Rings[r]) {
                    points.Double(p.Lon);
                    points.Double(p.Lat);
                }
                pointCount += outline.Rings[r].size();
            }
            ringCount += outline.Rings.size();
        }
    }
    TCompactWriter out;
    out.Raw(kCompactSignature);
    out.Count(FCounties.size());
    out.Count(FStates.size());
    out.Count(ringCount);
    out.Count(texts.Size());
    for (TCompactWriter* part : {&boxes, &entries, &rings, &texts, &points}) out.Raw(part->Take());
    return out.Take();
}

TBoundaries TBoundaries::FromCompact(std::string_view bytes) {
    const TCompactLayout layout = CheckedLayout(bytes);
    TBoundaries boundaries;
    boundaries.FCounties = ReadOutlinesAt(bytes, layout, 0, layout.Counties, boundaries.FCountyIndex);
    boundaries.FStates =
        ReadOutlinesAt(bytes, layout, layout.Counties, layout.Counties + layout.States, boundaries.FStateIndex);
    return boundaries;
}

struct TBoundaries::TNamedOutlines {
    std::mutex Lock;
    std::map<std::size_t, TOutline> Outlines;  // nodes stay put: visible outlines point to them
};

// Mapped rather than read into a buffer, and only its index checked: a map
// needs the points of a few rings, and making every outline's record in
// fresh memory, page by page, cost a gas run more than drawing its picture.
TBoundaries TBoundaries::FromFile(const std::filesystem::path& file) {
    std::shared_ptr<const TMappedFile> mappedFile = TMappedFile::Map(file);
    if (!mappedFile) throw EInOutError("The map boundaries file cannot be opened: " + file.string());
    try {
        if (!mappedFile->Bytes().starts_with(kCompactFamily)) return FromTopoJson(std::string(mappedFile->Bytes()));
        TBoundaries boundaries;
        boundaries.FLayout = CheckedLayout(mappedFile->Bytes());
        boundaries.FFile = std::move(mappedFile);
        boundaries.FNamed = std::make_shared<TNamedOutlines>();
        return boundaries;
    } catch (const Exception& e) {
        throw Exception(file.string() + ": " + e.what());
    }
}

void TBoundaries::ReadAllRings() const {
    if (!FFile) return;
    std::call_once(*FAllRingsRead, [this] {
        std::vector<TIndexedOutline> unused;
        FCounties = ReadOutlinesAt(FFile->Bytes(), FLayout, 0, FLayout.Counties, unused);
        FStates = ReadOutlinesAt(FFile->Bytes(), FLayout, FLayout.Counties, FLayout.Counties + FLayout.States, unused);
    });
}

const TOutline* TBoundaries::NamedOutline(std::size_t o) const {
    std::lock_guard<std::mutex> lock(FNamed->Lock);
    auto [at, added] = FNamed->Outlines.try_emplace(o);
    if (added) at->second = NamedOutlineAt(FFile->Bytes(), FLayout, o);
    return &at->second;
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
    const auto index = [](const std::vector<TOutline>& outlines, std::vector<TIndexedOutline>& result) {
        result.resize(outlines.size());
        for (std::size_t o = 0; o < outlines.size(); ++o) {
            TIndexedOutline& entry = result[o];
            double largest = -1;
            for (std::size_t r = 0; r < outlines[o].Rings.size(); ++r) {
                const TRing& ring = outlines[o].Rings[r];
                entry.RingBoxes.push_back(RingBox(ring));
                const double area = std::abs(RingArea(ring));
                if (area > largest) {
                    largest = area;
                    entry.LargestRing = r;
                }
            }
            entry.Centroid = RingCentroid(outlines[o].Rings[entry.LargestRing]);
        }
    };
    index(FCounties, FCountyIndex);
    index(FStates, FStateIndex);
}

namespace {

// A ring's box moved by whichever whole turn first brings it into the view.
std::optional<double> ShiftIntoView(const TLonLatBox& ring, const TLonLatBox& view) {
    for (const double shift : {0.0, -360.0, 360.0})
        if (ring.Shifted(shift).Intersects(view)) return shift;
    return std::nullopt;
}

}  // namespace

void TBoundaries::CollectVisible(const std::vector<TOutline>& outlines, const std::vector<TIndexedOutline>& index,
                                 const TLonLatBox& box, std::vector<TVisibleOutline>& visible) const {
    for (std::size_t o = 0; o < outlines.size(); ++o) {
        TVisibleOutline shown;
        shown.Outline = &outlines[o];
        for (std::size_t r = 0; r < index[o].RingBoxes.size(); ++r) {
            const std::optional<double> shift = ShiftIntoView(index[o].RingBoxes[r], box);
            if (!shift) continue;
            TRing& ring = shown.Rings.emplace_back(outlines[o].Rings[r]);
            for (TLonLat& p : ring) p.Lon += *shift;
            if (r == index[o].LargestRing) {
                shown.LabelPoint = {index[o].Centroid.Lon + *shift, index[o].Centroid.Lat};
                shown.HasLabelPoint = true;
            }
        }
        if (!shown.Rings.empty()) visible.push_back(std::move(shown));
    }
}

// An outline's box holds all its rings' boxes, so an outline whose box no
// whole turn brings into the view has no ring in it: its rings' entries are
// not read.
void TBoundaries::CollectVisibleInFile(std::size_t from, std::size_t to, const TLonLatBox& box,
                                       std::vector<TVisibleOutline>& visible) const {
    const std::string_view bytes = FFile->Bytes();
    for (std::size_t o = from; o < to; ++o) {
        if (!ShiftIntoView(BoxAt(bytes.data() + FLayout.OutlineBoxes + o * kBoxBytes), box)) continue;
        const TOutlineEntry entry = OutlineEntryAt(bytes, FLayout, o);
        TVisibleOutline shown;
        for (std::size_t r = 0; r < entry.Rings; ++r) {
            const std::optional<double> shift =
                ShiftIntoView(BoxAt(RingEntryAt(bytes, FLayout, entry.FirstRing + r)), box);
            if (!shift) continue;
            TRing& ring = shown.Rings.emplace_back();
            ReadRingAt(bytes, FLayout, entry.FirstRing + r, ring);
            for (TLonLat& p : ring) p.Lon += *shift;
            if (r == entry.LargestRing) {
                shown.LabelPoint = {entry.Centroid.Lon + *shift, entry.Centroid.Lat};
                shown.HasLabelPoint = true;
            }
        }
        if (shown.Rings.empty()) continue;
        shown.Outline = NamedOutline(o);
        visible.push_back(std::move(shown));
    }
}

std::vector<TVisibleOutline> TBoundaries::OutlinesIn(const TLonLatBox& box) const {
    std::vector<TVisibleOutline> visible;
    if (FFile) {
        CollectVisibleInFile(0, FLayout.Counties, box, visible);
        CollectVisibleInFile(FLayout.Counties, FLayout.Counties + FLayout.States, box, visible);
        return visible;
    }
    CollectVisible(FCounties, FCountyIndex, box, visible);
    CollectVisible(FStates, FStateIndex, box, visible);
    return visible;
}

}  // namespace velta
