/*
 * Presents the player to the Linux desktop over the MPRIS D-Bus interfaces, so that media keys and
 * player widgets can show and steer it. Calls come in through handleMessage, which answers
 * property reads from the now-playing center, passes playback commands to the command center and
 * leaves raise, quit and open to the given callbacks. In the other direction, a now-playing
 * listener compares the current properties with the last snapshot and signals the differences.
 * Listening starts in the constructor, but nothing is sent until start() has registered the object
 * and a name; an empty connectionName marks the time before that.
 */
#include "Platform/Media/MprisService.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Media/NowPlayingInfoCenter.h"
#include "Platform/Media/RemoteCommandCenter.h"
#include "Platform/Services/detail/SessionBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

#include <cmath>
#include <unistd.h>

namespace platform {
namespace {

const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kIntrospectable = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
constexpr double kJumpTolerance = 0.25;   // seconds the published time may differ from the running one

// What clients are told about the interfaces. It is plain text, so a method or property added here
// also needs its branch in handlePlayer or its entry in the property maps, and the D-Bus types
// must match.
const char* const kIntrospection = R"(<node>
 <interface name="org.mpris.MediaPlayer2">
  <method name="Raise"/><method name="Quit"/>
  <property name="CanQuit" type="b" access="read"/><property name="CanRaise" type="b" access="read"/>
  <property name="HasTrackList" type="b" access="read"/><property name="Identity" type="s" access="read"/>
  <property name="DesktopEntry" type="s" access="read"/><property name="SupportedUriSchemes" type="as" access="read"/>
  <property name="SupportedMimeTypes" type="as" access="read"/>
 </interface>
 <interface name="org.mpris.MediaPlayer2.Player">
  <method name="Next"/><method name="Previous"/><method name="Pause"/><method name="PlayPause"/>
  <method name="Stop"/><method name="Play"/>
  <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
  <method name="SetPosition"><arg direction="in" name="TrackId" type="o"/><arg direction="in" name="Position" type="x"/></method>
  <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
  <signal name="Seeked"><arg name="Position" type="x"/></signal>
  <property name="PlaybackStatus" type="s" access="read"/><property name="Rate" type="d" access="readwrite"/>
  <property name="Metadata" type="a{sv}" access="read"/><property name="Volume" type="d" access="readwrite"/>
  <property name="Position" type="x" access="read"/><property name="MinimumRate" type="d" access="read"/>
  <property name="MaximumRate" type="d" access="read"/><property name="CanGoNext" type="b" access="read"/>
  <property name="CanGoPrevious" type="b" access="read"/><property name="CanPlay" type="b" access="read"/>
  <property name="CanPause" type="b" access="read"/><property name="CanSeek" type="b" access="read"/>
  <property name="CanControl" type="b" access="read"/>
 </interface>
 <interface name="org.freedesktop.DBus.Properties">
  <method name="Get"><arg direction="in" type="s"/><arg direction="in" type="s"/><arg direction="out" type="v"/></method>
  <method name="GetAll"><arg direction="in" type="s"/><arg direction="out" type="a{sv}"/></method>
  <method name="Set"><arg direction="in" type="s"/><arg direction="in" type="s"/><arg direction="in" type="v"/></method>
  <signal name="PropertiesChanged"><arg type="s"/><arg type="a{sv}"/><arg type="as"/></signal>
 </interface>
</node>)";

// MPRIS times are 64-bit microsecond counts, so 2.5 s becomes 2500000. Infinity and NaN have no
// such count and become 0.
qlonglong microseconds(double seconds)
{
    return std::isfinite(seconds) ? static_cast<qlonglong>(std::llround(seconds * 1e6)) : 0;
}

}  // namespace

