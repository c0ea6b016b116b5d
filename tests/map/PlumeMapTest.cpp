#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <fstream>
#include <tuple>

#include "FixtureDatabase.h"
#include "TempFolder.h"
#include "foundation/Exceptions.h"
#include "foundation/RecordingInterface.h"
#include "foundation/ProgramPaths.h"
#include "map/PlumeMap.h"

using namespace velta;

namespace {

const TLonLat kChicago{-87.62197, 41.88527};  // zip 60601

struct TPixel {
    int R, G, B;
    int Gray() const { return (R * 11 + G * 16 + B * 5) / 32; }  // as qGray
};

TPixel At(const TPlumePicture& picture, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * picture.Width + x) * 3;
    return {picture.Rgb[i], picture.Rgb[i + 1], picture.Rgb[i + 2]};
}
TPixel At(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return {qRed(p), qGreen(p), qBlue(p)};
}
int WidthOf(const TPlumePicture& picture) { return picture.Width; }
int WidthOf(const QImage& image) { return image.width(); }
int HeightOf(const TPlumePicture& picture) { return picture.Height; }
int HeightOf(const QImage& image) { return image.height(); }

bool BlueTinted(TPixel p) { return p.B > p.R + 40 && p.B > p.G + 20; }

// The farthest blue pixel walking out from the release point: the circle's
// edge (the 2-pixel border is centred on the radius). For the drawn pixels
// and for the saved JPEG read back by another decoder.
template <typename TImage>
int BlueReach(const TImage& image, TPointF centre, int dx, int dy) {
    int reach = 0;
    int x = static_cast<int>(std::lround(centre.X)), y = static_cast<int>(std::lround(centre.Y));
    for (int step = 1; x + dx * step >= 0 && x + dx * step < WidthOf(image) && y + dy * step >= 0 &&
                       y + dy * step < HeightOf(image);
         ++step)
        if (BlueTinted(At(image, x + dx * step, y + dy * step))) reach = step;
    return reach;
}

const TBoundaries& Shipped() {
    static const TBoundaries topo =
        TBoundaries::FromFile(std::string(VELTA_SOURCE_DIR) + "/data/geo/counties-10m.json");
    return topo;
}

TEST(MapProjectionTest, DistancesAndScale) {
    const TMapProjection projection(kChicago, TPointF{300, 200}, 12.5);
    // One degree of latitude is about 69.1 miles anywhere; one degree of
    // longitude at 41.9 degrees north about 51.4 miles.
    const TPointF north = projection.ToPixel({kChicago.Lon, kChicago.Lat + 1});
    const TPointF east = projection.ToPixel({kChicago.Lon + 1, kChicago.Lat});
    EXPECT_NEAR(200 - north.Y, 69.09 * 12.5, 0.5);
    EXPECT_NEAR(east.X - 300, 69.09 * std::cos(41.88527 * M_PI / 180) * 12.5, 0.5);
    const TLonLat back = projection.ToLonLat(TPointF{17, 333});
    const TPointF again = projection.ToPixel(back);
    EXPECT_NEAR(again.X, 17, 1e-9);
    EXPECT_NEAR(again.Y, 333, 1e-9);

    const TSizeF area{600, 348};
    const struct {
        double miles, pixelsPerMile;
    } scales[] = {
        {0, 12.5},          // no plume: the regional view, 48 miles across
        {3.2, 12.5},        // a 40-pixel circle in the regional view
        {0.5, 60},          // small plumes grow to a 30-pixel disc
        {20, 0.42 * 348 / 20},  // large ones shrink to fit
    };
    for (const auto& s : scales)
        EXPECT_NEAR(TMapProjection::PixelsPerMileFor(s.miles, area), s.pixelsPerMile, 1e-9) << s.miles;

    const struct {
        double pixelsPerMile, miles;
    } bars[] = {{12.5, 10}, {80, 1}, {2, 50}, {1000, 0.1}, {0.7, 200}};
    for (const auto& b : bars) EXPECT_DOUBLE_EQ(ScaleBarMiles(b.pixelsPerMile, 150), b.miles) << b.pixelsPerMile;
}

