/*
 * Pins down the layout, texts, marks, artwork and selection of the media list rows and their
 * header, mostly by reading frames and drawing rects and partly by looking at pixels. The views
 * take their look and their tempo and key data from two shared singletons, which the fixture
 * clears around each test; a test sets the ones it needs before it fills its rows. Row state
 * arrives in three ways: through setters, through an entity whose named properties fill the texts,
 * and through queue and history notifications. The last suite compares whole drawings with
 * reference pictures in both themes.
 */
#include "Pellucor/look/VQMediaCellArtwork.h"
#include "Pellucor/look/VQMediaEntityCell.h"
#include "Pellucor/look/VQMediaEntityDetailsView.h"
#include "Pellucor/look/VQMediaItemCell.h"
#include "Pellucor/look/VQMediaItemsTableHeaderView.h"
#include "Pellucor/look/VQMediaObjectDetailsView.h"
#include "Pellucor/look/VQMediaTrackCell.h"
#include "Pellucor/look/VQPellucorIOS7DarkTheme.h"
#include "Pellucor/look/VQPellucorIOS7LightTheme.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTLoadingCell.h"
#include "Pellucor/model/VQMediaListNotifications.h"
#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/UI/Window.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/HostListFakes.h"
#include "Support/MainLoopWaiter.h"
#include "Support/PixelProbe.h"
#include "Support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace mediacellstests {

using namespace platform;
using Rects = VQMediaObjectDetailsView::Rects;

/// Tempi and keys by title, as the host's analysis gives them; a title it does not know has
/// neither.
class KnownTempi : public VQMediaObjectExtendedInfoDataSource {
public:
    // Tempo first, key second. "Zero" has a key but a tempo of 0, and "Halftime" has a fraction,
    // so that the rows' handling of both can be seen.
    std::map<std::string, std::pair<double, int>> known{{"Alder", {128, 4}}, {"Zero", {0, 3}}, {"Halftime", {87.6, 9}}};
    Value bpmForMediaObject(Object& item) override
    {
        // The cast is unchecked, so a row that asks this source must show a MediaItem.
        const auto found = known.find(static_cast<MediaItem&>(item).title());
        // An empty Value says that the tempo is unknown, which is not the same answer as the 0
        // stored for "Zero".
        return found == known.end() ? Value() : Value(found->second.first);
    }
    Value keyForMediaObject(Object& item) override
    {
        const auto found = known.find(static_cast<MediaItem&>(item).title());
        return found == known.end() ? Value() : Value(std::int64_t{found->second.second});
    }
    bool isKeySupported() override { return true; }
};

// Builds a song from a record in memory; the default path suits tests that read no audio. With
// `id` 0 the persistent ID is derived from the title, so songs that must be told apart need
// different titles or explicit IDs.
Ref<MediaItem> song(const std::string& title, const std::string& artist, double seconds, std::string path = "/nowhere/song.mp3",
                    std::uint64_t id = 0)
{
    MusicLibraryRecord record;
    record.persistentID = id ? id : MusicLibraryRecord::persistentIDFor(MusicLibraryRoot::music, title);
    record.relativePath = title + ".mp3";
    record.tags.title = title;
    record.tags.artist = artist;
    record.tags.durationSeconds = seconds;
    return make<MediaItem>(record, std::move(path));
}

// True for a text that was left out of the layout and kept the default rect. A text that is
// present but empty has zero width at a real position and so does not count as zero.
bool isZero(const Rect& rect) { return rect == Rect{}; }

class VQMediaCellsTest : public qbtest::GuiApplicationSuite {
protected:
    void SetUp() override
    {
        // Both singletons outlive a test, so a theme or source left by another one would change
        // the colours, the key support and with it the grid widths measured here.
        VQPellucorThemeManager::sharedManager().setTheme(nullptr);
        VQMediaObjectExtendedInfoDataSource::setSharedDataSource(nullptr);
    }
    void TearDown() override
    {
        VQPellucorThemeManager::sharedManager().setTheme(nullptr);
        VQMediaObjectExtendedInfoDataSource::setSharedDataSource(nullptr);
    }

    /// A details view `width` × `height` in a window `windowWidth` wide (640 and more: regular
    /// across), with a title and an artist.
    Ref<VQMediaObjectDetailsView> detailsIn(double width, double windowWidth, double height = 58)
    {
        // The window's width, not the view's, decides whether the view counts as regular. Another
        // call replaces this window, so a test finishes measuring one view before it makes the
        // next.
        _window = make<Window>(Rect{0, 0, windowWidth, 480});
        auto view = make<VQMediaObjectDetailsView>(Rect{0, 0, width, height});
        view->setEnabled(true);
        view->setTitle(std::string("Alder"));
        view->setArtist(std::string("Ana"));
        _window->addSubview(view);
        return view;
    }
    static Rects rectsOf(const VQMediaObjectDetailsView& view)
    {
        Rects rects;
        view.drawingRects(rects);
        return rects;
    }

    // Keeps the window of the latest `detailsIn` alive while the test measures the view in it.
    Ref<Window> _window;
};

