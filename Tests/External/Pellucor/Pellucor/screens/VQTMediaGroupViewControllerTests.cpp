// A group's screen as a DJ meets it without a window server: the rows in their titled
// sections, a chosen song handed to the host with its place in the whole list, child groups
// opening further screens, the table or the grid as the source's stored layout says (the
// grid's tiles centred with equal gaps), the header's count, the empty, error and loading
// states, the sort sheet with its stored choice, the bulk actions of the More sheet, and a
// hardware controller browsing the rows and tiles as one link of the library's chain.
#include "Pellucor/look/VQTMediaGroupTableHeaderView.h"
#include "Pellucor/look/VQTMediaObjectCell.h"
#include "Pellucor/model/KWCMediaGroupPresentationPlaceholder.h"
#include "Pellucor/model/KWCMediaGroupPresentationSortOption.h"
#include "Pellucor/model/KWCMediaObjectExtendedMetadataMediaGroupPresentation.h"
#include "Pellucor/model/KWCUserInterfaceOptionsMediaGroupPresentation.h"
#include "Pellucor/look/VQTMediaObjectCollectionViewCell.h"
#include "Pellucor/screens/VQMediaAudioPlayer.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTPreviewPlayerViewController.h"
#include "Pellucor/screens/VQTMediaGroupViewController.h"
#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"
#include "Pellucor/look/VQMediaObjectDetailsView.h"
#include "Support/HostListFakes.h"
#include "Pellucor/screens/VQMediaTableView.h"
#include "Pellucor/model/KWCPageableMediaGroupPresentation.h"
#include "Pellucor/model/KWCReloadableMediaGroupPresentation.h"
#include "External/Pellucor/PellucorTestObjects.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/ArchivedGeometry.h"
#include "Platform/UI/ScrollableContent.h"
#include "Platform/UI/Touch.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Window.h"
#include "Support/AlertViewRecorder.h"
#include "Support/DeckViewFixtures.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/ScreenProfile.h"
#include "Support/RecordingPreviewPlayer.h"
#include "Support/MainLoopWaiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace groupscreentests {

using namespace platform;

/// Rows, sections, a loading flag and sort options the test sets; the first content option
/// asks for the status text in the header.
class ScriptedPresentation : public KWCMediaGroupPresentation,
                             public KWCSortableMediaGroupPresentation,
                             public KWCUserInterfaceOptionsMediaGroupPresentation,
                             public KWCMediaObjectExtendedMetadataMediaGroupPresentation {
public:
    ScriptedPresentation()
    {
        for (const auto& [name, attribute] : {std::pair{"BPM", "bpm"}, {"Key", "key"}, {"Key Mode", "keyMode"}})
            options.push_back(make<KWCMediaGroupPresentationSortOption>(name, attribute));
    }
    bool isSorting() const override { return false; }
    std::vector<Ref<KWCMediaGroupPresentationSortOption>> availableSortOptions() override { return options; }
    Ref<KWCMediaGroupPresentationSortOption> sortOption() const override { return current; }
    void setSortOption(Ref<KWCMediaGroupPresentationSortOption> option) override
    {
        current = std::move(option);
        ++sorts;
    }
    std::vector<std::int64_t> enabledUserInterfaceOptions() const override { return {0}; }
    std::string userInterfaceStatusString() const override
    {
        return std::to_string(content() ? content()->size() : 0) + " Songs";
    }

    void loadMediaObjectExtendedMetadata(std::int64_t contentIndex) override { asked.push_back(contentIndex); }

    std::vector<Ref<KWCMediaGroupPresentationSortOption>> options;
    std::vector<std::int64_t> asked;
    Ref<KWCMediaGroupPresentationSortOption> current;
    int sorts = 0;
};

/// Receives what the library hands its host.
struct Host : VQPellucorViewControllerDelegate {
    struct Choice {
        Ref<Object> object;
        std::uint64_t index;
        std::size_t listed;
        Ref<Object> collection;
        std::int32_t groupingType;
    };
    std::vector<Choice> choices;
    std::vector<std::size_t> queued;
    void libraryViewControllerDidSelectMediaObject(VQPellucorViewController&, const Value& object, std::uint64_t index, const ValueArray& objects,
                                                   const Value& collection, std::int32_t groupingType) override
    {
        choices.push_back({Ref<Object>(object.asObject()), index, objects.size(), Ref<Object>(collection.asObject()), groupingType});
    }
    void libraryViewControllerShouldAnalyseMediaObjects(VQPellucorViewController&, const ValueArray& objects) override
    {
        analysed.push_back(objects.size());
    }
    void libraryViewControllerAddMediaObjectsToQueue(VQPellucorViewController&, const ValueArray& objects) override { queued.push_back(objects.size()); }
    std::vector<std::size_t> analysed;
};

/// Refuses the grid.
class TableOnly : public Object, public VQTMediaGroupViewControllerDelegate {
public:
    std::optional<bool> mediaGroupViewControllerIsContentLayoutSupported(VQTMediaGroupViewController&, std::int64_t layout) override
    {
        return layout == VQTMediaGroupViewController::kLayoutTable;
    }
};

