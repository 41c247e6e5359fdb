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
#include "Classes/iOS/screens/DJTAutomixPanelController.h"
#include "Classes/iOS/screens/DJTHistoryPanelController.h"
#include "Classes/iOS/screens/DJTHistorySessionPanelController.h"
#include "Classes/iOS/screens/DJTLandscapeViewController.h"
#include "Classes/iOS/screens/DJTMainViewController.h"
#include "Classes/iOS/screens/DJTPanelDetailCell.h"
#include "Classes/iOS/screens/DJTPanelSwitch.h"
#include "Classes/iOS/screens/DJTProcessingLibraryPanelController.h"
#include "Classes/iOS/screens/DJTProcessingProgressCell.h"
#include "Classes/iOS/screens/DJTRecordingPanelController.h"
#include "Classes/libraries/QBRecordingLibrary.h"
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
#include "Support/DeckViewFixtures.h"
#include "Support/SharedDecks.h"
#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/KeyEvent.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/WindowHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>

namespace panelswindowtests {

using platform::make;
using platform::Point;
using platform::Ref;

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
        dismissPopover(false);
        const Ref<platform::ViewController> controller = content ? content() : nullptr;
        if (!controller) return;
        _popover = make<platform::PopoverController>(controller);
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
        if (const Ref<platform::ViewController> root = _root.lock()) root->presentViewController(controller, false);
    }
    void dismissModalViewController(platform::ViewController& controller, bool) override
    {
        const Ref<platform::NavigationController> navigation = controller.navigationController();
        (navigation ? static_cast<platform::ViewController&>(*navigation) : controller).dismissViewControllerAnimated(false);
    }

private:
    platform::Weak<platform::ViewController> _root;
    Ref<platform::PopoverController> _popover;
};

/// `seconds` of a click every half second over a swelling tone of `hertz`, at 44.1 kHz.
std::vector<float> panelTrack(double seconds, double hertz)
{
    const auto frames = static_cast<std::size_t>(seconds * 44100);
    std::vector<double> beats;
    for (double beat = 0.0; beat < seconds; beat += 0.5) beats.push_back(beat);
    std::vector<float> samples = qbtest::ClickTrack::render(beats, frames, 0.6f);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / 44100.0;
        samples[i] += float(0.4 * (0.5 - 0.5 * std::cos(std::numbers::pi * t)) * std::sin(2.0 * std::numbers::pi * hertz * t));
    }
    return samples;
}

