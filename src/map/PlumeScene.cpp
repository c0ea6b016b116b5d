#include "map/PlumeScene.h"

#include <filesystem>
#include <system_error>

#include "engine/CAnalysis.h"
#include "foundation/Exceptions.h"
#include "foundation/Log.h"
#include "foundation/ProgramPaths.h"
#include "foundation/SafeNames.h"
#include "foundation/dUtils.h"

namespace velta {

std::string LocatedByText(const TGeocodeResult& position) {
    switch (position.Placement) {
        case TGeocodePlacement::gpZipCode:
            return "located by zip code";
        case TGeocodePlacement::gpCity:
            return "located by city, zip code " + position.Zipcode;
        case TGeocodePlacement::gpNotFound:
            break;
    }
    return {};
}

std::optional<TPlumeScene> PlacePlumeRelease(const TPlumeAddress& address, double aegl1Miles, double aegl2Miles,
                                             double aegl3Miles, TGeocodeResult& position) {
    position = TGeocoder().Geocode(address);
    if (!position.Found()) return std::nullopt;
    TPlumeScene scene;
    scene.Address = address.OneLine();
    scene.LocatedBy = LocatedByText(position);
    scene.Release = {position.Longitude, position.Latitude};
    scene.AEGL1Miles = aegl1Miles;
    scene.AEGL2Miles = aegl2Miles;
    scene.AEGL3Miles = aegl3Miles;
    return scene;
}

const TBoundaries* ShippedBoundariesOrNone() {
    try {
        return &TBoundaries::Shipped();
    } catch (const std::exception& e) {
        TLog::LogExceptionNote(e);
        return nullptr;
    }
}

std::string PlumePictureFileName(const std::string& analysisName) {
    return RemoveAnalysisExtension(analysisName) + ".jpeg";
}

void SavePlumePicture(const std::string& analysisFolder, const std::string& analysisName, const std::string* jpeg,
                      TFlush flush) {
    if (RemoveAnalysisExtension(analysisName).empty()) throw Exception("TPlumeMap.SavePlumeImage: The analysis has no name.");
    const std::filesystem::path target = FileInFolder(analysisFolder, analysisName, ".jpeg");
    if (!jpeg) {
        std::error_code ec;
        std::filesystem::remove(target, ec);
        if (ec) throw EInOutError("The old plume map picture could not be removed: " + target.string());
        return;
    }
    WriteFileAtomically(target, *jpeg, flush);
}

std::optional<TPlumeScene> AnalysisPlumeScene(const TCAnalysis& analysis) {
    const TPlumeAddress address{analysis.PlumeStreet, analysis.PlumeCity, analysis.PlumeState, analysis.PlumeZip};
    try {
        TGeocodeResult position;
        return PlacePlumeRelease(address, analysis.AEGL1Length, 0, 0, position);
    } catch (const std::exception& e) {
        // An address that cannot be looked up is a map that cannot be drawn,
        // not a failed run; the log keeps the reason.
        TLog::LogExceptionNote(e);
    }
    return std::nullopt;
}

bool SaveAnalysisPlumeMap(const TCAnalysis& analysis, const std::string& folder, const std::string& workbookName,
                          const TPlumePictureDrawer& draw, TFlush flush) {
    const std::optional<TPlumeScene> scene = AnalysisPlumeScene(analysis);
    if (!scene) {
        SavePlumePicture(folder, workbookName, nullptr, flush);
        return false;
    }
    const std::string jpeg = draw(*scene, ShippedBoundariesOrNone());
    SavePlumePicture(folder, workbookName, &jpeg, flush);
    return true;
}

}  // namespace velta
