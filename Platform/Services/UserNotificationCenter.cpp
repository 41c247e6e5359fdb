/*
 * Talks to the desktop's notification server over the session bus without blocking. post sends the
 * request and learns the notification's number from the reply; that number goes into a set,
 * against which incoming action signals are checked before they reach the handler. Each call
 * fetches the bus through Impl::bus, which also keeps the signal subscription in place.
 */
#include "Platform/Services/UserNotificationCenter.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Services/detail/SessionBus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <set>

namespace platform {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

}  // namespace

namespace detail {

// Receives the server's signal; the slot needs Qt's meta-object.
class ActionListener final : public QObject {
    Q_OBJECT
public:
    std::function<void(quint32, const QString&)> onAction;

public slots:
    void actionInvoked(quint32 id, const QString& key)
    {
        if (onAction) onAction(id, key);
    }
};

}  // namespace detail

struct UserNotificationCenter::Impl {
    detail::ActionListener listener;
    ActionHandler handler;
    std::set<quint32> shown;      // ours: actions of other programs' notifications are not ours
    QString connectedTo;          // the bus whose signal is heard

    // Subscribes to the action signal when the connection's name differs from the last one
    // subscribed, so repeated calls do not deliver an action twice, and a changed bus address gets
    // its own subscription.
    QDBusConnection bus()
    {
        QDBusConnection connection = detail::sessionBus();
        if (connection.isConnected() && connection.name() != connectedTo) {
            connection.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), &listener,
                               SLOT(actionInvoked(quint32, QString)));
            connectedTo = connection.name();
        }
        return connection;
    }
};

UserNotificationCenter& UserNotificationCenter::shared()
{
    // Allocated once and never deleted, so it is not torn down among other statics at exit.
    static auto* center = new UserNotificationCenter();
    return *center;
}

UserNotificationCenter::UserNotificationCenter() : _impl(std::make_unique<Impl>())
{
    _impl->listener.onAction = [impl = _impl.get()](quint32 id, const QString& key) {
        // The signal reaches every listener on the bus, so numbers that are not in the set are
        // dropped.
        if (!impl->shown.contains(id) || !impl->handler) return;
        impl->handler(key.toStdString(), id);
    };
}

UserNotificationCenter::~UserNotificationCenter() = default;

void UserNotificationCenter::post(const std::string& title, const std::string& body, const std::vector<Action>& actions,
                                  std::function<void(std::uint32_t)> shown)
{
    QStringList actionList;
    // Identifiers and titles alternate in one flat list: two actions make four strings.
    for (const Action& action : actions)
        actionList << QString::fromStdString(action.identifier) << QString::fromStdString(action.title);
    QDBusMessage notify = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The 0 asks for a new notification rather than replacing one, and -1 leaves the display time
    // to the server.
    notify << QStringLiteral("quib") << quint32(0) << QStringLiteral("quib") << QString::fromStdString(title)
           << QString::fromStdString(body) << actionList << QVariantMap() << qint32(-1);
    const QDBusConnection connection = _impl->bus();
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(notify, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [impl = _impl.get(), watcher, shown = std::move(shown)] {
        const QDBusMessage reply = watcher->reply();
        // Stays 0 on an error, a timeout or an empty reply; the caller then hears 0 and nothing is
        // remembered.
        quint32 id = 0;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            id = reply.arguments().constFirst().toUInt();
        else
            log("Notification not shown: %@", reply.errorMessage().toStdString());
        // Must come before the callback: if that closes the notification at once, the number is
        // there to be erased.
        if (id != 0) impl->shown.insert(id);
        if (shown) shown(id);
        // The watcher is still emitting its signal here, so its deletion waits for the event loop.
        watcher->deleteLater();
    });
}

void UserNotificationCenter::close(std::uint32_t notification)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    message << quint32(notification);
    _impl->bus().asyncCall(message, 5000);
    // Forgotten without waiting for the server, so a late action from this notification is
    // ignored.
    _impl->shown.erase(notification);
}

void UserNotificationCenter::setActionHandler(ActionHandler handler)
{
    _impl->handler = std::move(handler);
    _impl->bus();   // listen from now on
}

}  // namespace platform

#include "UserNotificationCenter.moc"
