// The Songs list as a user meets it in a window: its lettered sections and counting header,
// a tapped row reported to the host with its index, the sort sheet and the stored choice, the
// spinner that waits half a second, and the list following files that come and go.
#include "Pellucor/screens/VQMediaSongsViewController.h"

#include "Pellucor/look/VQMediaItemCell.h"
#include "Pellucor/look/VQMediaSectionHeader.h"
#include "Pellucor/look/VQPellucorIOS7DarkTheme.h"
#include "Pellucor/look/VQPellucorIOS7LightTheme.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/MainLoopWaiter.h"
#include "Support/TaggedAudioFiles.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace songsscreentests {

using namespace platform;
using namespace std::chrono_literals;

/// Tempi and keys by title, as the host's analysis would give them; "Cedar" has neither.
class KnownTempi : public VQMediaObjectExtendedInfoDataSource {
public:
    // Each pair is tempo first, then key. Alder and Birch share key 4, so a sort by key meets a
    // tie, and Aspen's key 0 is a real value that must not be taken for a missing one.
    std::map<std::string, std::pair<double, int>> known{{"Alder", {128, 4}}, {"Amber", {90, 17}},   {"Aspen", {174, 0}},
                                                        {"Azure", {120, 9}}, {"Birch", {100, 4}},   {"Brook", {126, 22}},
                                                        {"Basil", {140, 2}}, {"Bloom", {85, 11}},   {"Cobalt", {122, 6}},
                                                        {"Coral", {95, 13}}, {"Crane", {110, 20}}};
    Value bpmForMediaObject(Object& item) override
    {
        // The cast is unchecked, so only media items may be passed in; the title is the sole link
        // between an item and its numbers.
        const auto found = known.find(static_cast<MediaItem&>(item).title());
        // An empty Value, not a zero, says that nothing is known. The sorts and the cells depend
        // on that difference for Cedar.
        return found == known.end() ? Value() : Value(found->second.first);
    }
    Value keyForMediaObject(Object& item) override
    {
        const auto found = known.find(static_cast<MediaItem&>(item).title());
        return found == known.end() ? Value() : Value(std::int64_t{found->second.second});
    }
    bool isKeySupported() override { return true; }
};

/// Receives what the library hands its host.
struct Host : VQPellucorViewControllerDelegate {
    // One report from the library, copied out during the call so that a test can look at it after
    // the click has run its course. `index` counts through the whole list and `listed` is the
    // length of the list handed over with it.
    struct Choice {
        std::string title;
        std::uint64_t index;
        std::size_t listed;
        std::int32_t groupingType;
    };
    std::vector<Choice> choices;
    std::vector<std::size_t> analyses;
    void libraryViewControllerDidSelectMediaObject(VQPellucorViewController&, const Value& object, std::uint64_t index,
                                                   const ValueArray& objects, const Value&, std::int32_t groupingType) override
    {
        const auto* item = object.as<MediaItem>();
        // An object that is no media item is kept as "?", so a wrong type shows up as a failed
        // title comparison instead of a null access.
        choices.push_back({item ? item->title() : "?", index, objects.size(), groupingType});
    }
    void libraryViewControllerShouldAnalyseMediaObjects(VQPellucorViewController&, const ValueArray& objects) override
    {
        // One entry per request, holding how many objects came with it, so both the number of
        // requests and their sizes can be checked.
        analyses.push_back(objects.size());
    }
};

// The position here also names the file: Alder is 0.mp3 and Crane is 11.mp3. Basil stands after
// Brook on purpose of the checks: a list in file order would put Basil at index 6, while one
// sorted by title has Bloom there.
const char* const kTitles[] = {"Alder", "Amber", "Aspen", "Azure", "Birch", "Brook", "Basil", "Bloom", "Cedar", "Cobalt", "Coral", "Crane"};

