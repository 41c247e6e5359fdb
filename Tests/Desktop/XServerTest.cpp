/*
 * Runs a test suite against a private X server and lets its tests act on that server from outside
 * the toolkit. A suite starts the server, points the environment at it and only then creates the
 * application; it stops them in the opposite order. Each test gets its own client, a separate xcb
 * connection that injects pointer input and reads pixels and properties back, so results show what
 * the server holds and not what the toolkit believes. Server and application live in function
 * statics shared by the process. The client works in screen pixels.
 */
#include "XServerTest.h"

#include "Support/MainLoopWaiter.h"

#include "Classes/iOS/decks/DJTVinyl.h"
#include "Platform/Foundation/DispatchQueue.h"

#include "Platform/UI/GuiApplication.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <vector>

namespace qbtest {

// xcb_connect returns an object even on failure, so the error is asked for before the setup is
// read. The root is that of the first screen.
XClient::XClient(const std::string& display) : _connection(xcb_connect(display.c_str(), nullptr))
{
    if (!xcb_connection_has_error(_connection)) _root = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data->root;
}

XClient::~XClient()
{
    xcb_disconnect(_connection);
}

platform::Point XClient::originOf(std::uintptr_t window) const
{
    // Translates the window's own (0, 0) into root coordinates. Without a reply the result is (-1,
    // -1).
    const auto cookie = xcb_translate_coordinates(_connection, static_cast<xcb_window_t>(window), _root, 0, 0);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
        xcb_translate_coordinates_reply(_connection, cookie, nullptr), &std::free);
    return reply ? platform::Point{static_cast<double>(reply->dst_x), static_cast<double>(reply->dst_y)} : platform::Point{-1, -1};
}

std::vector<platform::Size> XClient::iconSizesOf(std::uintptr_t window) const
{
    static constexpr char kName[] = "_NET_WM_ICON";
    // The length leaves out the closing zero: 12 of 13 bytes. The 1 asks for an existing atom
    // only, so a name nobody has registered gives XCB_ATOM_NONE.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(_connection, xcb_intern_atom(_connection, 1, sizeof kName - 1, kName), nullptr), &std::free);
    std::vector<platform::Size> sizes;
    if (!atom || atom->atom == XCB_ATOM_NONE) return sizes;
    // The length limit counts 32-bit units, so this allows 64 MiB of icons.
    const auto cookie = xcb_get_property(_connection, 0, static_cast<xcb_window_t>(window), atom->atom, XCB_ATOM_CARDINAL, 0,
                                         std::uint32_t(1) << 24);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(_connection, cookie, nullptr),
                                                                        &std::free);
    // A window without the property answers with format 0.
    if (!reply || reply->format != 32) return sizes;
    // One icon after the other: its width, its height, then its pixels.
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const std::size_t count = std::size_t(xcb_get_property_value_length(reply.get())) / 4;
    // Icons of 16x16 and 32x32 start at 0 and 2 + 256 = 258, and end at 258 + 2 + 1024 = 1284. The
    // 64-bit product cannot wrap; an empty or cut-off icon ends the walk and keeps the sizes found
    // so far.
    for (std::size_t at = 0; at + 2 <= count;) {
        const std::uint64_t width = values[at], height = values[at + 1];
        if (width == 0 || height == 0 || at + 2 + width * height > count) break;
        sizes.push_back({double(width), double(height)});
        at += 2 + std::size_t(width * height);
    }
    return sizes;
}

void XClient::movePointer(platform::Point screen)
{
    // Detail 0 makes the position absolute. Fractions are cut off: 10.7 becomes 10.
    xcb_test_fake_input(_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, _root, static_cast<std::int16_t>(screen.x),
                        static_cast<std::int16_t>(screen.y), 0);
    xcb_flush(_connection);
}

