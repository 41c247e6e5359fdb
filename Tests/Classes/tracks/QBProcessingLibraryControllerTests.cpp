/*
 * Runs a real QBProcessingLibraryController over short generated WAV files and checks what comes
 * out: delegate calls, changes of isProcessing, counts and stored result files. A test fills the
 * list, calls start() and then turns the main loop until the expected count is reached, since the
 * delegate is called on the main thread. The cached data library, the container root and the
 * device profile are shared by the whole process, so the fixture sets or clears them around each
 * test. Where the order of runs matters, the controller is rebuilt under a one-core profile.
 */
#include "Classes/tracks/QBProcessingLibraryController.h"

#include "Classes/tracks/DJCachedDataLibrary.h"
#include "Classes/tracks/DJProcessingDataManager.h"
#include "Classes/tracks/QBProcessingLibraryControllerDelegate.h"

#include "Classes/decks/DeckTestSettings.h"
#include "Classes/decks/DeckTestTrack.h"
#include "Support/AnalysisAudio.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/MainLoopWaiter.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Observation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace {

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

// An upper bound for a wait, not a delay: the waits end as soon as their condition holds. The
// destructor and the polling loop near the end use it too.
constexpr auto kRunDeadline = std::chrono::milliseconds(90000);

/// Records what the controller reports, checking that it comes on the main thread.
class RecordingDelegate final : public QBProcessingLibraryControllerDelegate {
public:
    // The lists have no lock. They are filled inside the callbacks and read by the tests on the
    // main thread, which holds together only while the callbacks come on that thread too.
    std::vector<std::string> started;
    std::vector<std::string> finished;
    std::vector<float> progress;
    // The shared library's write count sampled at each finish, so entry 10 tells how many writes
    // had happened when the eleventh track finished.
    std::vector<std::uint64_t> cacheWritesAtFinish;
    // Overwritten at each finish. With runs side by side it belongs to whichever track finished
    // last, so tests read from it only what holds for any of them.
    ValueDictionary lastFinished;
    bool everyCallOnMain = true;
    // Runs after the title was recorded, so inside the hook started.size() already counts the
    // current run. An empty hook is skipped.
    std::function<void(const ValueDictionary&)> onStart;

    void didStartProcessing(const ValueDictionary& info) override
    {
        note();
        started.push_back(info.at("displayTitle").toString());
        if (onStart)
            onStart(info);
    }
    void didUpdateProcessingProgress(const ValueDictionary& info) override
    {
        note();
        progress.push_back(info.at("progress").toFloat());
    }
    void didFinishProcessing(const ValueDictionary& info) override
    {
        note();
        finished.push_back(info.at("displayTitle").toString());
        lastFinished = info;
        cacheWritesAtFinish.push_back(DJCachedDataLibrary::sharedCachedDataLibrary().writeCount());
    }
    platform::Ref<QBTrack> trackForMediaObject(platform::Object& element) override
    {
        // The conversion itself is left to the interface's default; the override exists to include
        // this call in the thread check.
        note();
        return QBProcessingLibraryControllerDelegate::trackForMediaObject(element);
    }

private:
    // Latches: once a call has come from another thread the flag stays false, whatever follows.
    void note() { everyCallOnMain = everyCallOnMain && platform::DispatchQueue::main().isCurrent(); }
};