// The object Qt calls for messages to the registered path. It holds all the state, and the bus and
// the listener keep its raw address, so it must stay in place until both are undone.
struct MprisService::Impl final : QDBusVirtualObject {
    // Both centers are held by reference and must outlive the service, whose destructor still
    // calls this one.
    NowPlayingInfoCenter& nowPlaying;
    RemoteCommandCenter& commands;
    Actions actions;
    std::string busName;
    // Set only once start() has succeeded; signalChanges, seeked and the destructor test it before
    // they touch the bus.
    QString connectionName;
    // The current item's object path: a new one for each new identifier.
    Value identifier;
    // Only ever counts up, so a path once handed out is not used again for a later item.
    std::uint64_t trackNumber = 0;
    // The values clients are assumed to know; signalChanges sends what differs from them.
    QVariantMap lastPlayerProperties;
    std::uint64_t listener = 0;

    Impl(NowPlayingInfoCenter& center, RemoteCommandCenter& commandCenter, Actions givenActions)
        : nowPlaying(center), commands(commandCenter), actions(std::move(givenActions))
    {
    }

    // Looks up the open connection by its name, which is why only the name is stored.
    QDBusConnection bus() const { return QDBusConnection(connectionName); }

    double entry(const std::string& key, double fallback = 0.0) const
    {
        const auto& info = nowPlaying.nowPlayingInfo();
        const auto found = info.find(key);
        return found != info.end() ? found->second.toDouble() : fallback;
    }

    // Used both to publish the track and to check SetPosition, so the two agree. With nothing
    // playing it is the path MPRIS reserves for no track; the third item's path ends in Track/3.
    QString trackPath() const
    {
        if (nowPlaying.nowPlayingInfo().empty()) return kNoTrack;
        return QStringLiteral("/org/corvandine/quib/Track/%1").arg(trackNumber);
    }

