// A list registered for peek and pop, on the main loop's manual clock: a press held on a row
// shows its preview by the row until the press lets go; letting go on the preview or pressing
// through pops it, letting go elsewhere only closes it; a place without a preview shows none.
#include "Platform/UI/PreviewingContext.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"

#include "Support/GuiApplicationSuite.h"
#include "Support/TouchLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

namespace {

using namespace platform;

/// A list of 50-point rows; rows 0 to 3 have a preview, the rest none.
class RowPreviews : public Object, public PreviewingDelegate {
public:
    static constexpr double kRowHeight = 50.0;
    std::vector<int> asked;
    std::vector<int> committed;
    Ref<ViewController> previewingContextViewControllerForLocation(PreviewingContext& context, Point location) override
    {
        const int row = static_cast<int>(location.y / kRowHeight);
        asked.push_back(row);
        context.setSourceRect({0, row * kRowHeight, 300, kRowHeight});
        if (row > 3) return nullptr;
        auto preview = make<ViewController>();
        preview->setPreferredContentSize({200, 80});
        preview->setTitle(std::to_string(row));
        return preview;
    }
    void previewingContextCommitViewController(PreviewingContext&, ViewController& preview) override
    {
        committed.push_back(std::stoi(preview.title()));
    }
};

/// Recognised at the first move of its finger: a press gone through at once.
class FirstMovePress : public GestureRecognizer {
protected:
    void touchesBegan(const TouchSet&, platform::Event&) override { setState(GestureRecognizerState::began); }
    void touchesMoved(const TouchSet&, platform::Event&) override { setState(GestureRecognizerState::ended); }
};

class PreviewingContextTest : public qbtest::GuiApplicationSuite {
protected:
    PreviewingContextTest() { window->addSubview(list); }
    void touch(TouchPhase phase, Point at) { window->injectTouch(1, phase, at, time += 0.02); }
    void wait(double seconds) { driver.runFor(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds))); }
    /// Holds row `row` (in the list at x 40) until its preview shows.
    Point hold(int row)
    {
        const Point at{40, row * RowPreviews::kRowHeight + 25};
        touch(TouchPhase::began, at);
        wait(0.6);
        return at;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    RunLoopDriver driver{RunLoop::main(), clock};
    Ref<Window> window = make<Window>(Rect{0, 0, 400, 600});
    Ref<qbtest::TouchLog> list = make<qbtest::TouchLog>(Rect{0, 0, 300, 600});
    Ref<RowPreviews> previews = make<RowPreviews>();
    Ref<PreviewingContext> context = make<PreviewingContext>(WeakInterface<PreviewingDelegate>(previews.get()), *list);
    double time = 10.0;
};

TEST_F(PreviewingContextTest, AHeldPressShowsThePreviewByItsRowUntilItLetsGoElsewhere)
{
    const Point at{40, 125};
    touch(TouchPhase::began, at);
    wait(0.3);
    EXPECT_FALSE(context->isPreviewing());   // not held long enough yet
    wait(0.3);
    ASSERT_TRUE(context->isPreviewing());
    EXPECT_TRUE(PreviewingContext::isAnyPreviewShown());
    EXPECT_EQ(previews->asked, std::vector<int>{2});
    EXPECT_EQ(context->sourceRect(), (Rect{0, 100, 300, 50}));
    EXPECT_EQ(context->previewViewController()->title(), "2");
    EXPECT_TRUE(context->previewViewController()->view()->window());
    // Beside the row: under it, or over it.
    const Rect frame = context->previewFrame();
    EXPECT_EQ(frame.width, 200.0);
    EXPECT_TRUE(frame.y >= 150.0 || frame.maxY() <= 100.0);
    // The list heard the press taken from it: no click.
    touch(TouchPhase::moved, {48, 125});
    touch(TouchPhase::ended, {48, 125});
    EXPECT_FALSE(context->isPreviewing());
    EXPECT_FALSE(PreviewingContext::isAnyPreviewShown());
    EXPECT_TRUE(previews->committed.empty());
    EXPECT_EQ(list->heard, (std::vector<std::string>{"began", "cancelled"}));
}

TEST_F(PreviewingContextTest, LettingGoOnThePreviewPopsItAndTheDelegateOpensItsRow)
{
    hold(1);
    ASSERT_TRUE(context->isPreviewing());
    const Rect frame = context->previewFrame();
    const Ref<ViewController> preview = context->previewViewController();
    touch(TouchPhase::moved, {frame.midX(), frame.midY()});
    touch(TouchPhase::ended, {frame.midX(), frame.midY()});
    EXPECT_EQ(previews->committed, std::vector<int>{1});
    EXPECT_FALSE(context->isPreviewing());
    EXPECT_FALSE(preview->view()->window());
}

TEST_F(PreviewingContextTest, APressGoneThroughWhileThePreviewShowsPopsItAndNotBefore)
{
    context->setPressThroughRecognizer(make<FirstMovePress>());
    ASSERT_TRUE(context->pressThroughRecognizer());
    EXPECT_EQ(context->pressThroughRecognizer()->view(), Ref<View>(list));
    // Gone through before the preview showed: nothing to pop (and the held press fails: moved).
    touch(TouchPhase::began, {40, 25});
    touch(TouchPhase::moved, {40, 45});
    wait(0.6);
    touch(TouchPhase::ended, {40, 45});
    EXPECT_TRUE(previews->committed.empty());
    EXPECT_FALSE(context->isPreviewing());
    // Held, then gone through on the spot.
    const Point at = hold(3);
    ASSERT_TRUE(context->isPreviewing());
    touch(TouchPhase::moved, {at.x + 1, at.y});
    EXPECT_EQ(previews->committed, std::vector<int>{3});
    EXPECT_FALSE(context->isPreviewing());
    touch(TouchPhase::ended, {at.x + 1, at.y});
    EXPECT_EQ(previews->committed, std::vector<int>{3});
}

TEST_F(PreviewingContextTest, APlaceWithoutAPreviewOrAListOffScreenShowsNone)
{
    const Point at = hold(5);
    EXPECT_EQ(previews->asked, std::vector<int>{5});
    EXPECT_FALSE(context->isPreviewing());
    touch(TouchPhase::ended, at);
    EXPECT_FALSE(context->commit());
    list->removeFromSuperview();
    EXPECT_FALSE(context->peek({40, 25}));
    EXPECT_EQ(previews->asked.size(), 1u);
}

TEST_F(PreviewingContextTest, UnregisteredTheListNoLongerPeeksAndItsPreviewCloses)
{
    hold(0);
    ASSERT_TRUE(context->isPreviewing());
    context->unregister();
    EXPECT_FALSE(context->isPreviewing());
    EXPECT_FALSE(context->pressRecognizer()->view());
    touch(TouchPhase::ended, {40, 25});
    hold(0);
    EXPECT_FALSE(context->isPreviewing());
    EXPECT_EQ(previews->asked.size(), 1u);
}

}  // namespace
