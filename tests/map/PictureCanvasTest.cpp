// The pieces under the plume picture: the rasteriser's fill rules and edge
// coverage, and the font's measures and elision, against the figures the
// window toolkit gives for the same font and sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "TempFolder.h"
#include "foundation/Exceptions.h"
#include "map/MapFont.h"
#include "map/PictureCanvas.h"

using namespace velta;

namespace {

constexpr TRgba kBlack{0, 0, 0};
constexpr TRgba kWhite{255, 255, 255};

int Red(const TPictureCanvas& canvas, int x, int y) { return canvas.Rgb()[(static_cast<std::size_t>(y) * canvas.Width() + x) * 3]; }

TContour Square(double left, double top, double size, bool clockwise) {
    TContour square{{left, top}, {left + size, top}, {left + size, top + size}, {left, top + size}};
    if (!clockwise) std::reverse(square.begin(), square.end());
    return square;
}

TEST(PictureCanvasTest, FillRulesAndHoles) {
    const struct {
        TFillRule rule;
        bool innerClockwise;
        bool hole;
    } cases[] = {
        {TFillRule::frOddEven, true, true},   // a ring within a ring is a hole whichever way it runs
        {TFillRule::frOddEven, false, true},
        {TFillRule::frNonZero, true, false},  // wound the same way: filled
        {TFillRule::frNonZero, false, true},  // wound against: a hole, as in a letter "o"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "odd-even " << (c.rule == TFillRule::frOddEven) << ", inner clockwise "
                                        << c.innerClockwise);
        TPictureCanvas canvas(40, 40, kBlack);
        canvas.FillContours({Square(5, 5, 30, true), Square(15, 15, 10, c.innerClockwise)}, c.rule, kWhite);
        EXPECT_EQ(Red(canvas, 20, 20), c.hole ? 0 : 255);
        EXPECT_EQ(Red(canvas, 10, 10), 255);
        EXPECT_EQ(Red(canvas, 2, 2), 0);
        EXPECT_EQ(ContoursContain({Square(5, 5, 30, true), Square(15, 15, 10, c.innerClockwise)}, {20.5, 20.5}), false);
        EXPECT_EQ(ContoursContain({Square(5, 5, 30, true), Square(15, 15, 10, c.innerClockwise)}, {10.5, 10.5}), true);
    }
}

// How much of a pixel a shape covers becomes how far its colour goes over
// the ground: an edge through the middle of a pixel paints it half.
TEST(PictureCanvasTest, CoverageAtEdges) {
    const struct {
        const char* what;
        void (*draw)(TPictureCanvas&);
        int x, y;
        int expected, tolerance;
    } cases[] = {
        {"edge across a pixel's middle", [](TPictureCanvas& c) { c.FillContours({Square(10.5, 4.5, 10, true)}, TFillRule::frNonZero, kWhite); }, 10, 8, 128, 1},
        {"edge on a pixel boundary, outside", [](TPictureCanvas& c) { c.FillContours({Square(10, 4, 10, true)}, TFillRule::frNonZero, kWhite); }, 9, 8, 0, 0},
        {"edge on a pixel boundary, inside", [](TPictureCanvas& c) { c.FillContours({Square(10, 4, 10, true)}, TFillRule::frNonZero, kWhite); }, 10, 8, 255, 0},
        {"level edge a quarter down", [](TPictureCanvas& c) { c.FillContours({Square(4, 10.25, 10, true)}, TFillRule::frNonZero, kWhite); }, 8, 10, 191, 8},
        {"corner quarter", [](TPictureCanvas& c) { c.FillContours({Square(10.5, 10.5, 5, true)}, TFillRule::frNonZero, kWhite); }, 10, 10, 64, 8},
        {"thin line on a pixel's centre", [](TPictureCanvas& c) { c.StrokeContours({{{10.5, 2}, {10.5, 18}}}, false, 0.9, kWhite); }, 10, 10, 230, 2},
        {"thin line on a pixel boundary", [](TPictureCanvas& c) { c.StrokeContours({{{11, 2}, {11, 18}}}, false, 0.9, kWhite); }, 10, 10, 115, 2},
        {"translucent fill", [](TPictureCanvas& c) { c.FillContours({Square(5, 5, 10, true)}, TFillRule::frNonZero, {255, 255, 255, 128}); }, 10, 10, 128, 1},
        {"disc's centre", [](TPictureCanvas& c) { c.FillDisc({10, 10}, 4, kWhite); }, 9, 9, 255, 0},
        {"disc's edge", [](TPictureCanvas& c) { c.FillDisc({10.5, 10.5}, 4, kWhite); }, 14, 10, 128, 1},
        {"disc smaller than a pixel", [](TPictureCanvas& c) { c.FillDisc({10.5, 10.5}, 0.3, kWhite); }, 10, 10, 204, 1},
        {"a line's round end, half a pixel on", [](TPictureCanvas& c) { c.StrokeContours({{{10.5, 5}, {10.5, 10}}}, false, 0.9, kWhite); }, 10, 10, 115, 1},
        {"a line's round end, out of reach", [](TPictureCanvas& c) { c.StrokeContours({{{10.5, 5}, {10.5, 10}}}, false, 0.9, kWhite); }, 10, 11, 0, 0},
        {"clipped away", [](TPictureCanvas& c) { c.SetClip({0, 0, 20, 10}); c.FillDisc({10, 10}, 4, kWhite); }, 10, 10, 0, 0},
    };
    for (const auto& c : cases) {
        TPictureCanvas canvas(24, 24, kBlack);
        c.draw(canvas);
        EXPECT_NEAR(Red(canvas, c.x, c.y), c.expected, c.tolerance) << c.what;
    }
}

