// The view tree in a real top-level window of an X server the test starts itself: input goes
// in through the server's test extension, pixels come back from the server's own screen.
#include "Platform/UI/WindowHost.h"

#include "AnnouncementCatcher.h"
#include "XServerTest.h"

#include "Support/MainLoopWaiter.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/AccessibilityAnnouncer.h"
#include "Platform/UI/ApplicationNotifications.h"
#include "Platform/UI/ApplicationStateMapper.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/GuiApplication.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Window.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Color;
using platform::make;
using platform::Point;
using platform::Rect;
using qbtest::MainLoopWaiter;
namespace Event = platform::ControlEvent;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;

/// A target that counts the events it is sent.
class Counter final : public platform::Object {
public:
    int touchUpInside = 0;
    int valueChanged = 0;
};

class RealWindowTest : public qbtest::XServerTest {
public:
    static void SetUpTestSuite() { startServer(320, 240); }
    static void TearDownTestSuite() { stopServer(); }

protected:
    static void showAndActivate(platform::WindowHost& host)
    {
        host.show();
        host.requestActivate();
        ASSERT_TRUE(turnUntil([&] { return host.isExposed() && host.isActive() && host.framesPresented() > 0; }));
    }
};

TEST_F(RealWindowTest, TheWindowCarriesTheProgramsIconForTheDesktop)
{
    auto window = make<platform::Window>(Rect{0, 0, 120, 80});
    platform::WindowHost host(window);
    showAndActivate(host);
    const std::vector<platform::Size> sizes = client->iconSizesOf(host.nativeId());
    ASSERT_FALSE(sizes.empty()) << "the window has no icon";
    for (const platform::Size& size : sizes) EXPECT_EQ(size.width, size.height);
    // The icon the skin generator drew for the icon theme, in its sizes.
    EXPECT_NE(std::find_if(sizes.begin(), sizes.end(), [](const platform::Size& size) { return size.width >= 64; }), sizes.end());
}

TEST_F(RealWindowTest, PressesAndDragsReachTheControlsAndTheScreenShowsThem)
{
    auto window = make<platform::Window>(Rect{0, 0, 240, 120});
    window->setBackgroundColor(Color::white(1.0));
    auto button = make<platform::Button>(Rect{20, 10, 80, 40});
    button->setBackgroundColor(Color::rgb(1, 0, 0));
    auto slider = make<platform::Slider>(Rect{20, 70, 200, 20});
    slider->setMaximumValue(100.0f);
    slider->setThumbImage(platform::Image::filled(20, 20, 0xFF00FF00), platform::ControlState::normal);
    window->addSubview(button);
    window->addSubview(slider);
    Counter counter;
    button->addTarget(counter, [](platform::Object& target, platform::Control&, platform::Event*) { ++static_cast<Counter&>(target).touchUpInside; },
                      Event::touchUpInside);
    slider->addTarget(counter, [](platform::Object& target, platform::Control&, platform::Event*) { ++static_cast<Counter&>(target).valueChanged; },
                      Event::valueChanged);

    platform::WindowHost host(window);
    showAndActivate(host);
    EXPECT_EQ(host.scale(), 1.0);
    const Point origin = client->originOf(host.nativeId());
    const auto onScreen = [&](double x, double y) { return Point{origin.x + x, origin.y + y}; };

    client->pressButton(onScreen(60, 30));
    client->releaseButton(onScreen(60, 30));
    ASSERT_TRUE(turnUntil([&] { return counter.touchUpInside > 0; }));
    EXPECT_EQ(counter.touchUpInside, 1);

    // Grab the thumb (value 0, centre at x 30) and drag it 90 points of its 180 of travel.
    client->pressButton(onScreen(30, 80));
    for (int x = 40; x <= 120; x += 10) client->movePointer(onScreen(x, 80));
    client->releaseButton(onScreen(120, 80));
    ASSERT_TRUE(turnUntil([&] { return !slider->isTracking() && slider->value() > 45.0f; }));
    EXPECT_NEAR(slider->value(), 50.0f, 0.6f);
    EXPECT_GT(counter.valueChanged, 0);
    EXPECT_EQ(counter.touchUpInside, 1);

    // What the server shows once the window's new pixels reached it.
    ASSERT_TRUE(turnUntil([&] { return client->pixelAt(onScreen(120, 80)) == kGreen; }));
    EXPECT_EQ(client->pixelAt(onScreen(60, 30)), kRed);      // the button
    EXPECT_EQ(client->pixelAt(onScreen(230, 110)), kWhite);  // the window's background
    EXPECT_NE(client->pixelAt(onScreen(30, 80)), kGreen);    // the thumb left its old place
}

