// The recordings, automix, library analysis and history panels as a DJ meets them in a real
// top-level window of an X server the test starts itself: with two generated tracks on the
// decks, three short mixes recorded with the recordings panel's own button (each new row
// slides into the list), one renamed in its editor to "a/b" by typing, Match switched on in
// the automix panel, three tracks analysed while a deck plays (the progress on screen, the
// render thread allocating nothing) and the earlier sets listed from the history panel. The
// screens are read back from the server; QUIB_SCREENSHOT_DIR keeps them.
#include "Classes/core/QBTModalPresenter.h"
#include "Classes/core/QBTPopoverPresenter.h"
#include "Classes/core/Recorder.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/automix/QBAutomixController.h"
#include "Classes/decks/automix/QBRampController.h"
#include "Classes/decks/history/QBHistoryController.h"
#include "Classes/decks/history/QBHistoryCurrentSession.h"
#include "Classes/decks/queue/QBQueueController.h"
#include "Classes/iOS/app/QBTWindow.h"
#include "Classes/iOS/kit/DJTThemeManager.h"
#include "Classes/iOS/screens/DJTAudioItemEditViewController.h"
#include "Classes/core/SamplePlayer.h"
#include "Classes/core/Sampler.h"
#include "Classes/iOS/screens/DJTAutomixPanelController.h"
#include "Classes/iOS/screens/DJTAutomixQueueViewController.h"
#include "Classes/iOS/screens/DJTHistoryPanelController.h"
#include "Classes/iOS/screens/DJTHistorySessionPanelController.h"
#include "Classes/iOS/screens/DJTHistoryTrackCell.h"
#include "Classes/iOS/screens/DJTLandscapeViewController.h"
#include "Classes/iOS/screens/DJTLibraryItemEditViewController.h"
#include "Classes/iOS/screens/DJTMainViewController.h"
#include "Classes/iOS/screens/DJTPanelDetailCell.h"
#include "Classes/iOS/screens/DJTPanelSwitch.h"
#include "Classes/iOS/screens/DJTProcessingLibraryPanelController.h"
#include "Classes/iOS/screens/DJTProcessingProgressCell.h"
#include "Classes/tracks/QBProcessingLibraryControllerDelegate.h"
#include "Classes/iOS/screens/DJTRecordingPanelController.h"
#include "Classes/iOS/screens/DJTSampleLibraryViewController.h"
#include "Classes/iOS/screens/DJTSamplerPresetsViewController.h"
#include "Classes/libraries/QBRecordingLibrary.h"
#include "Classes/libraries/QBSampleCollection.h"
#include "Classes/libraries/QBSampleLibrary.h"
#include "Classes/libraries/QBSamplerPreset.h"
#include "Classes/libraries/QBSamplerPresetCollection.h"
#include "Classes/libraries/QBSamplerPresetLibrary.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/DJProcessingFactory.h"
#include "Classes/model/DJTAudioController.h"
#include "Classes/tracks/DJTFileTrack.h"
#include "Classes/DJAudioUnits/DJGraph.h"
#include "XServerTest.h"

#include "Support/AllocationCounter.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/ClickTrack.h"
#include "Support/FakePlaylistExportService.h"
#include "Support/DeckViewFixtures.h"
#include "Support/SharedDecks.h"
#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/Media/MediaPickerController.h"
#include "Platform/UI/ApplicationNotifications.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/EditableTableView.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/KeyEvent.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/NavigationBarButton.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TextInputAlertView.h"
#include "Platform/UI/WindowAlertPresenter.h"
#include "Platform/UI/WindowHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <string>

namespace panelswindowtests {

using platform::make;
using platform::Point;
using platform::Ref;

// Deriving from QBAudioController makes its sharedSlot() reachable by plain name, so the fixture
// can put its own controller in the shared place. startMainScreen fills the slot and TearDown sets
// it to null before releasing the controller, so no shared reference outlives the test.
struct SharedAudioControllerSlot : QBAudioController {
    static void set(Ref<QBAudioController> controller) { sharedSlot() = std::move(controller); }
};

/// Shows popovers and modal screens in the test's window, as the application delegate does.
class PanelWindowPresenter final : public platform::Object, public QBTPopoverPresenter, public QBTModalPresenter {
public:
    explicit PanelWindowPresenter(platform::ViewController& root) : _root(&root) {}
    void presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(ContentFactory content, platform::Rect rect, platform::View& view,
                                                                           std::uint64_t arrows, bool) override
    {
        // One popover stands at a time, so the one before is dismissed first. This happens before
        // the factory runs: a missing factory or one that returns null leaves no popover at all,
        // not the old one.
        dismissPopover(false);
        const Ref<platform::ViewController> controller = content ? content() : nullptr;
        if (!controller) return;
        _popover = make<platform::PopoverController>(controller);
        // The caller's wish for an animation is ignored here and in the modal methods below.
        // Screens appear at once, and the tests need only short waits before they click.
        _popover->presentFromRect(rect, view, arrows, false);
    }
    Ref<platform::PopoverController> currentPopoverController() const override { return _popover; }
    void dismissPopover(bool animated) override
    {
        if (_popover) _popover->dismiss(animated);
        _popover = nullptr;
    }
    void presentModalViewController(Ref<platform::ViewController> controller, bool) override
    {
        // With the root screen already gone, the request is dropped without an error.
        if (const Ref<platform::ViewController> root = _root.lock()) root->presentViewController(controller, false);
    }
    void dismissModalViewController(platform::ViewController& controller, bool) override
    {
        // A panel usually sits inside a navigation controller, and it is that stack which was
        // presented. The stack is therefore dismissed when there is one, and the controller itself
        // only when it stands alone.
        const Ref<platform::NavigationController> navigation = controller.navigationController();
        (navigation ? static_cast<platform::ViewController&>(*navigation) : controller).dismissViewControllerAnimated(false);
    }

private:
    // Weak, so that the presenter does not keep the main screen alive. The fixture's `root` member
    // is what holds it.
    platform::Weak<platform::ViewController> _root;
    Ref<platform::PopoverController> _popover;
};

/// `seconds` of a click every half second over a swelling tone of `hertz`, at 44.1 kHz.
std::vector<float> panelTrack(double seconds, double hertz)
{
    // The product is cut to whole frames: 1.5 seconds give 66150 samples, 20 seconds give 882000.
    const auto frames = static_cast<std::size_t>(seconds * 44100);
    std::vector<double> beats;
    // The first click is at 0 and the last one lies before the end. Six seconds hold twelve
    // clicks, from 0.0 to 5.5, which is a steady 120 beats per minute.
    for (double beat = 0.0; beat < seconds; beat += 0.5) beats.push_back(beat);
    std::vector<float> samples = qbtest::ClickTrack::render(beats, frames, 0.6f);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / 44100.0;
        // The swell is a raised cosine with a period of two seconds: its factor is 0 at t = 0, 1
        // at t = 1 and 0 again at t = 2. The tone thus peaks at 0.4 and is added to the clicks
        // already in the buffer.
        samples[i] += float(0.4 * (0.5 - 0.5 * std::cos(std::numbers::pi * t)) * std::sin(2.0 * std::numbers::pi * hertz * t));
    }
    return samples;
}

/// Hands the batch's reports to the analysis panel and looks at the panel's rows after each, laid
/// out as the next frame draws them: on a busy machine the main loop can take every report of a
/// run in one turn, and a look between turns then misses the whole run.
class ProgressWatcher final : public QBProcessingLibraryControllerDelegate {
public:
    // The panel is held by reference and not owned, so it must outlive the watcher. `shown` is the
    // test's own check of what is on screen, and look() asks it after each report.
    ProgressWatcher(DJTProcessingLibraryPanelController& panel, std::function<bool()> shown) : _panel(panel), _shown(std::move(shown)) {}
    void didStartProcessing(const platform::ValueDictionary& userInfo) override
    {
        // The panel hears the report before look() runs, in this handler as in the two below. The
        // other order would inspect rows that do not reflect the report yet.
        _panel.didStartProcessing(userInfo);
        look();
    }
    void didUpdateProcessingProgress(const platform::ValueDictionary& userInfo) override
    {
        ++_updates;
        // A report without a "progress" entry still counts as an update but leaves the highest
        // value as it was.
        if (const auto progress = userInfo.find("progress"); progress != userInfo.end())
            _mostReported = std::max(_mostReported, progress->second.toFloat());
        _panel.didUpdateProcessingProgress(userInfo);
        look();
    }
    void didFinishProcessing(const platform::ValueDictionary& userInfo) override
    {
        _panel.didFinishProcessing(userInfo);
        look();
    }
    // Not a report but a question from the batch. The panel answers it, so putting the watcher in
    // between does not change which track is found.
    Ref<QBTrack> trackForMediaObject(platform::Object& element) override { return _panel.trackForMediaObject(element); }
    bool sawProgress() const noexcept { return _saw; }
    /// What the batch reported, for a failure's message.
    std::string reported() const
    {
        // Tells apart the ways a wait can fail: no reports came, reports came but stayed at zero,
        // or progress was reported while no rows were on screen.
        return std::to_string(_updates) + " progress reports up to " + std::to_string(_mostReported) + ", " +
               std::to_string(_rowsSeen) + " rows on screen at the last look";
    }

private:
    // Latches: after one successful look `_saw` stays true and later reports cost nothing. Before
    // the panel's view is loaded there are no rows to inspect, so the look is skipped.
    void look()
    {
        if (_saw || !_panel.isViewLoaded()) return;
        // Without this layout the visible rows would still be those of the last drawn frame, and
        // the change the report just made would go unseen.
        _panel.tableView()->layoutIfNeeded();
        _rowsSeen = _panel.tableView()->indexPathsForVisibleRows().size();
        _saw = _shown();
    }

