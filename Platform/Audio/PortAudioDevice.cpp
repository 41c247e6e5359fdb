/*
 * Plays audio through a PortAudio stream whose callback hands each buffer to a render function
 * supplied at start. Both ways of opening fill an Impl and go through openStream, so a device that
 * was handed out holds an open but idle stream. Starting publishes the render function and its
 * context through atomics that PortAudio's thread reads; stopping withdraws the function once the
 * stream has come to rest. The callback and the finished handler leave a time stamp and a flag
 * behind, from which hasFailed judges a stream that should still be playing.
 */
#include "Platform/Audio/PortAudioDevice.h"

#include "Platform/Audio/AlsaDiagnostics.h"
#include "Platform/Audio/AudioError.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Platform/RealTime/DenormalFlush.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Thread.h"

#include <dlfcn.h>
#include <pa_linux_alsa.h>
#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;
// A running stream that has not called back for this long has died (PortAudio's ALSA thread
// can stall on a card that went away instead of ending the stream).
constexpr auto kSilentCallbackLimit = std::chrono::seconds(2);

// The host API's name goes in front, as in "ALSA: default". open searches this whole string, so a
// caller can select the API as well as the card. A missing name becomes "?" because a std::string
// must not be built from a null pointer.
std::string fullName(const PaDeviceInfo& info)
{
    const PaHostApiInfo* host = Pa_GetHostApiInfo(info.hostApi);
    return std::string(host ? host->name : "?") + ": " + (info.name ? info.name : "?");
}

// ALSA's and JACK's own diagnostics would go straight to stderr while PortAudio probes the
// cards and a JACK server that may not run; the outcome is reported through our log instead.
void quietJack(const char*) {}

// JACK comes with PortAudio's library when PortAudio was built with it, and is looked up
// there, so quib itself does not link it.
void silenceProbing()
{
    silenceAlsaDiagnostics();
    using JackPrinter = void (*)(const char*);
    using JackPrinterSetter = void (*)(JackPrinter);
    // RTLD_DEFAULT searches the libraries already loaded; where JACK is not among them the lookup
    // gives null and that setter is skipped.
    for (const char* setter : {"jack_set_error_function", "jack_set_info_function"})
        if (void* found = ::dlsym(RTLD_DEFAULT, setter)) reinterpret_cast<JackPrinterSetter>(found)(&quietJack);
}

// Keeps PortAudio initialised for as long as it lives.
struct Session {
    // The comma operator runs silenceProbing ahead of Pa_Initialize, the call that does the
    // probing. PortAudio counts its initialisations, so Sessions may overlap, but each successful
    // one needs its own Pa_Terminate and a failed one must have none; `ok` remembers which it was.
    bool ok = (silenceProbing(), Pa_Initialize() == paNoError);
    ~Session()
    {
        if (ok) Pa_Terminate();
    }
};

std::string channelsText(int channels) { return format("%d channel%s", channels, channels == 1 ? "" : "s"); }

// A plain integer, so that the callback can keep it in an atomic; hasFailed turns the difference
// of two readings back into a clock duration.
std::int64_t nowTicks() noexcept { return SteadyClock::now().time_since_epoch().count(); }

}  // namespace

struct PortAudioDevice::Impl {
    // Declared first and so destroyed last: the destructor's body closes the stream while
    // PortAudio is still initialised.
    Session session;
    PaStream* stream = nullptr;
    PaAlsaStreamInfo alsaInfo{};
    std::string alsaPcm;          // kept alive for alsaInfo.deviceString
    std::string name;
    double sampleRate = 44100.0;
    std::uint32_t channels = 2;
    std::uint32_t framesPerBuffer = 0;
    std::atomic<RenderFunction> render{nullptr};
    std::atomic<void*> context{nullptr};
    std::atomic<bool> running{false};
    std::atomic<bool> finishedByItself{false};
    std::atomic<std::int64_t> lastCallback{0};
    // PortAudio makes the callback thread itself, so it is named on its first callback after
    // each start; only the kernel name, made here in advance, so the callback neither
    // allocates nor locks. The audio thread never logs, so the full name is never needed.
    std::atomic<bool> callbackThreadNamed{false};
    const std::string callbackKernelName = Thread::kernelNameFor(Thread::nameForClass("PortAudioDevice"));

