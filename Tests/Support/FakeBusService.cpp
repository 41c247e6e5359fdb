/*
 * Puts a service on a private D-Bus bus over a connection named after the service, and answers
 * calls there through a virtual object. A method call is noted, then passed to the handler, whose
 * answer becomes the reply or, if there is none, an error. Signals leave over the same connection,
 * found again by its name.
 */
#include "Support/FakeBusService.h"

#include <QDBusMessage>
#include <QDBusVirtualObject>

namespace qbtest {

struct FakeBusService::Object final : QDBusVirtualObject {
    Handler handler;
    std::vector<std::pair<QString, QVariantList>> calls;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage) return false;
        // Noted before the handler runs, so a call the test refuses is in the list too.
        calls.emplace_back(message.member(), message.arguments());
        const std::optional<QVariantList> answer = handler(message.member(), message.arguments());
        connection.send(answer ? message.createReply(*answer)
                               : message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                                          QStringLiteral("refused by the test")));
        return true;
    }
};

FakeBusService::FakeBusService(const std::string& busAddress, const QString& serviceName, const QString& path, Handler handler)
    : _connectionName(QStringLiteral("fake ") + serviceName), _serviceName(serviceName), _path(path),
      _object(std::make_unique<Object>())
{
    _object->handler = std::move(handler);
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(busAddress), _connectionName);
    // The object goes up before the name, so a client that sees the name appear finds the path
    // answering. The first step that fails skips the rest and leaves the service unregistered.
    _registered = bus.isConnected() && bus.registerVirtualObject(path, _object.get()) && bus.registerService(serviceName);
}

FakeBusService::~FakeBusService()
{
    // This constructor opens nothing: it refers to the connection already made under that name.
    QDBusConnection bus(_connectionName);
    bus.unregisterService(_serviceName);
    bus.unregisterObject(_path);
    QDBusConnection::disconnectFromBus(_connectionName);
}

const std::vector<std::pair<QString, QVariantList>>& FakeBusService::calls() const noexcept
{
    return _object->calls;
}

void FakeBusService::emitSignal(const QString& interface, const QString& name, const QVariantList& arguments)
{
    emitSignalFrom(_path, interface, name, arguments);
}

void FakeBusService::emitSignalFrom(const QString& path, const QString& interface, const QString& name, const QVariantList& arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
    signal.setArguments(arguments);
    QDBusConnection(_connectionName).send(signal);
}

}  // namespace qbtest
