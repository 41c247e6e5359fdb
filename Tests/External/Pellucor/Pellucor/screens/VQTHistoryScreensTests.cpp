// The History as a DJ meets it without a window server: its Sessions and Queue tabs in the
// stored order, the sets listed and one opened with its counting header, a row handed to the
// host, a rename kept to a safe and free name, the export's CSV file and its menu, and the
// queue's rows deleted through the queue itself.
#include "Pellucor/look/VQMediaTrackCell.h"
#include "Pellucor/look/VQTTrackCollectionViewCell.h"
#include "Pellucor/model/VQCHistorySessionCSVExportOperation.h"
#include "Pellucor/model/VQMediaHistorySession.h"
#include "Pellucor/screens/VQMediaHistorySessionCell.h"
#include "Pellucor/screens/VQMediaPeekPresenter.h"
#include "Pellucor/screens/VQMediaQueueViewController.h"
#include "Pellucor/screens/VQMediaTabBar.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/screens/VQMediaItemsContainerView.h"
#include "Pellucor/look/VQTTheme.h"
#include "Pellucor/screens/VQMediaAudioPlayer.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTHistorySessionCollectionHeaderView.h"
#include "Pellucor/screens/VQTHistorySessionMoreMenuViewController.h"
#include "Pellucor/screens/VQTHistorySessionTableHeaderView.h"
#include "Pellucor/screens/VQTHistorySessionViewController.h"
#include "Pellucor/screens/VQTHistorySourceViewController.h"
#include "Pellucor/screens/VQTHistoryViewController.h"
#include "Pellucor/screens/VQMediaSourceSwitchPresenter.h"
#include "Pellucor/screens/VQT3DTouchPreviewPlayerViewController.h"
#include "Pellucor/screens/VQTRenamePromptViewController.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/StateArchive.h"
#include "Platform/UI/TabBarItem.h"
#include "Platform/UI/Window.h"
#include "Support/AlertViewRecorder.h"
#include "Support/DeckViewFixtures.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/HostListFakes.h"
#include "Support/MainLoopWaiter.h"
#include "Support/PictureColour.h"
#include "Support/RecordingPreviewPlayer.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace historyscreenstests {

using namespace platform;
using qbtest::makeFakeSession;
using qbtest::makeFakeTrack;

/// Receives what the library hands its host.
struct Host : VQPellucorViewControllerDelegate {
    // One choice as the host received it. `listed` keeps just the length of the list passed along,
    // which is enough to tell a whole set from a single row: a set of two tracks gives 2.
    struct Choice {
        Ref<Object> object;
        std::uint64_t index;
        std::size_t listed;
        std::int32_t groupingType;
    };
    // Each of the three lists gets one entry per call, so its size counts the calls. In `analysed`
    // and `queued` an entry is the number of objects in that call: {2} is one call with two songs,
    // not two calls.
    std::vector<Choice> choices;
    std::vector<std::size_t> analysed;
    std::vector<std::size_t> queued;
    void libraryViewControllerDidSelectMediaObject(VQPellucorViewController&, const Value& object, std::uint64_t index,
                                                   const ValueArray& objects, const Value&, std::int32_t groupingType) override
    {
        // The callback gets the object inside a Value, and the Ref made here holds the object in
        // its own right. A case can therefore still ask for its name after the library has dropped
        // or replaced its list.
        choices.push_back({Ref<Object>(object.asObject()), index, objects.size(), groupingType});
    }
    void libraryViewControllerShouldAnalyseMediaObjects(VQPellucorViewController&, const ValueArray& objects) override
    {
        analysed.push_back(objects.size());
    }
    void libraryViewControllerAddMediaObjectsToQueue(VQPellucorViewController&, const ValueArray& objects) override
    {
        queued.push_back(objects.size());
    }
};

/// Puts the library's look back, when a case ends, as the case found it.
struct LookRestore {
    // Declared before `look`, whose initialiser reads it. Members are initialised in the order of
    // their declaration, so the two can't change places.
    Ref<VQPellucorViewController> library;
    // Read when the struct is made. A case must therefore make its LookRestore before it first
    // changes the look, or the changed look is the one put back.
    std::int64_t look = library->themeStyle();
    // Runs however the case ends, also when a failed ASSERT returns early. It acts on the library
    // it was given, even if the fixture's `library` has been replaced since.
    ~LookRestore() { library->setThemeStyle(look); }
};

// Gives each case new fakes for the history and the queue, a recorder in place of the alerts, a
// recording host and a library with the History as its one source. Cases that need other settings
// or sources replace `library` and connect the same fakes to the new one; such a library has no
// delegate until the case sets it. `showHistory` then puts the current library into a window, and
// the taps go through that window.
class HistoryScreensTest : public qbtest::GuiApplicationSuite {
protected:
    // The member initialisers further down run before this body, so the library, the fakes and the
    // host already exist when they are connected here.
    HistoryScreensTest()
    {
        forget();
        library->setHistoryDataSource(history);
        library->setQueueDataSource(queue);
        library->setDelegate(&host);
        AlertPresenter::installed() = WeakInterface<AlertPresenter>(alerts.get());
    }
    // This body runs before the members are destroyed, so what is installed program-wide is taken
    // back while the recorder still lives. The chooser and the playlist export may hold lambdas
    // that refer to the locals of the finished case, so they must not stay callable.
    ~HistoryScreensTest() override
    {
        AlertPresenter::installed() = WeakInterface<AlertPresenter>();
        DocumentMenu::setDestinationChooser({});
        VQTHistorySessionViewController::setPlaylistExport({});
        forget();
    }
    // Removes the stored settings these cases write or depend on. It runs before and after each
    // case, so neither an earlier run nor the next case sees them. A case that starts to write
    // another key has to add it here or remove it itself.
    static void forget()
    {
        // The braces need one element type for the loop to deduce, so the keys that aren't already
        // strings are wrapped in std::string.
        for (const std::string& key : {VQTHistorySourceViewController::kTabOrderKey, VQPellucorViewController::kCurrentSourceSetting,
                                       std::string("VQTHistorySourceViewController - History"), std::string(VQTHistorySessionViewController::kContentLayoutKey),
                                       std::string(VQPellucorViewController::kPreCueingEnabledKey), std::string(VQPellucorViewController::kPreviewModeEnabledKey),
                                       std::string(VQPellucorViewController::kMultipleSourcesEnabledKey)})
            Defaults::standard().removeObjectForKey(key);
    }
    /// The History container of a new library, shown in a window of `size`.
    Ref<VQTHistorySourceViewController> showHistory(Size size)
    {
        // 4 is the History's number in the source list the library is made with. The source is
        // chosen before the view is first asked for.
        library->setCurrentSource(4);
        const Ref<View> root = library->view();
        root->setFrame({0, 0, size.width, size.height});
        // Replaces the window of an earlier call, so a case can show one library after another.
        // The root view gets the same size as the window, and the layout below runs at once,
        // because whether the History shows one pane or two depends on the width.
        window = make<Window>(Rect{0, 0, size.width, size.height});
        window->addSubview(root);
        window->layoutIfNeeded();
        // The cast gives null when the current source isn't the History's container. Most callers
        // go straight on with the result, so a wrong source would stop them here rather than in a
        // later check.
        return dynamicRefCast<VQTHistorySourceViewController>(library->currentSourceViewController());
    }
    /// The bar items' names: a button of its own speaks its name.
    static std::vector<std::string> itemTitles(const NavigationItem::Items& items)
    {
        std::vector<std::string> list;
        // For an item without a view of its own, such as Edit or Done, the title is taken. The
        // names come in the order of the item list, so comparisons with this result check the
        // order as well as the presence of the buttons.
        for (const Ref<BarButtonItem>& item : items) list.push_back(item->customView() ? item->customView()->accessibilityLabel() : item->title());
        return list;
    }
    static std::vector<std::string> tabTitles(VQMediaSourceViewController& container)
    {
        std::vector<std::string> titles;
        for (const Ref<TabBarItem>& item : container.tabController()->tabBar()->items()) titles.push_back(item->title());
        return titles;
    }
    /// A tap in the middle of row `row` of `table`, through the window.
    void tap(TableView& table, std::int64_t row)
    {
        // A frame is drawn first so that pending layout is done and the rectangle below is the one
        // the touch will meet. The row is looked up in section 0.
        window->drawFrame();
        const Rect rect = table.convertRectToView(table.rectForRowAtIndexPath({0, row}), window.get());
        // The list's scroll offset is taken off the height. In a list that hasn't been scrolled
        // the offset is 0 and the point is the middle of the row itself.
        const Point at{rect.midX(), rect.midY() - table.contentOffset()};
        // Each touch moves the fixture's clock on by 0.05 seconds, so no two events share a time
        // and a finger is down for 0.05 seconds per tap. The first tap of a case begins at 10.05
        // and ends at 10.10.
        window->injectTouch(0, TouchPhase::began, at, time += 0.05);
        window->injectTouch(0, TouchPhase::ended, at, time += 0.05);
    }
    /// A tap in the middle of `view`, through the window.
    void tap(View& view)
    {
        // As for a row, the frame comes first. The window gets a point and not the view, so the
        // tap also shows that the view can be reached there.
        window->drawFrame();
        const Rect rect = view.convertRectToView(view.bounds(), window.get());
        window->injectTouch(0, TouchPhase::began, {rect.midX(), rect.midY()}, time += 0.05);
        window->injectTouch(0, TouchPhase::ended, {rect.midX(), rect.midY()}, time += 0.05);
    }

    /// The header of the session screen's grid, as drawn in the window.
    Ref<VQTHistorySessionCollectionHeaderView> gridHeader(VQTHistorySessionViewController& screen)
    {
        // The header is a supplementary view of the grid, so a frame is drawn before it is asked
        // for. The result is null when section 0 has no header of this type.
        window->drawFrame();
        return dynamicRefCast<VQTHistorySessionCollectionHeaderView>(
            screen.collectionView()->supplementaryViewForElementKind(CollectionView::kElementKindSectionHeader, {0, 0}));
    }

    // The cases fill `history->list` and the queue directly, often before the library is shown.
    // The same two fakes are connected to each library a case makes, so what one library does to
    // them the next one finds.
    Ref<qbtest::FakeHistory> history = make<qbtest::FakeHistory>();
    Ref<qbtest::FakeQueue> queue = make<qbtest::FakeQueue>();
    Ref<qbtest::AlertViewRecorder> alerts = make<qbtest::AlertViewRecorder>();
    static void installPlaylistExport()
    {
        // The first function says that a playlist export is available, which is what brings the
        // menu entry. The second returns no operation, so a case that uses this helper stops at
        // the menu and doesn't choose the entry.
        VQTHistorySessionViewController::setPlaylistExport(
            {[] { return true; }, [](Ref<Object>, std::string, std::optional<URL>, std::int64_t) { return Ref<VQCHistorySessionExportOperation>(); }});
    }
    // Declared before `library`, so it is destroyed after it: the library is given the plain
    // address of this member and must not outlive it.
    Host host;
    Ref<VQPellucorViewController> library = make<VQPellucorViewController>(std::vector<std::int32_t>{4});
    Ref<Window> window;
    // The time of the last injected touch, in seconds. It only moves forward, also for touches a
    // case injects itself, which is why they too are written with `time += 0.05`.
    double time = 10.0;
};

// First the order with nothing stored, then one new library per stored order. The container of the
// first part lives in its own block, so it is let go before the library is replaced.
TEST_F(HistoryScreensTest, TheTabsAreSessionsAndQueueInTheStoredOrder)
{
    {
        const Ref<VQTHistorySourceViewController> container = showHistory({320, 568});
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->sourceItem()->themePrefix(), "history");
        EXPECT_EQ(tabTitles(*container), (std::vector<std::string>{"Sessions", "Queue"}));
    }
    struct Case {
        ValueArray stored;
        std::vector<std::string> titles;
    };
    // 40 is Sessions and 41 is Queue. A tab missing from the stored order is added after the
    // stored ones, so {40} gives Sessions, Queue. An unknown number is passed over: {0, 41} leaves
    // Queue first, and Sessions follows. An empty list gives the usual order.
    const std::vector<Case> cases = {{{Value(41), Value(40)}, {"Queue", "Sessions"}},
                                     {{Value(40)}, {"Sessions", "Queue"}},
                                     {{Value(0), Value(41)}, {"Queue", "Sessions"}},
                                     {{}, {"Sessions", "Queue"}}};
    for (const Case& c : cases) {
        // The order is stored before the library is made, so that the tabs of the new library are
        // built from it.
        Defaults::standard().setObjectForKey(Value(c.stored), VQTHistorySourceViewController::kTabOrderKey);
        library = make<VQPellucorViewController>(std::vector<std::int32_t>{4});
        library->setHistoryDataSource(history);
        library->setQueueDataSource(queue);
        const Ref<VQTHistorySourceViewController> container = showHistory({320, 568});
        EXPECT_EQ(tabTitles(*container), c.titles) << c.stored.size();
    }
}

