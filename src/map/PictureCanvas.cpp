#include "map/PictureCanvas.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

namespace velta {

namespace {

inline float Clamp01(double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); }

// How much of a pixel whose centre lies at signed distance d from a shape's
// edge (negative inside) the shape covers: a pixel-wide box across the edge.
inline float InsideCoverage(double d) { return Clamp01(0.5 - d); }

// The same for a band of the given width centred on a line at distance d.
inline float BandCoverage(double d, double width) {
    return Clamp01(std::min(d + width / 2, 0.5) - std::max(d - width / 2, -0.5));
}

// Source over: the colour laid on a pixel with opacity a.
inline void Blend(std::uint8_t* pixel, float a, TRgba colour) {
    if (a >= 1) {
        pixel[0] = colour.R;
        pixel[1] = colour.G;
        pixel[2] = colour.B;
    } else if (a > 0) {
        pixel[0] = static_cast<std::uint8_t>(pixel[0] + (colour.R - pixel[0]) * a + 0.5f);
        pixel[1] = static_cast<std::uint8_t>(pixel[1] + (colour.G - pixel[1]) * a + 0.5f);
        pixel[2] = static_cast<std::uint8_t>(pixel[2] + (colour.B - pixel[2]) * a + 0.5f);
    }
}

// Blend with one opacity over many pixels: each channel's 256 possible
// results are worked out once, by Blend's own arithmetic, and looked up.
// The inside of a zone or a panel is thousands of pixels; a shape makes its
// table when its first long run comes, and keeps it for the rest.
class TBlendTable {
public:
    void Apply(std::uint8_t* pixel, int count, float a, TRgba colour) {
        if (count < kShortest && !FMade) {
            for (int i = 0; i < count; ++i, pixel += 3) Blend(pixel, a, colour);
            return;
        }
        if (!FMade) Make(a, colour);
        for (int i = 0; i < count; ++i, pixel += 3) {
            pixel[0] = FTable[0][pixel[0]];
            pixel[1] = FTable[1][pixel[1]];
            pixel[2] = FTable[2][pixel[2]];
        }
    }

private:
    static constexpr int kShortest = 16;
    void Make(float a, TRgba colour) {
        for (int v = 0; v < 256; ++v) {
            std::uint8_t p[3] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v)};
            Blend(p, a, colour);
            for (int c = 0; c < 3; ++c) FTable[c][v] = p[c];
        }
        FMade = true;
    }
    bool FMade = false;
    std::uint8_t FTable[3][256];
};

// count pixels set to the colour, as Blend sets an opaque one: the inside
// of a county is most of the picture, and copying the colour a few pixels
// at a time is cheaper than setting its bytes one by one.
void SetRun(std::uint8_t* pixel, int count, TRgba colour) {
    constexpr int kBlock = 16;
    std::uint8_t block[kBlock * 3];
    for (int i = 0; i < kBlock; ++i) {
        block[i * 3] = colour.R;
        block[i * 3 + 1] = colour.G;
        block[i * 3 + 2] = colour.B;
    }
    for (; count >= kBlock; count -= kBlock, pixel += sizeof block) std::memcpy(pixel, block, sizeof block);
    std::memcpy(pixel, block, static_cast<std::size_t>(count) * 3);
}

