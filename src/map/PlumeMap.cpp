#include "map/PlumeMap.h"

namespace velta {

QImage PlumePictureImage(const TPlumePicture& picture) {
    if (picture.Empty()) return {};
    return QImage(picture.Rgb.data(), picture.Width, picture.Height, picture.Width * 3, QImage::Format_RGB888).copy();
}

TPlumeMap::TPlumeMap(const TBoundaries* boundaries) : FBoundaries(boundaries) {}

const TBoundaries* TPlumeMap::Boundaries() {
    if (FBoundaries || FShippedTried) return FBoundaries;
    FShippedTried = true;
    FBoundaries = ShippedBoundariesOrNone();
    return FBoundaries;
}

bool TPlumeMap::ShowPlumeMap(const TPlumeAddress& address, double aegl1Miles, double aegl2Miles, double aegl3Miles) {
    FPicture = {};
    FImage = QImage();
    const std::optional<TPlumeScene> scene = PlacePlumeRelease(address, aegl1Miles, aegl2Miles, aegl3Miles, FPosition);
    if (!scene) return false;
    FPicture = RenderPlumePicture(*scene, Boundaries());
    FImage = PlumePictureImage(FPicture);
    return true;
}

void TPlumeMap::SavePlumeImage(const std::string& analysisFolder, const std::string& analysisName) const {
    if (!HasMap()) return SavePlumePicture(analysisFolder, analysisName, nullptr);
    const std::string jpeg = EncodePlumeJpeg(FPicture);
    SavePlumePicture(analysisFolder, analysisName, &jpeg);
}

}  // namespace velta
