/*
 * Lets one instance of a program own its name on the session bus and later ones pass their
 * requests to it. claim() registers the object and the name; incoming calls then go through
 * handleMessage, which checks interface and caller, and answer, which runs the handlers. handOver
 * is the calling side and needs no service object of its own. Both sides derive the object path
 * from the application identifier in the same way, so they meet without further agreement.
 */
#include "Platform/UI/ApplicationBusService.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Services/detail/SessionBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>

namespace platform {
namespace {

const QString kInterfaceName = QStringLiteral("org.freedesktop.Application");
const QString kIntrospectable = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");

// What introspection reports to callers. The argument types here have to agree with the signatures
// that answer() compares and the arguments handOver() sends.
const char* const kIntrospection = R"(<interface name="org.freedesktop.Application">
  <method name="Activate"><arg type="a{sv}" name="platform_data" direction="in"/></method>
  <method name="Open"><arg type="as" name="uris" direction="in"/><arg type="a{sv}" name="platform_data" direction="in"/></method>
  <method name="ActivateAction"><arg type="s" name="action_name" direction="in"/><arg type="av" name="parameter" direction="in"/><arg type="a{sv}" name="platform_data" direction="in"/></method>
 </interface>)";

}  // namespace

struct ApplicationBusService::Impl final : QDBusVirtualObject {
    std::string applicationId;
    Handlers handlers;
    uid_t user;
    // Empty until claim() has succeeded; the destructor takes that to mean there is nothing to
    // unregister.
    QString connectionName;

    Impl(std::string id, Handlers given, uid_t owner) : applicationId(std::move(id)), handlers(std::move(given)), user(owner) {}

    QString introspect(const QString&) const override { return QString::fromUtf8(kIntrospection); }

    // The bus daemon knows who is on the other end; a caller it cannot name is nobody's.
    bool callerIsOurUser(const QDBusMessage& message, const QDBusConnection& connection) const
    {
        const QDBusReply<uint> uid = connection.interface()->serviceUid(message.service());
        return uid.isValid() && uid.value() == user;
    }

    // Runs the handler for one call and builds the reply. Member and signature are matched
    // together, so the arguments indexed below are known to exist with the expected types; a known
    // member with another signature ends as an unknown method.
    QDBusMessage answer(const QDBusMessage& message, const QDBusConnection& connection)
    {
        const QString& member = message.member();
        const QString signature = message.signature();
        const QVariantList arguments = message.arguments();
        if (member == QLatin1String("Activate") && signature == QLatin1String("a{sv}")) {
            if (handlers.activate) handlers.activate();
        } else if (member == QLatin1String("Open") && signature == QLatin1String("asa{sv}")) {
            // The handler runs once for each URI, in the order given; an empty list still gets a
            // normal reply.
            for (const QString& uri : arguments[0].toStringList())
                if (handlers.open) handlers.open(URL::fromString(uri.toStdString()));
        } else if (member == QLatin1String("ActivateAction") && signature == QLatin1String("sava{sv}")) {
            const std::string action = arguments[0].toString().toStdString();
            // A missing handler counts as an unknown action, whereas Activate and Open without a
            // handler still succeed.
            if (!handlers.activateAction || !handlers.activateAction(action))
                return message.createErrorReply(kInvalidArgs, QStringLiteral("no action ") + arguments[0].toString());
        } else {
            return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member);
        }
        return message.createReply();
    }

    // Answers method calls and leaves other messages to Qt by returning false. Introspection is
    // answered before the caller check, so any user's process may read the interface but not use
    // it.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage) return false;
        QDBusMessage reply;
        if (message.interface() == kIntrospectable && message.member() == QLatin1String("Introspect")) {
            // introspect() gives only the interface element, so the enclosing node is added here.
            reply = message.createReply(QStringLiteral("<node>") + introspect(message.path()) + QStringLiteral("</node>"));
        } else if (!message.interface().isEmpty() && message.interface() != kInterfaceName) {
            // D-Bus lets a method call leave out its interface; such a call is let through and
            // judged by its member.
            reply = message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"), message.interface());
        } else if (!callerIsOurUser(message, connection)) {
            log("Refused a request from another user's process on the session bus");
            reply = message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                             QStringLiteral("only the user's own processes may ask"));
        } else {
            reply = answer(message, connection);
        }
        // Sent only after the handler has returned, so the caller waits for as long as the handler
        // takes.
        connection.send(reply);
        return true;
    }
};