class GroupScreenTest : public qbtest::GuiApplicationSuite {
protected:
    GroupScreenTest()
    {
        forget();
        // The library makes the grid every source's default; these screens start as tables.
        Defaults::standard().setIntegerForKey(VQTMediaGroupViewController::kLayoutTable, "itunesMediaContentLayout");
        library->setDelegate(&host);
        AlertPresenter::installed() = WeakInterface<AlertPresenter>(alerts.get());
        group->setName("Night Drive");
        group->setLoaded(true);
    }
    ~GroupScreenTest() override
    {
        VQMediaAudioPlayer::setSharedPlayer(nullptr);
        AlertPresenter::installed() = WeakInterface<AlertPresenter>();
        forget();
    }
    static void forget()
    {
        for (const char* key : {"itunesMediaContentLayout", "testsMediaGroupSortOption", "testsMediaGroupSortAscending"})
            Defaults::standard().removeObjectForKey(key);
    }
    /// Songs "Song 0" … under sections of the given names and lengths, one after the other.
    void fill(const std::vector<std::pair<std::string, std::uint64_t>>& sections)
    {
        KWCPresentationContent content;
        KWCPresentationSections ranges;
        for (const auto& [name, length] : sections) {
            ranges.push_back(KWCMediaGroupPresentation::presentationSectionWithName(name, {content.size(), length}));
            for (std::uint64_t row = 0; row < length; ++row) {
                auto song = make<qbtest::TestMediaObject>("song-" + std::to_string(content.size()), source);
                song->setName("Song " + std::to_string(content.size()));
                content.emplace_back(song);
            }
        }
        presentation->setSections(sections.size() > 1 ? std::optional<KWCPresentationSections>(ranges) : std::nullopt);
        presentation->setContent(std::move(content));
    }
    /// The screen of the group, shown in a navigation stack in a window of `size`, after
    /// `prepare` has set it up.
    Ref<VQTMediaGroupViewController> show(Size size = {320, 568}, const std::function<void(VQTMediaGroupViewController&)>& prepare = {})
    {
        auto screen = make<VQTMediaGroupViewController>(group);
        screen->setLibraryViewController(library.get());
        screen->setMediaGroupPresentation(presentation);
        if (prepare) prepare(*screen);
        navigation = make<NavigationController>(Ref<ViewController>(screen));
        window = make<Window>(Rect{0, 0, size.width, size.height});
        navigation->view()->setFrame({0, 0, size.width, size.height});
        window->addSubview(navigation->view());
        screen->viewWillAppear(false);
        window->layoutIfNeeded();
        window->drawFrame();
        return screen;
    }
    static std::vector<std::string> titles(const AlertView& sheet) { return sheet.otherButtonTitles(); }
    static void click(AlertView& sheet, const std::string& title)
    {
        const std::vector<std::string>& all = sheet.otherButtonTitles();
        const auto found = std::find(all.begin(), all.end(), title);
        ASSERT_NE(found, all.end()) << title;
        sheet.clickButtonAtIndex(sheet.firstOtherButtonIndex() + (found - all.begin()));
    }

    Host host;
    Ref<VQPellucorViewController> library = make<VQPellucorViewController>(std::vector<std::int32_t>{1});
    Ref<qbtest::AlertViewRecorder> alerts = make<qbtest::AlertViewRecorder>();
    Ref<qbtest::TestMediaSource> source = make<qbtest::TestMediaSource>("crates");
    Ref<KWCMutableMediaGroup> group = qbtest::makeGroup("night-drive");
    Ref<ScriptedPresentation> presentation = make<ScriptedPresentation>();
    Ref<NavigationController> navigation;
    Ref<Window> window;
};

TEST_F(GroupScreenTest, SectionsAreTitledAndARowOfALaterSectionReportsItsContentIndex)
{
    fill({{"A", 10}, {"B", 5}, {"C", 3}});
    const Ref<VQTMediaGroupViewController> screen = show();
    const Ref<TableView>& table = screen->tableView();
    ASSERT_EQ(table->numberOfSections(), 3);
    for (std::int64_t section = 0; section < 3; ++section)
        EXPECT_EQ(screen->titleForHeaderInSection(*table, section), std::string(1, static_cast<char>('A' + section)));
    EXPECT_EQ(screen->heightForHeaderInSection(*table, 1), VQTMediaGroupViewController::kSectionHeaderHeight);
    EXPECT_EQ(table->numberOfRowsInSection(1), 5);
    EXPECT_EQ(screen->title(), "Night Drive");

    screen->didSelectRowAtIndexPath(*table, {1, 2});
    ASSERT_EQ(host.choices.size(), 1u);
    EXPECT_EQ(host.choices[0].index, 12u);
    EXPECT_EQ(host.choices[0].object, (*presentation->content())[12]);
    EXPECT_EQ(host.choices[0].listed, 18u);
    EXPECT_EQ(host.choices[0].collection, Ref<Object>(group));
    EXPECT_EQ(host.choices[0].groupingType, 4);
    // A row that is not there reports nothing.
    EXPECT_FALSE(screen->contentIndexForIndexPath({2, 3}));
    // The rows drawn asked for tempo and key by their content indexes; section B's first is 10.
    EXPECT_NE(std::find(presentation->asked.begin(), presentation->asked.end(), 3), presentation->asked.end());
    EXPECT_EQ(std::find(presentation->asked.begin(), presentation->asked.end(), 17), presentation->asked.end());   // off screen
    screen->tableView()->setContentOffset(screen->tableView()->rectForRowAtIndexPath({1, 0}).y);
    window->layoutIfNeeded();
    window->drawFrame();
    EXPECT_NE(std::find(presentation->asked.begin(), presentation->asked.end(), 10), presentation->asked.end());
}

