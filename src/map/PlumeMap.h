#pragma once
// The plume map of a hazardous-gas release, drawn without any network from
// the shipped county and state outlines: the release point placed by the
// reference database, the AEGL-1 zone as a half-transparent blue disc, a
// scale bar and a north arrow. The picture the page shows is the one saved
// as <analysis>.jpeg for the workbook.
#include <QImage>
#include <QRectF>
#include <string>

#include "map/MapProjection.h"
#include "map/PlumeScene.h"

namespace velta {

// The picture's fixed frame. Its size is the one the workbook's picture
// anchor reserves on the public-health sheet, so the map is never stretched.
struct TPlumeMapLayout {
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 376;
    static constexpr int kHeaderHeight = 28;
    static QRectF MapArea() { return QRectF(0, kHeaderHeight, kWidth, kHeight - kHeaderHeight); }
    static TMapProjection ProjectionFor(const TPlumeScene& scene);
};

// Draws a scene. Without boundaries (the shipped file missing or damaged)
// the zones are drawn on a plain ground and the picture says so.
QImage RenderPlumeMap(const TPlumeScene& scene, const TBoundaries* boundaries);

// The bytes of the JPEG file the workbook takes. Throws EInOutError when the
// picture cannot be encoded.
std::string EncodePlumeJpeg(const QImage& image);
// RenderPlumeMap then EncodePlumeJpeg: a TPlumePictureDrawer.
std::string DrawPlumeJpeg(const TPlumeScene& scene, const TBoundaries* boundaries);

// What the plume page holds: the last placed release and its picture.
class TPlumeMap {
public:
    // Boundaries to draw from; nullptr takes the shipped ones on first use.
    explicit TPlumeMap(const TBoundaries* boundaries = nullptr);

    // Places the address and draws the map. Returns false when the address
    // cannot be placed (the page then shows kGeocodingProblemMessage); the
    // map is then cleared rather than left showing an earlier release point.
    bool ShowPlumeMap(const TPlumeAddress& address, double aegl1Miles, double aegl2Miles = 0,
                      double aegl3Miles = 0);

    bool HasMap() const { return !FImage.isNull(); }
    const QImage& Image() const { return FImage; }
    const TGeocodeResult& Position() const { return FPosition; }

    // Writes the picture as <folder>/<analysis name without ".kda">.jpeg,
    // replacing an existing one atomically. Without a placed map an old
    // picture of that name is removed instead, so that the workbook falls
    // back to its "no map" picture rather than showing a stale release.
    // Throws EInOutError when the file cannot be written or removed.
    void SavePlumeImage(const std::string& analysisFolder, const std::string& analysisName) const;

    static std::string PictureFileName(const std::string& analysisName) { return PlumePictureFileName(analysisName); }

private:
    const TBoundaries* Boundaries();

    const TBoundaries* FBoundaries;
    bool FShippedTried = false;
    TGeocodeResult FPosition;
    QImage FImage;
};

// SaveAnalysisPlumeMap drawing in this process, as the window does.
bool SaveAnalysisPlumeMap(const TCAnalysis& analysis, const std::string& folder, const std::string& workbookName);

}  // namespace velta
