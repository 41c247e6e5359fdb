/*
 * Stands in for the sound hardware: the test sets the list of ports, and a device renders when the
 * test pulls a block from it. FakeAudioSessionScope puts a FakeAudioBackend into the shared
 * session, and that backend answers from the FakeAudioHardware it was given. Refusals and limits
 * therefore have to be set before the session opens a device. The hardware's lock guards the lists
 * and limits that the test and the backend share.
 */
#include "Support/FakeAudioBackend.h"

#include "Platform/Audio/AudioError.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Platform/Foundation/Log.h"

namespace qbtest {

platform::Status ManualOutputDevice::start(RenderFunction render, void* context)
{
    // A second start while running fails and leaves the first render function and context in
    // place.
    if (_running.load()) return platform::audioStatus(platform::AudioError::cannotDoWhileInitialized);
    _render = render;
    _context = context;
    // Set last, because pull uses the function and the context as soon as it sees the flag.
    _running.store(true);
    return platform::Status();
}

bool ManualOutputDevice::pull(std::vector<float>& out, std::uint32_t frames)
{
    // Filled before the check, so a stopped device still gives silence of full length: 256 frames
    // on 2 channels make 512 zeros.
    out.assign(std::size_t(frames) * _channels, 0.0f);
    if (!_running.load()) return false;
    // Lasts to the end of the function, so it covers the render call but not the allocation above.
    const platform::rt::AudioThreadScope audioThread;
    _render(_context, out.data(), frames, _channels);
    return true;
}

void FakeAudioHardware::setPorts(std::vector<platform::AudioPortInfo> ports)
{
    const std::lock_guard lock(_lock);
    _ports = std::move(ports);
}

void FakeAudioHardware::refuseToOpen(const std::string& uid)
{
    const std::lock_guard lock(_lock);
    _refused.insert(uid);
}

void FakeAudioHardware::setOpensNamedDevices(bool named)
{
    const std::lock_guard lock(_lock);
    _named = named;
}

void FakeAudioHardware::takeOnly(double rate, std::uint32_t frames)
{
    const std::lock_guard lock(_lock);
    // A value of 0 sets no limit, and openOutput then takes what the request asks for.
    _onlyRate = rate;
    _onlyFrames = frames;
}

std::vector<ManualOutputDevice*> FakeAudioHardware::openedDevices() const
{
    const std::lock_guard lock(_lock);
    // The pointers do not own the devices; each is good only while whoever opened the device keeps
    // it.
    return _opened;
}

ManualOutputDevice* FakeAudioHardware::lastOpened() const
{
    const std::lock_guard lock(_lock);
    return _opened.empty() ? nullptr : _opened.back();
}

std::vector<platform::AudioDeviceRequest> FakeAudioHardware::requests() const
{
    const std::lock_guard lock(_lock);
    return _requests;
}

std::vector<platform::AudioPortInfo> FakeAudioBackend::scanOutputPorts(const std::vector<std::string>&)
{
    ++_hardware->_scans;
    const std::lock_guard lock(_hardware->_lock);
    return _hardware->_ports;
}

std::unique_ptr<platform::AudioOutputDevice> FakeAudioBackend::openOutput(const platform::AudioPortInfo& port,
                                                                          const platform::AudioDeviceRequest& request)
{
    const std::lock_guard lock(_hardware->_lock);
    // Recorded ahead of the refusal check, so requests() also lists the opens that fail.
    _hardware->_requests.push_back(request);
    if (_hardware->_refused.count(port.UID)) {
        platform::log("Warning: %@ could not be opened", port.name);
        return nullptr;
    }
    // Leaves before the limits below, so takeOnly has no say in the rate and frames passed on
    // here.
    if (_hardware->_named) return openNamedDevice(port, request);
    // After takeOnly(48000, 0), a request for 44100 Hz with 512 frames opens at 48000 Hz with 512.
    const double rate = _hardware->_onlyRate > 0 ? _hardware->_onlyRate : request.sampleRate;
    const std::uint32_t frames = _hardware->_onlyFrames > 0 ? _hardware->_onlyFrames : request.framesPerBuffer;
    if (rate != request.sampleRate || frames != request.framesPerBuffer)
        platform::log("Warning: %@ refuses %d Hz with %u-frame buffers; playing at %d Hz with %u", port.name,
                      int(request.sampleRate), request.framesPerBuffer, int(rate), frames);
    auto device = std::make_unique<ManualOutputDevice>(port.name, rate, port.channelCount, frames);
    // The list keeps a plain pointer for the test, while ownership goes to the caller.
    _hardware->_opened.push_back(device.get());
    return device;
}

FakeAudioSessionScope::FakeAudioSessionScope(std::vector<platform::AudioPortInfo> ports, bool namedDevices)
{
    // The ports and the kind of device are set before the backend goes in, so the session finds
    // them from its first scan.
    _hardware->setPorts(std::move(ports));
    _hardware->setOpensNamedDevices(namedDevices);
    platform::AudioSession::shared().setBackend(std::make_unique<FakeAudioBackend>(_hardware));
}

FakeAudioSessionScope::~FakeAudioSessionScope() { platform::AudioSession::shared().setBackend(nullptr); }

void FakeAudioSessionScope::replug(std::vector<platform::AudioPortInfo> ports)
{
    // The new list has to be in place before the rescan, which would otherwise find the old ports.
    _hardware->setPorts(std::move(ports));
    platform::AudioSession::shared().rescan();
}

platform::AudioPortInfo port(platform::AudioPortType type, const std::string& uid, std::uint32_t channels)
{
    return {type, uid + " port", uid, channels, "null", -1};
}

}  // namespace qbtest