// Walks one set through the narrow layout: list, pushed set, tapped track. Then it changes the set
// under the open screen, and last swaps it for an empty one and back.
TEST_F(HistoryScreensTest, ASetOpensWithItsCountAndAChosenTrackGoesToTheHostWithTheWholeSet)
{
    // Row 0 is a set without tracks and row 1 a set with two. The empty one is needed further down
    // for the placeholder.
    history->list = {Value(makeFakeSession("Current Session")),
                     Value(makeFakeSession("Friday", {makeFakeTrack("Alder", "Ana", "/m/a.mp3", 1), makeFakeTrack("Birch", "Bo", "/m/b.mp3", 2)}))};
    const Ref<VQTHistorySourceViewController> container = showHistory({320, 568});
    const Ref<VQTHistoryViewController> list = container->historyViewController();
    ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 2);
    // Cells are asked for after a frame has been drawn, here and in the other cases, so that the
    // rows in sight have theirs.
    window->drawFrame();
    const auto friday = dynamicRefCast<VQMediaHistorySessionCell>(list->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(friday, nullptr);
    EXPECT_EQ(friday->textLabel()->text(), "Friday");
    EXPECT_FALSE(list->isTwoPane());

    // Narrow: the chosen set is pushed over the list.
    tap(*list->tableView(), 1);
    const Ref<VQTHistorySessionViewController> screen = list->sessionViewController();
    // Checked right after the tap, with no wait for an animation: the new screen must be on top of
    // the stack at once.
    ASSERT_EQ(list->navigationController()->topViewController(), screen);
    window->layoutIfNeeded();
    EXPECT_EQ(screen->navigationItem()->title(), "Friday");
    // The header is the table's own header view and not a row, so it doesn't shift the rows: track
    // 0 is still at row 0.
    EXPECT_EQ(screen->tableView()->tableHeaderView(), screen->historySessionTableHeaderView());
    EXPECT_EQ(screen->historySessionTableHeaderView()->itemCountLabel()->text(), "2 Songs");
    EXPECT_FALSE(screen->isPlaceholderShown());
    window->drawFrame();
    const auto birch = dynamicRefCast<VQMediaTrackCell>(screen->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(birch, nullptr);
    EXPECT_EQ(birch->detailsView()->title(), "Birch");
    EXPECT_EQ(birch->detailsView()->artist(), "Bo");

    tap(*screen->tableView(), 1);
    ASSERT_EQ(host.choices.size(), 1u);
    // The index is the track's place in its set, and the list handed over is the whole set and not
    // just the tapped track. The host can therefore go on to the tracks around it.
    EXPECT_EQ(host.choices[0].index, 1u);
    EXPECT_EQ(host.choices[0].listed, 2u);
    EXPECT_EQ(host.choices[0].groupingType, -1);
    EXPECT_EQ(dynamic_cast<KWTrack*>(host.choices[0].object.get())->name(), "Birch");

    // A track played now shows at once: "3 Songs"; the empty set shows its placeholder, no header.
    dynamic_cast<qbtest::FakeSession&>(*screen->session()).appendTrack(makeFakeTrack("Cedar", "Cy"));
    // No layout and no frame comes between the new track and this check, so the count and the rows
    // must follow the set's own notice.
    EXPECT_EQ(screen->historySessionTableHeaderView()->itemCountLabel()->text(), "3 Songs");
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 3);
    screen->setSession(Ref<Object>(history->list[0].asObject()));
    EXPECT_EQ(screen->tableView()->tableHeaderView(), nullptr);
    EXPECT_TRUE(screen->isPlaceholderShown());
    // The filled set is put back because the More actions below are about a set with tracks.
    screen->setSession(Ref<Object>(history->list[1].asObject()));

    // More: the whole set analysed or queued.
    screen->showMoreActions();
    ASSERT_NE(screen->moreActionSheet(), nullptr);
    EXPECT_EQ(screen->moreActionSheet()->otherButtonTitles(),
              (std::vector<std::string>{"Analyze Songs", "Add all to Queue", "Remove all from Queue"}));
    EXPECT_TRUE(host.analysed.empty());  // the fakes' tracks stand for no library object
}

// Checks the naming rule by itself, then the same rule through the prompt, where the name taken by
// another set comes from the history, and last that a refused name reaches neither the set nor its
// list of names given.
TEST_F(HistoryScreensTest, ARenameKeepsASafeFreeNameAndTheRowFollows)
{
    struct Case {
        std::string typed;
        std::vector<std::string> taken;
        std::string kept;
    };
    // Slashes, tabs and line breaks become "-" and leading dots go: "../../etc/passwd" turns into
    // "..-..-etc-passwd" and then "-..-etc-passwd". A taken name counts up from 2 to the first
    // free number. A name too long is cut between characters: after 199 letters the two-byte
    // character at the end doesn't fit whole, so 199 letters remain. Dots and spaces alone leave
    // nothing.
    const std::vector<Case> cases = {
        {"  Warehouse  ", {}, "Warehouse"},
        {"../../etc/passwd", {}, "-..-etc-passwd"},
        {"Tab\there\nnow", {}, "Tab-here-now"},
        {".hidden", {}, "hidden"},
        {"Friday", {"Friday"}, "Friday 2"},
        {"Friday", {"Friday", "Friday 2"}, "Friday 3"},
        {" ... ", {}, ""},
        {std::string(300, 'a'), {}, std::string(VQTHistorySessionViewController::kMaximumNameBytes, 'a')},
        {std::string(199, 'a') + "\xC3\xA9", {}, std::string(199, 'a')},
    };
    for (const Case& c : cases) EXPECT_EQ(VQTHistorySessionViewController::safeSessionName(c.typed, c.taken), c.kept) << c.typed;
    // The button asks for something other than white space. Spaces around a real name don't matter
    // here, since they are trimmed when the name is made.
    EXPECT_FALSE(VQTHistorySessionViewController::shouldEnableDoneButtonForText("  \n "));
    EXPECT_TRUE(VQTHistorySessionViewController::shouldEnableDoneButtonForText(" a "));

    // Both sets are kept as fakes in locals, because the names given to them are read from the
    // fake afterwards. The history holds the same objects.
    const auto friday = makeFakeSession("Friday", {makeFakeTrack("Alder", "Ana")});
    const auto saturday = makeFakeSession("Saturday", {makeFakeTrack("Birch", "Bo")});
    history->list = {Value(friday), Value(saturday)};
    const Ref<VQTHistorySourceViewController> container = showHistory({320, 568});
    const Ref<VQTHistoryViewController> list = container->historyViewController();
    tap(*list->tableView(), 1);
    const Ref<VQTHistorySessionViewController> screen = list->sessionViewController();
    ASSERT_EQ(screen->session(), saturday);

    // Through the prompt: its OK follows the text; the name taken by Friday gets a number.
    // The header's buttons stand apart even in a 320-point panel.
    window->layoutIfNeeded();
    const Ref<VQTHistorySessionTableHeaderView> header = screen->historySessionTableHeaderView();
    EXPECT_FALSE(header->isFullScreen());
    // Two different rules: Rename may stand anywhere up to 5 points before More, while More and
    // Export are exactly one spacing apart.
    EXPECT_LE(header->renameSessionButton()->frame().maxX() + 5.0, header->moreButton()->frame().x);
    EXPECT_EQ(header->moreButton()->frame().maxX() + header->spacing(), header->exportButton()->frame().x);
    tap(*screen->historySessionTableHeaderView()->renameSessionButton());
    const Ref<VQTRenamePromptViewController> prompt = screen->renamePrompt();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->title(), "Rename Session");
    // The prompt starts with the present name, so it has to be cleared before something new is
    // typed.
    EXPECT_EQ(prompt->textField()->text(), "Saturday");
    prompt->textField()->setText({});
    // Typed with insertText and not set, so that the button is judged after an input as a user
    // makes it.
    prompt->textField()->insertText("   ");
    EXPECT_FALSE(prompt->doneButton()->isEnabled());
    // The keyboard's Return must be refused along with the button, or a blank name could get past
    // it.
    EXPECT_FALSE(prompt->textFieldShouldReturn());
    // The three spaces are still in the field, so the text is now "   Friday". The rename trims it
    // to "Friday", finds that name taken by the other set and gives "Friday 2".
    prompt->textField()->insertText("Friday");
    EXPECT_TRUE(prompt->doneButton()->isEnabled());
    tap(*prompt->doneButton());
    // One entry means that the set was renamed once, with the finished name and not with the typed
    // text.
    EXPECT_EQ(saturday->namesGiven, (std::vector<std::string>{"Friday 2"}));
    EXPECT_EQ(screen->navigationItem()->title(), "Friday 2");
    // Popped without animation, so the next frame shows the list, whose row must have the new name
    // without a reload by the case.
    list->navigationController()->popViewController(false);
    window->drawFrame();
    const auto row = dynamicRefCast<VQMediaHistorySessionCell>(list->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->textLabel()->text(), "Friday 2");
    // A name with nothing safe left renames nothing.
    screen->applyRename(" .. ");
    // " .. " comes out of the naming rule empty, as " ... " does above. The set therefore isn't
    // asked to take a name, and the count stays at 1.
    EXPECT_EQ(saturday->namesGiven.size(), 1u);
}

// Runs the export twice by the header's button and once by a direct call, and follows the file
// from the temporary folder to the chosen place.
TEST_F(HistoryScreensTest, ExportWritesTheSetAsCSVInTheTemporaryFolderAndOffersTheFile)
{
    // The slash in the name and the quotes in the title are there on purpose: the first can't
    // stand in a file name, and the second must be escaped in the CSV text.
    const auto set = makeFakeSession("Late/Night", {makeFakeTrack("Say \"Hi\"", "Ana", "/m/a.mp3", 1)});
    history->list = {Value(set)};
    const Ref<VQTHistorySourceViewController> container = showHistory({1024, 768});
    const Ref<VQTHistoryViewController> list = container->historyViewController();
    // Wide: the first set stands beside a 300-point list.
    ASSERT_TRUE(list->isTwoPane());
    EXPECT_EQ(list->tableView()->frame().width, VQTHistoryViewController::kListWidth);
    const Ref<VQTHistorySessionViewController> screen = list->sessionViewController();
    EXPECT_EQ(screen->session(), set);
    // In two panes the set's screen is a child of the list's controller, whereas the narrow layout
    // pushes it on the navigation stack.
    EXPECT_EQ(screen->parentViewController(), list);
    // Wide, the set shows as the History's stored layout, the grid, under the grid's header.
    ASSERT_EQ(screen->contentLayout(), VQTHistorySessionViewController::kLayoutGrid);
    const Ref<VQTHistorySessionCollectionHeaderView> header = gridHeader(*screen);
    ASSERT_NE(header, nullptr);

    // The chooser below refers to this folder, so the folder has to live for the rest of the case.
    // The fixture's destructor removes the chooser.
    const qbtest::TemporaryFolder saved;
    DocumentMenu::setDestinationChooser([&](const std::string& name) { return std::optional<std::string>(saved.pathOf(name)); });
    for (int run = 0; run < 2; ++run) {  // the second export replaces the first file
        // Cleared per run, so that index 0 is this run's menu and the count of 1 shows that one
        // press opened one menu.
        alerts->shown.clear();
        tap(*header->exportButton());
        const std::string path = screen->exportFilePath();
        EXPECT_EQ(path, ApplicationContainer::temporaryFolder() + "/Late-Night.csv");
        Result<Data> bytes = FileManager::readFile(path);
        ASSERT_TRUE(bytes.ok());
        // The whole file is compared: the header line and one row, with no line left over from the
        // first run. Each field stands in quotes, and a quote inside a field is doubled, so Say
        // "Hi" becomes "Say ""Hi""". The fourth field is empty and the last is the 1 given to the
        // fake track.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.value().bytes()), bytes.value().length()),
                  VQCHistorySessionCSVExportOperation::kHeaderLine + "\"Say \"\"Hi\"\"\",\"Ana\",\"file:///m/a.mp3\",\"\",\"1\"\n");
        // No streaming service: the menu offers the file alone.
        ASSERT_EQ(alerts->shown.size(), 1u);
        EXPECT_EQ(alerts->shown[0]->title(), "Late-Night.csv");
        EXPECT_EQ(alerts->shown[0]->otherButtonTitles(), (std::vector<std::string>{"Save to Documents"}));
        // The first menu is cancelled before the second export, as a user must.
        if (run == 0) alerts->shown[0]->clickButtonAtIndex(alerts->shown[0]->cancelButtonIndex());
    }
    // The list of alerts was cleared at the start of the second run, so this is that run's menu,
    // still open. Its first button is Save to Documents.
    alerts->shown[0]->clickButtonAtIndex(alerts->shown[0]->firstOtherButtonIndex());
    EXPECT_EQ(screen->exportMenu()->savedPath(), std::optional<std::string>(saved.pathOf("Late-Night.csv")));
    EXPECT_TRUE(FileManager::exists(saved.pathOf("Late-Night.csv")));

    // A signed-in streaming service adds its entry last.
    installPlaylistExport();
    screen->exportSession();
    // The export was installed after the screen was built, so the entries must be gathered when
    // the menu opens.
    EXPECT_EQ(alerts->shown.back()->otherButtonTitles(), (std::vector<std::string>{"Save to Documents", "Spotify"}));
    // Answered, the menu lets itself go (it keeps itself while its alert is shown).
    alerts->shown.back()->clickButtonAtIndex(alerts->shown.back()->cancelButtonIndex());
    (void)FileManager::remove(screen->exportFilePath());
}

