// The grid tiles of a host track, a music-library song and a photo-library video: the texts
// each takes of its object (tables of tempo, key and availability), the changes each follows,
// the track tile's marks by its library object, the song tile's artwork load and its
// cancellation on reuse, the video tile's strip and button; and reference pictures of the
// three in the light and the dark theme.
#include "Pellucor/look/VQMediaCellArtwork.h"
#include "Pellucor/look/VQPellucorIOS7DarkTheme.h"
#include "Pellucor/look/VQPellucorIOS7LightTheme.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTMediaItemCollectionViewCell.h"
#include "Pellucor/look/VQTPhotosVideoCollectionViewCell.h"
#include "Pellucor/look/VQTTrackCollectionViewCell.h"
#include "Pellucor/model/VQMediaListNotifications.h"

#include "External/Pellucor/PellucorTestObjects.h"
#include "Platform/Foundation/BlockOperation.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/Window.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/HostListFakes.h"
#include "Support/MainLoopWaiter.h"
#include "Support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tilevariantstests {

using namespace platform;
using Cell = VQTAbstractMediaObjectCollectionViewCell;

/// A screen that answers the tiles' questions from sets.
class TileScreen final : public Object, public VQTAbstractMediaObjectCollectionViewCellDelegate {
public:
    // Raw addresses that hold no reference: a test must keep its objects alive while they are
    // listed, or a new object at a reused address would seem marked.
    std::set<const Object*> queued, played, keyMatches;

    void mediaObjectCollectionViewCellLoadMediaObject(Cell&, const Ref<Object>&) override {}
    void mediaObjectCollectionViewCellPreviewMediaObject(Cell&, const Ref<Object>&) override {}
    void mediaObjectCollectionViewCellAddMediaObjectToQueue(Cell&, const Ref<Object>&) override {}
    void mediaObjectCollectionViewCellRemoveMediaObjectFromQueue(Cell&, const Ref<Object>&) override {}
    // The object the tile passes is compared by address, so a track counts only if that very track
    // was inserted, not its library object or another track of the same song.
    bool mediaObjectCollectionViewCellIsMediaObjectInQueue(Cell&, const Ref<Object>& object) override { return queued.contains(object.get()); }
    bool mediaObjectCollectionViewCellIsMediaObjectInHistory(Cell&, const Ref<Object>& object) override
    {
        return played.contains(object.get());
    }
    bool mediaObjectCollectionViewCellDoesMediaObjectKeyMatchCurrentTrack(Cell&, const Ref<Object>& object) override
    {
        return keyMatches.contains(object.get());
    }
};

/// A host track whose availability, artwork, name and library object change with notices.
class TileTrack final : public qbtest::FakeTrack {
public:
    bool available = true;
    Ref<Object> artwork;

    bool isAvailable() const override { return available; }
    Ref<Object> artworkImage() const override { return artwork; }
    // The will and did calls bracket the change so that observers of the key are told of it. The
    // key is the observed property's name, which can differ from the field that apply sets: "name"
    // goes with title and "mediaObject" with media.
    void change(const char* key, const std::function<void()>& apply)
    {
        willChangeValueForKey(Key(key));
        apply();
        didChangeValueForKey(Key(key));
    }
};

/// A library object of a kind that has no tempo, key or explicit mark.
class BareObject final : public Object {};

/// The test objects' tempi and keys, with keys shown, as the host's analysis gives them.
class KeyedInfo final : public qbtest::TestExtendedInfoDataSource {
public:
    bool isKeySupported() override { return true; }
};