    QVariantMap metadata() const
    {
        QVariantMap metadata;
        const ValueDictionary& info = nowPlaying.nowPlayingInfo();
        // The id must travel as an object path, not a string, so it is wrapped in its own type. It
        // is there even when nothing is playing.
        metadata.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackPath())));
        if (info.empty()) return metadata;
        const auto text = [&](const std::string& key) {
            const auto found = info.find(key);
            return found != info.end() ? QString::fromStdString(found->second.toString()) : QString();
        };
        if (const QString title = text(NowPlayingInfoCenter::kTitle); !title.isEmpty())
            metadata.insert(QStringLiteral("xesam:title"), title);
        // xesam:artist is a list of strings by definition, hence the list of one. Empty texts are
        // left out rather than sent blank.
        if (const QString artist = text(NowPlayingInfoCenter::kArtist); !artist.isEmpty())
            metadata.insert(QStringLiteral("xesam:artist"), QStringList{artist});
        metadata.insert(QStringLiteral("mpris:length"), microseconds(entry(NowPlayingInfoCenter::kPlaybackDuration)));
        if (const QString artwork = text(NowPlayingInfoCenter::kArtwork); !artwork.isEmpty())
            metadata.insert(QStringLiteral("mpris:artUrl"), artwork);
        return metadata;
    }

    QString playbackStatus() const
    {
        switch (nowPlaying.playbackState()) {
        case NowPlayingInfoCenter::PlaybackState::playing: return QStringLiteral("Playing");
        case NowPlayingInfoCenter::PlaybackState::paused: return QStringLiteral("Paused");
        // Leaves the switch for the return below, which also catches a value outside the
        // enumeration.
        case NowPlayingInfoCenter::PlaybackState::stopped: break;
        }
        return QStringLiteral("Stopped");
    }

    // Constant for the life of the process, so these never need a change signal; signalChanges
    // covers the player interface alone.
    QVariantMap rootProperties() const
    {
        return {{QStringLiteral("CanQuit"), true},
                {QStringLiteral("CanRaise"), true},
                {QStringLiteral("HasTrackList"), false},
                {QStringLiteral("Identity"), QStringLiteral("quib")},
                {QStringLiteral("DesktopEntry"), QStringLiteral("com.corvandine.quib")},
                {QStringLiteral("SupportedUriSchemes"), QStringList{QStringLiteral("file")}},
                {QStringLiteral("SupportedMimeTypes"),
                 QStringList{QStringLiteral("audio/mpeg"), QStringLiteral("audio/x-wav"), QStringLiteral("audio/flac"),
                             QStringLiteral("audio/mp4"), QStringLiteral("audio/ogg"), QStringLiteral("audio/aiff")}}};
    }

    // Without Position: it runs on by itself and is read when asked.
    QVariantMap signalledPlayerProperties() const
    {
        // The limits below stretch to include the current rate: a published rate of 0 lowers the
        // minimum from 0.5 to 0, and a rate of 3 raises the maximum from 2 to 3.
        const double rate = entry(NowPlayingInfoCenter::kPlaybackRate, 1.0);
        return {{QStringLiteral("PlaybackStatus"), playbackStatus()},
                {QStringLiteral("Rate"), rate},
                {QStringLiteral("Metadata"), metadata()},
                {QStringLiteral("Volume"), 1.0},
                {QStringLiteral("MinimumRate"), std::min(rate, 0.5)},
                {QStringLiteral("MaximumRate"), std::max(rate, 2.0)},
                {QStringLiteral("CanGoNext"), commands.isAvailable(RemoteCommand::nextTrack)},
                {QStringLiteral("CanGoPrevious"), commands.isAvailable(RemoteCommand::previousTrack)},
                {QStringLiteral("CanPlay"), commands.isAvailable(RemoteCommand::play) ||
                                                commands.isAvailable(RemoteCommand::togglePlayPause)},
                {QStringLiteral("CanPause"), commands.isAvailable(RemoteCommand::pause)},
                {QStringLiteral("CanSeek"), commands.isAvailable(RemoteCommand::changePlaybackPosition)},
                {QStringLiteral("CanControl"), true}};
    }

    // Adds the position for Get and GetAll. In the signalled set it would differ at nearly every
    // comparison and cause a signal each time.
    QVariantMap playerProperties() const
    {
        QVariantMap properties = signalledPlayerProperties();
        properties.insert(QStringLiteral("Position"), microseconds(nowPlaying.currentElapsedTime()));
        return properties;
    }

    // An unknown interface gives an empty map, so Get answers with an error and GetAll with an
    // empty dictionary.
    QVariantMap propertiesOf(const QString& interface) const
    {
        if (interface == kRoot) return rootProperties();
        if (interface == kPlayer) return playerProperties();
        return {};
    }

    // Sends one PropertiesChanged with just the values that differ from the snapshot. Metadata
    // counts as one value, so a new title sends the whole map again.
    void signalChanges()
    {
        const QVariantMap now = signalledPlayerProperties();
        QVariantMap changed;
        for (auto property = now.cbegin(); property != now.cend(); ++property)
            if (lastPlayerProperties.value(property.key()) != property.value()) changed.insert(property.key(), property.value());
        // Updated before the early return, so the snapshot follows the state even while nothing
        // can be sent.
        lastPlayerProperties = now;
        if (changed.isEmpty() || connectionName.isEmpty()) return;
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromStdString(kObjectPath), kProperties,
                                                         QStringLiteral("PropertiesChanged"));
        // The signal carries the interface, the new values and a list of names without values;
        // that list stays empty because each change is sent with its value.
        signal << kPlayer << changed << QStringList();
        bus().send(signal);
    }

    // Clients run the position on by themselves from the rate, so they need this signal when it
    // jumps.
    void seeked(double seconds)
    {
        if (connectionName.isEmpty()) return;
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromStdString(kObjectPath), kPlayer, QStringLiteral("Seeked"));
        signal << microseconds(seconds);
        bus().send(signal);
    }

    void nowPlayingChanged(NowPlayingInfoCenter::Change change)
    {
        if (change == NowPlayingInfoCenter::Change::info) {
            const auto& info = nowPlaying.nowPlayingInfo();
            const auto found = info.find(NowPlayingInfoCenter::kIdentifier);
            const Value now = found != info.end() ? found->second : Value();
            // Cleared info counts as a new track too, which keeps the jump test below from running
            // without an item.
            const bool newTrack = !(now == identifier) || info.empty();
            // Cleared info uses the no-track path and takes no number.
            if (newTrack && !info.empty()) ++trackNumber;
            identifier = now;
            const double published = nowPlaying.currentElapsedTime();
            // Compares the new time with the one that was running before. If 30.0 s was due and
            // 30.1 s is published, nothing is sent; 45 s is a jump and sends Seeked with 45000000.
            // A new track needs no Seeked, as its metadata already tells clients to start over.
            if (!newTrack && std::abs(published - nowPlaying.elapsedTimeBeforeLastPublication()) > kJumpTolerance)
                seeked(published);
        }
        signalChanges();
    }

    // The position means something only for changePlaybackPosition; the other commands leave it at
    // 0.
    void send(RemoteCommand command, double position = 0.0)
    {
        RemoteCommandEvent event;
        event.command = command;
        event.positionTime = position;
        commands.send(event);
    }

    // Positions are checked here: a position past the track (or of another track) is refused.
    void moveTo(double seconds)
    {
        if (nowPlaying.nowPlayingInfo().empty()) return;
        const double length = entry(NowPlayingInfoCenter::kPlaybackDuration);
        // A refused position is dropped without an error to the caller. A missing duration reads
        // as 0, so any position above 0 is then refused.
        if (!std::isfinite(seconds) || seconds > length) return;
        // Seeking back 10 s from 4 s gives -6, which becomes the start of the track.
        send(RemoteCommand::changePlaybackPosition, std::max(seconds, 0.0));
    }

    // Returns false for an unknown name or a wrong argument count, which handleMessage turns into
    // an UnknownMethod error. True means the call was understood, even if it had no effect.
    bool handlePlayer(const QString& member, const QVariantList& arguments)
    {
        if (member == QLatin1String("Play")) send(RemoteCommand::play);
        else if (member == QLatin1String("Pause") || member == QLatin1String("Stop")) send(RemoteCommand::pause);
        else if (member == QLatin1String("PlayPause")) send(RemoteCommand::togglePlayPause);
        else if (member == QLatin1String("Next")) send(RemoteCommand::nextTrack);
        else if (member == QLatin1String("Previous")) send(RemoteCommand::previousTrack);
        else if (member == QLatin1String("Seek") && arguments.size() == 1)
            moveTo(nowPlaying.currentElapsedTime() + arguments[0].toLongLong() / 1e6);
        else if (member == QLatin1String("SetPosition") && arguments.size() == 2) {
            // A client may still be showing the previous track; its path no longer matches, so the
            // request is ignored instead of moving the new one.
            if (qvariant_cast<QDBusObjectPath>(arguments[0]).path() == trackPath()) moveTo(arguments[1].toLongLong() / 1e6);
        } else if (member == QLatin1String("OpenUri") && arguments.size() == 1) {
            if (actions.openUri) actions.openUri(URL::fromString(arguments[0].toString().toStdString()));
        } else {
            return false;
        }
        return true;
    }

    QString introspect(const QString&) const override { return QString::fromUtf8(kIntrospection); }

    // Returning true tells Qt the message is dealt with, so this method must send the reply
    // itself, and sends one on each path past the type check.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage) return false;
        const QString& interface = message.interface();
        const QString& member = message.member();
        const QVariantList arguments = message.arguments();
        // An empty reply is already the right answer for methods that return nothing; the branches
        // add values or replace it with an error.
        QDBusMessage reply = message.createReply();
        bool handled = true;
        // A wrong argument count matches no branch further down either and ends as UnknownMethod.
        if (interface == kProperties && member == QLatin1String("Get") && arguments.size() == 2) {
            const QVariantMap properties = propertiesOf(arguments[0].toString());
            const auto found = properties.constFind(arguments[1].toString());
            if (found == properties.cend()) {
                reply = message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                                 QStringLiteral("no such property"));
            } else {
                // Get is declared to return a variant, so the value needs this wrapper; without it
                // the reply would carry the bare type.
                reply << QVariant::fromValue(QDBusVariant(found.value()));
            }
        } else if (interface == kProperties && member == QLatin1String("GetAll") && arguments.size() == 1) {
            reply << propertiesOf(arguments[0].toString());
        } else if (interface == kProperties && member == QLatin1String("Set")) {
            // Rate and Volume are the program's own business: a request changes nothing.
        } else if (interface == kIntrospectable && member == QLatin1String("Introspect")) {
            reply << introspect(message.path());
        } else if ((interface == kRoot || interface.isEmpty()) && member == QLatin1String("Raise")) {
            // D-Bus lets a caller leave out the interface. Raise and Quit are therefore tested
            // before the player branch, which takes all remaining calls without one.
            if (actions.raise) actions.raise();
        } else if ((interface == kRoot || interface.isEmpty()) && member == QLatin1String("Quit")) {
            if (actions.quit) actions.quit();
        } else if (interface == kPlayer || interface.isEmpty()) {
            handled = handlePlayer(member, arguments);
        } else {
            handled = false;
        }
        if (!handled)
            reply = message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member);
        connection.send(reply);
        return true;
    }
};

