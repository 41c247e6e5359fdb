// The library search as a user meets it: typing waits half a second after the last key, the
// matches come in "Songs", "Artists" and "Albums", a term is only a value to compare with, a
// chosen song goes to the host without a list, and clearing the field empties the results.
#include "Pellucor/screens/VQMediaSearchViewController.h"

#include "Pellucor/look/VQMediaItemCell.h"
#include "Pellucor/screens/VQMediaDataSource.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQT3DTouchPreviewPlayerViewController.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/IndexedMediaLibrary.h"
#include "Support/MainLoopWaiter.h"
#include "Support/RecordingPreviewPlayer.h"

#include <gtest/gtest.h>

namespace searchscreentests {

using namespace platform;
using namespace std::chrono_literals;

// Stands in for the host and records what the library screen hands on. The starting values 0 and
// 99 differ from the -1 and 0 the tests expect, so a callback that never ran cannot pass for one
// that did.
struct Host : VQPellucorViewControllerDelegate {
    std::vector<std::pair<std::string, std::uint64_t>> chosen;
    std::int32_t groupingType = 0;
    std::size_t listed = 99;
    void libraryViewControllerDidSelectMediaObject(VQPellucorViewController&, const Value& object, std::uint64_t index,
                                                   const ValueArray& objects, const Value&, std::int32_t grouping) override
    {
        // An object that is not a MediaItem is noted as "?", so a wrong type shows up as a failed
        // title comparison and no null pointer is followed.
        const auto* item = object.as<MediaItem>();
        chosen.emplace_back(item ? item->title() : "?", index);
        groupingType = grouping;
        listed = objects.size();
    }
    void libraryViewControllerShouldAnalyseMediaObjects(VQPellucorViewController&, const ValueArray&) override {}
};

// Fixture that puts the search screen in a window and wires a choice along the path the tests
// follow: search screen, library screen, host. Time stands on a manual clock, so the half-second
// wait passes only when a test calls runFor.
class SearchScreenTest : public qbtest::GuiApplicationSuite {
protected:
    SearchScreenTest()
    {
        libraryScreen->setDelegate(&host);
        search->setLibraryViewController(libraryScreen.get());
        search->view()->setFrame({0, 0, 320, 568});
        window->addSubview(search->view());
    }
    /// Types `text` into the field, a key at a time, 0.1 s apart.
    void type(const std::string& text)
    {
        // Each step sends the whole text so far, as the field does on a key press. Time also runs
        // on after the last key: type("lo") sends "l" at 0 s and "lo" at 0.1 s, and returns at 0.2
        // s.
        for (std::size_t length = 1; length <= text.size(); ++length) {
            search->searchDisplayControllerShouldReloadForSearchString(text.substr(0, length));
            driver.runFor(100ms);
        }
    }
    /// Waits for the run to end without moving the clock.
    bool settled()
    {
        // A finished run is not enough, for that could also hold before any results have been put
        // on screen. So the wait asks for something to see as well: the placeholder when nothing
        // matched, or at least one section. The answer is false if that does not come about, so
        // callers assert it.
        return qbtest::MainLoopWaiter::runUntil(driver, [&] {
            return search->isRunFinished() && !search->isSearching() &&
                   (search->placeholderView()->superview() || (search->sections() && !search->sections()->empty()));
        });
    }
    std::vector<std::string> headers()
    {
        std::vector<std::string> titles;
        const auto table = search->tableView();
        // A section without a title is listed as "-", so it shows in a comparison and does not
        // silently drop out.
        for (std::int64_t s = 0; s < table->numberOfSections(); ++s) titles.push_back(search->titleForHeaderInSection(*table, s).value_or("-"));
        return titles;
    }

