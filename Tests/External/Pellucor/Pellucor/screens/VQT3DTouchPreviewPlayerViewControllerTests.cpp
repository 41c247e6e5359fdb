// The peek of a list row as a DJ meets it on a desktop, without a window server: a press held
// on a queue row shows the row's card over it and plays its preview, lifting the finger takes
// the card away and ends the preview; the card's layout and its two actions, which a drag up
// while the press holds the card reveals under it.
#include "Pellucor/screens/VQMediaObjectAudioPlayerItem.h"
#include "Pellucor/screens/VQMediaPeekPresenter.h"
#include "Pellucor/screens/VQMediaQueueViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQT3DTouchPreviewPlayerViewController.h"
#include "Pellucor/screens/VQTScrubbingGestureRecognizer.h"

#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Platform/UI/ForceTouch.h"
#include "Platform/UI/PreviewActionsView.h"
#include "Platform/UI/PreviewingContext.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Window.h"
#include "External/Pellucor/PellucorTestObjects.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/HostListFakes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace {

using namespace platform;

/// A player that records what it is asked to load and unload.
class PeekPlayer : public VQMediaAudioPlayer {
public:
    std::vector<Ref<VQMediaAudioPlayerItem>> loaded;
    int unloads = 0;
    std::vector<double> seeks;
    void setTime(double seconds) override { seeks.push_back(seconds); }
    void loadItem(const Ref<VQMediaAudioPlayerItem>& item) override
    {
        loaded.push_back(item);
        setCurrentItem(item);
        setState(kStatePlaying);
    }
    void unloadCurrentItem() override
    {
        ++unloads;
        setCurrentItem(nullptr);
        setState(kStateUnloaded);
    }
};

/// Receives the library's loads and queue requests.
struct PeekHost : VQPellucorViewControllerDelegate {
    int loads = 0, queued = 0, unqueued = 0;
    std::uint64_t loadedIndex = 0;
    void libraryViewControllerDidSelectMediaObject(VQPellucorViewController&, const Value&, std::uint64_t index, const ValueArray&, const Value&,
                                                   std::int32_t) override
    {
        ++loads;
        loadedIndex = index;
    }
    void libraryViewControllerShouldAnalyseMediaObjects(VQPellucorViewController&, const ValueArray&) override {}
    void libraryViewControllerAddMediaObjectsToQueue(VQPellucorViewController&, const ValueArray&) override { ++queued; }
    void libraryViewControllerRemoveMediaObjectsFromQueue(VQPellucorViewController&, const ValueArray&) override { ++unqueued; }
};

class PeekPreviewTest : public qbtest::GuiApplicationSuite {
protected:
    PeekPreviewTest()
    {
        VQMediaAudioPlayer::setSharedPlayer(player);
        library->setDelegate(&host);
        library->setQueueDataSource(queue);
        for (const char* title : {"First", "Second", "Third"}) {
            auto track = qbtest::makeFakeTrack(title, "Ana", std::string("/music/") + title + ".mp3", 0, {}, 200.0f);
            track->media = qbtest::makeObject(title);
            queue->list.emplace_back(Ref<Object>(track));
        }
        screen->setLibraryViewController(library.get());
        screen->setDataSource(queue);
        screen->view()->setFrame({0, 0, 600, 500});
        window->addSubview(screen->view());
        window->layoutIfNeeded();
    }
    ~PeekPreviewTest() override
    {
        screen->view()->removeFromSuperview();
        VQMediaAudioPlayer::setSharedPlayer(nullptr);
    }
    void touch(TouchPhase phase, Point at, TouchForce force = {}) { window->injectTouch(1, phase, at, time += 0.02, force); }
    /// Holds the middle of row `row` until its card shows; where the press is.
    Point holdRow(std::int64_t row, TouchForce force = {})
    {
        const Rect rect = screen->tableView()->rectForRowAtIndexPath({0, row});
        const Point at{rect.midX(), rect.midY()};
        touch(TouchPhase::began, at, force);
        wait(0.6);
        return at;
    }
    void wait(double seconds) { driver.runFor(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds))); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    RunLoopDriver driver{RunLoop::main(), clock};
    Ref<PeekPlayer> player = make<PeekPlayer>();
    PeekHost host;
    Ref<VQPellucorViewController> library = make<VQPellucorViewController>(std::vector<std::int32_t>{1});
    Ref<qbtest::FakeQueue> queue = make<qbtest::FakeQueue>();
    Ref<VQMediaQueueViewController> screen = make<VQMediaQueueViewController>();
    Ref<Window> window = make<Window>(Rect{0, 0, 600, 500});
    double time = 10.0;
};

