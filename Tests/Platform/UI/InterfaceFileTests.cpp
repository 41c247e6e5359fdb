/*
 * Turns JSON interface texts into wired view trees and checks the result, the errors, and how
 * views resize with their superview. A text goes through InterfaceFile::parse, which refuses
 * faults of form and value; the parsed file and an owner then go to InterfaceLoader::instantiate,
 * which matches class, property, outlet and action names against class information. The owner
 * class here offers one outlet and one action for that matching, and a small view class records
 * the moment it is woken. That view reaches the owner through a static pointer, which has to be
 * set before the load and cleared after it.
 */
#include "Platform/UI/InterfaceFile.h"
#include "Platform/UI/InterfaceLoader.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/AutoresizingMask.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ViewController.h"

#include "Support/GuiApplicationSuite.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::InterfaceFile;
using platform::InterfaceLoader;
using platform::make;
using platform::Rect;
using platform::Ref;
using platform::View;

/// A screen's controller as interface files see it: one outlet, one action.
class PanelOwner : public platform::ViewController {
    QB_OBJECT(PanelOwner)
public:
    Ref<platform::Label> titleLabel() const { return m_titleLabel; }
    void setTitleLabel(Ref<platform::Label> label) { m_titleLabel = std::move(label); }
    // Keeps the sender's tag, so a test can tell which control fired, how often and in what order.
    void a_press(platform::Control& sender) { pressedTags.push_back(sender.tag()); }

    std::vector<std::int64_t> pressedTags;

private:
    Ref<platform::Label> m_titleLabel;
};

// The strings given here are what a file's "outlet" and "actions" entries are matched with. The
// class name also shows up in loader errors and stands in as the interface name when a controller
// is given an empty one. The static local is built on the first call and lives on, so the returned
// reference stays valid.
const platform::ClassInfo& PanelOwner::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassInfo::describe<PanelOwner>("InterfaceTestPanelOwner", platform::ViewController::staticClassInfo())
            .property(platform::Key("titleLabel"), &PanelOwner::titleLabel, &PanelOwner::setTitleLabel)
            .action("a_press", &PanelOwner::a_press);
    return info;
}

/// Notes, when it wakes, whether its owner's outlet was already filled.
class WakingView : public View {
    QB_OBJECT(WakingView)
public:
    void awakeFromNib() override
    {
        // Counted per view rather than stored as a flag, so a second wake would show as 2.
        ++wakes;
        // With no owner set, a wake is still counted but sawOutlet keeps its earlier value.
        if (owner) sawOutlet = static_cast<bool>(owner->titleLabel());
    }
    // Static because the loader makes the view from its class name and wakes it during the load: a
    // test has no instance to hand the owner to beforehand. The pointer doesn't own its target.
    static inline PanelOwner* owner = nullptr;
    static inline bool sawOutlet = false;
    int wakes = 0;
};

const platform::ClassInfo& WakingView::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassInfo::describe<WakingView>("InterfaceTestWakingView", View::staticClassInfo());
    return info;
}
// Lets the loader find the class by the name in the JSON. PanelOwner is made by the tests
// themselves and passed in.
QB_REGISTER_CLASS(WakingView);

// The tags 5, 7 and 9 are how the tests find the subviews; the root has none. Colors appear in two
// forms, a hex string and an array whose fourth number is the alpha. The button's
// "titleLabel.text" is a path into the button's own label and has nothing to do with the owner's
// outlet of that name.
constexpr const char* kPanel = R"({
  "format": 1,
  "view": {
    "class": "View", "frame": [0, 0, 300, 200], "autoresizing": ["flexibleWidth", "flexibleHeight"],
    "properties": {"backgroundColor": {"$color": "#203040"}},
    "subviews": [
      {"class": "Label", "tag": 5, "outlet": "titleLabel", "frame": [10, 10, 280, 30],
       "autoresizing": ["flexibleWidth"],
       "properties": {"text": "Loops", "font": {"$font": ["BoldSystem", 22]}, "textColor": {"$color": [1, 1, 1, 0.5]}}},
      {"class": "Button", "tag": 7, "frame": [10, 150, 80, 40], "autoresizing": ["flexibleTopMargin"],
       "properties": {"titleLabel.text": "Set"},
       "actions": {"touchUpInside": "a_press"},
       "bindings": {"selected": {"keyPath": "turntable.loopActive"}}},
      {"class": "InterfaceTestWakingView", "tag": 9}
    ]
  }
})";

