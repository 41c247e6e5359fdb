// Two decks synced through the whole engine, rendered offline: each deck's clicks are found in
// its own channel pair and the slave's must land within a millisecond of the master's.
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/sync/DJSyncController.h"
#include "Classes/decks/sync/QBBeatSynchronizer.h"
#include "OfflineDeckChain.h"
#include "Classes/decks/DeckTestBeats.h"

#include "Support/ClickTrack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

using platform::Value;
using qbtest::ClickTrack;

constexpr double kMasterBpm = 128.0;
constexpr double kSlaveBpm = 124.0;
constexpr double kMillisecond = 0.001;
constexpr double kRequest = 2.0;   // seconds into the render
constexpr double kSettle = 2.0;    // seconds the slave may take to come back into phase

/// Whether the onsets before the sync request are those of one grid at `bpm`: the count of
/// its beats in the span, each a beat after the last.
bool isGrid(const std::vector<double>& onsets, double bpm)
{
    const double spacing = 60.0 / bpm;
    std::vector<double> early;
    for (const double onset : onsets)
        if (onset < kRequest) early.push_back(onset);
    if (early.size() != std::size_t(kRequest / spacing)) return false;
    for (std::size_t i = 1; i < early.size(); ++i)
        if (std::abs(early[i] - early[i - 1] - spacing) > kMillisecond) return false;
    return true;
}

struct ClickDeck {
    std::int32_t number;
    double bpm;
    double firstBeat;
    double seconds;
};

class TwoDeckSyncRenderTest : public ::testing::Test {
protected:
    ~TwoDeckSyncRenderTest() override { sync->beatSynchronizer().cancelSyncMode(); }

    /// Loads a click track with its beat list on the deck and starts it.
    bool loadClicks(const ClickDeck& d)
    {
        const double spacing = 60.0 / d.bpm;
        const std::vector<double> beats = qbtest::evenBeats(d.firstBeat, spacing, std::size_t((d.seconds - d.firstBeat) / spacing));
        const std::vector<float> clicks = ClickTrack::render(beats, std::size_t(d.seconds * ClickTrack::kSampleRateHz));
        const std::string path = chain.writeTrack("clicks" + std::to_string(d.number) + ".wav", clicks);
        return chain.load(d.number, qbtest::OfflineDeckChain::fileTrack(path), beats, d.bpm);
    }

    qbtest::OfflineDeckChain chain;
    platform::Ref<DJSyncController> sync = platform::make<DJSyncController>(*chain.model);
};

TEST_F(TwoDeckSyncRenderTest, TheSlavesClicksStayWithinAMillisecondThroughATempoChangeAndANudgeUntilTheMasterStops)
{
    ASSERT_TRUE(loadClicks({1, kMasterBpm, 0.2, 80.0}));
    ASSERT_TRUE(loadClicks({2, kSlaveBpm, 0.35, 85.0}));
    Turntable& master = chain.deck(1);
    Turntable& slave = chain.deck(2);
    ASSERT_FALSE(master.preservesPitch() || slave.preservesPitch());   // clicks go through the varispeed alone
    // Deck 1 alone on the main pair, deck 2 alone on the cue pair.
    chain.model->setValueForKeyPath(Value(0.0f), platform::KeyPath("mixer.masterCrossfade"));
    chain.model->setValueForKeyPath(Value(true), platform::KeyPath("mixer.isPrecueing2"));
    chain.startRender();
    master.setIsPlaying(true);
    slave.setIsPlaying(true);

    chain.render(kRequest);   // unsynced: each pair carries its own deck's grid
    sync->sync(slave);
    EXPECT_FLOAT_EQ(slave.masterSpeed(), float(kMasterBpm / kSlaveBpm));
    chain.render(60.0);
    ASSERT_TRUE(slave.syncMode() && master.syncMode());
    EXPECT_EQ(sync->beatSynchronizer().masterTurntable().get(), &master);
    const double tempoChange = chain.renderedSeconds();

    // The tempo slider moves the master by 4 % and, the deck being audible, re-matches the slave.
    chain.model->setValueForKeyPath(Value(1.04f), platform::KeyPath("turntable1.effects.tempo.currentValue"));
    ASSERT_TRUE(chain.model->isTurntableAudible(&master));
    sync->syncTempoOfSlavesToMasterTurntable(master);
    EXPECT_FLOAT_EQ(slave.masterSpeed(), float(1.04 * kMasterBpm / kSlaveBpm));
    chain.render(10.0);
    const double nudge = chain.renderedSeconds();

    // The slave is put 12 ms ahead, as a nudge on its platter leaves it: the synchronizer
    // pulls it back by its temporary speed alone.
    slave.setPositionOffset(0.012f);
    chain.render(kSettle + 2.0);
    EXPECT_TRUE(slave.syncMode());
    EXPECT_FLOAT_EQ(slave.masterSpeed(), float(1.04 * kMasterBpm / kSlaveBpm));
    const double stop = chain.renderedSeconds();

    master.setIsPlaying(false);
    EXPECT_FALSE(master.syncMode());
    EXPECT_FALSE(slave.syncMode());
    EXPECT_FALSE(slave.temporaryMasterSpeedMode());
    EXPECT_FALSE(sync->beatSynchronizer().isActive());
    chain.render(1.0);
    EXPECT_TRUE(slave.isPlaying());   // only sync ended

    const std::vector<std::vector<float>> channels = chain.finishRender();
    ASSERT_EQ(channels.size(), 4u);
    const std::vector<double> masterClicks = ClickTrack::onsets(channels[0]);
    const std::vector<double> slaveClicks = ClickTrack::onsets(channels[2]);
    // Before the request each pair holds its own deck's grid alone.
    EXPECT_TRUE(isGrid(masterClicks, kMasterBpm)) << ::testing::PrintToString(masterClicks);
    EXPECT_TRUE(isGrid(slaveClicks, kSlaveBpm)) << ::testing::PrintToString(slaveClicks);

    EXPECT_LE(ClickTrack::largestDistance(masterClicks, slaveClicks, kRequest + 2.0, tempoChange), kMillisecond);
    EXPECT_LE(ClickTrack::largestDistance(masterClicks, slaveClicks, tempoChange + 2.0, nudge), kMillisecond);
    EXPECT_GT(ClickTrack::largestDistance(masterClicks, slaveClicks, nudge, nudge + 0.5), 0.008);
    EXPECT_LE(ClickTrack::largestDistance(masterClicks, slaveClicks, nudge + kSettle, stop), kMillisecond);
    // 4 % faster: more master clicks per second after the change.
    const auto count = [&](double from, double to) {
        return std::count_if(masterClicks.begin(), masterClicks.end(), [&](double t) { return t >= from && t < to; });
    };
    EXPECT_NEAR(double(count(nudge - 8.0, nudge)), 8.0 * kMasterBpm * 1.04 / 60.0, 1.0);
}

}  // namespace