TEST_F(VQMediaCellsTest, TheCompactRowStacksTitleOverArtistAndDurationWithItsKeyOverTheTempo)
{
    const auto view = detailsIn(300, 320);
    // There is no extended-info source in this test, so the key has to be forced on; that is also
    // what makes the grid 100 points wide instead of 60.
    view->setAlwaysDisplayKey(true);
    view->setBpm(std::string("128 BPM"));
    view->setKey(std::string("4"));
    view->setDuration(std::string("03:25"));
    ASSERT_FALSE(view->isFullScreen());
    EXPECT_DOUBLE_EQ(view->metadataGridWidth(), 100);
    Rects rects = rectsOf(*view);
    // The tempo sits right-aligned in the lower half, raised by 2 without an inset line.
    EXPECT_DOUBLE_EQ(rects.bpm.maxX(), 300);
    // The row is 58 high, so its middle line is at 29 and the lower half is 29 high. A text 15
    // high, for example, would start at 29 + 7 - 2 = 34.
    EXPECT_DOUBLE_EQ(rects.bpm.y, 29 + std::floor((29 - rects.bpm.height) / 2) - 2);
    // Duration and key have their bottom on the middle line, the key 5 left of the duration.
    EXPECT_DOUBLE_EQ(rects.duration.maxX(), 300);
    EXPECT_DOUBLE_EQ(rects.duration.maxY(), 29);
    EXPECT_DOUBLE_EQ(rects.key.maxX(), rects.duration.x - 5);
    EXPECT_DOUBLE_EQ(rects.key.maxY(), 29);
    // Title over artist, the title's room ending 3 left of the grid's leftmost text.
    EXPECT_DOUBLE_EQ(rects.title.x, 0);
    EXPECT_DOUBLE_EQ(rects.title.maxY(), 29);
    EXPECT_DOUBLE_EQ(rects.artist.y, 29);
    // A title far too long for the row fills all the room it gets, so its right edge shows where
    // that room ends. The lower limit of 150 makes sure that it was not squeezed away instead.
    view->setTitle(std::string(200, 'W'));
    rects = rectsOf(*view);
    EXPECT_LE(rects.title.maxX(), std::min(rects.key.x, rects.bpm.x) - 3);
    EXPECT_GT(rects.title.width, 150);

    // With an inset line the texts move apart by a point or two.
    view->setInsetColor(Color::white(0.9));
    rects = rectsOf(*view);
    // The inset line lowers the bottom of the upper texts from 29 to 31 and cuts the raise of the
    // tempo from 2 to 1.
    EXPECT_DOUBLE_EQ(rects.duration.maxY(), 31);
    EXPECT_DOUBLE_EQ(rects.bpm.y, 29 + std::floor((29 - rects.bpm.height) / 2) - 1);

    // Editing: no grid at all, the title may run to the right edge.
    view->setInsetColor(nullptr);
    view->setEditing(true);
    rects = rectsOf(*view);
    EXPECT_TRUE(isZero(rects.bpm) && isZero(rects.duration) && isZero(rects.key));
    // The 100-point grid would begin at 200, so a right edge beyond 250 shows that the title has
    // taken over its room.
    EXPECT_GT(rects.title.maxX(), 250);
}

TEST_F(VQMediaCellsTest, WithoutKeySupportOrTempoTheGridNarrowsAndCentres)
{
    const auto view = detailsIn(300, 320);
    view->setKey(std::string("4"));
    view->setDuration(std::string("03:25"));
    // No extended-info source: no key, the narrow grid.
    EXPECT_DOUBLE_EQ(view->metadataGridWidth(), 60);
    Rects rects = rectsOf(*view);
    // Setting a key text is not enough: without key support it gets no rect and no share of the
    // grid.
    EXPECT_TRUE(isZero(rects.key));
    // No tempo: the duration is centred in the row.
    EXPECT_DOUBLE_EQ(rects.duration.y, std::floor((58 - rects.duration.height) / 2));
    EXPECT_DOUBLE_EQ(rects.duration.maxX(), 300);
    // An empty key still takes its 37-point column, its empty text 5 left of the duration.
    view->setAlwaysDisplayKey(true);
    view->setKey(std::string());
    rects = rectsOf(*view);
    EXPECT_DOUBLE_EQ(rects.key.width, 0);
    EXPECT_DOUBLE_EQ(rects.key.x, rects.duration.x - 5);
}

TEST_F(VQMediaCellsTest, ArtworkSquareAndMarksMoveTheTitle)
{
    const auto view = detailsIn(300, 320);
    view->setDisplayArtworkImage(true);
    Rects rects = rectsOf(*view);
    // Centred in the row: (58 - 40) / 2 = 9.
    EXPECT_EQ(rects.artwork, (Rect{0, 9, 40, 40}));
    EXPECT_DOUBLE_EQ(rects.title.x, 54);  // 40 for the square, 14 of gap, whether or not a picture is there
    // The square goes first, so that the title's new start at 44 is due to the marks alone.
    view->setDisplayArtworkImage(false);
    const Ref<Image> mark = Image::filled(10, 10, 0xFF00FF00u);
    view->setInQueueImage(mark);
    view->setInHistoryImage(mark);
    view->setInQueue(true);
    view->setInHistory(true);
    rects = rectsOf(*view);
    EXPECT_DOUBLE_EQ(rects.title.x, 44);
    // The queue mark in the right half of the 44 points, the history mark in the left; 4 lower
    // than centred in the title's half with an artist under it.
    EXPECT_EQ(rects.queue, (Rect{28, 13, 10, 10}));
    EXPECT_EQ(rects.history, (Rect{6, 13, 10, 10}));
    // The entity row rounds the square's top down where the media-object row rounds it up.
    auto entity = make<VQMediaEntityDetailsView>(Rect{0, 0, 300, 57});
    entity->setDisplayArtworkImage(true);
    entity->setTitle(std::string("Crates"));
    Rect artwork, title, artist;
    entity->drawingRects(artwork, title, artist);
    // (57 - 40) / 2 is 8.5, which becomes 8 here; the media-object row of the same height gives 9
    // at the end of this test.
    EXPECT_EQ(artwork, (Rect{0, 8, 40, 40}));
    EXPECT_DOUBLE_EQ(title.x, 54);
    EXPECT_DOUBLE_EQ(title.y, std::floor((57 - title.height) / 2));  // no artist: centred in the row
    view->setFrame({0, 0, 300, 57});
    view->setDisplayArtworkImage(true);
    EXPECT_DOUBLE_EQ(rectsOf(*view).artwork.y, 9);
}

