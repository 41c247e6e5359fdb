/*
 * Runs the recording panel and the editor of a single recording against a temporary home folder,
 * with a manual clock in place of real time. Tests write small files, add them to the shared
 * library and let the main run loop go idle, after which the panel's list has followed. Animations
 * and the long press advance as the driver moves the clock, so their middle can be checked
 * exactly. Alerts, the file opener and the save panel are replaced by recorders or lambdas that
 * answer for the user. A last test checks the row arithmetic behind the table's animation without
 * any panel.
 */
#include "Classes/iOS/screens/DJTRecordingPanelController.h"

#include "Classes/core/Recorder.h"
#include "Classes/iOS/screens/DJTAudioItemEditViewController.h"
#include "Classes/libraries/QBRecordingLibrary.h"
#include "Classes/model/DJModel.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Platform/Services/FileOpener.h"
#include "Platform/Services/SavePanel.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TableFooterLabel.h"
#include "Platform/UI/TableRowAnimation.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/Window.h"

#include "Support/AlertViewRecorder.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

using platform::FileManager;
using platform::make;
using platform::Ref;

// The library and the recorder are shared objects that outlive a test, so the constructor and the
// destructor both bring them to a known state. The panel is a member and thus exists before the
// constructor's body runs; its view is put on the window later, by showPanel.
class RecordingPanelTest : public qbtest::GuiApplicationSuite {
protected:
    RecordingPanelTest() : driver(platform::RunLoop::main(), clock)
    {
        // The override comes first: the folders created next and the library's refresh take their
        // paths from it.
        platform::ApplicationContainer::setRootOverride(home.path());
        FileManager::createFolder(platform::ApplicationContainer::dataFolder());
        FileManager::createFolder(platform::ApplicationContainer::documentsFolder());
        // Drops what the shared library may still hold from an earlier test by reading the new,
        // empty folder.
        library->refresh();
        platform::AlertPresenter::installed() = alerts.get();
        recorder->setRecordingType(0);
    }
    ~RecordingPanelTest() override
    {
        // The presenter points at the recorder without owning it, so it is cleared while that
        // member still lives.
        platform::AlertPresenter::installed() = nullptr;
        recorder->setRecordingType(0);
        // Refreshed while the override is still set, so the library does not read the user's own
        // folder here.
        library->refresh();
        platform::ApplicationContainer::setRootOverride({});
    }
    /// The panel in a navigation stack on a window, so that its rows animate.
    void showPanel()
    {
        // From here on navigation is not null, which is how finish knows that there is a table to
        // lay out.
        navigation = make<platform::NavigationController>(panel);
        window->setFrame({0, 0, 320, 480});
        window->addSubview(navigation->view());
        navigation->view()->setFrame(window->bounds());
        navigation->view()->layoutIfNeeded();
        window->drawFrame();
    }
    /// A finished recording: its file in Documents, at the top of the list.
    std::string finish(const std::string& name)
    {
        const std::string path = platform::paths::join(platform::ApplicationContainer::documentsFolder(), name);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns a string.
        EXPECT_TRUE(FileManager::writeAtomically(platform::Data::fromString("audio"), path));
        library->addRecordingWithPath(path);
        // The panel takes up the new recording on the run loop; without this the table would still
        // show the old list. The layout that follows makes the new row's cell available at once.
        driver.runUntilIdle();
        if (navigation) panel->tableView()->layoutIfNeeded();
        return path;
    }
    // Reads the opacity as drawn at the clock's present time, not the final value the layer
    // already holds. A row without a cell gives -1, which lies outside 0 to 1 and so fails the
    // lower bound or the near comparison in the tests.
    float opacityOfRow(std::int64_t row)
    {
        const auto cell = panel->tableView()->cellForRowAtIndexPath({0, row});
        return cell ? static_cast<float>(cell->layer()->presentation(clock->now()).opacity) : -1.0f;
    }

    qbtest::TemporaryFolder home;
    // Declared before the driver, whose constructor receives it: members are initialised in the
    // order of declaration.
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    platform::RunLoopDriver driver;
    Ref<QBRecordingLibrary> library = QBRecordingLibrary::sharedLibrary();
    Ref<Recorder> recorder = DJModel::sharedDJModel().recorder();
    Ref<qbtest::AlertViewRecorder> alerts = make<qbtest::AlertViewRecorder>();
    Ref<platform::Window> window = make<platform::Window>();
    Ref<DJTRecordingPanelController> panel = make<DJTRecordingPanelController>();
    Ref<platform::NavigationController> navigation;
};

