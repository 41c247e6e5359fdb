/*
 * Keeps the screen awake by asking one service after another over D-Bus, without blocking.
 * setIdleTimerDisabled records the wish and starts acquire(), which asks the screen saver; if that
 * fails, acquireFromLogind() asks logind, and if that fails too, the process itself is noted as
 * holder. Each way ends in held(), which compares the result with the latest wish and releases at
 * once if it has changed. The state lives in a shared Impl, so replies that arrive after the
 * inhibitor is gone find nothing to act on.
 */
#include "Platform/Services/DisplaySleepInhibitor.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Services/detail/SessionBus.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

#include <unistd.h>

namespace platform {
namespace {

// A service that stays silent this long, five seconds, yields an error reply, which moves the
// request on to the next holder.
constexpr int kCallTimeoutMs = 5000;
const char* const kWho = "quib";
const char* const kWhy = "Playing a DJ set";

// Calls `message` without waiting; `done` gets the reply (or the error) on the main thread.
// The watcher belongs to the application, so one still waiting when the program ends goes with it.
void callAsync(const QDBusConnection& bus, const QDBusMessage& message, std::function<void(const QDBusMessage&)> done)
{
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, kCallTimeoutMs), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, done = std::move(done)] {
        done(watcher->reply());
        watcher->deleteLater();
    });
}

}  // namespace

struct DisplaySleepInhibitor::Impl : std::enable_shared_from_this<Impl> {
    bool disabled = false;
    // True from acquire() until held(), across both services, so at most one request is under way.
    bool pending = false;
    Holder holder = Holder::nothing;
    // The number the screen saver gave for the inhibition; UnInhibit has to hand the same one
    // back.
    quint32 cookie = 0;
    int logindDescriptor = -1;
    bool toldInProcess = false;

    void acquire()
    {
        pending = true;
        QDBusMessage inhibit = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Inhibit"));
        inhibit << QString::fromUtf8(kWho) << QString::fromUtf8(kWhy);
        // Captured weakly, so a reply on its way does not keep the state alive once its owner has
        // let go.
        callAsync(detail::sessionBus(), inhibit, [weak = weak_from_this()](const QDBusMessage& reply) {
            const auto self = weak.lock();
            if (!self) return;
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                self->cookie = reply.arguments().constFirst().toUInt();
                self->held(Holder::screenSaver);
            } else {
                self->acquireFromLogind();
            }
        });
    }

    void acquireFromLogind()
    {
        QDBusMessage inhibit = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
        inhibit << QStringLiteral("idle") << QString::fromUtf8(kWho) << QString::fromUtf8(kWhy) << QStringLiteral("block");
        callAsync(detail::systemBus(), inhibit, [weak = weak_from_this()](const QDBusMessage& reply) {
            const auto self = weak.lock();
            if (!self) return;
            const QDBusUnixFileDescriptor descriptor =
                reply.arguments().isEmpty() ? QDBusUnixFileDescriptor() : qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
            if (reply.type() == QDBusMessage::ReplyMessage && descriptor.isValid()) {
                // The Qt object closes its own descriptor when it is destroyed, which would end
                // the inhibition as this handler returns; the duplicate keeps it going.
                self->logindDescriptor = ::dup(descriptor.fileDescriptor());
                self->held(Holder::logind);
                return;
            }
            if (!std::exchange(self->toldInProcess, true))
                log("Display sleep: neither the screen saver nor logind takes an inhibitor; the screen may still sleep");
            // Nothing is held on the bus in this case, but the request still has to end here, or
            // pending would stay set and block later changes.
            self->held(Holder::thisProcess);
        });
    }

    void held(Holder by)
    {
        pending = false;
        holder = by;
        // On then off during the wait leaves disabled false, so the fresh inhibition is given back
        // here. On, off and on again leaves it true, and the one request serves the last wish.
        if (!disabled) release();   // released while the request was on its way
    }

    void release()
    {
        switch (holder) {
        case Holder::screenSaver: {
            QDBusMessage uninhibit = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("UnInhibit"));
            uninhibit << cookie;
            // The reply is ignored: the holder is cleared below without waiting for it.
            callAsync(detail::sessionBus(), uninhibit, [](const QDBusMessage&) {});
            break;
        }
        case Holder::logind:
            ::close(logindDescriptor);   // the inhibitor lasts as long as its descriptor
            logindDescriptor = -1;
            break;
        case Holder::thisProcess:
        case Holder::nothing: break;
        }
        holder = Holder::nothing;
    }
};

DisplaySleepInhibitor& DisplaySleepInhibitor::shared()
{
    static auto* inhibitor = new DisplaySleepInhibitor();   // for the process: no release at exit
    return *inhibitor;
}

// The Impl has to be owned by a shared_ptr before acquire() runs, as weak_from_this() would
// otherwise give an empty pointer and the replies would be dropped.
DisplaySleepInhibitor::DisplaySleepInhibitor() : _impl(std::make_shared<Impl>()) {}

DisplaySleepInhibitor::~DisplaySleepInhibitor()
{
    if (_impl->holder == Holder::logind) ::close(_impl->logindDescriptor);
}

bool DisplaySleepInhibitor::isIdleTimerDisabled() const noexcept
{
    return _impl->disabled;
}

void DisplaySleepInhibitor::setIdleTimerDisabled(bool disabled)
{
    // There is room for one cookie and one descriptor, so a second acquire() while one is held
    // would overwrite what release() needs.
    if (disabled == _impl->disabled) return;
    _impl->disabled = disabled;
    if (_impl->pending) return;   // the reply sees the new wish
    if (disabled) _impl->acquire();
    else _impl->release();
}

DisplaySleepInhibitor::Holder DisplaySleepInhibitor::holder() const noexcept
{
    return _impl->holder;
}

}  // namespace platform
