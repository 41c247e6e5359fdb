#pragma once
#include <QDBusConnection>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qbtest {

/// A desktop service of the test's own on a private bus: owns a well-known name, answers every
/// method call at its object path through a handler (none: an error reply) and notes the calls.
/// Answers as the main loop turns (Qt's events). Test thread.
class FakeBusService {
public:
    using Handler = std::function<std::optional<QVariantList>(const QString& member, const QVariantList& arguments)>;

    FakeBusService(const std::string& busAddress, const QString& serviceName, const QString& path, Handler handler);
    ~FakeBusService();
    FakeBusService(const FakeBusService&) = delete;
    FakeBusService& operator=(const FakeBusService&) = delete;

    bool registered() const noexcept { return _registered; }
    /// The members called so far, with their arguments, in order.
    const std::vector<std::pair<QString, QVariantList>>& calls() const noexcept;
    /// Sends a signal from the service's object.
    void emitSignal(const QString& interface, const QString& name, const QVariantList& arguments);
    /// Sends a signal from another object of the service (a request object it handed out).
    void emitSignalFrom(const QString& path, const QString& interface, const QString& name, const QVariantList& arguments);

private:
    struct Object;
    QString _connectionName;
    QString _serviceName;
    QString _path;
    bool _registered = false;
    std::unique_ptr<Object> _object;
};

}  // namespace qbtest