// Members are destroyed in reverse order of declaration, so the controller goes before the
// delegate it was given and before the folder holding the audio it reads. Keep that order when
// adding members.
class QBProcessingLibraryControllerTest : public ::testing::Test {
protected:
    QBProcessingLibraryControllerTest()
    {
        // The controller already exists here, since member initialisers run before this body. The
        // root has to be redirected before a test starts a run or stores a result.
        platform::ApplicationContainer::setRootOverride(_files.folder().pathOf("home"));
        DJCachedDataLibrary::sharedCachedDataLibrary().reset();
        _controller->setDelegate(&_delegate);
    }
    ~QBProcessingLibraryControllerTest() override
    {
        // Whatever still runs ends within a block once cancelled; the main loop turns meanwhile
        // so that nothing a run posts is left behind for the next test.
        const platform::Ref<platform::OperationQueue> queue = _controller->processingQueue();
        // The queue was fetched first because the controller is released before the wait, and the
        // wait still needs something to count. The container root is put back only after that
        // wait, so that a run still ending does not see it change.
        _controller->cancel();
        _controller = nullptr;
        qbtest::MainLoopWaiter::runUntil([&] { return queue->operationCount() == 0; }, kRunDeadline);
        DJCachedDataLibrary::sharedCachedDataLibrary().reset();
        platform::ApplicationContainer::setRootOverride({});
        _profile.reset();
    }

    /// One run at a time and two queued, so the order of the runs is known.
    void useOneCore()
    {
        // A copy of the current profile with one field changed. The override must stand before the
        // new controller is made: the one built with the fixture came into being under the
        // machine's own core count.
        platform::DeviceProfile oneCore = platform::DeviceProfile::current();
        oneCore.coreCount = 1;
        _profile.emplace(oneCore);
        _controller = platform::make<QBProcessingLibraryController>();
        _controller->setDelegate(&_delegate);
        ASSERT_EQ(_controller->queueWidth(), 1);
    }
    // The name also becomes the file name, so two tracks of one test need different names or the
    // second would overwrite the first one's audio.
    platform::Ref<qbtest::DeckTestTrack> trackFor(const std::string& name, double seconds = 2.0)
    {
        auto track = platform::make<qbtest::DeckTestTrack>();
        track->setObjectForKey(Value(name), QBTrack::kNameKey);
        track->setObjectForKey(Value("Library Artist"), QBTrack::kArtistKey);
        // Set by hand from the same value that sizes the audio, so the stated duration and the
        // file agree.
        track->setObjectForKey(Value(seconds), QBTrack::kDurationKey);
        const auto audio = qbtest::drumAudio(120.0, seconds);
        track->setURL(platform::URL::fileURL(_files.writeWav(name + ".wav", {audio.left, audio.right}, 22050)));
        return track;
    }
    /// Turns the main loop until the controller has stopped processing and counted `count`.
    bool processedAll(std::uint64_t count)
    {
        // Both conditions are needed. After a cancel the controller is not processing although
        // tracks remain: with 0 of 5 counted the wait has to go on. False means the deadline
        // passed.
        return qbtest::MainLoopWaiter::runUntil(
            [&] { return !_controller->isProcessing() && _controller->analyzedTrackCount() == count; }, kRunDeadline);
    }
    static bool hasStoredFile(const QBTrack& track)
    {
        // A track for which no path can be formed counts as having no stored file.
        const auto path = DJProcessingDataManager::analyzeFilePathForTrack(track, false);
        return path && platform::FileManager::exists(*path);
    }
    static ValueArray listOf(const std::vector<platform::Ref<qbtest::DeckTestTrack>>& tracks)
    {
        // Keeps the given order, which the one-core tests compare with the order of the starts.
        ValueArray list;
        for (const auto& track : tracks)
            list.emplace_back(track);
        return list;
    }

    // Empty unless useOneCore() was called.
    std::optional<platform::DeviceProfileOverride> _profile;
    // The first test expects a keyInfo entry in each stored result, with this setting on.
    qbtest::SettingsScope _settings{{{"DJKeyDetectorEnabled", Value(true)}}};
    qbtest::AudioFixtureFiles _files;
    RecordingDelegate _delegate;
    platform::Ref<QBProcessingLibraryController> _controller = platform::make<QBProcessingLibraryController>();
};