    ~Impl()
    {
        if (stream) Pa_CloseStream(stream);
    }

    // `userData` is the Impl given to Pa_OpenStream, so the Impl must stay at its address while
    // the stream is open; the device holds it by pointer for that reason too. The output is one
    // interleaved block, as paFloat32 is requested without the non-interleaved flag.
    static int callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* userData) noexcept
    {
        auto& impl = *static_cast<Impl*>(userData);
        if (!impl.callbackThreadNamed.load(std::memory_order_relaxed)) {
            Thread::setCurrentKernelName(impl.callbackKernelName);
            impl.callbackThreadNamed.store(true, std::memory_order_relaxed);
        }
        // Both scopes last until the callback returns, so they cover the render call below.
        const rt::AudioThreadScope audioThread;
        const rt::DenormalFlushScope flushDenormals;
        impl.lastCallback.store(nowTicks(), std::memory_order_relaxed);
        // The acquire pairs with the release in start, which stores the context before the
        // function: seeing the function means seeing its context. Without a function the buffer
        // must still be filled, or leftover data would be played; 256 stereo frames take 256 * 2 *
        // 4 = 2,048 bytes of zeros.
        const RenderFunction render = impl.render.load(std::memory_order_acquire);
        auto* samples = static_cast<float*>(output);
        if (render) render(impl.context.load(std::memory_order_acquire), samples, std::uint32_t(frames), impl.channels);
        else std::memset(samples, 0, frames * impl.channels * sizeof(float));
        return paContinue;
    }

    // PortAudio also calls this after a requested stop. stop clears `running` beforehand, so
    // finding it true here means that the stream ended without being asked to.
    static void finished(void* userData) noexcept
    {
        auto& impl = *static_cast<Impl*>(userData);
        if (impl.running.load(std::memory_order_acquire)) impl.finishedByItself.store(true, std::memory_order_release);
    }

    // Opens the stream at the requested rate and buffer, falling back to what the card takes;
    // what it refused costs one line.
    Status openStream(PaStreamParameters& parameters, double defaultRate, const AudioDeviceRequest& request,
                      std::string& why)
    {
        std::string refused;
        // A request for 44,100 Hz on a card that takes only its default of 48,000 continues at
        // 48,000, and sampleRate() then reports 48,000; callers must read the rate back rather
        // than assume the one they asked for.
        sampleRate = request.sampleRate;
        if (Pa_IsFormatSupported(nullptr, &parameters, sampleRate) != paFormatIsSupported) {
            sampleRate = defaultRate > 0 ? defaultRate : 48000.0;
            refused = format("%d Hz (playing at %d Hz)", int(request.sampleRate), int(sampleRate));
        }
        framesPerBuffer = request.framesPerBuffer;
        PaError error = Pa_OpenStream(&stream, nullptr, &parameters, sampleRate, framesPerBuffer, paNoFlag,
                                      &Impl::callback, this);
        // Zero is paFramesPerBufferUnspecified, so a retry after a failure with 0 would only
        // repeat the same call. For other sizes any open error, whatever its cause, leads to one
        // more attempt with the size left to PortAudio; framesPerBuffer() then returns 0.
        if (error != paNoError && framesPerBuffer != 0) {
            refused += format("%s%u-frame buffers (%s; playing with its own)", refused.empty() ? "" : " and ",
                              framesPerBuffer, Pa_GetErrorText(error));
            framesPerBuffer = 0;
            error = Pa_OpenStream(&stream, nullptr, &parameters, sampleRate, paFramesPerBufferUnspecified, paNoFlag,
                                  &Impl::callback, this);
        }
        if (!refused.empty()) log("Warning: %@ refuses %@", name, refused);
        if (error != paNoError) {
            // A null stream keeps the destructor from closing something that was never opened.
            stream = nullptr;
            why = name + " could not be opened: " + Pa_GetErrorText(error);
            return audioStatus(AudioError::deviceUnavailable);
        }
        Pa_SetStreamFinishedCallback(stream, &Impl::finished);
        return Status();
    }
};

