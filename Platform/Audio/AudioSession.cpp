/*
 * Keeps a process-wide picture of the audio outputs and of where the program plays, and moves
 * registered clients when that changes. The session thread scans the backend, merges the result
 * into the stored ports, rebuilds the route, tells the clients and then posts the notification.
 * Other threads change settings under stateLock and queue a job when clients must hear of it.
 * openOutput turns the stored route and preferences into a device and records the rate and buffer
 * it granted. Clients are called with clientLock held and may take stateLock or backendLock by
 * opening an output, so clientLock must not be taken while either is held.
 */
#include "Platform/Audio/AudioSession.h"

#include "Platform/Audio/AudioError.h"
#include "Platform/Audio/MultiRouteAudioDevice.h"
#include "Platform/Audio/NullAudioDevice.h"
#include "Platform/Audio/SleepWatcher.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <latch>
#include <mutex>
#include <thread>

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr double kDefaultSampleRate = 44100.0;
// At the default rate this is 512 / 44100, a buffer of about 11.6 ms.
constexpr std::uint32_t kDefaultBufferFrames = 512;
constexpr std::uint32_t kMaxRouteChannels = 16;
// A failed stream whose card is still there is taken for a reset only when the next scan
// still finds the card: a card that is being pulled out dies before it leaves the list.
constexpr int kFailedScansBeforeReset = 2;

bool hasUID(const std::vector<AudioPortInfo>& ports, const std::string& uid)
{
    return std::any_of(ports.begin(), ports.end(), [&](const AudioPortInfo& p) { return p.UID == uid; });
}

}  // namespace

AudioSessionClient::~AudioSessionClient() = default;

// State shared between the session's callers and its thread. Methods ending in Locked do no
// locking themselves; their caller holds stateLock.
struct AudioSession::Impl {
    struct Port {
        AudioPortInfo info;
        // Taken from `arrivals`, so a greater number means a later appearance. A card that leaves
        // and comes back gets a new number and is the newest again.
        std::uint64_t arrival = 0;
    };
    // A registered client, not owned, and what the session thread remembers of its stream's
    // failure. Guarded by clientLock.
    struct ClientEntry {
        AudioSessionClient* client = nullptr;
        int failedScans = 0;
        // Keeps one lasting failure from posting a reset at every scan; cleared when the stream is
        // next found alive.
        bool resetAnnounced = false;
    };

    // Settings, ports and route.
    mutable std::mutex stateLock;
    // This field and those down to `route` are guarded by stateLock.
    AudioSessionCategory category = AudioSessionCategory::playback;
    std::uint32_t categoryOptions = 0;
    bool active = false;
    double preferredRate = kDefaultSampleRate;
    double preferredIOBufferDuration = kDefaultBufferFrames / kDefaultSampleRate;
    std::uint32_t preferredChannels = 2;
    // Zero, like grantedFrames, until an output has been opened with the current backend; readers
    // fall back to the preferences meanwhile.
    double grantedRate = 0.0;
    std::uint32_t grantedFrames = 0;
    std::vector<Port> ports;
    std::uint64_t arrivals = 0;
    // Replaced by a new description when rebuilt, not edited in place, so a Ref handed out earlier
    // still shows the route as it was.
    Ref<AudioSessionRouteDescription> route = make<AudioSessionRouteDescription>();

    std::mutex backendLock;   // serialises the backend's calls
    std::unique_ptr<AudioSessionBackend> backend;

    std::mutex clientLock;    // held while the session thread calls a client
    std::vector<ClientEntry> clients;

    // Guards `jobs` and `stopping`. It is released before the jobs run, so a job may queue
    // another.
    std::mutex jobLock;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::atomic<std::uint64_t> generation{0};   // raised with every new backend
    // An eventfd that ends the session thread's poll early when a job is queued or the thread has
    // to stop.
    int wakeDescriptor = -1;
    std::thread thread;
    std::latch started{1};   // the thread has said what it will not hear, within the first caller's time

    // State lock held.
    Ref<AudioSessionRouteDescription> routeForPortsLocked() const
    {
        // Stays empty when there are no ports, which gives an empty route rather than an error.
        std::vector<AudioPortInfo> outputs;
        if (category == AudioSessionCategory::multiRoute) {
            for (const Port& port : ports) outputs.push_back(port.info);
        } else if (!ports.empty()) {
            // Without multi-route the route holds only the newest output.
            const auto newest = std::max_element(ports.begin(), ports.end(),
                                                 [](const Port& a, const Port& b) { return a.arrival < b.arrival; });
            outputs.push_back(newest->info);
        }
        return make<AudioSessionRouteDescription>(std::move(outputs));
    }

