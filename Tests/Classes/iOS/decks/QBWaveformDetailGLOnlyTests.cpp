#include "Classes/iOS/decks/QBWaveformDetailGLOnly.h"

#include "Classes/decks/DeckTestBeats.h"
#include "Classes/decks/DeckTestModel.h"
#include "Classes/decks/DeckTestTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/core/Effect.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/decks/QBWaveformDataProvider.h"
#include "Classes/iOS/decks/QBWaveformDetailWithSliceModeGLOnlyController.h"
#include "Classes/midi/QBMidiModel.h"
#include "Support/DeckViewFixtures.h"
#include "Support/PixelProbe.h"
#include "Support/ScreenProfile.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace detailgltests {

using platform::make;

constexpr std::uint32_t kGrey = 0xFF808080;
constexpr std::uint32_t kMarkerRed = 0xFFDC1014;
/// A beat line (0.7 grey at 0.45) and a downbeat line (1, 1, 0.7 at 0.65) over the grey ground.
constexpr std::uint32_t kBeatOnGrey = 0xFF969696;
constexpr std::uint32_t kDownBeatOnGrey = 0xFFD2D2A1;

/// A synthetic track of 20 s on a deck: a steady level, one hue, beats every 0.5 s from
/// 0.25 s (a downbeat every 2 s from there), played at `time`.
class DetailStripTest : public ::testing::Test {
protected:
    enum class Beats : bool { none, everyHalfSecond };
    void makeStrip(double scale, double widthInPixels, double time, Beats beats = Beats::everyHalfSecond)
    {
        profile.emplace(qbtest::profileOfScale(scale));
        deck().setSongTrack(make<qbtest::DeckTestTrack>());
        deck().setAudioTimeDelegate(position.get());
        waveform.giveFinal(*deck().song());
        if (beats == Beats::everyHalfSecond) qbtest::giveBeats(*deck().song(), qbtest::evenBeats(0.25, 0.5, 40), 120.0, 0);
        position->position = float(time);
        view = make<qbtest::RendererView>();
        view->setFrame({0, 0, widthInPixels / scale, 100 / scale});
        view->awakeFromNib();
        detail->setDataProvider(make<QBWaveformDataProvider>(deck(), QBMidiModel::applicationMidiModel()));
        view->renderer = detail;
    }
    Turntable& deck() { return *model->deck1; }
    std::uint32_t pixel(int x, int y) const { return qbtest::glPixel(*view, x, y); }
    void keep(const std::string& name) const
    {
        if (const auto image = qbtest::presentedImage(*view)) qbtest::keepForInspection(*image, name + ".png");
    }
    /// The column where beat `time` begins in the last frame's window.
    int columnOf(double time) const
    {
        const QBTimeRange range = detail->lastTimeRange();
        // Within a thousandth of a pixel, as the drawing's float arithmetic lands.
        return static_cast<int>(std::floor(view->framebufferWidth() * (time - range.start) / (range.end - range.start) + 1e-3));
    }

    std::optional<platform::DeviceProfileOverride> profile;
    qbtest::SyntheticWaveform waveform{20.0};
    platform::Ref<qbtest::DeckTestModel> model = qbtest::DeckTestModel::withTwoDecks();
    platform::Ref<qbtest::SetDeckPosition> position = make<qbtest::SetDeckPosition>();
    platform::Ref<QBWaveformDetailGLOnly> detail = make<QBWaveformDetailGLOnly>();
    platform::Ref<qbtest::RendererView> view;
};

struct StripCase {
    const char* name;
    double scale;
    double seconds;   // the window at tempo 1
};

class DetailStripBeatTest : public DetailStripTest, public ::testing::WithParamInterface<StripCase> {};