    // A reference to the panel that the test owns. The test also hands the batch's delegate role
    // back to that panel before the watcher is destroyed.
    DJTProcessingLibraryPanelController& _panel;
    std::function<bool()> _shown;
    bool _saw = false;
    int _updates = 0;
    float _mostReported = 0.0f;
    std::size_t _rowsSeen = 0;
};

// Every test calls startMainScreen() first and then acts through the helpers below. Pointer
// actions go through the X server client, while typed keys are injected straight into the window.
// After each action the main loop is turned for a moment, because the program handles events only
// while that loop runs.
class PanelsWindowTest : public qbtest::XServerTest {
public:
    // One server serves all tests of the suite. Its screen has the same 1280 by 800 size as the
    // window made in startMainScreen and the area keepShot grabs, so the three must change
    // together.
    static void SetUpTestSuite() { startServer(1280, 800); }
    static void TearDownTestSuite() { stopServer(); }

protected:
    void SetUp() override
    {
        qbtest::XServerTest::SetUp();
        // The override has to come before the two folders are made and the library is refreshed.
        // Both ask for paths below the container, which from here on lies in the test's temporary
        // folder.
        platform::ApplicationContainer::setRootOverride(home.path());
        platform::FileManager::createFolder(platform::ApplicationContainer::dataFolder());
        platform::FileManager::createFolder(platform::ApplicationContainer::documentsFolder());
        // The recording library is shared by the whole process and may still list what an earlier
        // test recorded. Reading the new, empty folder gives each test an empty list to start
        // from.
        QBRecordingLibrary::sharedLibrary()->refresh();
        // The rename test relies on this choice when it looks for a file called "a-b.wav".
        // TearDown removes the key again.
        platform::Defaults::standard().setObjectForKey(platform::Value(5), "DJRecordingFileType");   // WAV
    }
    // Undoes startMainScreen from the outside in: popover, presenters, window, then the engine.
    // Each step also has to work when a test stopped early and some members were never set.
    void TearDown() override
    {
        if (presenter) presenter->dismissPopover(false);
        QBTPopoverPresenter::applicationPresenter() = nullptr;
        QBTModalPresenter::applicationPresenter() = nullptr;
        host.reset();
        // Null when startMainScreen failed before it made the controller. In that case there is no
        // graph to stop and no deck to empty.
        if (controller) {
            SharedAudioControllerSlot::set(nullptr);
            qbtest::emptySharedDecks();
            // The graph stops before the last references are dropped, and the shared graph is
            // disposed of only after the controller has been released. The next test then builds
            // its engine from nothing.
            controller->stopGraph();
            controller = nullptr;
            DJGraph::disposeSharedDJGraph();
        }
        automix = nullptr;
        queue = nullptr;
        history = nullptr;
        // Defaults are shared by the process, so the keys that the tests change are removed. A
        // Match left on would hide the queue row that openAutomixQueue clicks.
        for (const char* key : {"DJRecordingFileType", "DJAutomixMatch"}) platform::Defaults::standard().removeObjectForKey(key);
        // Runs while the override is still in place, so the refresh reads the test's temporary
        // home and not the folders of the user who runs the tests.
        QBRecordingLibrary::sharedLibrary()->refresh();
        platform::ApplicationContainer::setRootOverride({});
    }
    static void turnFor(int milliseconds)
    {
        // The steady clock is used because it is not moved by changes of the system time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        // The limit given to turnUntil is one second longer than the wait itself, so the condition
        // normally ends the turn. For turnFor(40) the condition comes true after 40 ms and the
        // limit stands at 1040 ms.
        turnUntil([&] { return std::chrono::steady_clock::now() >= end; }, std::chrono::milliseconds(milliseconds + 1000));
    }
    /// The engine, the main screen in a window and a generated track on each deck.
    void startMainScreen()
    {
        // The ASSERT macros below return only from this helper. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE, without which a test would run on with a half-built screen.
        DJModel& model = DJModel::sharedDJModel();
        QBMidiModel::applicationMidiModel();
        DJTThemeManager::sharedManager().restoreTheme();
        controller = make<DJTAudioController>(model);
        SharedAudioControllerSlot::set(controller);
        controller->init();
        analysis = make<DJProcessingFactory>(model);
        queue = make<QBQueueController>();
        automix = make<QBAutomixController>();
        history = make<QBHistoryController>();
        window = make<QBTWindow>(platform::Rect{0, 0, 1280, 800});
        root = make<DJTMainViewController>();
        window->addSubview(root->view());
        root->view()->setFrame(window->bounds());
        presenter = make<PanelWindowPresenter>(*root);
        // The application-wide slots hold weak references, so the fixture's `presenter` member is
        // what keeps the object alive. The presenter has to exist before the first click that
        // opens a panel.
        QBTPopoverPresenter::applicationPresenter() = platform::WeakInterface<QBTPopoverPresenter>(presenter.get());
        QBTModalPresenter::applicationPresenter() = platform::WeakInterface<QBTModalPresenter>(presenter.get());
        host = std::make_unique<platform::WindowHost>(window);
        // The main screen's view is added to the window by hand, with no controller to announce
        // its appearance. These two calls do that when the window is first shown, in the order a
        // screen expects.
        host->setFirstShowHandler([this] {
            root->viewWillAppear(false);
            root->viewDidAppear(false);
        });
        host->show();
        // A window that is mapped but not yet exposed and drawn would give empty screenshots and
        // might miss clicks, so both conditions have to hold.
        ASSERT_TRUE(turnUntil([&] { return host->isExposed() && host->framesPresented() > 0; }));
        // The audio setup is waited for before the tracks go onto the decks.
        ASSERT_TRUE(turnUntil([&] { return model.audioSetupInitialized(); }, std::chrono::milliseconds(10000)));
        // File tracks, which the history keeps copies of once they are heard.
        for (const int number : {1, 2}) {
            // Deck 1 gets the 110 Hz tone and deck 2 the 165 Hz one. The different file names let
            // the tests tell the two tracks apart in lists. Both channels carry the same samples.
            const auto samples = panelTrack(20, number == 1 ? 110 : 165);
            const auto song = DJTFileTrack::trackWithURL(
                platform::URL::fileURL(files.writeWav(number == 1 ? "Low Swell.wav" : "High Swell.wav", {samples, samples})));
            ASSERT_TRUE(song);
            model.turntableNumber(number)->setSongTrack(song);
        }
        // Loading goes on while the main loop turns, so a deck may have no song at first. The wait
        // ends only when both decks have one that loaded successfully.
        ASSERT_TRUE(turnUntil([&] {
            for (const Ref<Turntable>& deck : {model.turntable1(), model.turntable2()})
                if (!deck->song() || !deck->song()->loadingSuccess()) return false;
            return true;
        }, std::chrono::milliseconds(10000)));
        // Read once, after the window is on screen. onScreen and keepShot both add this origin, so
        // they count on the window staying where it is.
        origin = client->originOf(host->nativeId());
    }
    Point onScreen(const platform::View& view, Point point) const
    {
        // Converting to a null view gives window coordinates. Adding the window's origin makes
        // them positions on the server's screen, which the client's pointer calls need.
        const Point inWindow = view.convertPointToView(point, nullptr);
        return {origin.x + inWindow.x, origin.y + inWindow.y};
    }
    void click(const platform::View& view) { click(view, {view.bounds().midX(), view.bounds().midY()}); }
    /// A click at `point` of `view`.
    void click(const platform::View& view, Point point)
    {
        // The position is worked out once, before the press. Press and release therefore land on
        // the same spot even if the press makes the view move.
        const Point at = onScreen(view, point);
        client->pressButton(at);
        // The loop turns between press and release so that the program handles them as two
        // separate events, with the button seen held down in between.
        turnFor(40);
        client->releaseButton(at);
        turnFor(80);
    }
    void clickRow(platform::TableView& table, const platform::IndexPath& row)
    {
        // The row's box is turned into a screen position without any scrolling. The row has to be
        // in the visible part of the table, otherwise the click lands on something else.
        const platform::Rect box = table.rectForRowAtIndexPath(row);
        const Point at = onScreen(table, {box.midX(), box.midY()});
        client->pressButton(at);
        turnFor(40);
        client->releaseButton(at);
        // Longer than after a plain click, because choosing a row often pushes a new screen that
        // has to arrive before the test looks at it.
        turnFor(400);
    }
    /// A finger swiped from the right end of the row to the left, as far as it takes to offer Delete.
    void swipeRowLeft(platform::TableView& table, const platform::IndexPath& row)
    {
        const platform::Rect box = table.rectForRowAtIndexPath(row);
        // Starts 40 points inside the right end and moves left in six steps of 15 points, 90 in
        // all. The small steps with a turn of the loop after each make it a drag the table can
        // follow, not a single jump.
        const Point from = onScreen(table, {box.maxX() - 40.0, box.midY()});
        client->pressButton(from);
        turnFor(30);
        for (int step = 1; step <= 6; ++step) {
            client->movePointer({from.x - 15.0 * step, from.y});
            turnFor(15);
        }
        client->releaseButton({from.x - 90.0, from.y});
        turnFor(150);
    }
    /// The button held down on the middle of the row for most of a second, then let go.
    void longPressRow(platform::TableView& table, const platform::IndexPath& row)
    {
        const platform::Rect box = table.rectForRowAtIndexPath(row);
        // The point lies 40 points to the left of the row's centre.
        const Point at = onScreen(table, {box.midX() - 40.0, box.midY()});
        client->pressButton(at);
        // The loop has to turn during the hold, because the press can only be recognised as a long
        // one while the program is running.
        turnFor(800);
        client->releaseButton(at);
        turnFor(300);
    }
    /// A click on the detail button at the right end of the row.
    void clickDetailButton(platform::TableView& table, const platform::IndexPath& row)
    {
        const platform::Rect box = table.rectForRowAtIndexPath(row);
        // Aims 26 points inside the right end, where the detail button stands. A click in the
        // middle, as clickRow makes it, would choose the row instead.
        const Point at = onScreen(table, {box.maxX() - 26.0, box.midY()});
        client->pressButton(at);
        turnFor(40);
        client->releaseButton(at);
        turnFor(400);
    }
    /// `content` in a navigation stack in a popover from the middle of the main screen.
    Ref<platform::NavigationController> showInPopover(Ref<platform::ViewController> content)
    {
        // The stack is built here and the factory merely hands it out, so the caller gets the same
        // object that the popover shows. The anchor of 80 by 40 points at (600, 380) is centred on
        // (640, 400), the middle of the window.
        const auto navigation = make<platform::NavigationController>(content);
        presenter->presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(
            [navigation] { return navigation; }, {600, 380, 80, 40}, *root->view(), 15, false);
        turnFor(400);
        return navigation;
    }
    /// A generated track of `seconds` named by its file, or an MP3 with its title, artist and a
    /// cover of `cover`'s colour (ffmpeg's colour names) when an artist is given.
    Ref<DJTFileTrack> namedTrack(const std::string& name, double hertz, double seconds = 6.0, const std::string& artist = {},
                                 const std::string& cover = "steelblue")
    {
        const auto samples = panelTrack(seconds, hertz);
        const std::string wav = files.writeWav(name + ".wav", {samples, samples});
        // Without an artist the WAV file itself becomes the track, no cover is made and `cover`
        // goes unused.
        if (artist.empty()) return DJTFileTrack::trackWithURL(platform::URL::fileURL(wav));
        const std::string picture = platform::paths::join(platform::paths::deletingLastComponent(wav), name + ".cover.png");
        // The command goes through the shell with the path in single quotes, so a track's name
        // must not contain a quote of that kind. The -y flag overwrites a picture left by an
        // earlier track of the same name.
        const std::string makeCover = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=" + cover + ":s=200x200 -frames:v 1 '" +
                                      picture + "'";
        // A failing or absent ffmpeg gives a null track, which the callers check with ASSERT_TRUE.
        if (std::system(makeCover.c_str()) != 0) return nullptr;
        // The sound is taken from the WAV file and the picture from the second input, which is
        // marked as an attached picture. That is how an MP3 file carries its cover.
        const std::string mp3 = files.encode(wav, name + ".mp3",
                                             "-i '" + picture + "' -map 0:a -map 1:v -c:a libmp3lame -c:v png -id3v2_version 3 -disposition:v:0 attached_pic "
                                             "-metadata title='" + name + "' -metadata artist='" + artist + "'");
        return mp3.empty() ? nullptr : DJTFileTrack::trackWithURL(platform::URL::fileURL(mp3));
    }
    std::vector<std::string> rowTexts(platform::TableView& table, std::int64_t section = 0)
    {
        // Lays the table out first so that its cells match the present data. A row for which the
        // table has no cell is left out, so the result can be shorter than the number of rows.
        table.layoutIfNeeded();
        std::vector<std::string> texts;
        for (std::int64_t row = 0; row < table.numberOfRowsInSection(section); ++row)
            if (const auto cell = table.cellForRowAtIndexPath({section, row})) texts.push_back(cell->textLabel()->text());
        return texts;
    }
    void keepShot(const std::string& name)
    {
        // Gives running animations time to end, so the picture shows the settled screen.
        turnFor(300);
        const Ref<platform::Image> shot = client->grab({origin.x, origin.y, 1280, 800});
        // Fatal, so the callers wrap keepShot in ASSERT_NO_FATAL_FAILURE to stop at a failed grab.
        ASSERT_TRUE(shot);
        qbtest::keepForInspection(*shot, name);
    }
    /// The panel of class `Panel` at the bottom of the popover's navigation stack, or null.
    template <class Panel>
    Ref<Panel> popoverPanel() const
    {
        // Null comes back in several cases: no popover is open, its content is not a navigation
        // stack, the stack is empty, or its first screen is of another class. Screens pushed on
        // top do not matter, since only the front of the stack is examined.
        const Ref<platform::PopoverController> popover = presenter->currentPopoverController();
        const auto navigation = popover ? platform::dynamicRefCast<platform::NavigationController>(popover->contentViewController()) : nullptr;
        return navigation && !navigation->viewControllers().empty() ? platform::dynamicRefCast<Panel>(navigation->viewControllers().front())
                                                                    : nullptr;
    }
    /// The landscape screen's top-bar button with `tag`, as a DJ sees it.
    const platform::View& topBarButton(std::int64_t tag) const
    {
        const auto bar = root->view()->viewWithTag(DJTLandscapeViewController::kTopBarTag);
        const auto button = bar ? bar->viewWithTag(tag) : nullptr;
        // A missing button is reported without ending the test. The root view is returned in its
        // place so that the reference is valid, and the checks that follow then fail on the panel
        // that did not open.
        EXPECT_TRUE(button) << "no top-bar button " << tag;
        return button ? *button : *root->view();
    }
    /// AUTOMIX on the top bar, then the panel's queue row: the queue screen, or null.
    Ref<DJTAutomixQueueViewController> openAutomixQueue()
    {
        click(topBarButton(DJTLandscapeViewController::kAutomixButtonTag));
        turnFor(300);
        const Ref<DJTAutomixPanelController> automixPanel = popoverPanel<DJTAutomixPanelController>();
        EXPECT_TRUE(automixPanel);
        if (!automixPanel) return nullptr;
        // Row 1 of the first section is the queue row. It exists only while Match is off, because
        // Match leaves a single row in that section.
        clickRow(*automixPanel->tableView(), {0, 1});
        const auto screen = platform::dynamicRefCast<DJTAutomixQueueViewController>(automixPanel->navigationController()->topViewController());
        EXPECT_TRUE(screen);
        return screen;
    }
    /// Earlier sets named `names`, each of `track` alone, in the history, then a fresh current set.
    void playEarlierSets(std::initializer_list<const char*> names, const QBTrack& track)
    {
        // Each pass fills and names the current session and then calls addSession, so the next
        // pass begins with a new one. The last name given thus belongs to the most recent earlier
        // set.
        for (const char* name : names) {
            history->createCurrentSessionIfNeeded();
            history->currentSession()->addTrack(track, 1);
            history->currentSession()->setName(name);
            history->addSession();
        }
        // Without this last call there would be no current session for the tests to add their own
        // tracks to.
        history->createCurrentSessionIfNeeded();
    }
    Ref<DJTRecordingPanelController> openRecordingPanel()
    {
        // Makes a fresh lookup each time, because starting a recording closes the popover and a
        // panel from before is no longer the one on screen.
        click(topBarButton(DJTLandscapeViewController::kRecordButtonTag));
        turnFor(300);
        return popoverPanel<DJTRecordingPanelController>();
    }
    void type(const std::string& text)
    {
        // One key event per byte, so the text has to be plain ASCII. The keys go to whatever has
        // the focus, which means a field must be first responder before this is called.
        for (const char c : text) window->injectKey(platform::KeyEvent{std::string(1, c)});
    }