class SongsScreenTest : public qbtest::GuiApplicationSuite {
protected:
    // The order matters. The files exist before the library starts, the library is idle before a
    // screen asks it for songs, and the tempi and a cleared sort setting are in place before the
    // screen loads its view, since a screen takes up the stored sort when it loads.
    SongsScreenTest()
    {
        for (std::size_t i = 0; i < std::size(kTitles); ++i)
            qbtest::TaggedAudioFiles::write(folder.pathOf("Music/" + std::to_string(i) + ".mp3"), {kTitles[i], "Ana", "Trees", "House", "", 2020, 0});
        library = make<MediaLibrary>(MediaLibrary::Configuration{folder.pathOf("Music"), folder.makeFolder("Documents"), folder.pathOf("index.sqlite")});
        library->start();
        library->waitUntilIdle();
        VQMediaObjectExtendedInfoDataSource::setSharedDataSource(info);
        Defaults::standard().removeObjectForKey(VQMediaItemsViewController::kSortOptionKey);
        Defaults::standard().removeObjectForKey(VQMediaItemsViewController::kSortDirectionKey);
        libraryScreen->setDelegate(&host);
        songs = make<VQMediaSongsViewController>(library);
        songs->setLibraryViewController(libraryScreen.get());
        songs->view()->setFrame({0, 0, 320, 568});
        window->addSubview(songs->view());
        // No container presents the screen here, so its appearance is announced by hand.
        songs->viewWillAppear(false);
    }
    // Undoes what outlives a test: the shared data source and the two stored sort settings would
    // otherwise reach the next one. The library is stopped while its folder still exists, because
    // members are destroyed only after this body.
    ~SongsScreenTest() override
    {
        songs->view()->removeFromSuperview();
        VQMediaObjectExtendedInfoDataSource::setSharedDataSource(nullptr);
        Defaults::standard().removeObjectForKey(VQMediaItemsViewController::kSortOptionKey);
        Defaults::standard().removeObjectForKey(VQMediaItemsViewController::kSortDirectionKey);
        library->stop();
    }
    // Runs the main loop until the data source reaches state 2, the state in which the tests read
    // rows. Callers assert the result, so a load that does not get there ends the test before any
    // row is read.
    bool loaded() { return qbtest::MainLoopWaiter::runUntil([&] { return songs->dataSource()->state() == 2; }); }
    Ref<TableView> table() { return songs->tableView(); }
    /// The titles of the rows, in order, as the list's data source gives them.
    std::vector<std::string> rowTitles()
    {
        std::vector<std::string> titles;
        // Sections outside, rows inside: the position in the result equals the index the host
        // receives for the same row.
        for (std::int64_t s = 0; s < table()->numberOfSections(); ++s)
            for (std::int64_t r = 0; r < table()->numberOfRowsInSection(s); ++r) {
                const auto* item = dynamic_cast<MediaItem*>(songs->itemAtIndexPath({s, r}).get());
                titles.push_back(item ? item->title() : "?");
            }
        return titles;
    }
    /// A click on the middle of a row, through the window.
    void click(const IndexPath& row)
    {
        // Drawn first so that the row rectangles come from a current layout.
        window->drawFrame();
        const Rect rect = table()->rectForRowAtIndexPath(row);
        // Row rectangles are in the list's content, so the scroll offset is taken off to get the
        // place on screen. The point is then used as a window point without conversion, which
        // needs the list to start at the window's origin.
        const Point at{rect.midX(), rect.midY() - table()->contentOffset()};
        // Every event moves the clock on by 0.05 s, so timestamps keep rising over several clicks:
        // 10.05 and 10.10 for the first, 10.15 and 10.20 for the second.
        window->injectTouch(0, TouchPhase::began, at, time += 0.05);
        window->injectTouch(0, TouchPhase::ended, at, time += 0.05);
    }
    /// Chooses the sheet's button whose title begins with `text`.
    void choose(const std::string& text)
    {
        // The reference is held through the click, since the screen lets go of its sheet once a
        // choice is made. The assertions below leave only this helper; the calling test goes on.
        const Ref<AlertView> sheet = songs->sortActionSheet();
        ASSERT_NE(sheet, nullptr);
        const auto& titles = sheet->otherButtonTitles();
        const auto found = std::find_if(titles.begin(), titles.end(), [&](const std::string& title) { return title.rfind(text, 0) == 0; });
        ASSERT_NE(found, titles.end()) << text;
        // The position is looked up afresh each time because "Reset" shifts the others: "Key" is
        // number 4 without it and number 5 with it.
        sheet->clickButtonAtIndex(sheet->firstOtherButtonIndex() + (found - titles.begin()));
    }

