#include "map/PictureCanvas.h"

#include <algorithm>
#include <cmath>

namespace velta {

namespace {

// Rows of samples per pixel row when filling contours. Across a row the
// covered length is exact, so only nearly level edges show the steps: 16
// is finer than the eye sees at this size.
constexpr int kSubRows = 16;

float Clamp01(double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); }

// How much of a pixel whose centre lies at signed distance d from a shape's
// edge (negative inside) the shape covers: a pixel-wide box across the edge.
float InsideCoverage(double d) { return Clamp01(0.5 - d); }

// The same for a band of the given width centred on a line at distance d.
float BandCoverage(double d, double width) {
    return Clamp01(std::min(d + width / 2, 0.5) - std::max(d - width / 2, -0.5));
}

int RoundToPixel(double v) { return static_cast<int>(std::floor(v + 0.5)); }

double RoundedRectDistance(const TRectF& rect, double radius, TPointF p) {
    const TPointF c = rect.Centre();
    const double qx = std::abs(p.X - c.X) - (rect.Width / 2 - radius);
    const double qy = std::abs(p.Y - c.Y) - (rect.Height / 2 - radius);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

}  // namespace

bool ContoursContain(const std::vector<TContour>& contours, TPointF p) {
    bool inside = false;
    for (const TContour& contour : contours) {
        const std::size_t n = contour.size();
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const TPointF& a = contour[i];
            const TPointF& b = contour[j];
            if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < (b.X - a.X) * (p.Y - a.Y) / (b.Y - a.Y) + a.X) inside = !inside;
        }
    }
    return inside;
}

TPictureCanvas::TPictureCanvas(int width, int height, TRgba ground)
    : FWidth(width),
      FHeight(height),
      FRgb(static_cast<std::size_t>(width) * height * 3),
      FMask(static_cast<std::size_t>(width) * height, 0.0f),
      FClip{0, 0, width, height},
      FDirty{width, height, 0, 0} {
    for (std::size_t i = 0; i < FRgb.size(); i += 3) {
        FRgb[i] = ground.R;
        FRgb[i + 1] = ground.G;
        FRgb[i + 2] = ground.B;
    }
}

void TPictureCanvas::SetClip(const TRectF& clip) {
    if (clip.IsEmpty()) {
        FClip = {0, 0, FWidth, FHeight};
        return;
    }
    FClip = {std::max(0, RoundToPixel(clip.Left)), std::max(0, RoundToPixel(clip.Top)),
             std::min(FWidth, RoundToPixel(clip.Right())), std::min(FHeight, RoundToPixel(clip.Bottom()))};
}

TPictureCanvas::TPixelBox TPictureCanvas::BoxWithin(double left, double top, double right, double bottom) const {
    const auto lower = [](double v, int limit) {
        return std::isfinite(v) ? static_cast<int>(std::max<double>(limit, std::floor(v))) : limit;
    };
    const auto upper = [](double v, int limit) {
        return std::isfinite(v) ? static_cast<int>(std::min<double>(limit, std::ceil(v))) : limit;
    };
    return {lower(left, FClip.X0), lower(top, FClip.Y0), upper(right, FClip.X1), upper(bottom, FClip.Y1)};
}

void TPictureCanvas::Cover(int x, int y, float coverage) {
    if (!(coverage > 0)) return;
    float& m = Mask(x, y);
    if (coverage > m) m = std::min(coverage, 1.0f);
    FDirty.X0 = std::min(FDirty.X0, x);
    FDirty.Y0 = std::min(FDirty.Y0, y);
    FDirty.X1 = std::max(FDirty.X1, x + 1);
    FDirty.Y1 = std::max(FDirty.Y1, y + 1);
}

void TPictureCanvas::Paint(TRgba colour) {
    const float alpha = colour.A / 255.0f;
    for (int y = FDirty.Y0; y < FDirty.Y1; ++y) {
        std::uint8_t* pixel = &FRgb[(static_cast<std::size_t>(y) * FWidth + FDirty.X0) * 3];
        float* mask = &Mask(FDirty.X0, y);
        for (int x = FDirty.X0; x < FDirty.X1; ++x, pixel += 3, ++mask) {
            const float a = *mask * alpha;
            if (a > 0) {
                pixel[0] = static_cast<std::uint8_t>(pixel[0] + (colour.R - pixel[0]) * a + 0.5f);
                pixel[1] = static_cast<std::uint8_t>(pixel[1] + (colour.G - pixel[1]) * a + 0.5f);
                pixel[2] = static_cast<std::uint8_t>(pixel[2] + (colour.B - pixel[2]) * a + 0.5f);
            }
            *mask = 0;
        }
    }
    FDirty = {FWidth, FHeight, 0, 0};
}