class InterfaceLoaderTest : public qbtest::GuiApplicationSuite {
protected:
    // The fixture is built anew for each test, so the outlet and the pressed tags start out empty.
    Ref<PanelOwner> owner = make<PanelOwner>();
};

TEST_F(InterfaceLoaderTest, MakesTheTreeWiresOutletsAndActionsThenWakesEveryView)
{
    auto file = InterfaceFile::parse(kPanel);
    ASSERT_TRUE(file) << file.error().description();
    EXPECT_EQ(file->tags(), (std::vector<std::int64_t>{5, 7, 9}));
    // Has to come before instantiate, since awakeFromNib runs inside that call.
    WakingView::owner = owner.get();
    auto root = InterfaceLoader::instantiate(*file, *owner);
    // Cleared before the assertion below, which leaves the test on a failed load and would
    // otherwise leave the static pointing at an owner that dies with the fixture.
    WakingView::owner = nullptr;
    ASSERT_TRUE(root) << root.error().description();

    EXPECT_EQ((*root)->frame(), (Rect{0, 0, 300, 200}));
    // Six hex digits give no alpha, so the color comes out opaque: FF in the top byte.
    EXPECT_EQ((*root)->backgroundColor()->argb(), 0xFF203040u);
    auto label = platform::dynamicRefCast<platform::Label>((*root)->viewWithTag(5));
    ASSERT_TRUE(label);
    // The outlet holds the very label that sits in the tree, not a second one.
    EXPECT_EQ(owner->titleLabel(), label);
    EXPECT_EQ(label->text(), "Loops");
    EXPECT_DOUBLE_EQ(label->font()->pointSize(), 22.0);
    EXPECT_DOUBLE_EQ(label->textColor()->alpha(), 0.5);

    auto button = platform::dynamicRefCast<platform::Button>((*root)->viewWithTag(7));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->titleLabel()->text(), "Set");
    EXPECT_EQ(button->bindings().asDictionary().at("selected")["keyPath"].toString(), "turntable.loopActive");
    // Only touchUpInside is wired in the file, so another event must leave the owner alone.
    button->sendActionsForControlEvents(platform::ControlEvent::touchDown);
    EXPECT_TRUE(owner->pressedTags.empty());
    button->sendActionsForControlEvents(platform::ControlEvent::touchUpInside);
    EXPECT_EQ(owner->pressedTags, (std::vector<std::int64_t>{7}));

    auto waking = platform::dynamicRefCast<WakingView>((*root)->viewWithTag(9));
    ASSERT_TRUE(waking);
    EXPECT_EQ(waking->wakes, 1);
    EXPECT_TRUE(WakingView::sawOutlet);

    // Widening the root stretches what says so and keeps the rest in place.
    (*root)->setFrame({0, 0, 400, 260});
    // The root grows by 100 x 60. The label's width is its one flexible part and takes the whole
    // 100: 280 + 100 = 380. The button's top margin takes the whole 60: 150 + 60 = 210, which
    // keeps it 10 above the bottom edge.
    EXPECT_EQ(label->frame(), (Rect{10, 10, 380, 30}));
    EXPECT_EQ(button->frame(), (Rect{10, 210, 80, 40}));
}

struct BrokenFile {
    // Only the pointer is kept, so the text must outlive the test: a literal or a string at
    // namespace scope.
    const char* text;
    const char* fault;  ///< a part of the error's description
};

class InterfaceFileParseTest : public qbtest::GuiApplicationSuite, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(InterfaceFileParseTest, ABrokenFileIsAnErrorThatSaysWhere)
{
    const auto file = InterfaceFile::parse(GetParam().text);
    ASSERT_FALSE(file);
    EXPECT_NE(file.error().description().find(GetParam().fault), std::string::npos) << file.error().description();
}

// Wraps one innermost view in the given number of views, so the tree is depth + 1 levels deep:
// nested(1) is a View whose only subview is a View. The second loop closes exactly what the first
// one opened.
std::string nested(int depth)
{
    std::string text = R"({"format": 1, "view": )";
    for (int i = 0; i < depth; ++i) text += R"({"class": "View", "subviews": [)";
    text += R"({"class": "View"})";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "}";
}