    // Members are released in reverse order, so the folder goes last, after the library that reads
    // from it, and the host outlasts the library screen that reports to it.
    qbtest::TemporaryFolder folder{::testing::TempDir()};
    Ref<MediaLibrary> library;
    Ref<KnownTempi> info = make<KnownTempi>();
    Host host;
    Ref<VQPellucorViewController> libraryScreen = make<VQPellucorViewController>(std::vector<std::int32_t>{1});
    Ref<Window> window = make<Window>(Rect{0, 0, 320, 568});
    Ref<VQMediaSongsViewController> songs;
    double time = 10.0;
};

TEST_F(SongsScreenTest, ListsTheSongsInLetteredSectionsUnderACountingHeader)
{
    ASSERT_TRUE(loaded());
    EXPECT_EQ(songs->title(), "Songs");
    // Twelve titles, four under each of A, B and C.
    ASSERT_EQ(table()->numberOfSections(), 3);
    VQMediaDataSource& source = *songs->dataSource();
    for (std::int64_t s = 0; s < 3; ++s) EXPECT_EQ(source.titleForHeaderInSection(*table(), s), std::string(1, char('A' + s)));
    EXPECT_EQ(table()->sectionIndexTitles(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(songs->tableHeaderView()->itemCountLabel()->text(), "12 Songs");
    EXPECT_EQ(table()->tableHeaderView(), songs->tableHeaderView());
    EXPECT_FALSE(songs->tableHeaderView()->isSortActive());
    // The rows show title, artist, tempo and key; an unanalysed song shows neither number.
    window->drawFrame();
    // Cells exist only after a frame has been drawn, hence the drawing just before.
    const auto alder = dynamicRefCast<VQMediaItemCell>(table()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(alder, nullptr);
    EXPECT_EQ(alder->detailsView()->title(), "Alder");
    EXPECT_EQ(alder->detailsView()->artist(), "Ana");
    EXPECT_EQ(alder->detailsView()->bpm(), "128 BPM");
    EXPECT_EQ(alder->detailsView()->key(), "4");
    // Only the rows on screen have cells; the last section's come with scrolling.
    EXPECT_EQ(table()->cellForRowAtIndexPath({2, 0}), nullptr);
    table()->setContentOffset(300);
    window->drawFrame();
    const auto cedar = dynamicRefCast<VQMediaItemCell>(table()->cellForRowAtIndexPath({2, 0}));
    ASSERT_NE(cedar, nullptr);
    EXPECT_EQ(cedar->detailsView()->title(), "Cedar");
    // The two missing numbers look different: an unknown tempo is no value at all, an unknown key
    // is an empty text.
    EXPECT_EQ(cedar->detailsView()->bpm(), std::nullopt);
    EXPECT_EQ(cedar->detailsView()->key(), "");
}

/// The section headers the list shows now, in the order they stand on it.
std::vector<Ref<VQMediaSectionHeader>> shownSectionHeaders(View& table)
{
    std::vector<Ref<VQMediaSectionHeader>> headers;
    // The headers are looked for among the direct subviews only; cells and other views fail the
    // cast and are passed over.
    for (const Ref<View>& child : table.subviews())
        if (Ref<VQMediaSectionHeader> header = dynamicRefCast<VQMediaSectionHeader>(child)) headers.push_back(header);
    // The order of subviews need not follow their position, so the headers are sorted from top to
    // bottom; the caller can then match them with A, B and C by index.
    std::sort(headers.begin(), headers.end(), [](const auto& a, const auto& b) { return a->frame().y < b->frame().y; });
    return headers;
}

TEST_F(SongsScreenTest, TheLetteredHeadersAndTheGroundWearTheLookAndANewLookRecoloursThemOnScreen)
{
    // A theme with the colours expected of it. The colours are kept as plain numbers so that they
    // compare by value, and `create` makes a new theme for each use.
    struct Look {
        const char* name;
        Ref<VQTTheme> (*create)();
        std::uint32_t ground;
        std::uint32_t letter;
    };
    const Look light{"light", [] { return Ref<VQTTheme>(make<VQPellucorIOS7LightTheme>()); }, Color::white(1.0)->argb(),
                     Color::rgb(0.522, 0.522, 0.522)->argb()};
    const Look dark{"dark", [] { return Ref<VQTTheme>(make<VQPellucorIOS7DarkTheme>()); }, Color::rgb(0.043, 0.047, 0.051)->argb(),
                    Color::white(0.576)->argb()};
    struct Case {
        Look first;
        Look then;
    };
    VQPellucorThemeManager& looks = VQPellucorThemeManager::sharedManager();
    // The manager is shared by the whole process, so the theme found here is put back at the end.
    const Ref<VQTTheme> before = looks.theme();
    // Both directions are run, so each look is checked once as the one a list starts with and once
    // as the one it changes to.
    for (const Case& c : {Case{light, dark}, Case{dark, light}}) {
        SCOPED_TRACE(std::string(c.first.name) + " then " + c.then.name);
        looks.setTheme(c.first.create());
        // Made after the theme is set, so the first check covers colours taken on creation and the
        // second those taken from a change.
        const auto list = make<VQMediaSongsViewController>(library);
        list->setLibraryViewController(libraryScreen.get());
        list->view()->setFrame({0, 0, 320, 1000});   // tall enough for every header
        window->addSubview(list->view());
        list->viewWillAppear(false);
        ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return list->dataSource()->state() == 2; }));
        window->drawFrame();
        const std::vector<Ref<VQMediaSectionHeader>> headers = shownSectionHeaders(*list->tableView());
        ASSERT_EQ(headers.size(), 3u);
        // Reads the headers collected once, before the change. The second call therefore looks at
        // the very same objects, and no frame is drawn in between, so the new colours must arrive
        // within setTheme itself.
        const auto expectLook = [&](const Look& look) {
            EXPECT_EQ(list->tableView()->backgroundColor()->argb(), look.ground);
            for (std::size_t s = 0; s < headers.size(); ++s) {
                EXPECT_EQ(headers[s]->label()->text(), std::string(1, char('A' + s)));
                EXPECT_EQ(headers[s]->frame().height, VQMediaEntitiesViewController::kSectionHeaderHeight);
                ASSERT_TRUE(headers[s]->backgroundColor() && headers[s]->label()->textColor()) << s;
                EXPECT_EQ(headers[s]->backgroundColor()->argb(), look.ground) << s;
                EXPECT_EQ(headers[s]->label()->textColor()->argb(), look.letter) << s;
            }
        };
        expectLook(c.first);
        // The theme switch of the bar: what is on screen takes the other look at once.
        looks.setTheme(c.then.create());
        expectLook(c.then);
        // The same references in the same order: the headers were recoloured, not replaced.
        EXPECT_EQ(shownSectionHeaders(*list->tableView()), headers);
        // Taken out so that the next round's list does not share the window with this one.
        list->view()->removeFromSuperview();
    }
    looks.setTheme(before);
}