TEST_F(QBProcessingLibraryControllerTest, AnalysesTheListStoresEachTrackAndCountsWhatItCannotRun)
{
    const std::vector<platform::Ref<qbtest::DeckTestTrack>> playable = {trackFor("One"), trackFor("Two"),
                                                                         trackFor("Three")};
    auto protectedTrack = trackFor("Protected");
    protectedTrack->setObjectForKey(Value(true), "Protected");
    auto withoutURL = trackFor("Nowhere");
    withoutURL->setURL(platform::URL());
    ValueArray list = listOf(playable);
    // With the later insertion at the front the list reads: plain object, One, Protected, Two,
    // Three, Nowhere. That makes 6 entries, 3 of which can run, with unusable ones at both ends
    // and in the middle.
    list.insert(list.begin() + 1, Value(protectedTrack));
    list.emplace_back(withoutURL);
    // Not a track: the delegate cannot turn it into one, and the list goes on past it.
    list.insert(list.begin(), Value(platform::make<platform::Object>()));
    _controller->setTracks(list);
    EXPECT_EQ(_controller->trackCount(), 6u);
    std::vector<bool> processingChanges;
    // The callback writes to processingChanges by reference, so that vector is declared first and
    // outlives the observation.
    const platform::Observation observation = _controller->observe(
        platform::KeyPath("isProcessing"), platform::Observe::newValue,
        [&](const platform::Change& change) { processingChanges.push_back(change.newValue.toBool()); });
    _controller->start();
    ASSERT_TRUE(processedAll(6));

    // One change each way for the whole list: the flag must not drop between runs or toggle for
    // entries that are passed over.
    EXPECT_EQ(processingChanges, (std::vector<bool>{true, false}));
    EXPECT_TRUE(_delegate.everyCallOnMain);
    // Side by side: in any order.
    std::vector<std::string> started = _delegate.started;
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started, (std::vector<std::string>{"Library Artist - One", "Library Artist - Three", "Library Artist - Two"}));
    EXPECT_EQ(_delegate.finished.size(), 3u);
    ASSERT_FALSE(_delegate.progress.empty());
    EXPECT_FLOAT_EQ(_delegate.lastFinished.at("progress").toFloat(), 1.0f);
    EXPECT_EQ(_delegate.lastFinished.at("artist").toString(), "Library Artist");
    for (const auto& track : playable) {
        ASSERT_TRUE(hasStoredFile(*track)) << track->name();
        const auto stored = DJProcessingDataManager::checkForSavedProcessingResultForTrack(track.get());
        // Stops here on an empty result, which the lookups below would dereference.
        ASSERT_TRUE(stored);
        for (const char* key : {"beatGridInfo", "newGainInfo", "waveInfo", "waveColorsInfo", "keyInfo"})
            EXPECT_EQ(stored->count(key), 1u) << track->name() << " " << key;
    }
    // Being counted does not mean being stored: this track is among the 6 but leaves no file.
    EXPECT_FALSE(hasStoredFile(*protectedTrack));
}

TEST_F(QBProcessingLibraryControllerTest, AListOfTracksItCannotRunIsCountedWithoutEverProcessing)
{
    auto first = trackFor("Locked");
    first->setObjectForKey(Value(true), "Protected");
    auto second = trackFor("Gone");
    second->setURL(platform::URL());
    _controller->setTracks(listOf({first, second}));
    std::vector<bool> processingChanges;
    const platform::Observation observation = _controller->observe(
        platform::KeyPath("isProcessing"), platform::Observe::newValue,
        [&](const platform::Change& change) { processingChanges.push_back(change.newValue.toBool()); });
    _controller->start();
    // Checked right after start() without turning the main loop, so entries that cannot run have
    // to be counted before start() returns.
    EXPECT_EQ(_controller->analyzedTrackCount(), _controller->trackCount());
    EXPECT_EQ(processingChanges, std::vector<bool>{});
    EXPECT_TRUE(_delegate.started.empty());
}

