/*
 * Drives the player over D-Bus with blocking calls on one named connection, and unpacks the
 * property values that come back.
 */
#include "Support/MediaPlayerClient.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusVariant>

#include <thread>

namespace qbtest {
namespace {

const QString kConnectionName = QStringLiteral("media player test client");

}  // namespace

MediaPlayerClient::MediaPlayerClient(std::string address) : _address(std::move(address)) {}

MediaPlayerClient::~MediaPlayerClient() { QDBusConnection::disconnectFromBus(kConnectionName); }

QDBusMessage MediaPlayerClient::call(const QString& interface, const QString& member, const QVariantList& arguments)
{
    // The first call opens the connection; later ones get the same one back by its name, until the
    // destructor disconnects it.
    QDBusConnection client = QDBusConnection::connectToBus(QString::fromStdString(_address), kConnectionName);
    QDBusMessage message =
        QDBusMessage::createMethodCall("org.mpris.MediaPlayer2.quib", "/org/mpris/MediaPlayer2", interface, member);
    message.setArguments(arguments);
    return client.call(message, QDBus::Block, 10000);   // the program answers from its own process
}

QVariant MediaPlayerClient::player(const QString& name)
{
    const QDBusMessage reply = call("org.freedesktop.DBus.Properties", "Get", {kPlayer, name});
    // Get wraps the value in a D-Bus variant, which is taken off here. A reply without arguments
    // gives an invalid QVariant.
    return reply.arguments().isEmpty() ? QVariant() : qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
}

QVariantMap MediaPlayerClient::metadata()
{
    QVariantMap map;
    const QVariant value = player("Metadata");
    // A D-Bus dictionary arrives still packed as a QDBusArgument and has to be streamed into the
    // map; any other value leaves the map empty.
    if (value.canConvert<QDBusArgument>()) qvariant_cast<QDBusArgument>(value) >> map;
    return map;
}

bool MediaPlayerClient::eventually(const std::function<bool()>& done, std::chrono::seconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // Sleeps between tries without turning an event loop, so the condition has to ask for fresh
    // state itself.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace qbtest