TEST_F(SongsScreenTest, AClickedRowReachesTheHostWithItsIndexInTheWholeList)
{
    ASSERT_TRUE(loaded());
    click({0, 3});
    click({1, 2});
    ASSERT_EQ(host.choices.size(), 2u);
    EXPECT_EQ(host.choices[0].title, "Azure");
    EXPECT_EQ(host.choices[0].index, 3u);
    EXPECT_EQ(host.choices[0].listed, 12u);
    EXPECT_EQ(host.choices[0].groupingType, 0);
    // Section 1 row 2: the sections before it count.
    EXPECT_EQ(host.choices[1].title, "Bloom");
    // Four A titles come first, then Basil, Birch and Bloom: 4 + 2 = 6.
    EXPECT_EQ(host.choices[1].index, 6u);
    // A click reports the row but leaves no selection behind.
    EXPECT_FALSE(table()->indexPathForSelectedRow());
}

TEST_F(SongsScreenTest, TheSortSheetMarksTheSortInForceAndTheChoiceIsStored)
{
    ASSERT_TRUE(loaded());
    songs->sort(*songs->tableHeaderView()->sortButton());
    ASSERT_NE(songs->sortActionSheet(), nullptr);
    EXPECT_EQ(songs->sortActionSheet()->title(), "Sort songs by:");
    // With no sort in force there is neither a "Reset" nor an arrow.
    EXPECT_EQ(songs->sortActionSheet()->otherButtonTitles(), (std::vector<std::string>{"BPM", "Title", "Artist", "Time", "Key"}));
    EXPECT_EQ(songs->sortActionSheet()->cancelButtonTitle(), "Cancel");
    choose("Key");
    EXPECT_EQ(songs->sortActionSheet(), nullptr);
    EXPECT_EQ(Defaults::standard().integerForKey(VQMediaItemsViewController::kSortOptionKey), VQMediaItemsViewController::kSortKey);
    // True stands for ascending, the direction a newly chosen option starts with.
    EXPECT_TRUE(Defaults::standard().boolForKey(VQMediaItemsViewController::kSortDirectionKey));
    // The expected order follows the keys: Aspen 0, Basil 2, Alder and Birch 4, Cobalt 6, Azure 9,
    // Bloom 11, Coral 13, Amber 17, Crane 20, Brook 22, and Cedar without one.
    ASSERT_TRUE(loaded());
    // Keys in order; the song without one last; sections per key.
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"Aspen", "Basil", "Alder", "Birch", "Cobalt", "Azure", "Bloom", "Coral", "Amber",
                                                     "Crane", "Brook", "Cedar"}));
    EXPECT_TRUE(songs->tableHeaderView()->isSortActive());
    songs->sort(*songs->tableHeaderView()->sortButton());
    EXPECT_EQ(songs->sortActionSheet()->otherButtonTitles(),
              (std::vector<std::string>{"Reset", "BPM", "Title", "Artist", "Time", "Key \u2191"}));
    // The option in force again flips its direction, the song without a key first.
    choose("Key");
    ASSERT_TRUE(loaded());
    EXPECT_FALSE(Defaults::standard().boolForKey(VQMediaItemsViewController::kSortDirectionKey));
    // Only the ends are checked, which leaves open how Alder and Birch, tied on key 4, stand to
    // each other when the direction is flipped.
    EXPECT_EQ(rowTitles().front(), "Cedar");
    EXPECT_EQ(rowTitles().back(), "Aspen");
    // Another screen made later starts with the stored sort.
    const auto other = make<VQMediaSongsViewController>(library);
    (void)other->view();
    // Loading the view is enough to bring the stored sort into force; this screen has not been
    // told that it will appear.
    ASSERT_TRUE(other->dataSource()->sortDescriptor());
    EXPECT_EQ(other->dataSource()->sortDescriptor()->keyPath().string(), "key");
    songs->sort(*songs->tableHeaderView()->sortButton());
    choose("Reset");
    ASSERT_TRUE(loaded());
    EXPECT_EQ(Defaults::standard().integerForKey(VQMediaItemsViewController::kSortOptionKey), VQMediaItemsViewController::kSortReset);
    // Back from a section per key to the three letters.
    EXPECT_EQ(table()->numberOfSections(), 3);
}

