/*
 * Runs the decks' model and controller against a file device that is stepped block by block, so a
 * test decides how far audio time moves. Tracks are loaded first, then startRender, render and
 * finishRender go in that order, and the last returns the decoded channels. Before each block the
 * deck feeders, which read on their own threads, are waited for, so the result does not depend on
 * how fast they run.
 */
#include "OfflineDeckChain.h"

#include "Classes/DJAudioUnits/DJGraph.h"
#include "Classes/QBFilePlayer/QBAudioBuffer.h"
#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"
#include "Classes/QBFilePlayer/QBAudioThreadManager.h"
#include "Classes/audio/QBAudioTurntable.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/tracks/DJTFileTrack.h"
#include "Platform/Audio/FileAudioDevice.h"
#include "Platform/Audio/OutputProcessor.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Classes/decks/DeckTestBeats.h"

#include "Support/DecodedAudio.h"
#include "Support/MainLoopWaiter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace qbtest {

namespace {

// Frames a feeder keeps ahead of the play position: more than a block at the fastest speed
// a deck plays here, with the resampler's look-ahead.
constexpr std::uint32_t kFramesAhead = 8192;

bool isLoading(const Turntable& deck)
{
    // A deck with no song or no track counts as not loading, and a failed load ends the wait just
    // as a successful one does.
    const platform::Ref<Song> song = deck.song();
    return song && song->track() && !song->loadingSuccess() && !song->loadingError();
}

}  // namespace

OfflineDeckChain::OfflineDeckChain()
{
    model->init();
    controller->init();
    platform::NotificationCenter::defaultCenter().post(std::string(QBApplicationDidShowMainWindow), nullptr);
}

OfflineDeckChain::~OfflineDeckChain()
{
    // Both decks stop before the graph does, and the controller is released before the shared
    // graph is disposed.
    for (std::int32_t number = 1; number <= 2; ++number) deck(number).setIsPlaying(false);
    controller->stopGraph();
    controller = nullptr;
    DJGraph::disposeSharedDJGraph();
}

std::string OfflineDeckChain::writeTrack(const std::string& name, const std::vector<float>& samples) const
{
    return files.writeWav(name, {samples, samples});
}

platform::Ref<QBTrack> OfflineDeckChain::fileTrack(const std::string& path)
{
    return DJTFileTrack::trackWithURL(platform::URL::fileURL(path));
}

bool OfflineDeckChain::load(std::int32_t number, const platform::Ref<QBTrack>& track, const std::vector<double>& beats,
                            double bpm)
{
    Turntable& target = deck(number);
    target.setSongTrack(track);
    // The wait also ends on a loading error, so success is checked separately.
    if (!waitUntil([&] { return !isLoading(target); }) || !target.song()->loadingSuccess()) return false;
    if (!beats.empty()) giveBeats(*target.song(), beats, bpm);
    keepDecksFed();
    return true;
}

void OfflineDeckChain::startRender()
{
    controller->stopGraph();
    m_path = files.folder().pathOf("render" + std::to_string(++m_renders) + ".wav");
    auto device = std::make_unique<platform::FileAudioDevice>(m_path, platform::FileDevicePacing::stepped);
    // The raw pointer is taken before ownership moves to the output unit; finishRender clears it.
    m_device = device.get();
    ASSERT_TRUE(controller->outputAudioUnit()->setDevice(std::move(device)).ok());
    ASSERT_TRUE(controller->startGraph());
    m_blocks = 0;
}

void OfflineDeckChain::render(double seconds, const std::function<void()>& afterBlock)
{
    ASSERT_NE(m_device, nullptr) << "no render started";
    // Rounds up to whole blocks. The 1e-9 absorbs floating-point noise: a quotient of
    // 20.0000000001 gives 20 blocks, not 21, and 0 seconds gives none.
    const auto blocks = static_cast<std::uint64_t>(std::ceil(seconds * kSampleRateHz / kBlockFrames - 1e-9));
    for (std::uint64_t block = 0; block < blocks; ++block) {
        // Feeding comes before every block because afterBlock or the test may have moved or
        // started a deck since the last one.
        keepDecksFed();
        ASSERT_TRUE(m_device->renderBlocks(1, &driver).ok());
        ++m_blocks;
        if (afterBlock) afterBlock();
    }
}

std::vector<std::vector<float>> OfflineDeckChain::finishRender()
{
    controller->stopGraph();   // completes the file
    m_device = nullptr;
    return DecodedAudio::readFile(m_path);
}

Turntable& OfflineDeckChain::deck(std::int32_t number) const { return *model->turntableNumber(number); }

bool OfflineDeckChain::waitUntil(const std::function<bool()>& done)
{
    return MainLoopWaiter::runUntil(driver, done, std::chrono::minutes(2));
}

void OfflineDeckChain::keepDecksFed()
{
    for (std::int32_t number = 1; number <= 2; ++number) {
        if (isLoading(deck(number))) {
            ASSERT_TRUE(waitUntil([&] { return !isLoading(deck(number)); }));
        }
        QBAudioFilePlayer& player = controller->turntableNumber(number)->player();
        if (!player.fileLoaded()) continue;
        // A round that starts after the doorbell sees what the last block asked for (a jump,
        // a new direction); the round counted next may have begun before it.
        player.wakeupReadThreadAndBlock(true);
        // With 7 rounds counted, round 8 may already have been under way at the doorbell, so the
        // wait is for 9.
        const std::uint64_t seen = player.readThreadManager().numberOfRounds() + 2;
        const QBAudioBuffer& ring = player.audioBuffer();
        // Near the end of the file the ring can't hold kFramesAhead more frames, so a read
        // position at the duration also counts as fed.
        ASSERT_TRUE(waitUntil([&] {
            if (player.readThreadManager().numberOfRounds() >= seen &&
                (ring.numFramesAvailableToRead(false) >= kFramesAhead || ring.nextFileReadPosition(false) >= player.duration()))
                return true;
            player.wakeupReadThreadAndBlock(true);
            std::this_thread::yield();
            return false;
        })) << "deck " << number << "'s feeder fell behind";
    }
}

}  // namespace qbtest