MprisService::MprisService(NowPlayingInfoCenter& nowPlaying, RemoteCommandCenter& commands, Actions actions)
    : _impl(std::make_unique<Impl>(nowPlaying, commands, std::move(actions)))
{
    // The raw pointer stays valid because Impl lives on the heap and the destructor removes the
    // listener first. Listening before start() keeps the track number and identifier up to date by
    // the time clients can ask.
    _impl->listener =
        nowPlaying.addListener([impl = _impl.get()](NowPlayingInfoCenter::Change change) { impl->nowPlayingChanged(change); });
}

MprisService::~MprisService()
{
    _impl->nowPlaying.removeListener(_impl->listener);
    // start() was not called or failed, and a failed start() leaves nothing registered.
    if (_impl->connectionName.isEmpty()) return;
    QDBusConnection bus = _impl->bus();
    // Qt holds the address of Impl for this path, so it must go before Impl is destroyed.
    bus.unregisterObject(QString::fromStdString(kObjectPath));
    bus.unregisterService(QString::fromStdString(_impl->busName));
}

bool MprisService::start()
{
    QDBusConnection bus = detail::sessionBus();
    if (!bus.isConnected()) {
        log("Media keys and the desktop's player controls are not available: no session bus");
        return false;
    }
    // The object comes before the name, so a client that sees the name appear can call it at once.
    // False here means the path is already in use on this connection.
    if (!bus.registerVirtualObject(QString::fromStdString(kObjectPath), _impl.get())) return false;
    std::string name = kBaseName;
    if (!bus.registerService(QString::fromStdString(name))) {
        // The plain name is taken, as when a second copy runs; MPRIS has such copies add a unique
        // suffix, here the process id, such as .instance4321.
        name = kBaseName + ".instance" + std::to_string(::getpid());
        if (!bus.registerService(QString::fromStdString(name))) {
            // Undoes the first step, so that a failed start leaves no object on the bus.
            bus.unregisterObject(QString::fromStdString(kObjectPath));
            return false;
        }
    }
    // From here on changes are signalled and the destructor cleans up, so this is set only after
    // both registrations.
    _impl->connectionName = bus.name();
    _impl->busName = name;
    // Clients read the starting state themselves; taking the snapshot now means only later changes
    // are sent.
    _impl->lastPlayerProperties = _impl->signalledPlayerProperties();
    return true;
}

// Empty until start() succeeds; afterwards the name actually obtained, with its suffix if one was
// needed.
const std::string& MprisService::busName() const noexcept
{
    return _impl->busName;
}

// Only the now-playing center is listened to, so call this after commands become available or
// unavailable; otherwise CanGoNext and the like stay out of date for clients until the next
// now-playing change.
void MprisService::commandsMayHaveChanged()
{
    _impl->signalChanges();
}

}  // namespace platform