    // Matches ports by UID, keeping known arrival numbers and taking the rest of the info from the
    // scan. With A(1) and B(2) stored, a scan of B, C leaves B(2) and C(3) and sets both flags.
    // `added` is only ever raised here, so the caller must start it at false.
    void takePortsLocked(const std::vector<AudioPortInfo>& scanned, bool& added, bool& removed)
    {
        std::vector<Port> merged;
        for (const AudioPortInfo& info : scanned) {
            const auto known = std::find_if(ports.begin(), ports.end(), [&](const Port& p) { return p.info.UID == info.UID; });
            if (known != ports.end()) {
                merged.push_back({info, known->arrival});
            } else {
                merged.push_back({info, ++arrivals});
                added = true;
            }
        }
        // Has to run before `ports` is replaced, since it looks for old ports that the scan lacks.
        removed = std::any_of(ports.begin(), ports.end(), [&](const Port& p) { return !hasUID(scanned, p.info.UID); });
        ports = std::move(merged);
    }

    // The preferred buffer in frames at the rate the device plays, as the rate the program
    // reads (`sampleRate`) turns its frames into the duration it prefers.
    std::uint32_t preferredFramesLocked() const
    {
        // The default duration, 512 / 44100 s, comes to 557 frames on a device granted 48000 Hz
        // (557.28 rounded). The floor of 1 keeps a very short duration from asking for an empty
        // buffer.
        const double rate = grantedRate > 0 ? grantedRate : preferredRate;
        return std::uint32_t(std::max(1L, std::lround(preferredIOBufferDuration * rate)));
    }

    OutputRequest requestLocked() const
    {
        OutputRequest request;
        request.route = route->outputInfos();
        // The rate asked for stays the preferred one even when the frames are reckoned at the
        // granted one, so the default duration after a 48000 Hz grant is asked for as 44100 Hz
        // with 557 frames.
        request.device.sampleRate = preferredRate;
        request.device.framesPerBuffer = preferredFramesLocked();
        request.bufferDuration = preferredIOBufferDuration;
        return request;
    }

    std::uint32_t maximumOutputNumberOfChannelsLocked() const
    {
        // A route with 24 channels is cut to 16, and one with none reports 2, so there is always a
        // usable upper bound.
        const std::uint32_t channels = route->channelCount();
        return channels == 0 ? 2 : std::min(channels, kMaxRouteChannels);
    }

    std::vector<std::string> clientPortUIDs()
    {
        const std::lock_guard lock(clientLock);
        std::vector<std::string> uids;
        for (const ClientEntry& entry : clients)
            for (std::string& uid : entry.client->sessionPortUIDs()) uids.push_back(std::move(uid));
        return uids;
    }

    std::vector<AudioPortInfo> scan()
    {
        // Gathered before backendLock is taken. A client opening an output from its callback locks
        // clientLock first and backendLock second; nesting them the other way round here could
        // deadlock.
        const std::vector<std::string> open = clientPortUIDs();
        const std::lock_guard lock(backendLock);
        return backend->scanOutputPorts(open);
    }

    void followRoute()
    {
        // Callers must hold neither stateLock nor backendLock, because a client that reopens from
        // this call needs both.
        const std::lock_guard lock(clientLock);
        for (ClientEntry& entry : clients) entry.client->sessionRouteDidChange();
    }

    static void postRouteChange(AudioSessionRouteChangeReason reason, const Ref<AudioSessionRouteDescription>& previous)
    {
        NotificationCenter::defaultCenter().post(kAudioSessionRouteChangeNotification, nullptr,
                                                 {{kAudioSessionRouteChangeReasonKey, Value(std::int32_t(reason))},
                                                  {kAudioSessionRouteChangePreviousRouteKey, Value(previous)}});
    }