TEST_F(PeekPreviewTest, APressHeldOnARowPlaysItsPreviewInACardAndLiftingTheFingerEndsIt)
{
    const Ref<VQMediaPeekPresenter> peek = screen->peekPresenter();
    ASSERT_TRUE(peek);
    const Rect second = screen->tableView()->rectForRowAtIndexPath({0, 1});
    const Point at{second.midX(), second.midY()};
    touch(TouchPhase::began, at);
    wait(0.3);
    EXPECT_FALSE(peek->card());  // not held long enough yet
    wait(0.3);
    const Ref<VQT3DTouchPreviewPlayerViewController> card = peek->card();
    ASSERT_TRUE(card);
    // The card plays the held row's preview from the moment it shows, for this screen.
    ASSERT_EQ(player->loaded.size(), 1u);
    EXPECT_EQ(player->loaded[0], card->audioPlayerItem());
    EXPECT_TRUE(card->audioPlayerItem()->playWhenLoaded());
    EXPECT_EQ(card->audioPlayerItem()->source().get(), screen.get());
    EXPECT_EQ(card->audioPlayerItem()->audioFileURL().lastPathComponent(), "Second.mp3");
    EXPECT_EQ(player->currentItem(), card->audioPlayerItem());
    EXPECT_TRUE(card->view()->window());
    // Releasing takes the card away and ends the preview; the row was not chosen.
    touch(TouchPhase::ended, at);
    wait(0.5);
    EXPECT_FALSE(peek->card());
    EXPECT_EQ(player->unloads, 1);
    EXPECT_FALSE(player->currentItem());
    EXPECT_EQ(host.loads, 0);
}

TEST_F(PeekPreviewTest, LettingGoOnTheCardPopsItAndTheRowIsChosenAsAClickChoosesIt)
{
    const Ref<VQMediaPeekPresenter> peek = screen->peekPresenter();
    holdRow(2);
    const Ref<VQT3DTouchPreviewPlayerViewController> card = peek->card();
    ASSERT_TRUE(card);
    const auto* item = dynamic_cast<const VQMediaObjectAudioPlayerItem*>(card->audioPlayerItem().get());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->sourceIndexPath(), (IndexPath{0, 2}));
    // Slid onto the card and let go there: the card goes and the third track loads.
    const Rect onCard = peek->previewingContext()->previewFrame();
    touch(TouchPhase::moved, {onCard.midX(), onCard.midY()});
    touch(TouchPhase::ended, {onCard.midX(), onCard.midY()});
    EXPECT_FALSE(peek->card());
    EXPECT_FALSE(card->view()->window());
    EXPECT_EQ(host.loads, 1);
    EXPECT_EQ(host.loadedIndex, 2u);
    // A pop with no card does nothing.
    EXPECT_FALSE(peek->pop());
    EXPECT_EQ(host.loads, 1);
}

TEST_F(PeekPreviewTest, OnAScreenThatTellsPressurePressingThroughTheCardChoosesTheRow)
{
    const Ref<VQMediaPeekPresenter> peek = screen->peekPresenter();
    ASSERT_TRUE(peek->pressThroughRecognizer());
    const Point at = holdRow(1, {0.3, 1.0});
    ASSERT_TRUE(peek->card());
    // Firmer, not yet through: the card stays.
    touch(TouchPhase::moved, at, {0.9, 1.0});
    EXPECT_TRUE(peek->card());
    EXPECT_EQ(host.loads, 0);
    touch(TouchPhase::moved, at, {1.0, 1.0});
    EXPECT_FALSE(peek->card());
    EXPECT_EQ(host.loads, 1);
    EXPECT_EQ(host.loadedIndex, 1u);
    // The lift after the pop chooses nothing more.
    touch(TouchPhase::ended, at, {0.0, 1.0});
    wait(0.5);
    EXPECT_EQ(host.loads, 1);
}