/// Tempi and keys of songs by title; a title it does not know has neither.
class SongTempi final : public VQMediaObjectExtendedInfoDataSource {
public:
    // Zero has a key but a tempo of 0, which keeps a tempo of 0 apart from a title that is
    // missing. Tests may add titles later; doing so posts no notice.
    std::map<std::string, std::pair<double, int>> known{{"Alder", {128, 4}}, {"Zero", {0, 3}}};
    Value bpmForMediaObject(Object& item) override
    {
        const auto* song = dynamic_cast<MediaItem*>(&item);
        const auto found = song ? known.find(song->title()) : known.end();
        return found == known.end() ? Value() : Value(found->second.first);
    }
    Value keyForMediaObject(Object& item) override
    {
        const auto* song = dynamic_cast<MediaItem*>(&item);
        const auto found = song ? known.find(song->title()) : known.end();
        return found == known.end() ? Value() : Value(std::int64_t{found->second.second});
    }
    bool isKeySupported() override { return true; }
};

// An id of 0 means that the identifier is derived from the title, so tests that compare songs by
// identifier pass their own. The default path is only a text; a test that loads artwork passes a
// file it has made.
Ref<MediaItem> tileSong(const std::string& title, double seconds, std::string path = "/nowhere/song.mp3", std::uint64_t id = 0)
{
    MusicLibraryRecord record;
    record.persistentID = id ? id : MusicLibraryRecord::persistentIDFor(MusicLibraryRoot::music, title);
    record.relativePath = title + ".mp3";
    record.tags.title = title;
    record.tags.artist = "Ana";
    record.tags.durationSeconds = seconds;
    return make<MediaItem>(record, std::move(path));
}

/// A new tempo for `object`, as a new analysis stores it.
void retempo(qbtest::TestMediaObject& object, double bpm)
{
    // The cached tempo goes first, so that an observer woken by the new attributes cannot read the
    // old number from the cache.
    object.clearCachedBpmAndKey();
    object.setAttributes(ValueDictionary{{"bpm", Value(bpm)}});
}

// The identifier also serves as the key into the info source's keys map, so info->keys["t"] is the
// musical key of libraryObject("t").
Ref<qbtest::TestMediaObject> libraryObject(const std::string& identifier, ValueDictionary attributes = {})
{
    auto made = qbtest::makeObject(identifier);
    made->setName("Song " + identifier);
    made->setAttributes(std::move(attributes));
    return made;
}

class TileVariantsTest : public qbtest::GuiApplicationSuite {
protected:
    // The theme and the extended-info source are process-wide. Both are set before each test and
    // cleared after it, so a test may install its own source or theme without undoing it.
    void SetUp() override
    {
        VQPellucorThemeManager::sharedManager().setTheme(nullptr);
        VQMediaObjectExtendedInfoDataSource::setSharedDataSource(info);
    }
    void TearDown() override
    {
        VQPellucorThemeManager::sharedManager().setTheme(nullptr);
        VQMediaObjectExtendedInfoDataSource::setSharedDataSource(nullptr);
    }
    /// A tile 128 × 217 in the window, with its marks followed and the screen as delegate.
    template <class T>
    Ref<T> tile()
    {
        auto cell = make<T>(Rect{0, 0, 128, 217});
        // The tile holds its delegate weakly; the fixture's screen member keeps the delegate
        // alive. The media object is left for the test to set, since property names and
        // placeholders are put in place before it.
        cell->setDelegate(WeakInterface<VQTAbstractMediaObjectCollectionViewCellDelegate>(screen.get()));
        cell->setShowInQueueImage(true);
        cell->setShowInHistoryImage(true);
        window->addSubview(cell);
        return cell;
    }

    Ref<qbtest::TestExtendedInfoDataSource> info = make<qbtest::TestExtendedInfoDataSource>();
    Ref<Window> window = make<Window>(Rect{0, 0, 400, 300});
    Ref<TileScreen> screen = make<TileScreen>();
};