    // Session thread: takes a scan, moves the clients to a changed route and says so.
    void applyScan(const std::vector<AudioPortInfo>& scanned)
    {
        bool added = false;
        bool removed = false;
        Ref<AudioSessionRouteDescription> previous;
        bool changed = false;
        {
            const std::lock_guard lock(stateLock);
            previous = route;
            takePortsLocked(scanned, added, removed);
            route = routeForPortsLocked();
            changed = route->outputInfos() != previous->outputInfos();
        }
        // A port can come or go without touching the route: in playback with A older than B,
        // losing A leaves the route on B, so no client is called and nothing is posted.
        if (!changed) return;
        // Clients move before the notification goes out, so observers hear of the change after the
        // outputs have followed it.
        followRoute();
        // A removal outranks an addition when one scan brings both. With neither, the same UIDs
        // are present but the info of a routed port differs.
        postRouteChange(removed ? AudioSessionRouteChangeReason::oldDeviceUnavailable
                        : added ? AudioSessionRouteChangeReason::newDeviceAvailable
                                : AudioSessionRouteChangeReason::routeConfigurationChange,
                        previous);
    }

    // Session thread: a stream that died while its ports are all still there is a reset.
    void checkStreams()
    {
        // Copied first so that stateLock is free again before clientLock is taken and the clients
        // are called.
        std::vector<AudioPortInfo> present;
        {
            const std::lock_guard lock(stateLock);
            for (const Port& port : ports) present.push_back(port.info);
        }
        bool reset = false;
        {
            const std::lock_guard lock(clientLock);
            for (ClientEntry& entry : clients) {
                if (!entry.client->sessionStreamHasFailed()) {
                    // Only failures seen in a row count; one scan that finds the stream alive
                    // starts the count over.
                    entry.failedScans = 0;
                    entry.resetAnnounced = false;
                    continue;
                }
                const std::vector<std::string> uids = entry.client->sessionPortUIDs();
                // A client that names no ports also passes this test, since all_of is true for an
                // empty list.
                const bool cardsThere =
                    std::all_of(uids.begin(), uids.end(), [&](const std::string& uid) { return hasUID(present, uid); });
                if (!cardsThere) continue;   // the scan that misses the card moves the client
                // The first scan that finds the failure raises the count to 1 and posts nothing,
                // the second reaches 2 and announces it. After that the flag stops both the
                // counting and further posts.
                if (!entry.resetAnnounced && ++entry.failedScans >= kFailedScansBeforeReset) {
                    entry.resetAnnounced = true;
                    reset = true;
                }
            }
        }
        // Posted once however many clients failed, and after clientLock is released, so an
        // observer can add or remove clients without blocking on it.
        if (reset) NotificationCenter::defaultCenter().post(kAudioSessionMediaServicesWereResetNotification);
    }

    void pollOnce()
    {
        // The scan goes first so that checkStreams judges a dead stream against the ports present
        // now, not those of the previous turn.
        applyScan(scan());
        checkStreams();
    }