TEST_F(RecordingPanelTest, TheFirstRecordingReloadsTheListAndTheNextOneSlidesInAtTheTopOnTheClock)
{
    showPanel();
    EXPECT_EQ(panel->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(panel->footerText());
    EXPECT_EQ(panel->recordButton()->titleForState(platform::ControlState::normal), "Start New Audio Recording");

    finish("First.wav");
    ASSERT_EQ(panel->tableView()->numberOfRowsInSection(0), 1);
    // The name is the file name without its extension.
    EXPECT_EQ(panel->recordings()[0]->name(), "First");
    ASSERT_TRUE(panel->tableView()->cellForRowAtIndexPath({0, 0}));
    EXPECT_FALSE(panel->tableView()->cellForRowAtIndexPath({0, 0})->layer()->hasAnimations()) << "a first row comes with a reload";
    EXPECT_TRUE(panel->footerText());

    finish("Second.wav");
    ASSERT_EQ(panel->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(panel->recordings()[0]->name(), "Second");
    // The new row fades in over the animation; the old one slides down from row 0.
    EXPECT_NEAR(opacityOfRow(0), 0.0, 1e-6);
    // Inserting at row 0 pushes the first recording to row 1. Its layer already has the final
    // position, while the presented one still starts higher up, at a smaller y.
    const auto oldRow = panel->tableView()->cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(oldRow);
    EXPECT_LT(oldRow->layer()->presentation(clock->now()).position.y, oldRow->layer()->position().y);
    // 150 ms falls inside the fade, so the opacity is between the ends; 200 ms more make 350 ms in
    // total, by which time both the fade and the slide are over.
    driver.runFor(std::chrono::milliseconds(150));
    EXPECT_GT(opacityOfRow(0), 0.05f);
    EXPECT_LT(opacityOfRow(0), 0.95f);
    driver.runFor(std::chrono::milliseconds(200));
    EXPECT_NEAR(opacityOfRow(0), 1.0, 1e-6);
    EXPECT_EQ(oldRow->layer()->presentation(clock->now()).position.y, oldRow->layer()->position().y);
}

TEST_F(RecordingPanelTest, HoldingARecordingsRowOffersLoadAndCopyOverItsCellAndChoosesNothing)
{
    showPanel();
    finish("Mix.wav");
    driver.runFor(std::chrono::milliseconds(400));
    const auto table = panel->tableView();
    const auto cell = table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    // Touches are injected in the window's coordinates, so the middle of the cell is converted
    // with a null target view, which stands for the window.
    const platform::Point at = cell->convertPointToView({cell->bounds().midX(), cell->bounds().midY()}, nullptr);
    platform::MenuController& menu = platform::MenuController::shared();
    window->injectTouch(0, platform::TouchPhase::began, at, 30.0);
    // The finger rests for two spans of 300 ms: after the first the hold is too short, after the
    // second it has lasted 600 ms and the menu is up.
    driver.runFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(menu.isMenuVisible()) << "not before half a second";
    driver.runFor(std::chrono::milliseconds(300));
    ASSERT_TRUE(menu.isMenuVisible());
    EXPECT_EQ(menu.visibleTitles(), (std::vector<std::string>{"Copy", "Load"}));
    EXPECT_TRUE(cell->isFirstResponder());
    // The touch times are seconds passed in by hand, apart from the driver's clock. Lifting the
    // finger after a hold must not count as a selection, or the editor would cover the panel.
    window->injectTouch(0, platform::TouchPhase::ended, at, 30.7);
    EXPECT_TRUE(menu.isMenuVisible()) << "lifting the finger leaves the menu";
    EXPECT_EQ(navigation->topViewController().get(), static_cast<platform::ViewController*>(panel.get())) << "the row's editor is not opened";
    // The menu is hidden first, so that the check after the short tap of 0.1 seconds can tell
    // whether the tap brought it back.
    menu.setMenuVisible(false, false);
    window->injectTouch(0, platform::TouchPhase::began, at, 31.0);
    window->injectTouch(0, platform::TouchPhase::ended, at, 31.1);
    EXPECT_FALSE(menu.isMenuVisible()) << "a tap is no long press";
}

TEST_F(RecordingPanelTest, AVideoRecordingThatEndsSwitchesTheListToVideosAndTheNextRecordingToVideo)
{
    showPanel();
    finish("Audio.wav");
    // Set before the clip arrives, so that the panel sees a new video while the recorder is still
    // busy and has to put off the switch.
    recorder->setIsProcessing(true);
    finish("Clip.mov");
    EXPECT_EQ(panel->contentMode(), DJTRecordingPanelController::kAudioContent) << "still processing";
    recorder->setIsProcessing(false);
    // The switch is made on the run loop after processing ends, not inside the setter's call as
    // far as this test relies on it.
    driver.runUntilIdle();
    EXPECT_EQ(panel->contentMode(), DJTRecordingPanelController::kVideoContent);
    EXPECT_EQ(recorder->recordingType(), 1);
    // The library now holds two recordings, but the video list leaves out the audio file.
    ASSERT_EQ(panel->recordings().size(), 1u);
    EXPECT_EQ(panel->recordings()[0]->name(), "Clip");
    EXPECT_EQ(panel->recordButton()->titleForState(platform::ControlState::normal), "Start New Video Recording");
    EXPECT_FALSE(panel->recordButton()->isEnabled() == false) << "the button comes back once processing ends";
}

TEST_F(RecordingPanelTest, TheButtonShowsTheTimeOfARunningRecordingInItsStopTitle)
{
    showPanel();
    // 75 seconds are one minute and 15 seconds, shown as 1:15. The time goes into the title for
    // the selected state, so it can be read here although nobody pressed the button.
    recorder->setCurrentRecordingTime(75.0f);
    EXPECT_EQ(panel->recordButton()->titleForState(platform::ControlState::selected), "Stop Recording (1:15)");
    recorder->setIsProcessing(true);
    EXPECT_FALSE(panel->recordButton()->isEnabled());
    recorder->setIsProcessing(false);
    EXPECT_TRUE(panel->recordButton()->isEnabled());
    // The recorder is shared and the fixture's destructor does not reset its time, so the test
    // does.
    recorder->setCurrentRecordingTime(0.0f);
}

// Adds the way from the list into a recording's editor, and a rename done as a user would do it,
// through the name field.
class RecordingEditorTest : public RecordingPanelTest {
protected:
    Ref<DJTAudioItemEditViewController> openEditor(const std::string& fileName)
    {
        showPanel();
        finish(fileName);
        // The newest recording is at the top, so row 0 is the file just finished. The selection is
        // reported to the panel directly, without a touch.
        panel->didSelectRowAtIndexPath(*panel->tableView(), {0, 0});
        auto editor = platform::dynamicRefCast<DJTAudioItemEditViewController>(navigation->topViewController());
        // Loads the view, so that the name field exists before a test types into it. If another
        // controller is on top the cast gives null, which the callers assert against.
        if (editor) editor->view();
        return editor;
    }
    std::string rename(DJTLibraryItemEditViewController& editor, const std::string& typed)
    {
        // The field must have the focus first: the rename hangs on the end of editing, which
        // giving up the focus brings about. The text returned afterwards is the name accepted, or
        // the old one after a refusal.
        editor.nameTextField()->becomeFirstResponder();
        editor.nameTextField()->setText(typed);
        editor.nameTextField()->resignFirstResponder();   // the end of editing renames
        return editor.nameTextField()->text();
    }
};

TEST_F(RecordingEditorTest, ATypedNameBecomesASafeFileNameInTheRecordingsFolder)
{
    const auto editor = openEditor("Take.wav");
    ASSERT_TRUE(editor);
    const std::string folder = platform::ApplicationContainer::documentsFolder();
    struct Case {
        const char* typed;
        const char* name;
    };
    // The cases run in order on one recording, so each starts from the name the case before it
    // left. For "../up" the separator becomes a dash, giving "..-up", and then the leading dot
    // becomes an underscore, giving "_.-up". A colon turns into a dot, and the last case therefore
    // types the name the file already has.
    const Case cases[] = {
        {"a/b", "a-b"},          // a separator never makes a path
        {"../up", "_.-up"},      // nor a way out of the folder
        {"..", "_."},
        {".hidden", "_hidden"},  // no hidden file
        {"Set: Friday", "Set. Friday"},
        {"Set. Friday", "Set. Friday"},   // the same file again: nothing moves
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rename(*editor, c.typed), c.name) << c.typed;
        EXPECT_EQ(editor->libraryItem()->path(), platform::paths::join(folder, std::string(c.name) + ".wav")) << c.typed;
        EXPECT_TRUE(FileManager::exists(editor->libraryItem()->path())) << c.typed;
    }
    // Six renames still leave one entry: the recording is moved, not added again under its new
    // name.
    EXPECT_EQ(library->recordings().size(), 1u);
    EXPECT_EQ(library->recordings()[0]->name(), "Set. Friday");
    // An empty name, or the name of another recording, is refused and the field shows the old one.
    EXPECT_EQ(rename(*editor, ""), "Set. Friday");
    // Puts a second file into the folder so that its name is taken; the editor still holds the
    // first recording.
    finish("Other.wav");
    EXPECT_EQ(rename(*editor, "Other"), "Set. Friday");
}

TEST_F(RecordingEditorTest, DeletingAsksFirstAndLeavesTheEditorOnlyForTheDestructiveAnswer)
{
    const auto editor = openEditor("Take.wav");
    ASSERT_TRUE(editor);
    const std::string path = editor->libraryItem()->path();
    editor->a_delete();
    ASSERT_EQ(alerts->shown.size(), 1u);
    // Cancelling must leave both the file and the editor as they were.
    alerts->shown[0]->clickButtonAtIndex(alerts->shown[0]->cancelButtonIndex());
    EXPECT_TRUE(FileManager::exists(path));
    EXPECT_EQ(navigation->topViewController(), editor);

    // The recorder keeps the earlier alert, so the new one is at index 1.
    editor->a_delete();
    ASSERT_EQ(alerts->shown.size(), 2u);
    alerts->shown[1]->clickButtonAtIndex(alerts->shown[1]->firstOtherButtonIndex());
    EXPECT_FALSE(FileManager::exists(path));
    EXPECT_EQ(navigation->topViewController(), panel);
    // The file is gone and the editor closed at once, but the panel's list catches up on the run
    // loop.
    driver.runUntilIdle();
    EXPECT_EQ(panel->tableView()->numberOfRowsInSection(0), 0) << "the list follows the deletion";
}

TEST_F(RecordingEditorTest, OpenInHandsTheFileToTheDesktopAndSaysSoWhenNothingTookIt)
{
    const auto editor = openEditor("Take.wav");
    ASSERT_TRUE(editor);
    std::vector<std::string> handed;
    bool accepts = true;
    // The lambda holds references to the two locals, so changing accepts later changes its answer.
    // For the same reason the earlier launcher is put back before they go out of scope.
    const auto previous = platform::FileOpener::setLauncher([&](const std::string& path) {
        handed.push_back(path);
        return accepts;
    });
    editor->a_openIn();
    EXPECT_EQ(handed, std::vector<std::string>{editor->libraryItem()->path()});
    EXPECT_TRUE(alerts->shown.empty());
    accepts = false;
    editor->a_openIn();
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0]->title(), "Cannot Open");
    platform::FileOpener::setLauncher(previous);
}