TEST_F(QBProcessingLibraryControllerTest, TracksCancelledBeforeTheyRanAreAnalysedFirstAtTheNextStart)
{
    useOneCore();
    std::vector<platform::Ref<qbtest::DeckTestTrack>> tracks;
    // Five tracks against one running and two queued leave some that were not yet handed to the
    // queue at the first start.
    for (const char* name : {"A", "B", "C", "D", "E"})
        tracks.push_back(trackFor(name, 1.0));
    _controller->setTracks(listOf(tracks));
    _controller->start();
    // Before any run reported its start: the two queued tracks wait for the next start.
    _controller->cancel();
    EXPECT_FALSE(_controller->isProcessing());
    _controller->start();
    ASSERT_TRUE(processedAll(5));
    // The order shows where the cancelled tracks went. Had A and B been put back at the end, the
    // list would read C, D, E, A, B. Five entries also mean that a run cancelled before it began
    // reports no start.
    EXPECT_EQ(_delegate.started,
              (std::vector<std::string>{"Library Artist - A", "Library Artist - B", "Library Artist - C",
                                        "Library Artist - D", "Library Artist - E"}));
    for (const auto& track : tracks)
        EXPECT_TRUE(hasStoredFile(*track)) << track->name();
}

TEST_F(QBProcessingLibraryControllerTest, ACancelledRunEndsWithinABlockSavesNothingAndRunsAgainAtTheNextStart)
{
    useOneCore();
    const auto longTrack = trackFor("Long", 120.0);
    const auto shortTrack = trackFor("Short");
    // Cancels from inside the callback, and only at the first start, while the long track is
    // running.
    _delegate.onStart = [&](const ValueDictionary& info) {
        if (_delegate.started.size() == 1)
            _controller->cancel();
        EXPECT_TRUE(info.count("track"));
    };
    _controller->setTracks(listOf({longTrack, shortTrack}));
    _controller->start();
    // processedAll() would not fit, as a cancelled run is not counted. One finish is expected: the
    // long track reports its end, the short one never began. The empty queue makes sure nothing
    // can still store a file when the checks below look.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil(
        [&] { return _delegate.finished.size() == 1 && _controller->processingQueue()->operationCount() == 0; },
        kRunDeadline));
    EXPECT_FALSE(hasStoredFile(*longTrack));
    EXPECT_EQ(_controller->analyzedTrackCount(), 0u);
    // Cut off after its first blocks, not run to the end.
    EXPECT_LT(_delegate.lastFinished.at("progress").toFloat(), 0.5f);

    _delegate.onStart = nullptr;
    _controller->start();
    // Reaches 2 only if the cancelled track is taken up again along with the one that never began.
    ASSERT_TRUE(processedAll(2));
    EXPECT_TRUE(hasStoredFile(*longTrack));
    EXPECT_TRUE(hasStoredFile(*shortTrack));
}

TEST_F(QBProcessingLibraryControllerTest, TracksAddedWhileProcessingExtendTheListWithoutRestarting)
{
    useOneCore();
    // Long enough to be still running when the other two are added.
    const auto first = trackFor("First", 20.0);
    _controller->setTracks(listOf({first}));
    _controller->start();
    ASSERT_TRUE(_controller->isProcessing());
    _controller->addTracks(listOf({trackFor("Second"), trackFor("Third")}));
    EXPECT_EQ(_controller->trackCount(), 3u);
    EXPECT_EQ(_controller->tracks().size(), 3u);
    // No second start() was called, so this count is reached only if the running controller picks
    // up the added tracks. Three starts in total show that the first one was not run again.
    ASSERT_TRUE(processedAll(3));
    EXPECT_EQ(_delegate.started.size(), 3u);
    EXPECT_EQ(_delegate.started.front(), "Library Artist - First");
}