TEST_F(VQMediaCellsTest, GridWidthsAndTheFullScreenLayout)
{
    struct Case {
        double width, window;
        bool key;
        double grid;
        bool fullScreen;
    };
    // The cases sit on both sides of the limits. In a 1200-point window, 319 and 320 share the
    // grid width and differ in the full-screen layout; 330 in a 500-point window has the 165 grid
    // too but is not full screen. Leaving out the key takes 20 points off the two larger grids and
    // 40 off the smallest.
    for (const Case& c : {Case{1100, 1200, true, 250, true}, Case{1100, 1200, false, 230, true}, Case{400, 1200, true, 165, true},
                          Case{400, 1200, false, 145, true}, Case{320, 1200, true, 165, true}, Case{319, 1200, true, 165, false},
                          Case{330, 500, true, 165, false}, Case{300, 320, true, 100, false}, Case{300, 320, false, 60, false}}) {
        const auto view = detailsIn(c.width, c.window);
        view->setAlwaysDisplayKey(c.key);
        EXPECT_DOUBLE_EQ(view->metadataGridWidth(), c.grid) << c.width << " in " << c.window;
        EXPECT_EQ(view->isFullScreen(), c.fullScreen) << c.width << " in " << c.window;
    }
    // Wider than 1000: tempo a third of the 250-point grid, key 40 % of the rest, each text 3 in.
    const auto wide = detailsIn(1100, 1200);
    wide->setAlwaysDisplayKey(true);
    wide->setBpm(std::string("128 BPM"));
    wide->setKey(std::string("4"));
    wide->setDuration(std::string("03:25"));
    Rects rects = rectsOf(*wide);
    EXPECT_NEAR(rects.bpm.x, 1100 - 250 / 3.0 + 3, 1e-9);
    // The grid starts at 1100 - 250 = 850. The tempo takes 83.33 of it and the key 40 % of the
    // remaining 166.67, so the key's column starts at 850 + 100 = 950 and its text at 953. The
    // thirds are not exact in binary, hence the tolerance.
    EXPECT_NEAR(rects.key.x, 850 + (250 - 250 / 3.0) * (1 - 1 / 2.5) + 3, 1e-9);
    EXPECT_DOUBLE_EQ(rects.duration.x, 853);
    // Title and artist side by side: the title in half of the text area, the artist 5 in.
    EXPECT_LE(rects.title.maxX(), 425);
    EXPECT_DOUBLE_EQ(rects.artist.x, 430);
    EXPECT_DOUBLE_EQ(rects.title.y, rects.artist.y);
    // Up to 1000: tempo 65, key 35 wide, the title in 60 % of the text area; the grid stays
    // while editing.
    const auto regular = detailsIn(600, 1200);
    regular->setAlwaysDisplayKey(true);
    regular->setBpm(std::string("128 BPM"));
    regular->setKey(std::string("4"));
    regular->setDuration(std::string("03:25"));
    // In the compact row editing removes the grid, so this checks that the full-screen layout does
    // not do the same.
    regular->setEditing(true);
    rects = rectsOf(*regular);
    EXPECT_DOUBLE_EQ(rects.bpm.x, 600 - 65 + 3);
    EXPECT_DOUBLE_EQ(rects.key.x, 600 - 65 - 35 + 3);
    // The text area is 600 - 165 = 435 wide; 60 % of it is 261, so the artist starts at 266.
    EXPECT_DOUBLE_EQ(rects.artist.x, (600 - 165) * 0.6 + 5);
}