void XClient::leftButton(std::uint8_t type, platform::Point screen)
{
    // The pointer moves first because a fake button event carries no position of its own.
    movePointer(screen);
    xcb_test_fake_input(_connection, type, 1, XCB_CURRENT_TIME, _root, 0, 0, 0);
    xcb_flush(_connection);
}

std::uint32_t XClient::pixelAt(platform::Point screen) const
{
    const auto cookie = xcb_get_image(_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, _root, static_cast<std::int16_t>(screen.x),
                                      static_cast<std::int16_t>(screen.y), 1, 1, ~0u);
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(xcb_get_image_reply(_connection, cookie, nullptr), &std::free);
    // The top byte of a real result is zero, so this value can never match a colour.
    if (!reply || xcb_get_image_data_length(reply.get()) < 4) return 0xDEADBEEF;
    const std::uint8_t* bytes = xcb_get_image_data(reply.get());   // blue, green, red, pad
    return (std::uint32_t{bytes[2]} << 16) | (std::uint32_t{bytes[1]} << 8) | bytes[0];
}

platform::Ref<platform::Image> XClient::grab(const platform::Rect& rect) const
{
    const int width = static_cast<int>(rect.width), height = static_cast<int>(rect.height);
    const auto cookie = xcb_get_image(_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, _root, static_cast<std::int16_t>(rect.x),
                                      static_cast<std::int16_t>(rect.y), static_cast<std::uint16_t>(width),
                                      static_cast<std::uint16_t>(height), ~0u);
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(xcb_get_image_reply(_connection, cookie, nullptr), &std::free);
    // No image comes back when the server refuses the request, as it does for a rectangle reaching
    // beyond the screen.
    if (!reply || xcb_get_image_data_length(reply.get()) < width * height * 4) return nullptr;
    const std::uint8_t* bytes = xcb_get_image_data(reply.get());   // blue, green, red, pad a pixel
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Unlike pixelAt(), each pixel gets a full alpha byte: bytes 00 00 FF 00 become 0xFFFF0000
    // here and 0xFF0000 there.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | std::uint32_t{bytes[4 * i + 2]} << 16 | std::uint32_t{bytes[4 * i + 1]} << 8 | bytes[4 * i];
    return platform::Image::fromPixels(width, height, pixels);
}

void XServerTest::startServer(int width, int height)
{
    server() = std::make_unique<VirtualXServer>(width, height);
    // Leaves the application uncreated; SetUp then skips the tests with the server's error.
    if (!server()->isRunning()) return;
    ::setenv("DISPLAY", server()->display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Qt picks its platform and display when the application is constructed, so both variables
    // must be set by now.
    application() = std::make_unique<platform::GuiApplication>();
}

void XServerTest::stopServer()
{
    // A record still being composed paints with the application's fonts: it ends first.
    DJTVinyl::sharedSerialQueueForVinylImageCreation().sync([] {});
    // The application goes while the server it is connected to still runs.
    application().reset();
    server().reset();
}

void XServerTest::SetUp()
{
    // The server is in the project's packages: a missing one is a fault of the machine.
    ASSERT_FALSE(VirtualXServer::program().empty()) << "Xvfb is not installed (scripts/packages names xvfb)";
    if (!server() || !server()->isRunning())
        GTEST_SKIP() << "no X server could be started here: " << (server() ? server()->error() : std::string("not started"));
    // Makes sure the application really draws through X, as the client would otherwise look at an
    // empty screen.
    ASSERT_EQ(platform::GuiApplication::platformName(), "xcb");
    client = std::make_unique<XClient>(server()->display());
    ASSERT_TRUE(client->isConnected());
}

bool XServerTest::turnUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    return MainLoopWaiter::runUntil(done, limit);
}

std::unique_ptr<VirtualXServer>& XServerTest::server()
{
    static std::unique_ptr<VirtualXServer> instance;
    return instance;
}

std::unique_ptr<platform::GuiApplication>& XServerTest::application()
{
    static std::unique_ptr<platform::GuiApplication> instance;
    return instance;
}

}  // namespace qbtest