TEST_F(GroupScreenTest, WithoutSectionsTheRowsAreTheContentUnderACountingHeader)
{
    fill({{"", 12}});
    const Ref<VQTMediaGroupViewController> screen = show();
    ASSERT_EQ(screen->tableView()->numberOfSections(), 1);
    EXPECT_EQ(screen->titleForHeaderInSection(*screen->tableView(), 0), std::nullopt);
    EXPECT_EQ(screen->heightForHeaderInSection(*screen->tableView(), 0), 0.0);
    ASSERT_EQ(screen->tableView()->tableHeaderView(), screen->tableHeaderView());
    EXPECT_EQ(screen->tableHeaderView()->itemCountLabel()->text(), "12 Songs");
    const auto cell = dynamicRefCast<VQTMediaObjectCell>(screen->tableView()->cellForRowAtIndexPath({0, 3}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->mediaObject(), (*presentation->content())[3]);
    // A tap reaches the host with the row as its index and the table's grouping type.
    screen->setGroupingType(1);
    screen->didSelectRowAtIndexPath(*screen->tableView(), {0, 3});
    ASSERT_EQ(host.choices.size(), 1u);
    EXPECT_EQ(host.choices[0].index, 3u);
    EXPECT_EQ(host.choices[0].groupingType, 1);
}

TEST_F(GroupScreenTest, AChildGroupOrItsPlaceholderOpensAGroupScreenOnTheStack)
{
    auto child = qbtest::makeGroup("child");
    child->setName("B-Sides");
    auto later = qbtest::makeGroup("later");
    later->setName("Later");
    presentation->setContent(
        KWCPresentationContent{Ref<Object>(child), Ref<Object>(KWCMediaGroupPresentation::presentationPlaceholderWithName("Later", later))});
    const Ref<VQTMediaGroupViewController> screen = show();
    screen->didSelectRowAtIndexPath(*screen->tableView(), {0, 0});
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    const auto opened = dynamicRefCast<VQTMediaGroupViewController>(navigation->topViewController());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->mediaGroup(), Ref<KWCMediaGroup>(child));
    EXPECT_EQ(opened->libraryViewController(), library);
    EXPECT_EQ(opened->tableCellViewThemeStyleName(), "itunesTableCellViewStyles");
    EXPECT_TRUE(host.choices.empty());

    navigation->popViewController(false);
    screen->didSelectRowAtIndexPath(*screen->tableView(), {0, 1});
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(dynamicRefCast<VQTMediaGroupViewController>(navigation->topViewController())->mediaGroup(), Ref<KWCMediaGroup>(later));

    // The window widens from compact to regular: back to the root, at once.
    window->setFrame({0, 0, 1024, 768});
    navigation->view()->setFrame({0, 0, 1024, 768});
    ASSERT_EQ(screen->horizontalSizeClass(), UserInterfaceSizeClass::regular);
    screen->traitCollectionDidChange(UserInterfaceSizeClass::compact);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(GroupScreenTest, GridTilesAreCentredWithEqualGaps)
{
    struct Case {
        double width;
        double gap;
    };
    for (const Case& each : {Case{320, 47}, Case{768, 23}, Case{1024, 24}}) {
        const EdgeInsets inset = VQTMediaGroupViewController::centredSectionInset(each.width);
        EXPECT_EQ(inset.left, each.gap) << each.width;
        EXPECT_EQ(inset.right, each.gap) << each.width;
        EXPECT_EQ(inset.top, 5.0) << each.width;
        EXPECT_EQ(inset.bottom, 5.0) << each.width;
    }
}

TEST_F(GroupScreenTest, TheStoredLayoutChoosesTheGridAndEveryScreenOfTheSourceFollowsTheButton)
{
    fill({{"", 6}});
    Defaults::standard().setIntegerForKey(1, "itunesMediaContentLayout");
    const Ref<VQTMediaGroupViewController> screen = show({768, 1024});
    ASSERT_EQ(screen->contentLayout(), VQTMediaGroupViewController::kLayoutGrid);
    EXPECT_EQ(screen->contentScrollView(), Ref<View>(screen->collectionView()));
    EXPECT_EQ(screen->collectionView()->superview(), screen->view());
    EXPECT_EQ(screen->tableView()->superview(), nullptr);
    EXPECT_EQ(screen->collectionView()->numberOfItemsInSection(0), 6);
    EXPECT_EQ(screen->insetForSection(*screen->collectionView(), 0)->left, 23.0);

    auto other = make<VQTMediaGroupViewController>(group);
    other->setMediaGroupPresentation(presentation);
    (void)other->view();
    EXPECT_EQ(other->contentLayout(), VQTMediaGroupViewController::kLayoutGrid);
    // The list layout button of one screen switches both.
    auto button = make<Button>();
    button->setTag(VQTMediaGroupViewController::kLayoutTable);
    screen->toggleContentLayout(*button);
    EXPECT_EQ(screen->contentLayout(), VQTMediaGroupViewController::kLayoutTable);
    EXPECT_EQ(other->contentLayout(), VQTMediaGroupViewController::kLayoutTable);
    EXPECT_EQ(screen->tableView()->superview(), screen->view());
    EXPECT_EQ(screen->collectionView()->superview(), nullptr);
    EXPECT_EQ(Defaults::standard().integerForKey("itunesMediaContentLayout"), 0);

    // A grid too narrow for one tile shows nothing at all.
    screen->collectionView()->setFrame({0, 0, 226, 500});
    EXPECT_EQ(screen->numberOfSectionsInCollectionView(*screen->collectionView()), 0);
}

TEST_F(GroupScreenTest, AHolderThatRefusesTheGridKeepsTheTableAndStoresNothing)
{
    fill({{"", 2}});
    Defaults::standard().setIntegerForKey(1, "itunesMediaContentLayout");
    auto holder = make<TableOnly>();
    auto screen = make<VQTMediaGroupViewController>(group);
    screen->setDelegate(WeakInterface<VQTMediaGroupViewControllerDelegate>(holder.get()));
    screen->setMediaGroupPresentation(presentation);
    (void)screen->view();
    screen->viewWillAppear(false);
    EXPECT_EQ(screen->contentLayout(), VQTMediaGroupViewController::kLayoutTable);
    EXPECT_EQ(screen->tableView()->superview(), screen->view());
    EXPECT_EQ(Defaults::standard().integerForKey("itunesMediaContentLayout"), 1);
}

TEST_F(GroupScreenTest, EmptyErrorAndLoadingStatesShowTheirViews)
{
    presentation->setContent(KWCPresentationContent{});
    const Ref<VQTMediaGroupViewController> screen = show();
    // Loaded and empty: the placeholder, no header.
    EXPECT_TRUE(screen->isPlaceholderShown());
    EXPECT_EQ(screen->tableView()->tableHeaderView(), nullptr);
    // Loading with nothing yet: the spinner waits its half second, and no placeholder.
    presentation->setLoading(true);
    EXPECT_FALSE(screen->isPlaceholderShown());
    EXPECT_EQ(screen->loadingView()->superview(), screen->view());
    EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return screen->loadingView()->isAnimating(); }, std::chrono::milliseconds(60000)));
    // Rows arrive: the spinner goes.
    presentation->setLoading(false);
    fill({{"", 3}});
    EXPECT_EQ(screen->loadingView()->superview(), nullptr);
    EXPECT_FALSE(screen->isPlaceholderShown());
    // A failure shows its text.
    presentation->setError(Error("The playlist could not be read."));
    EXPECT_TRUE(screen->isPlaceholderShown());
    EXPECT_EQ(screen->placeholderView()->label()->text(), "The playlist could not be read.");
    // Without a presentation the list is empty.
    screen->setMediaGroupPresentation(nullptr);
    EXPECT_EQ(screen->tableView()->numberOfSections(), 0);
    EXPECT_EQ(screen->tableView()->tableHeaderView(), nullptr);
}

