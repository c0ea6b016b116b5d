#pragma once
// A small antialiased drawing surface for the plume map, so that the command
// line draws the picture without loading a window toolkit and its fonts and
// plugins. 8-bit RGB pixels; a shape's coverage (how much of each pixel it
// covers, 0 to 1) is laid over the pixels in its colour, source over. Shapes
// that overlap within one drawing call (the pieces of a stroked outline, the
// contours of one path) count once, as one shape does: a stroked outline
// gathers its coverage in a mask first.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "map/PixelGeometry.h"

namespace velta {

struct TRgba {
    std::uint8_t R = 0, G = 0, B = 0, A = 255;
};

// One closed ring of a filled shape, or one line of a stroked one.
using TContour = std::vector<TPointF>;

// Odd-even: a point is inside when a ray from it crosses the contours an odd
// number of times, so a ring within a ring is a hole (the county outlines).
// Non-zero: inside when the contours wind around it, the rule of font
// outlines.
enum class TFillRule { frOddEven, frNonZero };

// One edge of a filled shape, from its upper end to its lower end.
struct TFillEdge {
    double TopX, TopY, BottomY, DxDy;
    float Winding;  // +1 running down, -1 running up
};

// True when p is inside the contours by the odd-even rule.
bool ContoursContain(const std::vector<TContour>& contours, TPointF p);

// Memory for a canvas's pixels and coverage, zeroed. A picture's worth
// comes fresh from the kernel, where the first write to each page cost more
// than all the drawing; it is asked for as one large page where the system
// offers them, which took a seventh of the time of the small ones here.
class TPixelMemory {
public:
    explicit TPixelMemory(std::size_t size);
    ~TPixelMemory();
    TPixelMemory(const TPixelMemory&) = delete;
    TPixelMemory& operator=(const TPixelMemory&) = delete;

    std::uint8_t* Data() const { return FData; }

private:
    std::uint8_t* FData = nullptr;
    void* FMapping = nullptr;
    std::size_t FMappedSize = 0;
    std::vector<std::uint8_t> FSmall;  // a small canvas's, from the heap
};

class TPictureCanvas {
public:
    TPictureCanvas(int width, int height, TRgba ground);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Rows of Width() * 3 bytes, red, green, blue, top row first.
    std::span<const std::uint8_t> Rgb() const { return {FRgb, static_cast<std::size_t>(FWidth) * FHeight * 3}; }
    std::vector<std::uint8_t> CopyRgb() const { return {Rgb().begin(), Rgb().end()}; }

    // Later drawing stays within the whole pixels of the rectangle; an empty
    // rectangle lifts the limit.
    void SetClip(const TRectF& clip);

    void FillContours(const std::vector<TContour>& contours, TFillRule rule, TRgba colour);
    // A line of the given width centred on each contour, with round joins
    // and ends; closed contours also join their last point to the first.
    void StrokeContours(const std::vector<TContour>& contours, bool closed, double width, TRgba colour);
    void FillDisc(TPointF centre, double radius, TRgba colour);
    void StrokeCircle(TPointF centre, double radius, double width, TRgba colour);
    void FillRoundedRect(const TRectF& rect, double radius, TRgba colour);
    void StrokeRoundedRect(const TRectF& rect, double radius, double width, TRgba colour);
    // Without antialiasing: the rectangle's edges are rounded to the
    // nearest pixel boundary, so a bar stays crisp.
    void FillAlignedRect(const TRectF& rect, TRgba colour);

private:
    struct TPixelBox {
        int X0, Y0, X1, Y1;  // [X0, X1) x [Y0, Y1), within the clip
        bool Empty() const { return X1 <= X0 || Y1 <= Y0; }
    };
    TPixelBox BoxWithin(double left, double top, double right, double bottom) const;
    std::uint8_t& Mask(int x, int y) { return FMask[static_cast<std::size_t>(y) * FWidth + x]; }
    // The shape being drawn covers at least this much of a pixel within the
    // clip; overlapping pieces of one shape count once. Kept in 255ths, as
    // fine as the 8-bit pixels it is laid over.
    void Cover(int x, int y, float coverage) {
        if (!(coverage > 0)) return;
        const auto c = static_cast<std::uint8_t>(std::min(coverage, 1.0f) * 255 + 0.5f);
        std::uint8_t& m = Mask(x, y);
        if (c > m) m = c;
    }
    // A shape that reaches each pixel once lays its coverage on at once, in
    // the same steps as Paint takes from the mask: the mask's round trip
    // and its spans cost more than the drawing. alpha: LayAlpha(colour).
    void Lay(int x, int y, float coverage, float alpha, TRgba colour);
    static float LayAlpha(TRgba colour) { return colour.A / (255.0f * 255.0f); }
    // Lays a shape that reaches each pixel of the box once, coverage(x, y)
    // giving how much; its runs of pixels covered whole are laid together.
    template <class TCoverage>
    void LayShape(const TPixelBox& box, TRgba colour, TCoverage coverage);
    // Pixels [x0, x1) of row y may have been covered.
    void Touch(int y, int x0, int x1);
    // Lays the mask over the pixels in the colour and clears it.
    void Paint(TRgba colour);
    void StrokeSegment(TPointF a, TPointF b, double width);

    int FWidth;
    int FHeight;
    // The pixels, then the mask (one byte a pixel), in one block.
    TPixelMemory FMemory;
    std::uint8_t* FRgb;
    std::uint8_t* FMask;
    // Filling: the signed coverage the edges add along one row (Width + 2
    // cells, the last two for edges on the right border).
    std::vector<float> FRow;
    TPixelBox FClip;
    struct TSpan {
        int Y, X0, X1;
    };
    std::vector<TSpan> FSpans;
    // Filling's edges, those crossing the row, and the cells they touched.
    std::vector<TFillEdge> FEdges;
    std::vector<const TFillEdge*> FActive;
    std::vector<std::pair<int, int>> FTouched;
};

}  // namespace velta