    // Declared first and so destroyed last. The folder outlives the engine, the queue and the
    // screens declared below it, which may hold files in it.
    qbtest::TemporaryFolder home;
    qbtest::AudioFixtureFiles files;
    Ref<DJTAudioController> controller;
    Ref<DJProcessingFactory> analysis;
    Ref<QBQueueController> queue;
    Ref<QBAutomixController> automix;
    Ref<QBHistoryController> history;
    Ref<QBTWindow> window;
    Ref<DJTMainViewController> root;
    Ref<PanelWindowPresenter> presenter;
    std::unique_ptr<platform::WindowHost> host;
    Point origin;
};

TEST_F(PanelsWindowTest, ADJRecordsThreeMixesSeesEachArriveInTheListAndRenamesOneToASafeName)
{
    ASSERT_NO_FATAL_FAILURE(startMainScreen());
    DJModel& model = DJModel::sharedDJModel();
    model.turntable1()->setIsPlaying(true);
    const Ref<Recorder> recorder = model.recorder();

    Ref<DJTRecordingPanelController> panel = openRecordingPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->recordings().empty());
    EXPECT_EQ(panel->recordButton()->currentTitle(), "Start New Audio Recording");
    // Each pass makes one recording from start to stop and then expects exactly `made` entries. A
    // recording that is lost or listed twice fails in the pass where it happens.
    for (std::size_t made = 1; made <= 3; ++made) {
        // The record button closes the panel, then the recording starts.
        click(*panel->recordButton());
        ASSERT_TRUE(turnUntil([&] { return recorder->isRecording(); })) << "recording " << made;
        EXPECT_FALSE(presenter->currentPopoverController());
        // Records for over a second, so the button's running time has something to show when the
        // panel is opened again.
        turnFor(1200);
        panel = openRecordingPanel();
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->recordButton()->isSelected());
        // rfind with position 0 tests whether the title starts with this text. The last digit of
        // the seconds is left open, as it depends on how long the clicks and waits took.
        EXPECT_EQ(panel->recordButton()->currentTitle().rfind("Stop Recording (0:0", 0), 0u) << panel->recordButton()->currentTitle();
        click(*panel->recordButton());
        // The new entry may take a while to reach the library after the stop, so the list is
        // waited for and not read at once.
        ASSERT_TRUE(turnUntil([&] { return panel->recordings().size() == made; }, std::chrono::milliseconds(10000))) << "recording " << made;
        EXPECT_FALSE(recorder->isRecording());
        EXPECT_TRUE(presenter->currentPopoverController()) << "stopping keeps the panel open";
    }
    const Ref<platform::TableView> table = panel->tableView();
    // `table` belongs to the panel opened in the last pass, which stopping the recording left
    // open.
    ASSERT_EQ(table->numberOfRowsInSection(0), 3);
    // Newest first, as the list keeps them.
    EXPECT_EQ(panel->recordings().front()->path(), QBRecordingLibrary::sharedLibrary()->recordings().front()->path());
    ASSERT_NO_FATAL_FAILURE(keepShot("recordings-list-of-three.png"));

    // The editor of the newest recording: a name with a separator becomes a safe file name.
    clickRow(*table, {0, 0});
    const Ref<platform::NavigationController> navigation = panel->navigationController();
    const auto editor = platform::dynamicRefCast<DJTAudioItemEditViewController>(navigation->topViewController());
    ASSERT_TRUE(editor);
    // The editor slides in; its name field takes a click once it stands.
    ASSERT_TRUE(turnUntil([&] { return editor->appearance() == platform::ViewController::Appearance::appeared; }, std::chrono::milliseconds(10000)));
    // Remembered before the rename. The later comparison shows that the slash in the typed name
    // was not taken as a path into a subfolder.
    const std::string folder = platform::paths::deletingLastComponent(editor->libraryItem()->path());
    click(*editor->nameTextField());
    ASSERT_TRUE(editor->nameTextField()->isFirstResponder());
    // The old name is deleted with one Backspace per byte. The count is taken once at the start,
    // because the text gets shorter with each key.
    for (std::size_t i = editor->nameTextField()->text().size(); i > 0; --i) window->injectKey(platform::KeyEvent{platform::KeyEvent::kBackspace});
    type("a/b");
    // Return ends the editing. The checks that follow expect the slash replaced by a hyphen in the
    // item, in the field and in the file's name.
    window->injectKey(platform::KeyEvent{platform::KeyEvent::kReturn});
    turnFor(200);
    EXPECT_EQ(editor->libraryItem()->name(), "a-b");
    EXPECT_EQ(editor->nameTextField()->text(), "a-b");
    EXPECT_EQ(platform::paths::deletingLastComponent(editor->libraryItem()->path()), folder);
    EXPECT_TRUE(platform::FileManager::exists(platform::paths::join(folder, "a-b.wav")));
    ASSERT_NO_FATAL_FAILURE(keepShot("recording-editor-renamed.png"));
    // Going back without an animation shows the list again. The renamed recording has to be its
    // first entry still, now under the new name.
    navigation->popViewController(false);
    turnFor(300);
    EXPECT_EQ(panel->recordings().front()->name(), "a-b");
}

