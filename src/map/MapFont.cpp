#include "map/MapFont.h"

#include <algorithm>
#include <cmath>

#include "foundation/Exceptions.h"
#include "foundation/MappedFile.h"
#include "foundation/dUtils.h"

// Debian's libstb-dev ships the header; its reader is compiled here, private
// to this file, rather than loaded from the shared libstb at every start.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace velta {

namespace {

// Curves are cut into straight pieces that stray from them by at most this
// many pixels.
constexpr double kFlatness = 0.1;
constexpr char32_t kEllipsis = 0x2026;

std::string EncodeUtf8(const std::u32string& text, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) AppendUtf8(out, text[i]);
    return out;
}

}  // namespace

struct TMapFont::TData {
    std::unique_ptr<TMappedFile> File;
    stbtt_fontinfo Info{};
    int Ascender = 0, Descender = 0, UnitsPerEm = 2048;

    double Scale(double pixelSize) const { return pixelSize / UnitsPerEm; }
};

TMapFont::TMapFont(const std::filesystem::path& file) : FData(std::make_unique<TData>()) {
    // Mapped, not read: a drawing touches a few of the file's pages.
    FData->File = TMappedFile::Map(file);
    if (!FData->File || FData->File->Bytes().size() < 12)
        throw EInOutError("The map's font file cannot be read: " + file.string());
    const auto* bytes = reinterpret_cast<const unsigned char*>(FData->File->Bytes().data());
    const int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
    if (offset < 0 || !stbtt_InitFont(&FData->Info, bytes, offset))
        throw EInOutError("The map's font file is not a TrueType font: " + file.string());
    int lineGap = 0;
    stbtt_GetFontVMetrics(&FData->Info, &FData->Ascender, &FData->Descender, &lineGap);
    const float perEm = stbtt_ScaleForMappingEmToPixels(&FData->Info, 1.0f);
    if (perEm > 0) FData->UnitsPerEm = static_cast<int>(std::lround(1.0 / perEm));
}

TMapFont::~TMapFont() = default;

const TMapFont& TMapFont::Regular() {
    static const TMapFont font(std::filesystem::path(kMapFontFolder) / "DejaVuSans.ttf");
    return font;
}

const TMapFont& TMapFont::Bold() {
    static const TMapFont font(std::filesystem::path(kMapFontFolder) / "DejaVuSans-Bold.ttf");
    return font;
}

double TMapFont::Ascent(double pixelSize) const { return FData->Ascender * FData->Scale(pixelSize); }

double TMapFont::Descent(double pixelSize) const { return -FData->Descender * FData->Scale(pixelSize); }

std::vector<int> TMapFont::Glyphs(const std::string& text) const {
    std::vector<int> glyphs;
    for (const char32_t code : Utf8ToCodePoints(text))
        glyphs.push_back(stbtt_FindGlyphIndex(&FData->Info, static_cast<int>(code)));
    return glyphs;
}

double TMapFont::GlyphAdvance(int glyph, double pixelSize) const {
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&FData->Info, glyph, &advance, &bearing);
    // Cut to 64ths of a pixel, as font engines give advances, so that a
    // long line measures what the window toolkit measures.
    return std::floor(advance * FData->Scale(pixelSize) * 64) / 64;
}

double TMapFont::Kerning(int left, int right, double pixelSize) const {
    return stbtt_GetGlyphKernAdvance(&FData->Info, left, right) * FData->Scale(pixelSize);
}

double TMapFont::GlyphsAdvance(const std::vector<int>& glyphs, std::size_t from, std::size_t to,
                               double pixelSize) const {
    double width = 0;
    for (std::size_t i = from; i < to; ++i) {
        width += GlyphAdvance(glyphs[i], pixelSize);
        if (i + 1 < to) width += Kerning(glyphs[i], glyphs[i + 1], pixelSize);
    }
    return width;
}

double TMapFont::Advance(const std::string& text, double pixelSize) const {
    const std::vector<int> glyphs = Glyphs(text);
    return GlyphsAdvance(glyphs, 0, glyphs.size(), pixelSize);
}