TEST_F(GroupScreenTest, TheSortSheetSortsTurnsTheDirectionResetsAndStoresTheChoice)
{
    fill({{"", 4}});
    const Ref<VQTMediaGroupViewController> screen = show();
    screen->setSortingPersistenceKey("tests");
    auto sender = make<Button>();
    screen->sort(*sender);
    ASSERT_NE(screen->sortActionSheet(), nullptr);
    EXPECT_EQ(screen->sortActionSheet()->title(), "Sort songs by:");
    EXPECT_EQ(titles(*screen->sortActionSheet()), (std::vector<std::string>{"BPM", "Key", "Key Mode"}));
    EXPECT_EQ(screen->sortActionSheet()->cancelButtonTitle(), "Cancel");
    click(*screen->sortActionSheet(), "Key");
    ASSERT_EQ(presentation->current, presentation->options[1]);
    EXPECT_TRUE(presentation->current->ascending());
    EXPECT_EQ(Defaults::standard().stringForKey("testsMediaGroupSortOption"), "key");
    EXPECT_TRUE(Defaults::standard().boolForKey("testsMediaGroupSortAscending"));
    EXPECT_TRUE(screen->tableHeaderView()->isSortActive());

    // The same option again: descending, marked so in the next sheet.
    screen->sort(*sender);
    EXPECT_EQ(titles(*screen->sortActionSheet()), (std::vector<std::string>{"Reset", "BPM", "Key \u2191", "Key Mode"}));
    click(*screen->sortActionSheet(), "Key \u2191");
    EXPECT_FALSE(presentation->current->ascending());
    EXPECT_FALSE(Defaults::standard().boolForKey("testsMediaGroupSortAscending"));
    screen->sort(*sender);
    EXPECT_EQ(titles(*screen->sortActionSheet())[2], "Key \u2193");

    // The first option whose name begins the title wins: "Key Mode" finds "Key".
    EXPECT_EQ(screen->sortOptionWithName("Key Mode"), presentation->options[1]);

    click(*screen->sortActionSheet(), "Reset");
    EXPECT_EQ(presentation->current, nullptr);
    EXPECT_TRUE(Defaults::standard().objectForKey("testsMediaGroupSortOption").isNone());
    EXPECT_FALSE(screen->tableHeaderView()->isSortActive());

    // A stored sort is applied on appearing, once.
    Defaults::standard().setObjectForKey(Value(std::string("bpm")), "testsMediaGroupSortOption");
    Defaults::standard().setBoolForKey(true, "testsMediaGroupSortAscending");
    screen->viewWillAppear(false);
    ASSERT_EQ(presentation->current, presentation->options[0]);
    EXPECT_TRUE(presentation->current->ascending());
    const int sorts = presentation->sorts;
    screen->viewWillAppear(false);
    EXPECT_EQ(presentation->sorts, sorts);
}

TEST_F(GroupScreenTest, AddAllToQueueHandsOverOnlyTheMediaObjectsInContentOrder)
{
    fill({{"", 3}});
    KWCPresentationContent content = *presentation->content();
    content.insert(content.begin() + 1, qbtest::makeGroup("inner"));
    presentation->setContent(std::move(content));
    const Ref<VQTMediaGroupViewController> screen = show();
    auto sender = make<Button>();
    screen->showMoreActions(*sender);
    EXPECT_TRUE(titles(*screen->moreActionSheet()).empty());
    screen->setBulkQueueActionsAllowed(true);
    screen->setAnalyseSongsEnabled(true);
    screen->showMoreActions(*sender);
    EXPECT_EQ(titles(*screen->moreActionSheet()), (std::vector<std::string>{"Analyze Songs", "Add all to Queue", "Remove all from Queue"}));
    click(*screen->moreActionSheet(), "Add all to Queue");
    EXPECT_EQ(host.queued, (std::vector<std::size_t>{3}));
}

TEST_F(GroupScreenTest, ControllerBrowsingMovesThroughSectionsAndSelectsWithTheContentIndex)
{
    fill({{"A", 2}, {"B", 0}, {"C", 2}});
    const Ref<VQTMediaGroupViewController> screen = show();
    screen->externalControlDown();
    EXPECT_EQ(screen->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 0}));
    screen->externalControlUp();   // at the top: stays
    EXPECT_EQ(screen->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 0}));
    screen->externalControlDown();
    screen->externalControlDown();   // into the empty section
    EXPECT_EQ(screen->externalControlIndexPathForHighlightedRow(), (IndexPath{1, 0}));
    screen->externalControlDown();
    EXPECT_EQ(screen->externalControlIndexPathForHighlightedRow(), (IndexPath{2, 0}));
    screen->externalControlUp();   // the section above is empty: stays
    EXPECT_EQ(screen->externalControlIndexPathForHighlightedRow(), (IndexPath{2, 0}));
    screen->externalControlDown();
    screen->externalControlDown();   // past the end: stays
    EXPECT_EQ(screen->externalControlIndexPathForHighlightedRow(), (IndexPath{2, 1}));
    EXPECT_TRUE(screen->tableView()->cellForRowAtIndexPath({2, 1})->isHighlighted());
    screen->externalControlSelect();
    ASSERT_EQ(host.choices.size(), 1u);
    EXPECT_EQ(host.choices[0].index, 3u);

    // The preview command opens the bar for the highlighted song and closes it again; a move
    // of the highlight stops the preview.
    auto player = make<qbtest::RecordingPreviewPlayer>();
    VQMediaAudioPlayer::setSharedPlayer(player);
    screen->externalControlTogglePreview();
    ASSERT_EQ(player->loads, 1);
    ASSERT_NE(screen->previewPlayerViewController(), nullptr);
    EXPECT_TRUE(player->currentItem()->isMediaObjectEqualTo((*presentation->content())[3].get()));
    screen->externalControlTogglePreview();
    EXPECT_EQ(screen->previewPlayerViewController(), nullptr);
    screen->externalControlTogglePreview();
    ASSERT_NE(player->currentItem(), nullptr);
    screen->externalControlUp();
    EXPECT_EQ(player->currentItem(), nullptr);
    EXPECT_EQ(screen->previewPlayerViewController(), nullptr);
}