// A claim of 8 gives 8, 24 is cut to kMaxChannels (16), and 32 or more gives 2. Zero or a negative
// claim gives 0, which open rules out before it calls this.
std::uint32_t PortAudioDevice::usableChannels(int claimed) noexcept
{
    if (claimed <= 0) return 0;
    if (claimed >= 32) return 2;
    return std::min<std::uint32_t>(std::uint32_t(claimed), kMaxChannels);
}

Result<std::unique_ptr<PortAudioDevice>> PortAudioDevice::open(const std::string& deviceName, std::uint32_t channels,
                                                             const AudioDeviceRequest& request)
{
    auto impl = std::make_unique<Impl>();
    if (!impl->session.ok) return Error("portaudio", 1, "PortAudio could not be initialised");
    PaDeviceIndex index = paNoDevice;
    if (deviceName.empty()) {
        index = Pa_GetDefaultOutputDevice();
    } else {
        // The first match in PortAudio's order wins, so a short text such as "USB" may fit several
        // devices and selects the earliest. Devices without outputs are passed over even if their
        // name fits.
        for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            if (info && info->maxOutputChannels > 0 && fullName(*info).find(deviceName) != std::string::npos) {
                index = i;
                break;
            }
        }
    }
    const PaDeviceInfo* info = index == paNoDevice ? nullptr : Pa_GetDeviceInfo(index);
    // Building the message lists the devices again under a second Session, which nests inside the
    // one `impl` holds.
    if (!info || info->maxOutputChannels <= 0)
        return Error("portaudio", 2,
                     deviceName.empty() ? "no default output device"
                                        : "no output device named \"" + deviceName + "\"; " + outputDevicesInOneLine());
    impl->name = fullName(*info);
    const std::uint32_t usable = usableChannels(info->maxOutputChannels);
    // A request is only ever lowered: 6 channels on a stereo card become 2, while 2 on an
    // 8-channel card stay 2.
    impl->channels = channels == 0 ? usable : std::min(channels, usable);
    PaStreamParameters parameters{};
    parameters.device = index;
    parameters.channelCount = int(impl->channels);
    parameters.sampleFormat = paFloat32;
    parameters.suggestedLatency = info->defaultLowOutputLatency;
    std::string why;
    if (!impl->openStream(parameters, info->defaultSampleRate, request, why).ok()) return Error("portaudio", 3, why);
    return std::unique_ptr<PortAudioDevice>(new PortAudioDevice(std::move(impl)));
}

Result<std::unique_ptr<PortAudioDevice>> PortAudioDevice::openAlsa(const std::string& pcm, std::uint32_t channels,
                                                                 const AudioDeviceRequest& request)
{
    auto impl = std::make_unique<Impl>();
    if (!impl->session.ok) return Error("portaudio", 1, "PortAudio could not be initialised");
    const PaHostApiIndex alsa = Pa_HostApiTypeIdToHostApiIndex(paALSA);
    if (alsa < 0) return Error("portaudio", 4, "PortAudio was built without ALSA");
    impl->name = "ALSA: " + pcm;
    // The string must have its final value before c_str() is taken below; changing alsaPcm later
    // could leave deviceString dangling.
    impl->alsaPcm = pcm;
    // Zero becomes 1 here, unlike in open, because a PCM addressed by name has no device entry
    // whose channel count could be used.
    impl->channels = std::clamp<std::uint32_t>(channels, 1, kMaxChannels);
    PaAlsa_InitializeStreamInfo(&impl->alsaInfo);
    impl->alsaInfo.deviceString = impl->alsaPcm.c_str();
    PaStreamParameters parameters{};
    parameters.device = paUseHostApiSpecificDeviceSpecification;
    parameters.channelCount = int(impl->channels);
    parameters.sampleFormat = paFloat32;
    // One buffer's duration in seconds, with at least 64 frames so that an unspecified size does
    // not ask for zero latency: 256 frames at 48,000 Hz give about 5.3 ms, 0 frames about 1.3 ms.
    parameters.suggestedLatency = double(std::max<std::uint32_t>(request.framesPerBuffer, 64)) / request.sampleRate;
    parameters.hostApiSpecificStreamInfo = &impl->alsaInfo;
    std::string why;
    if (!impl->openStream(parameters, 48000.0, request, why).ok()) return Error("portaudio", 3, why);
    return std::unique_ptr<PortAudioDevice>(new PortAudioDevice(std::move(impl)));
}

