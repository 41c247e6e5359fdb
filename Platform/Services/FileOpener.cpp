/*
 * Opens a regular file in another program by trying openers in turn. openWith checks the path,
 * then calls the installed launcher if there is one; otherwise it asks the desktop portal over the
 * session bus and, when that fails, starts xdg-open. Every opener answers with a bool, and a final
 * false becomes a log line.
 */
#include "Platform/Services/FileOpener.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Services/detail/SessionBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr auto kPortalService = "org.freedesktop.portal.Desktop";

/// The portal's file opener with its program chooser; false when no portal answers.
bool openThroughPortal(const std::string& path)
{
    QDBusConnection bus = detail::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kPortalService).value()) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, "/org/freedesktop/portal/desktop",
                                                       "org.freedesktop.portal.OpenURI", "OpenFile");
    QVariantMap options;
    options.insert("ask", true);
    call << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(fd)) << options;
    ::close(fd);   // the message holds its own duplicate
    // A reply means the portal took the request, not that the user has picked a program. An error,
    // or no answer within 5000 ms, gives false, so xdg-open gets its turn.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool openThroughXdgOpen(const std::string& path)
{
    const QString program = QStandardPaths::findExecutable("xdg-open");
    if (program.isEmpty()) return false;
    // True says only that the process started; its exit code is not seen here.
    return QProcess::startDetached(program, {QString::fromStdString(path)});
}

bool openOnDesktop(const std::string& path)
{
    return openThroughPortal(path) || openThroughXdgOpen(path);
}

FileOpener::Launcher& installedLauncher()
{
    static FileOpener::Launcher launcher;
    return launcher;
}

}  // namespace

bool FileOpener::openWith(const std::string& path)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file passes, while a folder or a
    // dangling link is turned away.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        log("Warning: cannot open a file that is not there");
        return false;
    }
    const Launcher& launcher = installedLauncher();
    const bool opened = launcher ? launcher(path) : openOnDesktop(path);
    if (!opened) log("Warning: no program on the desktop took the file");
    return opened;
}

FileOpener::Launcher FileOpener::setLauncher(Launcher launcher)
{
    Launcher previous = std::move(installedLauncher());
    installedLauncher() = std::move(launcher);
    return previous;
}

}  // namespace platform
