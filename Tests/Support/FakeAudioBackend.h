#pragma once
#include "Platform/Audio/AudioSession.h"
#include "Platform/Audio/AudioSessionBackend.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace qbtest {

/// An output device the test pulls by hand: `pull` calls the render function the device was
/// started with, on the calling thread flagged as an audio thread. It can be told to fail.
class ManualOutputDevice final : public platform::AudioOutputDevice {
public:
    ManualOutputDevice(std::string name, double rate, std::uint32_t channels, std::uint32_t framesPerBuffer)
        : _name(std::move(name)), _rate(rate), _channels(channels), _framesPerBuffer(framesPerBuffer)
    {
    }

    std::string name() const override { return _name; }
    double sampleRate() const override { return _rate; }
    std::uint32_t channelCount() const override { return _channels; }
    std::uint32_t framesPerBuffer() const override { return _framesPerBuffer; }
    platform::Status start(RenderFunction render, void* context) override;
    void stop() override { _running.store(false); }
    bool isRunning() const override { return _running.load(); }
    bool hasFailed() const override { return _running.load() && _failed.load(); }

    /// Renders `frames` interleaved frames into `out` (resized); false while stopped.
    bool pull(std::vector<float>& out, std::uint32_t frames);
    void fail() { _failed.store(true); }

private:
    const std::string _name;
    const double _rate;
    const std::uint32_t _channels;
    const std::uint32_t _framesPerBuffer;
    RenderFunction _render = nullptr;
    void* _context = nullptr;
    std::atomic<bool> _running{false};
    std::atomic<bool> _failed{false};
};

/// What a FakeAudioBackend answers and records; shared between the test and the backend the
/// session owns. Any thread.
class FakeAudioHardware {
public:
    /// Replaces the ports the next scan finds.
    void setPorts(std::vector<platform::AudioPortInfo> ports);
    /// Opening a port with this UID fails with one log line.
    void refuseToOpen(const std::string& uid);
    /// Devices are made as manual devices (default) or as the devices the ports name.
    void setOpensNamedDevices(bool named);
    /// The cards play only at `rate` and with `frames`-frame buffers (0: whatever is asked):
    /// an open that asks for anything else plays at what the card takes, after one log line
    /// ("refuses"), as a real card's device does. Manual devices only.
    void takeOnly(double rate, std::uint32_t frames);

    /// Every device opened, newest last; manual devices only.
    std::vector<ManualOutputDevice*> openedDevices() const;
    ManualOutputDevice* lastOpened() const;
    std::size_t scans() const { return _scans.load(); }
    std::vector<platform::AudioDeviceRequest> requests() const;

private:
    friend class FakeAudioBackend;
    mutable std::mutex _lock;
    std::vector<platform::AudioPortInfo> _ports;
    std::set<std::string> _refused;
    bool _named = false;
    double _onlyRate = 0.0;
    std::uint32_t _onlyFrames = 0;
    std::vector<ManualOutputDevice*> _opened;   // owned by whoever holds the device
    std::vector<platform::AudioDeviceRequest> _requests;
    std::atomic<std::size_t> _scans{0};
};

class FakeAudioBackend final : public platform::AudioSessionBackend {
public:
    explicit FakeAudioBackend(std::shared_ptr<FakeAudioHardware> hardware) : _hardware(std::move(hardware)) {}
    std::vector<platform::AudioPortInfo> scanOutputPorts(const std::vector<std::string>&) override;
    std::unique_ptr<platform::AudioOutputDevice> openOutput(const platform::AudioPortInfo& port,
                                                            const platform::AudioDeviceRequest& request) override;

private:
    std::shared_ptr<FakeAudioHardware> _hardware;
};

/// Installs a fake backend on the shared session for the length of a scope, with the given
/// ports, and puts the environment's backend back at its end.
class FakeAudioSessionScope {
public:
    explicit FakeAudioSessionScope(std::vector<platform::AudioPortInfo> ports = {}, bool namedDevices = false);
    ~FakeAudioSessionScope();
    FakeAudioSessionScope(const FakeAudioSessionScope&) = delete;
    FakeAudioSessionScope& operator=(const FakeAudioSessionScope&) = delete;

    FakeAudioHardware& hardware() { return *_hardware; }
    /// Changes the ports and has the session scan at once.
    void replug(std::vector<platform::AudioPortInfo> ports);

private:
    std::shared_ptr<FakeAudioHardware> _hardware = std::make_shared<FakeAudioHardware>();
};

/// Ports for the tables: a type, a UID and a channel count (device "null").
platform::AudioPortInfo port(platform::AudioPortType type, const std::string& uid, std::uint32_t channels = 2);

}  // namespace qbtest