// The circle's radius in the picture against the map's own scale, for a
// plain ground and over the Chicago counties, for small and large plumes.
TEST(PlumeMapRenderTest, CircleRadiusMatchesTheScale) {
    for (const double miles : {0.4, 3.2, 9.0, 35.0}) {
        for (const TBoundaries* boundaries : {static_cast<const TBoundaries*>(nullptr), &Shipped()}) {
            TPlumeScene scene{"Chicago IL 60601", "located by zip code", kChicago, miles};
            const TMapProjection projection = TPlumeMapLayout::ProjectionFor(scene);
            const TPlumePicture image = RenderPlumePicture(scene, boundaries);
            ASSERT_EQ(std::tie(image.Width, image.Height), std::tie(TPlumeMapLayout::kWidth, TPlumeMapLayout::kHeight));
            ASSERT_EQ(image.Rgb.size(), 600u * 376 * 3);
            const double expected = miles * projection.PixelsPerMile();
            SCOPED_TRACE(testing::Message() << miles << " miles, " << expected << " px, boundaries " << !!boundaries);
            EXPECT_GE(expected, 29.9);
            for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, -1}})
                EXPECT_NEAR(BlueReach(image, projection.CentrePixel(), dx, dy), expected, 2.0);
            // The release point is the red dot at the centre.
            const TPixel centre = At(image, static_cast<int>(std::lround(projection.CentrePixel().X)),
                                     static_cast<int>(std::lround(projection.CentrePixel().Y)));
            EXPECT_GT(centre.R, 180);
            EXPECT_LT(centre.G, 80);
        }
    }
}