    // Jobs asked for before the backend changed belong to the session that was.
    void enqueue(std::function<void()> job)
    {
        {
            const std::lock_guard lock(jobLock);
            // The generation is noted when the job is queued and compared when it runs; if
            // setBackend raised it in between, the job does nothing.
            jobs.push_back([this, job = std::move(job), asked = generation.load()] {
                if (generation.load() == asked) job();
            });
        }
        // Written after the job is in the queue, so the thread that wakes finds it there. Several
        // writes before a wake add up in the counter and are cleared by one read.
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeDescriptor, &one, sizeof one);
    }

    static void postInterruption(AudioSessionInterruptionType type, std::int32_t options)
    {
        NotificationCenter::defaultCenter().post(kAudioSessionInterruptionNotification, nullptr,
                                                 {{kAudioSessionInterruptionTypeKey, Value(std::int32_t(type))},
                                                  {kAudioSessionInterruptionOptionKey, Value(options)}});
    }

    // The session thread's loop: it sleeps until a wake, a sleep event or the next scan is due,
    // then runs queued jobs, posts interruptions and scans, in that order.
    void run()
    {
        Thread::setCurrentName(Thread::nameForClass("AudioSession"));
        const std::unique_ptr<SleepWatcher> sleep = SleepWatcher::open();
        if (!sleep) log("Warning: no system bus; the audio session will not hear the machine going to sleep");
        started.count_down();
        auto nextScan = SteadyClock::now() + kPollInterval;
        for (;;) {
            pollfd descriptors[2] = {{wakeDescriptor, POLLIN, 0}, {-1, 0, 0}};
            if (sleep) descriptors[1] = {sleep->fileDescriptor(), sleep->pollEvents(), 0};
            // Negative when jobs have run past the scan time. It is clamped to 0 below because
            // poll takes a negative timeout as waiting without limit.
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextScan - SteadyClock::now());
            ::poll(descriptors, sleep ? 2 : 1, int(std::max<std::int64_t>(0, wait.count())));
            if (descriptors[0].revents & POLLIN) {
                // The counter is cleared before the queue is taken. In the opposite order, a job
                // queued between the two steps would lose its wake and wait for the next scan.
                std::uint64_t count = 0;
                [[maybe_unused]] const auto read = ::read(wakeDescriptor, &count, sizeof count);
            }
            std::deque<std::function<void()>> pending;
            {
                const std::lock_guard lock(jobLock);
                // Jobs still in the queue are dropped on stopping; a batch already taken is
                // finished first.
                if (stopping) return;
                pending.swap(jobs);
            }
            for (auto& job : pending) job();
            if (sleep && descriptors[1].revents)
                for (const bool goingToSleep : sleep->takeEvents())
                    postInterruption(goingToSleep ? AudioSessionInterruptionType::began
                                                  : AudioSessionInterruptionType::ended,
                                     goingToSleep ? 0 : kAudioSessionInterruptionOptionShouldResume);
            if (SteadyClock::now() >= nextScan) {
                pollOnce();
                // Reckoned from the end of the scan, so a slow scan is followed by a full interval
                // rather than a burst of catching up.
                nextScan = SteadyClock::now() + kPollInterval;
            }
        }
    }

    // Ends the thread and waits for it. A second call finds nothing to join, so the exit handler
    // and the destructor can both make it. It must not run on the session thread, which cannot
    // join itself.
    void stop()
    {
        {
            const std::lock_guard lock(jobLock);
            stopping = true;
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeDescriptor, &one, sizeof one);
        if (thread.joinable()) thread.join();
    }
};

AudioSession& AudioSession::shared()
{
    // The session is made once, even with several first callers, and is not deleted at exit. Calls
    // made after the exit handler still find the object, but jobs queued then no longer run.
    static AudioSession* const session = [] {
        // The centre must outlive the thread, which the exit handler stops first.
        NotificationCenter::defaultCenter();
        auto* made = new AudioSession();
        std::atexit([] { shared()._impl->stop(); });
        return made;
    }();
    return *session;
}

AudioSession::AudioSession() : _impl(std::make_unique<Impl>())
{
    // Made before the thread, which polls it from its first turn. Being non-blocking, it cannot
    // hold up a caller that writes to it.
    _impl->wakeDescriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Gives the thread a backend and a first set of ports to compare with, so outputs already
    // present at start are not announced as new.
    setBackend(nullptr);
    _impl->thread = std::thread([impl = _impl.get()] { impl->run(); });
    _impl->started.wait();
}

AudioSession::~AudioSession()
{
    _impl->stop();
    ::close(_impl->wakeDescriptor);
}

void AudioSession::setBackend(std::unique_ptr<AudioSessionBackend> backend)
{
    {
        // Held only for the exchange: scan() below takes the same non-recursive lock.
        const std::lock_guard lock(_impl->backendLock);
        _impl->backend = backend ? std::move(backend) : AudioSessionBackend::makeDefault();
        ++_impl->generation;
    }
    const std::vector<AudioPortInfo> scanned = _impl->scan();
    const std::lock_guard lock(_impl->stateLock);
    // A new backend starts the session over.
    Impl& impl = *_impl;
    impl.category = AudioSessionCategory::playback;
    impl.categoryOptions = 0;
    impl.active = false;
    impl.preferredRate = kDefaultSampleRate;
    impl.preferredIOBufferDuration = kDefaultBufferFrames / kDefaultSampleRate;
    impl.preferredChannels = 2;
    impl.grantedRate = 0.0;
    impl.grantedFrames = 0;
    // With the old ports gone, every scanned port gets a fresh arrival number in scan order, so
    // the playback route falls on the last one listed.
    impl.ports.clear();
    bool added = false;
    bool removed = false;
    _impl->takePortsLocked(scanned, added, removed);
    _impl->route = _impl->routeForPortsLocked();
}

void AudioSession::rescan()
{
    // Does a whole turn, stream check included, so it also counts towards the scans a failed
    // stream must last before a reset. The regular scan keeps its own time.
    _impl->enqueue([impl = _impl.get()] { impl->pollOnce(); });
}

