/*
 * Binds Qt's GUI application, the main run loop, one main window and a delegate together. Window
 * changes pass through the state mapper, whose event listener, added in the constructor, turns
 * each step into a delegate call; files and quick actions go to the delegate directly, files after
 * a check on disk. A delegate has to be set before launch, which does nothing without one. A quit
 * merely stops the loop; the closing steps happen in run once the loop has returned.
 */
#include "Platform/UI/ApplicationHost.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/ApplicationDelegate.h"
#include "Platform/UI/ApplicationNotifications.h"
#include "Platform/UI/ApplicationStateMapper.h"
#include "Platform/UI/GuiApplication.h"
#include "Platform/UI/MemoryPressureMonitor.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/WindowHost.h"

#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace platform {
namespace {

// Holds the host constructed last; a host clears it only if it is still the one named here.
ApplicationHost* currentHost = nullptr;   // main thread

// Before the GUI application exists: the platform is chosen when it is made.
std::vector<std::string> choosePlatform(std::vector<std::string> arguments)
{
    // The write replaces an existing value, because a variable that is set but empty counts as
    // unset and would otherwise stay in force.
    if (const auto chosen = ApplicationHost::qtPlatformFor(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                                                           std::getenv("WAYLAND_DISPLAY")))
        ::setenv("QT_QPA_PLATFORM", chosen->c_str(), 1);
    return arguments;
}

// Whether `url` may be handed to the delegate; a line says why not when it may not.
bool mayOpen(const URL& url)
{
    if (ApplicationHost::isOpenableFileURL(url)) return true;
    log("Not opening '%@': only existing files can be opened", url);
    return false;
}

}  // namespace

struct ApplicationHost::Impl {
    // Members are initialised in the order of their declaration, so `arguments` copies the
    // parameter before `gui` moves from it. Keep the two fields in this order.
    explicit Impl(std::vector<std::string> arguments) : arguments(arguments), gui(choosePlatform(std::move(arguments))) {}

    std::vector<std::string> arguments;
    // Declared ahead of the states and the window so that it is destroyed after them: Qt's windows
    // need the application object alive.
    GuiApplication gui;
    ApplicationStateMapper states;
    ApplicationDelegate* delegate = nullptr;
    std::unique_ptr<WindowHost> mainWindow;
    std::unique_ptr<MemoryPressureMonitor> memoryPressure;
    bool launched = false;
};

// An empty variable counts as unset: DISPLAY="" with the other two null gives "offscreen", while
// DISPLAY=":0" gives none and leaves the choice to Qt.
std::optional<std::string> ApplicationHost::qtPlatformFor(const char* qtPlatform, const char* display, const char* wayland)
{
    const auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
    if (set(qtPlatform) || set(display) || set(wayland)) return std::nullopt;
    return "offscreen";
}

bool ApplicationHost::isOpenableFileURL(const URL& url)
{
    struct stat status {};
    return url.isFileURL() && ::stat(url.path().c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// {"app", "-v", "a.txt"} gives one file URL, for a.txt. A file whose name starts with a dash has
// to be written as "./-name" to get through.
std::vector<URL> ApplicationHost::urlsFromArguments(const std::vector<std::string>& arguments)
{
    std::vector<URL> urls;
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument.empty() || argument.starts_with('-')) continue;
        // A file that exists is a file, even when its name holds a colon.
        std::error_code error;
        // With an error code the call does not throw; a failed lookup counts as not existing, and
        // the argument is then tried as a URL.
        if (!std::filesystem::exists(argument, error)) {
            if (const URL url = URL::fromString(argument); url.isValid() && !url.scheme().empty()) {
                urls.push_back(url);
                continue;
            }
        }
        // Paths that name nothing end up here too; they are turned away later, by mayOpen, when
        // the URL is handed over.
        urls.push_back(URL::fileURL(argument));
    }
    return urls;
}

ApplicationHost::ApplicationHost(std::vector<std::string> arguments) : _impl(std::make_unique<Impl>(std::move(arguments)))
{
    QB_ASSERT_MAIN_THREAD();
    // Closing the window is a quit that goes through our steps, not Qt's own.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    _impl->states.addEventListener([this](ApplicationEvent event) {
        // Read afresh for each event, so a delegate set after construction is heard. Without one
        // the step ends here, but the mapper still posts its notifications.
        ApplicationDelegate* delegate = _impl->delegate;
        if (!delegate) return;
        switch (event) {
        case ApplicationEvent::willResignActive: delegate->applicationWillResignActive(); break;
        case ApplicationEvent::didEnterBackground: delegate->applicationDidEnterBackground(); break;
        case ApplicationEvent::willEnterForeground: delegate->applicationWillEnterForeground(); break;
        case ApplicationEvent::didBecomeActive: delegate->applicationDidBecomeActive(); break;
        case ApplicationEvent::willTerminate: delegate->applicationWillTerminate(); break;
        }
    });
    currentHost = this;
}

