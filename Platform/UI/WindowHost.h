#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/UI/Size.h"

#include "Platform/Foundation/URL.h"
#include "Platform/UI/Point.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class ApplicationStateMapper;
class Window;

/// Shows a window's view tree in a top-level window of the desktop (or of the offscreen
/// platform): draws it at the display's frame tick, only where something changed, at the
/// scale of the screen it is on; turns the left mouse button and touch-screen points into
/// touches (Shift held while the button is down is a second finger where the pointer is, for
/// two-handed gestures), the wheel into wheel steps for the view under the pointer, keys into
/// key events and dropped files into a drop; and reports focus and minimising to the
/// application state mapper. Needs the GUI application object. Main thread.
class PLATFORM_API WindowHost {
public:
    /// `states` (not retained, may be null) hears the window's focus and minimising.
    explicit WindowHost(Ref<Window> window, ApplicationStateMapper* states = nullptr);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    const Ref<Window>& window() const noexcept;
    void setTitle(const std::string& title);
    /// The size of the content in points.
    void resize(Size points);
    void show();
    void hide();
    /// Asks the desktop to give the window the focus.
    void requestActivate();
    bool isActive() const;
    bool isExposed() const;
    /// Pixels per point of the screen the window is on.
    double scale() const;
    /// Times the window's pixels were handed to the desktop.
    std::uint64_t framesPresented() const noexcept;
    /// The desktop's identifier of the window (an X window id under X).
    std::uintptr_t nativeId() const;
    /// Called when the user closes the window, which then stays open: the handler decides.
    void setCloseHandler(std::function<void()> handler);
    /// Called once, when the window is first shown on screen.
    void setFirstShowHandler(std::function<void()> handler);
    /// Called with the URLs dropped on the window and where, in the window's points; without a
    /// handler the window takes no drops.
    void setDropHandler(std::function<void(const std::vector<URL>& urls, Point location)> handler);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