void TPictureCanvas::FillContours(const std::vector<TContour>& contours, TFillRule rule, TRgba colour) {
    struct TEdge {
        double X0, Y0, Y1, DxDy;
        int Winding;
    };
    std::vector<TEdge> edges;
    double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
    for (const TContour& contour : contours) {
        for (std::size_t i = 0, n = contour.size(); i < n; ++i) {
            const TPointF a = contour[i], b = contour[(i + 1) % n];
            if (!std::isfinite(a.X) || !std::isfinite(a.Y) || !std::isfinite(b.X) || !std::isfinite(b.Y)) continue;
            left = std::min({left, a.X, b.X});
            right = std::max({right, a.X, b.X});
            if (a.Y == b.Y) continue;
            const bool down = b.Y > a.Y;
            const TPointF& upper = down ? a : b;
            const TPointF& lower = down ? b : a;
            edges.push_back({upper.X, upper.Y, lower.Y, (lower.X - upper.X) / (lower.Y - upper.Y), down ? 1 : -1});
            top = std::min(top, upper.Y);
            bottom = std::max(bottom, lower.Y);
        }
    }
    const TPixelBox box = BoxWithin(left, top, right, bottom);
    if (edges.empty() || box.Empty()) return;
    std::sort(edges.begin(), edges.end(), [](const TEdge& a, const TEdge& b) { return a.Y0 < b.Y0; });

    // Per pixel row: the covered part of each pixel cut by a span's end
    // (area) and the steps where whole covered pixels begin and end
    // (steps), summed along the row afterwards.
    const int columns = box.X1 - box.X0;
    std::vector<float> area(columns + 1), steps(columns + 1);
    std::vector<std::pair<double, int>> crossings;
    std::vector<const TEdge*> active;
    std::size_t next = 0;
    const float share = 1.0f / kSubRows;
    const auto addSpan = [&](double from, double to) {
        from = std::max(from, static_cast<double>(box.X0)) - box.X0;
        to = std::min(to, static_cast<double>(box.X1)) - box.X0;
        if (!(to > from)) return;
        const int first = static_cast<int>(from), last = static_cast<int>(to);
        if (first == last) {
            area[first] += static_cast<float>(to - from) * share;
            return;
        }
        area[first] += static_cast<float>(first + 1 - from) * share;
        steps[first + 1] += share;
        steps[last] -= share;
        area[last] += static_cast<float>(to - last) * share;
    };
    const auto inside = [rule](int winding) { return rule == TFillRule::frOddEven ? (winding & 1) != 0 : winding != 0; };
    for (int y = box.Y0; y < box.Y1; ++y) {
        while (next < edges.size() && edges[next].Y0 < y + 1) active.push_back(&edges[next++]);
        std::erase_if(active, [y](const TEdge* e) { return e->Y1 <= y; });
        if (active.empty()) continue;
        std::fill(area.begin(), area.end(), 0.0f);
        std::fill(steps.begin(), steps.end(), 0.0f);
        for (int s = 0; s < kSubRows; ++s) {
            const double sy = y + (s + 0.5) / kSubRows;
            crossings.clear();
            for (const TEdge* e : active)
                if (e->Y0 <= sy && sy < e->Y1) crossings.emplace_back(e->X0 + (sy - e->Y0) * e->DxDy, e->Winding);
            std::sort(crossings.begin(), crossings.end());
            int winding = 0;
            double start = 0;
            for (const auto& [x, w] : crossings) {
                const bool before = inside(winding);
                winding += w;
                const bool after = inside(winding);
                if (!before && after) start = x;
                if (before && !after) addSpan(start, x);
            }
        }
        float run = 0;
        for (int i = 0; i < columns; ++i) {
            run += steps[i];
            Cover(box.X0 + i, y, run + area[i]);
        }
    }
    Paint(colour);
}

