/*
 * Opens one file through the desktop portal over D-Bus, without blocking for the user's choice.
 * chooseFile builds a PendingChooserRequest, subscribes it to the portal's Response signal, puts
 * it in the list of open requests and sends the OpenFile call. The signal ends in respond(), which
 * checks the pick with acceptedPath, while a failed call goes straight to finish(). Both ways meet
 * in finish(), which runs the completion once and queues the request's removal from the list.
 */
#include "Platform/Services/DesktopFileChooser.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Services/detail/SessionBus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <mutex>

namespace platform::detail {

/// One name pattern of a portal filter: type 0 is a glob.
struct PortalFilterPattern {
    quint32 type = 0;
    QString pattern;
};
/// A named portal filter, "(sa(us))" on the bus.
struct PortalFilter {
    QString name;
    QList<PortalFilterPattern> patterns;
};

// Writes the fields in the order of the bus signature "(us)", an unsigned 32-bit number and then a
// string. The reading operator has to take them in the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalFilterPattern& pattern)
{
    argument.beginStructure();
    argument << pattern.type << pattern.pattern;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalFilterPattern& pattern)
{
    argument.beginStructure();
    argument >> pattern.type >> pattern.pattern;
    argument.endStructure();
    return argument;
}

// The pattern list is streamed by Qt element by element through the operator for
// PortalFilterPattern, which gives the "a(us)" inside the filter's signature.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalFilter& filter)
{
    argument.beginStructure();
    argument << filter.name << filter.patterns;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalFilter& filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.patterns;
    argument.endStructure();
    return argument;
}

}  // namespace platform::detail

// Lets QVariant carry the two types. The macro has to stand outside any namespace, and sending
// them over the bus also needs the registration in registerChooserFilterTypes.
Q_DECLARE_METATYPE(platform::detail::PortalFilterPattern)
Q_DECLARE_METATYPE(platform::detail::PortalFilter)

namespace platform {
namespace detail {

// Hears the portal's answer to one request; the slot needs Qt's meta-object.
class FileChooserRequest final : public QObject {
    Q_OBJECT
public:
    std::function<void(quint32, const QVariantMap&)> onResponse;

public slots:
    // listenOn and stopListening name this signature as text in SLOT(), which is matched at run
    // time: a changed parameter list still compiles there but no longer connects.
    void response(quint32 code, const QVariantMap& results)
    {
        if (onResponse) onResponse(code, results);
    }
};

}  // namespace detail

namespace {

const QString kChooserPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kChooserPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kFileChooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString kChooserRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Qt can marshal a custom type inside a variant only once its streaming operators are registered,
// and a list counts as a type of its own. This has to run before the call with the filters is
// sent.
void registerChooserFilterTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<detail::PortalFilterPattern>();
        qDBusRegisterMetaType<QList<detail::PortalFilterPattern>>();
        qDBusRegisterMetaType<detail::PortalFilter>();
        qDBusRegisterMetaType<QList<detail::PortalFilter>>();
    });
}

std::string chooserLowered(std::string text)
{
    // The character goes in as unsigned char because std::tolower is undefined for negative
    // values, which bytes of UTF-8 text would give where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string chooserRaised(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

/// "Audio Files" over every extension in both cases.
detail::PortalFilter chooserFilterOf(const std::vector<std::string>& extensions)
{
    // Extensions are expected without their dot: "wav" gives the patterns "*.wav" and "*.WAV". An
    // empty list gives a filter without patterns.
    detail::PortalFilter filter{QStringLiteral("Audio Files"), {}};
    for (const std::string& extension : extensions)
        for (const std::string& spelled : {chooserLowered(extension), chooserRaised(extension)})
            filter.patterns.push_back({0, QString::fromStdString("*." + spelled)});
    return filter;
}

/// The path the portal will answer on: the request path made of the caller's bus name and the
/// token (":1.42" gives "1_42").
QString chooserRequestPathFor(const QDBusConnection& bus, const QString& token)
{
    QString sender = bus.baseService();
    if (sender.startsWith(':')) sender.remove(0, 1);
    // Object paths allow no dots. With sender ":1.42" and token "quib_open_812_3" the result is
    // "/org/freedesktop/portal/desktop/request/1_42/quib_open_812_3".
    sender.replace('.', '_');
    return kChooserPortalPath + QStringLiteral("/request/") + sender + '/' + token;
}

/// One open request: kept among the open ones until its answer (or its failed call) ends it.
struct PendingChooserRequest {
    detail::FileChooserRequest listener;
    QString path;
    // The connection's name, from which listenOn and stopListening get the same shared connection
    // again.
    QString connection;
    std::vector<std::string> extensions;
    DesktopFileChooser::Completion completion;
    // Set by the first finish() and not cleared again; it makes later calls to finish() do
    // nothing.
    bool answered = false;

    void listenOn(const QString& requestPath)
    {
        QDBusConnection bus(connection);
        // A request listens on one path at a time, so moving to the path the portal returned first
        // drops the subscription to the predicted one.
        if (!path.isEmpty()) stopListening();
        path = requestPath;
        bus.connect(kChooserPortalService, path, kChooserRequestInterface, QStringLiteral("Response"), &listener, SLOT(response(quint32, QVariantMap)));
    }
    void stopListening()
    {
        QDBusConnection(connection).disconnect(kChooserPortalService, path, kChooserRequestInterface, QStringLiteral("Response"), &listener,
                                               SLOT(response(quint32, QVariantMap)));
    }
    void respond(quint32 code, const QVariantMap& results)
    {
        const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
        std::optional<std::string> picked;
        // Code 0 means the user confirmed the dialog. Any other code, or an answer without a file,
        // finishes with none and without a log line; only a pick that acceptedPath refuses is
        // logged.
        if (code == 0 && !uris.isEmpty()) {
            picked = DesktopFileChooser::acceptedPath(uris.front().toStdString(), extensions);
            if (!picked) log("The file dialog picked '%@', which is no audio file here", uris.front().toStdString());
        }
        finish(std::move(picked));
    }
    void finish(std::optional<std::string> picked);
};

/// The requests waiting for their answers. Main thread.
std::vector<std::shared_ptr<PendingChooserRequest>>& openChooserRequests()
{
    static std::vector<std::shared_ptr<PendingChooserRequest>> requests;
    return requests;
}

void PendingChooserRequest::finish(std::optional<std::string> picked)
{
    // The signal and a failed call can both lead here, and the completion must run only once.
    if (answered) return;
    answered = true;
    stopListening();
    // Let go of the request once the slot that called here has returned.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self = this] { std::erase_if(openChooserRequests(), [self](const std::shared_ptr<PendingChooserRequest>& open) { return open.get() == self; }); },
        Qt::QueuedConnection);
    // The removal is only queued, so the list still owns this request while the completion runs,
    // even if the completion opens another dialog.
    if (completion) completion(std::move(picked));
}

}  // namespace

