// The desktop's music picker: the music folder's songs of the asked kinds by title, one tap
// handing a song over at once, or marks that Done hands over in the list's order; Cancel
// hands nothing; an empty folder says so.
#include "Platform/Media/MediaLibrary.h"
#include "Platform/UI/Label.h"
#include "Platform/Media/MediaPickerController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/Window.h"

#include "Support/GuiApplicationSuite.h"
#include "Support/TaggedAudioFiles.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace mediapickertests {

using namespace platform;
using qbtest::TaggedAudioFiles;

/// What the picker handed over.
class PickRecorder final : public Object, public MediaPickerControllerDelegate {
public:
    // One inner list for each time songs are handed over, so one delivery of two songs differs
    // from two deliveries of one.
    std::vector<std::vector<std::string>> picks;
    int cancels = 0;
    void mediaPickerDidPickMediaItems(MediaPickerController&, const MediaItemArray& items) override
    {
        std::vector<std::string> titles;
        for (const Ref<MediaItem>& item : items) titles.push_back(item->title());
        picks.push_back(titles);
    }
    void mediaPickerDidCancel(MediaPickerController&) override { ++cancels; }
};

// Sets up the folders, a recording delegate and a window, but leaves the library to
// startLibrary(), because a test has to write its songs before the scan. Pickers are put into the
// window and operated with injected touches.
class MediaPickerTest : public qbtest::GuiApplicationSuite {
protected:
    MediaPickerTest()
    {
        music = folder.makeFolder("Music");
        documents = folder.makeFolder("Documents");
    }
    ~MediaPickerTest() override
    {
        // A test can fail before the library was made, hence the check. The body of the destructor
        // runs before the members go, so the library stops while its folder still exists.
        if (library) library->stop();
    }
    // A failed assertion here leaves only this function, so the tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void startLibrary()
    {
        library = make<MediaLibrary>(MediaLibrary::Configuration{music, documents, folder.pathOf("index.sqlite")});
        ASSERT_TRUE(library->start());
        library->waitUntilIdle();
    }
    // Everything is set on the picker before its view is asked for. Layout and one drawn frame
    // follow, so that rows have places to tap and cells to read. The view stays in the window, so
    // a second picker lies on top of the first.
    Ref<MediaPickerController> showPicker(bool multiple, std::uint64_t types = MediaItem::kMediaTypeAnyAudio)
    {
        auto picker = make<MediaPickerController>(types);
        picker->setAllowsPickingMultipleItems(multiple);
        picker->setMediaLibrary(library);
        // The picker gets only a weak reference; the fixture's own member keeps the recorder
        // alive.
        picker->setDelegate(WeakInterface<MediaPickerControllerDelegate>(recorder.get()));
        picker->view()->setFrame(window->bounds());
        window->addSubview(picker->view());
        window->layoutIfNeeded();
        window->drawFrame();
        return picker;
    }
    // Touches enter through the window, so the row's rectangle is converted from table to window
    // coordinates and its centre is used. Touch down and up fall on the same point, 0.05 apart,
    // which makes it a tap and not a drag. The final frame brings the cells up to date for the
    // checks that follow.
    void tapRow(MediaPickerController& picker, std::int64_t row)
    {
        const Ref<TableView> table = picker.tableView();
        const Rect rect = table->convertRectToView(table->rectForRowAtIndexPath({0, row}), window.get());
        window->injectTouch(0, TouchPhase::began, {rect.midX(), rect.midY()}, time += 0.05);
        window->injectTouch(0, TouchPhase::ended, {rect.midX(), rect.midY()}, time += 0.05);
        window->drawFrame();
    }
    static std::vector<std::string> titlesOf(const MediaItemArray& items)
    {
        std::vector<std::string> titles;
        for (const Ref<MediaItem>& item : items) titles.push_back(item->title());
        return titles;
    }

    qbtest::TemporaryFolder folder;
    std::string music, documents;
    Ref<MediaLibrary> library;
    Ref<PickRecorder> recorder = make<PickRecorder>();
    Ref<Window> window = make<Window>(Rect{0, 0, 320, 480});
    // Shared by all taps and only ever raised, so no touch is older than the one before: the first
    // tap runs from 1.05 to 1.10.
    double time = 1.0;
};