void TPictureCanvas::StrokeSegment(TPointF a, TPointF b, double width) {
    const double reach = width / 2 + 0.5;
    const TPixelBox box = BoxWithin(std::min(a.X, b.X) - reach, std::min(a.Y, b.Y) - reach,
                                    std::max(a.X, b.X) + reach, std::max(a.Y, b.Y) + reach);
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double length2 = dx * dx + dy * dy;
    for (int y = box.Y0; y < box.Y1; ++y) {
        for (int x = box.X0; x < box.X1; ++x) {
            const double px = x + 0.5 - a.X, py = y + 0.5 - a.Y;
            const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
            Cover(x, y, BandCoverage(std::hypot(px - t * dx, py - t * dy), width));
        }
    }
}

void TPictureCanvas::StrokeContours(const std::vector<TContour>& contours, bool closed, double width, TRgba colour) {
    for (const TContour& contour : contours) {
        if (contour.empty()) continue;
        if (contour.size() == 1) StrokeSegment(contour[0], contour[0], width);
        for (std::size_t i = 0; i + 1 < contour.size(); ++i) StrokeSegment(contour[i], contour[i + 1], width);
        if (closed && contour.size() > 2) StrokeSegment(contour.back(), contour.front(), width);
    }
    Paint(colour);
}

void TPictureCanvas::FillDisc(TPointF centre, double radius, TRgba colour) {
    const TPixelBox box = BoxWithin(centre.X - radius - 1, centre.Y - radius - 1, centre.X + radius + 1,
                                    centre.Y + radius + 1);
    for (int y = box.Y0; y < box.Y1; ++y)
        for (int x = box.X0; x < box.X1; ++x)
            Cover(x, y, InsideCoverage(std::hypot(x + 0.5 - centre.X, y + 0.5 - centre.Y) - radius));
    Paint(colour);
}

void TPictureCanvas::StrokeCircle(TPointF centre, double radius, double width, TRgba colour) {
    const double reach = radius + width / 2 + 1;
    const TPixelBox box = BoxWithin(centre.X - reach, centre.Y - reach, centre.X + reach, centre.Y + reach);
    // Pixels whose centres lie this far inside the ring are not touched by
    // it; skipping them keeps a large zone's edge as cheap as a small one's.
    const double inner = std::max(0.0, radius - width / 2 - 1);
    const auto cover = [&](int x, int y, double dy) {
        Cover(x, y, BandCoverage(std::hypot(x + 0.5 - centre.X, dy) - radius, width));
    };
    for (int y = box.Y0; y < box.Y1; ++y) {
        const double dy = y + 0.5 - centre.Y;
        if (std::abs(dy) >= inner) {
            for (int x = box.X0; x < box.X1; ++x) cover(x, y, dy);
            continue;
        }
        const double half = std::sqrt(inner * inner - dy * dy);
        int x = box.X0;
        for (; x < box.X1 && x + 0.5 - centre.X <= -half; ++x) cover(x, y, dy);
        x = std::max(x, static_cast<int>(std::ceil(centre.X + half - 0.5)));
        for (; x < box.X1; ++x) cover(x, y, dy);
    }
    Paint(colour);
}

void TPictureCanvas::FillRoundedRect(const TRectF& rect, double radius, TRgba colour) {
    const TPixelBox box = BoxWithin(rect.Left - 1, rect.Top - 1, rect.Right() + 1, rect.Bottom() + 1);
    for (int y = box.Y0; y < box.Y1; ++y)
        for (int x = box.X0; x < box.X1; ++x)
            Cover(x, y, InsideCoverage(RoundedRectDistance(rect, radius, {x + 0.5, y + 0.5})));
    Paint(colour);
}

void TPictureCanvas::StrokeRoundedRect(const TRectF& rect, double radius, double width, TRgba colour) {
    const double reach = width / 2 + 1;
    const TPixelBox box = BoxWithin(rect.Left - reach, rect.Top - reach, rect.Right() + reach, rect.Bottom() + reach);
    for (int y = box.Y0; y < box.Y1; ++y)
        for (int x = box.X0; x < box.X1; ++x)
            Cover(x, y, BandCoverage(RoundedRectDistance(rect, radius, {x + 0.5, y + 0.5}), width));
    Paint(colour);
}

void TPictureCanvas::FillAlignedRect(const TRectF& rect, TRgba colour) {
    const TPixelBox box = BoxWithin(RoundToPixel(rect.Left), RoundToPixel(rect.Top), RoundToPixel(rect.Right()),
                                    RoundToPixel(rect.Bottom()));
    for (int y = box.Y0; y < box.Y1; ++y)
        for (int x = box.X0; x < box.X1; ++x) Cover(x, y, 1.0f);
    Paint(colour);
}

}  // namespace velta
