#pragma once
#include <QDBusMessage>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <string>

namespace qbtest {

/// The desktop's media-player controls as a user's desktop drives them: a client of quib's
/// media-player interface on the message bus at `address` (a test's PrivateSessionBus). Needs
/// the Qt application object. Test thread.
class MediaPlayerClient {
public:
    static inline const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

    explicit MediaPlayerClient(std::string address);
    ~MediaPlayerClient();
    MediaPlayerClient(const MediaPlayerClient&) = delete;
    MediaPlayerClient& operator=(const MediaPlayerClient&) = delete;

    /// Calls `member` of `interface` on the program and waits for its answer.
    QDBusMessage call(const QString& interface, const QString& member, const QVariantList& arguments = {});
    /// A property of the player interface; invalid when the program does not answer.
    QVariant player(const QString& name);
    /// The player's "Metadata".
    QVariantMap metadata();
    /// Asks again every 50 ms until `done` holds (true) or `bound` has passed (false).
    static bool eventually(const std::function<bool()>& done, std::chrono::seconds bound);

private:
    std::string _address;
};

}  // namespace qbtest
