// My Files over the program's own list of recent documents, without a window server: the rows
// newest first with their titles and sizes, a picked file loaded and put on top, Edit and Clear,
// and a document whose file went away dimmed, refused and dropped from the list.
#include "Classes/model/QBMediaDocumentsMostRecentDataSource.h"
#include "Classes/model/QBMediaItemExtendedInfoDataSource.h"
#include "Classes/tracks/DJTMediaDocumentTrack.h"

#include "Pellucor/look/VQMediaDocumentTrackCell.h"
#include "Pellucor/look/VQMediaObjectDetailsView.h"
#include "Pellucor/screens/VQDocumentsViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/sources/VQMediaDocument.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Services/OpenPanel.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/MainLoopWaiter.h"
#include "Support/TaggedAudioFiles.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

using platform::Ref;
using platform::Value;

/// Receives what the screen hands the host.
struct DocumentsHost : VQPellucorViewControllerDelegate {
    // One hand-over to the host. Only the size of the objects array is kept, because the tests
    // compare how many items were listed and not which ones.
    struct Load {
        Ref<platform::Object> object;
        std::uint64_t index;
        std::size_t listed;
        std::int32_t groupingType;
    };
    std::vector<Load> loads;
    void libraryViewControllerDidSelectMediaObject(VQPellucorViewController&, const Value& object, std::uint64_t index,
                                                   const platform::ValueArray& objects, const Value&, std::int32_t groupingType) override
    {
        loads.push_back({Ref<platform::Object>(object.asObject()), index, objects.size(), groupingType});
    }
    // These three callbacks do nothing, so loads is the only trace the screen leaves in the host.
    void libraryViewControllerShouldAnalyseMediaObjects(VQPellucorViewController&, const platform::ValueArray&) override {}
    void libraryViewControllerAddMediaObjectsToQueue(VQPellucorViewController&, const platform::ValueArray&) override {}
    void libraryViewControllerRemoveMediaObjectsFromQueue(VQPellucorViewController&, const platform::ValueArray&) override {}
};

class VQDocumentsViewControllerTest : public qbtest::GuiApplicationSuite {
protected:
    // The shared extended-info source is global state, so the current one is saved before a fresh
    // one replaces it. The host is connected to the library before the screen learns of the
    // library, and layout comes last, once the table has its data source, its frame and a window.
    void SetUp() override
    {
        _savedInfo = VQMediaObjectExtendedInfoDataSource::sharedDataSource();
        VQMediaObjectExtendedInfoDataSource::setSharedDataSource(platform::make<QBMediaItemExtendedInfoDataSource>());
        library->setDelegate(&host);
        screen->setLibraryViewController(library.get());
        screen->setDataSource(list);
        screen->view()->setFrame({0, 0, 320, 568});
        window->addSubview(screen->view());
        window->layoutIfNeeded();
    }
    // Undoes SetUp: the view leaves the window, the fixture gives up its reference to the list,
    // and the saved shared source goes back for whatever test runs next.
    void TearDown() override
    {
        screen->view()->removeFromSuperview();
        list = nullptr;
        VQMediaObjectExtendedInfoDataSource::setSharedDataSource(_savedInfo);
        // The condition is never true, so this runs the main loop for the full 10 ms. Work still
        // queued there gets its turn while the host, the library and the screen exist.
        qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(10));
    }
    /// A tagged song file titled `title`; its path.
    std::string song(const std::string& title)
    {
        // The title doubles as the file name, so a test needs a different title for each file it
        // wants; a repeated title means the same path.
        const std::string path = folder.pathOf(title + ".mp3");
        qbtest::TaggedAudioFiles::write(path, {title, "Ana", "Trees", "House", "", 2020, 0});
        return path;
    }
    /// A track of a ready document of `path`.
    Ref<DJTMediaDocumentTrack> documentTrack(const std::string& path)
    {
        // The status is polled while the main loop runs. A timeout is recorded as a failure, but
        // the track is returned all the same and the test carries on with a document that is not
        // ready.
        auto document = platform::make<VQMediaDocument>(platform::URL::fileURL(path));
        EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return document->status() == VQMediaDocumentStatusReady; }));
        return DJTMediaDocumentTrack::trackWithMediaDocument(document);
    }
    // Lays the window out first, so that rows inserted or removed since the last pass are
    // reflected in the table. The result is null when the table has no cell for the row or the
    // cell is of another type.
    Ref<VQMediaDocumentTrackCell> cellAt(std::int64_t row)
    {
        window->layoutIfNeeded();
        return platform::dynamicRefCast<VQMediaDocumentTrackCell>(screen->tableView()->cellForRowAtIndexPath({0, row}));
    }
    // Reads the titles from the cells and not from the list, so a comparison covers what the table
    // really shows. A missing cell or title becomes a marker string, which lets the comparison
    // fail with a readable message instead of dereferencing null.
    std::vector<std::string> rowTitles()
    {
        std::vector<std::string> titles;
        for (std::int64_t row = 0; row < screen->tableView()->numberOfRowsInSection(0); ++row) {
            const Ref<VQMediaDocumentTrackCell> cell = cellAt(row);
            titles.push_back(cell ? cell->detailsView()->title().value_or("?") : "no cell");
        }
        return titles;
    }

    // Must stay ahead of list: members are initialised in the order of declaration, and the
    // initialiser of list asks this folder for a path. It is also destroyed after the members that
    // follow it.
    qbtest::TemporaryFolder folder;
    Ref<QBMediaDocumentsMostRecentDataSource> list = platform::make<QBMediaDocumentsMostRecentDataSource>(folder.pathOf("Recent.plist"));
    DocumentsHost host;
    Ref<VQPellucorViewController> library = platform::make<VQPellucorViewController>(std::vector<std::int32_t>{1});
    Ref<VQDocumentsViewController> screen = platform::make<VQDocumentsViewController>();
    Ref<platform::Window> window = platform::make<platform::Window>(platform::Rect{0, 0, 320, 568});
    Ref<VQMediaObjectExtendedInfoDataSource> _savedInfo;
};