/// A playlist export that fills the playlist "spotify:playlist:p1", or fails, or is cancelled.
class FakePlaylistExport : public VQCHistorySessionExportOperation {
public:
    using VQCHistorySessionExportOperation::VQCHistorySessionExportOperation;
    // Set by the factory before the operation is handed over, because the run reads it once, when
    // it begins.
    bool fails = false;
    void exportSession() override
    {
        // The error is set before the run is marked as ended, so that whoever is told of the end
        // already finds it.
        if (fails) setError(Error("playlists", 1, "The playlist could not be made"));
        setExecuting(false);
    }
    // A failed run has no playlist, so the answer is empty and there is nothing that could be
    // stored with the set.
    std::string playlistURI() const override { return fails ? std::string() : "spotify:playlist:p1"; }
};

// Four exports of one set: the first makes a playlist, the second adds to it, the third fails and
// the fourth is cancelled. The set's stored last index is followed through them: 9, then 12, then
// 12 twice more.
TEST_F(HistoryScreensTest, APlaylistExportAppendsOnlyTheTracksPlayedSinceTheLastOne)
{
    // What the screen asked of one export. Without a playlist a new one is to be made, and a last
    // index of -1 means that no track has been exported yet.
    struct Made {
        std::string name;
        std::optional<URL> playlist;
        std::int64_t lastIndex;
    };
    // These locals are caught by reference in the factory below, so a later change of `fail` or
    // `cancel` acts on the next export without installing it again.
    std::vector<Made> made;
    bool fail = false, cancel = false;
    VQTHistorySessionViewController::setPlaylistExport(
        {[] { return true; }, [&](Ref<Object> session, std::string name, std::optional<URL> playlist, std::int64_t lastIndex) {
             made.push_back({name, playlist, lastIndex});
             auto operation = make<FakePlaylistExport>(session);
             operation->fails = fail;
             // Cancelled before the screen gets the operation, so the cancel doesn't depend on how
             // quickly the operation would have run.
             if (cancel) operation->cancel();
             return Ref<VQCHistorySessionExportOperation>(operation);
         }});
    std::vector<Ref<qbtest::FakeTrack>> ten;
    for (int i = 0; i < 10; ++i) ten.push_back(makeFakeTrack("Track " + std::to_string(i), "Ana"));
    const auto set = makeFakeSession("Friday", ten);
    history->list = {Value(set)};
    const Ref<VQTHistorySourceViewController> container = showHistory({1024, 768});
    const Ref<VQTHistorySessionViewController> screen = container->historyViewController()->sessionViewController();
    ASSERT_EQ(screen->session(), set);
    // A function and not a value, so that each wait below reads the attribute again. Before the
    // first export has ended it isn't a number, which is what the first wait looks for.
    const auto stored = [&] { return set->attributeForKey(VQMediaHistorySession::kSpotifyLastTrackIndexKey); };

    // Through the menu: the name prompt, then the first export makes a new playlist of all.
    screen->exportSession();
    const Ref<AlertView> menu = alerts->shown.back();
    // The first button saves the file and the one after it is the streaming service's, hence the +
    // 1.
    menu->clickButtonAtIndex(menu->firstOtherButtonIndex() + 1);
    ASSERT_NE(screen->renamePrompt(), nullptr);
    EXPECT_EQ(screen->renamePrompt()->title(), "Save as Playlist");
    // The prompt is accepted as it opened, so the playlist gets the set's name.
    screen->renamePrompt()->done();
    // The export ends outside this call, so the main loop has to run until its result is stored.
    // The checks below would otherwise come too early.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return stored().isNumber(); }));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].name, "Friday");
    EXPECT_FALSE(made[0].playlist);
    EXPECT_EQ(made[0].lastIndex, -1);
    EXPECT_EQ(set->attributeForKey(VQMediaHistorySession::kSpotifyURLKey).toString(), "spotify:playlist:p1");
    // Ten tracks have the indexes 0 to 9, and the stored number is the last index and not the
    // count.
    EXPECT_EQ(stored().toDouble(), 9.0);

    // Three tracks later the same playlist gets the tracks after 9, and 12 is stored.
    for (int i = 10; i < 13; ++i) set->appendTrack(makeFakeTrack("Track " + std::to_string(i), "Ana"));
    // Called directly, past the menu and the prompt, since the set already has its playlist.
    screen->exportAsPlaylistNamed("Friday");
    // The set now has 13 tracks, so the last index is 12. The wait is for that value itself,
    // because the attribute is already a number from the first export.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return stored().toDouble() == 12.0; }));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1].playlist, std::optional<URL>(URL::fromString("spotify:playlist:p1")));
    // The export is told the index of the last track it already has, so the new ones start at 10.
    EXPECT_EQ(made[1].lastIndex, 9);

    // A failure shows its text and stores nothing; a cancelled run shows and stores nothing.
    set->appendTrack(makeFakeTrack("Track 13", "Ana"));
    fail = true;
    // Counted before the export, so that the failure's alert can be told from the menus shown
    // earlier.
    const std::size_t shown = alerts->shown.size();
    screen->exportAsPlaylistNamed("Friday");
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return alerts->shown.size() > shown; }));
    EXPECT_EQ(alerts->shown.back()->title(), "The playlist could not be made");
    // Track 13 has been played but not exported. Keeping 12 lets a later export still take it.
    EXPECT_EQ(stored().toDouble(), 12.0);
    fail = false;
    cancel = true;
    screen->exportAsPlaylistNamed("Friday");
    // Nothing will show that a cancelled export has ended, so the case waits for the queue itself
    // before it looks.
    VQTHistorySessionViewController::queue()->waitUntilAllOperationsAreFinished();
    // The condition never holds, so the main loop runs for the full 100 milliseconds. An alert or
    // a store that was still on its way would arrive in that time and be seen below.
    qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(stored().toDouble(), 12.0);
    // The one added alert is that of the failure, so the cancelled export has shown none.
    EXPECT_EQ(alerts->shown.size(), shown + 1);

    // Names: blank gives "Unnamed Playlist", 300 characters give the first 255.
    EXPECT_EQ(VQTHistorySessionViewController::playlistNameForName("  \n "), "Unnamed Playlist");
    EXPECT_EQ(VQTHistorySessionViewController::playlistNameForName(std::string(300, 'x')), std::string(255, 'x'));
    // After 254 letters there is room for one more, and the last character takes four bytes in
    // UTF-8. It is left out whole and not cut in the middle, which would leave broken text.
    EXPECT_EQ(VQTHistorySessionViewController::playlistNameForName(std::string(254, 'x') + "\xF0\x9F\x8E\xB5"), std::string(254, 'x'));
}

// The rows are changed through the screen, while the checks look at what the fake queue was asked
// to do: its removals, moves and clears. The rows must then follow the queue.
TEST_F(HistoryScreensTest, DeletingAQueueRowGoesThroughTheQueueAndTheEmptyQueueShowsItsPlaceholder)
{
    queue->append(makeFakeTrack("Alder", "Ana"));
    queue->append(makeFakeTrack("Birch", "Bo"));
    const Ref<VQTHistorySourceViewController> container = showHistory({320, 568});
    // Index 1 is the Queue, because no tab order is stored in this case.
    container->tabController()->setSelectedIndex(1);
    window->layoutIfNeeded();
    const Ref<VQMediaQueueViewController> screen = container->queueViewController();
    ASSERT_TRUE(screen->isViewLoaded());
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_FALSE(screen->isPlaceholderShown());
    // A narrow popover: the theme switch at the right, after Edit.
    EXPECT_EQ(itemTitles(screen->navigationItem()->rightBarButtonItems()), (std::vector<std::string>{"Edit", "Theme"}));

    // A tapped row goes to the host with the queue's own list, grouping -1.
    tap(*screen->tableView(), 1);
    ASSERT_EQ(host.choices.size(), 1u);
    EXPECT_EQ(host.choices[0].index, 1u);
    EXPECT_EQ(host.choices[0].listed, 2u);
    EXPECT_EQ(host.choices[0].groupingType, -1);

    // The same call starts and ends editing. Starting it turns Edit into Done and puts Clear on
    // the left.
    screen->edit();
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItems()[0]->title(), "Done");
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItems()[0]->title(), "Clear");
    window->drawFrame();
    const auto first = dynamicRefCast<VQMediaTrackCell>(screen->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->showsDeleteButton());
    tap(*first->deleteButton());
    EXPECT_EQ(queue->removals, (std::vector<std::size_t>{0}));
    // The row count is read right after the tap, so the row has gone with the queue's entry and
    // not with the next frame.
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 1);
    window->drawFrame();
    // Asked for again after a frame: Birch has moved up to row 0. That is why the second removal
    // is recorded as 0 too and not as 1.
    const auto left = dynamicRefCast<VQMediaTrackCell>(screen->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->detailsView()->title(), "Birch");
    tap(*left->deleteButton());
    EXPECT_EQ(queue->removals, (std::vector<std::size_t>{0, 0}));
    // Empty: out of edit mode, the placeholder, no Edit.
    EXPECT_FALSE(screen->isEditing());
    EXPECT_TRUE(screen->isPlaceholderShown());
    EXPECT_EQ(itemTitles(screen->navigationItem()->rightBarButtonItems()), (std::vector<std::string>{"Theme"}));

    // A drag's move goes to the queue, whose own notice is not applied twice.
    queue->append(makeFakeTrack("Cedar", "Cy"));
    // The queue is filled again behind the screen's back, and the placeholder must go by the
    // queue's notice alone.
    queue->append(makeFakeTrack("Dune", "Di"));
    EXPECT_FALSE(screen->isPlaceholderShown());
    screen->moveRow(0, 1);
    EXPECT_EQ(queue->moves, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}}));
    // Cedar, Dune becomes Dune, Cedar. Had the notice been applied on top of the screen's own
    // move, the two orders would no longer agree.
    EXPECT_EQ(dynamic_cast<KWTrack*>(queue->list[0].asObject())->name(), "Dune");
    screen->clear();
    EXPECT_EQ(queue->clears, 1);
    EXPECT_TRUE(screen->isPlaceholderShown());
}