TEST(PlumeMapRenderTest, CountyLineAndScaleBarAreDrawn) {
    TPlumeScene scene{"Chicago IL 60601", "located by zip code", kChicago, 3.2};
    const TMapProjection projection = TPlumeMapLayout::ProjectionFor(scene);
    const TPlumePicture image = RenderPlumePicture(scene, &Shipped());
    // The Cook-DuPage line, about 18 miles west of the Loop, is drawn:
    // along the stretch both counties share the picture is darker than the
    // pale land on either side.
    const TOutline* cook = Shipped().County("17031");
    const TOutline* dupage = Shipped().County("17043");
    ASSERT_TRUE(cook && dupage);
    const auto shared = [&](const TLonLat& p) {
        for (const TLonLat& q : dupage->Rings[0])
            if (q.Lon == p.Lon && q.Lat == p.Lat) return true;
        return false;
    };
    // Sample the shared stretches every few pixels.
    int checked = 0;
    const TRing& ring = cook->Rings[0];
    for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
        if (!shared(ring[k]) || !shared(ring[k + 1])) continue;
        const TPointF a = projection.ToPixel(ring[k]), b = projection.ToPixel(ring[k + 1]);
        const int samples = static_cast<int>(std::hypot(b.X - a.X, b.Y - a.Y) / 4);
        for (int i = 1; i < samples; ++i) {
            const TPointF px = a + (b - a) * (double(i) / samples);
            if (!TPlumeMapLayout::MapArea().Adjusted(20, 20, -20, -100).Contains(px)) continue;
            int darkest = 255;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    darkest = std::min(darkest, At(image, static_cast<int>(std::lround(px.X)) + dx,
                                                      static_cast<int>(std::lround(px.Y)) + dy)
                                                       .Gray());
            EXPECT_LT(darkest, 215) << px.X << ", " << px.Y;
            ++checked;
        }
    }
    EXPECT_GT(checked, 10);

    // The scale bar: the longest dark run in the bottom rows is as long as
    // its miles at the map's scale.
    const double barPixels = ScaleBarMiles(projection.PixelsPerMile(), 150) * projection.PixelsPerMile();
    int longest = 0;
    for (int y = image.Height - 40; y < image.Height - 2; ++y) {
        int run = 0;
        for (int x = image.Width / 2; x < image.Width - 2; ++x) {
            run = At(image, x, y).Gray() < 90 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    EXPECT_NEAR(longest, barPixels, 2.0);
}

class PlumeMapTest : public ::testing::Test {
protected:
    test::TFixtureDatabase FDb{
        "INSERT INTO Zipcodes VALUES ('60601','17','031','IL','Chicago',41.88527,-87.62197);"};
    TRecordingInterface FUi;
    TUiScope FUiScope{FUi};
    test::TTempFolder FFolder;
};

TEST_F(PlumeMapTest, SavesTheJpegNamedAfterTheAnalysis) {
    TPlumeMap map(&Shipped());
    ASSERT_TRUE(map.ShowPlumeMap({"2 N LaSalle St", "Chicago", "IL", "60601"}, 3.2));
    ASSERT_TRUE(map.HasMap());
    const auto target = FFolder.Path() / "Main plant.jpeg";
    { std::ofstream(target) << "an older picture"; }
    map.SavePlumeImage(FFolder.Path().string(), "Main plant.kda");
    QImage saved;
    ASSERT_TRUE(saved.load(QString::fromStdString(target.string()), "JPEG"));
    EXPECT_EQ(saved.size(), QSize(600, 376));
    // The JPEG still shows the blue zone at the projected radius.
    const TMapProjection projection = TPlumeMapLayout::ProjectionFor({"", "", kChicago, 3.2});
    EXPECT_NEAR(BlueReach(saved, projection.CentrePixel(), 1, 0), 3.2 * projection.PixelsPerMile(), 2.0);
    // Nothing is left beside it.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FFolder.Path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
    EXPECT_EQ(TPlumeMap::PictureFileName("Main plant"), "Main plant.jpeg");
}

TEST(PlumeMapJpegTest, AnEmptyPictureIsNotWritten) {
    EXPECT_THROW(EncodePlumeJpeg(TPlumePicture{}), EInOutError);
    EXPECT_THROW(EncodePlumeJpeg(TPlumePicture{600, 376, {}}), EInOutError);
}

// The command line encodes straight from the canvas, the window from the
// picture it shows: the file is the same either way.
TEST(PlumeMapJpegTest, TheCommandLineWritesTheWindowsPicture) {
    const TPlumeScene scene{"Chicago IL 60601", "located by zip code", kChicago, 3.2};
    EXPECT_TRUE(DrawPlumeJpeg(scene, &Shipped()) == EncodePlumeJpeg(RenderPlumePicture(scene, &Shipped())));
}

TEST_F(PlumeMapTest, FailedGeocodingLeavesNoMapAndNoStalePicture) {
    TPlumeMap map(&Shipped());
    ASSERT_TRUE(map.ShowPlumeMap({"", "", "", "60601"}, 3.2));
    map.SavePlumeImage(FFolder.Path().string(), "Plant.kda");
    ASSERT_TRUE(std::filesystem::exists(FFolder.Path() / "Plant.jpeg"));

    EXPECT_FALSE(map.ShowPlumeMap({"1 Elm St", "Smallville", "KS", "66999"}, 3.2));
    EXPECT_FALSE(map.HasMap());
    EXPECT_FALSE(map.Position().Found());
    EXPECT_STREQ(kGeocodingProblemMessage, "Problem with the geocoding of the address !!!");
    // Leaving the page still saves: the earlier release's picture goes, so
    // the workbook shows its "no map" picture instead of a wrong place.
    EXPECT_NO_THROW(map.SavePlumeImage(FFolder.Path().string(), "Plant.kda"));
    EXPECT_FALSE(std::filesystem::exists(FFolder.Path() / "Plant.jpeg"));
    EXPECT_NO_THROW(map.SavePlumeImage(FFolder.Path().string(), "Plant.kda"));
}

TEST_F(PlumeMapTest, AFullDiskKeepsTheOlderPictureAndNamesIt) {
    TPlumeMap map(&Shipped());
    ASSERT_TRUE(map.ShowPlumeMap({"2 N LaSalle St", "Chicago", "IL", "60601"}, 3.2));
    map.SavePlumeImage(FFolder.Path().string(), "Main plant.kda");
    const auto target = FFolder.Path() / "Main plant.jpeg";
    const std::string earlier = test::ReadFile(target);
    ASSERT_GT(earlier.size(), 100u);
    ASSERT_TRUE(map.ShowPlumeMap({"2 N LaSalle St", "Chicago", "IL", "60601"}, 1.5));
    for (const long long room : {0LL, static_cast<long long>(earlier.size() / 2)}) {
        SetWriteFaultAfter(room);
        try {
            map.SavePlumeImage(FFolder.Path().string(), "Main plant.kda");
            ADD_FAILURE() << "saved onto a full disk with room for " << room << " bytes";
        } catch (const EInOutError& e) {
            EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
        }
        SetWriteFaultAfter(-1);
        EXPECT_EQ(test::ReadFile(target), earlier);
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(FFolder.Path())) files += entry.is_regular_file();
        EXPECT_EQ(files, 1);
    }
}

TEST_F(PlumeMapTest, BadTargetsRaise) {
    TPlumeMap map(&Shipped());
    ASSERT_TRUE(map.ShowPlumeMap({"", "", "", "60601"}, 3.2));
    EXPECT_THROW(map.SavePlumeImage((FFolder.Path() / "missing").string(), "Plant.kda"), EInOutError);
    // A nameless analysis would write a hidden ".jpeg" nobody looks for.
    EXPECT_THROW(map.SavePlumeImage(FFolder.Path().string(), ".kda"), Exception);
    EXPECT_TRUE(std::filesystem::is_empty(FFolder.Path()));
}

}  // namespace