TEST_F(VQDocumentsViewControllerTest, TheRecentDocumentsShowNewestFirstWithTheirTitlesAndSizes)
{
    EXPECT_EQ(screen->navigationItem()->title(), "My Files");
    // An empty list offers no Edit button; it is there once the documents below have been
    // inserted.
    EXPECT_TRUE(screen->navigationItem()->rightBarButtonItems().empty());
    EXPECT_EQ(screen->tableView()->tableHeaderView(), screen->tableHeaderView());
    EXPECT_EQ(screen->openButton()->currentTitle(), "Open…");
    // Each insertion at index 0 pushes the earlier tracks down, so the last title of this array
    // ends up in the first row.
    for (const char* title : {"Old Song", "Middle Song", "New Song"}) list->insertObjectInTracksAtIndex(*documentTrack(song(title)), 0);
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"New Song", "Middle Song", "Old Song"}));
    const Ref<VQMediaDocumentTrackCell> first = cellAt(0);
    EXPECT_EQ(first->detailsView()->artist(), std::optional<std::string>("Ana"));
    const auto bytes = std::filesystem::file_size(folder.pathOf("New Song.mp3"));
    EXPECT_EQ(first->accessoryView(), first->fileSizeLabel());
    // The expected text is worked out from the size on disk, so the test does not depend on how
    // many bytes the tagging helper writes.
    EXPECT_EQ(first->fileSizeLabel()->text(), VQMediaDocumentTrackCell::byteCountText(static_cast<std::int64_t>(bytes)));
    EXPECT_EQ(first->fileSizeLabel()->alpha(), 1.0);
    ASSERT_EQ(screen->navigationItem()->rightBarButtonItems().size(), 1u);
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItems()[0]->action(), "edit:");

    // Choosing a row hands the track over with its index and the whole list.
    screen->didSelectRowAtIndexPath(*screen->tableView(), {0, 1});
    ASSERT_EQ(host.loads.size(), 1u);
    EXPECT_EQ(host.loads[0].index, 1u);
    EXPECT_EQ(host.loads[0].listed, 3u);
    // A row of the list arrives with grouping type -1, whereas a file picked in the panel arrives
    // with 4, as the next test checks.
    EXPECT_EQ(host.loads[0].groupingType, -1);
}

TEST_F(VQDocumentsViewControllerTest, APickedFileIsLoadedAndBecomesTheFirstRowAndPickingItAgainMovesIt)
{
    const std::string kept = song("Kept");
    list->insertObjectInTracksAtIndex(*documentTrack(kept), 0);
    const std::string picked = song("Picked");
    std::vector<std::string> offered;
    // The chooser answers in place of the panel, and setChooser returns the one it replaces. These
    // lambdas capture locals by reference, so the earlier chooser has to be put back before the
    // test ends.
    const platform::OpenPanel::Chooser before = platform::OpenPanel::setChooser([&](const std::vector<std::string>& extensions) {
        offered = extensions;
        return std::optional<std::string>(picked);
    });
    screen->openButton()->sendActionsForControlEvents(platform::ControlEvent::touchUpInside);
    // The load has arrived by the time the button's action returns, with no run of the main loop
    // between. The assertion guards the accesses to loads[0] below.
    ASSERT_EQ(host.loads.size(), 1u);
    // A picked file is handed over as the document itself, not as a track of the list, and with an
    // empty array of objects; hence index 0 and a listed count of 0.
    EXPECT_TRUE(dynamic_cast<VQMediaDocument*>(host.loads[0].object.get()));
    EXPECT_EQ(host.loads[0].index, 0u);
    EXPECT_EQ(host.loads[0].listed, 0u);
    EXPECT_EQ(host.loads[0].groupingType, 4);
    EXPECT_EQ(offered.size(), 13u);
    // The list has grown already, but the rows get time on the main loop to show the new title.
    EXPECT_EQ(list->countOfTracks(), 2u);
    EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return rowTitles() == std::vector<std::string>{"Picked", "Kept"}; }));
    // The file kept: picked again it moves to the top.
    platform::OpenPanel::setChooser([&](const std::vector<std::string>&) { return std::optional<std::string>(kept); });
    screen->showDocumentMenu();
    // Still two: a file that is already listed is moved, not entered a second time.
    EXPECT_EQ(list->countOfTracks(), 2u);
    EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return rowTitles() == std::vector<std::string>{"Kept", "Picked"}; }));
    // Cancelled: nothing is loaded.
    platform::OpenPanel::setChooser([](const std::vector<std::string>&) { return std::optional<std::string>(); });
    screen->showDocumentMenu();
    // The two loads are those of the earlier picks; the cancelled panel added none.
    EXPECT_EQ(host.loads.size(), 2u);
    platform::OpenPanel::setChooser(before);
}

