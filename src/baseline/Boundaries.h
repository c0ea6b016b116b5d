#pragma once
// County and state outlines for drawing a map without any network. Their
// source is the national atlas's TopoJSON (unprojected longitude and
// latitude, data/geo/counties-10m.json); the build turns it into the compact
// form shipped beside the program (Maps/counties-10m.outlines), which a
// command reads in a fraction of a millisecond where the JSON took tens.
// Read from a file, the compact form stays in the mapped file until asked
// for: its index lies at the front, and a map reads only the index and the
// rings of a few counties, not all three thousand outlines.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velta {

class TMappedFile;

struct TLonLat {
    double Lon = 0;
    double Lat = 0;
};

// A longitude/latitude rectangle. West may be below -180 and East above 180
// when a map is centred near the antimeridian.
struct TLonLatBox {
    double West = 0;
    double South = 0;
    double East = 0;
    double North = 0;

    bool Intersects(const TLonLatBox& other) const {
        return West <= other.East && other.West <= East && South <= other.North && other.South <= North;
    }
    TLonLatBox Shifted(double degreesEast) const { return {West + degreesEast, South, East + degreesEast, North}; }
};

using TRing = std::vector<TLonLat>;

enum class TOutlineKind { okCounty, okState };

// One county or state. Rings are closed (last point equals the first); the
// first ring of each polygon is its outer edge and the others its holes, so
// an even-odd fill draws them right. A ring never jumps across the
// antimeridian: its longitudes run on beyond +-180 instead.
struct TOutline {
    TOutlineKind Kind = TOutlineKind::okCounty;
    std::string Fips;  // five digits for a county, two for a state
    std::string Name;
    std::vector<TRing> Rings;
};

// An outline cut down to the rings a map shows, moved into the map's
// longitude frame, with the point where its name goes.
struct TVisibleOutline {
    const TOutline* Outline = nullptr;
    std::vector<TRing> Rings;
    TLonLat LabelPoint;  // centroid of the largest ring of the whole outline
    bool HasLabelPoint = false;
};

class TBoundaries {
public:
    // What a map needs of an outline to find it in a view and place its
    // name, without reading its points: stored in the compact form.
    struct TIndexedOutline {
        std::vector<TLonLatBox> RingBoxes;
        std::size_t LargestRing = 0;
        TLonLat Centroid;
    };
    // Where the parts of a compact form lie in its bytes, once checked.
    struct TCompactLayout {
        std::size_t Counties = 0, States = 0, Rings = 0;
        std::size_t OutlineBoxes = 0, OutlineEntries = 0, RingEntries = 0, Texts = 0, Points = 0;
    };

    // Throws velta::Exception when the text is not a TopoJSON topology with
    // "counties" and "states" objects.
    static TBoundaries FromTopoJson(const std::string& text);
    // The outlines already stitched, exactly as read: what ToCompact wrote.
    // Throws velta::Exception naming what is wrong when the bytes are short,
    // inconsistent or not of this form.
    static TBoundaries FromCompact(std::string_view bytes);
    std::string ToCompact() const;
    // Either form, told apart by the compact form's leading signature. The
    // compact form's index is checked whole here, its outlines and points
    // read when used.
    // Throws velta::EInOutError when the file cannot be read.
    static TBoundaries FromFile(const std::filesystem::path& file);
    // The file beside the program, read on first use and kept for the life
    // of the program. A failed read throws again on the next call.
    static const TBoundaries& Shipped();
    static std::filesystem::path ShippedFile();

    // Every outline with all its rings (read from the file on first use).
    const std::vector<TOutline>& Counties() const {
        ReadAllRings();
        return FCounties;
    }
    const std::vector<TOutline>& States() const {
        ReadAllRings();
        return FStates;
    }
    const TOutline* County(const std::string& fips) const;

    // The counties, then the states, that have a ring meeting the box; each
    // ring is shifted by a whole turn where that brings it into the box.
    std::vector<TVisibleOutline> OutlinesIn(const TLonLatBox& box) const;

private:
    struct TNamedOutlines;
    void BuildIndex();
    void ReadAllRings() const;
    void CollectVisible(const std::vector<TOutline>& outlines, const std::vector<TIndexedOutline>& index,
                        const TLonLatBox& box, std::vector<TVisibleOutline>& visible) const;
    // The same from the mapped file's index: outline o of the file (counties
    // first, then states) is looked at only when its box meets the view.
    void CollectVisibleInFile(std::size_t from, std::size_t to, const TLonLatBox& box,
                              std::vector<TVisibleOutline>& visible) const;
    // Outline o of the mapped file with its code and name, without rings,
    // made on first use and kept: what a visible outline points to.
    const TOutline* NamedOutline(std::size_t o) const;

    // Read from a file, FCounties and FStates stay empty until ReadAllRings
    // fills them; OutlinesIn reads the file, never them, so that threads
    // drawing maps meanwhile read nothing being written.
    mutable std::vector<TOutline> FCounties;
    mutable std::vector<TOutline> FStates;
    std::vector<TIndexedOutline> FCountyIndex;
    std::vector<TIndexedOutline> FStateIndex;
    std::shared_ptr<const TMappedFile> FFile;
    TCompactLayout FLayout;
    std::shared_ptr<TNamedOutlines> FNamed;
    std::shared_ptr<std::once_flag> FAllRingsRead = std::make_shared<std::once_flag>();
};

// Planar area (square degrees, signed) and centroid of a closed ring.
double RingArea(const TRing& ring);
TLonLat RingCentroid(const TRing& ring);
TLonLatBox RingBox(const TRing& ring);

}  // namespace velta
