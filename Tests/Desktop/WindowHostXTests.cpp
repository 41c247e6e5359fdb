// The view tree in a real top-level window of an X server the test starts itself: input goes
// in through the server's test extension, pixels come back from the server's own screen.
#include "Platform/UI/WindowHost.h"

#include "Support/MainLoopWaiter.h"
#include "Support/VirtualXServer.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/ApplicationNotifications.h"
#include "Platform/UI/ApplicationStateMapper.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/GuiApplication.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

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

/// A client connection of the test's own to the server: fakes the pointer through the test
/// extension and reads pixels back from the root window.
class XClient {
public:
    explicit XClient(const std::string& display) : _connection(xcb_connect(display.c_str(), nullptr))
    {
        if (!xcb_connection_has_error(_connection)) _root = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data->root;
    }
    ~XClient() { xcb_disconnect(_connection); }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool isConnected() const { return _root != 0; }

    /// Where a window's top-left corner lies on the screen.
    Point originOf(std::uintptr_t window) const
    {
        const auto cookie = xcb_translate_coordinates(_connection, static_cast<xcb_window_t>(window), _root, 0, 0);
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
            xcb_translate_coordinates_reply(_connection, cookie, nullptr), &std::free);
        return reply ? Point{static_cast<double>(reply->dst_x), static_cast<double>(reply->dst_y)} : Point{-1, -1};
    }

    void movePointer(Point screen)
    {
        xcb_test_fake_input(_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, _root, static_cast<std::int16_t>(screen.x),
                            static_cast<std::int16_t>(screen.y), 0);
        xcb_flush(_connection);
    }
    /// Moves the pointer to `screen`, then presses or lifts the left button there.
    void pressButton(Point screen) { leftButton(XCB_BUTTON_PRESS, screen); }
    void releaseButton(Point screen) { leftButton(XCB_BUTTON_RELEASE, screen); }

    /// The screen's pixel at `screen` as 0xRRGGBB, read from the server.
    std::uint32_t pixelAt(Point screen) const
    {
        const auto cookie = xcb_get_image(_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, _root, static_cast<std::int16_t>(screen.x),
                                          static_cast<std::int16_t>(screen.y), 1, 1, ~0u);
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(xcb_get_image_reply(_connection, cookie, nullptr),
                                                                           &std::free);
        if (!reply || xcb_get_image_data_length(reply.get()) < 4) return 0xDEADBEEF;
        const std::uint8_t* bytes = xcb_get_image_data(reply.get());   // blue, green, red, pad
        return (std::uint32_t{bytes[2]} << 16) | (std::uint32_t{bytes[1]} << 8) | bytes[0];
    }

private:
    void leftButton(std::uint8_t type, Point screen)
    {
        movePointer(screen);
        xcb_test_fake_input(_connection, type, 1, XCB_CURRENT_TIME, _root, 0, 0, 0);
        xcb_flush(_connection);
    }

    xcb_connection_t* _connection;
    xcb_window_t _root = 0;
};

/// A target that counts the events it is sent.
class Counter final : public platform::Object {
public:
    int touchUpInside = 0;
    int valueChanged = 0;
};

class RealWindowTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        server() = std::make_unique<qbtest::VirtualXServer>(320, 240);
        if (!server()->isRunning()) return;
        ::setenv("DISPLAY", server()->display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        application() = std::make_unique<platform::GuiApplication>();
    }
    static void TearDownTestSuite()
    {
        application().reset();
        server().reset();
    }

protected:
    void SetUp() override
    {
        // The server is in the project's packages: a missing one is a fault of the machine.
        ASSERT_FALSE(qbtest::VirtualXServer::program().empty()) << "Xvfb is not installed (scripts/packages names xvfb)";
        if (!server()->isRunning()) GTEST_SKIP() << "no X server could be started here: " << server()->error();
        ASSERT_EQ(platform::GuiApplication::platformName(), "xcb");
        client = std::make_unique<XClient>(server()->display());
        ASSERT_TRUE(client->isConnected());
    }

    /// Turns the main loop until `done` or five seconds passed.
    static bool turnUntil(const std::function<bool()>& done)
    {
        return MainLoopWaiter::runUntil(done, std::chrono::milliseconds(5000));
    }

    static void showAndActivate(platform::WindowHost& host)
    {
        host.show();
        host.requestActivate();
        ASSERT_TRUE(turnUntil([&] { return host.isExposed() && host.isActive() && host.framesPresented() > 0; }));
    }

    std::unique_ptr<XClient> client;

private:
    static std::unique_ptr<qbtest::VirtualXServer>& server()
    {
        static std::unique_ptr<qbtest::VirtualXServer> instance;
        return instance;
    }
    static std::unique_ptr<platform::GuiApplication>& application()
    {
        static std::unique_ptr<platform::GuiApplication> instance;
        return instance;
    }
};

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

}  // namespace
