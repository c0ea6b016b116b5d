#include "map/PlumePicture.h"

#include <cstdio>  // before jpeglib.h, which uses FILE
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include "foundation/Exceptions.h"
#include "foundation/dUtils.h"
#include "map/MapFont.h"
#include "map/PictureCanvas.h"

namespace velta {

namespace {

// Calm colours: pale land, a grey-blue ground for water and for everything
// outside the shipped outlines, thin grey county lines, darker state lines.
constexpr TRgba kGround{223, 230, 235};
constexpr TRgba kLand{248, 246, 240};
constexpr TRgba kCountyLine{160, 160, 160};
constexpr TRgba kStateLine{90, 90, 90};
constexpr TRgba kInk{45, 45, 45};
constexpr TRgba kLabelInk{95, 95, 95};
constexpr TRgba kRelease{215, 25, 25};
constexpr TRgba kWhite{255, 255, 255};
constexpr TRgba kHalo{255, 255, 255, 220};
constexpr TRgba kPanelEdge{170, 170, 170};
constexpr TRgba kPanel{255, 255, 255, 225};
constexpr TRgba kFurniture{255, 255, 255, 200};
constexpr TRgba kFrame{150, 150, 150};

struct TZoneStyle {
    const char* Name;
    TRgba Fill;
    TRgba Edge;
};
constexpr TZoneStyle kAegl1{"AEGL-1", {30, 110, 230, 128}, {20, 80, 190}};
constexpr TZoneStyle kAegl2{"AEGL-2", {240, 150, 20, 120}, {190, 110, 0}};
constexpr TZoneStyle kAegl3{"AEGL-3", {140, 30, 150, 120}, {110, 20, 120}};

constexpr double kMargin = 8;
constexpr double kScaleBarMaxPixels = 150;
constexpr double kSmallText = 11;
constexpr double kHeaderText = 12;

std::string FormatNumber(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string MilesText(double miles) { return FormatNumber(miles < 1 ? "%.2f" : "%.1f", miles) + " mi"; }

// A polygon's bounding rectangle, as the label search needs it.
TRectF ContoursBox(const std::vector<TContour>& contours) {
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const TContour& contour : contours)
        for (const TPointF& p : contour) {
            left = std::min(left, p.X);
            right = std::max(right, p.X);
            top = std::min(top, p.Y);
            bottom = std::max(bottom, p.Y);
        }
    if (left > right) return {};
    return {left, top, right - left, bottom - top};
}

// True when the segment from a to b meets the rectangle's border.
bool SegmentCrossesBorder(TPointF a, TPointF b, const TRectF& r) {
    const bool aInside = r.Contains(a), bInside = r.Contains(b);
    if (aInside != bInside) return true;
    if (aInside) return false;
    // Both ends outside: clip the segment to the rectangle (Liang-Barsky).
    double t0 = 0, t1 = 1;
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.X - r.Left, r.Right() - a.X, a.Y - r.Top, r.Bottom() - a.Y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

// A rectangle lies within an odd-even shape when its centre is inside and
// no edge of the shape crosses its border or starts within it.
bool ContoursContainRect(const std::vector<TContour>& contours, const TRectF& box, const TRectF& extent) {
    if (!extent.Contains(box)) return false;
    for (const TContour& contour : contours) {
        if (contour.empty()) continue;
        for (std::size_t i = 0, n = contour.size(); i < n; ++i)
            if (SegmentCrossesBorder(contour[i], contour[(i + 1) % n], box)) return false;
    }
    if (!ContoursContain(contours, box.Centre())) return false;
    return std::none_of(contours.begin(), contours.end(),
                        [&](const TContour& c) { return !c.empty() && box.Contains(c.front()); });
}

std::vector<TContour> RingsContours(const std::vector<TRing>& rings, const TMapProjection& projection) {
    std::vector<TContour> contours;
    for (const TRing& ring : rings) {
        if (ring.empty()) continue;
        TContour& contour = contours.emplace_back();
        contour.reserve(ring.size());
        for (const TLonLat& point : ring) contour.push_back(projection.ToPixel(point));
    }
    return contours;
}

enum class THorizontal { hLeft, hCentre };

class TPlumePainter {
public:
    TPlumePainter(const TPlumeScene& scene, const TBoundaries* boundaries)
        : FScene(scene),
          FBoundaries(boundaries),
          FFont(TMapFont::Regular()),
          FBold(TMapFont::Bold()),
          FProjection(TPlumeMapLayout::ProjectionFor(scene)),
          FCanvas(TPlumeMapLayout::kWidth, TPlumeMapLayout::kHeight, kGround) {}

    const TPictureCanvas& Paint() {
        FCanvas.SetClip(TPlumeMapLayout::MapArea());
        std::vector<TVisibleOutline> outlines;
        if (FBoundaries) outlines = FBoundaries->OutlinesIn(FProjection.VisibleBox(TPlumeMapLayout::MapArea()));
        DrawOutlines(outlines);
        DrawZones();
        ReserveFurniture();
        DrawCountyNames(outlines);
        DrawReleasePoint();
        if (!FBoundaries) DrawMissingBoundariesNote();
        DrawLegend();
        DrawScaleBar();
        DrawNorthArrow();
        FCanvas.SetClip({});
        DrawHeader();
        FCanvas.StrokeContours({{{0.5, 0.5}, {TPlumeMapLayout::kWidth - 0.5, 0.5},
                                 {TPlumeMapLayout::kWidth - 0.5, TPlumeMapLayout::kHeight - 0.5},
                                 {0.5, TPlumeMapLayout::kHeight - 0.5}}},
                               true, 1, kFrame);
        return FCanvas;
    }

private:
    // A line of text in a box, its baseline on a whole pixel row as a
    // window toolkit places hinted text.
    void DrawText(const TMapFont& font, double size, const TRectF& box, THorizontal align, const std::string& text,
                  TRgba ink) {
        const double ascent = font.Ascent(size), descent = font.Descent(size);
        const double x = align == THorizontal::hLeft ? box.Left : box.Left + (box.Width - font.Advance(text, size)) / 2;
        const double y = std::round(box.Top + (box.Height - ascent - descent) / 2 + ascent);
        for (const std::vector<TContour>& letter : font.LetterOutlines(text, size, {x, y}))
            FCanvas.FillContours(letter, TFillRule::frNonZero, ink);
    }

    // A text with a white halo, readable over lines and the translucent zones.
    void DrawHaloText(const TRectF& box, const std::string& text, TRgba ink) {
        const TPointF centre = box.Centre();
        const TPointF baseline{centre.X - FFont.Advance(text, kSmallText) / 2,
                               centre.Y + (FFont.Ascent(kSmallText) - FFont.Descent(kSmallText)) / 2};
        const std::vector<std::vector<TContour>> letters = FFont.LetterOutlines(text, kSmallText, baseline);
        std::vector<TContour> outline;
        for (const std::vector<TContour>& letter : letters) outline.insert(outline.end(), letter.begin(), letter.end());
        FCanvas.StrokeContours(outline, true, 3, kHalo);
        for (const std::vector<TContour>& letter : letters) FCanvas.FillContours(letter, TFillRule::frNonZero, ink);
    }

    // A line with square ends, as a legend key.
    void DrawKeyLine(TPointF centre, double halfLength, double width, TRgba colour) {
        const double dx = halfLength + width / 2, dy = width / 2;
        FCanvas.FillContours({{{centre.X - dx, centre.Y - dy}, {centre.X + dx, centre.Y - dy},
                               {centre.X + dx, centre.Y + dy}, {centre.X - dx, centre.Y + dy}}},
                             TFillRule::frNonZero, colour);
    }

    void DrawDisc(TPointF centre, double radius, TRgba fill, TRgba edge, double edgeWidth) {
        FCanvas.FillDisc(centre, radius, fill);
        FCanvas.StrokeCircle(centre, radius, edgeWidth, edge);
    }

    void DrawOutlines(const std::vector<TVisibleOutline>& outlines) {
        for (const TVisibleOutline& shown : outlines) {
            if (shown.Outline->Kind != TOutlineKind::okCounty) continue;
            const std::vector<TContour> contours = RingsContours(shown.Rings, FProjection);
            FCanvas.FillContours(contours, TFillRule::frOddEven, kLand);
            FCanvas.StrokeContours(contours, true, 0.9, kCountyLine);
        }
        for (const TVisibleOutline& shown : outlines) {
            if (shown.Outline->Kind != TOutlineKind::okState) continue;
            FCanvas.StrokeContours(RingsContours(shown.Rings, FProjection), true, 1.8, kStateLine);
        }
    }

    std::vector<std::pair<const TZoneStyle*, double>> Zones() const {
        std::vector<std::pair<const TZoneStyle*, double>> zones;
        for (const auto& zone : {std::make_pair(&kAegl1, FScene.AEGL1Miles), std::make_pair(&kAegl2, FScene.AEGL2Miles),
                                 std::make_pair(&kAegl3, FScene.AEGL3Miles)})
            if (zone.second > 0 && std::isfinite(zone.second)) zones.push_back(zone);
        return zones;
    }

    // Largest first, so that the inner zones stay visible on top.
    void DrawZones() {
        auto zones = Zones();
        std::stable_sort(zones.begin(), zones.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        for (const auto& [style, miles] : zones)
            DrawDisc(FProjection.CentrePixel(), miles * FProjection.PixelsPerMile(), style->Fill, style->Edge, 2);
    }

    void DrawReleasePoint() { DrawDisc(FProjection.CentrePixel(), 5, kRelease, kWhite, 1.5); }

    enum class TLegendKey { lkZone, lkNone, lkRelease, lkCountyLine, lkStateLine };
    struct TLegendEntry {
        TLegendKey Key;
        const TZoneStyle* Zone;
        std::string Text;
    };

    std::vector<TLegendEntry> LegendEntries() const {
        std::vector<TLegendEntry> entries;
        for (const auto& [style, miles] : Zones())
            entries.push_back({TLegendKey::lkZone, style, std::string(style->Name) + " zone, " + MilesText(miles) + " radius"});
        if (!(FScene.AEGL1Miles > 0)) entries.push_back({TLegendKey::lkNone, nullptr, "No AEGL-1 zone"});
        entries.push_back({TLegendKey::lkRelease, nullptr, "Release point"});
        if (FBoundaries) {
            entries.push_back({TLegendKey::lkCountyLine, nullptr, "County line"});
            entries.push_back({TLegendKey::lkStateLine, nullptr, "State line"});
        }
        return entries;
    }

    TRectF LegendRect() const {
        double width = 0;
        const auto entries = LegendEntries();
        for (const TLegendEntry& entry : entries) width = std::max(width, FFont.Advance(entry.Text, kSmallText));
        const double height = static_cast<double>(entries.size()) * 16 + 8;
        const TRectF area = TPlumeMapLayout::MapArea();
        return {area.Left + kMargin, area.Bottom() - kMargin - height, width + 40, height};
    }

    void DrawLegend() {
        const TRectF box = LegendRect();
        FCanvas.FillRoundedRect(box, 3, kPanel);
        FCanvas.StrokeRoundedRect(box, 3, 1, kPanelEdge);
        double y = box.Top + 4;
        for (const TLegendEntry& entry : LegendEntries()) {
            const TRectF row{box.Left + 6, y, box.Width - 12, 16};
            const TPointF key{row.Left + 12, row.Centre().Y};
            switch (entry.Key) {
                case TLegendKey::lkZone:
                    DrawDisc(key, 6, entry.Zone->Fill, entry.Zone->Edge, 1.5);
                    break;
                case TLegendKey::lkRelease:
                    DrawDisc(key, 4.5, kRelease, kWhite, 1);
                    break;
                case TLegendKey::lkCountyLine:
                    DrawKeyLine(key, 10, 1.2, kCountyLine);
                    break;
                case TLegendKey::lkStateLine:
                    DrawKeyLine(key, 10, 2, kStateLine);
                    break;
                case TLegendKey::lkNone:
                    break;
            }
            DrawText(FFont, kSmallText, row.Adjusted(28, 0, 0, 0), THorizontal::hLeft, entry.Text, kInk);
            y += 16;
        }
    }

    TRectF ScaleBarBox() const {
        const TRectF area = TPlumeMapLayout::MapArea();
        return {area.Right() - kMargin - kScaleBarMaxPixels - 16, area.Bottom() - kMargin - 34, kScaleBarMaxPixels + 16,
                34};
    }

    void DrawScaleBar() {
        const double miles = ScaleBarMiles(FProjection.PixelsPerMile(), kScaleBarMaxPixels);
        if (miles <= 0) return;
        const double length = miles * FProjection.PixelsPerMile();
        const TRectF box = ScaleBarBox();
        const double right = box.Right() - 8;
        const double left = right - length;
        const double y = box.Bottom() - 10;
        FCanvas.FillRoundedRect({left - 8, box.Top, length + 16, box.Height}, 3, kFurniture);
        FCanvas.FillAlignedRect({left, y - 2, length, 4}, kInk);
        FCanvas.FillAlignedRect({left, y - 6, 1.5, 10}, kInk);
        FCanvas.FillAlignedRect({right - 1.5, y - 6, 1.5, 10}, kInk);
        const std::string text = FormatNumber("%g", miles) + (miles == 1 ? " mile" : " miles");
        DrawText(FFont, kSmallText, {left - 8, box.Top + 2, length + 16, 14}, THorizontal::hCentre, text, kInk);
    }

    TRectF NorthArrowBox() const {
        const TRectF area = TPlumeMapLayout::MapArea();
        return {area.Right() - kMargin - 26, area.Top + kMargin, 26, 40};
    }

    void DrawNorthArrow() {
        const TRectF box = NorthArrowBox();
        FCanvas.FillRoundedRect(box, 3, kFurniture);
        const double cx = box.Centre().X;
        const double tip = box.Top + 17, base = box.Bottom() - 4;
        const std::vector<TContour> west{{{cx, tip}, {cx - 7, base}, {cx, base - 5}}};
        const std::vector<TContour> east{{{cx, tip}, {cx + 7, base}, {cx, base - 5}}};
        FCanvas.FillContours(west, TFillRule::frNonZero, kInk);
        FCanvas.FillContours(east, TFillRule::frNonZero, kWhite);
        FCanvas.StrokeContours(east, true, 1, kInk);
        DrawText(FBold, kHeaderText, {box.Left, box.Top + 1, box.Width, 15}, THorizontal::hCentre, "N", kInk);
    }

    void DrawHeader() {
        const TRectF band{0, 0, TPlumeMapLayout::kWidth, TPlumeMapLayout::kHeaderHeight};
        FCanvas.FillAlignedRect(band, kWhite);
        FCanvas.FillAlignedRect({0, band.Bottom(), band.Width, 1}, kPanelEdge);
        std::string text = "Release point: " + FScene.Address;
        if (!FScene.LocatedBy.empty()) text += " (" + FScene.LocatedBy + ')';
        const TRectF textBox = band.Adjusted(10, 0, -10, 0);
        DrawText(FFont, kHeaderText, textBox, THorizontal::hLeft, FFont.ElideMiddle(text, kHeaderText, textBox.Width),
                 kInk);
    }

    void DrawMissingBoundariesNote() {
        const TRectF box = TPlumeMapLayout::MapArea().Adjusted(kMargin, kMargin, -60, 0);
        DrawHaloText({box.Left, box.Top, 260, 16}, "County boundaries are not available.", kInk);
    }

    void ReserveFurniture() {
        FTaken = {LegendRect(), ScaleBarBox(), NorthArrowBox()};
        FTaken.push_back(TRectF::Around(FProjection.CentrePixel(), {18, 18}));
    }

    struct TCandidate {
        std::string Text;
        TPointF Centre;
        std::vector<TContour> Shape;
        TRectF Extent;
        double Size;
        bool HoldsRelease;
    };

    // County names inside their county, never over one another or over the
    // legend, scale or arrow: the release point's county first, then the
    // largest. A name goes at its county's centre when that is free, else at
    // the nearest free spot of the county's part of the picture.
    void DrawCountyNames(const std::vector<TVisibleOutline>& outlines) {
        std::map<std::string, std::string> stateCodes;
        std::set<std::string> countyStates;
        for (const TVisibleOutline& shown : outlines) {
            if (shown.Outline->Kind == TOutlineKind::okState)
                stateCodes[shown.Outline->Fips] = StateAbbreviation(shown.Outline->Name);
            else
                countyStates.insert(shown.Outline->Fips.substr(0, 2));
        }
        std::vector<TCandidate> candidates;
        for (const TVisibleOutline& shown : outlines) {
            if (shown.Outline->Kind != TOutlineKind::okCounty || !shown.HasLabelPoint || shown.Outline->Name.empty())
                continue;
            std::string text = shown.Outline->Name;
            // Two states in view bring twin names (Lake, IL and Lake, IN).
            const auto code = stateCodes.find(shown.Outline->Fips.substr(0, 2));
            if (countyStates.size() > 1 && code != stateCodes.end() && code->second != "XX") text += ", " + code->second;
            std::vector<TContour> shape = RingsContours(shown.Rings, FProjection);
            const TRectF extent = ContoursBox(shape);
            const bool holdsRelease = ContoursContain(shape, FProjection.CentrePixel());
            candidates.push_back({text, FProjection.ToPixel(shown.LabelPoint), std::move(shape), extent,
                                  extent.Width * extent.Height, holdsRelease});
        }
        std::stable_sort(candidates.begin(), candidates.end(), [](const TCandidate& a, const TCandidate& b) {
            return a.HoldsRelease != b.HoldsRelease ? a.HoldsRelease : a.Size > b.Size;
        });
        const double height = FFont.Ascent(kSmallText) + FFont.Descent(kSmallText);
        for (const TCandidate& label : candidates) {
            const TSizeF size{FFont.Advance(label.Text, kSmallText) + 4, height};
            if (const auto box = LabelPlace(label, size)) {
                DrawHaloText(*box, label.Text, kLabelInk);
                FTaken.push_back(box->Adjusted(-6, -3, 6, 3));
            }
        }
    }

    // True when a label box would sit across the edge of a zone circle,
    // where the edge line cuts through the name.
    bool CrossesZoneEdge(const TRectF& box) const {
        const TPointF c = FProjection.CentrePixel();
        const double nearX = std::clamp(c.X, box.Left, box.Right());
        const double nearY = std::clamp(c.Y, box.Top, box.Bottom());
        const double nearest = std::hypot(nearX - c.X, nearY - c.Y);
        const double farX = std::max(std::abs(box.Left - c.X), std::abs(box.Right() - c.X));
        const double farY = std::max(std::abs(box.Top - c.Y), std::abs(box.Bottom() - c.Y));
        const double farthest = std::hypot(farX, farY);
        for (const auto& zone : Zones()) {
            const double radius = zone.second * FProjection.PixelsPerMile();
            if (nearest <= radius + 2 && farthest >= radius - 2) return true;
        }
        return false;
    }

    std::optional<TRectF> LabelPlace(const TCandidate& label, TSizeF size) const {
        const TRectF inside = TPlumeMapLayout::MapArea().Adjusted(4, 4, -4, -4);
        const auto fits = [&](TPointF at, bool clearOfZoneEdges) {
            const TRectF box = TRectF::Around(at, size);
            if (!inside.Contains(box) || !ContoursContain(label.Shape, at)) return false;
            if (clearOfZoneEdges && CrossesZoneEdge(box)) return false;
            if (std::any_of(FTaken.begin(), FTaken.end(), [&](const TRectF& r) { return r.Intersects(box); }))
                return false;
            return ContoursContainRect(label.Shape, box, label.Extent);
        };
        const TRectF visible = label.Extent.Intersected(inside);
        if (visible.IsEmpty()) return std::nullopt;
        const TPointF target{std::clamp(label.Centre.X, visible.Left, visible.Right()),
                             std::clamp(label.Centre.Y, visible.Top, visible.Bottom())};
        // The centre first, then the grid's spots nearest the target first.
        std::vector<std::pair<double, TPointF>> spots{{0.0, label.Centre}};
        for (double y = visible.Top + size.Height / 2; y <= visible.Bottom() - size.Height / 2; y += 14)
            for (double x = visible.Left + size.Width / 2; x <= visible.Right() - size.Width / 2; x += 20)
                spots.push_back({std::sqrt((x - target.X) * (x - target.X) + (y - target.Y) * (y - target.Y)), {x, y}});
        std::stable_sort(spots.begin() + 1, spots.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const bool clearOfZoneEdges : {true, false})
            for (const auto& [distance, spot] : spots)
                if (fits(spot, clearOfZoneEdges)) return TRectF::Around(spot, size);
        return std::nullopt;
    }

    const TPlumeScene& FScene;
    const TBoundaries* FBoundaries;
    const TMapFont& FFont;
    const TMapFont& FBold;
    TMapProjection FProjection;
    TPictureCanvas FCanvas;
    std::vector<TRectF> FTaken;
};

// libjpeg reports errors through a callback that must not return.
struct TJpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Escape;
};

[[noreturn]] void JpegFailed(j_common_ptr info) { std::longjmp(reinterpret_cast<TJpegError*>(info->err)->Escape, 1); }

// Compresses RGB rows with libjpeg. Only plain data lives in this frame, so
// leaving it by longjmp skips no destructor.
bool CompressRgb(const std::uint8_t* rgb, int width, int height, unsigned char*& out, unsigned long& outSize) {
    jpeg_compress_struct info{};
    TJpegError error{};
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = JpegFailed;
    if (setjmp(error.Escape)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // 96 dots an inch, as pictures saved by window toolkits say.
    info.density_unit = 1;
    info.X_density = 96;
    info.Y_density = 96;
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[info.next_scanline * stride]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

TMapProjection TPlumeMapLayout::ProjectionFor(const TPlumeScene& scene) {
    const TRectF area = MapArea();
    const double largest = std::max({scene.AEGL1Miles, scene.AEGL2Miles, scene.AEGL3Miles});
    return TMapProjection(scene.Release, area.Centre(), TMapProjection::PixelsPerMileFor(largest, area.Size()));
}

TPlumePicture RenderPlumePicture(const TPlumeScene& scene, const TBoundaries* boundaries) {
    TPlumePainter painter(scene, boundaries);
    const TPictureCanvas& canvas = painter.Paint();
    return {canvas.Width(), canvas.Height(), canvas.CopyRgb()};
}

namespace {

std::string EncodeRgbJpeg(const std::uint8_t* rgb, int width, int height) {
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const bool written = CompressRgb(rgb, width, height, out, outSize);
    std::string bytes = written ? std::string(reinterpret_cast<const char*>(out), outSize) : std::string();
    std::free(out);
    if (!written) throw EInOutError("The plume map picture could not be encoded as JPEG.");
    return bytes;
}

}  // namespace

std::string EncodePlumeJpeg(const TPlumePicture& picture) {
    const bool whole = !picture.Empty() && picture.Rgb.size() == static_cast<std::size_t>(picture.Width) * picture.Height * 3;
    if (!whole) throw EInOutError("The plume map picture could not be encoded as JPEG.");
    return EncodeRgbJpeg(picture.Rgb.data(), picture.Width, picture.Height);
}

// Straight from the canvas: a copy of its pixels would be as much fresh
// memory again.
std::string DrawPlumeJpeg(const TPlumeScene& scene, const TBoundaries* boundaries) {
    TPlumePainter painter(scene, boundaries);
    const TPictureCanvas& canvas = painter.Paint();
    return EncodeRgbJpeg(canvas.Rgb().data(), canvas.Width(), canvas.Height());
}

bool SaveAnalysisPlumeMap(const TCAnalysis& analysis, const std::string& folder, const std::string& workbookName,
                          TFlush flush) {
    return SaveAnalysisPlumeMap(analysis, folder, workbookName, DrawPlumeJpeg, flush);
}

}  // namespace velta