TEST_F(GroupScreenTest, GridTilesLoadWithTheirContentIndexAndTheirPreviewOpensAndCloses)
{
    fill({{"A", 2}, {"B", 3}});
    Defaults::standard().setIntegerForKey(VQTMediaGroupViewController::kLayoutGrid, "itunesMediaContentLayout");
    auto player = make<qbtest::RecordingPreviewPlayer>();
    VQMediaAudioPlayer::setSharedPlayer(player);
    const Ref<VQTMediaGroupViewController> screen = show({768, 1024});
    const Ref<CollectionView>& grid = screen->collectionView();
    ASSERT_EQ(grid->numberOfSections(), 2);
    qbtest::keepForInspection(*window->snapshot(), "group-grid-768.png");
    const auto tile = dynamicRefCast<VQTMediaObjectCollectionViewCell>(grid->cellForItemAtIndexPath({1, 1}));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->mediaObject(), (*presentation->content())[3]);
    tile->loadMediaObject();
    ASSERT_EQ(host.choices.size(), 1u);
    EXPECT_EQ(host.choices[0].index, 3u);
    EXPECT_EQ(host.choices[0].object, (*presentation->content())[3]);
    // A tap on a tile reports its object too.
    screen->didSelectItemAtIndexPath(*grid, {0, 1});
    ASSERT_EQ(host.choices.size(), 2u);
    EXPECT_EQ(host.choices[1].index, 1u);

    tile->preview();
    ASSERT_EQ(player->loads, 1);
    ASSERT_NE(screen->previewPlayerViewController(), nullptr);
    EXPECT_TRUE(screen->previewPlayerViewController()->audioPlayerItem()->isMediaObjectEqualTo(tile->mediaObject().get()));
    tile->preview();   // the same tile again: the bar closes
    EXPECT_EQ(screen->previewPlayerViewController(), nullptr);
    EXPECT_EQ(player->loads, 1);
}

TEST_F(GroupScreenTest, AHeldSongRowOrTilePeeksAtItsSongAndPressingThroughChoosesItAsATapDoes)
{
    fill({{"A", 2}, {"B", 3}});
    auto inner = qbtest::makeGroup("inner");
    inner->setName("B-Sides");
    KWCPresentationContent content = *presentation->content();
    content[1] = Ref<Object>(inner);   // section A's second row is a group
    presentation->setContent(std::move(content));
    auto player = make<qbtest::RecordingPreviewPlayer>();
    VQMediaAudioPlayer::setSharedPlayer(player);
    const Ref<VQTMediaGroupViewController> screen = show({768, 1024});
    screen->viewDidAppear(false);

    const Ref<VQMediaPeekPresenter> rows = screen->tablePeekPresenter();
    ASSERT_NE(rows, nullptr);
    // The group's row has no peek.
    EXPECT_FALSE(rows->peek({0, 1}));
    ASSERT_TRUE(rows->peek({1, 1}));
    const Ref<VQT3DTouchPreviewPlayerViewController> card = rows->card();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->audioPlayerItem()->isMediaObjectEqualTo((*presentation->content())[3].get()));
    EXPECT_EQ(card->audioPlayerItem()->source().get(), screen.get());
    EXPECT_EQ(player->currentItem(), card->audioPlayerItem());
    ASSERT_TRUE(rows->pop());
    ASSERT_EQ(host.choices.size(), 1u);
    EXPECT_EQ(host.choices[0].index, 3u);
    EXPECT_EQ(host.choices[0].object, (*presentation->content())[3]);
    EXPECT_EQ(rows->card(), nullptr);
    // The grid's tiles peek and pop the same way.
    screen->setContentLayout(VQTMediaGroupViewController::kLayoutGrid);
    window->layoutIfNeeded();
    window->drawFrame();
    const Ref<VQMediaPeekPresenter> tiles = screen->collectionPeekPresenter();
    ASSERT_NE(tiles, nullptr);
    ASSERT_TRUE(tiles->peek({1, 0}));
    host.choices.clear();
    ASSERT_TRUE(tiles->pop());
    ASSERT_EQ(host.choices.size(), 1u);
    EXPECT_EQ(host.choices[0].object, (*presentation->content())[2]);
    // Leaving takes a card away.
    ASSERT_TRUE(tiles->peek({1, 1}));
    screen->viewWillDisappear(false);
    EXPECT_EQ(tiles->card(), nullptr);
}

/// A group screen whose choosing of a child group fails, as a broken source would.
class FailingGroupScreen : public VQTMediaGroupViewController {
public:
    using VQTMediaGroupViewController::VQTMediaGroupViewController;
    bool itemWasSelected(const Ref<Object>& object) override
    {
        if (dynamicRefCast<KWCMediaGroup>(object)) throw std::runtime_error("the group went away");
        return false;
    }
};

TEST_F(GroupScreenTest, AControllersHighlightInTheGridComesToTheMiddleLoadsItsTileAndBackEndsIt)
{
    fill({{"A", 30}});
    Defaults::standard().setIntegerForKey(VQTMediaGroupViewController::kLayoutGrid, "itunesMediaContentLayout");
    const Ref<VQTMediaGroupViewController> screen = show({768, 1024});
    const Ref<CollectionView>& grid = screen->collectionView();
    ASSERT_EQ(grid->superview(), screen->view());
    // The screen is one link of the chain: commands come through the controller's interface.
    VQPellucorExternalControl& link = *screen;
    link.externalControlSelect();   // nothing highlighted: nothing chosen
    EXPECT_TRUE(host.choices.empty());
    link.externalControlDown();
    EXPECT_EQ(screen->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 0}));
    EXPECT_DOUBLE_EQ(grid->contentOffset(), 0.0);   // the first line cannot come further up
    for (int i = 0; i < 13; ++i) link.externalControlDown();
    ASSERT_EQ(screen->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 13}));
    // The fifth line's tile stands in the middle of the grid, lit; the first one is out.
    const Rect tile = grid->frameForItemAtIndexPath({0, 13});
    EXPECT_DOUBLE_EQ(grid->contentOffset(), tile.midY() - grid->bounds().height / 2.0);
    ASSERT_NE(grid->cellForItemAtIndexPath({0, 13}), nullptr);
    EXPECT_TRUE(grid->cellForItemAtIndexPath({0, 13})->isHighlighted());
    const std::vector<Ref<CollectionViewCell>> shown = grid->visibleCells();
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const Ref<CollectionViewCell>& cell) { return cell->isHighlighted(); }), 1);
    link.externalControlUp();
    EXPECT_TRUE(grid->cellForItemAtIndexPath({0, 12})->isHighlighted());
    EXPECT_FALSE(grid->cellForItemAtIndexPath({0, 13})->isHighlighted());

    // Select hands the tile's song to the host with its place in the content; the highlight stays.
    link.externalControlSelect();
    ASSERT_EQ(host.choices.size(), 1u);
    EXPECT_EQ(host.choices[0].index, 12u);
    EXPECT_EQ(host.choices[0].object, (*presentation->content())[12]);
    EXPECT_EQ(screen->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 12}));
    // Back ends the highlight and puts the tile out; leaving is for the screens around it.
    link.externalControlBack();
    EXPECT_FALSE(screen->externalControlIndexPathForHighlightedRow());
    EXPECT_FALSE(grid->cellForItemAtIndexPath({0, 12})->isHighlighted());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    link.externalControlSelect();
    EXPECT_EQ(host.choices.size(), 1u);
}

