#pragma once
// What a plume map shows and where its picture is saved, apart from the
// drawing (map/PlumePicture.h): placing the release, the shipped outlines,
// the picture's file.
#include <functional>
#include <optional>
#include <string>

#include "baseline/Boundaries.h"
#include "baseline/Geocoder.h"
#include "foundation/ProgramPaths.h"

namespace velta {

class TCAnalysis;

// Everything one picture shows. Radii are in miles; 0 leaves a zone out.
struct TPlumeScene {
    std::string Address;    // the one-line address of the release
    std::string LocatedBy;  // how the point was found, e.g. "located by zip code"
    TLonLat Release;
    double AEGL1Miles = 0;
    double AEGL2Miles = 0;
    double AEGL3Miles = 0;
};

// "located by zip code" / "located by city": how a geocoding result was found.
std::string LocatedByText(const TGeocodeResult& position);

// The scene of a release at an address, or nothing when the address cannot
// be placed; position receives the geocoder's answer either way.
std::optional<TPlumeScene> PlacePlumeRelease(const TPlumeAddress& address, double aegl1Miles, double aegl2Miles,
                                             double aegl3Miles, TGeocodeResult& position);

// The shipped outlines, or nullptr when the file is missing or damaged: the
// map is still worth drawing without them (the picture says so), and the
// log keeps the reason.
const TBoundaries* ShippedBoundariesOrNone();

// "<analysis name without .kda>.jpeg"
std::string PlumePictureFileName(const std::string& analysisName);

// Writes the picture's bytes as <folder>/<analysis name>.jpeg, replacing an
// existing one atomically; without a picture (nullptr) an old one of that
// name is removed instead, so that the workbook falls back to its "no map"
// picture rather than showing a stale release. Throws EInOutError when the
// file cannot be written or removed. TFlush::ByCaller leaves the flush out,
// for a picture that only carries the map into a workbook and goes after.
void SavePlumePicture(const std::string& analysisFolder, const std::string& analysisName, const std::string* jpeg,
                      TFlush flush = TFlush::Now);

// Draws a scene as the bytes of a JPEG file; throws velta::Exception when it
// cannot.
using TPlumePictureDrawer = std::function<std::string(const TPlumeScene&, const TBoundaries*)>;

// The scene of a hazardous-gas analysis's plume map: its release address
// placed, its AEGL-1 distance. Nothing when the address cannot be placed;
// the log keeps why.
std::optional<TPlumeScene> AnalysisPlumeScene(const TCAnalysis& analysis);

// The picture a hazardous-gas analysis's workbook shows, drawn from the
// analysis's own release address and AEGL-1 distance exactly as the plume
// page draws it, saved as <folder>/<workbookName>.jpeg where the workbook
// writer takes it. The folder must exist. Returns false when the address
// cannot be placed; an old picture of that name is then removed, so the
// workbook shows its "no map" picture rather than a stale release.
bool SaveAnalysisPlumeMap(const TCAnalysis& analysis, const std::string& folder, const std::string& workbookName,
                          const TPlumePictureDrawer& draw, TFlush flush = TFlush::Now);

}  // namespace velta