// Does by touch what the case before did by a call, and checks that one drag makes one move in the
// queue, however many steps the finger takes.
TEST_F(HistoryScreensTest, AQueueRowDraggedByItsGripMovesOnceInTheQueueAndTheRowsShowTheNewOrder)
{
    for (const char* title : {"Alder", "Birch", "Cedar", "Dune"}) queue->append(makeFakeTrack(title, "Ana"));
    const Ref<VQTHistorySourceViewController> container = showHistory({320, 568});
    container->tabController()->setSelectedIndex(1);
    window->layoutIfNeeded();
    const Ref<VQMediaQueueViewController> screen = container->queueViewController();
    ASSERT_TRUE(screen->isViewLoaded());
    auto& table = screen->editableTableView();
    // Out of edit mode no row has a grip.
    window->drawFrame();
    EXPECT_FALSE(table.reorderControlForRow({0, 0}));

    screen->edit();
    window->drawFrame();
    for (std::int64_t row = 0; row < 4; ++row) EXPECT_TRUE(table.reorderControlForRow({0, row})) << row;
    // Gives an empty text for a row without a cell, so a missing row shows up as a difference in
    // the list compared below and doesn't stop the case.
    const auto titleAt = [&](std::int64_t row) {
        const auto cell = dynamicRefCast<VQMediaTrackCell>(table.cellForRowAtIndexPath({0, row}));
        return cell ? cell->detailsView()->title().value_or("") : std::string();
    };
    // Row 0 dragged by its grip two rows down, through the window.
    const Ref<View> grip = table.reorderControlForRow({0, 0});
    // Taken before the drag begins, because the grip moves along with its row. The later points
    // are measured from this start.
    const Rect from = grip->convertRectToView(grip->bounds(), window.get());
    const Point start{from.midX(), from.midY()};
    window->injectTouch(0, TouchPhase::began, start, time += 0.05);
    // The finger goes down two row heights in eight steps, a quarter of a row each, so the drag
    // passes over row 1 on its way as a real one does. It is lifted where the eighth step ended.
    for (int step = 1; step <= 8; ++step)
        window->injectTouch(0, TouchPhase::moved, {start.x, start.y + step * 2.0 * VQMediaTrackContainerViewController::kRowHeight / 8.0}, time += 0.05);
    window->injectTouch(0, TouchPhase::ended, {start.x, start.y + 2.0 * VQMediaTrackContainerViewController::kRowHeight}, time += 0.05);
    // The second number is the row's place after the move: Alder is taken from 0 and ends at 2,
    // behind Birch and Cedar. One entry shows that the rows passed on the way weren't reported.
    EXPECT_EQ(queue->moves, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 2}}));
    window->drawFrame();
    std::vector<std::string> shown;
    for (std::int64_t row = 0; row < 4; ++row) shown.push_back(titleAt(row));
    EXPECT_EQ(shown, (std::vector<std::string>{"Birch", "Cedar", "Alder", "Dune"}));
    // The drag began and ended on rows, and yet it must not count as a tap that chooses a track.
    EXPECT_TRUE(host.choices.empty());
    // While a move is under way the screen passes over the queue's notices. If this stayed set,
    // later changes to the queue wouldn't reach the rows.
    EXPECT_FALSE(screen->ignoreDataSourceUpdates());
    qbtest::keepForInspection(*window->snapshot(), "queue-editing-after-drag.png");

    // Done: the grips go and a tap chooses a row again.
    screen->edit();
    window->drawFrame();
    EXPECT_FALSE(table.reorderControlForRow({0, 0}));
    // Row 2 now holds Alder, so the index handed to the host is its new place.
    tap(table, 2);
    ASSERT_EQ(host.choices.size(), 1u);
    EXPECT_EQ(host.choices[0].index, 2u);
}

// Three parts that share one list of sets: the bar's buttons by mode and width, the animation of a
// new set, and the saved row.
TEST_F(HistoryScreensTest, TheSessionsListsBarFollowsModeAndWidthNewSetsAnimateInAndTheOpenedRowIsSaved)
{
    history->list = {Value(makeFakeSession("Current Session")), Value(makeFakeSession("Friday", {makeFakeTrack("Alder", "Ana")})),
                     Value(makeFakeSession("Thursday"))};
    const auto titles = itemTitles;
    struct Case {
        const char* name;
        Size window;
        std::int32_t displayMode;
        std::vector<std::string> left, right;
    };
    // A wide list has its layout buttons on the right and the theme on the left. A narrow one has
    // no layout buttons and moves the theme next to Edit. Cancel comes with full screen, and a
    // narrow library in full screen offers no way back to the popover size.
    for (const Case& c : {Case{"WidePopover", {1024, 768}, 0, {"Full Screen", "Theme"}, {"Edit", "Collection layout", "List layout"}},
                          Case{"NarrowPopover", {320, 568}, 0, {"Full Screen"}, {"Edit", "Theme"}},
                          Case{"WideFullScreen", {1024, 768}, 1, {"Cancel", "Exit Full Screen", "Theme"}, {"Edit", "Collection layout", "List layout"}},
                          Case{"NarrowFullScreen", {320, 568}, 1, {"Cancel"}, {"Edit", "Theme"}}}) {
        library = make<VQPellucorViewController>(std::vector<std::int32_t>{4});
        library->setHistoryDataSource(history);
        library->setQueueDataSource(queue);
        const Ref<VQTHistoryViewController> list = showHistory(c.window)->historyViewController();
        library->setDisplayMode(c.displayMode);
        // The display mode is set after the list is shown, so the bar is rebuilt before its
        // buttons are read.
        list->updateNavigationButtons();
        EXPECT_EQ(titles(list->navigationItem()->leftBarButtonItems()), c.left) << c.name;
        EXPECT_EQ(titles(list->navigationItem()->rightBarButtonItems()), c.right) << c.name;
        // Cancel, display mode and theme travel up to the library; Edit is the list's own.
        for (const Ref<BarButtonItem>& item : list->navigationItem()->leftBarButtonItems()) EXPECT_EQ(item->target(), nullptr) << c.name;
        list->edit();
        // Editing takes the left side away altogether and leaves Done as the one button on the
        // right. The second call of `edit` ends it, so the next case starts from a plain list.
        EXPECT_TRUE(list->navigationItem()->leftBarButtonItems().empty()) << c.name;
        EXPECT_EQ(titles(list->navigationItem()->rightBarButtonItems()), (std::vector<std::string>{"Done"})) << c.name;
        list->edit();
    }
    library->setDisplayMode(0);

    // A new set slides in at the top with its animation; a reload animates nothing.
    const Ref<VQTHistoryViewController> list = showHistory({320, 568})->historyViewController();
    // The list is drawn with its three rows first, so that the new set arrives in a list already
    // in sight.
    window->drawFrame();
    history->insertSession(makeFakeSession("Saturday"), 0);
    ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 4);
    const auto top = list->tableView()->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->textLabel()->text(), "Saturday");
    EXPECT_TRUE(top->layer()->hasAnimations());
    // Taken out again, so that Friday is back at row 1 for the part about the saved row.
    history->removeObjectFromSessionsAtIndex(0);
    ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 3);

    // The opened row is saved; restored, it opens again, and a row gone falls back to the first.
    list->showSessionAtRow(1, false);
    StateArchive saved;
    ASSERT_TRUE(list->saveState(saved));
    // The archive holds the row's number under this key, the same key the stale archive below is
    // made with.
    EXPECT_EQ(saved.decodeInt64("selectedPath"), 1);
    const Ref<VQTHistoryViewController> again = showHistory({1024, 768})->historyViewController();
    again->restoreState(saved);
    ASSERT_TRUE(again->lastSelectedIndexPath());
    EXPECT_EQ(again->lastSelectedIndexPath()->row, 1);
    EXPECT_EQ(again->sessionViewController()->session().get(), history->list[1].asObject());
    StateArchive stale;
    // Row 7 lies beyond the three sets, but row 1 is already selected here and the restore leaves
    // it. Falling back to the first set needs a library that has nothing selected yet; the case
    // about the kept set shows that.
    stale.encodeInt64("selectedPath", 7);
    again->restoreState(stale);
    EXPECT_EQ(again->sessionViewController()->session().get(), history->list[1].asObject()) << "a selected row stays";
}

// Puts the table's header and the grid's side by side without their screens and compares them
// button by button, so that a set looks the same in both layouts.
TEST_F(HistoryScreensTest, TheGridsSessionHeaderLaysOutAsTheTablesAndBothExportWithTheSharePicture)
{
    struct Case {
        const char* name;
        Size window;
        double width;
        bool fullScreen;
    };
    // The spacing follows the header's own width and not the window's: 300 points in a window of
    // 1024 still count as narrow, as the middle case shows.
    for (const Case& c : {Case{"Phone", {320, 568}, 320, false}, Case{"NarrowInWideWindow", {1024, 768}, 300, false},
                          Case{"Wide", {1024, 768}, 700, true}}) {
        window = make<Window>(Rect{0, 0, c.window.width, c.window.height});
        auto table = make<VQTHistorySessionTableHeaderView>(Rect{0, 0, c.width, 58});
        auto grid = make<VQTHistorySessionCollectionHeaderView>(Rect{0, 60, c.width, 58});
        window->addSubview(table);
        window->addSubview(grid);
        // Both labels get the same text before the layout, because a label's width depends on it
        // and the frames are compared exactly.
        for (const Ref<Label>& count : {table->itemCountLabel(), grid->itemCountLabel()}) count->setText("12 Songs");
        table->layoutSubviews();
        grid->layoutSubviews();
        EXPECT_EQ(grid->isFullScreen(), c.fullScreen) << c.name;
        EXPECT_EQ(grid->spacing(), c.fullScreen ? 20.0 : 10.0) << c.name;
        // The same places in both; the gaps as the width asks, the free room between Rename and More.
        EXPECT_EQ(grid->itemCountLabel()->frame(), table->itemCountLabel()->frame()) << c.name;
        EXPECT_EQ(grid->renameSessionButton()->frame(), table->renameSessionButton()->frame()) << c.name;
        EXPECT_EQ(grid->moreButton()->frame(), table->moreButton()->frame()) << c.name;
        EXPECT_EQ(grid->exportButton()->frame(), table->exportButton()->frame()) << c.name;
        EXPECT_EQ(grid->itemCountLabel()->frame().x, 8.0) << c.name;
        EXPECT_LE(grid->renameSessionButton()->frame().maxX() + 5.0, grid->moreButton()->frame().x) << c.name;
        EXPECT_EQ(grid->moreButton()->frame().maxX() + grid->spacing(), grid->exportButton()->frame().x) << c.name;
        // The right margin is 10 points in a narrow header and 35 in a wide one. At 700 points
        // Export ends at 665 and More ends 20 before Export begins; at 320 Export ends at 310 with
        // a gap of 10.
        EXPECT_EQ(grid->exportButton()->frame().maxX(), c.width - (c.fullScreen ? 35.0 : 10.0)) << c.name;
        // The button shows a picture and has no title, so its name for assistive use has to be
        // given separately.
        for (const Ref<Button>& share : {table->exportButton(), grid->exportButton()}) {
            EXPECT_NE(share->imageForState(ControlState::normal), nullptr) << c.name;
            EXPECT_FALSE(share->titleForState(ControlState::normal).has_value()) << c.name;
            EXPECT_EQ(share->accessibilityLabel(), "Export") << c.name;
        }
    }
    // The window of the last pass is still held here, so the kept picture shows the wide pair. The
    // grey behind them lets their edges be seen.
    window->setBackgroundColor(Color::white(0.9));
    window->drawFrame();
    qbtest::keepForInspection(*window->snapshot(), "history-session-headers.png");
}

/// The bar item of the sessions list that speaks `label`, or none.
Ref<Button> barButton(VQTHistoryViewController& list, const std::string& label)
{
    // The right side is searched before the left. Items without a view of their own, such as Edit,
    // are passed over, so this finds just the buttons with pictures. The cases look a button up
    // again after each change of the bar, as it may then hold another one.
    for (const Ref<BarButtonItem>& item : list.navigationItem()->rightBarButtonItems())
        if (item->customView() && item->customView()->accessibilityLabel() == label) return dynamicRefCast<Button>(item->customView());
    for (const Ref<BarButtonItem>& item : list.navigationItem()->leftBarButtonItems())
        if (item->customView() && item->customView()->accessibilityLabel() == label) return dynamicRefCast<Button>(item->customView());
    return nullptr;
}

using qbtest::pictureIsIn;