TEST_F(VQMediaCellsTest, TheBaseRowPlacesItsDetailsAndDrawsItsOwnLines)
{
    auto window = make<Window>(Rect{0, 0, 320, 58});
    auto cell = make<VQMediaTableViewCell>("row");
    cell->setFrame({0, 0, 320, 58});
    // White ground, red separator and blue top line: the colour of a single pixel tells which of
    // them was painted there.
    cell->setBackgroundFillColor(Color::whiteColor());
    cell->setSpacerColor(Color::rgb(1, 0, 0));
    cell->setInsetColor(Color::rgb(0, 0, 1));
    window->addSubview(cell);
    window->drawFrame();
    // No picture, no indentation: 8 in, 16 short of the right, 1 short of the bottom line.
    EXPECT_EQ(cell->detailsView()->frame(), (Rect{8, 0, 296, 57}));
    // The selection background stops above the separator as well; once the separator is switched
    // off below, it covers the full 58.
    EXPECT_DOUBLE_EQ(cell->selectedBackgroundView()->frame().height, 57);
    const auto picture = window->snapshot();
    EXPECT_TRUE(qbtest::pixelNear(*picture, 4, 57, 0xFFFFFFFFu));   // the separator leaves the first 8 points
    EXPECT_TRUE(qbtest::pixelNear(*picture, 20, 57, 0xFFFF0000u));
    EXPECT_TRUE(qbtest::pixelNear(*picture, 4, 0, 0xFF0000FFu));    // the top line runs across
    EXPECT_EQ(cell->accessibilityLabel(), "");
    cell->detailsView()->setTitle(std::string("Alder"));
    EXPECT_EQ(cell->accessibilityLabel(), "Alder");

    cell->setDrawSpacer(false);
    cell->imageView()->setImage(Image::filled(30, 30, 0xFF808080u));
    cell->setImageInset(10);
    cell->setIndentationLevel(2);
    // Lays the row out at once, so that the frames can be read without drawing another frame.
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(cell->imageView()->frame().x, 20);
    EXPECT_DOUBLE_EQ(cell->detailsView()->frame().x, cell->imageView()->frame().maxX());
    EXPECT_DOUBLE_EQ(cell->selectedBackgroundView()->frame().height, 58);

    // Selection: at once without animation, with a fading snapshot with it.
    cell->setSelected(true, false);
    EXPECT_TRUE(cell->detailsView()->isSelected());
    // The snapshot view exists for animated changes, so after an immediate one there must be none.
    EXPECT_FALSE(cell->animationView1());
    EXPECT_FALSE(cell->selectedBackgroundView()->isHidden());
    cell->setSelected(false, true);
    EXPECT_FALSE(cell->detailsView()->isSelected());
    EXPECT_TRUE(cell->animationView1());
    // While the snapshot fades, the details view leaves its own background unpainted.
    EXPECT_FALSE(cell->detailsView()->drawBackground());
}

TEST_F(VQMediaCellsTest, AnEditingTransitionHoldsTheDrawnRowWhileItMovesAndNarrowsItForTheEditControl)
{
    auto window = make<Window>(Rect{0, 0, 320, 58});
    auto cell = make<VQMediaTableViewCell>("row");
    cell->setFrame({0, 0, 320, 58});
    window->addSubview(cell);
    window->drawFrame();
    const auto details = cell->detailsView();
    // Both start values are the opposite of what is expected, so the checks also fail if the
    // callback is not run at all.
    bool inProgress = false;
    ContentMode modeWhileMoving = ContentMode::redraw;
    // The table moves the row 38 points to the right for its round delete button.
    cell->transitionToState(true, CellEditingStyle::remove, CellStateMask::showingEditControl, [&] {
        inProgress = cell->isEditTransitionInProgress();
        modeWhileMoving = details->contentMode();
        cell->setFrame({38, 0, 282, 58});
    });
    EXPECT_TRUE(inProgress);
    EXPECT_EQ(modeWhileMoving, ContentMode::left) << "the drawn text keeps its place while the row moves";
    EXPECT_FALSE(cell->isEditTransitionInProgress());
    // The content mode must go back to redraw once the row has moved, or the details would keep
    // showing text laid out for the old width.
    EXPECT_EQ(details->contentMode(), ContentMode::redraw);
    EXPECT_TRUE(cell->showingEditControl());
    EXPECT_TRUE(details->isEditing());
    // 12 short of the right, in place of the 16 of a row without a picture.
    EXPECT_EQ(details->frame(), (Rect{8, 0, 282 - 8 - 12, 57}));

    // Editing without a control on this row: the usual room.
    cell->transitionToState(true, CellEditingStyle::none, CellStateMask::defaultMask, {});
    EXPECT_FALSE(cell->showingEditControl());
    EXPECT_FALSE(details->isEditing());
    // The callback was empty, so the row is still 282 wide from the first transition, and the
    // details get 282 - 8 - 16 = 258.
    EXPECT_EQ(details->frame(), (Rect{8, 0, 282 - 8 - 16, 57}));
    // The Delete button of a swipe is no edit control.
    cell->transitionToState(false, CellEditingStyle::none, CellStateMask::showingDeleteConfirmation, {});
    EXPECT_FALSE(cell->showingEditControl());
}

TEST_F(VQMediaCellsTest, TheContextMenuButtonStandsAtTheRightEvenOfNarrowRowsWithoutAnActionMenu)
{
    // The placement below holds for rows without an action menu, so the test stops here if that
    // setting changes.
    ASSERT_FALSE(VQMediaObjectCell::kHasActionMenu);
    VQPellucorThemeManager::sharedManager().setTheme(make<VQPellucorIOS7LightTheme>());
    // Widths below, at and just above 320 must all show the button.
    for (const double width : {300.0, 320.0, 321.0}) {
        auto window = make<Window>(Rect{0, 0, 400, 58});
        auto cell = make<VQMediaItemCell>();
        cell->setThemeStylePrefix("itunes");  // the button's picture
        cell->setFrame({0, 0, width, 58});
        window->addSubview(cell);
        window->drawFrame();
        EXPECT_FALSE(cell->contextMenuButton()->isHidden()) << width;
        // The button is 60 wide and flush with the right edge: in a 320-point row it starts at
        // 260.
        EXPECT_DOUBLE_EQ(cell->contextMenuButton()->frame().x, width - 60) << width;
        EXPECT_DOUBLE_EQ(cell->contextMenuButton()->frame().width, 60);
        // 16 is the usual right margin of a row without a picture; the details must end before it,
        // or they would lie under the button.
        EXPECT_LT(cell->detailsView()->frame().maxX(), width - 16) << width;  // the grid makes room for it
        cell->setShowContextMenuButton(false);
        window->drawFrame();
        EXPECT_TRUE(cell->contextMenuButton()->isHidden());
    }
}