std::vector<PortAudioDevice::OutputDeviceInfo> PortAudioDevice::outputDevices()
{
    Session session;
    std::vector<OutputDeviceInfo> devices;
    if (!session.ok) return devices;
    for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i)
        if (const PaDeviceInfo* info = Pa_GetDeviceInfo(i); info && info->maxOutputChannels > 0)
            devices.push_back({fullName(*info), info->maxOutputChannels});
    return devices;
}

std::string PortAudioDevice::outputDeviceList()
{
    const std::vector<OutputDeviceInfo> devices = outputDevices();
    if (devices.empty()) return "  (PortAudio sees no output device)";
    std::string list;
    for (const OutputDeviceInfo& device : devices)
        list += format("%s  %@ (%@)", list.empty() ? "" : "\n", device.name, channelsText(device.channels));
    return list;
}

std::string PortAudioDevice::outputDevicesInOneLine()
{
    const std::vector<OutputDeviceInfo> devices = outputDevices();
    if (devices.empty()) return "PortAudio sees no output device";
    std::string list = "the output devices are: ";
    for (std::size_t i = 0; i < devices.size(); ++i)
        list += format("%s\"%@\" (%@)", i == 0 ? "" : ", ", devices[i].name, channelsText(devices[i].channels));
    return list;
}

PortAudioDevice::PortAudioDevice(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

// The stream is halted before `_impl` goes, whose destructor then closes it; for a device that is
// not running the call does nothing.
PortAudioDevice::~PortAudioDevice() { stop(); }

std::string PortAudioDevice::name() const { return _impl->name; }
double PortAudioDevice::sampleRate() const { return _impl->sampleRate; }
std::uint32_t PortAudioDevice::channelCount() const { return _impl->channels; }
bool PortAudioDevice::isRunning() const { return _impl->running.load(std::memory_order_acquire); }
std::uint32_t PortAudioDevice::framesPerBuffer() const { return _impl->framesPerBuffer; }

bool PortAudioDevice::hasFailed() const
{
    if (!isRunning()) return false;
    if (_impl->finishedByItself.load(std::memory_order_acquire)) return true;
    // A stream last heard from 2.5 seconds ago counts as failed, one heard from 0.5 seconds ago
    // does not. `running` stays true after a failure, so this keeps answering true until stop is
    // called.
    const auto silentFor = SteadyClock::duration(nowTicks() - _impl->lastCallback.load(std::memory_order_relaxed));
    return silentFor > kSilentCallbackLimit;
}

Status PortAudioDevice::start(RenderFunction render, void* context)
{
    if (isRunning()) return audioStatus(AudioError::cannotDoWhileInitialized);
    // Context first, function second: the callback tests the function, and must not find it paired
    // with an old context.
    _impl->context.store(context, std::memory_order_release);
    _impl->render.store(render, std::memory_order_release);
    _impl->callbackThreadNamed.store(false, std::memory_order_relaxed);
    _impl->finishedByItself.store(false, std::memory_order_release);
    // Counts as a first sign of life; otherwise the time stamp of an earlier run, or the initial
    // 0, could make hasFailed report a dead stream before the first callback arrives.
    _impl->lastCallback.store(nowTicks(), std::memory_order_relaxed);
    // The callback thread is real-time like the feeders and the key-lock workers, not below them.
    PaAlsa_EnableRealtimeScheduling(_impl->stream, 1);
    if (Pa_StartStream(_impl->stream) != paNoError) return audioStatus(AudioError::deviceUnavailable);
    _impl->running.store(true, std::memory_order_release);
    return Status();
}

void PortAudioDevice::stop()
{
    if (!isRunning()) return;
    _impl->running.store(false, std::memory_order_release);   // the finished callback that follows is ours
    Pa_StopStream(_impl->stream);   // returns once the callback has finished
    // Cleared only after Pa_StopStream has returned, so the last buffers are still rendered and
    // the caller may free the context once stop is done.
    _impl->render.store(nullptr, std::memory_order_release);
}

}  // namespace platform
