#pragma once
#include "Support/VirtualXServer.h"

#include "Platform/Foundation/Ref.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Point.h"
#include "Platform/UI/Rect.h"
#include "Platform/UI/Size.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace platform {
class GuiApplication;
}

namespace qbtest {

/// A client connection of the test's own to the server: fakes the pointer through the test
/// extension and reads pixels back from the root window. Test thread.
class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool isConnected() const { return _root != 0; }

    /// Where a window's top-left corner lies on the screen.
    platform::Point originOf(std::uintptr_t window) const;
    /// The sizes of the icons a window carries for the desktop (_NET_WM_ICON), in pixels.
    std::vector<platform::Size> iconSizesOf(std::uintptr_t window) const;
    void movePointer(platform::Point screen);
    /// Moves the pointer to `screen`, then presses or lifts the left button there.
    void pressButton(platform::Point screen) { leftButton(4, screen); }
    void releaseButton(platform::Point screen) { leftButton(5, screen); }
    /// The screen's pixel at `screen` as 0xRRGGBB, read from the server.
    std::uint32_t pixelAt(platform::Point screen) const;
    /// The screen's pixels in `rect` (screen pixels), opaque; null when the server gives none.
    platform::Ref<platform::Image> grab(const platform::Rect& rect) const;

private:
    void leftButton(std::uint8_t type, platform::Point screen);

    xcb_connection_t* _connection;
    std::uint32_t _root = 0;
};

/// A test suite that runs under an X server of its own (Xvfb, in scripts/packages) with the
/// GUI application on it: a suite calls `startServer` in its SetUpTestSuite and `stopServer` in
/// its TearDownTestSuite. Each test gets a client of the server; a missing server program
/// fails it, a server that cannot start here skips it.
class XServerTest : public ::testing::Test {
public:
    static void startServer(int width, int height);
    static void stopServer();

protected:
    void SetUp() override;

    /// Turns the main loop until `done` or `limit` passed.
    static bool turnUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

    std::unique_ptr<XClient> client;

private:
    static std::unique_ptr<VirtualXServer>& server();
    static std::unique_ptr<platform::GuiApplication>& application();
};

}  // namespace qbtest