TEST_F(PeekPreviewTest, TheCardIsLaidOutAsAColumnAndOffersTheQueueActionThatFitsAndLoad)
{
    auto item = make<VQMediaAudioPlayerItem>(queue->list[0], URL::fileURL("/music/First.mp3"), 200.0, true);
    auto card = make<VQT3DTouchPreviewPlayerViewController>(item);
    card->setLibraryViewController(library.get());
    const Ref<View> root = card->view();
    EXPECT_EQ(card->preferredContentSize(), (Size{0, VQT3DTouchPreviewPlayerViewController::kCardHeight}));
    root->setFrame({0, 0, 320, 175});
    root->layoutIfNeeded();
    EXPECT_EQ(card->trackCell()->frame(), (Rect{0, 5, 320, 58}));
    EXPECT_EQ(card->scrubbingSlider()->frame().width, 240.0);
    EXPECT_EQ(card->scrubbingSlider()->frame().midX(), 160.0);
    EXPECT_EQ(card->scrubbingSlider()->frame().y, 73.0);
    EXPECT_LT(card->currentTimeLabel()->frame().maxX(), card->scrubbingSlider()->frame().x);
    EXPECT_GT(card->durationLabel()->frame().x, card->scrubbingSlider()->frame().maxX());
    EXPECT_GT(card->scrubLabel()->frame().y, card->scrubbingSlider()->frame().maxY());
    EXPECT_GT(card->loadLabel()->frame().y, card->scrubLabel()->frame().maxY());
    // Both hints stand whole on the narrowest card, each on one line.
    for (const Ref<Label>& hint : {card->scrubLabel(), card->loadLabel()}) {
        SCOPED_TRACE(hint->text());
        const Size needed = hint->sizeThatFits({1000, 1000});
        EXPECT_GE(hint->frame().x, 0.0);
        EXPECT_LE(hint->frame().maxX(), 320.0);
        EXPECT_GE(hint->frame().width, needed.width);
        EXPECT_LT(hint->frame().maxY(), 175.0);
    }
    // The bar's buttons are not in the card.
    EXPECT_FALSE(card->transportButton()->superview());
    EXPECT_FALSE(card->loadButton()->superview());

    struct Case {
        bool queued;
        const char* title;
    };
    for (const Case c : {Case{false, "Add to Queue"}, Case{true, "Remove from Queue"}}) {
        queue->list.clear();
        if (c.queued) {
            auto entry = qbtest::makeFakeTrack("First", "Ana");
            entry->media = Ref<Object>(item->mediaObject().asObject());
            queue->list.emplace_back(Ref<Object>(entry));
        }
        const auto actions = card->previewActionItems();
        ASSERT_EQ(actions.size(), 2u);
        EXPECT_EQ(actions[0].title, c.title);
        EXPECT_EQ(actions[1].title, "Load");
        actions[0].handler();
    }
    EXPECT_EQ(host.queued, 1);
    EXPECT_EQ(host.unqueued, 1);
    player->loadItem(item);
    card->previewActionItems()[1].handler();
    EXPECT_EQ(host.loads, 1);
    EXPECT_FALSE(player->currentItem());
}