// Goes from the grid to the rows and back by the buttons in the list's bar. It then shows an empty
// set in the grid, and last a narrow library that must ignore the stored grid.
TEST_F(HistoryScreensTest, AWideSetShowsAsAGridWhoseTilesLoadAndTheLayoutButtonsSwitchToRowsAndBack)
{
    const auto friday = makeFakeSession("Friday", {makeFakeTrack("Alder", "Ana"), makeFakeTrack("Birch", "Bo"), makeFakeTrack("Cedar", "Cy")});
    history->list = {Value(makeFakeSession("Current Session")), Value(friday)};
    const Ref<VQTHistoryViewController> list = showHistory({1024, 768})->historyViewController();
    list->showSessionAtRow(1, false);
    const Ref<VQTHistorySessionViewController> screen = list->sessionViewController();
    ASSERT_EQ(screen->contentLayout(), VQTHistorySessionViewController::kLayoutGrid);
    EXPECT_EQ(screen->collectionView()->superview(), screen->view());
    // Only the layout in use is in the screen's view. The other one is taken out and not just
    // hidden, so it takes no touches.
    EXPECT_EQ(screen->tableView()->superview(), nullptr);
    const Ref<VQTHistorySessionCollectionHeaderView> header = gridHeader(*screen);
    ASSERT_NE(header, nullptr);
    EXPECT_FALSE(header->isHidden());
    EXPECT_EQ(header->frame().height, 58.0);
    EXPECT_EQ(header->itemCountLabel()->text(), "3 Songs");
    ASSERT_EQ(screen->collectionView()->numberOfItemsInSection(0), 3);
    const auto birch = dynamicRefCast<VQTTrackCollectionViewCell>(screen->collectionView()->cellForItemAtIndexPath({0, 1}));
    ASSERT_NE(birch, nullptr);
    EXPECT_EQ(birch->detailsView()->title(), "Birch");
    EXPECT_EQ(birch->detailsView()->artist(), "Bo");
    qbtest::keepForInspection(*window->snapshot(), "history-session-grid.png");

    // A tapped tile goes to the host with its index and the whole set, grouping -1.
    tap(*birch->imageView());
    ASSERT_EQ(host.choices.size(), 1u);
    EXPECT_EQ(host.choices[0].index, 1u);
    EXPECT_EQ(host.choices[0].listed, 3u);
    EXPECT_EQ(host.choices[0].groupingType, -1);

    // The grid's columns sit centred with equal gaps; a grid narrower than a tile keeps one column.
    struct Inset {
        double width, side;
    };
    for (const Inset& c : {Inset{768, 23}, Inset{480, 10}, Inset{723, 12}, Inset{200, 0}}) {
        const EdgeInsets inset = VQTHistorySessionViewController::sectionInsetForWidth(c.width);
        EXPECT_EQ(inset.top, 5.0) << c.width;
        EXPECT_EQ(inset.left, c.side) << c.width;
        EXPECT_EQ(inset.right, c.side) << c.width;
    }

    // The list's layout buttons: the grid's in the tint, the list's quiet; the list's button
    // shows the rows with their header, and the bar turns the tints round.
    window->drawFrame();
    const Ref<Button> toRows = barButton(*list, "List layout");
    const Ref<Button> toGrid = barButton(*list, "Collection layout");
    ASSERT_NE(toRows, nullptr);
    ASSERT_NE(toGrid, nullptr);
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    // The tags are the layouts' numbers: the rows' button has 0, and 0 is what its tap stores in
    // the settings below.
    EXPECT_EQ(toGrid->tag(), 1);
    EXPECT_EQ(toRows->tag(), 0);
    EXPECT_TRUE(pictureIsIn(*toGrid, *theme->blueTintColor()));
    EXPECT_TRUE(pictureIsIn(*toRows, *theme->inactiveTintColor()));
    tap(*toRows);
    EXPECT_EQ(screen->contentLayout(), VQTHistorySessionViewController::kLayoutTable);
    EXPECT_EQ(Defaults::standard().integerForKey(VQTHistorySessionViewController::kContentLayoutKey), 0);
    // The two views have changed places. The rows bring their own header, which must show the same
    // count as the grid's did.
    EXPECT_EQ(screen->tableView()->superview(), screen->view());
    EXPECT_EQ(screen->collectionView()->superview(), nullptr);
    EXPECT_EQ(screen->tableView()->tableHeaderView(), screen->historySessionTableHeaderView());
    EXPECT_EQ(screen->historySessionTableHeaderView()->itemCountLabel()->text(), "3 Songs");
    // Both buttons are looked up again, since the tints belong to the bar as it is after the
    // switch.
    EXPECT_TRUE(pictureIsIn(*barButton(*list, "List layout"), *theme->blueTintColor()));
    EXPECT_TRUE(pictureIsIn(*barButton(*list, "Collection layout"), *theme->inactiveTintColor()));
    window->drawFrame();
    tap(*barButton(*list, "Collection layout"));
    EXPECT_EQ(screen->contentLayout(), VQTHistorySessionViewController::kLayoutGrid);
    EXPECT_EQ(screen->collectionView()->superview(), screen->view());

    // An empty set: the grid's header hidden at height 0, the placeholder over the grid.
    list->showSessionAtRow(0, false);
    EXPECT_EQ(screen->collectionView()->numberOfItemsInSection(0), 0);
    // The header's space is given up by its size, so an empty grid has no blank strip above the
    // placeholder.
    EXPECT_EQ(screen->referenceSizeForHeaderInSection(*screen->collectionView(), 0), (Size{0, 0}));
    EXPECT_TRUE(screen->isPlaceholderShown());

    // Narrow, the set shows as rows whatever the stored layout, and the bar has no layout buttons.
    library = make<VQPellucorViewController>(std::vector<std::int32_t>{4});
    library->setHistoryDataSource(history);
    library->setQueueDataSource(queue);
    const Ref<VQTHistoryViewController> narrow = showHistory({320, 568})->historyViewController();
    narrow->showSessionAtRow(1, false);
    window->layoutIfNeeded();
    // The grid was the last layout chosen, so the rows here come from the width and not from the
    // settings.
    EXPECT_EQ(narrow->sessionViewController()->contentLayout(), VQTHistorySessionViewController::kLayoutTable);
    EXPECT_EQ(barButton(*narrow, "List layout"), nullptr);
}

// Both settings are stored before the library is made. The two buttons are then used, and last the
// settings are turned off to see the buttons go.
TEST_F(HistoryScreensTest, TheSourceSwitchAndThePreviewModeButtonShowWhenTheirSettingsAskAndDoTheirWork)
{
    history->list = {Value(makeFakeSession("Friday", {makeFakeTrack("Alder", "Ana")}))};
    Defaults::standard().setBoolForKey(true, VQPellucorViewController::kMultipleSourcesEnabledKey);
    Defaults::standard().setBoolForKey(true, VQPellucorViewController::kPreCueingEnabledKey);
    const auto player = make<qbtest::RecordingPreviewPlayer>();
    // The player is shared by the whole program, so it has to be taken back when the case ends.
    // The small struct below does that in its destructor, also after a failed ASSERT.
    VQMediaAudioPlayer::setSharedPlayer(player);
    struct Unshare {
        ~Unshare() { VQMediaAudioPlayer::setSharedPlayer(nullptr); }
    } unshare;
    // Two sources, because a switch between sources needs somewhere to go. 4 is still the one
    // shown.
    library = make<VQPellucorViewController>(std::vector<std::int32_t>{1, 4});
    library->setHistoryDataSource(history);
    library->setQueueDataSource(queue);
    const Ref<VQTHistoryViewController> list = showHistory({1024, 768})->historyViewController();
    library->setDisplayMode(1);
    list->updateNavigationButtons();
    window->drawFrame();

    // Two sources: the switch opens the chooser over its button.
    const Ref<Button> source = barButton(*list, "Choose Library");
    ASSERT_NE(source, nullptr);
    // The History's picture in the tint, not a text mark.
    EXPECT_TRUE(source->normalTitle().empty());
    EXPECT_TRUE(pictureIsIn(*source, *VQPellucorThemeManager::sharedManager().theme()->blueTintColor()));
    tap(*source);
    ASSERT_NE(list->sourceSwitcher()->popover(), nullptr);
    EXPECT_TRUE(list->sourceSwitcher()->popover()->isPopoverVisible());
    // Closed before the next part: an open popover would take the following tap to close itself,
    // and the preview button wouldn't get it.
    list->sourceSwitcher()->popover()->dismiss(false);

    // Full screen and pre-cueing: the preview-mode button turns the mode on, then off, which
    // unloads the preview; the button shows the mode.
    const Ref<Button> mode = barButton(*list, "Preview mode");
    ASSERT_NE(mode, nullptr);
    // One pixel of the button's picture is kept and compared after the tap. The name is the same
    // in both states, so the picture is what tells them apart.
    const std::uint32_t offMiddle = mode->imageForState(ControlState::normal)->pixelAt(11, 4);
    tap(*mode);
    EXPECT_TRUE(Defaults::standard().boolForKey(VQPellucorViewController::kPreviewModeEnabledKey));
    const Ref<Button> on = barButton(*list, "Preview mode");
    ASSERT_NE(on, nullptr);
    EXPECT_NE(on->imageForState(ControlState::normal)->pixelAt(11, 4), offMiddle);  // the filled picture
    // Something has to be loaded while the mode is on, or the check for an empty player after
    // turning it off would show nothing.
    player->loadItem(make<VQMediaAudioPlayerItem>(history->list[0], URL::fileURL("/m/a.mp3"), 200.0, false));
    window->drawFrame();
    tap(*on);
    EXPECT_FALSE(Defaults::standard().boolForKey(VQPellucorViewController::kPreviewModeEnabledKey));
    EXPECT_EQ(player->currentItem(), nullptr);

    // One source, or the settings off: neither button.
    Defaults::standard().setBoolForKey(false, VQPellucorViewController::kPreCueingEnabledKey);
    // The library still has its two sources, so it is the setting that takes the switch away. The
    // bar is rebuilt by hand afterwards, because a changed setting is read when the buttons are
    // made.
    Defaults::standard().setBoolForKey(false, VQPellucorViewController::kMultipleSourcesEnabledKey);
    list->updateNavigationButtons();
    EXPECT_EQ(barButton(*list, "Choose Library"), nullptr);
    EXPECT_EQ(barButton(*list, "Preview mode"), nullptr);
}

// Sends the commands of an outside controller to the library, which passes them to the screen in
// charge: the open set's tracks or the list of sets. Back and Select hand the control from one to
// the other.
TEST_F(HistoryScreensTest, AControllerWalksTheSetsOpensOneThenWalksItsTracksAndLoadsOne)
{
    // Saturday has one track and Friday two, so the end of a set is reached after one step in the
    // first, while the second has a track to go on to.
    const auto friday = makeFakeSession("Friday", {makeFakeTrack("Alder", "Ana"), makeFakeTrack("Birch", "Bo")});
    history->list = {Value(makeFakeSession("Saturday", {makeFakeTrack("Oak", "Ola")})), Value(friday), Value(makeFakeSession("Thursday"))};
    const Ref<VQTHistoryViewController> list = showHistory({1024, 768})->historyViewController();
    const Ref<VQTHistorySessionViewController> screen = list->sessionViewController();
    window->drawFrame();
    // Beside the list the first set is open: the controller drives its tracks, from the first.
    library->externalControlDown();
    // Nothing was highlighted before, so the first Down lands on row 0 and not on row 1.
    ASSERT_TRUE(screen->externalControlIndexPathForHighlightedRow());
    EXPECT_EQ(screen->externalControlIndexPathForHighlightedRow()->row, 0);
    library->externalControlDown();  // the last track: nothing moves
    EXPECT_EQ(screen->externalControlIndexPathForHighlightedRow()->row, 0);

    // Back hands the controller to the list, on the open set's row.
    library->externalControlBack();
    EXPECT_FALSE(screen->externalControlIndexPathForHighlightedRow());
    // The open set's row is highlighted and not selected: the two marks aren't shown together on
    // the list.
    EXPECT_FALSE(list->tableView()->indexPathForSelectedRow());
    ASSERT_TRUE(list->externalControlIndexPathForHighlightedRow());
    EXPECT_EQ(list->externalControlIndexPathForHighlightedRow()->row, 0);
    struct Step {
        void (VQPellucorViewController::*command)();
        std::int64_t row;
    };
    // From row 0 the steps give 1, 2, 2 and 1. The third Down meets the end of the three sets and
    // stays there; the walk doesn't begin again at the top.
    for (const Step& step : {Step{&VQPellucorViewController::externalControlDown, 1}, Step{&VQPellucorViewController::externalControlDown, 2},
                             Step{&VQPellucorViewController::externalControlDown, 2}, Step{&VQPellucorViewController::externalControlUp, 1}}) {
        (library.get()->*step.command)();
        EXPECT_EQ(list->externalControlIndexPathForHighlightedRow()->row, step.row);
    }
    window->drawFrame();
    EXPECT_TRUE(list->tableView()->cellForRowAtIndexPath({0, 1})->isHighlighted());

    // Select opens Friday with its first track highlighted; Down and Select load the second.
    library->externalControlSelect();
    EXPECT_EQ(screen->session(), friday);
    // Opening by the controller also counts as opening the row, so the saved row follows it just
    // as it follows a tap.
    EXPECT_EQ(list->lastSelectedIndexPath()->row, 1);
    ASSERT_TRUE(screen->externalControlIndexPathForHighlightedRow());
    EXPECT_EQ(screen->externalControlIndexPathForHighlightedRow()->row, 0);
    library->externalControlDown();
    library->externalControlSelect();
    // Select in the set does what a tap on the track does, with the same index, the whole set and
    // the same grouping.
    ASSERT_EQ(host.choices.size(), 1u);
    EXPECT_EQ(host.choices[0].index, 1u);
    EXPECT_EQ(host.choices[0].listed, 2u);
    EXPECT_EQ(host.choices[0].groupingType, -1);
    // Up after the set shrank below the highlight goes on from its new end.
    friday->entries.pop_back();
    // The entries are taken from the fake directly, and just the track added next goes through the
    // fake's own method. One track is left, at row 0.
    friday->entries.pop_back();
    friday->appendTrack(makeFakeTrack("Cedar", "Cy"));
    // Row 5 is far beyond the one track left. Up goes to the last row there is, 0, and not to 4,
    // which has no track.
    screen->setExternalControlIndexPathForHighlightedRow(IndexPath{0, 5});
    library->externalControlUp();
    EXPECT_EQ(screen->externalControlIndexPathForHighlightedRow()->row, 0);

    // Narrow: Select pushes the highlighted set; Back pops it and highlights its row again.
    library = make<VQPellucorViewController>(std::vector<std::int32_t>{4});
    library->setHistoryDataSource(history);
    library->setQueueDataSource(queue);
    const Ref<VQTHistoryViewController> narrow = showHistory({320, 568})->historyViewController();
    window->drawFrame();
    library->externalControlDown();
    library->externalControlDown();
    // The first Down lands on row 0 and the second on row 1, as in the wide list.
    EXPECT_EQ(narrow->externalControlIndexPathForHighlightedRow()->row, 1);
    library->externalControlSelect();
    ASSERT_EQ(narrow->navigationController()->topViewController(), narrow->sessionViewController());
    // The list gives its highlight up when the set is pushed, so the following commands go to the
    // set's tracks.
    EXPECT_FALSE(narrow->externalControlIndexPathForHighlightedRow());
    library->externalControlDown();
    EXPECT_TRUE(narrow->sessionViewController()->externalControlIndexPathForHighlightedRow());
    library->externalControlBack();
    EXPECT_EQ(narrow->navigationController()->topViewController(), narrow);
    ASSERT_TRUE(narrow->externalControlIndexPathForHighlightedRow());
    EXPECT_EQ(narrow->externalControlIndexPathForHighlightedRow()->row, 1);
}