TEST_F(PanelsWindowTest, TheMatchSwitchOfTheAutomixPanelHidesTheQueueAndSourceRowsAndTheStartButtonStartsAutomix)
{
    ASSERT_NO_FATAL_FAILURE(startMainScreen());
    // The program's factory values of the transition.
    platform::Defaults::standard().registerDefaults(
        {{"DJTransitionName", platform::Value("DJTransition")}, {"DJAutomaticCrossfadeDuration", platform::Value(3.0f)}});
    DJModel& model = DJModel::sharedDJModel();
    // The queue gets new track objects made from the decks' files, not the objects loaded on the
    // decks.
    for (const Ref<Turntable>& deck : {model.turntable1(), model.turntable2()})
        queue->addTrack(*DJTFileTrack::trackWithURL(deck->songTrack()->URL()));
    click(topBarButton(DJTLandscapeViewController::kAutomixButtonTag));
    turnFor(300);
    const Ref<DJTAutomixPanelController> panel = popoverPanel<DJTAutomixPanelController>();
    ASSERT_TRUE(panel);
    const Ref<platform::TableView> table = panel->tableView();
    // The table can report its rows before it has made their cells, so the test waits for a real
    // cell before it reads a label.
    ASSERT_TRUE(turnUntil([&] { return table->cellForRowAtIndexPath({0, 1}) != nullptr; }));
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(table->numberOfRowsInSection(1), 2);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->textLabel()->text(), "Automix Queue");

    // Match on: one row in each section and the explanation.
    const auto matchRow = platform::dynamicRefCast<DJTPanelDetailCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(matchRow);
    // The switch is the cell's accessory view, and a click on the middle of it is what flips the
    // setting.
    const auto matchSwitch = platform::dynamicRefCast<DJTPanelSwitch>(matchRow->accessoryView());
    ASSERT_TRUE(matchSwitch);
    click(*matchSwitch);
    EXPECT_TRUE(platform::Defaults::standard().boolForKey("DJAutomixMatch"));
    // Match takes the first section from three rows to one and the second from two to one.
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
    EXPECT_EQ(table->numberOfRowsInSection(1), 1);
    // The rows have changed, so the cell is waited for and fetched anew. A cell kept from before
    // may no longer be in the table.
    ASSERT_TRUE(turnUntil([&] { return table->cellForRowAtIndexPath({1, 0}) != nullptr; }));
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 0})->textLabel()->text(), "Transition");
    ASSERT_NO_FATAL_FAILURE(keepShot("automix-match-on.png"));

    // Match off again, and automix starts on the queue: the panel closes.
    ASSERT_TRUE(turnUntil([&] { return table->cellForRowAtIndexPath({0, 0}) != nullptr; }));
    // Looks the switch up again through the table, since `matchSwitch` belongs to a cell that may
    // have been replaced when the rows changed.
    click(*platform::dynamicRefCast<DJTPanelDetailCell>(table->cellForRowAtIndexPath({0, 0}))->accessoryView());
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    click(*panel->startAutomixButton());
    ASSERT_TRUE(turnUntil([&] { return model.automix(); }));
    EXPECT_FALSE(presenter->currentPopoverController());
    // Ends automix before TearDown empties the decks, so that it does not go on loading tracks
    // from the queue.
    model.setAutomix(false);
}

TEST_F(PanelsWindowTest, ThreeTracksAnalysedWhileADeckPlaysShowTheirProgressAndTheCountsAndTheRenderThreadAllocatesNothing)
{
    ASSERT_NO_FATAL_FAILURE(startMainScreen());
    DJModel& model = DJModel::sharedDJModel();
    model.turntable1()->setIsPlaying(true);
    // Playback past 0.3 seconds shows that sound is really being rendered. Counting allocations on
    // an idle graph would prove nothing.
    ASSERT_TRUE(turnUntil([&] { return model.turntable1()->currentAudioTime() > 0.3f; }));
    platform::ValueArray tracks;
    for (const int number : {1, 2, 3}) {
        // Ninety seconds each, so that the analysis takes long enough to be seen in progress. The
        // tones are 130, 160 and 190 Hz.
        const auto samples = panelTrack(90, 100.0 + 30.0 * number);
        const auto track = DJTFileTrack::trackWithURL(
            platform::URL::fileURL(files.writeWav("analyse" + std::to_string(number) + ".wav", {samples, samples})));
        ASSERT_TRUE(track);
        tracks.emplace_back(track);
    }
    const auto panel = make<DJTProcessingLibraryPanelController>(tracks);
    QBProcessingLibraryController& batch = *panel->processingLibraryController();
    // True when a visible progress cell shows its bar with a value above zero. A bar that is
    // hidden or still empty does not count.
    const auto progressOnScreen = [&] {
        for (const platform::IndexPath& row : panel->tableView()->indexPathsForVisibleRows()) {
            const auto cell = platform::dynamicRefCast<DJTProcessingProgressCell>(panel->tableView()->cellForRowAtIndexPath(row));
            if (cell && !cell->progressView()->isHidden() && cell->progressView()->progress() > 0.0f) return true;
        }
        return false;
    };
    ProgressWatcher watcher(*panel, progressOnScreen);
    // The watcher takes the panel's place as delegate and passes each report on, so the panel
    // behaves as it would without it.
    batch.setDelegate(&watcher);
    // Gives the delegate role back to the panel on every way out, including the early return of a
    // failed ASSERT. Being declared after `watcher`, it is destroyed first, so the batch is never
    // left pointing at a watcher that is gone.
    struct PanelHearsAgain {
        QBProcessingLibraryController& batch;
        DJTProcessingLibraryPanelController* panel;
        ~PanelHearsAgain() { batch.setDelegate(panel); }
    } panelHearsAgain{batch, panel.get()};
    // The panel is shown in a stack because the presenter's dismiss call closes the surrounding
    // navigation controller. At the end of the batch that call is expected to take the whole sheet
    // away.
    const auto navigation = make<platform::NavigationController>(panel);
    navigation->setPreferredContentSize({480.0, 180.0});
    navigation->setModalPresentationStyle(platform::ModalPresentationStyle::formSheet);
    presenter->presentModalViewController(navigation, true);
    turnFor(200);
    // Declared outside the block because the counter lives only within it, while the check comes
    // after it.
    std::uint64_t renderAllocations = 0;
    {
        const qbtest::AllocationCounter allocations;
        // Either source will do: the watcher may have seen progress within a single turn of the
        // loop, or the bar may be on screen right now. The long limit allows for slow machines,
        // and the message lists the state of the batch on failure.
        ASSERT_TRUE(turnUntil([&] { return watcher.sawProgress() || progressOnScreen(); }, std::chrono::milliseconds(120000)))
            << "rows " << panel->tableView()->numberOfRowsInSection(0) << ", analysed " << batch.analyzedTrackCount()
            << ", processing " << batch.isProcessing() << ", footer \"" << panel->footerLabel()->text() << "\", "
            << watcher.reported();
        ASSERT_NO_FATAL_FAILURE(keepShot("analysis-three-tracks.png"));
        // The number in front of " of 3" depends on how far the analysis has come, so only the
        // fixed part of the footer is compared.
        EXPECT_EQ(panel->footerLabel()->text().find(" of 3 Tracks Analyzed") != std::string::npos, true) << panel->footerLabel()->text();
        // Read while the counter is still alive. The span covers playback, the analysis under way
        // and the taking of the screenshot.
        renderAllocations = allocations.count();
    }
    EXPECT_EQ(renderAllocations, 0u);
    // A deck plays: the graph ran on through the analysis.
    EXPECT_TRUE(controller->isGraphRunning());
    // Both conditions are needed: the count can reach three while the batch is still finishing its
    // last step.
    ASSERT_TRUE(turnUntil([&] { return batch.analyzedTrackCount() == 3 && !batch.isProcessing(); }, std::chrono::milliseconds(120000)));
    turnFor(200);
    EXPECT_FALSE(root->presentedViewController()) << "the end of the batch closes the panel";
    EXPECT_TRUE(controller->isGraphRunning());
}

