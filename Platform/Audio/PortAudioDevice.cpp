#include "Platform/Audio/PortAudioDevice.h"

#include "Platform/Audio/AudioError.h"
#include "Platform/Audio/AudioThreadScope.h"
#include "Platform/Foundation/Thread.h"

#include <alsa/asoundlib.h>
#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace platform {

namespace {

std::string fullName(const PaDeviceInfo& info)
{
    const PaHostApiInfo* host = Pa_GetHostApiInfo(info.hostApi);
    return std::string(host ? host->name : "?") + ": " + (info.name ? info.name : "?");
}

// ALSA's own diagnostics would go straight to stderr while PortAudio probes the cards; the
// outcome is reported through our log instead.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// Keeps PortAudio initialised for as long as it lives.
struct Session {
    bool ok = (snd_lib_error_set_handler(&quietAlsa), Pa_Initialize() == paNoError);
    ~Session()
    {
        if (ok) Pa_Terminate();
    }
};

}  // namespace

struct PortAudioDevice::Impl {
    Session session;
    PaStream* stream = nullptr;
    std::string name;
    double sampleRate = 44100.0;
    std::uint32_t channels = 2;
    std::atomic<RenderFunction> render{nullptr};
    std::atomic<void*> context{nullptr};
    bool running = false;
    // PortAudio makes the callback thread itself, so it is named on its first callback after
    // each start; only the kernel name, made here in advance, so the callback neither
    // allocates nor locks. The audio thread never logs, so the full name is never needed.
    std::atomic<bool> callbackThreadNamed{false};
    const std::string callbackKernelName = Thread::kernelNameFor(Thread::nameForClass("PortAudioDevice"));

    ~Impl()
    {
        if (stream) Pa_CloseStream(stream);
    }

    static int callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* userData) noexcept
    {
        auto& impl = *static_cast<Impl*>(userData);
        if (!impl.callbackThreadNamed.load(std::memory_order_relaxed)) {
            Thread::setCurrentKernelName(impl.callbackKernelName);
            impl.callbackThreadNamed.store(true, std::memory_order_relaxed);
        }
        const rt::AudioThreadScope audioThread;
        const RenderFunction render = impl.render.load(std::memory_order_acquire);
        auto* samples = static_cast<float*>(output);
        if (render) render(impl.context.load(std::memory_order_acquire), samples, std::uint32_t(frames), impl.channels);
        else std::memset(samples, 0, frames * impl.channels * sizeof(float));
        return paContinue;
    }
};

Result<std::unique_ptr<PortAudioDevice>> PortAudioDevice::open(const std::string& deviceName)
{
    auto impl = std::make_unique<Impl>();
    if (!impl->session.ok) return Error("portaudio", 1, "PortAudio could not be initialised");
    PaDeviceIndex index = paNoDevice;
    if (deviceName.empty()) {
        index = Pa_GetDefaultOutputDevice();
    } else {
        for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            if (info && info->maxOutputChannels > 0 && fullName(*info).find(deviceName) != std::string::npos) {
                index = i;
                break;
            }
        }
    }
    const PaDeviceInfo* info = index == paNoDevice ? nullptr : Pa_GetDeviceInfo(index);
    if (!info || info->maxOutputChannels <= 0)
        return Error("portaudio", 2,
                     deviceName.empty() ? "no default output device" : "no output device named \"" + deviceName + "\"");
    impl->name = fullName(*info);
    impl->channels = std::uint32_t(std::min(4, info->maxOutputChannels));
    PaStreamParameters parameters{};
    parameters.device = index;
    parameters.channelCount = int(impl->channels);
    parameters.sampleFormat = paFloat32;
    parameters.suggestedLatency = info->defaultLowOutputLatency;
    impl->sampleRate = Pa_IsFormatSupported(nullptr, &parameters, 44100.0) == paFormatIsSupported ? 44100.0
                                                                                                  : info->defaultSampleRate;
    const PaError error = Pa_OpenStream(&impl->stream, nullptr, &parameters, impl->sampleRate,
                                        paFramesPerBufferUnspecified, paNoFlag, &Impl::callback, impl.get());
    if (error != paNoError) {
        impl->stream = nullptr;
        return Error("portaudio", error, impl->name + " could not be opened: " + Pa_GetErrorText(error));
    }
    return std::unique_ptr<PortAudioDevice>(new PortAudioDevice(std::move(impl)));
}

std::vector<std::string> PortAudioDevice::outputDeviceNames()
{
    Session session;
    std::vector<std::string> names;
    if (!session.ok) return names;
    for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i)
        if (const PaDeviceInfo* info = Pa_GetDeviceInfo(i); info && info->maxOutputChannels > 0)
            names.push_back(fullName(*info));
    return names;
}

PortAudioDevice::PortAudioDevice(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

PortAudioDevice::~PortAudioDevice() { stop(); }

std::string PortAudioDevice::name() const { return _impl->name; }
double PortAudioDevice::sampleRate() const { return _impl->sampleRate; }
std::uint32_t PortAudioDevice::channelCount() const { return _impl->channels; }
bool PortAudioDevice::isRunning() const { return _impl->running; }

Status PortAudioDevice::start(RenderFunction render, void* context)
{
    if (_impl->running) return audioStatus(AudioError::cannotDoWhileInitialized);
    _impl->context.store(context, std::memory_order_release);
    _impl->render.store(render, std::memory_order_release);
    _impl->callbackThreadNamed.store(false, std::memory_order_relaxed);
    if (Pa_StartStream(_impl->stream) != paNoError) return audioStatus(AudioError::deviceUnavailable);
    _impl->running = true;
    return Status();
}

void PortAudioDevice::stop()
{
    if (!_impl->running) return;
    Pa_StopStream(_impl->stream);   // returns once the callback has finished
    _impl->running = false;
    _impl->render.store(nullptr, std::memory_order_release);
}

}  // namespace platform