// A long hold on a tile opens a card with its preview, and lifting the finger closes it. The
// second part starts a preview from the controller, with no touch at all.
TEST_F(HistoryScreensTest, ATileHeldDownShowsItsPeekCardPlayingItsPreviewAndTheControllerPreviewsATile)
{
    const auto player = make<qbtest::RecordingPreviewPlayer>();
    VQMediaAudioPlayer::setSharedPlayer(player);
    struct Unshare {
        ~Unshare() { VQMediaAudioPlayer::setSharedPlayer(nullptr); }
    } unshare;
    const auto friday = makeFakeSession("Friday", {makeFakeTrack("Alder", "Ana", "/m/a.mp3"), makeFakeTrack("Birch", "Bo", "/m/b.mp3")});
    history->list = {Value(friday)};
    const Ref<VQTHistoryViewController> list = showHistory({1024, 768})->historyViewController();
    const Ref<VQTHistorySessionViewController> screen = list->sessionViewController();
    ASSERT_EQ(screen->contentLayout(), VQTHistorySessionViewController::kLayoutGrid);
    window->drawFrame();
    const Ref<CollectionViewCell> birch = screen->collectionView()->cellForItemAtIndexPath({0, 1});
    ASSERT_NE(birch, nullptr);
    const Rect box = birch->convertRectToView(birch->bounds(), window.get());
    // A point 60 points below the tile's top, in its middle from side to side. The same point is
    // used to lift the finger, so the hold involves no movement.
    const Point at{box.midX(), box.y + 60.0};
    window->injectTouch(1, TouchPhase::began, at, time += 0.05);
    // The hold is recognised by time, so the main loop has to run while the finger stays down. The
    // wait ends as soon as the card is there; 60 seconds is the limit for a slow machine and not a
    // delay.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return screen->gridPeekPresenter()->card() != nullptr; }, std::chrono::milliseconds(60000)));
    const Ref<VQT3DTouchPreviewPlayerViewController> card = screen->gridPeekPresenter()->card();
    EXPECT_EQ(card->audioPlayerItem()->audioFileURL().lastPathComponent(), "b.mp3");
    // The player must have the very item the card shows, and the item names the set's screen as
    // its source.
    EXPECT_EQ(player->currentItem(), card->audioPlayerItem());
    EXPECT_EQ(card->audioPlayerItem()->source().get(), screen.get());
    EXPECT_TRUE(card->view()->window());
    window->injectTouch(1, TouchPhase::ended, at, time += 0.05);
    EXPECT_EQ(screen->gridPeekPresenter()->card(), nullptr);
    // Lifting the finger after a hold isn't a tap: the track must not go to the host as well.
    EXPECT_TRUE(host.choices.empty());

    // The controller's preview of the highlighted tile opens the bar over it.
    library->externalControlDown();
    // The second Down moves from the first tile to the second, so it is Birch and its file that
    // are previewed.
    library->externalControlDown();
    library->externalControlTogglePreview();
    ASSERT_NE(screen->previewPlayerViewController(), nullptr);
    EXPECT_EQ(player->currentItem()->audioFileURL().lastPathComponent(), "b.mp3");
}

// One library saves its state and three new ones read it back: wide, narrow, and wide with the
// kept row gone.
TEST_F(HistoryScreensTest, TheOpenedSetIsKeptWithTheHistorysStateAndOpensAgainInANewLibrary)
{
    history->list = {Value(makeFakeSession("Current Session")), Value(makeFakeSession("Friday", {makeFakeTrack("Alder", "Ana")})),
                     Value(makeFakeSession("Thursday"))};
    {
        const Ref<VQTHistorySourceViewController> container = showHistory({1024, 768});
        // Row 1 is opened and not row 0, since the first set opens by itself in the wide layout
        // and would prove nothing.
        container->historyViewController()->showSessionAtRow(1, false);
        container->initiateSaveState();   // as when the library goes or the program resigns
    }
    struct Case {
        const char* name;
        Size window;
    };
    for (const Case& c : {Case{"Wide", {1024, 768}}, Case{"Narrow", {320, 568}}}) {
        // A new library has no selection of its own, so a selected row can come from the stored
        // state alone.
        library = make<VQPellucorViewController>(std::vector<std::int32_t>{4});
        library->setHistoryDataSource(history);
        library->setQueueDataSource(queue);
        const Ref<VQTHistoryViewController> list = showHistory(c.window)->historyViewController();
        ASSERT_TRUE(list->lastSelectedIndexPath()) << c.name;
        EXPECT_EQ(list->lastSelectedIndexPath()->row, 1) << c.name;
        // Wide here is more than 640 points. In one pane the kept row is remembered, but its set
        // isn't pushed over the list.
        ASSERT_EQ(list->isTwoPane(), c.window.width > 640) << c.name;
        if (list->isTwoPane()) EXPECT_EQ(list->sessionViewController()->session().get(), history->list[1].asObject()) << c.name;
        else EXPECT_EQ(list->navigationController()->topViewController(), list) << "narrow, the list shows; the set waits to be opened";
    }

    // A kept row that no longer exists falls back to the first set.
    history->list.resize(1);
    library = make<VQPellucorViewController>(std::vector<std::int32_t>{4});
    library->setHistoryDataSource(history);
    library->setQueueDataSource(queue);
    const Ref<VQTHistoryViewController> list = showHistory({1024, 768})->historyViewController();
    // The stored row is still 1, but with a single set row 0 is the only one left to open.
    EXPECT_EQ(list->lastSelectedIndexPath()->row, 0);
    EXPECT_EQ(list->sessionViewController()->session().get(), history->list[0].asObject());
}

}  // namespace historyscreenstests

namespace historyscreenstests {

/// A track standing for a library song, so that the whole-set actions have something to pass on.
Ref<qbtest::FakeTrack> makeSongTrack(std::string title)
{
    Ref<qbtest::FakeTrack> track = makeFakeTrack(std::move(title), "Ana");
    // The fakes made by the shared helper have no such object, and the actions on a whole set pass
    // on the objects of its tracks. With this object set, a set of two such tracks gives the host
    // a list of two.
    track->media = make<Object>();
    return track;
}

// Turns the window between lying and upright and watches the layout and the set's own bar. Last
// comes a narrow library in a wide window, which must not be taken for a small screen on its side.
TEST_F(HistoryScreensTest, ASetOnASmallScreenOnItsSideShowsTheStoredLayoutWithTheLayoutButtonsInItsOwnBar)
{
    history->list = {Value(makeFakeSession("Friday", {makeFakeTrack("Alder", "Ana"), makeFakeTrack("Birch", "Bo")}))};
    // The grid is stored beforehand, so that showing it here depends on the settings and showing
    // rows later depends on the shape.
    Defaults::standard().setIntegerForKey(VQTHistorySessionViewController::kLayoutGrid, VQTHistorySessionViewController::kContentLayoutKey);
    // A compact width lying wider than tall: the set is pushed over the list.
    const Ref<VQTHistoryViewController> list = showHistory({568, 320})->historyViewController();
    ASSERT_FALSE(list->isTwoPane());
    list->showSessionAtRow(0, false);
    const Ref<VQTHistorySessionViewController> screen = list->sessionViewController();
    ASSERT_EQ(list->navigationController()->topViewController(), screen);
    window->layoutIfNeeded();
    ASSERT_TRUE(screen->isCompactLandscape());
    EXPECT_EQ(screen->contentLayout(), VQTHistorySessionViewController::kLayoutGrid);
    // In two panes these buttons are in the list's bar. Here the set covers the list, so its own
    // bar has to offer them.
    EXPECT_EQ(itemTitles(screen->navigationItem()->rightBarButtonItems()), (std::vector<std::string>{"Collection layout", "List layout"}));
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    // Searches the bar of the set's screen and not the list's, so `barButton` can't be used. It
    // looks through the bar anew at each call, which matters once the tints have changed.
    const auto button = [&](const std::string& label) {
        for (const Ref<BarButtonItem>& item : screen->navigationItem()->rightBarButtonItems())
            if (item->customView() && item->customView()->accessibilityLabel() == label) return dynamicRefCast<Button>(item->customView());
        return Ref<Button>();
    };
    ASSERT_NE(button("List layout"), nullptr);
    EXPECT_TRUE(pictureIsIn(*button("Collection layout"), *theme->blueTintColor())) << "the shown layout's button in the tint";
    EXPECT_TRUE(pictureIsIn(*button("List layout"), *theme->inactiveTintColor()));

    // The other button switches the layout at once, and the tints follow.
    window->drawFrame();
    tap(*button("List layout"));
    EXPECT_EQ(screen->contentLayout(), VQTHistorySessionViewController::kLayoutTable);
    EXPECT_EQ(Defaults::standard().integerForKey(VQTHistorySessionViewController::kContentLayoutKey), VQTHistorySessionViewController::kLayoutTable);
    EXPECT_TRUE(pictureIsIn(*button("List layout"), *theme->blueTintColor()));
    EXPECT_TRUE(pictureIsIn(*button("Collection layout"), *theme->inactiveTintColor()));
    tap(*button("Collection layout"));
    ASSERT_EQ(screen->contentLayout(), VQTHistorySessionViewController::kLayoutGrid);

    // The window stood upright: rows only, and no layout buttons.
    window->setFrame({0, 0, 320, 568});
    // The library's view is given its size along with the window, and the layout pass that follows
    // lets the screens see the new shape.
    library->view()->setFrame({0, 0, 320, 568});
    window->layoutIfNeeded();
    EXPECT_FALSE(screen->isCompactLandscape());
    EXPECT_EQ(screen->contentLayout(), VQTHistorySessionViewController::kLayoutTable);
    EXPECT_TRUE(screen->navigationItem()->rightBarButtonItems().empty());
    // On its side again: the stored grid comes back with the buttons.
    window->setFrame({0, 0, 568, 320});
    library->view()->setFrame({0, 0, 568, 320});
    window->layoutIfNeeded();
    // The grid returns without being chosen again, so the upright rows were shown without writing
    // them to the settings.
    EXPECT_EQ(screen->contentLayout(), VQTHistorySessionViewController::kLayoutGrid);
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItems().size(), 2u);

    // A library kept compact inside a wide window (as its popover is, 320 points of a wide
    // window) is no small screen on its side: rows, and no layout buttons.
    library = make<VQPellucorViewController>(std::vector<std::int32_t>{4});
    library->setHistoryDataSource(history);
    library->setQueueDataSource(queue);
    const Ref<VQTHistoryViewController> kept = showHistory({1024, 768})->historyViewController();
    // Only the library's view is made narrow; the window stays 1024 by 768. The width class
    // becomes compact, but the view is taller than wide, so the window's lying shape must not
    // count.
    library->view()->setFrame({0, 0, 320, 568});
    window->layoutIfNeeded();
    ASSERT_EQ(kept->horizontalSizeClass(), UserInterfaceSizeClass::compact);
    ASSERT_FALSE(kept->isTwoPane());
    kept->showSessionAtRow(0, false);
    window->layoutIfNeeded();
    EXPECT_FALSE(kept->sessionViewController()->isCompactLandscape());
    EXPECT_EQ(kept->sessionViewController()->contentLayout(), VQTHistorySessionViewController::kLayoutTable);
    EXPECT_TRUE(kept->sessionViewController()->navigationItem()->rightBarButtonItems().empty());
}