TEST_F(SongsScreenTest, UnknownTempiSortAfterKnownOnesAndTheSortIsAnOrdering)
{
    ASSERT_TRUE(loaded());
    songs->sort(*songs->tableHeaderView()->sortButton());
    choose("BPM");
    ASSERT_TRUE(loaded());
    // By tempo: 85, 90, 95, 100, 110, 120, 122, 126, 128, 140, 174, then Cedar with none.
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"Bloom", "Amber", "Coral", "Birch", "Crane", "Azure", "Cobalt", "Brook", "Alder",
                                                     "Basil", "Aspen", "Cedar"}));
    // Clicking the first row after sorting passes the sorted position.
    click({0, 0});
    ASSERT_EQ(host.choices.size(), 1u);
    EXPECT_EQ(host.choices[0].title, "Bloom");
    // By title Bloom would be number 6, so 0 shows that the index follows the sorted list.
    EXPECT_EQ(host.choices[0].index, 0u);
}

TEST_F(SongsScreenTest, TheMoreSheetAsksTheHostToAnalyseTheWholeList)
{
    ASSERT_TRUE(loaded());
    songs->showMoreActions(*songs->tableHeaderView()->moreButton());
    const Ref<AlertView> sheet = songs->moreActionSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->otherButtonTitles(), (std::vector<std::string>{"Analyze Songs"}));
    // Cancel is tried first and must ask for nothing. The held reference keeps the same sheet
    // usable for the second click.
    sheet->clickButtonAtIndex(sheet->cancelButtonIndex());
    EXPECT_TRUE(host.analyses.empty());
    sheet->clickButtonAtIndex(sheet->firstOtherButtonIndex());
    // A single request carrying all twelve songs, not one request per song.
    EXPECT_EQ(host.analyses, (std::vector<std::size_t>{12}));
}