// 960 pixels at speed 1: 4 s on a screen of scale 1, 2 s at scale 2; the beats where the grid
// puts them and the red marker in the middle.
TEST_P(DetailStripBeatTest, BeatLinesLieInTheGridsColumnsAndTheMarkerInTheMiddle)
{
    makeStrip(GetParam().scale, 960, 10.0);
    view->frame();
    keep(std::string("detail-strip-") + GetParam().name);
    const QBTimeRange range = detail->lastTimeRange();
    const double column = GetParam().seconds / 960.0;
    EXPECT_NEAR(range.end - range.start, GetParam().seconds, 1e-4);
    EXPECT_NEAR(range.start, 10.0 - GetParam().seconds / 2.0, column);
    // Above the level band (the middle 60 %), on the grey ground.
    const int y = 95;
    for (double beat = 0.25; beat < 20.0; beat += 0.5) {
        if (beat < range.start || beat >= range.end) continue;
        SCOPED_TRACE(beat);
        const int x = columnOf(beat);
        const bool downbeat = std::fmod(beat - 0.25, 2.0) < 1e-9;
        const std::uint32_t line = downbeat ? kDownBeatOnGrey : kBeatOnGrey;
        if (std::abs(x - 480) <= 3) continue;   // under the marker
        EXPECT_TRUE(qbtest::colorsNear(pixel(x, y), line, 3)) << qbtest::hexColor(pixel(x, y));
        EXPECT_TRUE(qbtest::colorsNear(pixel(x + 1, y), line, 3)) << qbtest::hexColor(pixel(x + 1, y));
        EXPECT_TRUE(qbtest::colorsNear(pixel(x - 1, y), kGrey, 3));
        EXPECT_TRUE(qbtest::colorsNear(pixel(x + 2, y), kGrey, 3));
    }
    // The marker: 4 pixels (6 on a high-resolution screen) centred on x = 480, red inside a black edge.
    const int half = GetParam().scale >= 2.0 ? 3 : 2;
    EXPECT_TRUE(qbtest::colorsNear(pixel(479, 50), kMarkerRed, 2));
    EXPECT_TRUE(qbtest::colorsNear(pixel(480, 50), kMarkerRed, 2));
    EXPECT_TRUE(qbtest::colorsNear(pixel(480 - half, 50), 0xFF000000, 2));
    EXPECT_TRUE(qbtest::colorsNear(pixel(480 + half - 1, 50), 0xFF000000, 2));
    EXPECT_FALSE(qbtest::colorsNear(pixel(480 - half - 1, 50), kMarkerRed, 40));
    EXPECT_FALSE(qbtest::colorsNear(pixel(480 + half, 50), kMarkerRed, 40));
}