TEST_F(VQMediaCellsTest, ARowStyledAfterItWasLaidOutMakesRoomForItsContextButtonAsAFreshOneDoes)
{
    // A row drawn before any look gave its button a picture, then styled (a search's row moved
    // between the panel and the full-screen looks): laid out anew as a row styled from the start.
    struct Case {
        bool dark;
        const char* prefix;
    };
    for (const Case& c : {Case{false, "itunes"}, Case{false, "itunesSearchFullScreen"}, Case{true, "itunes"}, Case{true, "itunesSearchFullScreen"}}) {
        SCOPED_TRACE(std::string(c.dark ? "dark " : "light ") + c.prefix);
        // Both branches are converted to the base Ref, because the conditional operator needs one
        // common type.
        VQPellucorThemeManager::sharedManager().setTheme(c.dark ? Ref<VQTTheme>(make<VQPellucorIOS7DarkTheme>())
                                                                : Ref<VQTTheme>(make<VQPellucorIOS7LightTheme>()));
        auto window = make<Window>(Rect{0, 0, 320, 116});
        // This row is styled before its first layout and sets the measure for the late one.
        auto fresh = make<VQMediaItemCell>();
        fresh->setThemeStylePrefix(c.prefix);
        fresh->setFrame({0, 0, 320, 58});
        auto late = make<VQMediaItemCell>();
        late->setFrame({0, 58, 320, 58});
        window->addSubview(fresh);
        window->addSubview(late);
        window->drawFrame();
        // The test proves something only if the row was first laid out without the button's
        // picture.
        ASSERT_EQ(late->contextMenuButton()->currentImage(), nullptr);
        // The test asks for no layout itself: the change of style has to trigger it, or the
        // details would keep their old, wider frame.
        late->setThemeStylePrefix(c.prefix);
        window->drawFrame();
        const Ref<Image> mark = late->contextMenuButton()->currentImage();
        ASSERT_NE(mark, nullptr) << "the look gives the row's button its picture";
        EXPECT_FALSE(late->contextMenuButton()->isHidden());
        // Each frame is relative to its own row, so the two can be compared although the rows lie
        // at 0 and 58.
        EXPECT_EQ(late->detailsView()->frame(), fresh->detailsView()->frame());
        EXPECT_LE(late->detailsView()->frame().maxX(), late->contentView()->bounds().width - mark->size().width);
    }
}

