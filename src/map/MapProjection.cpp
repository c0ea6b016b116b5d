#include "map/MapProjection.h"

#include <algorithm>
#include <cmath>

namespace velta {

namespace {
constexpr double kDefaultViewMiles = 48;
constexpr double kMinCircleRadiusPixels = 30;
constexpr double kMaxCircleShareOfHeight = 0.42;
// Past about 85 degrees the cosine runs to zero and the picture explodes;
// no zip code lies that far north.
constexpr double kMinCosLatitude = 0.08;
}  // namespace

TMapProjection::TMapProjection(TLonLat centre, TPointF centrePixel, double pixelsPerMile)
    : FCentre(centre),
      FCentrePixel(centrePixel),
      FPixelsPerMile(pixelsPerMile),
      FCosLatitude(std::max(kMinCosLatitude, std::cos(centre.Lat * 3.14159265358979323846 / 180.0))) {}

TPointF TMapProjection::ToPixel(TLonLat point) const {
    const double eastMiles = (point.Lon - FCentre.Lon) * FCosLatitude * kMilesPerDegree;
    const double northMiles = (point.Lat - FCentre.Lat) * kMilesPerDegree;
    return {FCentrePixel.X + eastMiles * FPixelsPerMile, FCentrePixel.Y - northMiles * FPixelsPerMile};
}

TLonLat TMapProjection::ToLonLat(TPointF pixel) const {
    const double eastMiles = (pixel.X - FCentrePixel.X) / FPixelsPerMile;
    const double northMiles = (FCentrePixel.Y - pixel.Y) / FPixelsPerMile;
    return {FCentre.Lon + eastMiles / (FCosLatitude * kMilesPerDegree), FCentre.Lat + northMiles / kMilesPerDegree};
}

TLonLatBox TMapProjection::VisibleBox(const TRectF& area) const {
    const TLonLat topLeft = ToLonLat(area.TopLeft());
    const TLonLat bottomRight = ToLonLat(area.BottomRight());
    return {topLeft.Lon, bottomRight.Lat, bottomRight.Lon, topLeft.Lat};
}

double TMapProjection::PixelsPerMileFor(double radiusMiles, const TSizeF& area) {
    double pixelsPerMile = area.Width / kDefaultViewMiles;
    if (radiusMiles > 0 && std::isfinite(radiusMiles)) {
        pixelsPerMile = std::max(pixelsPerMile, kMinCircleRadiusPixels / radiusMiles);
        pixelsPerMile = std::min(pixelsPerMile, kMaxCircleShareOfHeight * area.Height / radiusMiles);
    }
    return pixelsPerMile;
}

double ScaleBarMiles(double pixelsPerMile, double maxPixels) {
    const double maxMiles = maxPixels / pixelsPerMile;
    if (!(maxMiles > 0) || !std::isfinite(maxMiles)) return 0;
    double power = std::pow(10.0, std::floor(std::log10(maxMiles)));
    for (;;) {
        for (const double step : {5.0, 2.0, 1.0})
            if (step * power <= maxMiles) return step * power;
        power /= 10;
    }
}

}  // namespace velta