TEST_F(PanelsWindowTest, TheHistoryPanelOfTheCurrentSetListsItsTracksNewestFirstAndTheEarlierSets)
{
    ASSERT_NO_FATAL_FAILURE(startMainScreen());
    DJModel& model = DJModel::sharedDJModel();
    // Two sets before this one, each of one track, then the current set with both tracks.
    playEarlierSets({"Friday Warm-Up", "Saturday Peak"}, *model.turntable1()->songTrack());
    // Deck 1's track is added first and deck 2's second, so the newest-first list has to show deck
    // 2's track in row 0.
    history->currentSession()->addTrack(*model.turntable1()->songTrack(), 1);
    history->currentSession()->addTrack(*model.turntable2()->songTrack(), 2);
    // Two earlier sets and the current one make three. The check allows for more, and the row
    // count further down is derived from the real number.
    ASSERT_GE(history->countOfSessions(), 3u);

    click(topBarButton(DJTLandscapeViewController::kHistoryButtonTag));
    turnFor(300);
    const Ref<DJTHistorySessionPanelController> panel = popoverPanel<DJTHistorySessionPanelController>();
    ASSERT_TRUE(panel);
    const Ref<platform::TableView> table = panel->tableView();
    // The first section lists the tracks of the set, and the single click further down goes to the
    // row of the second section that opens the earlier sets.
    ASSERT_EQ(table->numberOfSections(), 2);
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(panel->trackForRow(0)->name(), model.turntable2()->songTrack()->name());
    EXPECT_EQ(panel->trackForRow(1)->name(), model.turntable1()->songTrack()->name());
    ASSERT_NO_FATAL_FAILURE(keepShot("history-current-set.png"));

    clickRow(*table, {1, 0});
    const auto sets = platform::dynamicRefCast<DJTHistoryPanelController>(panel->navigationController()->topViewController());
    ASSERT_TRUE(sets);
    // The current set has its own panel and is left out of this list, hence one row less than
    // there are sessions.
    ASSERT_EQ(sets->tableView()->numberOfRowsInSection(0), static_cast<std::int64_t>(history->countOfSessions()) - 1);
    std::vector<std::string> names;
    // The cells are asked from the controller and not from the table, so rows outside the visible
    // part are read as well.
    for (std::int64_t row = 0; row < sets->tableView()->numberOfRowsInSection(0); ++row)
        names.push_back(sets->cellForRowAtIndexPath(*sets->tableView(), {0, row})->textLabel()->text());
    EXPECT_NE(std::find(names.begin(), names.end(), "Friday Warm-Up"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Saturday Peak"), names.end());
    ASSERT_NO_FATAL_FAILURE(keepShot("history-earlier-sets.png"));
}

TEST_F(PanelsWindowTest, TheNewSetButtonWaitsForATrackAndAnExportAsksForThePlaylistsNameInADialogFirst)
{
    ASSERT_NO_FATAL_FAILURE(startMainScreen());
    const auto service = make<qbtest::FakePlaylistExportService>();
    // Both installed() slots are given plain pointers to objects owned by this test. They are set
    // back to null at its end, before the objects go away.
    QBPlaylistExportService::installed() = service.get();
    const auto alerts = make<platform::WindowAlertPresenter>(*window);
    platform::AlertPresenter::installed() = alerts.get();
    // Makes sure a current set exists before the sets are counted. Opening the panel then has no
    // reason to add one and change the number.
    history->createCurrentSessionIfNeeded();
    const std::size_t sets = history->countOfSessions();

    click(topBarButton(DJTLandscapeViewController::kHistoryButtonTag));
    turnFor(300);
    const Ref<DJTHistorySessionPanelController> panel = popoverPanel<DJTHistorySessionPanelController>();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->newSessionButton());
    EXPECT_FALSE(panel->newSessionButton()->isEnabled()) << "an empty set starts no new one";
    EXPECT_FALSE(panel->exportButton()->isEnabled());
    // Kept so that the very same button can be checked again once the set has a track.
    const Ref<platform::Button> newSet = panel->newSessionButton();
    ASSERT_TRUE(newSet->window()) << "on the popover's navigation bar";
    ASSERT_NO_FATAL_FAILURE(keepShot("history-new-set-dimmed.png"));
    click(*newSet);
    EXPECT_EQ(history->countOfSessions(), sets) << "the dimmed button does nothing";

    // Adding a track to the session is all the test does here. The panel has to notice the change
    // by itself and enable both buttons.
    history->currentSession()->addTrack(*DJModel::sharedDJModel().turntable1()->songTrack(), 1);
    turnFor(200);
    EXPECT_TRUE(newSet->isEnabled());
    ASSERT_TRUE(panel->exportButton()->isEnabled());

    // Export: the dialog asks for the name, OK waits for one, return answers.
    click(*panel->exportButton());
    ASSERT_TRUE(panel->renameAlertView());
    // The alert on screen and the one the panel remembers have to be the same object.
    EXPECT_EQ(alerts->currentAlert().get(), static_cast<platform::AlertView*>(panel->renameAlertView().get()));
    EXPECT_TRUE(service->exports.empty());
    // With no name typed yet, the dialog must not let itself be confirmed, and nothing has been
    // exported so far.
    EXPECT_FALSE(panel->renameAlertView()->isFirstOtherButtonEnabled());
    ASSERT_NO_FATAL_FAILURE(keepShot("history-export-name-dialog.png"));
    // No click comes first, so this also shows that the dialog's field has the focus as soon as it
    // opens.
    type("Warm-Up Set");
    turnFor(100);
    EXPECT_EQ(panel->renameAlertView()->textField()->text(), "Warm-Up Set");
    ASSERT_NO_FATAL_FAILURE(keepShot("history-export-name-typed.png"));
    window->injectKey(platform::KeyEvent{platform::KeyEvent::kReturn});
    turnFor(200);
    EXPECT_FALSE(panel->renameAlertView());
    EXPECT_FALSE(alerts->currentAlert());
    // The one typed name has to arrive in three places: the session, the request to the export
    // service and the panel's title.
    EXPECT_EQ(history->currentSession()->name(), "Warm-Up Set");
    ASSERT_EQ(service->exports.size(), 1u);
    EXPECT_EQ(service->exports[0].request.playlistName, "Warm-Up Set");
    EXPECT_EQ(panel->title(), "Warm-Up Set");

    presenter->dismissPopover(false);
    // The fake service answers its pending export here. Waiting for the queue afterwards makes
    // sure that no operation still uses the service when it is uninstalled below.
    service->finishAll();
    QBHistoryController::exportQueue()->waitUntilAllOperationsAreFinished();
    platform::AlertPresenter::installed() = nullptr;
    QBPlaylistExportService::installed() = nullptr;
}

TEST_F(PanelsWindowTest, TheUsersSamplesAndPresetsAreDeletedWithASwipeAndOpenTheirEditorsWhileBuiltInOnesOfferNeither)
{
    ASSERT_NO_FATAL_FAILURE(startMainScreen());
    DJModel& model = DJModel::sharedDJModel();
    const std::string documents = platform::ApplicationContainer::documentsFolder();
    for (const auto& [name, hertz] : std::vector<std::pair<std::string, double>>{{"Air Horn", 880}, {"Rewind", 330}, {"Vocal Hey", 550}}) {
        const auto samples = panelTrack(1.5, hertz);
        const std::string made = files.writeWav(name + ".wav", {samples, samples});
        // The samples are copied into the documents folder first and the library is refreshed
        // afterwards, because it lists what it finds there at that moment.
        ASSERT_TRUE(platform::FileManager::copy(made, platform::paths::join(documents, name + ".wav")));
    }
    const Ref<QBSampleLibrary> library = QBSampleLibrary::sharedLibrary();
    library->refresh();
    const std::string rewind = platform::paths::join(documents, "Rewind.wav");
    const Ref<SamplePlayer> pad1 = model.sampler()->playerNumber(1);
    const Ref<SamplePlayer> pad2 = model.sampler()->playerNumber(2);
    // Two pads share one file on purpose. Deleting the sample later has to clear both of them, not
    // just the pad whose library is open.
    pad1->setFilePath(rewind);
    pad2->setFilePath(rewind);
    ASSERT_TRUE(turnUntil([&] { return pad1->loadingSuccess() && pad2->loadingSuccess(); }));

    // The pad plays one of the user's samples: their only collection is listed at once.
    const auto samples = make<DJTSampleLibraryViewController>(1);
    const auto navigation = showInPopover(samples);
    ASSERT_EQ(samples->currentCollectionsType(), DJTSampleLibraryViewController::kMySamples);
    const Ref<platform::EditableTableView> table = samples->tableView();
    // The list is in order of name, and the check mark stands in front of the sample that pad 1
    // has loaded.
    ASSERT_EQ(rowTexts(*table), (std::vector<std::string>{"Air Horn", "\u2713 Rewind", "Vocal Hey"}));
    for (std::int64_t row = 0; row < 3; ++row)
        EXPECT_EQ(table->cellForRowAtIndexPath({0, row})->accessoryType(), platform::CellAccessory::detailDisclosureButton);
    ASSERT_NO_FATAL_FAILURE(keepShot("sample-library-my-samples.png"));

    // A long press on a sample offers its edit menu: a sample is copied (it never goes onto a
    // deck), and the row is not chosen for the pad.
    longPressRow(*table, {0, 0});
    platform::MenuController& menu = platform::MenuController::shared();
    ASSERT_TRUE(menu.isMenuVisible());
    EXPECT_EQ(menu.visibleTitles(), (std::vector<std::string>{"Copy"}));
    // The table's row is converted to window coordinates, because the menu's frame is compared
    // with it in the window.
    const platform::Rect cellInWindow = table->convertRectToView(table->rectForRowAtIndexPath({0, 0}), nullptr);
    // The lower edge of the menu may reach at most 8 points into the row.
    EXPECT_LE(menu.menuFrame().maxY(), cellInWindow.y + 8.0) << "the menu stands over the row";
    EXPECT_EQ(pad1->filePath(), rewind);
    ASSERT_NO_FATAL_FAILURE(keepShot("sample-library-edit-menu.png"));
    // A click elsewhere puts the menu away and chooses nothing.
    click(*window, {40.0, 760.0});
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_EQ(pad1->filePath(), rewind);
    EXPECT_EQ(rowTexts(*table), (std::vector<std::string>{"Air Horn", "\u2713 Rewind", "Vocal Hey"}));

    // A swipe offers Delete on the pads' sample; deleting it leaves both pads without a file,
    // and the row below slides up into its place.
    swipeRowLeft(*table, {0, 1});
    ASSERT_EQ(table->deleteConfirmationRow(), (platform::IndexPath{0, 1}));
    ASSERT_NO_FATAL_FAILURE(keepShot("sample-library-delete.png"));
    click(*table->deleteConfirmationButton());
    // The row count changes only when the deletion has gone through, so the files and the pads are
    // checked after this wait.
    ASSERT_TRUE(turnUntil([&] { return table->numberOfRowsInSection(0) == 2; }));
    EXPECT_FALSE(platform::FileManager::exists(rewind));
    EXPECT_TRUE(pad1->filePath().empty());
    EXPECT_TRUE(pad2->filePath().empty());
    EXPECT_EQ(rowTexts(*table), (std::vector<std::string>{"Air Horn", "Vocal Hey"}));

    // The detail button opens the sample's editor; a tap on the row loads it.
    clickDetailButton(*table, {0, 0});
    const auto editor = platform::dynamicRefCast<DJTAudioItemEditViewController>(navigation->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->libraryItem()->name(), "Air Horn");
    ASSERT_NO_FATAL_FAILURE(keepShot("sample-editor.png"));
    navigation->popViewController(false);
    turnFor(200);
    clickRow(*table, {0, 1});
    ASSERT_TRUE(turnUntil([&] { return pad1->fileURL().path() == platform::paths::join(documents, "Vocal Hey.wav"); }));

    // The built-in packs: no detail button, and a swipe offers nothing.
    samples->setCurrentCollectionsType(DJTSampleLibraryViewController::kSamplePacks);
    turnFor(200);
    ASSERT_TRUE(samples->collection());
    ASSERT_TRUE(samples->collection()->isBuiltIn());
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->accessoryType(), platform::CellAccessory::none);
    swipeRowLeft(*table, {0, 0});
    EXPECT_FALSE(table->deleteConfirmationRow());
    presenter->dismissPopover(false);

    // Two presets saved from the pads: the user's presets are listed, each new row lit briefly.
    const Ref<QBSamplerPresetCollection> mine = QBSamplerPresetLibrary::sharedLibrary()->collections().back();
    ASSERT_FALSE(mine->isBuiltIn());
    // The temporary home starts out empty, so the folder of the collection has to be made before a
    // preset can be saved in it.
    ASSERT_TRUE(platform::FileManager::createFolder(mine->path()));
    // All later counts are relative to this number, so the test does not depend on the user's
    // collection being empty.
    const std::size_t before = mine->presets().size();
    const auto presets = make<DJTSamplerPresetsViewController>();
    const auto presetsNavigation = showInPopover(presets);
    ASSERT_TRUE(presets->presetCollection()->isBuiltIn());
    const auto save = platform::dynamicRefCast<platform::Button>(presets->view()->viewWithTag(DJTSamplerPresetsViewController::kSaveButtonTag));
    ASSERT_TRUE(save);
    // The screen opens on a built-in collection. Saving has to switch it to the user's own one,
    // which is checked after the second click.
    click(*save);
    // Pad 2 is empty after the deletion above. Loading it between the two clicks makes the second
    // preset differ from the first.
    pad2->setFilePath(platform::paths::join(documents, "Air Horn.wav"));
    click(*save);
    ASSERT_EQ(presets->presetCollection(), mine);
    const Ref<platform::EditableTableView> presetTable = presets->tableView();
    ASSERT_EQ(presetTable->numberOfRowsInSection(0), static_cast<std::int64_t>(before + 2));
    ASSERT_NO_FATAL_FAILURE(keepShot("sampler-presets-mine.png"));
    const Ref<QBSamplerPreset> last = mine->presets().back();
    // Copied, because the preset object is about to be deleted while its path is still needed to
    // check the file.
    const std::string lastPath = last->path();
    EXPECT_TRUE(platform::FileManager::exists(lastPath));

    // The detail button opens the preset's editor; a swipe deletes the preset and its file.
    const platform::IndexPath lastRow{0, static_cast<std::int64_t>(before + 1)};
    clickDetailButton(*presetTable, lastRow);
    const auto presetEditor = platform::dynamicRefCast<DJTLibraryItemEditViewController>(presetsNavigation->topViewController());
    ASSERT_TRUE(presetEditor);
    EXPECT_EQ(presetEditor->libraryItem()->path(), lastPath);
    presetsNavigation->popViewController(false);
    turnFor(200);
    swipeRowLeft(*presetTable, lastRow);
    ASSERT_EQ(presetTable->deleteConfirmationRow(), lastRow);
    click(*presetTable->deleteConfirmationButton());
    ASSERT_TRUE(turnUntil([&] { return presetTable->numberOfRowsInSection(0) == static_cast<std::int64_t>(before + 1); }));
    EXPECT_FALSE(platform::FileManager::exists(lastPath));
    presenter->dismissPopover(false);

    // What the test made goes again.
    while (mine->presets().size() > before) mine->presets().back()->deleteItem();
    // Pads are numbered from 1, so the loop includes kPlayerCount itself. An empty path takes the
    // sample off the pad before its file is removed.
    for (std::int32_t number = 1; number <= Sampler::kPlayerCount; ++number) model.sampler()->playerNumber(number)->setFilePath("");
    for (const char* name : {"Air Horn.wav", "Vocal Hey.wav"}) platform::FileManager::remove(platform::paths::join(documents, name));
    library->refresh();
}