class PanelsWindowTest : public qbtest::XServerTest {
public:
    static void SetUpTestSuite() { startServer(1280, 800); }
    static void TearDownTestSuite() { stopServer(); }

protected:
    void SetUp() override
    {
        qbtest::XServerTest::SetUp();
        platform::ApplicationContainer::setRootOverride(home.path());
        platform::FileManager::createFolder(platform::ApplicationContainer::dataFolder());
        platform::FileManager::createFolder(platform::ApplicationContainer::documentsFolder());
        QBRecordingLibrary::sharedLibrary()->refresh();
        platform::Defaults::standard().setObjectForKey(platform::Value(5), "DJRecordingFileType");   // WAV
    }
    void TearDown() override
    {
        if (presenter) presenter->dismissPopover(false);
        QBTPopoverPresenter::applicationPresenter() = nullptr;
        QBTModalPresenter::applicationPresenter() = nullptr;
        host.reset();
        if (controller) {
            SharedAudioControllerSlot::set(nullptr);
            qbtest::emptySharedDecks();
            controller->stopGraph();
            controller = nullptr;
            DJGraph::disposeSharedDJGraph();
        }
        automix = nullptr;
        queue = nullptr;
        history = nullptr;
        for (const char* key : {"DJRecordingFileType", "DJAutomixMatch"}) platform::Defaults::standard().removeObjectForKey(key);
        QBRecordingLibrary::sharedLibrary()->refresh();
        platform::ApplicationContainer::setRootOverride({});
    }
    static void turnFor(int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        turnUntil([&] { return std::chrono::steady_clock::now() >= end; }, std::chrono::milliseconds(milliseconds + 1000));
    }
    /// The engine, the main screen in a window and a generated track on each deck.
    void startMainScreen()
    {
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
        QBTPopoverPresenter::applicationPresenter() = platform::WeakInterface<QBTPopoverPresenter>(presenter.get());
        QBTModalPresenter::applicationPresenter() = platform::WeakInterface<QBTModalPresenter>(presenter.get());
        host = std::make_unique<platform::WindowHost>(window);
        host->setFirstShowHandler([this] {
            root->viewWillAppear(false);
            root->viewDidAppear(false);
        });
        host->show();
        ASSERT_TRUE(turnUntil([&] { return host->isExposed() && host->framesPresented() > 0; }));
        ASSERT_TRUE(turnUntil([&] { return model.audioSetupInitialized(); }, std::chrono::milliseconds(10000)));
        // File tracks, which the history keeps copies of once they are heard.
        for (const int number : {1, 2}) {
            const auto samples = panelTrack(20, number == 1 ? 110 : 165);
            const auto song = DJTFileTrack::trackWithURL(
                platform::URL::fileURL(files.writeWav(number == 1 ? "Low Swell.wav" : "High Swell.wav", {samples, samples})));
            ASSERT_TRUE(song);
            model.turntableNumber(number)->setSongTrack(song);
        }
        ASSERT_TRUE(turnUntil([&] {
            for (const Ref<Turntable>& deck : {model.turntable1(), model.turntable2()})
                if (!deck->song() || !deck->song()->loadingSuccess()) return false;
            return true;
        }, std::chrono::milliseconds(10000)));
        origin = client->originOf(host->nativeId());
    }
    Point onScreen(const platform::View& view, Point point) const
    {
        const Point inWindow = view.convertPointToView(point, nullptr);
        return {origin.x + inWindow.x, origin.y + inWindow.y};
    }
    void click(const platform::View& view)
    {
        const Point at = onScreen(view, {view.bounds().midX(), view.bounds().midY()});
        client->pressButton(at);
        turnFor(40);
        client->releaseButton(at);
        turnFor(80);
    }
    void clickRow(platform::TableView& table, const platform::IndexPath& row)
    {
        const platform::Rect box = table.rectForRowAtIndexPath(row);
        const Point at = onScreen(table, {box.midX(), box.midY()});
        client->pressButton(at);
        turnFor(40);
        client->releaseButton(at);
        turnFor(400);
    }
    void keepShot(const std::string& name)
    {
        turnFor(300);
        const Ref<platform::Image> shot = client->grab({origin.x, origin.y, 1280, 800});
        ASSERT_TRUE(shot);
        qbtest::keepForInspection(*shot, name);
    }
    /// The panel of class `Panel` at the bottom of the popover's navigation stack, or null.
    template <class Panel>
    Ref<Panel> popoverPanel() const
    {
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
        EXPECT_TRUE(button) << "no top-bar button " << tag;
        return button ? *button : *root->view();
    }
    Ref<DJTRecordingPanelController> openRecordingPanel()
    {
        click(topBarButton(DJTLandscapeViewController::kRecordButtonTag));
        turnFor(300);
        return popoverPanel<DJTRecordingPanelController>();
    }
    void type(const std::string& text)
    {
        for (const char c : text) window->injectKey(platform::KeyEvent{std::string(1, c)});
    }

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
    for (std::size_t made = 1; made <= 3; ++made) {
        // The record button closes the panel, then the recording starts.
        click(*panel->recordButton());
        ASSERT_TRUE(turnUntil([&] { return recorder->isRecording(); })) << "recording " << made;
        EXPECT_FALSE(presenter->currentPopoverController());
        turnFor(1200);
        panel = openRecordingPanel();
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->recordButton()->isSelected());
        EXPECT_EQ(panel->recordButton()->currentTitle().rfind("Stop Recording (0:0", 0), 0u) << panel->recordButton()->currentTitle();
        click(*panel->recordButton());
        ASSERT_TRUE(turnUntil([&] { return panel->recordings().size() == made; }, std::chrono::milliseconds(10000))) << "recording " << made;
        EXPECT_FALSE(recorder->isRecording());
        EXPECT_TRUE(presenter->currentPopoverController()) << "stopping keeps the panel open";
    }
    const Ref<platform::TableView> table = panel->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 3);
    // Newest first, as the list keeps them.
    EXPECT_EQ(panel->recordings().front()->path(), QBRecordingLibrary::sharedLibrary()->recordings().front()->path());
    ASSERT_NO_FATAL_FAILURE(keepShot("recordings-list-of-three.png"));

    // The editor of the newest recording: a name with a separator becomes a safe file name.
    clickRow(*table, {0, 0});
    const Ref<platform::NavigationController> navigation = panel->navigationController();
    const auto editor = platform::dynamicRefCast<DJTAudioItemEditViewController>(navigation->topViewController());
    ASSERT_TRUE(editor);
    const std::string folder = platform::paths::deletingLastComponent(editor->libraryItem()->path());
    click(*editor->nameTextField());
    ASSERT_TRUE(editor->nameTextField()->isFirstResponder());
    for (std::size_t i = editor->nameTextField()->text().size(); i > 0; --i) window->injectKey(platform::KeyEvent{platform::KeyEvent::kBackspace});
    type("a/b");
    window->injectKey(platform::KeyEvent{platform::KeyEvent::kReturn});
    turnFor(200);
    EXPECT_EQ(editor->libraryItem()->name(), "a-b");
    EXPECT_EQ(editor->nameTextField()->text(), "a-b");
    EXPECT_EQ(platform::paths::deletingLastComponent(editor->libraryItem()->path()), folder);
    EXPECT_TRUE(platform::FileManager::exists(platform::paths::join(folder, "a-b.wav")));
    ASSERT_NO_FATAL_FAILURE(keepShot("recording-editor-renamed.png"));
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
    for (const Ref<Turntable>& deck : {model.turntable1(), model.turntable2()})
        queue->addTrack(*DJTFileTrack::trackWithURL(deck->songTrack()->URL()));
    click(topBarButton(DJTLandscapeViewController::kAutomixButtonTag));
    turnFor(300);
    const Ref<DJTAutomixPanelController> panel = popoverPanel<DJTAutomixPanelController>();
    ASSERT_TRUE(panel);
    const Ref<platform::TableView> table = panel->tableView();
    ASSERT_TRUE(turnUntil([&] { return table->cellForRowAtIndexPath({0, 1}) != nullptr; }));
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(table->numberOfRowsInSection(1), 2);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->textLabel()->text(), "Automix Queue");

    // Match on: one row in each section and the explanation.
    const auto matchRow = platform::dynamicRefCast<DJTPanelDetailCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(matchRow);
    const auto matchSwitch = platform::dynamicRefCast<DJTPanelSwitch>(matchRow->accessoryView());
    ASSERT_TRUE(matchSwitch);
    click(*matchSwitch);
    EXPECT_TRUE(platform::Defaults::standard().boolForKey("DJAutomixMatch"));
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
    EXPECT_EQ(table->numberOfRowsInSection(1), 1);
    ASSERT_TRUE(turnUntil([&] { return table->cellForRowAtIndexPath({1, 0}) != nullptr; }));
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 0})->textLabel()->text(), "Transition");
    ASSERT_NO_FATAL_FAILURE(keepShot("automix-match-on.png"));

    // Match off again, and automix starts on the queue: the panel closes.
    ASSERT_TRUE(turnUntil([&] { return table->cellForRowAtIndexPath({0, 0}) != nullptr; }));
    click(*platform::dynamicRefCast<DJTPanelDetailCell>(table->cellForRowAtIndexPath({0, 0}))->accessoryView());
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    click(*panel->startAutomixButton());
    ASSERT_TRUE(turnUntil([&] { return model.automix(); }));
    EXPECT_FALSE(presenter->currentPopoverController());
    model.setAutomix(false);
}

