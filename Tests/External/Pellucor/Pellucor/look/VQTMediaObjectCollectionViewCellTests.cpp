// The grid tile of a media object: where its picture, details and button stand; the texts it
// takes of its object (a table of tempo, key and availability cases) and the changes it
// follows; the queue swipes, marks and notices; its spoken summary; the placeholder and the
// selection border; the theme's tile sets; and reuse in a real grid.
#include "Pellucor/look/VQPellucorIOS7DarkTheme.h"
#include "Pellucor/look/VQPellucorIOS7LightTheme.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTMediaObjectCollectionViewCell.h"
#include "Pellucor/model/VQMediaListNotifications.h"

#include "External/Pellucor/PellucorTestObjects.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/HostListFakes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace platform;

namespace {

using Cell = VQTAbstractMediaObjectCollectionViewCell;

/// A screen that answers from sets and writes down what the tiles tell it.
class GridScreen final : public Object, public VQTAbstractMediaObjectCollectionViewCellDelegate {
public:
    // Objects are compared by address and not kept alive here, so a test has to hold on to
    // whatever it inserts.
    std::set<const Object*> queued, played, keyMatches;
    std::vector<std::string> told;
    // Counts how often a tile asks about the queue, which lets a test prove that no question was
    // asked at all.
    int queueQuestions = 0;

    void mediaObjectCollectionViewCellLoadMediaObject(Cell&, const Ref<Object>&) override { told.push_back("load"); }
    void mediaObjectCollectionViewCellPreviewMediaObject(Cell&, const Ref<Object>&) override { told.push_back("preview"); }
    void mediaObjectCollectionViewCellAddMediaObjectToQueue(Cell&, const Ref<Object>& object) override
    {
        told.push_back("add");
        // The set changes along with the log, so a tile that asks again after a swipe gets an
        // answer that agrees with it.
        queued.insert(object.get());
    }
    void mediaObjectCollectionViewCellRemoveMediaObjectFromQueue(Cell&, const Ref<Object>& object) override
    {
        told.push_back("remove");
        queued.erase(object.get());
    }
    bool mediaObjectCollectionViewCellIsMediaObjectInQueue(Cell&, const Ref<Object>& object) override
    {
        ++queueQuestions;
        return queued.contains(object.get());
    }
    bool mediaObjectCollectionViewCellIsMediaObjectInHistory(Cell&, const Ref<Object>& object) override
    {
        return played.contains(object.get());
    }
    bool mediaObjectCollectionViewCellDoesMediaObjectKeyMatchCurrentTrack(Cell&, const Ref<Object>& object) override
    {
        return keyMatches.contains(object.get());
    }
};

// Stands for an object that cannot be played at the moment; the tile must dim its picture and say
// so in its summary, yet keep its texts.
class Unavailable final : public qbtest::TestMediaObject {
public:
    using TestMediaObject::TestMediaObject;
    bool isAvailable() const override { return false; }
};

class VQTMediaObjectCollectionViewCellTest : public qbtest::GuiApplicationSuite {
protected:
    void SetUp() override
    {
        // The theme manager and the data source are shared by the process, so both are put into a
        // known state before each test and cleared after it. The info object already exists here,
        // as member initialisers run before SetUp().
        VQPellucorThemeManager::sharedManager().setTheme(nullptr);
        VQMediaObjectExtendedInfoDataSource::setSharedDataSource(info);
        screen = make<GridScreen>();
    }
    void TearDown() override
    {
        VQPellucorThemeManager::sharedManager().setTheme(nullptr);
        VQMediaObjectExtendedInfoDataSource::setSharedDataSource(nullptr);
    }
    /// A tile 160 × 217 in a window, with its marks followed and the screen as its delegate.
    Ref<VQTMediaObjectCollectionViewCell> tile()
    {
        auto cell = make<VQTMediaObjectCollectionViewCell>(Rect{0, 0, 160, 217});
        // The fixture's own reference keeps the screen alive while tiles hold this one.
        cell->setDelegate(WeakInterface<VQTAbstractMediaObjectCollectionViewCellDelegate>(screen.get()));
        // The two marks are switched on explicitly; a tile that does not show the queue mark never
        // asks its delegate about the queue.
        cell->setShowInQueueImage(true);
        cell->setShowInHistoryImage(true);
        window->addSubview(cell);
        return cell;
    }
    static Ref<qbtest::TestMediaObject> object(const std::string& identifier, ValueDictionary attributes = {})
    {
        auto made = qbtest::makeObject(identifier);
        made->setName("Album " + identifier);
        // emplace() leaves an artist given by the caller alone and adds "Ana" only where there is
        // none.
        attributes.emplace("artist", Value(std::string("Ana")));
        made->setAttributes(attributes);
        return made;
    }