TEST_F(PanelsWindowTest, ASetOfFiveTracksFollowsTheNextTrackAndEarlierSetsAreDeletedFromTheHistoryPanelUntilEditGoes)
{
    ASSERT_NO_FATAL_FAILURE(startMainScreen());
    struct Played {
        const char* title;
        double hertz;
        const char* artist;
        const char* cover;
    };
    const Played titles[] = {{"Morning Run", 220, "Kite Assembly", "darkorange"}, {"Deep Current", 247, "Mara Veldt", "teal"},
                             {"Neon Avenue", 262, "The Lumen Set", "purple"},     {"Glass Garden", 294, "Ostra", "seagreen"},
                             {"Late Orbit", 330, "Kite Assembly", "navy"}};
    std::vector<Ref<DJTFileTrack>> tracks;
    for (const Played& played : titles) {
        tracks.push_back(namedTrack(played.title, played.hertz, 6.0, played.artist, played.cover));
        ASSERT_TRUE(tracks.back());
    }
    playEarlierSets({"Friday Warm-Up", "Saturday Peak", "Sunday Chill"}, *tracks.front());
    // The deck number alternates 1, 2, 1, 2, 1, as it would when a DJ mixes from one deck to the
    // other.
    for (std::size_t i = 0; i < 5; ++i) history->currentSession()->addTrack(*tracks[i], int(i % 2) + 1);

    click(topBarButton(DJTLandscapeViewController::kHistoryButtonTag));
    turnFor(300);
    const Ref<DJTHistorySessionPanelController> panel = popoverPanel<DJTHistorySessionPanelController>();
    ASSERT_TRUE(panel);
    const Ref<platform::TableView> table = panel->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 5);
    // Newest first again: row 0 shows the track added last, tracks[4], and row 4 shows tracks[0].
    for (std::int64_t row = 0; row < 5; ++row) EXPECT_EQ(panel->trackForRow(row)->name(), tracks[std::size_t(4 - row)]->name());
    ASSERT_NO_FATAL_FAILURE(keepShot("history-session-five-tracks.png"));

    // A row's context-menu button brings the track's actions, as choosing the row does.
    const auto topCell = platform::dynamicRefCast<DJTHistoryTrackCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(topCell);
    click(*topCell->contextMenuButton());
    ASSERT_TRUE(panel->alert());
    EXPECT_TRUE(panel->alert()->isVisible());
    EXPECT_EQ(panel->alert()->title(), tracks[4]->name());
    // The dialog is closed with its button 0 and without an animation, so that it does not cover
    // the rows clicked next.
    panel->alert()->dismissWithClickedButtonIndex(0, false);
    turnFor(100);

    // A sixth track played comes in at the top with its animation.
    const auto sixth = namedTrack("First Light", 349);
    history->currentSession()->addTrack(*sixth, 2);
    // The loop is not turned between adding the track and this check, so the table must have taken
    // the new row at once.
    ASSERT_EQ(table->numberOfRowsInSection(0), 6);
    EXPECT_EQ(panel->trackForRow(0)->name(), sixth->name());
    table->layoutIfNeeded();
    ASSERT_TRUE(table->cellForRowAtIndexPath({0, 0}));
    // This too has to be asked before the loop turns for long, because the animation is gone from
    // the layer once it has run out. The wait that follows lets it end.
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 0})->layer()->hasAnimations());

    // The earlier sets, with Edit, from the row under the tracks.
    turnFor(400);
    // Scrolls until the lower edge of the row meets the lower edge of the table, so that clickRow
    // can hit it. If the row ended at 500 in a table 400 high, the offset would be 100. If
    // everything fits already, the maximum keeps it at 0.
    table->setContentOffset(std::max(0.0, table->rectForRowAtIndexPath({1, 0}).maxY() - table->bounds().height));
    turnFor(100);
    clickRow(*table, {1, 0});
    const auto sets = platform::dynamicRefCast<DJTHistoryPanelController>(panel->navigationController()->topViewController());
    ASSERT_TRUE(sets);
    const auto setsTable = sets->editableTable();
    ASSERT_TRUE(setsTable);
    // Three earlier sets and the current one make at least four sessions, of which the list shows
    // one less.
    const std::size_t sessions = history->countOfSessions();
    ASSERT_EQ(setsTable->numberOfRowsInSection(0), static_cast<std::int64_t>(sessions) - 1);
    ASSERT_TRUE(sets->navigationItem()->rightBarButtonItem());
    EXPECT_EQ(sets->navigationItem()->rightBarButtonItem()->title(), "Edit");
    // The button's action is sent directly, without a click on the screen. The title has to change
    // from "Edit" to "Done" along with the state of the screen and the table.
    sets->navigationItem()->rightBarButtonItem()->send(*sets);
    EXPECT_TRUE(sets->isEditing());
    EXPECT_TRUE(setsTable->isEditing());
    EXPECT_EQ(sets->navigationItem()->rightBarButtonItem()->title(), "Done");
    turnFor(200);
    ASSERT_TRUE(setsTable->deleteControlForRow({0, 0}));
    ASSERT_NO_FATAL_FAILURE(keepShot("history-sets-editing.png"));

    // Deleting the first row deletes the second set of the history (the current one is left out).
    const auto* second = dynamic_cast<QBHistorySession*>(history->objectInSessionsAtIndex(1).get());
    ASSERT_TRUE(second);
    // The name is copied because the session that `second` points to is about to be deleted.
    const std::string secondName = second->name();
    // Deleting takes two steps: the control at the left of the row only brings up the confirmation
    // button, and that button deletes.
    click(*setsTable->deleteControlForRow({0, 0}));
    ASSERT_TRUE(setsTable->deleteConfirmationRow());
    click(*setsTable->deleteConfirmationButton());
    ASSERT_TRUE(turnUntil([&] { return history->countOfSessions() == sessions - 1; }));
    // One session less than before, and the current one still not listed. Four sessions with three
    // rows become three sessions with two rows.
    EXPECT_EQ(setsTable->numberOfRowsInSection(0), static_cast<std::int64_t>(sessions) - 2);
    for (std::size_t index = 0; index < history->countOfSessions(); ++index)
        EXPECT_NE(dynamic_cast<QBHistorySession*>(history->objectInSessionsAtIndex(index).get())->name(), secondName);
    // The last row gone ends editing and takes the button away.
    while (setsTable->numberOfRowsInSection(0) > 0) {
        // Lets the previous deletion settle and then lays the table out, because the controls have
        // to be fetched anew for the row that is now first.
        turnFor(100);
        setsTable->layoutIfNeeded();
        const auto control = setsTable->deleteControlForRow({0, 0});
        ASSERT_TRUE(control);
        click(*control);
        ASSERT_TRUE(setsTable->deleteConfirmationButton());
        click(*setsTable->deleteConfirmationButton());
    }
    EXPECT_FALSE(sets->isEditing());
    EXPECT_FALSE(sets->navigationItem()->rightBarButtonItem());
    // Only the current set is left. It cannot be deleted from here because it has no row.
    EXPECT_EQ(history->countOfSessions(), 1u);
}