void AudioSession::interrupt(AudioSessionInterruptionType type, std::int32_t options)
{
    _impl->enqueue([type, options] { Impl::postInterruption(type, options); });
}

void AudioSession::announceMediaServicesReset()
{
    _impl->enqueue([] { NotificationCenter::defaultCenter().post(kAudioSessionMediaServicesWereResetNotification); });
}

std::vector<AudioSessionCategory> AudioSession::availableCategories() const
{
    return {AudioSessionCategory::playback, AudioSessionCategory::multiRoute};
}

AudioSessionCategory AudioSession::category() const
{
    const std::lock_guard lock(_impl->stateLock);
    return _impl->category;
}

std::uint32_t AudioSession::categoryOptions() const
{
    const std::lock_guard lock(_impl->stateLock);
    return _impl->categoryOptions;
}

Status AudioSession::setCategory(AudioSessionCategory category, std::uint32_t options)
{
    Ref<AudioSessionRouteDescription> previous;
    bool changed = false;
    {
        const std::lock_guard lock(_impl->stateLock);
        _impl->category = category;
        _impl->categoryOptions = options;
        previous = _impl->route;
        _impl->route = _impl->routeForPortsLocked();
        // Switching to multi-route with a single port gives the same outputs as before, so nothing
        // is queued or posted.
        changed = _impl->route->outputInfos() != previous->outputInfos();
    }
    if (changed)
        _impl->enqueue([impl = _impl.get(), previous] {
            impl->followRoute();
            Impl::postRouteChange(AudioSessionRouteChangeReason::categoryChange, previous);
        });
    return Status();
}

Status AudioSession::setActive(bool active)
{
    const std::lock_guard lock(_impl->stateLock);
    _impl->active = active;
    return Status();
}

bool AudioSession::isActive() const
{
    const std::lock_guard lock(_impl->stateLock);
    return _impl->active;
}

Status AudioSession::setPreferredSampleRate(double rate)
{
    // Written as a negation so that NaN, which fails every comparison, is refused along with zero
    // and negative rates.
    if (!(rate > 0)) return audioStatus(AudioError::invalidProperty);
    const std::lock_guard lock(_impl->stateLock);
    // Nothing is queued, so setting the rate does not by itself make a running output reopen.
    _impl->preferredRate = rate;
    return Status();
}

double AudioSession::preferredSampleRate() const
{
    const std::lock_guard lock(_impl->stateLock);
    return _impl->preferredRate;
}

double AudioSession::sampleRate() const
{
    const std::lock_guard lock(_impl->stateLock);
    return _impl->grantedRate > 0 ? _impl->grantedRate : _impl->preferredRate;
}

Status AudioSession::setPreferredIOBufferDuration(double seconds)
{
    if (!(seconds > 0)) return audioStatus(AudioError::invalidProperty);
    bool opened = false;
    {
        const std::lock_guard lock(_impl->stateLock);
        _impl->preferredIOBufferDuration = seconds;
        // Without a device opened on this backend there is no output to move, and the new duration
        // simply waits for the first open.
        opened = _impl->grantedFrames != 0;
    }
    // As on a route change, a running output reopens if the new buffer asks for more.
    if (opened) _impl->enqueue([impl = _impl.get()] { impl->followRoute(); });
    return Status();
}

double AudioSession::preferredIOBufferDuration() const
{
    const std::lock_guard lock(_impl->stateLock);
    return _impl->preferredIOBufferDuration;
}

double AudioSession::IOBufferDuration() const
{
    const std::lock_guard lock(_impl->stateLock);
    if (_impl->grantedFrames == 0) return _impl->preferredIOBufferDuration;
    // For example, 512 frames at 48000 Hz give about 10.7 ms. The preferred rate, which is always
    // above zero, stands in if the device reported none.
    return _impl->grantedFrames / (_impl->grantedRate > 0 ? _impl->grantedRate : _impl->preferredRate);
}

Status AudioSession::setPreferredOutputNumberOfChannels(std::uint32_t channels)
{
    const std::lock_guard lock(_impl->stateLock);
    // The limit is that of the route at this moment: a stereo port accepts 1 or 2, and so does an
    // empty route.
    if (channels == 0 || channels > _impl->maximumOutputNumberOfChannelsLocked()) return audioStatus(AudioError::invalidProperty);
    _impl->preferredChannels = channels;
    return Status();
}