int RoundToPixel(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// A squared distance past a shape's reach by this factor puts the pixel
// surely outside, whatever the rounding of its square root; one short of
// the inner reach by the other, surely inside. The margins are far above a
// double's rounding and far below anything a pixel's coverage can show.
constexpr double kBeyond = 1 + 1e-9;
constexpr double kWithin = 1 - 1e-9;

inline double Length(double x, double y) { return std::sqrt(x * x + y * y); }

inline double RoundedRectDistance(const TRectF& rect, double radius, TPointF p) {
    const TPointF c = rect.Centre();
    const double qx = std::abs(p.X - c.X) - (rect.Width / 2 - radius);
    const double qy = std::abs(p.Y - c.Y) - (rect.Height / 2 - radius);
    // Within the straight sides, where most pixels of a panel lie, no square
    // root is needed for the same result.
    if (qx <= 0 && qy <= 0) return std::max(qx, qy) - radius;
    const double outside = Length(std::max(qx, 0.0), std::max(qy, 0.0));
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

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Large pages handed back by earlier pictures, kept for the next: a batch
// draws picture after picture, and a page already granted costs a clearing
// where a new one costs a grant. As many as pictures are drawn at once.
struct TLargePages {
    std::mutex Lock;
    std::vector<void*> Free;
    static constexpr std::size_t kKept = 4;
};

TLargePages& KeptLargePages() {
    static TLargePages pages;
    return pages;
}

}  // namespace

// Below a quarter of a large page the heap's memory, likely touched before,
// costs less. A large page is only ever granted at an address that is a
// multiple of its size: twice the size is mapped and all but an aligned
// large page handed back. Where the system grants none (large pages turned
// off, none free), the small pages are asked for all at once, a fraction of
// a fault each on a virtual machine; kernels before 5.14 refuse that too,
// which costs nothing.
TPixelMemory::TPixelMemory(std::size_t size) {
    if (size < kLargePage / 4) {
        FSmall.assign(size, 0);
        FData = FSmall.data();
        return;
    }
    if (size <= kLargePage) {
        TLargePages& kept = KeptLargePages();
        std::lock_guard<std::mutex> lock(kept.Lock);
        if (!kept.Free.empty()) {
            FMapping = kept.Free.back();
            kept.Free.pop_back();
        }
    }
    if (FMapping) {
        FMappedSize = kLargePage;
        FData = static_cast<std::uint8_t*>(FMapping);
        std::memset(FData, 0, size);
        return;
    }
    const std::size_t reserved = size <= kLargePage ? 2 * kLargePage : size;
    void* mapping = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) throw std::bad_alloc();
    auto* start = static_cast<std::uint8_t*>(mapping);
    FMapping = mapping;
    FMappedSize = reserved;
    if (size <= kLargePage) {
        const auto address = reinterpret_cast<std::uintptr_t>(start);
        auto* aligned = reinterpret_cast<std::uint8_t*>((address + kLargePage - 1) / kLargePage * kLargePage);
        if (aligned > start) ::munmap(start, static_cast<std::size_t>(aligned - start));
        const std::size_t tail = static_cast<std::size_t>(start + reserved - (aligned + kLargePage));
        if (tail) ::munmap(aligned + kLargePage, tail);
        FMapping = start = aligned;
        FMappedSize = kLargePage;
#ifdef MADV_HUGEPAGE
        ::madvise(start, kLargePage, MADV_HUGEPAGE);
#endif
    }
#ifdef MADV_POPULATE_WRITE
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    ::madvise(start, (size + page - 1) / page * page, MADV_POPULATE_WRITE);
#endif
    FData = start;
}

TPixelMemory::~TPixelMemory() {
    if (!FMapping) return;
    if (FMappedSize == kLargePage) {
        TLargePages& kept = KeptLargePages();
        std::lock_guard<std::mutex> lock(kept.Lock);
        if (kept.Free.size() < TLargePages::kKept) {
            kept.Free.push_back(FMapping);
            return;
        }
    }
    ::munmap(FMapping, FMappedSize);
}