TEST_F(PanelsWindowTest, TheAutomixQueueOfFourIsReorderedByItsGripsThinnedAndClearedAndAChosenTrackLoadsWithTheNextOneAfterIt)
{
    ASSERT_NO_FATAL_FAILURE(startMainScreen());
    DJModel& model = DJModel::sharedDJModel();
    const std::vector<std::array<std::string, 3>> titles{{"Morning Run", "Kite Assembly", "darkorange"},
                                                         {"Deep Current", "Mara Veldt", "teal"},
                                                         {"Neon Avenue", "The Lumen Set", "purple"},
                                                         {"Glass Garden", "Ostra", "seagreen"}};
    double hertz = 220;
    // The pitch rises by 20 before each use, so the four tracks have tones of 240, 260, 280 and
    // 300 Hz.
    for (const auto& [title, artist, cover] : titles) {
        const auto track = namedTrack(title, hertz += 20, 6.0, artist, cover);
        ASSERT_TRUE(track);
        queue->addTrack(*track);
    }
    const Ref<DJTAutomixQueueViewController> screen = openAutomixQueue();
    ASSERT_TRUE(screen);
    const Ref<platform::EditableTableView> table = screen->tableView();
    // Reads the queue afresh on every call, so the same helper serves to compare the table with
    // the queue before and after each change.
    const auto names = [&] {
        std::vector<std::string> list;
        for (const auto& track : queue->trackObjects()) list.push_back(track->name());
        return list;
    };
    EXPECT_EQ(rowTexts(*table), names());
    EXPECT_EQ(screen->itemCountLabel()->text(), "4 Songs");
    EXPECT_FALSE(screen->editButton()->isHidden());
    EXPECT_TRUE(screen->clearButton()->isHidden());
    ASSERT_NO_FATAL_FAILURE(keepShot("automix-queue-four.png"));

    // Edit: a delete button and a grip on each row; the first row dragged by its grip below the third.
    click(*screen->editButton());
    ASSERT_TRUE(screen->isEditing());
    EXPECT_FALSE(screen->clearButton()->isHidden());
    table->layoutIfNeeded();
    const auto grip = table->reorderControlForRow({0, 0});
    ASSERT_TRUE(grip);
    ASSERT_TRUE(table->deleteControlForRow({0, 3}));
    ASSERT_NO_FATAL_FAILURE(keepShot("automix-queue-editing.png"));
    // Taken before the drag, so the expected result can be written in terms of the old positions.
    const std::vector<std::string> order = names();
    const Point from = onScreen(*grip, {grip->bounds().midX(), grip->bounds().midY()});
    client->pressButton(from);
    turnFor(40);
    // Ten steps of a fifth of a row's height move the grip down by two rows in all. The first
    // track ends up in the third place, which gives the order 1, 2, 0, 3 in the old indices.
    for (int step = 1; step <= 10; ++step) {
        client->movePointer({from.x, from.y + 0.2 * table->rowHeight() * step});
        turnFor(15);
    }
    client->releaseButton({from.x, from.y + 2.0 * table->rowHeight()});
    turnFor(200);
    EXPECT_EQ(names(), (std::vector<std::string>{order[1], order[2], order[0], order[3]}));
    EXPECT_EQ(rowTexts(*table), names());

    // Editing ends before the next step, in which a click on a row is meant to choose its track.
    click(*screen->editButton());
    EXPECT_FALSE(screen->isEditing());

    // The third row loads on the deck that is not playing, and automix goes on with the fourth.
    model.turntable1()->setIsPlaying(true);
    const Ref<Turntable> inactive = model.inactiveTurntable();
    ASSERT_TRUE(inactive);
    const std::string third = queue->trackObjects()[2]->name();
    clickRow(*table, {0, 2});
    ASSERT_TRUE(turnUntil([&] { return inactive->songTrack() && inactive->songTrack()->name() == third; }, std::chrono::milliseconds(10000)));
    // The index counts from zero. The track in row 2 was loaded, so the next one is index 3, the
    // fourth in the queue.
    EXPECT_EQ(queue->nextTrackIndex(), 3u);
    EXPECT_EQ(automix->loadingSource(), DJTAutomixQueueViewController::kQueueLoadingSource);
    EXPECT_FALSE(presenter->currentPopoverController()) << "a loaded track closes the screen";
    model.turntable1()->setIsPlaying(false);

    // The delete button of the last row offers Delete; the queue and the count follow. Clear
    // empties the queue, ends editing and leaves no Edit.
    const auto again = make<DJTAutomixQueueViewController>();
    showInPopover(again);
    const Ref<platform::EditableTableView> rows = again->tableView();
    click(*again->editButton());
    rows->layoutIfNeeded();
    ASSERT_TRUE(rows->deleteControlForRow({0, 3}));
    click(*rows->deleteControlForRow({0, 3}));
    ASSERT_TRUE(rows->deleteConfirmationButton());
    click(*rows->deleteConfirmationButton());
    // The deletion is expected to have reached the queue by the time click() returns. The table
    // and the label have to agree with it, and one deletion does not end editing.
    ASSERT_EQ(queue->countOfTracks(), 3u);
    EXPECT_EQ(rows->numberOfRowsInSection(0), 3);
    EXPECT_EQ(again->itemCountLabel()->text(), "3 Songs");
    EXPECT_TRUE(again->isEditing());
    click(*again->clearButton());
    EXPECT_EQ(queue->countOfTracks(), 0u);
    EXPECT_FALSE(again->isEditing());
    EXPECT_TRUE(again->editButton()->isHidden());
    EXPECT_EQ(again->itemCountLabel()->text(), "0 Songs");
    presenter->dismissPopover(false);
}