INSTANTIATE_TEST_SUITE_P(Scales, DetailStripBeatTest,
                         ::testing::Values(StripCase{"scale1", 1.0, 4.0}, StripCase{"scale2", 2.0, 2.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DetailStripTest, TheLevelBandFillsTheMiddleOfTheStripInTheTracksColour)
{
    makeStrip(1.0, 960, 10.0);
    view->frame();
    // A level of 0.8 spans 0.2 + 0.6 × (1 ± 0.8) / 2 of the height: rows 26 to 74.
    const int x = 300;
    for (const int y : {30, 50, 70}) {
        const std::uint32_t colour = pixel(x, y);
        EXPECT_FALSE(qbtest::colorsNear(colour, kGrey, 20)) << y;
        // Hue 0.3 is green.
        EXPECT_GT((colour >> 8) & 0xFF, (colour >> 16) & 0xFF) << qbtest::hexColor(colour);
        EXPECT_GT((colour >> 8) & 0xFF, colour & 0xFF) << qbtest::hexColor(colour);
    }
    EXPECT_TRUE(qbtest::colorsNear(pixel(x, 22), kGrey, 3));
    EXPECT_TRUE(qbtest::colorsNear(pixel(x, 78), kGrey, 3));
}

TEST_F(DetailStripTest, AStripWithoutDataInItsWindowStillShowsItsMarks)
{
    makeStrip(1.0, 960, 16.0);
    // The analysis has reached 6 s of the 20.
    waveform.givePartial(*deck().song(), 0.3);
    view->frame();
    EXPECT_TRUE(qbtest::colorsNear(pixel(300, 50), kGrey, 3));   // no band: the flat centre line
    EXPECT_TRUE(qbtest::colorsNear(pixel(480, 50), kMarkerRed, 2));
    EXPECT_TRUE(qbtest::colorsNear(pixel(columnOf(16.25), 95), kDownBeatOnGrey, 3));
}

TEST_F(DetailStripTest, WithoutTheAnalysisNothingIsDrawnNotEvenTheMarker)
{
    makeStrip(1.0, 960, 10.0);
    deck().song()->processor(Song::kWaveColorsInfo)->setProcessedAnalyzeInfo({});
    view->frame();
    EXPECT_TRUE(qbtest::colorsNear(pixel(480, 50), kGrey, 3));
    EXPECT_FALSE(detail->hasEnoughElementsToDraw());
}

TEST_F(DetailStripTest, AWindowPastTheSongIsLoggedOnceASong)
{
    makeStrip(1.0, 960, 40.0);   // beyond the 20 s
    const platform::LogCapture log;
    view->frame();
    view->frame();
    EXPECT_EQ(log.count("ERROR:wrong range parameters"), 1u);
    detail->invalidateCacheAndCurrentDrawing();
    view->frame();
    EXPECT_EQ(log.count("ERROR:wrong range parameters"), 2u);
}

TEST_F(DetailStripTest, TheWindowGrowsWithTheTempo)
{
    makeStrip(1.0, 960, 10.0);
    deck().effect("tempo")->setMaxValue(2.0f);
    deck().effect("tempo")->setCurrentValue(2.0f);
    view->frame();
    const QBTimeRange range = detail->lastTimeRange();
    EXPECT_NEAR(range.end - range.start, 8.0, 1e-4);
}

TEST_F(DetailStripTest, OpeningTheToolsMovesTheMarkerToAQuarterInSixFrames)
{
    makeStrip(1.0, 960, 10.0);
    view->frame();
    EXPECT_FLOAT_EQ(detail->lastMarkerPosition(), 0.5f);
    detail->setWaveformToolsOpen(true);
    for (int frame = 1; frame <= 6; ++frame) {
        view->frame();
        EXPECT_NEAR(detail->adjustMarkerFactor(), 1.0 + frame / 6.0, 1e-5) << frame;
    }
    EXPECT_FLOAT_EQ(detail->lastMarkerPosition(), 0.25f);
    EXPECT_TRUE(qbtest::colorsNear(pixel(240, 50), kMarkerRed, 2));
    // In slice mode it also halves the strip.
    detail->setDetailMode(1);
    for (int frame = 0; frame < 6; ++frame) view->frame();
    EXPECT_FLOAT_EQ(detail->compressionFactor(), 2.0f);
}

// A scrolling strip keeps its drawn columns and draws only those that come into view; what it
// shows is what a strip drawing every column afresh shows, frame by frame: scrolling on,
// scratching back, the song's end and start coming into view, a jump, and both scales.
TEST_F(DetailStripTest, AScrollingStripShowsWhatAStripDrawnAfreshShows)
{
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        waveform.levelAt = [](double t) { return 0.3 + 0.6 * std::fabs(std::sin(t * 1.7)); };
        waveform.hueAt = [](double t) { return 0.5 + 0.45 * std::sin(t * 0.9); };
        detail = make<QBWaveformDetailGLOnly>();   // its textures go with the view's context
        makeStrip(scale, 960, 10.0);
        auto fresh = make<QBWaveformDetailGLOnly>();
        fresh->setUsesColumnCache(false);
        fresh->setDataProvider(make<QBWaveformDataProvider>(deck(), QBMidiModel::applicationMidiModel()));
        auto reference = make<qbtest::RendererView>();
        reference->setFrame(view->View::frame());
        reference->awakeFromNib();
        reference->renderer = fresh;
        std::vector<double> times;
        for (int n = 0; n < 20; ++n) times.push_back(10.0 + n / 60.0);
        for (int n = 0; n < 10; ++n) times.push_back(10.3 - n / 45.0);
        for (int n = 0; n < 8; ++n) times.push_back(18.5 + n * 0.2);   // the song's end comes into view
        for (int n = 0; n < 8; ++n) times.push_back(1.6 - n * 0.2);    // and its start
        times.push_back(7.0);
        for (std::size_t i = 0; i < times.size(); ++i) {
            SCOPED_TRACE(times[i]);
            position->position = float(times[i]);
            view->frame();
            reference->frame();
            const auto cached = qbtest::presentedImage(*view), drawn = qbtest::presentedImage(*reference);
            ASSERT_TRUE(cached && drawn);
            EXPECT_TRUE(qbtest::imagesNear(*cached, *drawn, 2));
            // A step of a frame's time draws a few columns, not the strip.
            if (i > 0 && i < 20) { EXPECT_LE(detail->columnCache().lastDrawnColumns(), 12); }
        }
        EXPECT_EQ(fresh->columnCache().lastDrawnColumns(), 0);
    }
}

struct RegionCase {
    float marker;
    std::int32_t region;
};

class SliceRegionTest : public ::testing::TestWithParam<RegionCase> {};

TEST_P(SliceRegionTest, TheQuarterOfTheMarker)
{
    EXPECT_EQ(QBWaveformDetailGLOnly::activeRegionInSliceModeForMarkerPosition(GetParam().marker), GetParam().region);
}

INSTANTIATE_TEST_SUITE_P(Markers, SliceRegionTest,
                         // The thresholds lie just above 0.24, 0.49 and 0.74 in double: the float 0.24
                         // lies below its own, the floats 0.49 and 0.74 above theirs.
                         ::testing::Values(RegionCase{0.0f, 0}, RegionCase{0.23f, 0}, RegionCase{0.24f, 0}, RegionCase{0.25f, 1},
                                           RegionCase{0.48f, 1}, RegionCase{0.49f, 2}, RegionCase{0.73f, 2},
                                           RegionCase{0.74f, 3}, RegionCase{1.0f, 3}));

TEST_F(DetailStripTest, SliceModeShowsTheBarAndLightsTheQuarterOfTheMarker)
{
    makeStrip(1.0, 960, 9.0);   // in the bar from 8.25 to 10.25
    detail->setDetailMode(1);
    view->frame();
    keep("detail-strip-slice-mode");
    const QBTimeRange bar = detail->lastTimeRange();
    EXPECT_NEAR(bar.start, 8.25, 1e-5);
    EXPECT_NEAR(bar.end, 10.25, 1e-5);
    EXPECT_NEAR(detail->lastMarkerPosition(), 0.375, 1e-5);
    // The second quarter (240 to 480) is lit, the others dimmed to a fifth over the ground:
    // their green stands out far less.
    const auto green = [&](int x) {
        const std::uint32_t c = pixel(x, 50);
        return int((c >> 8) & 0xFF) - int(std::max((c >> 16) & 0xFF, c & 0xFF));
    };
    EXPECT_GT(green(300), 3 * green(100));
    EXPECT_GT(green(300), 3 * green(700));
    EXPECT_GT(green(100), 0);
    // Beat lines of the slice mode fall between the downbeats: at 8.75, 9.25, 9.75.
    EXPECT_FALSE(qbtest::colorsNear(pixel(columnOf(8.75), 95), kGrey, 6));
}

TEST_F(DetailStripTest, SliceModeBeforeTheFirstDownbeatShowsTheBarThatEndsThere)
{
    makeStrip(1.0, 960, 0.1);
    detail->setDetailMode(1);
    view->frame();
    EXPECT_NEAR(detail->lastTimeRange().start, 0.25 - 2.0, 1e-5);
    EXPECT_NEAR(detail->lastTimeRange().end, 0.25, 1e-5);
}

TEST_F(DetailStripTest, SliceModeWithoutBeatsAtNoTempoShowsATwoSecondBar)
{
    makeStrip(1.0, 960, 5.0, Beats::none);
    detail->setDetailMode(1);
    view->frame();
    EXPECT_NEAR(detail->lastTimeRange().start, 4.0, 1e-5);
    EXPECT_NEAR(detail->lastTimeRange().end, 6.0, 1e-5);
    // A touch moves the playhead within that bar.
    detail->handleMouseDownEventOnPoint({240, 50}, {0, 0, 960, 100});
    EXPECT_NEAR(deck().startPosition(), 4.5, 1e-4);
}

TEST_F(DetailStripTest, AFadedRendererDrawsNoCuesAndAFadingMarker)
{
    makeStrip(1.0, 960, 10.0);
    deck().song()->setCuePoint(1, 9.0f);
    view->frame();
    const int cue = columnOf(9.0);
    EXPECT_FALSE(qbtest::colorsNear(pixel(cue, 98), kGrey, 10));   // the cue box hangs from the top
    detail->setAlphaValue(0.8f);
    view->frame();
    EXPECT_TRUE(qbtest::colorsNear(pixel(cue, 98), kGrey, 3));
    // e = 1 − 2 × 0.2 = 0.6: the marker's red at 0.6 over grey.
    const std::uint32_t marker = pixel(480, 50);
    EXPECT_LT((marker >> 16) & 0xFF, 0xDC);
    EXPECT_GT((marker >> 16) & 0xFF, 0x80);
}

}  // namespace detailgltests
