#include "Classes/iOS/screens/DJTHistoryPanelController.h"

#include "Classes/decks/history/QBHistoryController.h"
#include "Classes/decks/history/QBHistoryCurrentSession.h"
#include "Classes/iOS/screens/DJTHistorySessionPanelController.h"
#include "Classes/tracks/DJTFileTrack.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TableView.h"

#include "Support/AlertViewRecorder.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

using platform::make;
using platform::Ref;

class HistoryPanelsTest : public qbtest::GuiApplicationSuite {
protected:
    HistoryPanelsTest()
    {
        platform::ApplicationContainer::setRootOverride(home.path());
        platform::FileManager::createFolder(platform::ApplicationContainer::dataFolder());
        platform::AlertPresenter::installed() = alerts.get();
        history = make<QBHistoryController>();
    }
    ~HistoryPanelsTest() override
    {
        history = nullptr;
        platform::AlertPresenter::installed() = nullptr;
        platform::ApplicationContainer::setRootOverride({});
    }
    Ref<QBTrack> track(const std::string& name)
    {
        return DJTFileTrack::trackWithURL(platform::URL::fileURL(files.writeWav(name + ".wav", {std::vector<float>(441, 0.1f)})));
    }
    /// A stored set of `tracks`, named `name`, and a new current set after it.
    void storeSet(const std::string& name, std::initializer_list<const char*> tracks)
    {
        history->createCurrentSessionIfNeeded();
        for (const char* title : tracks) history->currentSession()->addTrack(*track(title), 1);
        history->currentSession()->setName(name);
        history->addSession();
    }
    std::vector<std::string> rowTexts(platform::TableViewController& panel, std::int64_t section)
    {
        std::vector<std::string> texts;
        const Ref<platform::TableView> table = panel.tableView();
        for (std::int64_t row = 0; row < panel.numberOfRowsInSection(*table, section); ++row)
            texts.push_back(panel.cellForRowAtIndexPath(*table, {section, row})->textLabel()->text());
        return texts;
    }

    qbtest::TemporaryFolder home;
    qbtest::AudioFixtureFiles files;
    Ref<qbtest::AlertViewRecorder> alerts = make<qbtest::AlertViewRecorder>();
    Ref<QBHistoryController> history;
};

TEST_F(HistoryPanelsTest, TheCurrentSetShowsItsTracksNewestFirstAndAPreviousSetInPlayedOrder)
{
    storeSet("Friday", {"A", "B", "C"});
    history->createCurrentSessionIfNeeded();
    for (const char* title : {"D", "E"}) history->currentSession()->addTrack(*track(title), 1);

    const auto current = DJTHistorySessionPanelController::currentHistorySessionController();
    const auto navigation = make<platform::NavigationController>(current);
    current->view();
    current->viewWillAppear(false);
    ASSERT_EQ(current->numberOfSectionsInTableView(*current->tableView()), 2) << "with an earlier set, its row";
    EXPECT_EQ(current->trackForRow(0)->name(), "E");
    EXPECT_EQ(current->trackForRow(1)->name(), "D");
    history->currentSession()->addTrack(*track("F"), 2);
    EXPECT_EQ(current->tableView()->numberOfRowsInSection(0), 3) << "a newly played track arrives";
    EXPECT_EQ(current->trackForRow(0)->name(), "F");

    // The earlier sets, without the current one; a row opens its set in played order.
    current->didSelectRowAtIndexPath(*current->tableView(), {1, 0});
    const auto sets = platform::dynamicRefCast<DJTHistoryPanelController>(navigation->topViewController());
    ASSERT_TRUE(sets);
    sets->view();
    EXPECT_TRUE(sets->hideCurrentSession());
    EXPECT_EQ(rowTexts(*sets, 0).size(), history->countOfSessions() - 1);
    EXPECT_EQ(rowTexts(*sets, 0).front(), "Friday");
    sets->didSelectRowAtIndexPath(*sets->tableView(), {0, 0});
    const auto friday = platform::dynamicRefCast<DJTHistorySessionPanelController>(navigation->topViewController());
    ASSERT_TRUE(friday);
    friday->view();
    EXPECT_EQ(friday->numberOfSectionsInTableView(*friday->tableView()), 1) << "no earlier-sets row away from the root";
    EXPECT_EQ(friday->trackForRow(0)->name(), "A");
    current->viewDidDisappear(false);
}

TEST_F(HistoryPanelsTest, RenamingTakesAFreeNameAndRefusesTheNameOfAnotherSet)
{
    storeSet("Friday", {"A"});
    history->createCurrentSessionIfNeeded();
    history->currentSession()->addTrack(*track("B"), 1);
    const auto panel = DJTHistorySessionPanelController::currentHistorySessionController();
    panel->view();
    panel->viewWillAppear(false);
    panel->a_rename();
    ASSERT_TRUE(panel->nameField());
    panel->nameField()->setText("Friday");
    panel->finishRenaming();
    ASSERT_EQ(alerts->shown.size(), 1u) << "a set of that name exists";
    EXPECT_NE(alerts->shown[0]->message().find("Friday"), std::string::npos);
    EXPECT_TRUE(panel->nameField()) << "the field stays for another name";
    panel->nameField()->setText("  Saturday  ");
    panel->finishRenaming();
    EXPECT_FALSE(panel->nameField());
    EXPECT_EQ(history->currentSession()->name(), "Saturday");
    EXPECT_EQ(panel->title(), "Saturday");
    panel->viewDidDisappear(false);
}

TEST_F(HistoryPanelsTest, AnEmptySetShowsItsPlaceholderAndNothingToExport)
{
    const auto panel = DJTHistorySessionPanelController::currentHistorySessionController();
    panel->view();
    panel->viewWillAppear(false);
    EXPECT_EQ(panel->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(panel->numberOfSectionsInTableView(*panel->tableView()), 1) << "no earlier sets";
    EXPECT_FALSE(panel->exportButton()->isEnabled());
    EXPECT_FALSE(panel->shareButton()->isEnabled());
    panel->viewDidDisappear(false);
}

}  // namespace