TEST_F(PanelsWindowTest, AddInTheAutomixQueueOpensTheMusicFoldersSongsAndAppendsTheMarkedOnesInOneInsertion)
{
    ASSERT_NO_FATAL_FAILURE(startMainScreen());
    // Three tagged songs in a music folder the library indexes; one track queued already.
    qbtest::TemporaryFolder music, documents, index;
    // The titles are deliberately not in alphabetical order, so the sorted list in the picker
    // cannot come from the order in which the files were made.
    const std::vector<std::array<std::string, 2>> songs{{"Tidal Lock", "Mara Veldt"}, {"Amber Road", "Ostra"}, {"Night Ferry", "Kite Assembly"}};
    double hertz = 300;
    for (const auto& [title, artist] : songs) {
        const std::string path = music.pathOf(title + ".mp3");
        // Makes four seconds of a sine tone per song, at 340, 380 and 420 Hz. The title and artist
        // are written as tags, from which the library takes what the picker shows.
        const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i 'sine=frequency=" + std::to_string(hertz += 40) +
                                    ":duration=4' -c:a libmp3lame -b:a 96k -metadata title='" + title + "' -metadata artist='" + artist + "' '" + path + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    auto library = make<platform::MediaLibrary>(platform::MediaLibrary::Configuration{music.path(), documents.path(), index.pathOf("index.sqlite")});
    ASSERT_TRUE(library->start());
    // Indexing has to be finished before the picker opens, otherwise the list could be missing
    // some of the songs.
    library->waitUntilIdle();
    platform::MediaLibrary::setDefaultMediaLibrary(library);
    // Runs on every way out of the test. The library is first withdrawn as the default, so nobody
    // can reach it any more, and then stopped. All this happens before the temporary folders are
    // deleted, because they were declared earlier.
    struct Forget {
        Ref<platform::MediaLibrary> library;
        ~Forget()
        {
            platform::MediaLibrary::setDefaultMediaLibrary(nullptr);
            library->stop();
        }
    } forget{library};
    const auto first = namedTrack("Morning Run", 260, 6.0, "Kite Assembly", "darkorange");
    ASSERT_TRUE(first);
    queue->addTrack(*first);

    const Ref<DJTAutomixQueueViewController> screen = openAutomixQueue();
    ASSERT_TRUE(screen);
    // Kept for the check after Done that the queue is still the top screen of the same stack.
    const Ref<platform::NavigationController> navigation = screen->navigationController();
    EXPECT_FALSE(screen->addButton()->isHidden());

    // Add: the picker over the queue, the folder's songs by title, none marked.
    click(*screen->addButton());
    turnFor(400);
    const Ref<platform::MediaPickerController> picker = screen->mediaPicker();
    ASSERT_TRUE(picker);
    // The picker does not join the queue's stack. It is presented over it in a stack of its own,
    // whose navigation bar carries Done and Cancel.
    const auto sheet = platform::dynamicRefCast<platform::NavigationController>(screen->presentedViewController());
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->topViewController(), Ref<platform::ViewController>(picker));
    // Finds a bar button by its title, as the picker offers no direct access here. The result is
    // null when no button has that title.
    const auto barButton = [](platform::NavigationController& stack, const std::string& title) {
        Ref<platform::View> found;
        for (const Ref<platform::View>& item : stack.navigationBar()->subviews())
            if (const auto button = platform::dynamicRefCast<platform::NavigationBarButton>(item); button && button->currentTitle() == title) found = button;
        return found;
    };
    const Ref<platform::TableView> table = picker->tableView();
    EXPECT_EQ(rowTexts(*table), (std::vector<std::string>{"Amber Road", "Night Ferry", "Tidal Lock"}));
    // Two rows marked, one marked and unmarked again.
    clickRow(*table, {0, 2});
    clickRow(*table, {0, 1});
    clickRow(*table, {0, 0});
    clickRow(*table, {0, 1});
    EXPECT_TRUE(picker->isRowPicked(0));
    EXPECT_FALSE(picker->isRowPicked(1));
    EXPECT_TRUE(picker->isRowPicked(2));
    ASSERT_NO_FATAL_FAILURE(keepShot("automix-queue-add-picker.png"));

    // Done: back in the queue, the two marked songs after the queued one, in one insertion.
    int insertions = 0;
    // The observation lasts as long as `watch` lives, so it has to be kept in a variable. Only
    // changes of the insertion kind are counted.
    const platform::Observation watch = queue->observe(QBQueueController::kTracks.name(), platform::Observe::newValue, [&](const platform::Change& change) {
        if (change.kind == platform::ChangeKind::insertion) ++insertions;
    });
    const Ref<platform::View> done = barButton(*sheet, "Done");
    ASSERT_TRUE(done);
    click(*done);
    turnFor(400);
    EXPECT_EQ(navigation->topViewController(), Ref<platform::ViewController>(screen));
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_FALSE(screen->mediaPicker());
    // Two songs but one change: adding them one by one would have been counted as two insertions.
    EXPECT_EQ(insertions, 1);
    std::vector<std::string> names;
    for (const auto& track : queue->trackObjects()) names.push_back(track->name());
    // "Tidal Lock" was marked first, yet it comes last. The marked songs are added in the order of
    // the list, not in the order of the clicks.
    EXPECT_EQ(names, (std::vector<std::string>{"Morning Run", "Amber Road", "Tidal Lock"}));
    EXPECT_EQ(rowTexts(*screen->tableView()), names);
    EXPECT_EQ(screen->itemCountLabel()->text(), "3 Songs");
    ASSERT_NO_FATAL_FAILURE(keepShot("automix-queue-after-add.png"));

    // Add again and Cancel: nothing changes.
    click(*screen->addButton());
    turnFor(400);
    ASSERT_TRUE(screen->mediaPicker());
    const auto again = platform::dynamicRefCast<platform::NavigationController>(screen->presentedViewController());
    ASSERT_TRUE(again);
    // The button is looked up in the newly presented stack, since the first sheet was closed
    // together with its picker.
    const Ref<platform::View> cancel = barButton(*again, "Cancel");
    ASSERT_TRUE(cancel);
    click(*cancel);
    turnFor(400);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_FALSE(screen->mediaPicker());
    EXPECT_EQ(queue->countOfTracks(), 3u);

    // The program resigning active closes a shown picker at once, adding nothing.
    click(*screen->addButton());
    turnFor(400);
    ASSERT_TRUE(screen->mediaPicker());
    // The notification is posted by hand, so the window itself keeps its focus. Only the screen's
    // reaction to it is tested, and it should come without a click and leave the queue at three
    // tracks.
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillResignActiveNotification, nullptr);
    turnFor(100);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_FALSE(screen->mediaPicker());
    EXPECT_EQ(queue->countOfTracks(), 3u);
    presenter->dismissPopover(false);
}

}  // namespace panelswindowtests