TEST_F(MediaPickerTest, TheSongsOfTheAskedKindsShowByTitleAndOneTapHandsASongOverAtOnce)
{
    ASSERT_TRUE(TaggedAudioFiles::write(music + "/z.mp3", {"Zephyr", "Ana", "", "", "", 0, 0}));
    ASSERT_TRUE(TaggedAudioFiles::write(music + "/a.flac", {"Alder", "Bo", "", "", "", 0, 0}));
    ASSERT_TRUE(TaggedAudioFiles::write(music + "/clip.mp4", {"Clip", "Cy", "", "", "", 0, 0}));
    ASSERT_NO_FATAL_FAILURE(startLibrary());
    const Ref<MediaPickerController> picker = showPicker(false);
    // Audio only: the video is left out.
    EXPECT_EQ(titlesOf(picker->items()), (std::vector<std::string>{"Alder", "Zephyr"}));
    const Ref<TableViewCell> first = picker->tableView()->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->textLabel()->text(), "Alder");
    EXPECT_EQ(first->detailTextLabel()->text(), "Bo");
    // One at a time: no Done, and a tap hands its song over.
    EXPECT_TRUE(picker->navigationItem()->rightBarButtonItems().empty());
    ASSERT_EQ(picker->navigationItem()->leftBarButtonItems().size(), 1u);
    tapRow(*picker, 1);
    // Exactly one delivery with one song, without any confirming step.
    EXPECT_EQ(recorder->picks, (std::vector<std::vector<std::string>>{{"Zephyr"}}));
    // Any kind lists the video too.
    const Ref<MediaPickerController> everything = showPicker(false, MediaItem::kMediaTypeAny);
    EXPECT_EQ(titlesOf(everything->items()), (std::vector<std::string>{"Alder", "Clip", "Zephyr"}));
}

TEST_F(MediaPickerTest, MarksAreHandedOverInTheListsOrderWithDoneAndCancelHandsNothing)
{
    // Written out of order on purpose: the list shows Alder in row 0, Birch in row 1 and Cedar in
    // row 2.
    for (const char* title : {"Cedar", "Alder", "Birch"})
        ASSERT_TRUE(TaggedAudioFiles::write(music + "/" + title + ".mp3", {title, "Ana", "", "", "", 0, 0}));
    ASSERT_NO_FATAL_FAILURE(startLibrary());
    const Ref<MediaPickerController> picker = showPicker(true);
    ASSERT_EQ(picker->navigationItem()->rightBarButtonItems().size(), 1u);
    EXPECT_EQ(picker->navigationItem()->rightBarButtonItems()[0]->title(), "Done");
    // Cedar is marked before Alder, so handing over in the order of the taps would give the
    // reverse of what is expected below.
    tapRow(*picker, 2);
    tapRow(*picker, 0);
    tapRow(*picker, 1);
    tapRow(*picker, 1);   // marked and unmarked again
    // With several allowed, a tap only changes a mark; nothing reaches the delegate before Done.
    EXPECT_TRUE(recorder->picks.empty());
    EXPECT_EQ(picker->tableView()->cellForRowAtIndexPath({0, 2})->accessoryType(), CellAccessory::checkmark);
    EXPECT_EQ(picker->tableView()->cellForRowAtIndexPath({0, 1})->accessoryType(), CellAccessory::none);
    // Sends the action by name, without touching the button in the bar.
    picker->performAction("done:", nullptr);
    EXPECT_EQ(recorder->picks, (std::vector<std::vector<std::string>>{{"Alder", "Cedar"}}));
    picker->performAction("cancel:", nullptr);
    EXPECT_EQ(recorder->cancels, 1);
    // Cancelling reports only itself: the pick made by Done remains the only one, although the
    // marks were never cleared.
    EXPECT_EQ(recorder->picks.size(), 1u);
}

TEST_F(MediaPickerTest, AnEmptyMusicFolderSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(startLibrary());
    const Ref<MediaPickerController> picker = showPicker(true);
    EXPECT_TRUE(picker->items().empty());
    EXPECT_EQ(picker->tableView()->numberOfRowsInSection(0), 0);
    bool said = false;
    // The message is a label directly in the table, not a row, which is why the row count stays
    // zero. A hidden label doesn't count, so one that is merely kept ready would not pass.
    for (const Ref<View>& child : picker->tableView()->subviews())
        if (const auto note = dynamicRefCast<Label>(child); note && !note->isHidden() && note->text() == "No songs in the music folder") said = true;
    EXPECT_TRUE(said);
}

}  // namespace mediapickertests
