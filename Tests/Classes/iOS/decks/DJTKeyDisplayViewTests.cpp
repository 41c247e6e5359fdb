/*
 * Checks a deck's key display: the text it shows, how it resizes the two views beside it, and the
 * popover request a tap on it makes. The fixture puts the display in a bar inside a window and
 * installs a recording presenter as the application's presenter. Touches go in through the window,
 * so a tap takes the real route to the display, and the request it makes ends up in the recorder's
 * list, where the tests read it. Geometry is read from frames, after an explicit layout pass where
 * the key's text has just changed.
 */
#include "Classes/iOS/decks/DJTKeyDisplayView.h"

#include "Support/GuiApplicationSuite.h"

#include "Classes/core/QBTPopoverPresenter.h"
#include "Classes/iOS/screens/DJTKeyPanelViewController.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

namespace {

using platform::make;
using platform::Rect;
using platform::TouchPhase;

/// Records what it is asked to present.
class RecordingPresenter final : public platform::Object, public QBTPopoverPresenter {
public:
    // The content factory is kept uncalled, so no panel exists until a test calls it. The view
    // pointer doesn't own its view and is good only while the display lives.
    struct Request {
        ContentFactory content;
        Rect rect;
        platform::View* view;
        std::uint64_t directions;
    };
    void presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(ContentFactory content, Rect rect,
                                                                           platform::View& view, std::uint64_t directions,
                                                                           bool custom) override
    {
        // Runs for each request, so a tap that asks for a standard popover fails its test here.
        EXPECT_TRUE(custom);
        requests.push_back({std::move(content), rect, &view, directions});
    }
    std::vector<Request> requests;
};

/// A display in the middle of a bar whose two ends are its adjustment views.
class DJTKeyDisplayViewTest : public qbtest::GuiApplicationSuite {
protected:
    DJTKeyDisplayViewTest()
    {
        window->addSubview(bar);
        bar->addSubview(leftEnd);
        bar->addSubview(rightEnd);
        bar->addSubview(display);
        display->keyLabelView()->setFont(platform::Font::systemFont(22));
        display->setAdjustmentViews({leftEnd, rightEnd});
        // The presenter slot is shared by the whole program and gets a bare pointer; the
        // destructor has to clear it before the members, this recorder among them, are destroyed.
        QBTPopoverPresenter::applicationPresenter() = presenter.get();
    }
    ~DJTKeyDisplayViewTest() override { QBTPopoverPresenter::applicationPresenter() = nullptr; }
    // Both points lie at y 30, the middle of the display's height (10 to 50). The clock only moves
    // forward, so a second tap starts a full second after the first one ended: 1.0 and 1.1, then
    // 2.1 and 2.2.
    void tap(double downX, double upX)
    {
        window->injectTouch(0, TouchPhase::began, {downX, 30}, time += 1.0);
        window->injectTouch(0, TouchPhase::ended, {upX, 30}, time += 0.1);
    }
    /// The part of the display's frame its content covers, in the bar.
    Rect content() const
    {
        // The label can reach past the display's frame, so its bounds are converted to the bar's
        // coordinates and joined to the frame before the gaps are measured.
        return display->frame().united(display->keyLabelView()->convertRectToView(display->keyLabelView()->bounds(), bar.get()));
    }

    platform::Ref<platform::Window> window = make<platform::Window>(Rect{0, 0, 400, 100});
    platform::Ref<platform::View> bar = make<platform::View>(Rect{0, 0, 400, 60});
    platform::Ref<platform::View> leftEnd = make<platform::View>(Rect{0, 10, 100, 40});
    platform::Ref<platform::View> rightEnd = make<platform::View>(Rect{300, 10, 100, 40});
    platform::Ref<DJTKeyDisplayView> display = make<DJTKeyDisplayView>(Rect{150, 10, 100, 40});
    platform::Ref<RecordingPresenter> presenter = make<RecordingPresenter>();
    double time = 0.0;
};

TEST_F(DJTKeyDisplayViewTest, AnInterfaceFilesTagOfOneOrTwoIsTheDeck)
{
    // Tag 159 stands for any other tag: it leaves the deck number at 0.
    for (const auto& [tag, deck] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{159, 0}}) {
        auto fromFile = make<DJTKeyDisplayView>();
        fromFile->setTag(tag);
        fromFile->awakeFromNib();
        EXPECT_EQ(fromFile->turntableNumber(), deck) << tag;
        EXPECT_EQ(fromFile->popoverArrowDirection(), 2u);
    }
}