std::optional<std::string> DesktopFileChooser::acceptedPath(const std::string& uri, const std::vector<std::string>& extensions)
{
    const QUrl url(QString::fromStdString(uri));
    if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
    // A file named with a host (another machine's, as the dialog never names one) is not taken.
    if (!url.host().isEmpty()) return std::nullopt;
    const std::string path = url.toLocalFile().toStdString();
    // Only a whole path from the root names one file here.
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) return std::nullopt;
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder: in "/music.d/track" the dot is at 6 and the
    // slash at 8, so the file has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
    // Both sides are lowered before comparing, so "/a/Set.WAV" matches an accepted "wav" or "Wav".
    // The path itself is returned with its spelling unchanged.
    const std::string extension = chooserLowered(path.substr(dot + 1));
    for (const std::string& accepted : extensions)
        if (chooserLowered(accepted) == extension) return path;
    return std::nullopt;
}

bool DesktopFileChooser::chooseFile(const std::string& title, const std::vector<std::string>& extensions, const std::string& parentWindow,
                                    Completion completion)
{
    QDBusConnection bus = detail::sessionBus();
    // Nothing has been subscribed or stored yet, so returning false leaves nothing to undo and the
    // completion uncalled.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kChooserPortalService).value()) return false;
    registerChooserFilterTypes();
    static std::atomic<unsigned> serial{0};
    // The process id and a running number keep requests apart, as in "quib_open_812_3". The token
    // becomes the last element of the request path, so it may hold only letters, digits and
    // underscores.
    const QString token = QStringLiteral("quib_open_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);

    auto request = std::make_shared<PendingChooserRequest>();
    request->connection = bus.name();
    request->extensions = extensions;
    request->completion = std::move(completion);
    // A plain pointer, because the listener is a member of the request: a shared pointer in its
    // callback would make the request own itself and never be freed.
    PendingChooserRequest* const open = request.get();
    request->listener.onResponse = [open](quint32 code, const QVariantMap& results) { open->respond(code, results); };
    // Listen before asking: the answer may come before the call's reply.
    request->listenOn(chooserRequestPathFor(bus, token));
    // The list is what keeps the request alive after this function returns; the reply handler
    // holds it only weakly.
    openChooserRequests().push_back(request);

    const detail::PortalFilter filter = chooserFilterOf(extensions);
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("modal"), true);
    options.insert(QStringLiteral("multiple"), false);
    options.insert(QStringLiteral("accept_label"), QStringLiteral("Open"));
    options.insert(QStringLiteral("filters"), QVariant::fromValue(QList<detail::PortalFilter>{filter}));
    options.insert(QStringLiteral("current_filter"), QVariant::fromValue(filter));
    QDBusMessage call = QDBusMessage::createMethodCall(kChooserPortalService, kChooserPortalPath, kFileChooserInterface, QStringLiteral("OpenFile"));
    call << QString::fromStdString(parentWindow) << QString::fromStdString(title) << options;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The reply only says whether the dialog was opened; the pick comes with the signal. If that
    // came first, the request may be gone by now, and the weak pointer shows it.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [weak = std::weak_ptr<PendingChooserRequest>(request), watcher] {
        const QDBusMessage reply = watcher->reply();
        // Deleted later, since this handler runs inside the watcher's own signal.
        watcher->deleteLater();
        const std::shared_ptr<PendingChooserRequest> request = weak.lock();
        if (!request) return;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            log("The file dialog could not be shown: %@", reply.errorMessage().toStdString());
            // No dialog means no Response signal will follow, so the request has to be ended here
            // for the completion to run.
            request->finish(std::nullopt);
            return;
        }
        // An older portal answers on a path of its own choice.
        const QString handle = qvariant_cast<QDBusObjectPath>(reply.arguments().front()).path();
        // An answered request has stopped listening and must not start again, and an unchanged
        // path is already subscribed.
        if (!request->answered && !handle.isEmpty() && handle != request->path) request->listenOn(handle);
    });
    return true;
}

}  // namespace platform

#include "DesktopFileChooser.moc"