// Runs the same actions in four libraries and checks which way they are offered, then that
// choosing the first one does the same either way.
TEST_F(HistoryScreensTest, TheMoreActionsAreASheetWithCancelInAPopoverLibraryOrANarrowWidthElseAPopoverAtTheMoreButton)
{
    // Tracks with a library object are needed, or there would be nothing for the host to analyse.
    history->list = {Value(makeFakeSession("Friday", {makeSongTrack("Alder"), makeSongTrack("Birch")}))};
    const std::vector<std::string> actions{"Analyze Songs", "Add all to Queue", "Remove all from Queue"};
    struct Case {
        const char* name;
        Size window;
        std::int32_t displayMode;
        bool popover;
    };
    // The popover needs both a wide window and full screen. Each of the first three cases lacks at
    // least one of them and gets the sheet.
    for (const Case& c : {Case{"WidePopoverLibrary", {1024, 768}, 0, false}, Case{"NarrowFullScreen", {320, 568}, 1, false},
                          Case{"NarrowPopoverLibrary", {320, 568}, 0, false}, Case{"WideFullScreen", {1024, 768}, 1, true}}) {
        SCOPED_TRACE(c.name);
        library = make<VQPellucorViewController>(std::vector<std::int32_t>{4});
        library->setHistoryDataSource(history);
        library->setQueueDataSource(queue);
        // The library is new in each pass, so the host has to be connected again, or its records
        // would stay empty.
        library->setDelegate(&host);
        const Ref<VQTHistoryViewController> list = showHistory(c.window)->historyViewController();
        library->setDisplayMode(c.displayMode);
        list->showSessionAtRow(0, false);
        const Ref<VQTHistorySessionViewController> screen = list->sessionViewController();
        window->layoutIfNeeded();
        window->drawFrame();
        // Both records are cleared just before the actions are shown, so the checks below count
        // this pass alone.
        alerts->shown.clear();
        host.analysed.clear();
        screen->showMoreActions();
        if (!c.popover) {
            ASSERT_EQ(alerts->shown.size(), 1u);
            EXPECT_EQ(alerts->shown[0], screen->moreActionSheet());
            EXPECT_EQ(screen->moreActionSheet()->cancelButtonTitle(), "Cancel");
            EXPECT_EQ(screen->moreActionSheet()->otherButtonTitles(), actions);
            EXPECT_EQ(screen->moreActionsPopover(), nullptr);
            // The first button that isn't Cancel is Analyze Songs. The single entry of 2 means one
            // call with both songs.
            screen->moreActionSheet()->clickButtonAtIndex(screen->moreActionSheet()->firstOtherButtonIndex());
            EXPECT_EQ(host.analysed, (std::vector<std::size_t>{2}));
            continue;
        }
        // Full screen and wide: no sheet, no Cancel; the actions point at the More button.
        EXPECT_TRUE(alerts->shown.empty());
        const Ref<PopoverController> popover = screen->moreActionsPopover();
        ASSERT_NE(popover, nullptr);
        ASSERT_TRUE(popover->isPopoverVisible());
        const auto menu = dynamicRefCast<VQTHistorySessionMoreMenuViewController>(popover->contentViewController());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->titles(), actions);
        // The More button belongs to the header of the layout in use, so the layout decides which
        // header is asked. Both sides are made a Ref<View>, as the two headers have different
        // types.
        const Ref<View> more = screen->contentLayout() == VQTHistorySessionViewController::kLayoutGrid
                                   ? Ref<View>(gridHeader(*screen)->moreButton())
                                   : Ref<View>(screen->historySessionTableHeaderView()->moreButton());
        const Rect anchor = more->convertRectToView(more->bounds(), window.get());
        const Rect bubble = popover->popoverFrame();
        // One point is allowed for rounding. The line after it asks that the middle of the button
        // lies within the width of the popover, since a popover near an edge need not be centred
        // on it.
        EXPECT_TRUE(bubble.y >= anchor.maxY() - 1.0 || bubble.maxY() <= anchor.y + 1.0) << "above or below the More button";
        EXPECT_LT(std::abs(bubble.midX() - anchor.midX()), bubble.width / 2.0) << "over the More button";
        // A tap on "Analyze Songs" does it and closes the actions.
        window->drawFrame();
        tap(*menu->tableView(), 0);
        EXPECT_EQ(host.analysed, (std::vector<std::size_t>{2}));
        EXPECT_FALSE(popover->isPopoverVisible());
        // A tap beside the actions closes them and does nothing.
        screen->showMoreActions();
        ASSERT_TRUE(screen->moreActionsPopover()->isPopoverVisible());
        // A point near the lower left corner, away from the actions. The count of calls below
        // still has the one from the tap on Analyze Songs.
        window->injectTouch(0, TouchPhase::began, {5, 700}, time += 0.05);
        window->injectTouch(0, TouchPhase::ended, {5, 700}, time += 0.05);
        EXPECT_FALSE(screen->moreActionsPopover()->isPopoverVisible());
        EXPECT_EQ(host.analysed.size(), 1u);
    }
}

// Checks the queue's bar for each mix of width, mode and settings, and that editing replaces both
// sides whatever was there.
TEST_F(HistoryScreensTest, TheQueuesBarFollowsModeWidthAndSettingsWithItsSwitchesUpToTheLibrary)
{
    queue->append(makeFakeTrack("Alder", "Ana"));
    struct Case {
        const char* name;
        Size window;
        std::int32_t displayMode;
        bool severalSources;
        bool precue;
        std::vector<std::string> left, right;
    };
    // In an upright wide window the theme is on the left. In a narrow one it stands beside Edit,
    // unless the preview mode takes that place. The source switch needs its setting and, as the
    // sources chosen below show, a second source.
    for (const Case& c : {Case{"UprightPopover", {768, 1024}, 0, false, false, {"Full Screen", "Theme"}, {"Edit"}},
                          Case{"UprightFullScreen", {768, 1024}, 1, false, true, {"Cancel", "Exit Full Screen", "Theme"}, {"Edit", "Preview mode"}},
                          Case{"NarrowPopover", {320, 568}, 0, true, false, {"Choose Library", "Full Screen"}, {"Edit", "Theme"}},
                          // The preview mode beside Edit leaves no room for the theme there.
                          Case{"NarrowPopoverPreCueing", {320, 568}, 0, false, true, {"Full Screen", "Theme"}, {"Edit", "Preview mode"}},
                          Case{"NarrowFullScreen", {320, 568}, 1, false, false, {"Cancel"}, {"Edit", "Theme"}}}) {
        SCOPED_TRACE(c.name);
        // Both settings are written in each pass, also when false, so that nothing remains from
        // the pass before.
        Defaults::standard().setBoolForKey(c.severalSources, VQPellucorViewController::kMultipleSourcesEnabledKey);
        Defaults::standard().setBoolForKey(c.precue, VQPellucorViewController::kPreCueingEnabledKey);
        library = make<VQPellucorViewController>(c.severalSources ? std::vector<std::int32_t>{1, 4} : std::vector<std::int32_t>{4});
        library->setHistoryDataSource(history);
        library->setQueueDataSource(queue);
        const Ref<VQTHistorySourceViewController> container = showHistory(c.window);
        library->setDisplayMode(c.displayMode);
        // The tab is chosen by its controller and not by its number, so the choice doesn't depend
        // on the order of the tabs.
        container->tabController()->setSelectedViewController(container->queueNavController());
        window->layoutIfNeeded();
        const Ref<VQMediaQueueViewController> screen = container->queueViewController();
        ASSERT_TRUE(screen->isViewLoaded());
        screen->updateNavigationButtons();
        EXPECT_EQ(itemTitles(screen->navigationItem()->leftBarButtonItems()), c.left);
        EXPECT_EQ(itemTitles(screen->navigationItem()->rightBarButtonItems()), c.right);
        // Cancel and the switches of the library's look go up the responder chain.
        for (const Ref<BarButtonItem>& item : screen->navigationItem()->leftBarButtonItems()) EXPECT_EQ(item->target(), nullptr);
        for (const Ref<BarButtonItem>& item : screen->navigationItem()->rightBarButtonItems())
            if (item->customView() && item->customView()->accessibilityLabel() == "Preview mode") {
                // In full screen the preview button is 12 points wider than the theme's own, and
                // in the popover it has just that width. The theme is asked for the wide or the
                // narrow button by the same limit of 640 points.
                EXPECT_EQ(item->customView()->frame().width, VQPellucorThemeManager::sharedManager().theme()->previewModeButton(c.window.width >= 640).get()->frame().width +
                                                                 (c.displayMode == 1 ? 12.0 : 0.0));
            }
        // Editing: Clear and Done only.
        screen->edit();
        EXPECT_EQ(itemTitles(screen->navigationItem()->leftBarButtonItems()), (std::vector<std::string>{"Clear"}));
        EXPECT_EQ(itemTitles(screen->navigationItem()->rightBarButtonItems()), (std::vector<std::string>{"Done"}));
        screen->edit();
    }
}

// The cases above check which buttons the queue has; this one presses two of them and looks at
// what happens in the library.
TEST_F(HistoryScreensTest, TheQueuesThemeSwitchTurnsTheLibrarysLookAndItsSourceSwitchOpensTheChooser)
{
    queue->append(makeFakeTrack("Alder", "Ana"));
    Defaults::standard().setBoolForKey(true, VQPellucorViewController::kMultipleSourcesEnabledKey);
    library = make<VQPellucorViewController>(std::vector<std::int32_t>{1, 4});
    library->setHistoryDataSource(history);
    library->setQueueDataSource(queue);
    const Ref<VQTHistorySourceViewController> container = showHistory({768, 1024});
    container->tabController()->setSelectedViewController(container->queueNavController());
    window->layoutIfNeeded();
    const Ref<VQMediaQueueViewController> screen = container->queueViewController();
    screen->updateNavigationButtons();
    window->drawFrame();
    const auto button = [&](const std::string& label) {
        for (const Ref<BarButtonItem>& item : screen->navigationItem()->leftBarButtonItems())
            if (item->customView() && item->customView()->accessibilityLabel() == label) return dynamicRefCast<Button>(item->customView());
        return Ref<Button>();
    };
    ASSERT_NE(button("Theme"), nullptr);
    const std::int64_t style = library->themeStyle();
    // Made before the tap, while the library still has the look to put back.
    const LookRestore restore{library};
    tap(*button("Theme"));
    EXPECT_NE(library->themeStyle(), style);
    ASSERT_NE(button("Choose Library"), nullptr);
    tap(*button("Choose Library"));
    ASSERT_NE(screen->sourceSwitcher()->popover(), nullptr);
    EXPECT_TRUE(screen->sourceSwitcher()->popover()->isPopoverVisible());
    // Closed without animation, so that no popover is left open over the window when the case
    // ends.
    screen->sourceSwitcher()->popover()->dismiss(false);
}

/// Whether `details` ends where `button` begins or before, both seen in `cell`.
bool endsBefore(View& cell, View& details, View& button)
{
    // Both rectangles are converted to the cell, because the two views may lie in different
    // parents and their frames couldn't be compared.
    const Rect shown = details.convertRectToView(details.bounds(), &cell);
    const Rect covering = button.convertRectToView(button.bounds(), &cell);
    // The width must be more than 0, or a view squeezed to nothing would pass. Half a point is
    // allowed for rounding.
    return shown.width > 0.0 && shown.maxX() <= covering.x + 0.5;
}

