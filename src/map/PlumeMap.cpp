#include "map/PlumeMap.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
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

namespace velta {

namespace {

// Calm colours: pale land, a grey-blue ground for water and for everything
// outside the shipped outlines, thin grey county lines, darker state lines.
const QColor kGround(223, 230, 235);
const QColor kLand(248, 246, 240);
const QColor kCountyLine(160, 160, 160);
const QColor kStateLine(90, 90, 90);
const QColor kInk(45, 45, 45);
const QColor kLabelInk(95, 95, 95);
const QColor kRelease(215, 25, 25);

struct TZoneStyle {
    const char* Name;
    QColor Fill;
    QColor Edge;
};
const TZoneStyle kAegl1{"AEGL-1", QColor(30, 110, 230, 128), QColor(20, 80, 190)};
const TZoneStyle kAegl2{"AEGL-2", QColor(240, 150, 20, 120), QColor(190, 110, 0)};
const TZoneStyle kAegl3{"AEGL-3", QColor(140, 30, 150, 120), QColor(110, 20, 120)};

constexpr double kMargin = 8;
constexpr double kScaleBarMaxPixels = 150;

QFont MapFont(int pixelSize, bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QString MilesText(double miles) {
    return QString::number(miles, 'f', miles < 1 ? 2 : 1) + QStringLiteral(" mi");
}

QPainterPath RingsPath(const std::vector<TRing>& rings, const TMapProjection& projection) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const TRing& ring : rings) {
        if (ring.empty()) continue;
        path.moveTo(projection.ToPixel(ring.front()));
        for (std::size_t k = 1; k < ring.size(); ++k) path.lineTo(projection.ToPixel(ring[k]));
        path.closeSubpath();
    }
    return path;
}

// A text with a white halo, readable over lines and the translucent zones.
void DrawHaloText(QPainter& painter, const QRectF& box, const QString& text, const QColor& ink) {
    QPainterPath path;
    const QFontMetricsF metrics(painter.font());
    const QPointF baseline(box.center().x() - metrics.horizontalAdvance(text) / 2,
                           box.center().y() + (metrics.ascent() - metrics.descent()) / 2);
    path.addText(baseline, painter.font(), text);
    painter.strokePath(path, QPen(QColor(255, 255, 255, 220), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(path, ink);
}

class TPlumePainter {
public:
    TPlumePainter(const TPlumeScene& scene, const TBoundaries* boundaries)
        : FScene(scene),
          FBoundaries(boundaries),
          FProjection(TPlumeMapLayout::ProjectionFor(scene)),
          FImage(TPlumeMapLayout::kWidth, TPlumeMapLayout::kHeight, QImage::Format_RGB32) {}

    QImage Paint() {
        FImage.fill(kGround);
        QPainter painter(&FImage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setClipRect(TPlumeMapLayout::MapArea());
        std::vector<TVisibleOutline> outlines;
        if (FBoundaries) outlines = FBoundaries->OutlinesIn(FProjection.VisibleBox(TPlumeMapLayout::MapArea()));
        DrawOutlines(painter, outlines);
        DrawZones(painter);
        ReserveFurniture();
        DrawCountyNames(painter, outlines);
        DrawReleasePoint(painter);
        if (!FBoundaries) DrawMissingBoundariesNote(painter);
        DrawLegend(painter);
        DrawScaleBar(painter);
        DrawNorthArrow(painter);
        painter.setClipping(false);
        DrawHeader(painter);
        painter.setPen(QPen(QColor(150, 150, 150), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(0.5, 0.5, FImage.width() - 1, FImage.height() - 1));
        painter.end();
        return FImage;
    }

private:
    void DrawOutlines(QPainter& painter, const std::vector<TVisibleOutline>& outlines) {
        for (const TVisibleOutline& shown : outlines) {
            if (shown.Outline->Kind != TOutlineKind::okCounty) continue;
            const QPainterPath path = RingsPath(shown.Rings, FProjection);
            painter.fillPath(path, kLand);
            painter.strokePath(path, QPen(kCountyLine, 0.9));
        }
        for (const TVisibleOutline& shown : outlines) {
            if (shown.Outline->Kind != TOutlineKind::okState) continue;
            painter.strokePath(RingsPath(shown.Rings, FProjection), QPen(kStateLine, 1.8));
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
    void DrawZones(QPainter& painter) {
        auto zones = Zones();
        std::stable_sort(zones.begin(), zones.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        const QPointF centre = FProjection.CentrePixel();
        for (const auto& [style, miles] : zones) {
            const double radius = miles * FProjection.PixelsPerMile();
            painter.setPen(QPen(style->Edge, 2));
            painter.setBrush(style->Fill);
            painter.drawEllipse(centre, radius, radius);
        }
    }

    void DrawReleasePoint(QPainter& painter) {
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(kRelease);
        painter.drawEllipse(FProjection.CentrePixel(), 5, 5);
    }

    enum class TLegendKey { lkZone, lkNone, lkRelease, lkCountyLine, lkStateLine };
    struct TLegendEntry {
        TLegendKey Key;
        const TZoneStyle* Zone;
        QString Text;
    };

    std::vector<TLegendEntry> LegendEntries() const {
        std::vector<TLegendEntry> entries;
        for (const auto& [style, miles] : Zones())
            entries.push_back({TLegendKey::lkZone, style,
                               QStringLiteral("%1 zone, %2 radius").arg(QLatin1String(style->Name), MilesText(miles))});
        if (!(FScene.AEGL1Miles > 0)) entries.push_back({TLegendKey::lkNone, nullptr, QStringLiteral("No AEGL-1 zone")});
        entries.push_back({TLegendKey::lkRelease, nullptr, QStringLiteral("Release point")});
        if (FBoundaries) {
            entries.push_back({TLegendKey::lkCountyLine, nullptr, QStringLiteral("County line")});
            entries.push_back({TLegendKey::lkStateLine, nullptr, QStringLiteral("State line")});
        }
        return entries;
    }

    QRectF LegendRect() const {
        const QFontMetricsF metrics(MapFont(11));
        double width = 0;
        const auto entries = LegendEntries();
        for (const TLegendEntry& entry : entries) width = std::max(width, metrics.horizontalAdvance(entry.Text));
        const double height = static_cast<double>(entries.size()) * 16 + 8;
        const QRectF area = TPlumeMapLayout::MapArea();
        return QRectF(area.left() + kMargin, area.bottom() - kMargin - height, width + 40, height);
    }

    void DrawLegend(QPainter& painter) {
        const QRectF box = LegendRect();
        painter.setPen(QPen(QColor(170, 170, 170), 1));
        painter.setBrush(QColor(255, 255, 255, 225));
        painter.drawRoundedRect(box, 3, 3);
        painter.setFont(MapFont(11));
        double y = box.top() + 4;
        for (const TLegendEntry& entry : LegendEntries()) {
            const QRectF row(box.left() + 6, y, box.width() - 12, 16);
            const QPointF key(row.left() + 12, row.center().y());
            switch (entry.Key) {
                case TLegendKey::lkZone:
                    painter.setPen(QPen(entry.Zone->Edge, 1.5));
                    painter.setBrush(entry.Zone->Fill);
                    painter.drawEllipse(key, 6, 6);
                    break;
                case TLegendKey::lkRelease:
                    painter.setPen(QPen(Qt::white, 1));
                    painter.setBrush(kRelease);
                    painter.drawEllipse(key, 4.5, 4.5);
                    break;
                case TLegendKey::lkCountyLine:
                    painter.setPen(QPen(kCountyLine, 1.2));
                    painter.drawLine(key - QPointF(10, 0), key + QPointF(10, 0));
                    break;
                case TLegendKey::lkStateLine:
                    painter.setPen(QPen(kStateLine, 2));
                    painter.drawLine(key - QPointF(10, 0), key + QPointF(10, 0));
                    break;
                case TLegendKey::lkNone:
                    break;
            }
            painter.setPen(kInk);
            painter.drawText(row.adjusted(28, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, entry.Text);
            y += 16;
        }
    }

    QRectF ScaleBarBox() const {
        const QRectF area = TPlumeMapLayout::MapArea();
        return QRectF(area.right() - kMargin - kScaleBarMaxPixels - 16, area.bottom() - kMargin - 34,
                      kScaleBarMaxPixels + 16, 34);
    }

    void DrawScaleBar(QPainter& painter) {
        const double miles = ScaleBarMiles(FProjection.PixelsPerMile(), kScaleBarMaxPixels);
        if (miles <= 0) return;
        const double length = miles * FProjection.PixelsPerMile();
        const QRectF box = ScaleBarBox();
        const double right = box.right() - 8;
        const double left = right - length;
        const double y = box.bottom() - 10;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 200));
        painter.drawRoundedRect(QRectF(left - 8, box.top(), length + 16, box.height()), 3, 3);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(QRectF(left, y - 2, length, 4), kInk);
        painter.fillRect(QRectF(left, y - 6, 1.5, 10), kInk);
        painter.fillRect(QRectF(right - 1.5, y - 6, 1.5, 10), kInk);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(kInk);
        painter.setFont(MapFont(11));
        const QString text = QString::number(miles, 'g', 6) + (miles == 1 ? QStringLiteral(" mile") : QStringLiteral(" miles"));
        painter.drawText(QRectF(left - 8, box.top() + 2, length + 16, 14), Qt::AlignCenter, text);
    }

    QRectF NorthArrowBox() const {
        const QRectF area = TPlumeMapLayout::MapArea();
        return QRectF(area.right() - kMargin - 26, area.top() + kMargin, 26, 40);
    }

    void DrawNorthArrow(QPainter& painter) {
        const QRectF box = NorthArrowBox();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 200));
        painter.drawRoundedRect(box, 3, 3);
        const double cx = box.center().x();
        const double tip = box.top() + 17, base = box.bottom() - 4;
        QPainterPath west, east;
        west.moveTo(cx, tip);
        west.lineTo(cx - 7, base);
        west.lineTo(cx, base - 5);
        west.closeSubpath();
        east.moveTo(cx, tip);
        east.lineTo(cx + 7, base);
        east.lineTo(cx, base - 5);
        east.closeSubpath();
        painter.fillPath(west, kInk);
        painter.fillPath(east, Qt::white);
        painter.strokePath(east, QPen(kInk, 1));
        painter.setPen(kInk);
        painter.setFont(MapFont(12, true));
        painter.drawText(QRectF(box.left(), box.top() + 1, box.width(), 15), Qt::AlignCenter, QStringLiteral("N"));
    }

    void DrawHeader(QPainter& painter) {
        const QRectF band(0, 0, TPlumeMapLayout::kWidth, TPlumeMapLayout::kHeaderHeight);
        painter.fillRect(band, Qt::white);
        painter.setPen(QPen(QColor(170, 170, 170), 1));
        painter.drawLine(QPointF(0, band.bottom() + 0.5), QPointF(band.right(), band.bottom() + 0.5));
        QString text = QStringLiteral("Release point: ") + QString::fromStdString(FScene.Address);
        if (!FScene.LocatedBy.empty()) text += QStringLiteral(" (") + QString::fromStdString(FScene.LocatedBy) + ')';
        painter.setFont(MapFont(12));
        painter.setPen(kInk);
        const QRectF textBox = band.adjusted(10, 0, -10, 0);
        const QString shown = QFontMetricsF(painter.font()).elidedText(text, Qt::ElideMiddle, textBox.width());
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

    void DrawMissingBoundariesNote(QPainter& painter) {
        painter.setFont(MapFont(11));
        const QRectF box = TPlumeMapLayout::MapArea().adjusted(kMargin, kMargin, -60, 0);
        DrawHaloText(painter, QRectF(box.left(), box.top(), 260, 16), QStringLiteral("County boundaries are not available."),
                     kInk);
    }

    void ReserveFurniture() {
        FTaken = {LegendRect(), ScaleBarBox(), NorthArrowBox()};
        const QPointF centre = FProjection.CentrePixel();
        FTaken.push_back(QRectF(centre - QPointF(9, 9), QSizeF(18, 18)));
    }

    // County names inside their county, never over one another or over the
    // legend, scale or arrow: the release point's county first, then the
    // largest. A name goes at its county's centre when that is free, else at
    // the nearest free spot of the county's part of the picture.
    void DrawCountyNames(QPainter& painter, const std::vector<TVisibleOutline>& outlines) {
        std::map<std::string, std::string> stateCodes;
        std::set<std::string> countyStates;
        for (const TVisibleOutline& shown : outlines) {
            if (shown.Outline->Kind == TOutlineKind::okState)
                stateCodes[shown.Outline->Fips] = StateAbbreviation(shown.Outline->Name);
            else
                countyStates.insert(shown.Outline->Fips.substr(0, 2));
        }
        struct TCandidate {
            QString Text;
            QPointF Centre;
            QPainterPath Shape;
            double Size;
            bool HoldsRelease;
        };
        std::vector<TCandidate> candidates;
        for (const TVisibleOutline& shown : outlines) {
            if (shown.Outline->Kind != TOutlineKind::okCounty || !shown.HasLabelPoint || shown.Outline->Name.empty())
                continue;
            QString text = QString::fromStdString(shown.Outline->Name);
            // Two states in view bring twin names (Lake, IL and Lake, IN).
            const auto code = stateCodes.find(shown.Outline->Fips.substr(0, 2));
            if (countyStates.size() > 1 && code != stateCodes.end() && code->second != "XX")
                text += QStringLiteral(", ") + QString::fromStdString(code->second);
            QPainterPath shape = RingsPath(shown.Rings, FProjection);
            const QRectF extent = shape.boundingRect();
            const bool holdsRelease = shape.contains(FProjection.CentrePixel());
            candidates.push_back({text, FProjection.ToPixel(shown.LabelPoint), std::move(shape),
                                  extent.width() * extent.height(), holdsRelease});
        }
        std::stable_sort(candidates.begin(), candidates.end(), [](const TCandidate& a, const TCandidate& b) {
            return a.HoldsRelease != b.HoldsRelease ? a.HoldsRelease : a.Size > b.Size;
        });
        painter.setFont(MapFont(11));
        const QFontMetricsF metrics(painter.font());
        for (const TCandidate& label : candidates) {
            const QSizeF size(metrics.horizontalAdvance(label.Text) + 4, metrics.height());
            if (const auto box = LabelPlace(label.Shape, label.Centre, size)) {
                DrawHaloText(painter, *box, label.Text, kLabelInk);
                FTaken.push_back(box->adjusted(-6, -3, 6, 3));
            }
        }
    }

    // True when a label box would sit across the edge of a zone circle,
    // where the edge line cuts through the name.
    bool CrossesZoneEdge(const QRectF& box) const {
        const QPointF c = FProjection.CentrePixel();
        const double nearX = std::clamp(c.x(), box.left(), box.right());
        const double nearY = std::clamp(c.y(), box.top(), box.bottom());
        const double nearest = std::hypot(nearX - c.x(), nearY - c.y());
        const double farX = std::max(std::abs(box.left() - c.x()), std::abs(box.right() - c.x()));
        const double farY = std::max(std::abs(box.top() - c.y()), std::abs(box.bottom() - c.y()));
        const double farthest = std::hypot(farX, farY);
        for (const auto& zone : Zones()) {
            const double radius = zone.second * FProjection.PixelsPerMile();
            if (nearest <= radius + 2 && farthest >= radius - 2) return true;
        }
        return false;
    }

    std::optional<QRectF> LabelPlace(const QPainterPath& shape, QPointF centre, QSizeF size) const {
        const QRectF inside = TPlumeMapLayout::MapArea().adjusted(4, 4, -4, -4);
        const auto boxAt = [&](QPointF at) { return QRectF(at - QPointF(size.width() / 2, size.height() / 2), size); };
        const auto fits = [&](QPointF at, bool clearOfZoneEdges) {
            const QRectF box = boxAt(at);
            if (!inside.contains(box) || !shape.contains(at)) return false;
            if (clearOfZoneEdges && CrossesZoneEdge(box)) return false;
            if (std::any_of(FTaken.begin(), FTaken.end(), [&](const QRectF& r) { return r.intersects(box); }))
                return false;
            return shape.contains(box);
        };
        const QRectF visible = shape.boundingRect().intersected(inside);
        if (visible.isEmpty()) return std::nullopt;
        const QPointF target(std::clamp(centre.x(), visible.left(), visible.right()),
                             std::clamp(centre.y(), visible.top(), visible.bottom()));
        std::vector<QPointF> spots{centre};
        for (double y = visible.top() + size.height() / 2; y <= visible.bottom() - size.height() / 2; y += 14)
            for (double x = visible.left() + size.width() / 2; x <= visible.right() - size.width() / 2; x += 20)
                spots.emplace_back(x, y);
        const auto distance = [&](QPointF p) { return std::hypot(p.x() - target.x(), p.y() - target.y()); };
        std::stable_sort(spots.begin() + 1, spots.end(),
                         [&](QPointF a, QPointF b) { return distance(a) < distance(b); });
        for (const bool clearOfZoneEdges : {true, false})
            for (const QPointF& spot : spots)
                if (fits(spot, clearOfZoneEdges)) return boxAt(spot);
        return std::nullopt;
    }

    const TPlumeScene& FScene;
    const TBoundaries* FBoundaries;
    TMapProjection FProjection;
    QImage FImage;
    std::vector<QRectF> FTaken;
};

}  // namespace

namespace {

// libjpeg reports errors through a callback that must not return.
struct TJpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Escape;
};

[[noreturn]] void JpegFailed(j_common_ptr info) { std::longjmp(reinterpret_cast<TJpegError*>(info->err)->Escape, 1); }

// Compresses an RGB888 picture with libjpeg. Only plain data lives in this
// frame, so leaving it by longjmp skips no destructor.
bool CompressRgb(const QImage& rgb, unsigned char*& out, unsigned long& outSize) {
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
    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // 96 dots an inch, as a picture saved by Qt says.
    info.density_unit = 1;
    info.X_density = 96;
    info.Y_density = 96;
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

// Written with libjpeg directly: Qt's image writer would load every image
// format plugin (and the SVG module with them) to find the JPEG one.
std::string EncodePlumeJpeg(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const bool written = !rgb.isNull() && CompressRgb(rgb, out, outSize);
    std::string bytes = written ? std::string(reinterpret_cast<const char*>(out), outSize) : std::string();
    std::free(out);
    if (!written) throw EInOutError("The plume map picture could not be encoded as JPEG.");
    return bytes;
}

std::string DrawPlumeJpeg(const TPlumeScene& scene, const TBoundaries* boundaries) {
    return EncodePlumeJpeg(RenderPlumeMap(scene, boundaries));
}

TMapProjection TPlumeMapLayout::ProjectionFor(const TPlumeScene& scene) {
    const QRectF area = MapArea();
    const double largest = std::max({scene.AEGL1Miles, scene.AEGL2Miles, scene.AEGL3Miles});
    return TMapProjection(scene.Release, area.center(), TMapProjection::PixelsPerMileFor(largest, area.size()));
}

QImage RenderPlumeMap(const TPlumeScene& scene, const TBoundaries* boundaries) {
    return TPlumePainter(scene, boundaries).Paint();
}

TPlumeMap::TPlumeMap(const TBoundaries* boundaries) : FBoundaries(boundaries) {}

const TBoundaries* TPlumeMap::Boundaries() {
    if (FBoundaries || FShippedTried) return FBoundaries;
    FShippedTried = true;
    FBoundaries = ShippedBoundariesOrNone();
    return FBoundaries;
}

bool TPlumeMap::ShowPlumeMap(const TPlumeAddress& address, double aegl1Miles, double aegl2Miles, double aegl3Miles) {
    FImage = QImage();
    const std::optional<TPlumeScene> scene = PlacePlumeRelease(address, aegl1Miles, aegl2Miles, aegl3Miles, FPosition);
    if (!scene) return false;
    FImage = RenderPlumeMap(*scene, Boundaries());
    return true;
}

void TPlumeMap::SavePlumeImage(const std::string& analysisFolder, const std::string& analysisName) const {
    if (!HasMap()) return SavePlumePicture(analysisFolder, analysisName, nullptr);
    const std::string jpeg = EncodePlumeJpeg(FImage);
    SavePlumePicture(analysisFolder, analysisName, &jpeg);
}

bool SaveAnalysisPlumeMap(const TCAnalysis& analysis, const std::string& folder, const std::string& workbookName) {
    return SaveAnalysisPlumeMap(analysis, folder, workbookName, DrawPlumeJpeg);
}

}  // namespace velta