TEST_F(TileVariantsTest, ATrackTileTakesItsTextsFromTheTrackAndItsLibraryObject)
{
    // An empty key leaves the info source without an entry, while -1 stores one that means no key.
    // bare swaps the library object for one without tempo or key properties.
    struct Case {
        const char* what;
        bool bare;
        ValueDictionary attributes;
        std::optional<double> key;
        bool available;
        std::optional<std::string> bpm;
        std::string keyText;
        bool explicitMark;
    };
    // 127.6 is rounded to 128 BPM, and the key 8.0 is shown as 8. Tempi of 0 and -1 both give no
    // text. The last row shows that an unavailable track keeps its texts and only turns the tile
    // off.
    const Case cases[] = {
        {"tempo and key", false, {{"bpm", Value(127.6)}, {"explicitContent", Value(true)}}, 8.0, true, "128 BPM", "8", true},
        {"a tempo of 0 shows none", false, {{"bpm", Value(0.0)}}, std::nullopt, true, std::nullopt, "", false},
        {"a missing tempo and key", false, {{"bpm", Value(-1.0)}}, -1.0, true, std::nullopt, "", false},
        {"a library object without tempo or key", true, {}, std::nullopt, true, std::nullopt, "", false},
        {"not available", false, {{"bpm", Value(90.0)}}, 3.0, false, "90 BPM", "3", false},
    };
    for (const Case& c : cases) {
        // The rows share one info source and the same identifier "t", so the key of the row before
        // has to go.
        info->keys.clear();
        if (c.key) info->keys["t"] = Value(*c.key);
        auto track = make<TileTrack>();
        track->title = "Alder";
        track->by = "Ana";
        track->seconds = 205.0f;
        track->available = c.available;
        track->media = c.bare ? Ref<Object>(make<BareObject>()) : Ref<Object>(libraryObject("t", c.attributes));
        const auto cell = tile<VQTTrackCollectionViewCell>();
        cell->setMediaObject(track);
        const auto details = cell->detailsView();
        EXPECT_EQ(details->title(), std::optional<std::string>("Alder")) << c.what;
        EXPECT_EQ(details->artist(), std::optional<std::string>("Ana")) << c.what;
        EXPECT_TRUE(details->duration() && !details->duration()->empty()) << c.what;
        EXPECT_EQ(details->bpm(), c.bpm) << c.what;
        // A missing key is an empty string, whereas a missing tempo is no value at all; the two
        // checks are not interchangeable.
        EXPECT_EQ(details->key(), std::optional<std::string>(c.keyText)) << c.what;
        EXPECT_EQ(details->accessibleKey(), c.keyText) << c.what;
        EXPECT_EQ(details->explicitContent(), c.explicitMark) << c.what;
        EXPECT_FALSE(details->highlightKey()) << c.what << ": the track tile lights no key";
        EXPECT_EQ(cell->isEnabled(), c.available) << c.what;
        EXPECT_EQ(details->isEnabled(), c.available) << c.what;
        EXPECT_DOUBLE_EQ(cell->imageView()->alpha(), 1.0) << c.what << ": a track's picture keeps its strength";
        EXPECT_EQ(cell->didRegisterBpmObserver(), !c.bare) << c.what;
        EXPECT_EQ(cell->didRegisterKeyObserver(), !c.bare) << c.what;
        // The window holds its subviews, so without this the tiles of earlier rows would stay in
        // it and go on following their tracks.
        cell->removeFromSuperview();
    }
}

