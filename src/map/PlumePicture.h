#pragma once
// The plume map of a hazardous-gas release, drawn without any network or
// window toolkit from the shipped county and state outlines: the release
// point placed by the reference database, the AEGL zones as half-transparent
// discs, county names, a legend, a scale bar and a north arrow. The command
// line draws it for the workbook; the plume page shows the same pixels.
#include <cstdint>
#include <string>
#include <vector>

#include "map/MapProjection.h"
#include "map/PlumeScene.h"

namespace velta {

// The picture's fixed frame. Its size is the one the workbook's picture
// anchor reserves on the public-health sheet, so the map is never stretched.
struct TPlumeMapLayout {
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 376;
    static constexpr int kHeaderHeight = 28;
    static TRectF MapArea() { return {0, kHeaderHeight, kWidth, kHeight - kHeaderHeight}; }
    static TMapProjection ProjectionFor(const TPlumeScene& scene);
};

// 8-bit RGB pixels, rows of Width * 3 bytes, top row first.
struct TPlumePicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgb;

    bool Empty() const { return Width <= 0 || Height <= 0; }
};

// Draws a scene. Without boundaries (the shipped file missing or damaged)
// the zones are drawn on a plain ground and the picture says so. Throws
// EInOutError naming the font file when the map's typeface cannot be read.
TPlumePicture RenderPlumePicture(const TPlumeScene& scene, const TBoundaries* boundaries);

// The bytes of the JPEG file the workbook takes. Throws EInOutError when the
// picture cannot be encoded.
std::string EncodePlumeJpeg(const TPlumePicture& picture);
// The bytes EncodePlumeJpeg gives for RenderPlumePicture's picture, encoded
// from the drawing's own pixels without a copy: a TPlumePictureDrawer.
std::string DrawPlumeJpeg(const TPlumeScene& scene, const TBoundaries* boundaries);

// SaveAnalysisPlumeMap drawing with DrawPlumeJpeg, as the window and the
// command line both do.
bool SaveAnalysisPlumeMap(const TCAnalysis& analysis, const std::string& folder, const std::string& workbookName,
                          TFlush flush = TFlush::Now);

}  // namespace velta
