#pragma once
// The flat picture of a small piece of the globe around a release point:
// east-west distances shrink with the cosine of the centre's latitude, so
// that within a map's width one mile is the same number of pixels in every
// direction and a plume circle stays a circle.

#include "baseline/Boundaries.h"
#include "map/PixelGeometry.h"

namespace velta {

// Mean earth radius in miles over one degree of arc.
inline constexpr double kMilesPerDegree = 3958.7613 * 3.14159265358979323846 / 180.0;

class TMapProjection {
public:
    TMapProjection(TLonLat centre, TPointF centrePixel, double pixelsPerMile);

    TPointF ToPixel(TLonLat point) const;
    TLonLat ToLonLat(TPointF pixel) const;
    // The longitudes and latitudes a pixel rectangle shows; longitudes are
    // not wrapped, so the box may run past +-180 near the antimeridian.
    TLonLatBox VisibleBox(const TRectF& area) const;

    double PixelsPerMile() const { return FPixelsPerMile; }
    TLonLat Centre() const { return FCentre; }
    TPointF CentrePixel() const { return FCentrePixel; }

    // The scale at which a plume of the given radius fills a sensible part
    // of the map area: a regional view about 48 miles wide (roughly what a
    // web map shows at zoom level 10), enlarged so that a small plume is still
    // a visible disc, reduced so that a large one fits with room around it.
    static double PixelsPerMileFor(double radiusMiles, const TSizeF& area);

private:
    TLonLat FCentre;
    TPointF FCentrePixel;
    double FPixelsPerMile;
    double FCosLatitude;
};

// The length of a scale bar: the largest 1, 2 or 5 times a power of ten
// miles that stays within maxPixels at the given scale.
double ScaleBarMiles(double pixelsPerMile, double maxPixels);

}  // namespace velta