TEST_F(SongsScreenTest, TheListFollowsFilesThatComeAndGo)
{
    ASSERT_TRUE(loaded());
    qbtest::TaggedAudioFiles::write(folder.pathOf("Music/new.mp3"), {"Dune", "Ana", "Trees", "House", "", 2020, 0});
    // State 2 already holds from the first load, so waiting for it alone would return before the
    // new file is noticed; the count of 13 marks the reload.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return songs->dataSource()->state() == 2 && songs->dataSource()->representativeItems().size() == 13; }));
    EXPECT_EQ(songs->tableHeaderView()->itemCountLabel()->text(), "13 Songs");
    // Dune opens a section of its own, D.
    EXPECT_EQ(table()->numberOfSections(), 4);
    // 0.mp3 is Alder, the first title written, so Amber moves up to the first row.
    ASSERT_TRUE(FileManager::remove(folder.pathOf("Music/0.mp3")));
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return songs->dataSource()->state() == 2 && songs->dataSource()->representativeItems().size() == 12; }));
    EXPECT_EQ(rowTitles().front(), "Amber");
}

TEST_F(SongsScreenTest, TheSpinnerShowsOnlyForALoadThatTakesHalfASecond)
{
    // The general list without a library, so that nothing but the test changes its state.
    const auto list = make<VQMediaItemsViewController>();
    list->view()->setFrame({0, 0, 320, 568});
    // The driver takes over the main loop with a clock moved by hand. It must be in place before
    // the state changes, so that the delay is measured on that clock and passes without real
    // waiting.
    RunLoopDriver driver(RunLoop::main(), std::make_shared<ManualClock>());
    list->dataSource()->setState(1);
    const Ref<ActivityIndicatorView>& spinner = list->loadingView();
    // The spinner is put into the view as soon as loading begins; only its turning waits for the
    // delay.
    EXPECT_EQ(spinner->superview(), list->view());
    // Centred in 320 by 568 with a side of 38: (320 - 38) / 2 = 141 and (568 - 38) / 2 = 265.
    EXPECT_EQ(spinner->frame().origin(), (Point{141, 265}));
    driver.runFor(450ms);
    EXPECT_FALSE(spinner->isAnimating());
    // 450 ms was still short of the half second; 550 ms in all is past it.
    driver.runFor(100ms);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());
    list->dataSource()->setState(2);
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_EQ(spinner->superview(), nullptr);
    // A load done within the delay never shows it.
    list->dataSource()->setState(3);
    driver.runFor(300ms);
    list->dataSource()->setState(2);
    // Runs on to 1.3 s after the load began, well past the half second, so a start still pending
    // would show itself here.
    driver.runFor(1s);
    EXPECT_FALSE(spinner->isAnimating());
}

}  // namespace songsscreentests