TEST_F(GroupScreenTest, TheUsersSelectionBecomesTheControllersHighlight)
{
    fill({{"A", 6}});
    const Ref<VQTMediaGroupViewController> screen = show();
    screen->externalControlClearSelection();   // nothing selected: no highlight
    EXPECT_FALSE(screen->externalControlIndexPathForHighlightedRow());
    screen->externalControlDown();
    screen->tableView()->selectRowAtIndexPath({0, 3}, false);
    screen->externalControlClearSelection();
    EXPECT_EQ(screen->tableView()->indexPathForSelectedRow(), std::nullopt);
    EXPECT_EQ(screen->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 3}));
    EXPECT_TRUE(screen->tableView()->cellForRowAtIndexPath({0, 3})->isHighlighted());
    EXPECT_FALSE(screen->tableView()->cellForRowAtIndexPath({0, 0})->isHighlighted());
    screen->externalControlDown();
    EXPECT_EQ(screen->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 4}));

    // In the grid the first selected tile is taken.
    Defaults::standard().setIntegerForKey(VQTMediaGroupViewController::kLayoutGrid, "itunesMediaContentLayout");
    window->setFrame({0, 0, 768, 1024});
    navigation->view()->setFrame({0, 0, 768, 1024});
    window->layoutIfNeeded();
    ASSERT_EQ(screen->contentLayout(), VQTMediaGroupViewController::kLayoutGrid);
    EXPECT_FALSE(screen->externalControlIndexPathForHighlightedRow());   // a layout change ends it
    screen->collectionView()->selectItemAtIndexPath({0, 2});
    screen->externalControlClearSelection();
    EXPECT_TRUE(screen->collectionView()->indexPathsForSelectedItems().empty());
    EXPECT_EQ(screen->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 2}));
}

TEST_F(GroupScreenTest, SelectOnAGroupRowOpensItAndAFailureThereIsLoggedAndEndsTheHighlight)
{
    auto child = qbtest::makeGroup("child");
    child->setName("B-Sides");
    presentation->setContent(KWCPresentationContent{Ref<Object>(child)});
    const Ref<VQTMediaGroupViewController> screen = show();
    screen->externalControlDown();
    screen->externalControlSelect();
    EXPECT_EQ(screen->tableView()->indexPathForSelectedRow(), (IndexPath{0, 0}));
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(dynamicRefCast<VQTMediaGroupViewController>(navigation->topViewController())->mediaGroup(), Ref<KWCMediaGroup>(child));

    auto failing = make<FailingGroupScreen>(group);
    failing->setLibraryViewController(library.get());
    failing->setMediaGroupPresentation(presentation);
    navigation->setViewControllers({failing}, false);
    window->layoutIfNeeded();
    failing->externalControlDown();
    ASSERT_TRUE(failing->externalControlIndexPathForHighlightedRow());
    LogCapture log(LogCapture::Threads::callingOnly);
    EXPECT_NO_THROW(failing->externalControlSelect());
    EXPECT_FALSE(failing->externalControlIndexPathForHighlightedRow());
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string line = log.lines().front();
    EXPECT_NE(line.find("externalControlSelect"), std::string::npos) << line;
    EXPECT_NE(line.find(" [Line "), std::string::npos) << line;
    EXPECT_NE(line.find("the group went away"), std::string::npos) << line;
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

/// A saved state holding only a scroll position.
StateArchive savedOffset(double y)
{
    StateArchive archive;
    archive.encodeValue(VQTMediaGroupViewController::kContentOffsetKey, ArchivedGeometry::valueOfPoint({0.0, y}));
    return archive;
}

TEST_F(GroupScreenTest, TheScrollPositionIsKeptUnderTheScreensKeyAndOneAboveTheTopComesBackAsTheTop)
{
    fill({{"All", 40}});
    const std::string key = "NightDriveGroupState";
    Defaults::standard().removeObjectForKey(key);
    {
        // Without a key of its own the screen keeps nothing.
        const Ref<VQTMediaGroupViewController> screen = show();
        StateArchive archive;
        EXPECT_FALSE(screen->saveState(archive));
        EXPECT_TRUE(archive.values().empty());
    }
    {
        const Ref<VQTMediaGroupViewController> screen = show();
        screen->setStatePersistenceKey(key);
        screen->tableView()->setContentOffset(700.0);
        screen->viewWillDisappear(false);   // leaving stores the state
        ASSERT_FALSE(Defaults::standard().objectForKey(key).isNoneOrNull());
    }
    const Ref<VQTMediaGroupViewController> screen = show();
    screen->setStatePersistenceKey(key);
    screen->initiateRestoreState();
    EXPECT_EQ(screen->tableView()->contentOffset(), 700.0);
    EXPECT_EQ(screen->restoreContentOffset(), (Point{}));   // loaded already: nothing waits

    screen->restoreState(savedOffset(-300.0));
    EXPECT_EQ(screen->tableView()->contentOffset(), -screen->tableView()->contentInset().top);
    Defaults::standard().removeObjectForKey(key);
}

TEST_F(GroupScreenTest, ARestoredScrollPositionWaitsForTheContentAndALaterReloadLeavesTheListAlone)
{
    presentation->setLoading(true);
    const Ref<VQTMediaGroupViewController> screen = show();
    screen->restoreState(savedOffset(700.0));
    // No rows yet: the list stays at its top and the position waits.
    EXPECT_EQ(screen->tableView()->contentOffset(), -screen->tableView()->contentInset().top);
    EXPECT_EQ(screen->restoreContentOffset(), (Point{0.0, 700.0}));
    fill({{"All", 40}});
    presentation->setLoading(false);
    EXPECT_EQ(screen->tableView()->contentOffset(), 700.0);
    EXPECT_EQ(screen->restoreContentOffset(), (Point{}));

    // The DJ scrolls back up; reloading the group does not take the list back down.
    screen->tableView()->setContentOffset(58.0);
    presentation->setLoading(true);
    presentation->setLoading(false);
    EXPECT_EQ(screen->tableView()->contentOffset(), 58.0);
}

TEST_F(GroupScreenTest, AScreenThatRestoresAfterSetUpWaitsForItsGroupToLoadWhenItAppearsBeforeThat)
{
    const std::string key = "NightDriveGroupState";
    Defaults::standard().setObjectForKey(Value(*savedOffset(700.0).archived()), key);
    const auto restoring = [&](VQTMediaGroupViewController& screen) {
        screen.setStatePersistenceKey(key);
        screen.setDoRestoreStateAfterInitialisation(true);
    };
    // Loaded when it appears: restored after the appearance.
    fill({{"All", 40}});
    {
        const Ref<VQTMediaGroupViewController> screen = show({320, 568}, restoring);
        ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return screen->tableView()->contentOffset() == 700.0; }, std::chrono::seconds(60)));
    }
    // Not loaded yet, as on a fresh start: nothing moves until the group has loaded.
    group->setLoaded(false);
    presentation->setContent({});
    const Ref<VQTMediaGroupViewController> screen = show({320, 568}, restoring);
    qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(screen->tableView()->contentOffset(), -screen->tableView()->contentInset().top);
    fill({{"All", 40}});
    group->setLoaded(true);
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return screen->tableView()->contentOffset() == 700.0; }, std::chrono::seconds(60)));
    // Loading again later does not take the list back: the DJ's own scrolling stands.
    screen->tableView()->setContentOffset(58.0);
    group->setLoaded(false);
    group->setLoaded(true);
    qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(screen->tableView()->contentOffset(), 58.0);
    Defaults::standard().removeObjectForKey(key);
}

