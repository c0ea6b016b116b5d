#pragma once
// The typeface of the plume map's texts, read from its TrueType file
// without a font service: measuring, eliding and turning a line of text into
// outlines the picture canvas fills. Sizes are pixels to the em, as a
// window toolkit's "pixel size" is.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "map/PictureCanvas.h"

namespace velta {

// Where Debian's fonts-dejavu-core puts the map's typeface.
inline constexpr const char* kMapFontFolder = "/usr/share/fonts/truetype/dejavu";

class TMapFont {
public:
    // Maps the file (a drawing reads a few of its pages); throws EInOutError
    // naming it when it is missing or is not a TrueType font.
    explicit TMapFont(const std::filesystem::path& file);
    ~TMapFont();
    TMapFont(const TMapFont&) = delete;
    TMapFont& operator=(const TMapFont&) = delete;

    // DejaVu Sans and DejaVu Sans Bold from kMapFontFolder, read once per
    // process; a file that cannot be read throws every time it is asked for.
    static const TMapFont& Regular();
    static const TMapFont& Bold();

    // Above and below the baseline; a line of text is their sum high.
    double Ascent(double pixelSize) const;
    double Descent(double pixelSize) const;
    // The width of a line of UTF-8 text, pairs of letters kerned.
    double Advance(const std::string& text, double pixelSize) const;
    // The text shortened in the middle with "…" so that it is at most the
    // given width; unchanged when it fits.
    std::string ElideMiddle(const std::string& text, double pixelSize, double width) const;
    // The letters' outlines, flattened to pixel-close polylines, for a line
    // starting at the baseline point: one list of contours a letter, to be
    // filled by the non-zero rule.
    std::vector<std::vector<TContour>> LetterOutlines(const std::string& text, double pixelSize,
                                                      TPointF baseline) const;

private:
    struct TData;
    std::vector<int> Glyphs(const std::string& text) const;
    double GlyphAdvance(int glyph, double pixelSize) const;
    double Kerning(int left, int right, double pixelSize) const;
    double GlyphsAdvance(const std::vector<int>& glyphs, std::size_t from, std::size_t to, double pixelSize) const;

    std::unique_ptr<TData> FData;
};

}  // namespace velta
