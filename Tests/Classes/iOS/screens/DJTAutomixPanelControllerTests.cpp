/*
 * Drives the automix settings panel without a user: it reads the table's rows through the panel's
 * own callbacks, flips Match, and hands over picked collections as the picker would. What the
 * panel changes is then read from the standard defaults, from the table's subviews or from the
 * automix controller. The fixture sets up a temporary application folder, a queue and an automix
 * controller, and removes the settings again afterwards, because the defaults object is shared
 * between tests.
 */
#include "Classes/iOS/screens/DJTAutomixPanelController.h"

#include "Classes/decks/automix/QBAutomixController.h"
#include "Classes/decks/queue/QBQueueController.h"
#include "Classes/iOS/screens/DJTPanelDetailCell.h"
#include "Classes/iOS/screens/DJTiTunesCollectionPickerController.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/TableFooterLabel.h"
#include "Platform/UI/TableView.h"

#include "Support/GuiApplicationSuite.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

using platform::make;
using platform::Ref;
using platform::Value;
using Row = DJTAutomixPanelController::Row;

/// Counts the automix controller's refusals for want of tracks.
class NoTracksCounter final : public platform::Object, public QBAutomixControllerDelegate {
public:
    // Without default tracks automix has nothing to fall back on, so an empty list ends in
    // automixHasNoTracks, the one message counted here.
    bool automixHasDefaultTracks() override { return false; }
    void automixSetDefaultTracks() override {}
    void automixHasNoTracks() override { ++noTracks; }
    void automixMatchNotAvailable() override {}
    void automixMatchCanNotStart() override {}
    void automixMatchNoResults() override {}
    void automixMatchError(const platform::Error&) override {}
    int noTracks = 0;
};

// The panel, the defaults and the counter are member initialisers; the queue and the automix
// controller are made in the constructor's body, once the folder they may use is in place.
class AutomixPanelTest : public qbtest::GuiApplicationSuite {
protected:
    AutomixPanelTest()
    {
        // The override comes first, since dataFolder() is resolved against it.
        platform::ApplicationContainer::setRootOverride(home.path());
        platform::FileManager::createFolder(platform::ApplicationContainer::dataFolder());
        queue = make<QBQueueController>();
        automix = make<QBAutomixController>();
        // The delegate is held weakly, so the fixture's refusals member is what keeps the counter
        // alive.
        automix->setDelegate(platform::WeakInterface<QBAutomixControllerDelegate>(refusals.get()));
    }
    ~AutomixPanelTest() override
    {
        // These keys live in the standard defaults. One left behind would change the starting rows
        // or the transition text of the next test.
        for (const std::string& key : {DJTAutomixPanelController::kMatchSetting, DJTAutomixPanelController::kShuffleSetting,
                                       DJTAutomixPanelController::kAutoSyncSetting, DJTAutomixPanelController::kTransitionNameSetting,
                                       DJTAutomixPanelController::kCrossfadeDurationSetting})
            defaults.removeObjectForKey(key);
        // Both controllers are released while the temporary root is still in force, automix ahead
        // of the queue made before it.
        automix = nullptr;
        queue = nullptr;
        platform::ApplicationContainer::setRootOverride({});
    }
    // Calls the panel's picker callback directly, with no picker on screen. An objects value of
    // nullopt stands for no collection at all, which the panel treats differently from a
    // collection with no songs.
    void pick(const std::optional<platform::ValueArray>& objects, std::int64_t id, const std::string& name, std::int32_t grouping)
    {
        auto picker = make<DJTiTunesCollectionPickerController>(panel.get(), automix->playlistID(), 0);
        panel->mediaCollectionPickerDidPickMediaObjects(*picker, objects, Value(id), name, grouping);
    }

    qbtest::TemporaryFolder home;
    platform::Defaults& defaults = platform::Defaults::standard();
    Ref<QBQueueController> queue;
    Ref<QBAutomixController> automix;
    Ref<NoTracksCounter> refusals = make<NoTracksCounter>();
    Ref<DJTAutomixPanelController> panel = make<DJTAutomixPanelController>();
};