// Letters are taken off both ends of the middle together until the two
// kept ends and the ellipsis fit, as window toolkits elide a path.
std::string TMapFont::ElideMiddle(const std::string& text, double pixelSize, double width) const {
    const std::u32string codes = Utf8ToCodePoints(text);
    const std::vector<int> glyphs = Glyphs(text);
    const std::size_t n = glyphs.size();
    if (n <= 1 || GlyphsAdvance(glyphs, 0, n, pixelSize) <= width) return text;
    const std::vector<int> ellipsis{stbtt_FindGlyphIndex(&FData->Info, static_cast<int>(kEllipsis))};
    const double available = width - GlyphsAdvance(ellipsis, 0, 1, pixelSize);
    if (available < 0) return {};
    std::size_t left = 0, right = n, nextLeft = 0, nextRight = n;
    double leftWidth = 0, rightWidth = 0;
    do {
        left = nextLeft;
        right = nextRight;
        ++nextLeft;
        --nextRight;
        leftWidth = GlyphsAdvance(glyphs, 0, nextLeft, pixelSize);
        rightWidth = GlyphsAdvance(glyphs, nextRight, n, pixelSize);
    } while (nextLeft < n && nextRight > 0 && leftWidth + rightWidth < available);
    std::string out = EncodeUtf8(codes, 0, left);
    AppendUtf8(out, kEllipsis);
    return out + EncodeUtf8(codes, right, n);
}

std::vector<std::vector<TContour>> TMapFont::LetterOutlines(const std::string& text, double pixelSize,
                                                            TPointF baseline) const {
    const std::vector<int> glyphs = Glyphs(text);
    const double scale = FData->Scale(pixelSize);
    std::vector<std::vector<TContour>> letters;
    double pen = baseline.X;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        std::vector<TContour>& contours = letters.emplace_back();
        const auto toPixel = [&](double x, double y) { return TPointF{pen + x * scale, baseline.Y - y * scale}; };
        stbtt_vertex* vertices = nullptr;
        const int count = stbtt_GetGlyphShape(&FData->Info, glyphs[i], &vertices);
        TPointF last;
        for (int k = 0; k < count; ++k) {
            const stbtt_vertex& v = vertices[k];
            const TPointF to = toPixel(v.x, v.y);
            if (v.type == STBTT_vmove) {
                contours.emplace_back();
                contours.back().push_back(to);
            } else if (!contours.empty()) {
                TContour& contour = contours.back();
                if (v.type == STBTT_vcurve || v.type == STBTT_vcubic) {
                    const TPointF c1 = toPixel(v.cx, v.cy);
                    const TPointF c2 = v.type == STBTT_vcubic ? toPixel(v.cx1, v.cy1) : c1;
                    // Enough pieces that the curve's bend from its chord
                    // stays within kFlatness.
                    const TPointF bend = last - c1 * 2 + (v.type == STBTT_vcubic ? c2 : to);
                    const int pieces = std::clamp(
                        static_cast<int>(std::ceil(std::sqrt(std::hypot(bend.X, bend.Y) / (4 * kFlatness)))), 1, 16);
                    for (int p = 1; p <= pieces; ++p) {
                        const double t = static_cast<double>(p) / pieces, u = 1 - t;
                        if (v.type == STBTT_vcurve)
                            contour.push_back(last * (u * u) + c1 * (2 * u * t) + to * (t * t));
                        else
                            contour.push_back(last * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) +
                                              to * (t * t * t));
                    }
                } else {
                    contour.push_back(to);
                }
            }
            last = to;
        }
        stbtt_FreeShape(&FData->Info, vertices);
        pen += GlyphsAdvance(glyphs, i, i + 1, pixelSize);
        if (i + 1 < glyphs.size()) pen += Kerning(glyphs[i], glyphs[i + 1], pixelSize);
    }
    return letters;
}

}  // namespace velta