// Compares the rows in and out of edit mode, for a set in the list and for a track in the queue.
TEST_F(HistoryScreensTest, InEditModeTheDeleteButtonsCoverNeitherATracksDetailsNorASetsName)
{
    // Both names are too long for the row, so they would run under the button if they weren't
    // given less room.
    queue->append(makeFakeTrack("Alder with a title long enough to reach the row's end", "Ana", "/m/a.mp3"));
    history->list = {Value(makeFakeSession("Friday with a name long enough to reach the row's end"))};
    const Ref<VQTHistorySourceViewController> container = showHistory({320, 568});
    const Ref<VQTHistoryViewController> list = container->historyViewController();
    list->edit();
    window->layoutIfNeeded();
    window->drawFrame();
    const auto set = dynamicRefCast<VQMediaHistorySessionCell>(list->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(set, nullptr);
    ASSERT_FALSE(set->deleteButton()->isHidden());
    EXPECT_TRUE(endsBefore(*set, *set->textLabel(), *set->deleteButton()));
    list->edit();
    window->drawFrame();
    // Editing has ended and the name takes the row again. The limit leaves 40 points for margins,
    // so it tests that most of the width came back and not an exact size.
    EXPECT_GT(set->textLabel()->frame().width, 320.0 - VQMediaHistorySessionCell::kDeleteButtonWidth - 40.0) << "the whole width again";

    container->tabController()->setSelectedViewController(container->queueNavController());
    window->layoutIfNeeded();
    const Ref<VQMediaQueueViewController> screen = container->queueViewController();
    screen->edit();
    window->drawFrame();
    const auto row = dynamicRefCast<VQMediaTrackCell>(screen->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->showsDeleteButton());
    EXPECT_TRUE(endsBefore(*row, *row->detailsView(), *row->deleteButton())) << "the duration, tempo and key stay in sight";
    // The width while editing is kept, so that the same row can be measured against it afterwards.
    // It must gain at least the button's width, less one point for rounding.
    const double editing = row->detailsView()->frame().width;
    screen->edit();
    window->drawFrame();
    EXPECT_GE(row->detailsView()->frame().width, editing + VQMediaTrackCell::kDeleteButtonWidth - 1.0);
}

// Saves and restores twice: first through an archive the case holds itself, then through the
// settings.
TEST_F(HistoryScreensTest, TheSetsListKeepsItsOpenedRowThroughTheListBasesSavedStateToo)
{
    history->list = {Value(makeFakeSession("Current Session")), Value(makeFakeSession("Friday"))};
    const Ref<VQTHistoryViewController> list = showHistory({1024, 768})->historyViewController();
    list->showSessionAtRow(1, false);
    // The list's saved state is the one its base writes and reads, not one beside it.
    VQMediaSectionViewController& base = *list;
    StateArchive saved;
    // Called through the base type, so this passes only if the list's own version is reached from
    // there.
    ASSERT_TRUE(base.saveState(saved));
    EXPECT_EQ(saved.decodeInt64("selectedPath"), 1);
    // Another row is opened in between, or the restore could do nothing and the check would still
    // hold.
    list->showSessionAtRow(0, false);
    base.restoreState(saved);
    EXPECT_EQ(list->lastSelectedIndexPath()->row, 1);
    EXPECT_EQ(list->sessionViewController()->session().get(), history->list[1].asObject());
    // Stored by the base when the list goes, and read back by it.
    list->initiateSaveState();
    list->showSessionAtRow(0, false);
    list->initiateRestoreState();
    EXPECT_EQ(list->lastSelectedIndexPath()->row, 1);
    // The row stored under this key is removed here, so that it doesn't open in a later case.
    Defaults::standard().removeObjectForKey(list->stateKey());
}

/// Whether `colour` is there and equals `wanted`.
bool isColour(const Ref<Color>& colour, const Color& wanted) { return colour && colour->isEqual(wanted); }

// Switches the look while the screens are already built, so the colours must change in views that
// exist and not just in new ones.
TEST_F(HistoryScreensTest, AChangeOfLookRecoloursTheSetsTheOpenSetAndTheQueue)
{
    history->list = {Value(makeFakeSession("Friday", {makeFakeTrack("Alder", "Ana")}))};
    queue->append(makeFakeTrack("Birch", "Bo"));
    const LookRestore restore{library};
    library->setThemeStyle(0);
    const Ref<VQTHistorySourceViewController> container = showHistory({1024, 768});
    const Ref<VQTHistoryViewController> list = container->historyViewController();
    ASSERT_TRUE(list->isTwoPane());
    const Ref<VQTHistorySessionViewController> screen = list->sessionViewController();
    const Ref<VQMediaQueueViewController> queueScreen = container->queueViewController();
    // The Queue's tab isn't the one shown. Asking for its view makes it exist, so that it can be
    // recoloured along with the others.
    ASSERT_NE(queueScreen->view(), nullptr);
    window->drawFrame();
    // The case starts in look 0, so going to 1 and then back to 0 makes both passes a real change.
    for (const std::int64_t style : {std::int64_t{1}, std::int64_t{0}}) {
        SCOPED_TRACE(style);
        library->setThemeStyle(style);
        window->drawFrame();
        // The theme is asked for after the change, since the colours to compare with are those of
        // the new look.
        const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
        const Ref<Color> look = theme->viewBackgroundColor();
        ASSERT_NE(look, nullptr);
        const Color& ground = *look;
        EXPECT_TRUE(isColour(list->tableView()->backgroundColor(), ground));
        EXPECT_TRUE(isColour(screen->tableView()->backgroundColor(), ground));
        // The set's rows and its grid are both checked, although only one of them is in the view:
        // the hidden one must be ready when the layout is switched.
        EXPECT_TRUE(isColour(screen->collectionView()->backgroundColor(), ground));
        EXPECT_TRUE(isColour(queueScreen->tableView()->backgroundColor(), ground));
        const auto row = dynamicRefCast<VQMediaHistorySessionCell>(list->tableView()->cellForRowAtIndexPath({0, 0}));
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(isColour(row->backgroundColor(), ground));
        const Ref<Color> text = theme->primaryTextColor();
        // The chosen set's name stays dark on the grey of its row in either look.
        ASSERT_TRUE(row->isSelected()) << "the set shown beside the list";
        EXPECT_LT(row->textLabel()->textColor()->red(), 0.3);
        // The selection is taken off for a moment to see the colour of a plain row. It is then put
        // back, because the next pass again expects the row to be selected.
        row->setSelected(false);
        EXPECT_TRUE(isColour(row->textLabel()->textColor(), *text));
        row->setSelected(true);
    }
}

// Uses one empty set and an empty queue, so that both placeholders exist, and checks their words
// and the line between the panes in both looks.
TEST_F(HistoryScreensTest, InEitherLookTheEmptySetsAndQueuesWordsShowInTheQuietTintAndTheDividerInTheLooksLine)
{
    history->list = {Value(makeFakeSession("Friday"))};
    const LookRestore restore{library};
    library->setThemeStyle(0);
    const Ref<VQTHistorySourceViewController> container = showHistory({1024, 768});
    const Ref<VQTHistoryViewController> list = container->historyViewController();
    ASSERT_TRUE(list->isTwoPane());
    list->showSessionAtRow(0, false);
    const Ref<VQTHistorySessionViewController> screen = list->sessionViewController();
    const Ref<VQMediaQueueViewController> queueScreen = container->queueViewController();
    ASSERT_NE(queueScreen->view(), nullptr);
    window->drawFrame();
    ASSERT_TRUE(screen->isPlaceholderShown());
    // The pane that holds the set's view also draws the dividing line, so it is reached as the
    // superview.
    const auto divider = dynamicRefCast<VQMediaItemsContainerView>(screen->view()->superview());
    ASSERT_NE(divider, nullptr);
    struct Case {
        std::int64_t style;
        std::uint32_t line;
    };
    // The expected line is dark in look 1, about 42, 44, 46 of 255, and light in look 0, about
    // 219, 220, 223.
    for (const Case& c : {Case{1, Color::rgb(0.165, 0.173, 0.18)->argb()}, Case{0, Color::rgb(0.859, 0.863, 0.875)->argb()}}) {
        SCOPED_TRACE(c.style);
        library->setThemeStyle(c.style);
        window->drawFrame();
        // Grey 128 in both looks: readable on the dark ground as on the white one.
        for (const Ref<VQMediaPlaceholderView>& empty : {screen->placeholderView(), queueScreen->placeholderView()}) {
            ASSERT_NE(empty->label()->textColor(), nullptr);
            // The colour is compared as a whole: FF is full opacity and 80 is 128 for red, green
            // and blue.
            EXPECT_EQ(empty->label()->textColor()->argb(), 0xFF808080u) << empty->label()->text();
        }
        EXPECT_EQ(screen->placeholderView()->label()->text(), "No songs played in this session");
        ASSERT_NE(divider->dividerColor(), nullptr);
        EXPECT_EQ(divider->dividerColor()->argb(), c.line);
    }
}

// Editing in full screen empties the set's screen and fills it again afterwards; in the popover
// the set stays. The last part is about a list that goes away while editing.
TEST_F(HistoryScreensTest, EditingFullScreenEmptiesTheSessionScreenUntilItEndsAndAListThatGoesStopsEditing)
{
    history->list = {Value(makeFakeSession("Current Session")), Value(makeFakeSession("Friday", {makeFakeTrack("Alder", "Ana")})),
                     Value(makeFakeSession("Thursday"))};
    const Ref<VQTHistoryViewController> list = showHistory({1024, 768})->historyViewController();
    library->setDisplayMode(1);
    list->showSessionAtRow(1, false);
    const Ref<VQTHistorySessionViewController> screen = list->sessionViewController();
    ASSERT_EQ(screen->session().get(), history->list[1].asObject());
    list->edit();
    // The screen has no set at all while editing, and the list has no selected row, so the two
    // agree.
    EXPECT_EQ(screen->session(), nullptr);
    EXPECT_FALSE(list->tableView()->indexPathForSelectedRow());
    // Another set deleted meanwhile leaves the opened one to come back.
    history->removeObjectFromSessionsAtIndex(2);
    list->edit();
    // Row 2 was deleted, which is below the opened row 1, so the set and its row number are both
    // still right when they come back.
    EXPECT_EQ(screen->session().get(), history->list[1].asObject());
    ASSERT_TRUE(list->tableView()->indexPathForSelectedRow());
    EXPECT_EQ(list->tableView()->indexPathForSelectedRow()->row, 1);

    // In the popover the set stays while editing; a list that goes stops editing.
    library->setDisplayMode(0);
    list->edit();
    EXPECT_EQ(screen->session().get(), history->list[1].asObject());
    // Called directly, as it would be when the list leaves the screen. After it the list must be
    // out of edit mode without another call of `edit`.
    list->viewWillDisappear(false);
    EXPECT_FALSE(list->isEditing());
    // The opened row may have been stored while the list went, so its key is removed for the cases
    // that follow.
    Defaults::standard().removeObjectForKey(list->stateKey());

    // An empty set's placeholder leaves its picture out on a small screen on its side.
    screen->setSession(Ref<Object>(history->list[0].asObject()));
    EXPECT_TRUE(screen->isPlaceholderShown());
    EXPECT_FALSE(screen->placeholderView()->showImageIniPhoneLandscape());
}

// The same queue screen is shown in three shapes. Just the lying wide one opens it as a drawer and
// gives it the full-screen look; the others show it as a tab.
TEST_F(HistoryScreensTest, TheQueueInTheWideLibrarysDrawerTakesTheFullScreenQueuesGroundAndRowStyles)
{
    queue->append(makeFakeTrack("Alder", "Ana"));
    struct Case {
        const char* name;
        Size window;
        bool fullScreenLayout;
    };
    for (const Case& c : {Case{"Lying", {1024, 768}, true}, Case{"Upright", {768, 1024}, false}, Case{"Narrow", {568, 320}, false}}) {
        SCOPED_TRACE(c.name);
        library = make<VQPellucorViewController>(std::vector<std::int32_t>{4});
        library->setHistoryDataSource(history);
        library->setQueueDataSource(queue);
        const Ref<VQTHistorySourceViewController> container = showHistory(c.window);
        if (c.fullScreenLayout) container->showQueue(false);
        else container->tabController()->setSelectedViewController(container->queueNavController());
        window->layoutIfNeeded();
        const Ref<VQMediaQueueViewController> screen = container->queueViewController();
        ASSERT_TRUE(screen->isViewLoaded() && screen->view()->window());
        // Called once the window and the view have their final size, so that the screen chooses
        // its layout from those and not from an earlier size.
        screen->viewWillAppear(false);
        window->drawFrame();
        EXPECT_EQ(screen->isFullScreenLayout(), c.fullScreenLayout);
        const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
        // The background is taken from the theme and not written as a number, so the check is
        // about which of the two colours is used and holds in any look.
        const Ref<Color> ground = c.fullScreenLayout ? theme->fullScreenQueueBackgroundColor() : theme->viewBackgroundColor();
        ASSERT_NE(ground, nullptr);
        EXPECT_TRUE(isColour(screen->tableView()->backgroundColor(), *ground));
        const auto row = dynamicRefCast<VQMediaTrackCell>(screen->tableView()->cellForRowAtIndexPath({0, 0}));
        ASSERT_NE(row, nullptr);
        // The row and its details view each have a style of their own, and both must change
        // together, or the text could keep colours meant for the other background.
        EXPECT_EQ(row->themeStyleName().toString(),
                  std::string(c.fullScreenLayout ? "historyQueueFullScreenTableCellViewStyles" : "historyTableCellViewStyles"));
        EXPECT_EQ(row->detailsView()->themeStyleName().toString(),
                  std::string(c.fullScreenLayout ? "historyQueueFullScreenTableCellDetailsViewStyles" : "historyTableCellDetailsViewStyles"));
    }
}

}  // namespace historyscreenstests