TEST_F(RealWindowTest, AnotherWindowTakingTheFocusDeactivatesOnceAndGivingItBackActivatesOnce)
{
    platform::ApplicationStateMapper states;
    auto main = make<platform::Window>(Rect{0, 0, 160, 100});
    platform::WindowHost host(main, &states);
    showAndActivate(host);
    ASSERT_EQ(states.state(), platform::ApplicationState::active);

    std::vector<std::string> heard;
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto deactivation = center.addObserver(platform::kApplicationWillDeactivateNotification, nullptr,
                                                 [&](const auto&) { heard.emplace_back("will deactivate"); });
    const auto activation = center.addObserver(platform::kApplicationDidActivateNotification, nullptr,
                                               [&](const auto&) { heard.emplace_back("did activate"); });

    auto other = make<platform::Window>(Rect{0, 0, 80, 60});
    platform::WindowHost second(other);
    showAndActivate(second);
    ASSERT_TRUE(turnUntil([&] { return !host.isActive(); }));
    host.requestActivate();
    ASSERT_TRUE(turnUntil([&] { return host.isActive() && states.state() == platform::ApplicationState::active; }));
    // Late or repeated reports of the same change would arrive within this time.
    MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(heard, (std::vector<std::string>{"will deactivate", "did activate"}));
}

// Assistive technology reads the window through Qt's accessibility: the labelled views, not
// hidden, each with its label, its role and its place on screen; views without a label are
// passed over, and a view that goes is gone from it too.
TEST_F(RealWindowTest, LabelledViewsReachTheDesktopsAccessibility)
{
    auto window = make<platform::Window>(Rect{0, 0, 240, 120});
    auto play = make<platform::Button>(Rect{20, 10, 80, 40});
    play->setAccessibilityLabel("Left play");
    auto tempo = make<platform::Slider>(Rect{20, 70, 200, 20});
    tempo->setAccessibilityLabel("Left tempo");
    auto bpm = make<platform::Label>(Rect{120, 10, 80, 20});
    bpm->setText("128.0");
    bpm->setAccessibilityLabel("Left BPM");
    auto hidden = make<platform::Button>(Rect{120, 40, 20, 20});
    hidden->setAccessibilityLabel("Hidden");
    hidden->setHidden(true);
    auto plain = make<platform::View>(Rect{0, 0, 10, 10});
    for (const auto& view : {platform::Ref<platform::View>(play), platform::Ref<platform::View>(tempo), platform::Ref<platform::View>(bpm),
                             platform::Ref<platform::View>(hidden), plain})
        window->addSubview(view);
    platform::WindowHost host(window);
    host.setTitle("Accessible views");
    showAndActivate(host);

    QWindow* shown = nullptr;
    for (QWindow* each : QGuiApplication::topLevelWindows())
        if (each->title() == "Accessible views") shown = each;
    ASSERT_NE(shown, nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(shown);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Window);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Accessible views");
    ASSERT_EQ(accessible->childCount(), 3);
    const struct {
        QString name;
        QAccessible::Role role;
        const platform::View* view;
    } expected[] = {{"Left play", QAccessible::Button, play.get()},
                    {"Left tempo", QAccessible::Slider, tempo.get()},
                    {"Left BPM", QAccessible::StaticText, bpm.get()}};
    const Point origin = client->originOf(host.nativeId());
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* element = accessible->child(i);
        ASSERT_NE(element, nullptr) << i;
        EXPECT_EQ(element->text(QAccessible::Name), expected[i].name);
        EXPECT_EQ(element->role(), expected[i].role) << i;
        EXPECT_EQ(element->parent(), accessible);
        EXPECT_EQ(accessible->indexOfChild(element), i);
        const Rect frame = expected[i].view->frame();
        EXPECT_EQ(element->rect(), QRect(int(origin.x + frame.x), int(origin.y + frame.y), int(frame.width), int(frame.height)))
            << i;
        EXPECT_EQ(accessible->childAt(int(origin.x + frame.midX()), int(origin.y + frame.midY())), element) << i;
    }
    EXPECT_EQ(accessible->child(2)->text(QAccessible::Value), "128.0");

    // The BPM label goes: its interface says so and the window has two children left.
    QAccessibleInterface* gone = accessible->child(2);
    bpm->removeFromSuperview();
    bpm = nullptr;
    EXPECT_FALSE(gone->isValid());
    EXPECT_EQ(accessible->childCount(), 2);
    // A label set by key path, as interface files set it.
    plain->setValueForKey(platform::Value(std::string("Plain")), "accessibilityLabel");
    ASSERT_EQ(accessible->childCount(), 3);
    EXPECT_EQ(accessible->child(2)->text(QAccessible::Name), "Plain");
}

