/*
 * Decides by a URL's scheme whether it may be opened, then hands it to the installed launcher or,
 * without one, to Qt's desktop services. The check against the caller's link kind comes before the
 * launcher is chosen, so a replacement launcher gets only URLs that passed. The launcher is
 * process-wide state behind a mutex.
 */
#include "Platform/Net/URLOpener.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Net/SchemeHandlers.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QString>
#include <QUrl>

#include <mutex>
#include <string>
#include <utility>

namespace platform {
namespace {

std::string loweredScheme(const URL& url)
{
    std::string scheme = url.scheme();
    for (char& c : scheme)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return scheme;
}

bool openOnDesktop(const URL& url)
{
    // The desktop's services come with the GUI application; without one there is nobody to
    // hand the URL to.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        log("Warning: cannot open a \"%@\" URL: the desktop's services are not running", loweredScheme(url));
        return false;
    }
    // Strict mode turns down malformed text that Qt's tolerant mode would repair, so no altered
    // URL is opened.
    const QUrl qurl(QString::fromStdString(url.absoluteString()), QUrl::StrictMode);
    return qurl.isValid() && QDesktopServices::openUrl(qurl);
}

std::mutex& launcherLock()
{
    static std::mutex lock;
    return lock;
}

URLOpener::Launcher& installedLauncher()
{
    static URLOpener::Launcher launcher;
    return launcher;
}

}  // namespace

bool URLOpener::canOpen(const URL& url)
{
    if (!url.isValid()) return false;
    const std::string scheme = loweredScheme(url);
    if (scheme == "http" || scheme == "https" || scheme == "mailto") return true;
    // A file URL could name a program or a desktop entry; opening local files is not this job.
    if (scheme.empty() || scheme == "file") return false;
    return SchemeHandlers::fromEnvironment().handlerFor(scheme).has_value();
}

bool URLOpener::open(const URL& url, LinkKind kind)
{
    const std::string scheme = loweredScheme(url);
    const bool web = scheme == "http" || scheme == "https";
    // Starts as refused, so a kind value that matches no case below opens nothing.
    bool allowed = false;
    const char* wanted = "";
    switch (kind) {
    case LinkKind::web: allowed = web, wanted = "web link"; break;
    case LinkKind::mail: allowed = scheme == "mailto", wanted = "mail address"; break;
    case LinkKind::otherProgram:
        // canOpen says yes to http, https and mailto, so these are ruled out here first; "file" it
        // refuses itself.
        allowed = !web && scheme != "mailto" && canOpen(url), wanted = "link into another program";
        break;
    }
    if (!url.isValid() || !allowed) {
        log("Warning: not opening a \"%@\" URL: not a %@", scheme, wanted);
        return false;
    }
    Launcher launcher;
    {
        // Only the copy is made under the lock. The launcher runs after its release and may
        // therefore call setLauncher itself.
        const std::lock_guard guard(launcherLock());
        launcher = installedLauncher();
    }
    const bool opened = launcher ? launcher(url) : openOnDesktop(url);
    if (!opened) log("Warning: the desktop did not open the \"%@\" URL", loweredScheme(url));
    return opened;
}

URLOpener::Launcher URLOpener::setLauncher(Launcher launcher)
{
    const std::lock_guard guard(launcherLock());
    // Swapping in one locked step makes the returned launcher exactly the one replaced, so a test
    // can put it back afterwards.
    return std::exchange(installedLauncher(), std::move(launcher));
}

}  // namespace platform