    // Each song gives its title, artist, album and genre. The tests count on which of these
    // contain a term: "lo" is in Lonely, Glow and Carlo, "ni" only in Nights, "days" only in Days.
    // A changed name can therefore change the expected sections and counts.
    qbtest::IndexedMediaLibrary music{{{"Music/1.mp3", {"Lonely", "Ana", "Nights", "House"}},
                                       {"Music/2.mp3", {"Glow", "Bea", "Days", "House"}},
                                       {"Music/3.mp3", {"Bravo", "Carlo", "Days", "House"}},
                                       {"Music/4.mp3", {"Dusk", "Ana", "Nights", "House"}}}};
    // Declared before the library screen, which is given its address, so that it is destroyed
    // after it.
    Host host;
    Ref<VQPellucorViewController> libraryScreen = make<VQPellucorViewController>(std::vector<std::int32_t>{1});
    Ref<VQMediaSearchViewController> search = make<VQMediaSearchViewController>(music.library());
    Ref<Window> window = make<Window>(Rect{0, 0, 320, 568});
    // Drives the main run loop on a clock of its own: a test decides to the millisecond what has
    // fallen due, and no test waits in real time.
    RunLoopDriver driver{RunLoop::main(), std::make_shared<ManualClock>()};
};

TEST_F(SearchScreenTest, TypingSearchesOnceHalfASecondAfterTheLastKey)
{
    // The wait must start afresh with each key. After the next 350 ms the clock stands at 0.55 s,
    // past the 0.5 s at which a wait begun by "l" would have ended, yet there must still be no
    // sections.
    type("lo");
    EXPECT_TRUE(search->isSearching());
    EXPECT_FALSE(search->sections());
    driver.runFor(350ms);   // 0.45 s after the last key: not yet
    EXPECT_FALSE(search->sections());
    driver.runFor(100ms);
    ASSERT_TRUE(settled());
    EXPECT_EQ(search->currentSearchTerm(), "lo");
    EXPECT_EQ(headers(), (std::vector<std::string>{"Songs", "Artists"}));
    ASSERT_EQ(search->items().size(), 2u);
    EXPECT_EQ(search->items()[0].size(), 2u);   // Lonely, Glow
    // Bravo has no "lo" in its title. It is here because its artist is Carlo, and the "Artists"
    // section holds the matching songs themselves.
    EXPECT_EQ(search->items()[1].front()->title(), "Bravo");
    // A title match and an album match: "Songs" then "Albums".
    search->searchDisplayControllerShouldReloadForSearchString("ni");
    driver.runFor(500ms);
    // Waits for the header itself, because the sections found for "lo" could satisfy settled()
    // before the new results are in. No title or artist contains "ni", so "Albums" stands alone.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil(driver, [&] { return headers() == std::vector<std::string>{"Albums"}; }));
    // Lonely and Dusk, the two songs on the album Nights.
    EXPECT_EQ(search->items()[0].size(), 2u);
}

TEST_F(SearchScreenTest, TheTermIsOnlyAValueToCompareWith)
{
    // None of these texts occurs in a tag, so a literal comparison finds nothing. A "%" read as a
    // wildcard would match all four songs instead.
    for (const std::string term : {"%", "' OR 1=1 --", "\"; DROP TABLE items; --"}) {
        search->searchDisplayControllerShouldReloadForSearchString(term);
        driver.runFor(500ms);
        ASSERT_TRUE(settled()) << term;
        // A search that found nothing leaves an empty list of sections, while a null one means
        // that there are no results to speak of, as before the first search and after clearing.
        EXPECT_TRUE(search->sections()->empty()) << term;
        EXPECT_NE(search->placeholderView()->superview(), nullptr) << term;
        EXPECT_EQ(search->tableView()->numberOfSections(), 0) << term;
    }
    // The index answers as before.
    EXPECT_EQ(music.library()->contents()->items.size(), 4u);
    // Asks the library directly, past the screen. "dusk" finds Dusk, so case does not count in the
    // comparison.
    const auto found = music.library()->search("dusk", {MusicLibraryRoot::music});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 1u);
}

