#pragma once
#include "Platform/Audio/AudioOutputDevice.h"
#include "Platform/Audio/AudioSessionBackend.h"
#include "Platform/Audio/AudioSessionPort.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Status.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

/// How the session plays: to the newest output alone, or to every output at once.
enum class AudioSessionCategory : std::uint8_t { playback, multiRoute };

/// Why the route changed (the "reason" of a route-change notification).
enum class AudioSessionRouteChangeReason : std::int32_t {
    unknown = 0,
    newDeviceAvailable = 1,
    oldDeviceUnavailable = 2,
    categoryChange = 3,
    routeConfigurationChange = 8,
};

/// The interruption's phase (the "type" of an interruption notification).
enum class AudioSessionInterruptionType : std::int32_t { ended = 0, began = 1 };
/// Set in an ended interruption's options when playback may go on.
inline constexpr std::int32_t kAudioSessionInterruptionOptionShouldResume = 1;

// Notifications of the session, posted on its own thread through the default centre, without
// an object.
/// User info: kAudioSessionRouteChangeReasonKey (int), kAudioSessionRouteChangePreviousRouteKey
/// (AudioSessionRouteDescription).
inline const std::string kAudioSessionRouteChangeNotification = "AudioSessionRouteChange";
inline const std::string kAudioSessionRouteChangeReasonKey = "AudioSessionRouteChangeReasonKey";
inline const std::string kAudioSessionRouteChangePreviousRouteKey = "AudioSessionRouteChangePreviousRouteKey";
/// User info: kAudioSessionInterruptionTypeKey (int), kAudioSessionInterruptionOptionKey (int).
inline const std::string kAudioSessionInterruptionNotification = "AudioSessionInterruption";
inline const std::string kAudioSessionInterruptionTypeKey = "AudioSessionInterruptionTypeKey";
inline const std::string kAudioSessionInterruptionOptionKey = "AudioSessionInterruptionOptionKey";
/// The sound system went away under a running stream: everything built on it is to be made anew.
inline const std::string kAudioSessionMediaServicesWereResetNotification = "AudioSessionMediaServicesWereReset";

/// An output that plays through the session (the output unit): the session moves it to a new
/// route and watches its stream. Called on the session thread.
class PLATFORM_API AudioSessionClient {
public:
    virtual ~AudioSessionClient();
    /// The route or the buffer changed: a client playing where the session chose reopens,
    /// unless its open already asked for what the session would ask now (`asksOtherThan`).
    virtual void sessionRouteDidChange() = 0;
    /// Whether the client's running stream has died.
    virtual bool sessionStreamHasFailed() const = 0;
    /// The ports the client's stream plays to.
    virtual std::vector<std::string> sessionPortUIDs() const = 0;
};

/// The process's audio session: which outputs exist (noticed within two seconds of a card
/// coming or going), the route the program plays to, the preferred and the granted sample rate
/// and I/O buffer, the category, and the route-change, interruption (the machine going to
/// sleep) and reset notifications. A stream that dies is a route change when its card left,
/// else a reset. One instance (`shared`), with a thread of its own that scans the cards,
/// watches the streams and posts the notifications. Settings are made on the main thread;
/// readings are answered on any thread.
class PLATFORM_API AudioSession {
public:
    /// How often the session scans the outputs and checks the streams.
    static constexpr std::chrono::milliseconds kPollInterval{500};

    /// The session, made (with its thread and the environment's backend) on first use.
    static AudioSession& shared();

    /// Puts in another backend (null: the environment's), scans it at once and takes its ports
    /// as they are, without a notification. Main thread, while no output plays.
    void setBackend(std::unique_ptr<AudioSessionBackend> backend);
    /// Asks the session thread to scan now rather than at its next turn. Any thread.
    void rescan();
    /// Posts an interruption from the session thread, as the machine's sleep does. Any thread.
    void interrupt(AudioSessionInterruptionType type, std::int32_t options = 0);
    /// Posts a reset from the session thread. Any thread.
    void announceMediaServicesReset();

    // Category and activation.
    std::vector<AudioSessionCategory> availableCategories() const;
    AudioSessionCategory category() const;
    /// Takes effect on the route at once; a running output moves to it on the session thread,
    /// which then posts a route change with reason categoryChange. Options: none are known.
    Status setCategory(AudioSessionCategory category, std::uint32_t options = 0);
    std::uint32_t categoryOptions() const;
    Status setActive(bool active);
    bool isActive() const;

    // Preferences, and what the last opened device granted.
    Status setPreferredSampleRate(double rate);
    double preferredSampleRate() const;
    /// The rate of the device playing now (the preferred rate before any has opened).
    double sampleRate() const;
    /// Devices are asked for this buffer in frames at `sampleRate`. A change reopens a running
    /// output on the session thread when it asks for other frames (`asksOtherThan`).
    Status setPreferredIOBufferDuration(double seconds);
    double preferredIOBufferDuration() const;
    /// The buffer of the device playing now, in seconds (the preferred one before any has opened).
    double IOBufferDuration() const;
    Status setPreferredOutputNumberOfChannels(std::uint32_t channels);
    /// The channels of the current route (its ports' sum, at most 16); 2 with no port.
    std::uint32_t maximumOutputNumberOfChannels() const;

    // Outputs and route.
    /// Every output there is, in scan order.
    std::vector<AudioPortInfo> availableOutputs() const;
    /// Where the program plays: every output with multi-route, else the newest one.
    Ref<AudioSessionRouteDescription> currentRoute() const;

    /// A device playing the current route: one port's device, or one that spans every port of
    /// a multi-route. When no port can be opened, the null device after one log line. Any
    /// thread but the render thread.
    /// What an open asked for: the route, and of each device a rate and a buffer (the
    /// preferred duration it came from, and in frames).
    struct OutputRequest {
        std::vector<AudioPortInfo> route;
        AudioDeviceRequest device;
        double bufferDuration = 0.0;
    };
    struct OpenedOutput {
        std::unique_ptr<AudioOutputDevice> device;
        std::vector<std::string> portUIDs;   // the ports that opened
        OutputRequest asked;
    };
    OpenedOutput openOutput();
    /// Whether opening now would ask for more than reopening the same card to the same answer:
    /// another route, rate or buffer. A buffer preference that comes to the frames asked
    /// before at the rate the card plays is the same ask (a card that gave another rate or
    /// buffer gives it again). Any thread but the render thread.
    bool asksOtherThan(const OutputRequest& asked) const;

    /// Clients are watched and moved to new routes while registered. Any thread but the
    /// render thread; `removeClient` returns once the session thread no longer calls it.
    void addClient(AudioSessionClient& client);
    void removeClient(AudioSessionClient& client);

    AudioSession(const AudioSession&) = delete;
    AudioSession& operator=(const AudioSession&) = delete;

private:
    struct Impl;
    AudioSession();
    ~AudioSession();
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