TEST_F(TileVariantsTest, ATrackTileFollowsTheTrackAndMovesItsTempoWatchToANewLibraryObject)
{
    const Ref<Image> placeholder = Image::filled(4, 4, 0xFF808080u);
    auto first = libraryObject("a", {{"bpm", Value(100.0)}});
    auto second = libraryObject("b", {{"bpm", Value(120.0)}});
    auto track = make<TileTrack>();
    track->title = "Alder";
    track->media = first;
    const auto cell = tile<VQTTrackCollectionViewCell>();
    cell->setPlaceholderImage(placeholder);
    cell->setMediaObject(track);
    EXPECT_EQ(cell->imageView()->image(), placeholder) << "no artwork yet";
    const Ref<Image> cover = Image::filled(4, 4, 0xFFCC3366u);
    // Until the tile's track is cleared below, no setter of the tile is called: each new text or
    // picture has to arrive through observation of the track or its library object.
    track->change("artworkImage", [&] { track->artwork = cover; });
    EXPECT_EQ(cell->imageView()->image(), cover);
    track->change("name", [&] { track->title = "Birch"; });
    EXPECT_EQ(cell->detailsView()->title(), std::optional<std::string>("Birch"));
    track->change("isAvailable", [&] { track->available = false; });
    EXPECT_FALSE(cell->isEnabled());
    retempo(*first, 101.0);
    EXPECT_EQ(cell->detailsView()->bpm(), std::optional<std::string>("101 BPM"));

    // The tile has to leave the first object and watch the second. Changing the first to 102 must
    // then leave 120 BPM, and changing the second to 125 proves that the new watch works.
    track->change("mediaObject", [&] { track->media = second; });
    EXPECT_EQ(cell->detailsView()->bpm(), std::optional<std::string>("120 BPM"));
    retempo(*first, 102.0);
    EXPECT_EQ(cell->detailsView()->bpm(), std::optional<std::string>("120 BPM")) << "the old library object is followed no more";
    retempo(*second, 125.0);
    EXPECT_EQ(cell->detailsView()->bpm(), std::optional<std::string>("125 BPM"));

    // Clearing the track removes the observers and the texts. The rename that follows would bring
    // Cedar back as title if an observer were left.
    cell->setMediaObject(nullptr);
    EXPECT_FALSE(cell->didRegisterBpmObserver());
    track->change("name", [&] { track->title = "Cedar"; });
    EXPECT_FALSE(cell->detailsView()->title()) << "a tile that let go of its track follows it no more";
}

TEST_F(TileVariantsTest, ATrackTilesMarksFollowItsLibraryObjectNotTheTrack)
{
    auto song = libraryObject("a");
    auto shown = make<TileTrack>();
    shown->media = song;
    const auto cell = tile<VQTTrackCollectionViewCell>();
    // The screen's sets stay empty in this test, so the marks come from the track inside each
    // notice and not from a question to the delegate.
    cell->setMediaObject(shown);
    // Another track of the same song, as the queue hands it over.
    auto other = qbtest::makeFakeTrack("Song a", "Ana");
    other->media = song;
    auto stranger = qbtest::makeFakeTrack("Song z", "Zed");
    stranger->media = libraryObject("z");
    NotificationCenter& centre = NotificationCenter::defaultCenter();
    const auto notice = [](const Ref<qbtest::FakeTrack>& track) {
        return ValueDictionary{{std::string(kVQMediaTrackKey), Value(Ref<Object>(track))}};
    };
    // The stranger goes first to show that a notice alone sets no mark: its library object must be
    // the tile's.
    centre.post(VQMediaDidAddTrackToQueueNotification, nullptr, notice(stranger));
    EXPECT_FALSE(cell->detailsView()->isInQueue());
    centre.post(VQMediaDidAddTrackToQueueNotification, nullptr, notice(other));
    EXPECT_TRUE(cell->detailsView()->isInQueue());
    centre.post(VQMediaDidAddTrackToHistoryNotification, nullptr, notice(other));
    EXPECT_TRUE(cell->detailsView()->isInHistory());
    centre.post(VQMediaDidRemoveTrackFromQueueNotification, nullptr, notice(other));
    EXPECT_FALSE(cell->detailsView()->isInQueue());

    // The extended-info notice of the song refreshes the tile; one of another object does not.
    info->keys["a"] = Value(5.0);
    // Without this the tile could go on showing the cached absence of a key. Neither the new key
    // nor the cleared cache refreshes the tile by itself, so the text stays empty until the notice
    // whose sender is the song.
    song->clearCachedBpmAndKey();
    centre.post(VQMediaDidUpdateMediaObjectExtendedInfoNotification, stranger->media.get(), {});
    EXPECT_EQ(cell->detailsView()->key(), std::optional<std::string>(""));
    centre.post(VQMediaDidUpdateMediaObjectExtendedInfoNotification, song.get(), {});
    EXPECT_EQ(cell->detailsView()->key(), std::optional<std::string>("5"));
}

