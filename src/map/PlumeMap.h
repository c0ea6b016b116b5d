#pragma once
// The plume map as the window shows it: the pixels drawn by
// map/PlumePicture.h wrapped in a QImage, so that the page and the workbook
// show the same picture.
#include <QImage>
#include <string>

#include "map/PlumePicture.h"

namespace velta {

// A copy of the picture's pixels as an image the window can show.
QImage PlumePictureImage(const TPlumePicture& picture);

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

    bool HasMap() const { return !FPicture.Empty(); }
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
    TPlumePicture FPicture;
    QImage FImage;
};

}  // namespace velta
