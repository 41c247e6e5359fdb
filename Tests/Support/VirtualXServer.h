#pragma once

#include <string>
#include <sys/types.h>

namespace qbtest {

/// A virtual X server (Xvfb) of the test's own on a display it picks itself (-displayfd), so
/// tests side by side never share one. The server is ended by its process id when the object
/// goes. Test thread.
class VirtualXServer {
public:
    /// The program that is started; empty when it is not installed.
    static std::string program();

    /// Starts the server with one screen of `width` × `height` pixels and waits until it takes
    /// clients; `error()` says why when it could not start.
    VirtualXServer(int width, int height);
    ~VirtualXServer();
    VirtualXServer(const VirtualXServer&) = delete;
    VirtualXServer& operator=(const VirtualXServer&) = delete;

    bool isRunning() const noexcept { return _pid > 0 && !_display.empty(); }
    /// The display name, as $DISPLAY takes it (":3").
    const std::string& display() const noexcept { return _display; }
    const std::string& error() const noexcept { return _error; }

private:
    pid_t _pid = -1;
    std::string _display;
    std::string _error;
};

}  // namespace qbtest