// Kept at namespace scope because the table below stores just its c_str().
const std::string kTooDeep = nested(InterfaceFile::kMaxDepth + 1);

// Errors lead with the path to the fault, with subviews counted from 0: the 3 in the next to last
// row is "view.subviews[1]". An action called "press" is already refused here, while the
// well-formed but unknown "a_close" in the wiring table passes the parser and fails in the loader.
INSTANTIATE_TEST_SUITE_P(
    Table, InterfaceFileParseTest,
    ::testing::Values(BrokenFile{"{\"format\": 1, \"view\": ", "not JSON"},
                      BrokenFile{R"({"view": {"class": "View"}})", "\"format\" and \"view\""},
                      BrokenFile{R"({"format": 2, "view": {"class": "View"}})", "format 2"},
                      BrokenFile{R"({"format": 1, "view": {"class": "View"}, "extra": 1})", "only"},
                      BrokenFile{R"({"format": 1, "view": {"frame": [0, 0, 1, 1]}})", "view: a view names its class"},
                      BrokenFile{R"({"format": 1, "view": {"class": "View", "frmae": []}})", "view.frmae: unknown key"},
                      BrokenFile{R"({"format": 1, "view": {"class": "View", "frame": [0, 0, 1]}})", "array of 4 numbers"},
                      BrokenFile{R"({"format": 1, "view": {"class": "View", "tag": 1.5}})", "view.tag"},
                      BrokenFile{R"({"format": 1, "view": {"class": "View", "autoresizing": ["stretchy"]}})", "\"stretchy\""},
                      BrokenFile{R"({"format": 1, "view": {"class": "Button", "actions": {"touchUpInside": "press"}}})",
                                 "view.actions.touchUpInside"},
                      BrokenFile{R"({"format": 1, "view": {"class": "Button", "actions": {"tap": "a_press"}}})",
                                 "unknown control event \"tap\""},
                      BrokenFile{R"({"format": 1, "view": {"class": "View", "properties": {"alpha": {"$bogus": 1}}}})",
                                 "view.properties.alpha: unknown value type"},
                      BrokenFile{R"({"format": 1, "view": {"class": "View", "properties": {"backgroundColor": {"$color": "red"}}}})",
                                 "#rrggbb"},
                      BrokenFile{R"({"format": 1, "view": {"class": "ImageView", "properties": {"image": {"$image": "no-such.png"}}}})",
                                 "no image named \"no-such.png\""},
                      BrokenFile{R"({"format": 1, "view": {"class": "View", "subviews": [{"class": "View"}, 3]}})",
                                 "view.subviews[1]: a view is an object"},
                      BrokenFile{kTooDeep.c_str(), "nested too deeply"}));

struct BrokenWiring {
    // Just the view object; the test puts the format and the outer braces around it.
    const char* view;
    const char* fault;
};

class InterfaceLoaderWiringTest : public InterfaceLoaderTest, public ::testing::WithParamInterface<BrokenWiring> {};

TEST_P(InterfaceLoaderWiringTest, AMissingClassPropertyOutletOrActionFailsTheLoad)
{
    const std::string text = std::string(R"({"format": 1, "view": )") + GetParam().view + "}";
    auto file = InterfaceFile::parse(text);
    // Parsing must succeed first, which shows that the fault is one the loader finds.
    ASSERT_TRUE(file) << file.error().description();
    auto root = InterfaceLoader::instantiate(*file, *owner);
    ASSERT_FALSE(root);
    EXPECT_NE(root.error().description().find(GetParam().fault), std::string::npos) << root.error().description();
}

