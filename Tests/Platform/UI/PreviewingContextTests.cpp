// A list registered for peek and pop, on the main loop's manual clock: a press held on a row
// shows its preview by the row until the press lets go; letting go on the preview or pressing
// through pops it, letting go elsewhere only closes it; a place without a preview shows none.
// Dragged up while held, the preview slides up over its actions and letting go on one runs it.
#include "Platform/UI/PreviewingContext.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/PreviewActionsView.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewSnapshot.h"
#include "Platform/UI/Image.h"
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

/// A list of 50-point rows; rows 0 to 3 have a preview, the rest none; rows 0 to 2 offer the
/// actions "First" and "Second" under it, row 3 none.
class RowPreviews : public Object, public PreviewingDelegate {
public:
    static constexpr double kRowHeight = 50.0;
    std::vector<int> asked;
    std::vector<int> committed;
    /// The actions run, as row * 10 + action.
    std::vector<int> chosen;
    std::vector<PreviewAction> previewingContextActionsForViewController(PreviewingContext&, ViewController& preview) override
    {
        const int row = std::stoi(preview.title());
        if (row == 3) return {};
        return {{"First", [this, row] { chosen.push_back(row * 10); }}, {"Second", [this, row] { chosen.push_back(row * 10 + 1); }}};
    }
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

/// Where a drag lets go.
enum class LetGo { firstAction, secondAction, card, elsewhere };

TEST_F(PreviewingContextTest, DraggedUpTheHeldPreviewSlidesOverItsActionsAndLettingGoChoosesByWhereItIs)
{
    struct Case {
        int row;
        std::vector<Point> moves;   // from where the press is held
        LetGo letGo;
        PreviewDrag drag;
        bool revealed;
        std::vector<int> chosen;
        std::vector<int> committed;
    };
    const Case cases[] = {
        {1, {{0, -30}}, LetGo::firstAction, PreviewDrag::upward, true, {10}, {}},
        {2, {{2, -12}, {0, -40}}, LetGo::secondAction, PreviewDrag::upward, true, {21}, {}},
        {1, {{0, -30}}, LetGo::card, PreviewDrag::upward, true, {}, {1}},
        {2, {{0, -30}}, LetGo::elsewhere, PreviewDrag::upward, true, {}, {}},
        // Up, but not yet far enough to reveal: still the drag is no scrub.
        {1, {{0, -10}}, LetGo::elsewhere, PreviewDrag::upward, false, {}, {}},
        // Across first: going up after it reveals nothing.
        {1, {{60, 0}, {60, -60}}, LetGo::card, PreviewDrag::sideways, false, {}, {1}},
        // Down is not up.
        {0, {{0, 30}}, LetGo::elsewhere, PreviewDrag::sideways, false, {}, {}},
        // A preview without actions stays where it is.
        {3, {{0, -40}}, LetGo::card, PreviewDrag::upward, false, {}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << ", let go " << static_cast<int>(c.letGo));
        previews->chosen.clear();
        previews->committed.clear();
        const Point at = hold(c.row);
        ASSERT_TRUE(context->isPreviewing());
        const Rect before = context->previewFrame();
        EXPECT_EQ(context->drag(), PreviewDrag::none);
        for (const Point move : c.moves) touch(TouchPhase::moved, {at.x + move.x, at.y + move.y});
        wait(0.3);
        EXPECT_EQ(context->drag(), c.drag);
        EXPECT_EQ(PreviewingContext::isAnyPreviewDraggedUpward(), c.drag == PreviewDrag::upward);
        ASSERT_EQ(context->isRevealingActions(), c.revealed);
        const Rect card = context->previewFrame();
        if (c.revealed) {
            // Slid up by the sheet's height, which shows under it with a row for each action.
            const Rect sheet = context->actionsFrame();
            EXPECT_EQ(card.y, before.y - PreviewActionsView::heightForActions(2) - PreviewingContext::kActionsGap);
            EXPECT_EQ(sheet.y, card.maxY() + PreviewingContext::kActionsGap);
            EXPECT_EQ(sheet.x, card.x);
            EXPECT_EQ(sheet.width, card.width);
            EXPECT_GE(card.y, 0.0);
            ASSERT_EQ(context->actionsView()->rowLabels().size(), 2u);
            EXPECT_EQ(context->actionsView()->rowLabels()[1]->text(), "Second");
            EXPECT_TRUE(context->actionsView()->window());
        } else {
            EXPECT_EQ(card, before);
        }
        Point release{395, 595};
        const double rowY = PreviewActionsView::kRowHeight;
        if (c.letGo == LetGo::firstAction) release = {context->actionsFrame().midX(), context->actionsFrame().y + rowY / 2};
        if (c.letGo == LetGo::secondAction) release = {context->actionsFrame().midX(), context->actionsFrame().y + rowY * 1.5};
        if (c.letGo == LetGo::card) release = {card.midX(), card.midY()};
        touch(TouchPhase::moved, release);
        if (c.revealed && c.letGo == LetGo::secondAction) { EXPECT_EQ(context->actionsView()->highlightedAction(), std::optional<std::size_t>(1)); }
        const Ref<PreviewActionsView> sheet = context->actionsView();
        touch(TouchPhase::ended, release);
        EXPECT_EQ(previews->chosen, c.chosen);
        EXPECT_EQ(previews->committed, c.committed);
        EXPECT_FALSE(context->isPreviewing());
        EXPECT_FALSE(context->isRevealingActions());
        if (sheet) { EXPECT_FALSE(sheet->window()); }
        EXPECT_FALSE(PreviewingContext::isAnyPreviewDraggedUpward());
        EXPECT_EQ(context->drag(), PreviewDrag::none);
    }
}

TEST_F(PreviewingContextTest, ThePreviewNearTheWindowsFootSlidesFurtherSoItsActionsStayInTheWindow)
{
    // Row 3 has no actions; make the window short so the preview of row 2 sits at its foot.
    window->setFrame({0, 0, 400, 250});
    list->setFrame({0, 0, 300, 250});
    hold(2);
    ASSERT_TRUE(context->isPreviewing());
    ASSERT_TRUE(context->revealActions());
    EXPECT_FALSE(context->revealActions());   // already shown
    EXPECT_LE(context->actionsFrame().maxY(), 250.0);
    EXPECT_GE(context->previewFrame().y, 0.0);
    EXPECT_EQ(context->actionsFrame().y, context->previewFrame().maxY() + PreviewingContext::kActionsGap);
    // An action chosen without the press: the preview goes before it runs.
    EXPECT_FALSE(context->chooseAction(2));
    EXPECT_TRUE(context->chooseAction(0));
    EXPECT_EQ(previews->chosen, std::vector<int>{20});
    EXPECT_FALSE(context->isPreviewing());
    EXPECT_FALSE(context->chooseAction(0));
    touch(TouchPhase::ended, {40, 125});
    EXPECT_TRUE(previews->committed.empty());
}

TEST_F(PreviewingContextTest, TheSheetsLitRowKeepsToItsRoundedCorners)
{
    const auto sheet = make<PreviewActionsView>(std::vector<PreviewAction>{{"Add to Queue", {}}, {"Load", {}}}, 300.0);
    for (const std::size_t lit : {std::size_t{0}, std::size_t{1}}) {
        SCOPED_TRACE(lit);
        sheet->setHighlightedAction(lit);
        const Ref<Image> picture = snapshotOfView(*sheet, false, 1.0);
        ASSERT_EQ(picture->pixelWidth(), 300);
        const int top = lit == 0 ? 0 : 87;   // the corner row of the lit action
        const int middle = static_cast<int>(PreviewActionsView::kRowHeight * (static_cast<double>(lit) + 0.5));
        // In the middle of its row the light grey of a lit row...
        const std::uint32_t lightGrey = picture->pixelAt(20, middle);
        EXPECT_EQ(lightGrey >> 24, 0xFFu);
        EXPECT_NEAR(static_cast<double>(lightGrey & 0xFFu), 0.9 * 255.0, 2.0);
        // ...and in the corner outside the rounding nothing of it (at most the sheet's shadow).
        for (const int x : {0, 299}) EXPECT_LT(picture->pixelAt(x, top) >> 24, 0x80u) << x;
    }
}

}  // namespace