// The cache writes itself within a second of a change, coalesced, and at every tenth analysed
// track at the latest: never once per track.
TEST_F(QBProcessingLibraryControllerTest, TheCachedDataIsWrittenByEveryTenthAnalysedTrackAndNeverOncePerTrack)
{
    std::vector<platform::Ref<qbtest::DeckTestTrack>> tracks;
    // Eleven, one past the tenth, so that the write due at the tenth has happened by the last
    // finish.
    for (int index = 0; index < 11; ++index) {
        auto track = trackFor("Stored " + std::to_string(index), 1.0);
        // Everything stored already: each run reads the store, caches the tempo and ends.
        DJProcessingDataManager::saveProcessingResult(
            {{"beatGridInfo", ValueDictionary{{"bpm", 100.0f + static_cast<float>(index)}, {"version", 4}}},
             {"newGainInfo", ValueDictionary{{"version", 1}}},
             {"keyInfo", ValueDictionary{{"keyIndex", 3}, {"version", 1}}},
             {"waveInfo", ValueDictionary{{"version", 4}}},
             {"waveColorsInfo", ValueDictionary{{"version", 4}}}},
            track.get());
        tracks.push_back(std::move(track));
    }
    // Taken after the results were saved, so that writes up to here do not count.
    const std::uint64_t writesBefore = DJCachedDataLibrary::sharedCachedDataLibrary().writeCount();
    _controller->setTracks(listOf(tracks));
    _controller->start();
    ASSERT_TRUE(processedAll(11));
    ASSERT_EQ(_delegate.cacheWritesAtFinish.size(), 11u);
    // At least one write but fewer than ten. A write per track would give 10 or 11 here, depending
    // on whether the last came before its finish was reported, and both fail.
    EXPECT_GE(_delegate.cacheWritesAtFinish[10] - writesBefore, 1u);
    EXPECT_LT(_delegate.cacheWritesAtFinish[10] - writesBefore, 10u);
    // Entry 4 was saved with 100 + 4. Each track has its own tempo, so a value cached under the
    // wrong track would show.
    EXPECT_FLOAT_EQ(DJCachedDataLibrary::sharedCachedDataLibrary().bpmForTrack(*tracks[4]).toFloat(), 104.0f);
}

TEST_F(QBProcessingLibraryControllerTest, TheRunsOfAReleasedControllerEndWithoutTheMainThread)
{
    // Long enough that the runs are under way when the controller is replaced.
    _controller->setTracks(listOf({trackFor("Left", 60.0), trackFor("Behind", 60.0)}));
    _controller->start();
    const platform::Ref<platform::OperationQueue> queue = _controller->processingQueue();
    _controller->setDelegate(nullptr);
    // Lets go of the old controller while the queue is kept by the local reference. A new one has
    // to take its place because the fixture's destructor calls it.
    _controller = platform::make<QBProcessingLibraryController>();
    // No main-loop turn here: a run that waited for the main thread would never end.
    const auto deadline = std::chrono::steady_clock::now() + kRunDeadline;
    while (queue->operationCount() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Tells the two ways out of the loop apart: at the deadline operations are still counted.
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST(QBProcessingLibraryControllerTitleTest, ShowsArtistAndNameWithSingleSpacesTrimmed)
{
    struct Case {
        const char* artist;
        const char* name;
        const char* title;
    };
    // The parts are joined with " - ", runs of spaces shrink to one, and the ends are trimmed. An
    // empty name thus leaves "Artist - ", trimmed to "Artist", with the dash gone too. The last
    // row shows that line breaks at the ends are trimmed while a tab inside the title stays.
    const Case cases[] = {
        {"Artist", "Name", "Artist - Name"},
        {"", "Name", "- Name"},
        {"Artist", "", "Artist"},
        {"  Two   Spaces  ", "Many    Gaps", "Two Spaces - Many Gaps"},
        {"\nLine\t", "End\n", "Line\t - End"},
    };
    for (const Case& c : cases) {
        auto track = platform::make<qbtest::DeckTestTrack>();
        track->setObjectForKey(Value(c.artist), QBTrack::kArtistKey);
        track->setObjectForKey(Value(c.name), QBTrack::kNameKey);
        EXPECT_EQ(QBProcessingLibraryController::displayTitleForTrack(track.get()), c.title) << c.artist << "|" << c.name;
    }
    EXPECT_EQ(QBProcessingLibraryController::displayTitleForTrack(nullptr), "");
}

}  // namespace