TPictureCanvas::TPictureCanvas(int width, int height, TRgba ground)
    : FWidth(width),
      FHeight(height),
      FMemory(static_cast<std::size_t>(width) * height * 4),
      FRgb(FMemory.Data()),
      FMask(FMemory.Data() + static_cast<std::size_t>(width) * height * 3),
      FRow(static_cast<std::size_t>(width) + 2, 0.0f),
      FClip{0, 0, width, height} {
    // The mask starts zeroed, as the memory comes. The first row is laid
    // pixel by pixel and copied into the others, a block move each.
    if (width <= 0 || height <= 0) return;
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    for (std::size_t i = 0; i < stride; i += 3) {
        FRgb[i] = ground.R;
        FRgb[i + 1] = ground.G;
        FRgb[i + 2] = ground.B;
    }
    for (int y = 1; y < height; ++y) std::memcpy(FRgb + y * stride, FRgb, stride);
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

void TPictureCanvas::Touch(int y, int x0, int x1) {
    x0 = std::max(x0, FClip.X0);
    x1 = std::min(x1, FClip.X1);
    if (x1 > x0 && y >= FClip.Y0 && y < FClip.Y1) FSpans.push_back({y, x0, x1});
}

// Only the touched spans are visited, so a long thin outline costs its own
// pixels rather than its bounding box. Spans may overlap: a pixel's mask is
// cleared when it is painted, so it is painted once.
void TPictureCanvas::Paint(TRgba colour) {
    const float alpha = LayAlpha(colour);
    for (const TSpan& span : FSpans) {
        std::uint8_t* pixel = &FRgb[(static_cast<std::size_t>(span.Y) * FWidth + span.X0) * 3];
        std::uint8_t* mask = &Mask(span.X0, span.Y);
        for (int x = span.X0; x < span.X1; ++x, pixel += 3, ++mask) {
            if (!*mask) continue;
            Blend(pixel, *mask * alpha, colour);
            *mask = 0;
        }
    }
    FSpans.clear();
}

void TPictureCanvas::Lay(int x, int y, float coverage, float alpha, TRgba colour) {
    if (!(coverage > 0)) return;
    const auto c = static_cast<std::uint8_t>(std::min(coverage, 1.0f) * 255 + 0.5f);
    if (c) Blend(&FRgb[(static_cast<std::size_t>(y) * FWidth + x) * 3], c * alpha, colour);
}

template <class TCoverage>
void TPictureCanvas::LayShape(const TPixelBox& box, TRgba colour, TCoverage coverage) {
    const float alpha = LayAlpha(colour);
    TBlendTable whole;  // for the pixels covered whole, as Lay lays them
    for (int y = box.Y0; y < box.Y1; ++y) {
        for (int x = box.X0; x < box.X1;) {
            const float c = coverage(x, y);
            int end = x + 1;
            if (c < 1) {
                Lay(x, y, c, alpha, colour);
            } else {
                while (end < box.X1 && coverage(end, y) >= 1) ++end;
                whole.Apply(&FRgb[(static_cast<std::size_t>(y) * FWidth + x) * 3], end - x, 255 * alpha, colour);
            }
            x = end;
        }
    }
}

namespace {

// Exact area coverage: within one pixel row an edge adds, to each cell it
// crosses, the signed share of that pixel lying to its right; summed along
// the row these give how much of each pixel the contours wind around. Edges
// left or right of [left, right) are pressed onto that border, where they
// still cover everything to their right. The cells touched, [from, to), go
// into touched.
void AccumulateEdgeInRow(const TFillEdge& e, int y, double left, double right, float* row,
                         std::vector<std::pair<int, int>>& touched) {
    const double top = std::max<double>(y, e.TopY), bottom = std::min<double>(y + 1, e.BottomY);
    if (bottom <= top) return;
    const float d = static_cast<float>(bottom - top) * e.Winding;
    double xa = std::clamp(e.TopX + (top - e.TopY) * e.DxDy, left, right);
    double xb = std::clamp(e.TopX + (bottom - e.TopY) * e.DxDy, left, right);
    if (xb < xa) std::swap(xa, xb);
    const int ia = static_cast<int>(std::floor(xa));
    const int ib = static_cast<int>(std::ceil(xb));
    touched.emplace_back(ia, std::max(ib, ia + 1) + 1);
    if (ib <= ia + 1) {
        // Within one pixel: its share right of the edge's middle.
        const float middle = static_cast<float>(0.5 * (xa + xb) - ia);
        row[ia] += d * (1 - middle);
        row[ia + 1] += d * middle;
        return;
    }
    // Across several pixels: the covered area grows as a ramp.
    const float slope = static_cast<float>(1.0 / (xb - xa));
    const float fa = static_cast<float>(xa - ia);
    const float firstArea = 0.5f * slope * (1 - fa) * (1 - fa);
    const float fb = static_cast<float>(xb - ib + 1);
    const float lastArea = 0.5f * slope * fb * fb;
    row[ia] += d * firstArea;
    if (ib == ia + 2) {
        row[ia + 1] += d * (1 - firstArea - lastArea);
    } else {
        const float second = slope * (1.5f - fa);
        row[ia + 1] += d * (second - firstArea);
        for (int x = ia + 2; x < ib - 1; ++x) row[x] += d * slope;
        const float before = second + static_cast<float>(ib - ia - 3) * slope;
        row[ib - 1] += d * (1 - before - lastArea);
    }
    row[ib] += d * lastArea;
}

}  // namespace

// Row by row over the edges that cross the row. The odd-even rule folds the
// summed winding (a ring within a ring counts 2, a hole); the non-zero rule
// takes its size.
void TPictureCanvas::FillContours(const std::vector<TContour>& contours, TFillRule rule, TRgba colour) {
    // The canvas's own lists, cleared: a picture fills hundreds of letters.
    std::vector<TFillEdge>& edges = FEdges;
    std::vector<const TFillEdge*>& active = FActive;
    std::vector<std::pair<int, int>>& touched = FTouched;
    edges.clear();
    active.clear();
    double top = INFINITY, bottom = -INFINITY;
    for (const TContour& contour : contours) {
        for (std::size_t i = 0, n = contour.size(); i < n; ++i) {
            const TPointF a = contour[i], b = contour[(i + 1) % n];
            if (!std::isfinite(a.X) || !std::isfinite(a.Y) || !std::isfinite(b.X) || !std::isfinite(b.Y) || a.Y == b.Y)
                continue;
            const bool down = b.Y > a.Y;
            const TPointF& upper = down ? a : b;
            const TPointF& lower = down ? b : a;
            edges.push_back({upper.X, upper.Y, lower.Y, (lower.X - upper.X) / (lower.Y - upper.Y), down ? 1.0f : -1.0f});
            top = std::min(top, upper.Y);
            bottom = std::max(bottom, lower.Y);
        }
    }
    const TPixelBox box = BoxWithin(FClip.X0, top, FClip.X1, bottom);
    if (edges.empty() || box.Empty()) return;
    std::sort(edges.begin(), edges.end(), [](const TFillEdge& a, const TFillEdge& b) { return a.TopY < b.TopY; });
    std::size_t next = 0;
    float* row = FRow.data();
    const float alpha = colour.A / 255.0f;
    for (int y = box.Y0; y < box.Y1; ++y) {
        while (next < edges.size() && edges[next].TopY < y + 1) active.push_back(&edges[next++]);
        std::erase_if(active, [y](const TFillEdge* e) { return e->BottomY <= y; });
        touched.clear();
        for (const TFillEdge* e : active) AccumulateEdgeInRow(*e, y, box.X0, box.X1, row, touched);
        if (touched.empty()) continue;
        std::sort(touched.begin(), touched.end());
        std::uint8_t* pixels = &FRgb[static_cast<std::size_t>(y) * FWidth * 3];
        float winding = 0;
        // Only the cells some edge touched are visited, in order; the cells
        // after each that no edge reached keep its winding, so the coverage
        // is found once for the run. Inside a county, and outside, that is
        // most of a row.
        std::size_t t = 0;
        for (int x = touched[0].first; t < touched.size();) {
            const int to = touched[t].second;
            winding += row[x];
            row[x] = 0;
            int runEnd = x + 1;
            if (runEnd >= to) {
                // The next touched cell, past those that ended here.
                while (t < touched.size() && touched[t].second <= runEnd) ++t;
                if (t < touched.size()) runEnd = std::max(runEnd, touched[t].first);
            }
            const int paintEnd = std::min(runEnd, FClip.X1);
            float w = std::abs(winding);
            if (rule == TFillRule::frOddEven) {
                w -= 2.0f * static_cast<float>(static_cast<int>(w * 0.5f));
                if (w > 1) w = 2 - w;
            }
            // Each pixel's coverage is found once here, so it is laid on at
            // once rather than through the mask. Below half a 255th the
            // mask would have kept nothing either.
            if (w > 0.5f / 255 && paintEnd > x) {
                const float a = std::min(w, 1.0f) * alpha;
                if (a >= 1)
                    SetRun(&pixels[x * 3], paintEnd - x, colour);
                else
                    for (int p = x; p < paintEnd; ++p) Blend(&pixels[p * 3], a, colour);
            }
            x = runEnd;
        }
    }
}

// Each row visits only the columns near the segment: where the band of rows
// within reach of the row's centre meets the segment, widened by the reach.
void TPictureCanvas::StrokeSegment(TPointF a, TPointF b, double width) {
    const double reach = width / 2 + 0.5;
    const TPixelBox box = BoxWithin(std::min(a.X, b.X) - reach, std::min(a.Y, b.Y) - reach,
                                    std::max(a.X, b.X) + reach, std::max(a.Y, b.Y) + reach);
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double length2 = dx * dx + dy * dy;
    const double beyondReach2 = reach * reach * kBeyond;
    // Pixels this near the line are covered whole: no square root is needed
    // for them, nor any work where an earlier segment covered the pixel whole.
    const double inside = width / 2 - 0.5;
    const double within2 = inside > 0 ? inside * inside * kWithin : -1;
    for (int y = box.Y0; y < box.Y1; ++y) {
        const double cy = y + 0.5;
        double from = 0, to = 1;
        if (dy != 0) {
            const double t0 = (cy - reach - a.Y) / dy, t1 = (cy + reach - a.Y) / dy;
            from = std::max(0.0, std::min(t0, t1));
            to = std::min(1.0, std::max(t0, t1));
            if (from > to) continue;
        }
        const double xa = a.X + from * dx, xb = a.X + to * dx;
        const int x0 = std::max(box.X0, static_cast<int>(std::floor(std::min(xa, xb) - reach)));
        const int x1 = std::min(box.X1, static_cast<int>(std::ceil(std::max(xa, xb) + reach)));
        std::uint8_t* mask = x0 < x1 ? &Mask(x0, y) : nullptr;
        for (int x = x0; x < x1; ++x, ++mask) {
            if (*mask == 255) continue;
            const double px = x + 0.5 - a.X, py = cy - a.Y;
            const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
            const double ex = px - t * dx, ey = py - t * dy;
            const double distance2 = ex * ex + ey * ey;
            if (distance2 >= beyondReach2) continue;
            if (distance2 <= within2)
                *mask = 255;
            else
                Cover(x, y, BandCoverage(std::sqrt(distance2), width));
        }
        Touch(y, x0, x1);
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
    // Pixels this near the centre are covered whole, those this far not at
    // all: neither needs its distance taken.
    const double inside = radius - 0.5;
    const double within2 = inside > 0 ? inside * inside * kWithin : -1;
    const double beyond2 = (radius + 0.5) * (radius + 0.5) * kBeyond;
    LayShape(box, colour, [&](int x, int y) {
        const double ex = x + 0.5 - centre.X, ey = y + 0.5 - centre.Y;
        const double distance2 = ex * ex + ey * ey;
        if (distance2 <= within2) return 1.0f;
        return distance2 < beyond2 ? InsideCoverage(std::sqrt(distance2) - radius) : 0.0f;
    });
}

void TPictureCanvas::StrokeCircle(TPointF centre, double radius, double width, TRgba colour) {
    const double reach = radius + width / 2 + 1;
    const TPixelBox box = BoxWithin(centre.X - reach, centre.Y - reach, centre.X + reach, centre.Y + reach);
    // Pixels whose centres lie this far inside the ring are not touched by
    // it; skipping them keeps a large zone's edge as cheap as a small one's.
    const double inner = std::max(0.0, radius - width / 2 - 1);
    const float alpha = LayAlpha(colour);
    const auto cover = [&](int x, int y, double dy) {
        Lay(x, y, BandCoverage(Length(x + 0.5 - centre.X, dy) - radius, width), alpha, colour);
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
}

void TPictureCanvas::FillRoundedRect(const TRectF& rect, double radius, TRgba colour) {
    const TPixelBox box = BoxWithin(rect.Left - 1, rect.Top - 1, rect.Right() + 1, rect.Bottom() + 1);
    LayShape(box, colour,
             [&](int x, int y) { return InsideCoverage(RoundedRectDistance(rect, radius, {x + 0.5, y + 0.5})); });
}

void TPictureCanvas::StrokeRoundedRect(const TRectF& rect, double radius, double width, TRgba colour) {
    const double reach = width / 2 + 1;
    const TPixelBox box = BoxWithin(rect.Left - reach, rect.Top - reach, rect.Right() + reach, rect.Bottom() + reach);
    const float alpha = LayAlpha(colour);
    // Pixels whose centres lie within the straight sides and this far inside
    // both are more than half a pixel inside the line: they are passed over.
    // The margin is far above a double's rounding and far below a pixel.
    const TPointF centre = rect.Centre();
    const double clear = std::min(0.0, radius - width / 2 - 0.5) - 1e-6;
    const double clearX = rect.Width / 2 - radius + clear, clearY = rect.Height / 2 - radius + clear;
    for (int y = box.Y0; y < box.Y1; ++y) {
        int skipFrom = box.X1, skipTo = box.X1;
        if (std::abs(y + 0.5 - centre.Y) <= clearY && clearX > 0) {
            skipFrom = static_cast<int>(std::ceil(centre.X - clearX - 0.5));
            skipTo = static_cast<int>(std::floor(centre.X + clearX - 0.5)) + 1;
        }
        for (int x = box.X0; x < box.X1; ++x) {
            if (x >= skipFrom && x < skipTo) {
                x = skipTo - 1;
                continue;
            }
            Lay(x, y, BandCoverage(RoundedRectDistance(rect, radius, {x + 0.5, y + 0.5}), width), alpha, colour);
        }
    }
}

void TPictureCanvas::FillAlignedRect(const TRectF& rect, TRgba colour) {
    const TPixelBox box = BoxWithin(RoundToPixel(rect.Left), RoundToPixel(rect.Top), RoundToPixel(rect.Right()),
                                    RoundToPixel(rect.Bottom()));
    LayShape(box, colour, [](int, int) { return 1.0f; });
}

}  // namespace velta