TEST_F(PeekPreviewTest, DraggedUpTheCardShowsItsActionsAndLettingGoOnOneQueuesUnqueuesOrLoadsTheRow)
{
    const Ref<VQMediaPeekPresenter> peek = screen->peekPresenter();
    struct Case {
        bool rowQueued;
        std::size_t action;
        const char* firstTitle;
        int queued, unqueued, loads;
    };
    // The queue screen's rows are in the library's queue unless the library keeps another one.
    const Case cases[] = {
        {true, 0, "Remove from Queue", 0, 1, 0},
        {false, 0, "Add to Queue", 1, 0, 0},
        {true, 1, "Remove from Queue", 0, 0, 1},
        {false, 1, "Add to Queue", 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstTitle << ", action " << c.action);
        host = PeekHost{};
        library->setQueueDataSource(c.rowQueued ? queue : make<qbtest::FakeQueue>());
        const Point at = holdRow(1);
        const Ref<VQT3DTouchPreviewPlayerViewController> card = peek->card();
        ASSERT_TRUE(card);
        const Ref<PreviewingContext> context = peek->previewingContext();
        touch(TouchPhase::moved, {at.x, at.y - 10});
        EXPECT_FALSE(context->isRevealingActions());
        touch(TouchPhase::moved, {at.x, at.y - 40});
        ASSERT_TRUE(context->isRevealingActions());
        const Ref<PreviewActionsView> sheet = context->actionsView();
        ASSERT_EQ(sheet->rowLabels().size(), 2u);
        EXPECT_EQ(sheet->rowLabels()[0]->text(), c.firstTitle);
        EXPECT_EQ(sheet->rowLabels()[1]->text(), "Load");
        // Still playing while the actions show.
        EXPECT_EQ(player->currentItem(), card->audioPlayerItem());
        const Rect row = sheet->rectForAction(c.action);
        const Point onAction{context->actionsFrame().x + row.midX(), context->actionsFrame().y + row.midY()};
        touch(TouchPhase::moved, onAction);
        touch(TouchPhase::ended, onAction);
        wait(0.5);
        EXPECT_FALSE(peek->card());
        EXPECT_FALSE(sheet->window());
        EXPECT_FALSE(player->currentItem());   // the preview ended with the card
        EXPECT_EQ(host.queued, c.queued);
        EXPECT_EQ(host.unqueued, c.unqueued);
        EXPECT_EQ(host.loads, c.loads);
        // Loaded as the library loads a chosen song: not as the held row chosen in its list.
        if (c.loads == 1) { EXPECT_EQ(host.loadedIndex, std::numeric_limits<std::uint64_t>::max()); }
    }
}

TEST_F(PeekPreviewTest, APressDraggedUpToTheActionsNeverScrubsThePreviewAndOneDraggedAcrossDoes)
{
    ForceTouch::setAvailable(true);
    struct Restore {
        ~Restore() { ForceTouch::setAvailable(false); }
    } restore;
    const Ref<VQMediaQueueViewController> shown = make<VQMediaQueueViewController>();
    shown->setLibraryViewController(library.get());
    shown->setDataSource(queue);
    screen->view()->removeFromSuperview();
    shown->view()->setFrame(window->bounds());
    window->addSubview(shown->view());
    shown->viewWillAppear(false);
    shown->viewDidAppear(false);
    window->layoutIfNeeded();
    wait(0.1);
    const Ref<VQMediaPeekPresenter> peek = shown->peekPresenter();
    ASSERT_TRUE(peek->scrubbingGestureRecognizer());
    ASSERT_EQ(peek->scrubbingGestureRecognizer()->view(), Ref<View>(window));
    const auto holdSecondRow = [&] {
        const Rect rect = shown->tableView()->rectForRowAtIndexPath({0, 1});
        const Point at{60, rect.midY()};
        touch(TouchPhase::began, at);
        wait(0.6);
        return at;
    };

    // Up first: the sideways part after it reaches no seek, and the actions still show.
    Point at = holdSecondRow();
    ASSERT_TRUE(peek->card());
    touch(TouchPhase::moved, {at.x + 2, at.y - 30});
    touch(TouchPhase::moved, {at.x + 200, at.y - 30});
    touch(TouchPhase::moved, {at.x + 400, at.y - 30});
    EXPECT_TRUE(player->seeks.empty());
    EXPECT_TRUE(peek->previewingContext()->isRevealingActions());
    touch(TouchPhase::ended, {595, 495});
    EXPECT_FALSE(peek->card());

    // Across first: it scrubs, and going up after it reveals nothing.
    at = holdSecondRow();
    ASSERT_TRUE(peek->card());
    touch(TouchPhase::moved, {at.x + 100, at.y});
    touch(TouchPhase::moved, {at.x + 100, at.y - 60});
    EXPECT_FALSE(player->seeks.empty());
    EXPECT_FALSE(peek->previewingContext()->isRevealingActions());
    touch(TouchPhase::ended, {595, 495});
    EXPECT_FALSE(peek->card());
    shown->viewWillDisappear(false);
    shown->view()->removeFromSuperview();
}

}  // namespace