    Ref<qbtest::TestExtendedInfoDataSource> info = make<qbtest::TestExtendedInfoDataSource>();
    Ref<Window> window = make<Window>(Rect{0, 0, 800, 600});
    Ref<GridScreen> screen;
};

TEST_F(VQTMediaObjectCollectionViewCellTest, ThePictureFillsTheTileAboveTheDetailsWithTheButtonInItsCorner)
{
    const auto cell = tile();
    window->drawFrame();
    // The numbers add up from a margin of 6: the picture is 160 − 2 × 6 = 148 square, the details
    // start at 6 + 148 = 154, and 154 + 57 + 6 makes the full height of 217.
    EXPECT_EQ(cell->imageView()->frame(), (Rect{6, 6, 148, 148}));
    EXPECT_EQ(cell->detailsView()->frame(), (Rect{6, 154, 148, 57}));
    // The button ends at the picture's right edge: 6 + 148 − 40 = 114.
    EXPECT_EQ(cell->contextMenuButton()->frame(), (Rect{114, 6, 40, 40}));
    EXPECT_EQ(cell->imageView()->contentMode(), ContentMode::scaleAspectFill);
    EXPECT_FALSE(cell->detailsView()->displayArtworkImage());
    EXPECT_EQ(cell->contextMenuButton()->accessibilityLabel(), "Preview");
    EXPECT_EQ(cell->imageKeyPath(), "largeImage");
    // Pressed once before an object is set and once after, so the log shows that only the second
    // press reaches the delegate.
    cell->contextMenuButton()->sendActionsForControlEvents(ControlEvent::touchUpInside);
    EXPECT_TRUE(screen->told.empty()) << "no object, nothing to preview";
    cell->setMediaObject(object("a"));
    cell->contextMenuButton()->sendActionsForControlEvents(ControlEvent::touchUpInside);
    cell->loadMediaObject();
    EXPECT_EQ(screen->told, (std::vector<std::string>{"preview", "load"}));
}

TEST_F(VQTMediaObjectCollectionViewCellTest, TakesTheTextsOfItsObject)
{
    struct Case {
        const char* what;
        ValueDictionary attributes;
        std::optional<double> key;
        bool available;
        std::optional<std::string> bpm;
        std::string keyText;
        double alpha;
    };
    // Tempos are rounded to whole numbers, 127.6 becoming 128. A value of −1 means unknown for
    // both fields, but they differ in how they show it: the tempo has no text at all, while the
    // key has an empty one.
    const Case cases[] = {
        {"tempo and key", {{"bpm", Value(127.6)}}, 8.0, true, "128 BPM", "8", 1.0},
        {"a tempo of 0 shows", {{"bpm", Value(0.0)}}, std::nullopt, true, "0 BPM", "", 1.0},
        {"a missing tempo does not", {{"bpm", Value(-1.0)}}, -1.0, true, std::nullopt, "", 1.0},
        {"no tempo at all", {}, std::nullopt, true, std::nullopt, "", 1.0},
        {"not available", {{"bpm", Value(90.0)}}, 3.0, false, "90 BPM", "3", 0.3},
    };
    for (const Case& c : cases) {
        // The data source serves all the cases, so the key of the case before has to go first.
        info->keys.clear();
        if (c.key) info->keys["k"] = Value(*c.key);
        // The two branches make different types, so the second is converted to let the conditional
        // yield one reference type.
        Ref<qbtest::TestMediaObject> shown = c.available ? qbtest::makeObject("k") : Ref<qbtest::TestMediaObject>(make<Unavailable>("k"));
        shown->setName("Alder");
        ValueDictionary attributes = c.attributes;
        attributes["artist"] = Value(std::string(""));
        attributes["explicitContent"] = Value(true);
        shown->setAttributes(attributes);
        const auto cell = tile();
        cell->setMediaObject(shown);
        const auto details = cell->detailsView();
        EXPECT_EQ(details->title(), std::optional<std::string>("Alder")) << c.what;
        EXPECT_FALSE(details->artist()) << c.what << ": an empty artist shows none";
        EXPECT_EQ(details->bpm(), c.bpm) << c.what;
        EXPECT_EQ(details->key(), std::optional<std::string>(c.keyText)) << c.what;
        EXPECT_EQ(details->accessibleKey(), c.keyText) << c.what;
        EXPECT_TRUE(details->explicitContent()) << c.what;
        EXPECT_EQ(cell->isEnabled(), c.available) << c.what;
        EXPECT_EQ(details->isEnabled(), c.available) << c.what;
        // The comparison allows a small error because 0.3 may not survive exactly if the alpha is
        // stored in a narrower type.
        EXPECT_NEAR(cell->imageView()->alpha(), c.alpha, 1e-6) << c.what;
    }
}

TEST_F(VQTMediaObjectCollectionViewCellTest, FollowsItsObjectsPictureAttributesAndExtendedInfoWhileSet)
{
    const auto cell = tile();
    const Ref<Image> placeholder = Image::filled(4, 4, 0xFF808080u);
    cell->setPlaceholderImage(placeholder);
    // The tile reads the picture through this key path, which is "largeImage" by default. It has
    // to name the property that the test changes further down, or the new cover would go
    // unnoticed.
    cell->setImageKeyPath("artworkImage");
    auto shown = object("a");
    cell->setMediaObject(shown);
    EXPECT_EQ(cell->imageView()->image(), placeholder) << "no picture yet";
    const Ref<Image> cover = Image::filled(4, 4, 0xFFCC3366u);
    shown->setArtworkImage(cover);
    EXPECT_EQ(cell->imageView()->image(), cover);
    // This replaces the whole dictionary, and the tile picks up the new artist without being given
    // the object again.
    shown->setAttributes(ValueDictionary{{"artist", Value(std::string("Ben"))}});
    EXPECT_EQ(cell->detailsView()->artist(), std::optional<std::string>("Ben"));

    screen->keyMatches.insert(shown.get());
    info->keys["a"] = Value(5.0);
    // The key is added after the tile was filled, and the object's cached copy is dropped so that
    // the next reading finds it. Nothing here refreshes the tile yet; the notices below do.
    shown->clearCachedBpmAndKey();
    NotificationCenter& centre = NotificationCenter::defaultCenter();
    const auto other = object("other");
    // The sender says which object the news is about. Another object's notice is ignored, while
    // one without a sender concerns every tile.
    centre.post(VQMediaDidUpdateMediaObjectExtendedInfoNotification, other.get(), {});
    EXPECT_EQ(cell->detailsView()->key(), std::optional<std::string>("")) << "a notice of another object changes nothing";
    centre.post(VQMediaDidUpdateMediaObjectExtendedInfoNotification, nullptr, {});
    EXPECT_EQ(cell->detailsView()->key(), std::optional<std::string>("5")) << "a notice of every object refreshes";
    EXPECT_TRUE(cell->detailsView()->highlightKey());

    // The test still holds the object, so the change after this line really happens and only the
    // tile's following of it has ended.
    cell->setMediaObject(nullptr);
    shown->setAttributes(ValueDictionary{{"artist", Value(std::string("Cy"))}});
    EXPECT_FALSE(cell->detailsView()->artist()) << "a tile that let go of its object follows it no more";
}

TEST_F(VQTMediaObjectCollectionViewCellTest, SwipesQueueTheObjectAndTheMarksFollowTheNotices)
{
    auto shown = object("a");
    auto played = object("b");
    // Marked as played before any tile shows it, so that the history mark can only come from
    // asking the delegate when the object is set.
    screen->played.insert(played.get());
    const auto cell = tile();
    window->drawFrame();
    // Called before an object is set, when the tile must neither tell the delegate nor change
    // anything.
    cell->addMediaObjectToQueue(true);
    EXPECT_TRUE(screen->told.empty()) << "a fresh tile is not enabled";

    cell->setMediaObject(shown);
    EXPECT_FALSE(cell->detailsView()->isInQueue());
    EXPECT_FALSE(cell->detailsView()->isInHistory());
    cell->addMediaObjectToQueue(true);
    EXPECT_TRUE(cell->detailsView()->isInQueue()) << "the mark shows at once";
    EXPECT_EQ(screen->told, (std::vector<std::string>{"add"}));
    ASSERT_TRUE(cell->animationView1() && cell->animationView2());
    EXPECT_TRUE(cell->detailsView()->isHidden()) << "the snapshots stand in for the tile while they fade";
    EXPECT_TRUE(cell->imageView()->isHidden());

    auto track = qbtest::makeFakeTrack("Album a", "Ana");
    // The tile recognises its object through the track's media, so the track must point to the
    // same object that the tile shows.
    track->media = shown;
    NotificationCenter& centre = NotificationCenter::defaultCenter();
    const ValueDictionary notice{{std::string(kVQMediaTrackKey), Value(Ref<Object>(track))}};
    // The swipe has already set the mark and told the delegate. The notice that follows such a
    // change must not make the tile add the object a second time.
    centre.post(VQMediaDidAddTrackToQueueNotification, nullptr, notice);
    EXPECT_EQ(screen->told.size(), 1u) << "the later notice changes nothing more";
    centre.post(VQMediaDidRemoveTrackFromQueueNotification, nullptr, notice);
    EXPECT_FALSE(cell->detailsView()->isInQueue());
    centre.post(VQMediaDidAddTrackToHistoryNotification, nullptr, notice);
    EXPECT_TRUE(cell->detailsView()->isInHistory());
    // The mark is off at this point, so a notice wrongly taken as a match would turn it on.
    centre.post(VQMediaDidAddTrackToQueueNotification, nullptr, {});
    EXPECT_FALSE(cell->detailsView()->isInQueue()) << "a notice without a track never matches";

    cell->setMediaObject(played);
    EXPECT_TRUE(cell->detailsView()->isInHistory()) << "the delegate is asked for a new object";
    EXPECT_FALSE(cell->animationView1()) << "a new object drops the fade";
    EXPECT_FALSE(cell->detailsView()->isHidden());
    // The queue changes behind the tile's back here. The notice names no track, so the tile has to
    // ask the delegate again to learn of it.
    screen->queued.insert(played.get());
    centre.post(VQMediaDidUpdateQueueNotification, nullptr, {});
    EXPECT_TRUE(cell->detailsView()->isInQueue());
    // The argument turns the animation off, so the mark goes without any snapshots being made.
    cell->removeMediaObjectFromQueue(false);
    EXPECT_FALSE(cell->detailsView()->isInQueue());
    EXPECT_FALSE(cell->animationView1()) << "a menu's removal does not animate";

    cell->setShowInQueueImage(false);
    const int asked = screen->queueQuestions;
    // The removal above took the object out of the set. Putting it back means a delegate that was
    // asked would say yes, so a mark that stays off shows that the notice was passed over.
    screen->queued.insert(played.get());
    centre.post(VQMediaDidUpdateQueueNotification, nullptr, {});
    EXPECT_EQ(screen->queueQuestions, asked) << "a mark not followed asks nothing";
    EXPECT_FALSE(cell->detailsView()->isInQueue());
}

TEST_F(VQTMediaObjectCollectionViewCellTest, AQuickSidewaysStrokeOverTheTileQueuesItUnlessItsGridScrolls)
{
    // The tile stands in a tall grid of its own, so that a drag down scrolls it.
    auto grid = make<CollectionView>(Rect{0, 0, 800, 600});
    // The grid has no items to give it height, so the bottom inset of 2000 supplies the room to
    // scroll.
    grid->setContentInset({0, 0, 2000, 0});
    window->addSubview(grid);
    const auto cell = tile();
    // tile() has put the cell straight into the window; it is moved into the grid so that the
    // grid's scrolling competes with the swipe.
    grid->addSubview(cell);
    window->drawFrame();
    double time = 30.0;
    // Moves are offsets from the starting point and not from each other: {20, 0} and {60, 0} touch
    // x = 100 and then x = 140. The list must not be empty, since the touch ends at its last
    // entry. The clock runs on through all strokes, 0.05 s for each event and a further second
    // between strokes, so that one is not taken for part of the next.
    const auto stroke = [&](std::vector<Point> moves) {
        const Point start{80, 100};
        window->injectTouch(0, TouchPhase::began, start, time += 0.05);
        for (const Point& move : moves) window->injectTouch(0, TouchPhase::moved, {start.x + move.x, start.y + move.y}, time += 0.05);
        window->injectTouch(0, TouchPhase::ended, {start.x + moves.back().x, start.y + moves.back().y}, time += 0.05);
        time += 1.0;
    };
    stroke({{20, 0}, {60, 0}});
    EXPECT_TRUE(screen->told.empty()) << "a tile without an object takes no swipe";

    cell->setMediaObject(object("a"));
    stroke({{20, 0}, {60, 0}});
    EXPECT_EQ(screen->told, (std::vector<std::string>{"add"}));
    // The direction decides: a stroke to the right adds the object and one to the left removes it.
    stroke({{-20, 0}, {-60, 0}});
    EXPECT_EQ(screen->told, (std::vector<std::string>{"add", "remove"}));
    // Set off down the grid, the stroke scrolls on though it turns sideways.
    stroke({{0, 10}, {45, 12}});
    // The count stays at the two entries from before, although this stroke ends 45 points to the
    // right.
    EXPECT_EQ(screen->told.size(), 2u);
}

TEST_F(VQTMediaObjectCollectionViewCellTest, TheSummaryListsWhatApplies)
{
    const auto cell = tile();
    auto shown = make<Unavailable>("u");
    shown->setName("Alder");
    shown->setAttributes(ValueDictionary{{"artist", Value(std::string("Ana"))}, {"bpm", Value(128.0)}, {"explicitContent", Value(true)},
                                         {"duration", Value(205.0)}});
    info->keys["u"] = Value(8.0);
    // Must be in place before the object is set, because that is when the tile asks whether it was
    // played.
    screen->played.insert(shown.get());
    cell->setMediaObject(shown);
    // The spoken text is compared with whatever the tile itself shows as duration, so the test
    // does not fix its format. The check for an empty text keeps the comparison from passing with
    // a gap in it.
    const std::string duration = cell->detailsView()->duration().value_or("");
    ASSERT_FALSE(duration.empty());
    EXPECT_EQ(cell->accessibilityLabel(), "Not available, Alder, Ana, " + duration + ", 128 BPM, 8, Explicit, Has been played");
    // The new dictionary drops artist, duration and explicit mark at once. The key stays in the
    // summary because it comes from the data source and not from the attributes.
    shown->setAttributes(ValueDictionary{{"bpm", Value(128.0)}});
    EXPECT_EQ(cell->accessibilityLabel(), "Not available, Alder, 128 BPM, 8, Has been played") << "no empty items, no doubled commas";
}

TEST_F(VQTMediaObjectCollectionViewCellTest, ANewPlaceholderReplacesOnlyTheOldOneAndTheTintRecoloursTheSelection)
{
    const auto cell = tile();
    const Ref<Image> first = Image::filled(4, 4, 0xFF101010u), second = Image::filled(4, 4, 0xFF202020u);
    cell->setPlaceholderImage(first);
    EXPECT_EQ(cell->imageView()->image(), first) << "a tile showing nothing takes the placeholder";
    cell->setPlaceholderImage(second);
    EXPECT_EQ(cell->imageView()->image(), second);
    const Ref<Image> cover = Image::filled(4, 4, 0xFFCC3366u);
    // The cover goes directly into the image view, past the object. The tile can then tell it from
    // a placeholder only by comparing it with the old one.
    cell->imageView()->setImage(cover);
    cell->setPlaceholderImage(first);
    EXPECT_EQ(cell->imageView()->image(), cover) << "real artwork stays";

    const Ref<View>& border = cell->selectedBackgroundView();
    ASSERT_TRUE(border);
    EXPECT_DOUBLE_EQ(border->layer()->borderWidth(), 2.0);
    EXPECT_TRUE(border->isHidden());
    cell->setSelected(true);
    EXPECT_FALSE(border->isHidden());
    const Ref<Color> red = Color::rgb(1, 0, 0);
    // The tint is changed while the border is already showing, so the colour has to reach an
    // existing layer.
    cell->setTintColor(red);
    EXPECT_EQ(border->layer()->borderColor(), red);
    // The tile is still selected here, so reuse has to clear the selection as well as the picture.
    cell->prepareForReuse();
    EXPECT_FALSE(cell->imageView()->image()) << "reuse clears the picture";
    EXPECT_FALSE(cell->isSelected());
}

TEST_F(VQTMediaObjectCollectionViewCellTest, EachThemeGivesTheTileItsGroundAndPlaceholder)
{
    for (const bool dark : {false, true}) {
        const Ref<VQTTheme> theme = dark ? Ref<VQTTheme>(make<VQPellucorIOS7DarkTheme>()) : Ref<VQTTheme>(make<VQPellucorIOS7LightTheme>());
        // The theme is in force before the style names are given, so each name can be looked up in
        // it straight away. Cell, details and button are named separately because each takes a set
        // of its own.
        VQPellucorThemeManager::sharedManager().setTheme(theme);
        const auto cell = tile();
        cell->setThemeStyleName(Value(std::string("itunesCollectionCellViewStyles")));
        cell->detailsView()->setThemeStyleName(Value(std::string("itunesCollectionCellDetailsViewStyles")));
        cell->contextMenuButton()->setThemeStyleName(Value(std::string("itunesCollectionCellContextMenuButtonStyles")));
        EXPECT_TRUE(cell->placeholderImage()) << dark;
        // The tile has no object and shows nothing yet, so a placeholder that arrives through the
        // theme must appear at once.
        EXPECT_EQ(cell->imageView()->image(), cell->placeholderImage()) << dark;
        EXPECT_TRUE(cell->imageView()->backgroundColor()) << dark;
        EXPECT_TRUE(cell->contextMenuButton()->imageForState(ControlState::normal)) << dark;
        EXPECT_TRUE(cell->detailsView()->titleColor()) << dark;
    }
}

/// A grid of the tiles, as a group screen shows them.
class Albums final : public CollectionViewDataSource {
public:
    std::vector<Ref<qbtest::TestMediaObject>> objects;
    std::int64_t numberOfItemsInSection(CollectionView&, std::int64_t) override { return static_cast<std::int64_t>(objects.size()); }
    Ref<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view, const IndexPath& indexPath) override
    {
        auto cell = dynamicRefCast<VQTMediaObjectCollectionViewCell>(view.dequeueReusableCell("Album", indexPath));
        // A dequeued tile may still show another object, and setting the new one is what replaces
        // its texts.
        cell->setMediaObject(objects[static_cast<std::size_t>(indexPath.row)]);
        return cell;
    }
};