// While assistive technology listens, a labelled slider's new value and a labelled button's
// new selected state reach it as a value change and a state change; an unlabelled control, a
// hidden one and a value set to what it was are not announced. The slider also answers its
// value, minimum and maximum when asked.
TEST_F(RealWindowTest, ChangesOfLabelledControlsAreAnnounced)
{
    auto window = make<platform::Window>(Rect{0, 0, 240, 120});
    auto gain = make<platform::Slider>(Rect{20, 10, 200, 20});
    gain->setAccessibilityLabel("Left gain");
    auto plain = make<platform::Slider>(Rect{20, 40, 200, 20});
    auto preCue = make<platform::Button>(Rect{20, 70, 60, 40});
    preCue->setAccessibilityLabel("Left pre-cue");
    auto hidden = make<platform::Slider>(Rect{120, 70, 100, 20});
    hidden->setAccessibilityLabel("Hidden");
    hidden->setHidden(true);
    for (const auto& view : {platform::Ref<platform::View>(gain), platform::Ref<platform::View>(plain), platform::Ref<platform::View>(preCue),
                             platform::Ref<platform::View>(hidden)})
        window->addSubview(view);
    platform::WindowHost host(window);
    host.setTitle("Announcing views");
    showAndActivate(host);
    // No screen reader runs here: nobody listens until the test does.
    EXPECT_FALSE(platform::AccessibilityAnnouncer::isListening());

    const qbtest::AnnouncementCatcher catcher;
    EXPECT_TRUE(platform::AccessibilityAnnouncer::isListening());
    QWindow* shown = nullptr;
    for (QWindow* each : QGuiApplication::topLevelWindows())
        if (each->title() == "Announcing views") shown = each;
    ASSERT_NE(shown, nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(shown);
    ASSERT_NE(accessible, nullptr);
    {
        gain->setValue(0.75f);
        gain->setValue(0.75f);
        plain->setValue(0.5f);
        hidden->setValue(0.5f);
        preCue->setSelected(true);
        preCue->setSelected(true);
        const auto& heard = qbtest::AnnouncementCatcher::heard();
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[0].type, QAccessible::ValueChanged);
        EXPECT_EQ(heard[0].name, "Left gain");
        EXPECT_DOUBLE_EQ(heard[0].value.toDouble(), 0.75);
        EXPECT_EQ(heard[1].type, QAccessible::StateChanged);
        EXPECT_EQ(heard[1].name, "Left pre-cue");
        EXPECT_TRUE(heard[1].changed.checked);

        QAccessibleInterface* element = accessible->child(0);
        ASSERT_NE(element, nullptr);
        ASSERT_NE(element->valueInterface(), nullptr);
        EXPECT_DOUBLE_EQ(element->valueInterface()->currentValue().toDouble(), 0.75);
        EXPECT_DOUBLE_EQ(element->valueInterface()->minimumValue().toDouble(), 0.0);
        EXPECT_DOUBLE_EQ(element->valueInterface()->maximumValue().toDouble(), 1.0);
        EXPECT_EQ(accessible->child(1)->valueInterface(), nullptr) << "a button has no value";
    }
}

}  // namespace