TEST_F(TileVariantsTest, ASongTileReadsItsItemThroughThePropertyNamesItWasGiven)
{
    VQMediaObjectExtendedInfoDataSource::setSharedDataSource(make<SongTempi>());
    struct Case {
        const char* title;
        bool withArtist;
        bool keyMatches;
        std::optional<std::string> bpm;
        std::string key;
    };
    // Alder gives both texts; Zero gives a key without a tempo; Unknown gives neither. Unknown
    // also gets no artist property name, so its artist stays empty although the record has Ana.
    const Case cases[] = {
        {"Alder", true, true, "128 BPM", "4"},
        {"Zero", true, false, std::nullopt, "3"},
        {"Unknown", false, false, std::nullopt, ""},
    };
    std::vector<Ref<MediaItem>> items;   // kept, so that no later song takes an earlier one's place
    for (const Case& c : cases) {
        const Ref<MediaItem> item = items.emplace_back(tileSong(c.title, 205));
        if (c.keyMatches) screen->keyMatches.insert(item.get());
        screen->queued.insert(item.get());
        const auto cell = tile<VQTMediaItemCollectionViewCell>();
        cell->setTitlePropertyName("title");
        if (c.withArtist) cell->setArtistPropertyName("artist");
        const Ref<Image> shownBefore = Image::filled(4, 4, 0xFF123456u);
        cell->imageView()->setImage(shownBefore);
        cell->setMediaObject(item);
        const auto details = cell->detailsView();
        EXPECT_EQ(details->title(), std::optional<std::string>(c.title));
        EXPECT_EQ(details->artist(), c.withArtist ? std::optional<std::string>("Ana") : std::nullopt) << c.title;
        EXPECT_EQ(details->bpm(), c.bpm) << c.title << ": a tempo of 0 shows none";
        EXPECT_EQ(details->key(), std::optional<std::string>(c.key)) << c.title;
        EXPECT_EQ(details->highlightKey(), c.keyMatches) << c.title;
        EXPECT_TRUE(details->isInQueue()) << c.title;
        EXPECT_FALSE(details->isInHistory()) << c.title;
        EXPECT_TRUE(cell->isEnabled()) << c.title << ": the song has a file";
        EXPECT_EQ(cell->imageView()->image(), shownBefore) << c.title << ": without an artwork name the picture is not touched";
        EXPECT_FALSE(cell->artworkLoadOperation()) << c.title;
        cell->removeFromSuperview();
    }
}

TEST_F(TileVariantsTest, ASongTileRefreshesOnlyForItsOwnItemsNotice)
{
    auto tempi = make<SongTempi>();
    VQMediaObjectExtendedInfoDataSource::setSharedDataSource(tempi);
    // Late is not in the table yet, so the tile starts without a tempo. The identifiers 71 and 72
    // are given outright to control which songs count as the same.
    const Ref<MediaItem> item = tileSong("Late", 100, "/nowhere/late.mp3", 71);
    const auto cell = tile<VQTMediaItemCollectionViewCell>();
    cell->setTitlePropertyName("title");
    cell->setMediaObject(item);
    EXPECT_FALSE(cell->detailsView()->bpm());
    // The table changes silently; the tile can learn of the tempo only by reading again after a
    // notice.
    tempi->known["Late"] = {99, 2};
    NotificationCenter& centre = NotificationCenter::defaultCenter();
    centre.post(VQMediaDidUpdateMediaObjectExtendedInfoNotification, tileSong("Other", 1, "/nowhere/o.mp3", 72).get(), {});
    EXPECT_FALSE(cell->detailsView()->bpm()) << "another song's notice leaves the tile";
    // A new MediaItem at another address but with identifier 71. A comparison of pointers would
    // miss it, so the sender has to be matched by identifier.
    centre.post(VQMediaDidUpdateMediaObjectExtendedInfoNotification, tileSong("Late", 100, "/nowhere/late.mp3", 71).get(), {});
    EXPECT_EQ(cell->detailsView()->bpm(), std::optional<std::string>("99 BPM")) << "the same song by its persistent identifier";
}