TEST_F(VQMediaCellsTest, ItemRowsShowTempoKeyAndDurationFromTheirFixtures)
{
    // Set before the rows are filled, as they take their tempo and key from the shared source.
    VQMediaObjectExtendedInfoDataSource::setSharedDataSource(make<KnownTempi>());
    struct Case {
        std::string title;
        double seconds;
        // No value means that the row has no such text; an empty string means that the text is
        // there but blank, as with the key of a song the source does not know.
        std::optional<std::string> bpm, key, duration;
        std::string spoken;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 205 seconds are 3 × 60 + 25, so "03:25"; 3725 are one hour, two minutes and five seconds,
    // which brings in the hours field. The tempo 87.6 is rounded to 88 and a tempo of 0 is not
    // shown. A negative length counts as zero, while one that is not a number gives no duration at
    // all. The spoken text skips whatever is missing or blank.
    for (const Case& c : {Case{"Alder", 205, "128 BPM", "4", "03:25", "Alder, Ana, 03:25, 128 BPM, 4"},
                          Case{"Halftime", 3725, "88 BPM", "9", "01:02:05", "Halftime, Ana, 01:02:05, 88 BPM, 9"},
                          Case{"Unanalysed", 60, std::nullopt, "", "01:00", "Unanalysed, Ana, 01:00"},
                          Case{"Zero", 30, std::nullopt, "3", "00:30", "Zero, Ana, 00:30, 3"},
                          Case{"Backwards", -5, std::nullopt, "", "00:00", "Backwards, Ana, 00:00"},
                          Case{"Broken", nan, std::nullopt, "", std::nullopt, "Broken, Ana"}}) {
        auto cell = make<VQMediaItemCell>();
        // The row finds its texts by property name, so the names are given before the entity.
        cell->setTitlePropertyName("title");
        cell->setArtistPropertyName("artist");
        cell->setEntity(song(c.title, "Ana", c.seconds));
        const auto details = cell->detailsView();
        EXPECT_EQ(details->title(), c.title);
        EXPECT_EQ(details->bpm(), c.bpm) << c.title;
        EXPECT_EQ(details->key(), c.key) << c.title;
        EXPECT_EQ(details->duration(), c.duration) << c.title;
        // Missing tempo, key or duration does not disable a row.
        EXPECT_TRUE(details->isEnabled() && cell->isEnabled()) << c.title;
        EXPECT_EQ(cell->accessibilityLabel(), c.spoken);
    }
}

TEST_F(VQMediaCellsTest, TheSpokenRowNamesItsMarksAndAnUnavailableRow)
{
    auto cell = make<VQMediaObjectCell>();
    const auto details = cell->detailsView();
    // Enabled by hand, since this row has no entity; a disabled one is spoken with "Not available"
    // in front, as the end of the test shows.
    details->setEnabled(true);
    details->setTitle(std::string("Alder"));
    details->setArtist(std::string("Ana"));
    // An empty duration must leave no gap: the tempo follows the artist directly.
    details->setDuration(std::string());
    details->setBpm(std::string("128 BPM"));
    details->setExplicitContent(true);
    details->setInHistory(true);
    EXPECT_EQ(cell->accessibilityLabel(), "Alder, Ana, 128 BPM, Explicit, Has been played");
    details->setEnabled(false);
    EXPECT_EQ(cell->accessibilityLabel(), "Not available, Alder, Ana, 128 BPM, Explicit, Has been played");
}

TEST_F(VQMediaCellsTest, QueueAndHistoryNotificationsMarkExactlyTheRowsOfTheirSong)
{
    const Ref<MediaItem> alder = song("Alder", "Ana", 205);
    const Ref<MediaItem> birch = song("Birch", "Bo", 180);
    std::vector<Ref<VQMediaItemCell>> rows;
    // Two rows share one song and the third shows another, so a mark must reach both of the first
    // and pass over the last.
    for (const Ref<MediaItem>& shown : {alder, alder, birch}) {
        auto row = make<VQMediaItemCell>();
        row->setShowInQueueImage(true);
        row->setShowInHistoryImage(true);
        row->setEntity(shown);
        rows.push_back(row);
    }
    auto unmarked = make<VQMediaItemCell>();
    unmarked->setEntity(alder);  // its screen shows no marks
    // A track row marks for another track of the same song.
    auto queued = qbtest::makeFakeTrack("Alder", "Ana");
    // The queued track and the one in the row are different objects with different titles that
    // share one media item. The row can therefore be marked only through the song, not through the
    // track itself.
    queued->media = alder;
    auto other = qbtest::makeFakeTrack("Alder (history)", "Ana");
    other->media = alder;
    auto trackRow = make<VQMediaTrackCell>("track");
    trackRow->setShowInQueueImage(true);
    trackRow->setEntity(other);

    NotificationCenter& centre = NotificationCenter::defaultCenter();
    // The track is wrapped as a plain Object reference; the rows get at the song through it.
    const ValueDictionary info{{std::string(kVQMediaTrackKey), Value(Ref<Object>(queued))}};
    centre.post(VQMediaDidAddTrackToQueueNotification, nullptr, info);
    EXPECT_TRUE(rows[0]->detailsView()->isInQueue());
    EXPECT_TRUE(rows[1]->detailsView()->isInQueue());
    EXPECT_FALSE(rows[2]->detailsView()->isInQueue());
    EXPECT_FALSE(unmarked->detailsView()->isInQueue());
    EXPECT_TRUE(trackRow->detailsView()->isInQueue());
    // Nothing turns the main loop between the post and the checks, so the rows are updated while
    // the notification is being posted and the fade is still in place.
    EXPECT_TRUE(rows[0]->animationView1());  // the mark cross-fades
    centre.post(VQMediaDidAddTrackToHistoryNotification, nullptr, info);
    EXPECT_TRUE(rows[0]->detailsView()->isInHistory());
    EXPECT_FALSE(rows[2]->detailsView()->isInHistory());
    EXPECT_FALSE(trackRow->detailsView()->isInHistory());  // it shows no history marks
    centre.post(VQMediaDidRemoveTrackFromQueueNotification, nullptr, info);
    EXPECT_FALSE(rows[0]->detailsView()->isInQueue());
    EXPECT_FALSE(trackRow->detailsView()->isInQueue());
    // A notification without a track, or of another song, changes nothing.
    centre.post(VQMediaDidAddTrackToQueueNotification, nullptr, {});
    auto stranger = qbtest::makeFakeTrack("Cedar", "Cy");
    stranger->media = song("Cedar", "Cy", 100);
    centre.post(VQMediaDidAddTrackToQueueNotification, nullptr, {{std::string(kVQMediaTrackKey), Value(Ref<Object>(stranger))}});
    for (const auto& row : rows) EXPECT_FALSE(row->detailsView()->isInQueue());
}

TEST_F(VQMediaCellsTest, ArtworkComesOffTheQueueOrThePlaceholderShows)
{
    VQPellucorThemeManager::sharedManager().setTheme(make<VQPellucorIOS7LightTheme>());
    // A picture left in the cache would answer the first request and hide whether loading from the
    // file works.
    VQMediaCellArtwork::clearCache();
    qbtest::AudioFixtureFiles files;
    const std::string wav = files.writeWav("tone.wav", {std::vector<float>(4410, 0.25f)});
    const std::string covered = files.encodeMp3WithCover(wav, "covered.mp3", 32, 32);
    const std::string plain = files.encode(wav, "plain.mp3", "-c:a libmp3lame");
    // The encoded files are needed by both rounds below; without them the test stops here instead
    // of blaming the rows.
    ASSERT_FALSE(covered.empty());
    ASSERT_FALSE(plain.empty());
    // The theme's ground colour serves to tell a painted square from an empty one.
    const Ref<Color> ground = VQPellucorThemeManager::sharedManager().theme()->backgroundColor();
    for (const bool withCover : {true, false}) {
        auto window = make<Window>(Rect{0, 0, 320, 58});
        auto cell = make<VQMediaItemCell>();
        cell->setFrame({0, 0, 320, 58});
        cell->setThemeStylePrefix("itunes");
        cell->setTitlePropertyName("title");
        cell->setArtworkPropertyName("artwork");
        window->addSubview(cell);
        // Explicit IDs keep the two songs apart, and the same ID 11 is used again below to ask for
        // the cached picture.
        cell->setEntity(song(withCover ? "Covered" : "Plain", "Ana", 1, withCover ? covered : plain, withCover ? 11 : 12));
        // Passes when no load is pending or when the load has finished.
        ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return !cell->artworkLoadOperation() || cell->artworkLoadOperation()->isFinished(); }));
        // A finished operation does not mean that the row has its picture yet, so the loop turns
        // on until it arrives. Without a cover the wait is meant to run out after 200 ms, which
        // gives a wrong picture time to appear; the outcome is checked on the next line.
        qbtest::MainLoopWaiter::runUntil([&] { return static_cast<bool>(cell->detailsView()->artworkImage()); }, std::chrono::milliseconds(withCover ? 10000 : 200));
        EXPECT_EQ(static_cast<bool>(cell->detailsView()->artworkImage()), withCover);
        window->drawFrame();
        // The square is painted either way: the blue cover, or the theme's placeholder.
        const auto picture = window->snapshot();
        const Rect square = cell->detailsView()->frame();
        // The square is 40 points wide and starts at the left of the details, so 20 in and 29
        // down, half of 58, is its middle.
        const std::uint32_t middle = picture->pixelAt(static_cast<int>(square.x + 20), 29);
        EXPECT_NE(middle, ground->argb()) << withCover;
        if (withCover) {
            // The cover went through encoding, decoding and scaling, so its blue is compared with
            // a tolerance.
            EXPECT_TRUE(qbtest::colorsNear(middle, 0xFF0000FFu, 40)) << qbtest::hexColor(middle);
        }
        // Shown again, the picture comes from the cache at once.
        if (withCover) {
            auto again = make<VQMediaItemCell>();
            again->setFrame({0, 0, 320, 58});
            again->setArtworkPropertyName("artwork");
            again->setEntity(song("Covered", "Ana", 1, covered, 11));
            EXPECT_TRUE(again->detailsView()->artworkImage());
            // The picture is there although the main loop has not turned, and no load was started
            // for it.
            EXPECT_FALSE(again->artworkLoadOperation());
        }
    }
    // The cache outlives the test, so its pictures are dropped for the tests that follow.
    VQMediaCellArtwork::clearCache();
}

