/*
 * Checks a tempo label that opens a panel when tapped and formats its own text. The fixture places
 * the label in a window and installs a recording presenter for the application; touches injected
 * into the window reach the label, and what it asks to present is kept for inspection. The deck
 * comes from the label's tag, so a case calls awake with a tag before it taps. Formatting is
 * checked by direct calls, without touches.
 */
#include "Classes/iOS/kit/DJTBPMLabel.h"

#include "Support/GuiApplicationSuite.h"

#include "Classes/core/QBTPopoverPresenter.h"
#include "Classes/iOS/screens/DJTBPMPanelViewController.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::AttributedString;
using platform::make;
using platform::Rect;
using platform::TouchPhase;
using platform::Value;

/// Records what it is asked to present.
class RecordingPresenter final : public platform::Object, public QBTPopoverPresenter {
public:
    struct Request {
        // The content arrives as a factory, so the recorder can keep the request without building
        // a panel; a case calls it when it wants to look at one.
        ContentFactory content;
        Rect rect;
        platform::View* view;
        std::uint64_t directions;
        bool custom;
    };
    void presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(ContentFactory content, Rect rect,
                                                                           platform::View& view, std::uint64_t directions,
                                                                           bool custom) override
    {
        requests.push_back({std::move(content), rect, &view, directions, custom});
    }
    std::vector<Request> requests;
};

class DJTBPMLabelTest : public qbtest::GuiApplicationSuite {
protected:
    DJTBPMLabelTest()
    {
        window->addSubview(label);
        QBTPopoverPresenter::applicationPresenter() = presenter.get();
    }
    ~DJTBPMLabelTest() override { QBTPopoverPresenter::applicationPresenter() = nullptr; }
    /// Loads the label as an interface file would, with `tag`.
    void awake(std::int64_t tag)
    {
        label->setTag(tag);
        label->awakeFromNib();
    }
    // Presses at downX and lifts at upX, both in window coordinates at height 30. The label covers
    // x 20 to 120, so lifting at 60 is inside and at 150 outside. The time grows with each touch
    // and so stays in order across taps.
    void tap(double downX, double upX)
    {
        window->injectTouch(0, TouchPhase::began, {downX, 30}, time += 1.0);
        window->injectTouch(0, TouchPhase::ended, {upX, 30}, time += 0.1);
    }

    platform::Ref<platform::Window> window = make<platform::Window>(Rect{0, 0, 200, 100});
    platform::Ref<DJTBPMLabel> label = make<DJTBPMLabel>(Rect{20, 10, 100, 40});
    platform::Ref<RecordingPresenter> presenter = make<RecordingPresenter>();
    double time = 0.0;
};

struct TagCase {
    std::int64_t tag;
    std::int32_t turntableNumber;
};

class DJTBPMLabelTagTest : public DJTBPMLabelTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(DJTBPMLabelTagTest, ATapOpensTheBPMPanelOfTheDeckItsTagNames)
{
    awake(GetParam().tag);
    EXPECT_EQ(label->turntableNumber(), GetParam().turntableNumber);
    EXPECT_EQ(label->popoverArrowDirection(), DJTBPMLabel::kArrowDown);
    EXPECT_EQ(label->textContentMode(), platform::ContentMode::center);

    tap(50, 60);
    ASSERT_EQ(presenter->requests.size(), 1u);
    const auto& request = presenter->requests.front();
    EXPECT_EQ(request.view, label.get());
    // In the label's own coordinates, not the window's: 100 - 2 * 12 = 76 wide and 40 - 2 * 9 = 22
    // high.
    EXPECT_EQ(request.rect, (Rect{12, 9, 76, 22}));   // the bounds inset by 12 and 9
    EXPECT_EQ(request.directions, DJTBPMLabel::kArrowDown);
    EXPECT_TRUE(request.custom);
    const auto panel = platform::dynamicRefCast<DJTBPMPanelViewController>(request.content());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->turntableNumber(), GetParam().turntableNumber);
}

// Tags other than 1 and 2 give deck number 0, and the tap still opens a panel, which carries that
// 0.
INSTANTIATE_TEST_SUITE_P(Tags, DJTBPMLabelTagTest, ::testing::Values(TagCase{1, 1}, TagCase{2, 2}, TagCase{3, 0}, TagCase{0, 0}));

TEST_F(DJTBPMLabelTest, ATouchLiftedOutsideOrWithoutAPresenterOpensNothing)
{
    awake(1);
    tap(50, 150);
    EXPECT_TRUE(presenter->requests.empty());

    // The recorder is gone after this, so nothing can be asserted on it; the tap passes by not
    // failing.
    presenter = nullptr;   // the presenter went: the label finds none
    tap(50, 60);
}

TEST_F(DJTBPMLabelTest, TheSuffixFollowsTheMainTextOnly)
{
    label->setTextSuffix(make<AttributedString>(" BPM"));
    EXPECT_EQ(label->formatTextIsAlternate(Value("128.0"), false)->string(), "128.0 BPM");
    EXPECT_EQ(label->formatTextIsAlternate(Value("+2.5%"), true)->string(), "+2.5%");
    EXPECT_EQ(label->formatTextIsAlternate(Value(make<AttributedString>("99")), false)->string(), "99 BPM");
    // A number is neither a string nor attributed text, so there is no text to add the suffix to
    // and the result is null.
    EXPECT_EQ(label->formatTextIsAlternate(Value(7), false), nullptr);

    label->setTextSuffix(nullptr);
    EXPECT_EQ(label->formatTextIsAlternate(Value("128.0"), false)->string(), "128.0");
}

}  // namespace