// Object path elements allow letters, digits and underscores only, hence the second replacement:
// "org.my-app.Demo" gives "/org/my_app/Demo".
std::string ApplicationBusService::objectPathFor(const std::string& applicationId)
{
    std::string path = "/" + applicationId;
    std::replace(path.begin(), path.end(), '.', '/');
    std::replace(path.begin(), path.end(), '-', '_');
    return path;
}

bool ApplicationBusService::handOver(const std::string& applicationId, const Request& request, std::chrono::milliseconds bound)
{
    QDBusConnection bus = detail::sessionBus();
    if (!bus.isConnected()) {
        log("Cannot hand over to the running quib: no session bus");
        return false;
    }
    const QString service = QString::fromStdString(applicationId);
    const QString path = QString::fromStdString(objectPathFor(applicationId));
    const QVariantMap platformData;
    QDBusMessage call;
    // URLs win over an action: a request with both is sent as Open and its action is not passed
    // on.
    if (!request.urls.empty()) {
        QStringList uris;
        for (const URL& url : request.urls) uris << QString::fromStdString(url.absoluteString());
        call = QDBusMessage::createMethodCall(service, path, kInterfaceName, QStringLiteral("Open"));
        // Qt marshals a string list as "as" and an empty variant map as "a{sv}", which makes the
        // "asa{sv}" that answer() expects.
        call << uris << platformData;
    } else if (!request.action.empty()) {
        call = QDBusMessage::createMethodCall(service, path, kInterfaceName, QStringLiteral("ActivateAction"));
        call << QString::fromStdString(request.action) << QVariantList() << platformData;
    } else {
        call = QDBusMessage::createMethodCall(service, path, kInterfaceName, QStringLiteral("Activate"));
        call << platformData;
    }
    // Blocks the calling thread for up to `bound`. Running out of time also comes back as an error
    // message, so false does not prove that the first instance ignored the request.
    const QDBusMessage reply = bus.call(call, QDBus::Block, static_cast<int>(bound.count()));
    if (reply.type() == QDBusMessage::ErrorMessage) {
        log("The running quib did not take the request: %@", reply.errorMessage().toStdString());
        return false;
    }
    return true;
}

ApplicationBusService::ApplicationBusService(std::string applicationId, Handlers handlers, uid_t user)
    : _impl(std::make_unique<Impl>(std::move(applicationId), std::move(handlers), user))
{
}

// The bus holds a bare pointer to the Impl, so the object is unregistered here, before the member
// is destroyed.
ApplicationBusService::~ApplicationBusService()
{
    if (_impl->connectionName.isEmpty()) return;
    QDBusConnection bus(_impl->connectionName);
    bus.unregisterObject(QString::fromStdString(objectPathFor(_impl->applicationId)));
    bus.unregisterService(QString::fromStdString(_impl->applicationId));
}

ApplicationBusService::Claim ApplicationBusService::claim()
{
    QDBusConnection bus = detail::sessionBus();
    if (!bus.isConnected()) {
        log("Running alone: no session bus, so later instances cannot hand their files over");
        return Claim::noBus;
    }
    const QString path = QString::fromStdString(objectPathFor(_impl->applicationId));
    // The object goes up before the name, so whoever sees the name owned also finds the object
    // behind it.
    if (!bus.registerVirtualObject(path, _impl.get())) return Claim::noBus;
    if (!bus.registerService(QString::fromStdString(_impl->applicationId))) {
        // Without the name this instance must not stay reachable as a service, so the object is
        // taken down again.
        bus.unregisterObject(path);
        return Claim::taken;
    }
    _impl->connectionName = bus.name();
    return Claim::owner;
}

}  // namespace platform