TEST_F(AutomixPanelTest, MatchLeavesOneRowInEachSectionWithItsExplanationUnderThem)
{
    panel->view();
    panel->viewWillAppear(false);
    const Ref<platform::TableView> table = panel->tableView();
    // Asks for the sections and rows afresh at each call, so the same lambda gives the list before
    // and after Match is flipped.
    const auto texts = [&] {
        std::vector<std::string> shown;
        for (std::int64_t section = 0; section < table->numberOfSections(); ++section)
            for (std::int64_t row = 0; row < table->numberOfRowsInSection(section); ++row)
                shown.push_back(panel->cellForRowAtIndexPath(*table, {section, row})->textLabel()->text());
        return shown;
    };
    // Three rows in section 0 and two in section 1; Match later cuts this to one row in each.
    EXPECT_EQ(texts(), (std::vector<std::string>{"Match", "Automix Queue", "Source", "Shuffle", "Transition"}));
    EXPECT_EQ(panel->titleForHeaderInSection(*table, 0), "Music Source");

    panel->a_toggleMatch(true);
    EXPECT_TRUE(defaults.boolForKey(DJTAutomixPanelController::kMatchSetting));
    EXPECT_EQ(texts(), (std::vector<std::string>{"Match", "Transition"}));
    // The explanation is found by type among the table's subviews. The reference kept here lets
    // the test ask the label for its superview after the panel has taken it out.
    const Ref<platform::TableFooterLabel> footer = [&] {
        for (const Ref<platform::View>& view : table->subviews())
            if (auto label = platform::dynamicRefCast<platform::TableFooterLabel>(view)) return label;
        return Ref<platform::TableFooterLabel>();
    }();
    ASSERT_TRUE(footer);
    EXPECT_NE(footer->text().find("Match plays recommendations"), std::string::npos);

    panel->a_toggleMatch(false);
    EXPECT_EQ(texts().size(), 5u);
    // Having no superview shows that the label was removed and not just emptied or covered.
    EXPECT_FALSE(footer->superview()) << "the explanation goes with Match";
    panel->viewDidDisappear(false);
}

TEST_F(AutomixPanelTest, RowsAtEachIndexAndTheirDetails)
{
    const struct {
        platform::IndexPath at;
        bool match;
        Row row;
    } cases[] = {
        {{0, 0}, false, Row::match}, {{0, 1}, false, Row::queue},     {{0, 2}, false, Row::source},
        {{1, 0}, false, Row::shuffle}, {{1, 1}, false, Row::transition}, {{0, 0}, true, Row::match},
        {{1, 0}, true, Row::transition},
    };
    // The same index can mean different rows: section 1, row 0 is Shuffle normally and Transition
    // under Match, because Shuffle is gone then.
    for (const auto& c : cases) EXPECT_EQ(DJTAutomixPanelController::rowKind(c.at, c.match), c.row) << c.at.section << "." << c.at.row;

    EXPECT_EQ(DJTAutomixPanelController::songCountText(0), "0 Songs");
    // One is the sole count here with the singular; zero takes the plural.
    EXPECT_EQ(DJTAutomixPanelController::songCountText(1), "1 Song");
    EXPECT_EQ(DJTAutomixPanelController::songCountText(12), "12 Songs");

    defaults.setObjectForKey(Value("DJEchoTransition"), DJTAutomixPanelController::kTransitionNameSetting);
    defaults.setObjectForKey(Value(3.0f), DJTAutomixPanelController::kCrossfadeDurationSetting);
    // Whole seconds are written without a fraction, so 3.0 gives "3 sec" while 1.5 below gives
    // "1.5 sec". Auto-sync is not set yet, so the text ends there.
    EXPECT_EQ(DJTAutomixPanelController::transitionDetailText(), "Echo Out • 3 sec");
    defaults.setObjectForKey(Value(1.5f), DJTAutomixPanelController::kCrossfadeDurationSetting);
    // Auto-sync adds a third part to the text, after the duration.
    defaults.setBoolForKey(true, DJTAutomixPanelController::kAutoSyncSetting);
    EXPECT_EQ(DJTAutomixPanelController::transitionDetailText(), "Echo Out • 1.5 sec • Auto-Sync BPM");
}

TEST_F(AutomixPanelTest, APickedSourceBecomesAutomixsListUnlessItIsEmptyOrAlreadyChosen)
{
    const platform::ValueArray songs{Value("one"), Value("two")};
    // A new ID with two songs: name and tracks both go over to automix.
    pick(songs, 42, "Friday", 0);
    EXPECT_EQ(automix->playlistName(), "Friday");
    EXPECT_EQ(automix->tracks().size(), 2u);

    // The same list again changes nothing.
    pick(platform::ValueArray{Value("three")}, 42, "Friday again", 0);
    // The ID alone decides that the list is the same: 42 came with another name and another song,
    // and neither was taken.
    EXPECT_EQ(automix->playlistName(), "Friday");
    EXPECT_EQ(automix->tracks().size(), 2u);

    // An empty list is refused, with the no-tracks alert; "None" is accepted.
    pick(platform::ValueArray{}, 7, "Empty", 0);
    EXPECT_EQ(refusals->noTracks, 1);
    // The refusal leaves the earlier list in place, so a failed pick costs the user nothing.
    EXPECT_EQ(automix->playlistName(), "Friday");
    pick(std::nullopt, DJTAutomixPanelController::kNoneCollectionID, "None", 0);
    // Still one: clearing the source through "None" empties the tracks without counting as a
    // refusal.
    EXPECT_EQ(refusals->noTracks, 1);
    EXPECT_EQ(automix->playlistName(), "None");
    EXPECT_TRUE(automix->tracks().empty());
}

}  // namespace