TEST_F(VQDocumentsViewControllerTest, ClearingWhileEditingEmptiesTheListLeavesEditingAndTakesEditAway)
{
    // "Two" is inserted last and so is row 0, which is why deleting that row below leaves "One".
    for (const char* title : {"One", "Two"}) list->insertObjectInTracksAtIndex(*documentTrack(song(title)), 0);
    screen->edit();
    EXPECT_TRUE(screen->isEditing());
    // Opening is barred while the list is being edited and allowed again once clearing has ended
    // the editing.
    EXPECT_FALSE(screen->openButton()->isEnabled());
    ASSERT_EQ(screen->navigationItem()->leftBarButtonItems().size(), 1u);
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItems()[0]->action(), "clear:");
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItems()[0]->action(), "edit:");
    // Deleting a row removes its document from the list.
    cellAt(0)->deleteButton()->sendActionsForControlEvents(platform::ControlEvent::touchUpInside);
    EXPECT_EQ(rowTitles(), std::vector<std::string>{"One"});
    screen->clear();
    EXPECT_EQ(list->countOfTracks(), 0u);
    EXPECT_FALSE(screen->isEditing());
    EXPECT_TRUE(screen->openButton()->isEnabled());
    EXPECT_TRUE(screen->navigationItem()->rightBarButtonItems().empty());
    EXPECT_TRUE(screen->navigationItem()->leftBarButtonItems().empty());
}

TEST_F(VQDocumentsViewControllerTest, ADocumentWhoseFileWentAwayIsRefusedAndLeavesTheList)
{
    const std::string gone = song("Gone");
    list->insertObjectInTracksAtIndex(*documentTrack(song("Stays")), 0);
    list->insertObjectInTracksAtIndex(*documentTrack(gone), 0);
    // The cell and its track are held from before the file is removed, so the load can still be
    // requested for them afterwards.
    const Ref<VQMediaDocumentTrackCell> row = cellAt(0);
    const Ref<platform::Object> goneTrack = row->mediaObject();
    ASSERT_TRUE(platform::FileManager::remove(gone));
    // The document fails, the track is no longer loadable, and the list lets it go.
    auto* track = dynamic_cast<DJTMediaDocumentTrack*>(goneTrack.get());
    ASSERT_TRUE(track);
    // Nothing tells the track that its file has gone; running the main loop is enough for it to
    // become unavailable.
    EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return !track->isAvailable(); }));
    EXPECT_EQ(platform::dynamicRefCast<VQMediaDocument>(track->mediaObject())->status(), VQMediaDocumentStatusFailed);
    screen->mediaObjectCellLoadMediaObject(*row, goneTrack);
    EXPECT_TRUE(host.loads.empty());
    // The refusal is immediate, but the removal from the list may need the main loop, so it is
    // waited for.
    EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return list->countOfTracks() == 1u; }));
    EXPECT_EQ(rowTitles(), std::vector<std::string>{"Stays"});
}

TEST(VQMediaDocumentTrackCellTest, SizesReadInUnitsOfAThousand)
{
    // Bytes and KB are whole numbers, MB and GB have one decimal. The unit is chosen after
    // rounding: 999'499 is 999.499 KB and reads 999 KB, while 999'500 would round to 1000 KB and
    // so reads 1.0 MB. Negative counts read as zero.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0 bytes"}, {999, "999 bytes"}, {1000, "1 KB"}, {12'345, "12 KB"}, {999'499, "999 KB"}, {999'500, "1.0 MB"}, {3'400'000, "3.4 MB"}, {1'260'000'000, "1.3 GB"}, {-5, "0 bytes"}};
    for (const auto& [bytes, text] : cases) EXPECT_EQ(VQMediaDocumentTrackCell::byteCountText(bytes), text) << bytes;
}

}  // namespace