TEST_F(RecordingEditorTest, ExportSavesACopyWhereTheUserChoseAndKeepsTheRecording)
{
    const auto editor = openEditor("Take.wav");
    ASSERT_TRUE(editor);
    // A folder apart from the temporary home, so that an exported copy cannot be mistaken for the
    // recording itself.
    const qbtest::TemporaryFolder elsewhere;
    std::string suggested;
    const auto previous = platform::SavePanel::setChooser([&](const std::string& name) -> std::optional<std::string> {
        suggested = name;
        // Looks for a free path at the moment of the call: the first export finds Take.wav free,
        // the second finds it taken and gets "Take 2.wav". The editor suggests the plain file name
        // both times.
        return platform::SavePanel::freePathIn(elsewhere.path(), name);
    });
    editor->a_share();
    editor->a_share();
    EXPECT_EQ(suggested, "Take.wav");
    EXPECT_TRUE(FileManager::exists(platform::paths::join(elsewhere.path(), "Take.wav")));
    EXPECT_TRUE(FileManager::exists(platform::paths::join(elsewhere.path(), "Take 2.wav"))) << "a second copy takes a free name";
    EXPECT_TRUE(FileManager::exists(editor->libraryItem()->path()));
    EXPECT_TRUE(alerts->shown.empty());
    platform::SavePanel::setChooser(previous);
}

TEST(TableRowAnimationTest, ARowOfTheNewListFindsItsRowInTheOldOne)
{
    struct Case {
        std::vector<std::int64_t> inserted, deleted;
        std::vector<std::int64_t> oldRows;   // for new rows 0, 1, 2, …
    };
    // Inserted indices count in the new list, deleted ones in the old list, and -1 marks a row
    // with no predecessor. In the third case new row 1 is inserted, so new row 2 comes from old
    // row 1; old row 2 is deleted, so new row 3 comes from old row 3. In the last case new rows 1
    // and 3 take the survivors 0 and 2.
    const Case cases[] = {
        {{0}, {}, {-1, 0, 1}},
        {{}, {0}, {1, 2}},
        {{1}, {2}, {0, -1, 1, 3}},
        {{0, 2}, {1}, {-1, 0, -1, 2}},
    };
    for (const Case& c : cases)
        for (std::size_t row = 0; row < c.oldRows.size(); ++row)
            EXPECT_EQ(platform::TableRowAnimation::oldRowOf(static_cast<std::int64_t>(row), c.inserted, c.deleted), c.oldRows[row])
                << "new row " << row;
}

}  // namespace