ApplicationHost::~ApplicationHost()
{
    if (currentHost == this) currentHost = nullptr;
}

ApplicationHost* ApplicationHost::current() noexcept
{
    return currentHost;
}

void ApplicationHost::setDelegate(ApplicationDelegate* delegate) noexcept
{
    _impl->delegate = delegate;
}

ApplicationDelegate* ApplicationHost::delegate() const noexcept
{
    return _impl->delegate;
}

ApplicationStateMapper& ApplicationHost::states() noexcept
{
    return _impl->states;
}

const std::vector<std::string>& ApplicationHost::arguments() const noexcept
{
    return _impl->arguments;
}

bool ApplicationHost::launch(const ValueDictionary& options)
{
    if (!_impl->delegate) return false;
    _impl->launched = true;
    const bool result = _impl->delegate->applicationDidFinishLaunchingWithOptions(options);
    // Made after the delegate's launch has returned, so this monitor cannot report to a delegate
    // that is still setting itself up.
    _impl->memoryPressure = std::make_unique<MemoryPressureMonitor>([this] { receiveMemoryWarning(); });
    return result;
}

void ApplicationHost::receiveMemoryWarning()
{
    QB_ASSERT_MAIN_THREAD();
    if (_impl->delegate) _impl->delegate->applicationDidReceiveMemoryWarning();
    NotificationCenter::defaultCenter().post(kApplicationDidReceiveMemoryWarningNotification);
}

// The handlers go in before show(), since a first-show handler installed afterwards could miss the
// event it waits for. A second call replaces the earlier window host.
void ApplicationHost::showMainWindow(Ref<Window> window, const std::string& title, std::function<void()> firstShown)
{
    _impl->mainWindow = std::make_unique<WindowHost>(std::move(window), &_impl->states);
    _impl->mainWindow->setTitle(title);
    // This stops the loop and leaves the window host alone, so the host is not destroyed from
    // inside its own callback; run does that later.
    _impl->mainWindow->setCloseHandler([this] { quit(); });
    if (firstShown) _impl->mainWindow->setFirstShowHandler(std::move(firstShown));
    _impl->mainWindow->setDropHandler([this](const std::vector<URL>& urls, Point location) {
        // Files are checked one by one, so a refused file does not hold back the others dropped
        // with it.
        for (const URL& url : urls)
            if (mayOpen(url) && _impl->delegate) _impl->delegate->applicationOpenDroppedURL(url, location);
    });
    _impl->mainWindow->show();
}

WindowHost* ApplicationHost::mainWindowHost() const noexcept
{
    return _impl->mainWindow.get();
}

void ApplicationHost::raise()
{
    if (!_impl->mainWindow) return;
    _impl->mainWindow->show();
    _impl->mainWindow->requestActivate();
}

// The mapper terminates while the window still exists, so the delegate and observers can reach it
// during the quit steps. The mapper then ignores whatever the window reports while being
// destroyed. Afterwards mainWindowHost answers null and raise does nothing.
int ApplicationHost::run()
{
    RunLoop::main().run();
    _impl->states.terminate();
    _impl->mainWindow.reset();
    return 0;
}

void ApplicationHost::quit()
{
    RunLoop::main().stop();
}

bool ApplicationHost::openURL(const URL& url, const std::string& sourceApplication)
{
    return mayOpen(url) && _impl->delegate && _impl->delegate->applicationOpenURL(url, sourceApplication, Value());
}

void ApplicationHost::openCommandLineURLs(const std::vector<URL>& urls)
{
    std::vector<URL> openable;
    for (const URL& url : urls)
        if (mayOpen(url)) openable.push_back(url);
    // The delegate is not called when the check leaves no file over.
    if (_impl->delegate && !openable.empty()) _impl->delegate->applicationOpenCommandLineURLs(openable);
}

bool ApplicationHost::performShortcutItem(const std::string& type)
{
    return _impl->delegate && _impl->delegate->applicationPerformActionForShortcutItem(type);
}

}  // namespace platform