TEST_F(VQMediaCellsTest, EntityRowsShowTheirCollectionsNames)
{
    auto cell = make<VQMediaEntityCell>();
    cell->setTitlePropertyName("title");
    cell->setArtistPropertyName("artist");
    cell->setEntity(song("Warm up", "Ana", 1));
    EXPECT_EQ(cell->detailsView()->title(), "Warm up");
    EXPECT_EQ(cell->detailsView()->artist(), "Ana");
    EXPECT_FALSE(cell->detailsView()->displayArtworkImage());
    // The copy comes back as a more general type, hence the checked cast; it must carry the
    // property names, or it could not fill its texts from an entity.
    const auto copy = dynamicRefCast<VQMediaEntityCell>(cell->copyCell());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->titlePropertyName(), "title");
    EXPECT_EQ(copy->artistPropertyName(), "artist");
    // The loading row turns only while loading and draws no line.
    auto loading = make<VQTLoadingCell>();
    EXPECT_FALSE(loading->drawSpacer());
    loading->setLoading(true);
    EXPECT_TRUE(loading->activityIndicator()->isAnimating());
    loading->setLoading(false);
    EXPECT_FALSE(loading->activityIndicator()->isAnimating());
}

TEST_F(VQMediaCellsTest, TheItemsHeaderSpacesItsButtonsByWidthAndSizeClass)
{
    struct Case {
        double width, window, spacing;
    };
    // The wide spacing of 20 needs both a regular window and a header of at least 320: the first
    // case misses the width by one point, the last has the width but a compact window.
    for (const Case& c : {Case{319, 1200, 10}, Case{320, 1200, 20}, Case{500, 500, 10}}) {
        auto window = make<Window>(Rect{0, 0, c.window, 480});
        auto header = make<VQMediaItemsTableHeaderView>(Rect{0, 0, c.width, 58});
        header->itemCountLabel()->setText("12 Songs");
        window->addSubview(header);
        window->drawFrame();
        EXPECT_DOUBLE_EQ(header->spacing(), c.spacing) << c.width;
        EXPECT_DOUBLE_EQ(header->itemCountLabel()->frame().x, 8);
        EXPECT_DOUBLE_EQ(header->sortButton()->frame().maxX(), c.width - 35) << c.width;
        // Counted from the right: in a 320-point header the sort button ends at 285, and the other
        // button ends 20 before the sort button starts.
        EXPECT_DOUBLE_EQ(header->moreButton()->frame().maxX() + c.spacing, header->sortButton()->frame().x) << c.width;
        EXPECT_DOUBLE_EQ(header->moreButton()->frame().midY(), 29);
        // The label grows with its text, so this guards at least 5 points between it and the
        // buttons.
        EXPECT_GE(header->moreButton()->frame().x, header->itemCountLabel()->frame().maxX() + 5);
    }
}