TEST_F(DJTKeyDisplayViewTest, AnEmptyKeyShowsADash)
{
    display->setKey("");
    // The dash replaces the stored key as well, so key() doesn't give back the empty string.
    EXPECT_EQ(display->key(), "-");
    display->setKey("F#m");
    EXPECT_EQ(display->key(), "F#m");
    display->setHighlighted(true);
    EXPECT_TRUE(display->highlighted());
    EXPECT_TRUE(display->clefView()->isHighlighted());
}

TEST_F(DJTKeyDisplayViewTest, TheBarsEndsKeepFourPointsFromTheKeyAndMeetWhileItIsHidden)
{
    display->setKey("Am");
    display->layoutSubviews();
    // Measured while the display is visible and used again after it is shown once more, when the
    // ends must return to the same edges.
    const Rect shown = content();
    EXPECT_DOUBLE_EQ(leftEnd->frame().x, 0);
    EXPECT_DOUBLE_EQ(leftEnd->frame().maxX(), std::floor(shown.x - 4));
    EXPECT_DOUBLE_EQ(rightEnd->frame().x, std::floor(shown.maxX() + 4));
    EXPECT_DOUBLE_EQ(rightEnd->frame().maxX(), 400);

    // No layout call follows, so the change of visibility has to move the ends itself. The display
    // spans 150 to 250, which with the 4 points gives 254 and 146: the ends overlap.
    display->setHidden(true);
    // Across the display's place: each end reaches the far side of it.
    EXPECT_DOUBLE_EQ(leftEnd->frame().maxX(), 254);
    EXPECT_DOUBLE_EQ(rightEnd->frame().x, 146);
    EXPECT_DOUBLE_EQ(leftEnd->frame().x, 0);
    EXPECT_DOUBLE_EQ(rightEnd->frame().maxX(), 400);

    display->setHidden(false);
    EXPECT_DOUBLE_EQ(leftEnd->frame().maxX(), std::floor(shown.x - 4));
    EXPECT_DOUBLE_EQ(rightEnd->frame().x, std::floor(shown.maxX() + 4));
}

TEST_F(DJTKeyDisplayViewTest, ATapOpensTheKeyPanelOfItsDeckAndATouchEndingOutsideNothing)
{
    display->setTurntableNumber(2);
    // Differs from the 2 a display has after awakeFromNib, so the request proves that the set
    // value is passed on.
    display->setPopoverArrowDirection(1);
    display->setKey("C");
    display->layoutSubviews();
    // The touch starts on the display and ends at 390, over the right end, so it must not count as
    // a tap.
    tap(200, 390);
    EXPECT_TRUE(presenter->requests.empty());
    tap(200, 205);
    ASSERT_EQ(presenter->requests.size(), 1u);
    const auto& request = presenter->requests[0];
    EXPECT_EQ(request.view, display->keyLabelView().get());
    EXPECT_EQ(request.directions, 1u);
    // One character: the label's middle, 2 points in from its top and bottom.
    const Rect label = display->keyLabelView()->bounds();
    EXPECT_DOUBLE_EQ(request.rect.midX(), label.midX());
    EXPECT_DOUBLE_EQ(request.rect.y, label.y + 2);
    EXPECT_DOUBLE_EQ(request.rect.height, label.height - 4);
    // Calling the factory builds the panel, which must already carry the deck number set on the
    // display.
    const auto panel = platform::dynamicRefCast<DJTKeyPanelViewController>(request.content());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->turntableNumber(), 2);
}

TEST_F(DJTKeyDisplayViewTest, ALongerKeyAnchorsHalfACharacterTowardsTheTextsSide)
{
    display->setKey("Bbm");
    display->layoutSubviews();
    const Rect label = display->keyLabelView()->bounds();
    // Half of one character's width, with 2 points taken off each side of the label: at a width of
    // 64 the three characters get 20 each, so the shift is 10. Right-aligned text moves the anchor
    // right, left-aligned text moves it left, and centred text leaves it at the label's edge.
    const double shift = (label.width - 4) / 3 / 2;
    for (const auto& [mode, expected] : {std::pair{platform::ContentMode::right, label.x + shift},
                                         std::pair{platform::ContentMode::left, label.x - shift},
                                         std::pair{platform::ContentMode::center, label.x}}) {
        display->setContentMode(mode);
        EXPECT_DOUBLE_EQ(display->popoverAnchor().x, expected) << static_cast<int>(mode);
    }
}

}  // namespace