TEST_F(TileVariantsTest, ReusingASongTileWhileItsArtworkWaitsCancelsThatLoad)
{
    qbtest::AudioFixtureFiles files;
    const std::string wav = files.writeWav("tone.wav", {std::vector<float>(4410, 0.25f)});
    const std::string first = files.encodeMp3WithCover(wav, "first.mp3", 32, 32);
    const std::string second = files.encodeMp3WithCover(wav, "second.mp3", 32, 32);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    VQMediaCellArtwork::clearCache();
    const Ref<Image> placeholder = Image::filled(4, 4, 0xFF808080u);
    const auto cell = tile<VQTMediaItemCollectionViewCell>();
    cell->setPlaceholderImage(placeholder);
    cell->setArtworkPropertyName("artwork");

    // Holds the one-at-a-time queue until the tile has been reused.
    std::atomic<bool> release{false};
    // The queue runs one operation at a time, so this block keeps the artwork load waiting behind
    // it and makes the cancel certain to come first. The flag is atomic because the main thread
    // sets it while the queue's thread reads it.
    VQTMediaItemCollectionViewCell::queue()->addOperation(make<BlockOperation>([&release](const Operation&) {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    const Ref<MediaItem> firstSong = tileSong("First", 1, first, 81);
    cell->setMediaObject(firstSong);
    EXPECT_EQ(cell->imageView()->image(), placeholder) << "the placeholder shows until the artwork comes";
    const Ref<Operation> waiting = cell->artworkLoadOperation();
    ASSERT_TRUE(waiting);
    // Reuse clears the picture as well, the placeholder included; the next setMediaObject puts the
    // placeholder back.
    cell->prepareForReuse();
    EXPECT_TRUE(waiting->isCancelled());
    EXPECT_FALSE(cell->imageView()->image());
    const Ref<MediaItem> secondSong = tileSong("Second", 1, second, 82);
    cell->setMediaObject(secondSong);
    release = true;
    // The load hands over its picture while the main loop runs, so the loop is pumped here. The
    // placeholder is showing at this point, so a different picture means that a load has finished.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return cell->imageView()->image() != placeholder; }));
    // Waits for the queue to empty, so that a picture from the first song arriving late would be
    // seen by the check below.
    qbtest::MainLoopWaiter::runUntil([&] { return VQTMediaItemCollectionViewCell::queue()->operationCount() == 0; });
    EXPECT_EQ(cell->imageView()->image(), VQMediaCellArtwork::cached(*secondSong, "artwork", VQTMediaItemCollectionViewCell::kArtworkSide))
        << "the last picture shown is the new song's";
    EXPECT_FALSE(VQMediaCellArtwork::cached(*firstSong, "artwork", VQTMediaItemCollectionViewCell::kArtworkSide))
        << "the cancelled load never read its picture";
    VQMediaCellArtwork::clearCache();
}

TEST_F(TileVariantsTest, AVideoTileShowsItsDurationInAStripAndHasNoDetailsOrSwipes)
{
    auto video = libraryObject("v", {{"duration", Value(205.0)}});
    const auto cell = tile<VQTPhotosVideoCollectionViewCell>();
    cell->contextMenuButton()->setImage(Image::filled(20, 20, 0xFFFFFFFFu), ControlState::normal);
    cell->setMediaObject(video);
    window->drawFrame();
    // The picture has a margin of 6 on each side: 128 - 12 = 116 wide and 217 - 12 = 205 high. The
    // strip is 25 high at its foot, so it starts at 6 + 205 - 25 = 186.
    EXPECT_EQ(cell->imageView()->frame(), (Rect{6, 6, 116, 205}));
    EXPECT_EQ(cell->overlayView()->frame(), (Rect{6, 186, 116, 25}));
    const Rect label = cell->durationLabel()->frame();
    // The label's frame is in the strip's coordinates: its right end is one standard spacing
    // inside the width of 116, and its middle is at half of 25.
    EXPECT_DOUBLE_EQ(label.maxX(), 116 - LayoutConstraint::kStandardSpacing);
    EXPECT_DOUBLE_EQ(label.midY(), 12.5);
    // Measured from the picture's corner, not the tile's: the right edge is 97 + 20 = 117 = 6 +
    // 116 - 5, and the top is 6 + 5 = 11.
    EXPECT_EQ(cell->contextMenuButton()->frame(), (Rect{97, 11, 20, 20})) << "5 points in from the corner, at its own size";
    EXPECT_EQ(cell->durationLabel()->text(), cell->detailsView()->duration().value_or("?"));
    EXPECT_FALSE(cell->durationLabel()->text().empty());
    EXPECT_FALSE(cell->detailsView()->superview()) << "the details view is filled but not shown";
    EXPECT_EQ(cell->detailsView()->title(), std::optional<std::string>("Song v"));
    EXPECT_TRUE(GestureRecognizer::recognizersOfView(*cell->contentView()).empty());
    EXPECT_EQ(cell->overlayView()->backgroundColor()->argb(), Color::white(0.0, 0.6)->argb());
    EXPECT_EQ(cell->contextMenuButton()->accessibilityLabel(), "Preview");
    // A mark set by a notice still works without a details view on the tile.
    screen->queued.insert(video.get());
    // This notice names no track, so the tile has to ask its delegate again. The video was entered
    // in the set after setMediaObject, hence the mark can come only from here.
    NotificationCenter::defaultCenter().post(VQMediaDidUpdateQueueNotification, nullptr, {});
    EXPECT_TRUE(cell->detailsView()->isInQueue());
}

/// Reference pictures of the three tiles in both themes.
class TileVariantsLookTest : public TileVariantsTest, public ::testing::WithParamInterface<bool> {
protected:
    // Call this before frameOf: it sets ground, which is null until then. The parameter true
    // selects the dark theme.
    void useTheme()
    {
        const Ref<VQTTheme> theme = GetParam() ? Ref<VQTTheme>(make<VQPellucorIOS7DarkTheme>()) : Ref<VQTTheme>(make<VQPellucorIOS7LightTheme>());
        VQPellucorThemeManager::sharedManager().setTheme(theme);
        ground = theme->backgroundColor();
    }
    std::string name(const std::string& what) const { return "look/" + what + (GetParam() ? "-dark" : "-light"); }
    /// A window of `size` on the theme's ground, as a grid shows its tiles.
    Ref<Window> frameOf(Size size) const
    {
        auto made = make<Window>(Rect{0, 0, size.width, size.height});
        made->setBackgroundColor(ground);
        return made;
    }
    /// The bottom 64 points of a 160-point tile (its details view and margins) at 128 × 51.
    static Ref<Image> detailsOf(Window& window)
    {
        window.drawFrame();
        // The crop starts at 217 - 64 = 153 and so fits only a window 217 high. Scaling 160 to 128
        // is a factor of 0.8, and 64 × 0.8 = 51.2 is cut to 51.
        return window.snapshot()->subImage({0, 217 - 64, 160, 64})->scaledToSize({128, 51});
    }
    static void style(Cell& cell, const std::string& prefix, const std::string& cellStyles)
    {
        // The prefix picks the family: history gives historyCollectionCellViewStyles. The tile's
        // own style name comes as an argument since the video tile's breaks the pattern of the
        // other two.
        cell.setThemeStyleName(Value(prefix + cellStyles));
        cell.detailsView()->setThemeStyleName(Value(prefix + "CollectionCellDetailsViewStyles"));
        cell.contextMenuButton()->setThemeStyleName(Value(prefix + "CollectionCellContextMenuButtonStyles"));
    }

    Ref<Color> ground;
};

// Draws each tile in a block of its own with its own info source and window, then compares it with
// a stored picture. The theme goes in first, since frameOf takes its ground from it.
TEST_P(TileVariantsLookTest, TheTilesDrawAsTheReferences)
{
    useTheme();
    {
        // A history entry: title, artist, tempo, key and duration, marked as played.
        auto frame = frameOf({160, 217});
        auto keyed = make<KeyedInfo>();
        keyed->keys["t"] = Value(8.0);
        VQMediaObjectExtendedInfoDataSource::setSharedDataSource(keyed);
        auto track = make<TileTrack>();
        track->title = "Midnight City";
        track->by = "Nightline";
        track->seconds = 245.0f;
        track->media = libraryObject("t", {{"bpm", Value(124.0)}});
        // Entered as the track itself, for the delegate is asked about the tile's media object. It
        // has to be there before setMediaObject reads the marks.
        screen->played.insert(track.get());
        auto cell = make<VQTTrackCollectionViewCell>(Rect{0, 0, 160, 217});
        cell->setDelegate(WeakInterface<VQTAbstractMediaObjectCollectionViewCellDelegate>(screen.get()));
        cell->setShowInHistoryImage(true);
        style(*cell, "history", "CollectionCellViewStyles");
        cell->setMediaObject(track);
        frame->addSubview(cell);
        EXPECT_EQ(cell->detailsView()->key(), std::optional<std::string>("8"));
        EXPECT_TRUE(cell->detailsView()->isInHistory());
        EXPECT_TRUE(qbtest::matchesReference(*detailsOf(*frame), name("track-tile")));
    }
    {
        // A song with the playing track's key, in the queue.
        VQMediaObjectExtendedInfoDataSource::setSharedDataSource(make<SongTempi>());
        auto frame = frameOf({160, 217});
        const Ref<MediaItem> item = tileSong("Alder", 205);
        screen->keyMatches.insert(item.get());
        screen->queued.insert(item.get());
        auto cell = make<VQTMediaItemCollectionViewCell>(Rect{0, 0, 160, 217});
        cell->setDelegate(WeakInterface<VQTAbstractMediaObjectCollectionViewCellDelegate>(screen.get()));
        // Only the queue mark is turned on. Without an artwork name the tile loads no picture,
        // which is no loss as the crop keeps only the details.
        cell->setShowInQueueImage(true);
        cell->setTitlePropertyName("title");
        cell->setArtistPropertyName("artist");
        style(*cell, "itunes", "CollectionCellViewStyles");
        cell->setMediaObject(item);
        frame->addSubview(cell);
        EXPECT_TRUE(qbtest::matchesReference(*detailsOf(*frame), name("song-tile")));
    }
    {
        // A video: its thumbnail, the strip with its duration, the button in the corner.
        VQMediaObjectExtendedInfoDataSource::setSharedDataSource(info);
        auto frame = frameOf({128, 64});
        // 3725 seconds are 1 hour, 2 minutes and 5 seconds, so the strip is drawn with a duration
        // that has hours.
        auto video = libraryObject("v", {{"duration", Value(3725.0)}});
        video->setArtworkImage(Image::filled(8, 8, 0xFF3A7D44u));
        auto cell = make<VQTPhotosVideoCollectionViewCell>(Rect{0, 0, 128, 64});
        style(*cell, "videos", "CollectionCellViewVideoStyles");
        // The video tile reads its thumbnail through this key path, so it is set before the
        // object.
        cell->setImageKeyPath("artworkImage");
        cell->setMediaObject(video);
        frame->addSubview(cell);
        frame->drawFrame();
        EXPECT_TRUE(qbtest::matchesReference(*frame->snapshot(), name("video-tile")));
    }
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, TileVariantsLookTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

}  // namespace tilevariantstests