TEST_F(GroupScreenTest, DraggingEitherListTakesTheControllersHighlightOff)
{
    fill({{"All", 40}});
    for (const std::int64_t layout : {VQTMediaGroupViewController::kLayoutTable, VQTMediaGroupViewController::kLayoutGrid}) {
        Defaults::standard().setIntegerForKey(layout, "itunesMediaContentLayout");
        const Ref<VQTMediaGroupViewController> screen = show({768, 1024});
        ASSERT_EQ(screen->contentLayout(), layout);
        screen->externalControlDown();
        screen->externalControlDown();
        ASSERT_EQ(screen->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 1})) << layout;
        // A finger lands on the list and drags it up.
        window->injectTouch(0, TouchPhase::began, {380, 600}, 1.0);
        window->injectTouch(0, TouchPhase::moved, {380, 560}, 1.1);
        window->injectTouch(0, TouchPhase::moved, {380, 500}, 1.2);
        window->injectTouch(0, TouchPhase::ended, {380, 500}, 1.3);
        EXPECT_FALSE(screen->externalControlIndexPathForHighlightedRow()) << layout;
        EXPECT_GT(ScrollableContent::contentOffset(*screen->contentScrollView()), 0.0) << layout;
    }
}

TEST_F(GroupScreenTest, BothListsEndAboveTheBottomBarUnlessTheScreenLeavesItsInsetsAlone)
{
    fill({{"All", 40}});
    const platform::DeviceProfileOverride tablet(qbtest::profileOfScale(1.0));
    const Ref<VQTMediaGroupViewController> screen = show({768, 1024});
    const EdgeInsets clear{0.0, 0.0, VQMediaSectionViewController::kTabletBottomInset, 0.0};
    EXPECT_EQ(screen->tableView()->contentInset(), clear);
    EXPECT_EQ(screen->collectionView()->contentInset(), clear);
    // Again with the bars as they were: a scrolled list keeps its place.
    screen->tableView()->setContentOffset(300.0);
    screen->updateScrollInsets();
    EXPECT_EQ(screen->tableView()->contentOffset(), 300.0);

    // A screen that leaves its insets alone has none, and its list stays at its top.
    auto bare = make<VQTMediaGroupViewController>(group);
    bare->setShouldAdjustScrollInsets(false);
    bare->setMediaGroupPresentation(presentation);
    bare->view()->setFrame({0, 0, 768, 1024});
    window->addSubview(bare->view());
    window->layoutIfNeeded();
    EXPECT_EQ(bare->tableView()->contentInset(), EdgeInsets{});
    EXPECT_EQ(bare->collectionView()->contentInset(), EdgeInsets{});
    EXPECT_EQ(bare->tableView()->contentOffset(), 0.0);
}

/// A presentation that loads again when asked.
class ReloadablePresentation : public ScriptedPresentation, public KWCReloadableMediaGroupPresentation {
public:
    void reloadContent() override
    {
        ++reloads;
        setLoading(true);
    }
    int reloads = 0;
};