TEST_F(VQMediaCellsTest, AnActiveSortButtonTakesTheActiveStatesValues)
{
    const auto theme = make<VQPellucorIOS7LightTheme>();
    VQPellucorThemeManager::sharedManager().setTheme(theme);
    auto button = make<VQMediaItemSortButton>();
    button->setTitle(std::string("Sort"), ControlState::normal);
    button->setThemeStyleName(Value(std::string("itunesSortButtonStyles")));
    // The expected colour is read from the theme, so the test holds when the tint is changed.
    const std::uint32_t tint = theme->tintColorForPrefix("itunes")->argb();
    EXPECT_EQ(button->currentTitleColor()->argb(), tint);
    button->setActive(true);
    // Switching to active must take effect at once, without setting the style name again or
    // drawing a frame.
    EXPECT_EQ(button->currentTitleColor()->argb(), 0xFFFFFFFFu);
    EXPECT_EQ(button->themeState(), VQMediaItemSortButton::kStateActive);
    button->setActive(false);
    // Leaving the active state has to bring back the normal colour, not keep the last one applied.
    EXPECT_EQ(button->currentTitleColor()->argb(), tint);
}

/// Reference pictures of the rows and the header in both themes.
class VQMediaCellsLookTest : public VQMediaCellsTest, public ::testing::WithParamInterface<bool> {
protected:
    // Called at the start of a test, before any view is styled, because a style name is looked up
    // in the theme in force.
    Ref<VQTTheme> useTheme()
    {
        const Ref<VQTTheme> theme = GetParam() ? Ref<VQTTheme>(make<VQPellucorIOS7DarkTheme>()) : Ref<VQTTheme>(make<VQPellucorIOS7LightTheme>());
        VQPellucorThemeManager::sharedManager().setTheme(theme);
        return theme;
    }
    // Joins the picture's name and the theme, for example "look/items-header-dark", so each theme
    // has a reference of its own.
    std::string name(const std::string& what) const { return "look/" + what + (GetParam() ? "-dark" : "-light"); }
    /// The right `width` points of `view` as drawn in `window`.
    static Ref<Image> rightEnd(Window& window, const View& view, double width)
    {
        // Drawn first, since drawing also lays the views out, and the frame and the snapshot must
        // belong to the same layout.
        window.drawFrame();
        const Rect frame = view.frame();
        // For a 320-point row and a width of 128 this cuts from 192 to 320. The frame is used as
        // window coordinates, so `view` must be a direct subview of the window.
        return window.snapshot()->subImage({frame.maxX() - width, frame.y, width, frame.height});
    }
};

TEST_P(VQMediaCellsLookTest, RowsAndHeaderDrawAsTheReferences)
{
    const Ref<VQTTheme> theme = useTheme();
    // "Alder" gets its tempo of 128 and its key 4 from here; without the source the grid picture
    // would show the duration alone.
    VQMediaObjectExtendedInfoDataSource::setSharedDataSource(make<KnownTempi>());
    {
        // A compact media-object row with its queue mark.
        auto window = make<Window>(Rect{0, 0, 128, 48});
        auto row = make<VQMediaObjectDetailsView>(Rect{0, 0, 128, 48});
        row->setThemeStyleName(Value(std::string("itunesTableCellDetailsViewStyles")));
        row->setEnabled(true);
        // Editing takes the grid out of this compact row, so the picture shows the title, the
        // artist and the mark.
        row->setEditing(true);
        row->setTitle(std::string("Midnight City Extended"));
        row->setArtist(std::string("Nightline"));
        row->setInQueue(true);
        window->addSubview(row);
        window->drawFrame();
        EXPECT_TRUE(qbtest::matchesReference(*window->snapshot(), name("object-row-compact")));
    }
    {
        // A song row's tempo, key and duration at the right end of a 320-point row.
        auto window = make<Window>(Rect{0, 0, 320, 58});
        auto cell = make<VQMediaItemCell>();
        cell->setFrame({0, 0, 320, 58});
        cell->setThemeStylePrefix("itunes");
        cell->setTitlePropertyName("title");
        cell->setArtistPropertyName("artist");
        cell->setEntity(song("Alder", "Ana", 205));
        window->addSubview(cell);
        // Just the right 128 points are compared, so the reference covers the grid and not the
        // start of the row.
        EXPECT_TRUE(qbtest::matchesReference(*rightEnd(*window, *cell, 128), name("item-row-grid")));
    }
    {
        auto window = make<Window>(Rect{0, 0, 128, 44});
        auto cell = make<VQTLoadingCell>();
        cell->setFrame({0, 0, 128, 44});
        cell->setThemeStylePrefix("itunes");
        // The snapshot follows directly, so the reference shows the indicator as it looks when it
        // has just started.
        cell->setLoading(true);
        window->addSubview(cell);
        window->drawFrame();
        EXPECT_TRUE(qbtest::matchesReference(*window->snapshot(), name("loading-cell")));
    }
    {
        auto window = make<Window>(Rect{0, 0, 320, 58});
        auto header = make<VQMediaItemsTableHeaderView>(Rect{0, 0, 320, 58});
        header->setThemeStyleName(Value(std::string("itunesTableHeaderViewStyles")));
        header->sortButton()->setThemeStyleName(Value(std::string("itunesSortButtonStyles")));
        header->itemCountLabel()->setText("12 Songs");
        // The sort button is drawn in its active state, which differs from the normal one in its
        // colours.
        header->setSortActive(true);
        window->addSubview(header);
        EXPECT_TRUE(qbtest::matchesReference(*rightEnd(*window, *header, 128), name("items-header")));
    }
    (void)theme;
}

// The parameter is true for dark, in line with `useTheme` and `name`, so the test's name matches
// the ending of its reference picture.
INSTANTIATE_TEST_SUITE_P(LightAndDark, VQMediaCellsLookTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

}  // namespace mediacellstests
