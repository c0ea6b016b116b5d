#pragma once
// Points and rectangles in picture pixels, for the plume map's layout and
// drawing without any window toolkit. Pixel (i, j) covers the square from
// (i, j) to (i + 1, j + 1); its centre is (i + 0.5, j + 0.5). A rectangle
// spans [Left, Left + Width) across and [Top, Top + Height) down.
#include <algorithm>

namespace velta {

struct TPointF {
    double X = 0;
    double Y = 0;

    TPointF operator+(TPointF o) const { return {X + o.X, Y + o.Y}; }
    TPointF operator-(TPointF o) const { return {X - o.X, Y - o.Y}; }
    TPointF operator*(double f) const { return {X * f, Y * f}; }
};

struct TSizeF {
    double Width = 0;
    double Height = 0;
};

struct TRectF {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;

    static TRectF Around(TPointF centre, TSizeF size) {
        return {centre.X - size.Width / 2, centre.Y - size.Height / 2, size.Width, size.Height};
    }

    double Right() const { return Left + Width; }
    double Bottom() const { return Top + Height; }
    TPointF Centre() const { return {Left + Width / 2, Top + Height / 2}; }
    TPointF TopLeft() const { return {Left, Top}; }
    TPointF BottomRight() const { return {Right(), Bottom()}; }
    TSizeF Size() const { return {Width, Height}; }
    bool IsEmpty() const { return !(Width > 0) || !(Height > 0); }

    // Each edge moved by the given amount, as a frame is grown or shrunk.
    TRectF Adjusted(double left, double top, double right, double bottom) const {
        return {Left + left, Top + top, Width - left + right, Height - top + bottom};
    }
    bool Contains(TPointF p) const { return p.X >= Left && p.X <= Right() && p.Y >= Top && p.Y <= Bottom(); }
    bool Contains(const TRectF& r) const {
        return !IsEmpty() && !r.IsEmpty() && r.Left >= Left && r.Right() <= Right() && r.Top >= Top &&
               r.Bottom() <= Bottom();
    }
    bool Intersects(const TRectF& r) const {
        return !IsEmpty() && !r.IsEmpty() && std::max(Left, r.Left) < std::min(Right(), r.Right()) &&
               std::max(Top, r.Top) < std::min(Bottom(), r.Bottom());
    }
    TRectF Intersected(const TRectF& r) const {
        const double left = std::max(Left, r.Left), top = std::max(Top, r.Top);
        const double right = std::min(Right(), r.Right()), bottom = std::min(Bottom(), r.Bottom());
        if (right <= left || bottom <= top) return {};
        return {left, top, right - left, bottom - top};
    }
};

}  // namespace velta