// "Color" names a known class that is no view, a different error from an unknown name. The
// "subtitle" row has its fault in a subview: the whole load fails, and the message names that view
// by class and tag.
INSTANTIATE_TEST_SUITE_P(
    Table, InterfaceLoaderWiringTest,
    ::testing::Values(BrokenWiring{R"({"class": "NoSuchView"})", "no class of that name"},
                      BrokenWiring{R"({"class": "Color"})", "not a view class"},
                      BrokenWiring{R"({"class": "Label", "properties": {"txet": "x"}})", "no property \"txet\""},
                      BrokenWiring{R"({"class": "View", "properties": {"subviews": []}})", "read-only"},
                      BrokenWiring{R"({"class": "View", "subviews": [{"class": "Label", "tag": 3, "outlet": "subtitle"}]})",
                                   "Label (tag 3): InterfaceTestPanelOwner has no outlet \"subtitle\""},
                      BrokenWiring{R"({"class": "Button", "actions": {"touchUpInside": "a_close"}})", "no action \"a_close\""},
                      BrokenWiring{R"({"class": "View", "actions": {"touchUpInside": "a_press"}})", "only controls"}));

// The superview gains 50 across and 100 down. Before that, the frame leaves 10 to the left and 60
// to the right of its width of 30, and 20 above and 40 below its height of 40.
struct ResizeCase {
    std::uint32_t mask;
    Rect expected;  ///< of the frame {10, 20, 30, 40} when its superview grows from 100 x 100 to 150 x 200
};

class AutoresizingTest : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(AutoresizingTest, TheChangeIsSharedByTheFlexiblePartsInProportion)
{
    EXPECT_EQ(platform::autoresizedFrame({10, 20, 30, 40}, GetParam().mask, {100, 100}, {150, 200}), GetParam().expected);
}

namespace Mask = platform::AutoresizingMask;
// A lone flexible part takes the whole change: the width becomes 30 + 50 = 80, or the left margin
// 10 + 50 = 60. Flexible right and bottom margins lie past the frame, so it stays as it was. In
// the last row the shares are 20, 40 and 40, giving y = 40 and height = 80.
INSTANTIATE_TEST_SUITE_P(
    Table, AutoresizingTest,
    ::testing::Values(ResizeCase{Mask::none, {10, 20, 30, 40}},
                      ResizeCase{Mask::flexibleWidth, {10, 20, 80, 40}},
                      ResizeCase{Mask::flexibleLeftMargin, {60, 20, 30, 40}},
                      ResizeCase{Mask::flexibleRightMargin | Mask::flexibleBottomMargin, {10, 20, 30, 40}},
                      // left 10, right 60: the 50 points split 1 : 6
                      ResizeCase{Mask::flexibleLeftMargin | Mask::flexibleRightMargin, {10 + 50.0 / 7, 20, 30, 40}},
                      // top 20, height 40, bottom 40: 100 points split 1 : 2 : 2
                      ResizeCase{Mask::flexibleTopMargin | Mask::flexibleHeight | Mask::flexibleBottomMargin, {10, 40, 30, 80}}));

// Left margin and width are both 0, so there is no proportion to split by. The 40 points are
// halved instead: x = 20 and width = 20.
TEST(AutoresizingZeroTest, FlexiblePartsOfNoSizeShareTheChangeEqually)
{
    const auto frame = platform::autoresizedFrame({0, 0, 0, 10}, Mask::flexibleLeftMargin | Mask::flexibleWidth, {0, 10}, {40, 10});
    EXPECT_EQ(frame, (Rect{20, 0, 20, 10}));
}

TEST_F(InterfaceLoaderTest, AControllerMakesItsViewFromTheFileOfItsVariantOrSaysWhyNot)
{
    qbtest::TemporaryFolder folder;
    folder.writeFile("Interfaces/InterfaceTestPanelOwner.json", kPanel);
    const platform::Bundle bundle(folder.path());

    // An empty name falls back to the controller's class name, which is why the file written above
    // is called InterfaceTestPanelOwner.json.
    owner->initWithPlatformNibName("", &bundle);
    EXPECT_EQ(owner->nibName(), "InterfaceTestPanelOwner");
    ASSERT_TRUE(owner->view()->viewWithTag(7));
    EXPECT_EQ(owner->titleLabel()->text(), "Loops");

    auto other = make<PanelOwner>();
    other->initWithPlatformNibName("Missing", &bundle);
    // In place before view() is called, so that the message logged by the failed load is counted.
    platform::LogCapture log;
    // A failed load still yields a view, only an empty one, so callers get no null here.
    EXPECT_TRUE(other->view()->subviews().empty());
    EXPECT_EQ(log.count("Could not load the interface \"Missing\""), 1u);
}

}  // namespace