// Sizes in pixels to the em, as the window toolkit measured DejaVu Sans on
// this platform (its figures are in 64ths of a pixel).
// A stroke covers each pixel by the pixel's distance from the nearest of its
// segments, however many segments reach the pixel: the outline of a letter
// is many short segments whose reaches overlap.
TEST(PictureCanvasTest, AStrokeCoversEachPixelByItsNearestSegment) {
    const TContour zigzag{{4.2, 20.5}, {7.9, 6.3}, {9.1, 19.7}, {12.6, 5.2}, {13.4, 18.8}, {19.8, 12.1}, {6.0, 12.4}};
    for (const double width : {0.9, 1.4, 3.0, 4.5}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        TPictureCanvas canvas(26, 26, kBlack);
        canvas.StrokeContours({zigzag}, true, width, kWhite);
        int mismatches = 0;
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x) {
                double nearest = INFINITY;
                for (std::size_t i = 0; i < zigzag.size(); ++i) {
                    const TPointF a = zigzag[i], b = zigzag[(i + 1) % zigzag.size()];
                    const double dx = b.X - a.X, dy = b.Y - a.Y, px = x + 0.5 - a.X, py = y + 0.5 - a.Y;
                    const double t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                    nearest = std::min(nearest, std::hypot(px - t * dx, py - t * dy));
                }
                const double share = std::clamp(std::min(nearest + width / 2, 0.5) - std::max(nearest - width / 2, -0.5), 0.0, 1.0);
                const int expected = static_cast<int>(share * 255 + 0.5);
                if (std::abs(Red(canvas, x, y) - expected) > 1 && ++mismatches <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << Red(canvas, x, y) << ", expected " << expected;
            }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(MapFontTest, MeasuresAsTheWindowToolkit) {
    const TMapFont& font = TMapFont::Regular();
    EXPECT_NEAR(font.Ascent(11), 10.2031, 0.02);
    EXPECT_NEAR(font.Descent(11), 2.5938, 0.02);
    const struct {
        const TMapFont& font;
        double size;
        const char* text;
        double width;
    } cases[] = {
        {font, 11, "AEGL-1 zone, 0.45 mi radius", 155.6406},
        {font, 11, "AV", 14.3281},  // kerned: without it 15.05
        {font, 12, "DuPage, IL", 63.6875},
        {TMapFont::Bold(), 12, "N", 10.0312},
        {font, 12, "\xe2\x80\xa6", 12.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.font.Advance(c.text, c.size), c.width, 0.1) << c.text;
}

TEST(MapFontTest, LongTextIsElidedInTheMiddle) {
    const TMapFont& font = TMapFont::Regular();
    const std::string text =
        "Release point: 1234 Very Long Industrial Parkway Extension Road, Building 7, Springfield Township, MA 01101 "
        "(located by city, zip code 01101)";
    // What the window toolkit makes of it at these widths.
    EXPECT_EQ(font.ElideMiddle(text, 12, 580),
              "Release point: 1234 Very Long Industrial Parkw\xe2\x80\xa6ip, MA 01101 (located by city, zip code 01101)");
    EXPECT_EQ(font.ElideMiddle(text, 12, 300), "Release point: 1234 Ver\xe2\x80\xa6y city, zip code 01101)");
    for (const double width : {580.0, 300.0, 40.0}) EXPECT_LE(font.Advance(font.ElideMiddle(text, 12, width), 12), width);
    EXPECT_EQ(font.ElideMiddle("Release point: Cedar Rapids", 12, 580), "Release point: Cedar Rapids");
    // Letters beyond ASCII are kept whole.
    const std::string elided = font.ElideMiddle("Espa\xc3\xb1ola Espa\xc3\xb1ola Espa\xc3\xb1ola Espa\xc3\xb1ola", 12, 120);
    EXPECT_NE(elided.find("\xe2\x80\xa6"), std::string::npos);
    EXPECT_LE(font.Advance(elided, 12), 120);
}

TEST(MapFontTest, AMissingOrBrokenFontFileIsNamed) {
    test::TTempFolder folder;
    const auto missing = folder.Path() / "DejaVuSans.ttf";
    const auto broken = folder.Path() / "Broken.ttf";
    { std::ofstream(broken) << "not a font at all"; }
    for (const auto& file : {missing, broken}) {
        try {
            TMapFont font(file);
            ADD_FAILURE() << "read " << file;
        } catch (const EInOutError& e) {
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        }
    }
}

}  // namespace