TEST_F(SearchScreenTest, AChosenSongGoesToTheHostWithoutAListAndClearingEmptiesTheResults)
{
    search->searchDisplayControllerShouldReloadForSearchString("dusk");
    driver.runFor(500ms);
    ASSERT_TRUE(settled());
    // The frame lays out the table's rows, after which the cell for the first result can be asked
    // for.
    window->drawFrame();
    const auto table = search->tableView();
    ASSERT_NE(dynamicRefCast<VQMediaItemCell>(table->cellForRowAtIndexPath({0, 0})), nullptr);
    search->didSelectRowAtIndexPath(*table, {0, 0});
    ASSERT_EQ(host.chosen.size(), 1u);
    EXPECT_EQ(host.chosen[0].first, "Dusk");
    // With no list handed over there is no position in one either, so the index is the not-found
    // value, cast because the host takes it unsigned.
    EXPECT_EQ(host.chosen[0].second, static_cast<std::uint64_t>(VQMediaDataSource::kNotFound));
    EXPECT_EQ(host.groupingType, -1);
    EXPECT_EQ(host.listed, 0u);
    // The clock is not moved after this call: an empty term takes effect at once and does not wait
    // half a second as typed text does.
    search->searchDisplayControllerShouldReloadForSearchString("");
    EXPECT_FALSE(search->sections());
    EXPECT_EQ(table->numberOfSections(), 0);
    EXPECT_FALSE(search->isSearching());
    // An empty field is not a search without matches, so the placeholder must be gone too.
    EXPECT_EQ(search->placeholderView()->superview(), nullptr);
}

TEST_F(SearchScreenTest, AHeldResultPeeksAtItsSongAndLettingGoOnTheCardChoosesItAsAClickDoes)
{
    // The player is shared by the whole process, so the recording one is put in place before the
    // peek, which gives its item to whichever player is shared at that moment.
    auto player = make<qbtest::RecordingPreviewPlayer>();
    VQMediaAudioPlayer::setSharedPlayer(player);
    // A failed ASSERT returns from the test early. The destructor runs even then, so the recording
    // player does not stay behind for later tests.
    struct Restore {
        ~Restore() { VQMediaAudioPlayer::setSharedPlayer(nullptr); }
    } restore;
    search->searchDisplayControllerShouldReloadForSearchString("days");
    driver.runFor(500ms);
    ASSERT_TRUE(settled());
    window->drawFrame();
    const auto table = search->tableView();
    // The second of the two songs on the album Days, so a peek that took the first row regardless
    // would be noticed.
    const auto held = dynamicRefCast<VQMediaItemCell>(table->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(held, nullptr);
    // Read from the cell and not written out, so the test does not depend on the order in which
    // Glow and Bravo are listed.
    const std::string title = static_cast<const MediaItem&>(*held->entity()).title();
    const Rect row = table->rectForRowAtIndexPath({0, 1});
    // Touches are injected in window coordinates, and a null view stands for the window in this
    // conversion.
    const Point at = table->convertPointToView({row.midX(), row.midY()}, nullptr);
    // Touch times only have to rise, here 20.02, 20.04 and 20.06. They are separate from the
    // driver's clock, on which the hold itself is measured.
    double time = 20.0;
    window->injectTouch(1, TouchPhase::began, at, time += 0.02);
    // The finger stays where it is while 600 ms pass, which is long enough to count as a hold and
    // bring up the card.
    driver.runFor(600ms);
    const Ref<VQMediaPeekPresenter> peek = search->peekPresenter();
    ASSERT_NE(peek->card(), nullptr);
    EXPECT_EQ(player->currentItem(), peek->card()->audioPlayerItem());
    EXPECT_TRUE(peek->card()->audioPlayerItem()->isMediaObjectEqualTo(held->entity().get()));
    // Taken while the card is up, since letting go takes it away.
    const Rect card = peek->previewingContext()->previewFrame();
    // The finger moves onto the card before it is lifted, because the release has to fall on the
    // card to choose the song.
    window->injectTouch(1, TouchPhase::moved, {card.midX(), card.midY()}, time += 0.02);
    window->injectTouch(1, TouchPhase::ended, {card.midX(), card.midY()}, time += 0.02);
    ASSERT_EQ(host.chosen.size(), 1u);
    EXPECT_EQ(host.chosen[0].first, title);
    EXPECT_EQ(host.groupingType, -1);
    EXPECT_EQ(peek->card(), nullptr);
}

}  // namespace searchscreentests
