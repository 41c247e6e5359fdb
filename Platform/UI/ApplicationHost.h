#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class ApplicationDelegate;
class ApplicationStateMapper;
class Window;
class WindowHost;

/// The desktop program around the main run loop: makes Qt's GUI application (on the
/// offscreen platform when there is no display), runs the delegate's launch, shows the main
/// window, turns its focus, minimising and closing into the application's states, runs the
/// main loop inside Qt's until a quit (window closed, SIGINT or SIGTERM, quit()) and then
/// steps through resign, background and will-terminate. Files handed over reach the delegate
/// only as file URLs of existing regular files. One per process, made by `main` (or a test).
/// Main thread.
class PLATFORM_API ApplicationHost {
public:
    /// The Qt platform to ask for: none when QT_QPA_PLATFORM is set (it wins) or a display
    /// exists (DISPLAY or WAYLAND_DISPLAY), else "offscreen". Null arguments are unset variables.
    static std::optional<std::string> qtPlatformFor(const char* qtPlatform, const char* display, const char* wayland);
    /// The URLs named on a command line after the program's name: absolute URLs as they stand,
    /// everything else as a path (relative to the working folder). Options ("-…") are skipped.
    static std::vector<URL> urlsFromArguments(const std::vector<std::string>& arguments);

    /// Whether `url` may be opened when handed over: a file URL of an existing regular file
    /// (links followed).
    static bool isOpenableFileURL(const URL& url);

    /// Makes the GUI application (unless one exists) for `arguments`.
    explicit ApplicationHost(std::vector<std::string> arguments);
    ~ApplicationHost();
    ApplicationHost(const ApplicationHost&) = delete;
    ApplicationHost& operator=(const ApplicationHost&) = delete;

    /// The host of the process, or null.
    static ApplicationHost* current() noexcept;

    /// Not retained; must outlive the host. Hears every step of the states.
    void setDelegate(ApplicationDelegate* delegate) noexcept;
    ApplicationDelegate* delegate() const noexcept;
    ApplicationStateMapper& states() noexcept;
    const std::vector<std::string>& arguments() const noexcept;

    /// Runs the delegate's launch once with `options`; the delegate shows its window. From
    /// then on the kernel's memory pressure reaches `receiveMemoryWarning`.
    bool launch(const ValueDictionary& options);
    /// A memory warning: the delegate first, then the notification.
    void receiveMemoryWarning();
    /// Shows `window` as the main window titled `title`; `firstShown` runs at its first show.
    void showMainWindow(Ref<Window> window, const std::string& title, std::function<void()> firstShown = {});
    /// The main window's host, or null before showMainWindow.
    WindowHost* mainWindowHost() const noexcept;
    /// Brings the main window to the front.
    void raise();

    /// Runs the main loop until a quit, then steps through the quit; the exit status.
    int run();
    /// Ends the run: the quit steps follow once the loop has ended. Any time on the main thread.
    void quit();

    /// Hands `url` to the delegate when it is a file URL of an existing regular file; else logs
    /// one line and answers false.
    bool openURL(const URL& url, const std::string& sourceApplication);
    /// Hands the files of the program's own command line to the delegate together, in their
    /// order, leaving out (with a line each, as openURL does) those that are not existing
    /// regular files.
    void openCommandLineURLs(const std::vector<URL>& urls);
    /// Hands a quick action to the delegate.
    bool performShortcutItem(const std::string& type);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