TEST_F(PanelsWindowTest, ThreeTracksAnalysedWhileADeckPlaysShowTheirProgressAndTheCountsAndTheRenderThreadAllocatesNothing)
{
    ASSERT_NO_FATAL_FAILURE(startMainScreen());
    DJModel& model = DJModel::sharedDJModel();
    model.turntable1()->setIsPlaying(true);
    ASSERT_TRUE(turnUntil([&] { return model.turntable1()->currentAudioTime() > 0.3f; }));
    platform::ValueArray tracks;
    for (const int number : {1, 2, 3}) {
        const auto samples = panelTrack(90, 100.0 + 30.0 * number);
        const auto track = DJTFileTrack::trackWithURL(
            platform::URL::fileURL(files.writeWav("analyse" + std::to_string(number) + ".wav", {samples, samples})));
        ASSERT_TRUE(track);
        tracks.emplace_back(track);
    }
    const auto panel = make<DJTProcessingLibraryPanelController>(tracks);
    const auto navigation = make<platform::NavigationController>(panel);
    navigation->setPreferredContentSize({480.0, 180.0});
    navigation->setModalPresentationStyle(platform::ModalPresentationStyle::formSheet);
    presenter->presentModalViewController(navigation, true);
    turnFor(200);
    QBProcessingLibraryController& batch = *panel->processingLibraryController();
    const auto progressOnScreen = [&] {
        for (const platform::IndexPath& row : panel->tableView()->indexPathsForVisibleRows()) {
            const auto cell = platform::dynamicRefCast<DJTProcessingProgressCell>(panel->tableView()->cellForRowAtIndexPath(row));
            if (cell && !cell->progressView()->isHidden() && cell->progressView()->progress() > 0.0f) return true;
        }
        return false;
    };
    std::uint64_t renderAllocations = 0;
    {
        const qbtest::AllocationCounter allocations;
        ASSERT_TRUE(turnUntil(progressOnScreen, std::chrono::milliseconds(60000)));
        ASSERT_NO_FATAL_FAILURE(keepShot("analysis-three-tracks.png"));
        EXPECT_EQ(panel->footerLabel()->text().find(" of 3 Tracks Analyzed") != std::string::npos, true) << panel->footerLabel()->text();
        renderAllocations = allocations.count();
    }
    EXPECT_EQ(renderAllocations, 0u);
    // A deck plays: the graph ran on through the analysis.
    EXPECT_TRUE(controller->isGraphRunning());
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
    for (const char* name : {"Friday Warm-Up", "Saturday Peak"}) {
        history->createCurrentSessionIfNeeded();
        history->currentSession()->addTrack(*model.turntable1()->songTrack(), 1);
        history->currentSession()->setName(name);
        history->addSession();
    }
    history->createCurrentSessionIfNeeded();
    history->currentSession()->addTrack(*model.turntable1()->songTrack(), 1);
    history->currentSession()->addTrack(*model.turntable2()->songTrack(), 2);
    ASSERT_GE(history->countOfSessions(), 3u);

    click(topBarButton(DJTLandscapeViewController::kHistoryButtonTag));
    turnFor(300);
    const Ref<DJTHistorySessionPanelController> panel = popoverPanel<DJTHistorySessionPanelController>();
    ASSERT_TRUE(panel);
    const Ref<platform::TableView> table = panel->tableView();
    ASSERT_EQ(table->numberOfSections(), 2);
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(panel->trackForRow(0)->name(), model.turntable2()->songTrack()->name());
    EXPECT_EQ(panel->trackForRow(1)->name(), model.turntable1()->songTrack()->name());
    ASSERT_NO_FATAL_FAILURE(keepShot("history-current-set.png"));

    clickRow(*table, {1, 0});
    const auto sets = platform::dynamicRefCast<DJTHistoryPanelController>(panel->navigationController()->topViewController());
    ASSERT_TRUE(sets);
    ASSERT_EQ(sets->tableView()->numberOfRowsInSection(0), static_cast<std::int64_t>(history->countOfSessions()) - 1);
    std::vector<std::string> names;
    for (std::int64_t row = 0; row < sets->tableView()->numberOfRowsInSection(0); ++row)
        names.push_back(sets->cellForRowAtIndexPath(*sets->tableView(), {0, row})->textLabel()->text());
    EXPECT_NE(std::find(names.begin(), names.end(), "Friday Warm-Up"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Saturday Peak"), names.end());
    ASSERT_NO_FATAL_FAILURE(keepShot("history-earlier-sets.png"));
}

}  // namespace panelswindowtests