TEST_F(VQTMediaObjectCollectionViewCellTest, InAGridTheTilesAreReusedForTheObjectsScrolledTo)
{
    Albums albums;
    for (int i = 0; i < 60; ++i) albums.objects.push_back(object(std::to_string(i)));
    // Within 340 points less 5 on either side, two tiles of 160 fit in a row. Rows start at 5, 222
    // and 439, so the third just shows above 450 and 3 × 2 = 6 items are visible.
    auto grid = make<CollectionView>(Rect{0, 0, 340, 450});
    grid->collectionViewLayout().setItemSize({160, 217});
    grid->collectionViewLayout().setSectionInset({5, 5, 5, 5});
    grid->collectionViewLayout().setMinimumLineSpacing(0);
    grid->collectionViewLayout().setMinimumInteritemSpacing(0);
    grid->registerCellClass<VQTMediaObjectCollectionViewCell>("Album");
    window->addSubview(grid);
    grid->setDataSource(&albums);
    window->drawFrame();
    EXPECT_EQ(grid->indexPathsForVisibleItems().size(), 6u);
    const auto firstTile = dynamicRefCast<VQTMediaObjectCollectionViewCell>(grid->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(firstTile);
    EXPECT_EQ(firstTile->detailsView()->title(), std::optional<std::string>("Album 0"));
    // Scrolling by 2170 brings row 10, which starts at 5 + 2170 = 2175, to the top. With two tiles
    // to a row its first item is number 20.
    grid->setContentOffset(217 * 10);
    window->drawFrame();
    const auto shown = dynamicRefCast<VQTMediaObjectCollectionViewCell>(grid->cellForItemAtIndexPath({0, 20}));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->detailsView()->title(), std::optional<std::string>("Album 20"));
    // The old tile of item 0 no longer follows item 0.
    albums.objects[0]->setAttributes(ValueDictionary{{"artist", Value(std::string("Changed"))}});
    // Tiles are checked by what they show and not by identity, as the one that held item 0 may be
    // any of those now visible.
    for (const Ref<CollectionViewCell>& cell : grid->visibleCells())
        EXPECT_NE(dynamicRefCast<VQTMediaObjectCollectionViewCell>(cell)->detailsView()->artist(), std::optional<std::string>("Changed"));
}

}  // namespace