TEST_F(GroupScreenTest, AReloadableGroupsTableIsPulledDownToLoadAgainAndItsIndicatorEndsWithTheLoad)
{
    // A presentation that cannot load again offers no pulling.
    fill({{"All", 5}});
    const Ref<VQTMediaGroupViewController> plain = show();
    const auto plainTable = dynamicRefCast<VQMediaTableView>(plain->tableView());
    ASSERT_NE(plainTable, nullptr);
    EXPECT_FALSE(plainTable->allowsPullToReload());

    auto reloadable = make<ReloadablePresentation>();
    presentation = reloadable;
    fill({{"All", 5}});
    const Ref<VQTMediaGroupViewController> screen = show();
    const auto table = dynamicRefCast<VQMediaTableView>(screen->tableView());
    ASSERT_TRUE(table->allowsPullToReload());
    // The rows pulled down past their top and let go: the group loads again; the rows stay
    // shown meanwhile, so the indicator goes at once.
    const auto pull = [&](double at) {
        window->injectTouch(0, TouchPhase::began, {160, 150}, at);
        window->injectTouch(0, TouchPhase::moved, {160, 200}, at + 0.1);
        window->injectTouch(0, TouchPhase::moved, {160, 260}, at + 0.2);
        window->injectTouch(0, TouchPhase::ended, {160, 260}, at + 0.3);
    };
    pull(1.0);
    EXPECT_EQ(reloadable->reloads, 1);
    EXPECT_FALSE(table->refreshControl()->isRefreshing());
    reloadable->setLoading(false);

    // An empty group pulled (its placeholder lies over the rows, so the pull is let go on the
    // indicator itself): the indicator shows the load, without the spinner, to its end.
    fill({});
    table->refreshControl()->pullReleased(2.0 * platform::RefreshControl::kHeight);
    EXPECT_EQ(reloadable->reloads, 2);
    EXPECT_TRUE(table->refreshControl()->isRefreshing());
    EXPECT_FALSE(screen->loadingView()->superview() && screen->loadingView()->isAnimating());
    fill({{"All", 5}});
    reloadable->setLoading(false);
    EXPECT_FALSE(table->refreshControl()->isRefreshing());

    // Bound to a presentation that cannot load again, the table stops offering it.
    screen->setMediaGroupPresentation(make<ScriptedPresentation>());
    EXPECT_FALSE(table->allowsPullToReload());
}

/// A presentation that counts the pages it is asked for.
class PagedPresentation : public ScriptedPresentation, public KWCPageableMediaGroupPresentation {
public:
    void loadNextPage() override { ++pages; }
    bool isLoadingPage() const override { return false; }
    bool usePagePlaceholder() const override { return false; }
    void setUsePagePlaceholder(bool) override {}
    int pages = 0;
};

TEST_F(GroupScreenTest, APagedGroupAsksForItsNextPageWhenTheRowsComeToRestAtTheLastRow)
{
    auto paged = make<PagedPresentation>();
    presentation = paged;
    fill({{"A", 20}, {"B", 20}});
    const Ref<VQTMediaGroupViewController> screen = show();
    const Ref<TableView>& table = screen->tableView();
    const auto drag = [&](double at) {
        window->injectTouch(0, TouchPhase::began, {160, 500}, at);
        window->injectTouch(0, TouchPhase::moved, {160, 450}, at + 0.1);
        window->injectTouch(0, TouchPhase::moved, {160, 200}, at + 0.2);
        window->injectTouch(0, TouchPhase::ended, {160, 200}, at + 0.3);
    };
    drag(1.0);   // the middle of the list: no page
    EXPECT_GT(table->contentOffset(), 0.0);
    EXPECT_EQ(paged->pages, 0);
    table->setContentOffset(1.0e6);   // the end
    drag(2.0);
    EXPECT_EQ(paged->pages, 1);
    // A turn of the wheel at the end asks again; one back up, away from the last row, does not.
    table->scrollWheel({160, 300}, -1.0);
    EXPECT_EQ(paged->pages, 2);
    table->scrollWheel({160, 300}, 10.0);
    EXPECT_EQ(paged->pages, 2);
}

/// A history whose playing track the test sets.
class PlayingHistory : public qbtest::FakeHistory {
public:
    Ref<Object> currentTrack() const override { return playing; }
    void play(Ref<Object> track)
    {
        willChangeValueForKey(Key("currentTrack"));
        playing = std::move(track);
        didChangeValueForKey(Key("currentTrack"));
    }
    Ref<Object> playing;
};

TEST_F(GroupScreenTest, SortedByKeyTheRowsInKeyWithThePlayingTrackAreMarkedAndFollowIt)
{
    auto info = make<qbtest::TestExtendedInfoDataSource>();
    // C, A minor (the same signature), E; the fourth song has no key.
    info->keys = {{"song-0", Value(0)}, {"song-1", Value(1)}, {"song-2", Value(8)}, {"playing-c", Value(0)}, {"playing-e", Value(9)}};
    VQMediaObjectExtendedInfoDataSource::setSharedDataSource(info);
    fill({{"All", 4}});
    for (const Ref<Object>& song : *presentation->content()) dynamicRefCast<qbtest::TestMediaObject>(song)->setAttributes(ValueDictionary{});
    const auto trackOf = [](const std::string& identifier) {
        auto object = make<qbtest::TestMediaObject>(identifier);
        object->setAttributes(ValueDictionary{});
        auto track = qbtest::makeFakeTrack(identifier, "Artist");
        track->media = object;
        return track;
    };
    auto history = make<PlayingHistory>();
    history->playing = trackOf("playing-c");
    library->setHistoryDataSource(history);
    presentation->current = presentation->options[1];   // by key
    const Ref<VQTMediaGroupViewController> screen = show();
    const auto marks = [&] {
        std::vector<bool> marked;
        for (std::int64_t row = 0; row < 4; ++row) {
            const auto cell = dynamicRefCast<VQTMediaObjectCell>(screen->tableView()->cellForRowAtIndexPath({0, row}));
            const auto details = cell ? dynamicRefCast<VQMediaObjectDetailsView>(cell->detailsView()) : nullptr;
            marked.push_back(details && details->highlightKey());
        }
        return marked;
    };
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, false, false}));
    // Another track plays: the marks move with it.
    history->play(trackOf("playing-e"));
    window->layoutIfNeeded();
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, true, false}));
    // A playing track of unknown key is in key with nothing, not even the song of unknown key.
    history->play(trackOf("playing-unknown"));
    window->layoutIfNeeded();
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false, false}));
    // Sorted by tempo: no marks.
    history->play(trackOf("playing-c"));
    presentation->current = presentation->options[0];
    screen->tableView()->reloadData();
    window->layoutIfNeeded();
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false, false}));
    library->setHistoryDataSource(nullptr);
    VQMediaObjectExtendedInfoDataSource::setSharedDataSource(nullptr);
}

}  // namespace groupscreentests