std::uint32_t AudioSession::maximumOutputNumberOfChannels() const
{
    const std::lock_guard lock(_impl->stateLock);
    return _impl->maximumOutputNumberOfChannelsLocked();
}

std::vector<AudioPortInfo> AudioSession::availableOutputs() const
{
    const std::lock_guard lock(_impl->stateLock);
    std::vector<AudioPortInfo> outputs;
    for (const Impl::Port& port : _impl->ports) outputs.push_back(port.info);
    return outputs;
}

Ref<AudioSessionRouteDescription> AudioSession::currentRoute() const
{
    const std::lock_guard lock(_impl->stateLock);
    return _impl->route;
}

AudioSession::OpenedOutput AudioSession::openOutput()
{
    Ref<AudioSessionRouteDescription> route;
    OpenedOutput opened;
    // Refers into `opened.asked`, so it holds the real request once that is assigned under the
    // lock.
    AudioDeviceRequest& request = opened.asked.device;
    {
        const std::lock_guard lock(_impl->stateLock);
        // Route and request are read under one lock so they belong together. The lock is then
        // released, and readers are not kept waiting while devices open.
        route = _impl->route;
        opened.asked = _impl->requestLocked();
    }
    std::vector<std::unique_ptr<AudioOutputDevice>> devices;
    {
        const std::lock_guard lock(_impl->backendLock);
        for (const AudioPortInfo& port : route->outputInfos()) {
            // A port that does not open is skipped and its UID left out; the others still play.
            if (auto device = _impl->backend->openOutput(port, request)) {
                devices.push_back(std::move(device));
                opened.portUIDs.push_back(port.UID);
            }
        }
    }
    // A multi-route in which only one port opened ends up here too and plays on that device
    // directly.
    if (devices.size() == 1) {
        opened.device = std::move(devices.front());
    } else if (devices.size() > 1) {
        auto span = MultiRouteAudioDevice::make(std::move(devices));
        if (span) {
            opened.device = std::move(span.value());
        } else {
            log("Warning: %@; playing to the null device", span.error().description());
            // The opened devices were handed over to `make` and the null device plays instead, so
            // no port may be reported as playing.
            opened.portUIDs.clear();
        }
    } else {
        log("Warning: no audio output could be opened; playing to the null device");
    }
    // Covers both no opened port and a failed span, so the caller gets a device in either case.
    if (!opened.device)
        opened.device = std::make_unique<NullAudioDevice>(NullDevicePacing::realTime, request.sampleRate, 2,
                                                          request.framesPerBuffer);
    const std::lock_guard lock(_impl->stateLock);
    _impl->grantedRate = opened.device->sampleRate();
    // A device that reports 0 frames is taken to have granted what was asked, since a zero here
    // would read as no device opened.
    _impl->grantedFrames = opened.device->framesPerBuffer() ? opened.device->framesPerBuffer() : request.framesPerBuffer;
    return opened;
}

// Say 512 frames were asked for and the card granted 48000 Hz. The untouched default duration now
// comes to 557 frames, but as the duration is the same, the ask is too. Setting 512 / 48000 s
// changes the duration but gives 512 frames again, so also false. Setting 0.02 s gives 960 frames
// and true.
bool AudioSession::asksOtherThan(const OutputRequest& asked) const
{
    const std::lock_guard lock(_impl->stateLock);
    const OutputRequest now = _impl->requestLocked();
    if (now.route != asked.route || now.device.sampleRate != asked.device.sampleRate) return true;
    // The duration set from the granted rate stands for the same frames as the one before it.
    return now.bufferDuration != asked.bufferDuration && now.device.framesPerBuffer != asked.device.framesPerBuffer;
}

void AudioSession::addClient(AudioSessionClient& client)
{
    const std::lock_guard lock(_impl->clientLock);
    // Only the pointer is kept, so the client must be removed before it is destroyed.
    _impl->clients.push_back({&client});
}

// The lock is held during calls to clients, so this waits for one in progress, and the client may
// be destroyed afterwards. Called from within a client's own callback it would deadlock, as would
// a caller holding a lock which that callback needs.
void AudioSession::removeClient(AudioSessionClient& client)
{
    const std::lock_guard lock(_impl->clientLock);
    std::erase_if(_impl->clients, [&](const Impl::ClientEntry& e) { return e.client == &client; });
}

}  // namespace platform
