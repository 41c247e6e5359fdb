// A controller's road: one control change from the read thread's bytes to the control
// model's set, as the main thread pays for it (the event's matching, value rules and set),
// and the whole road through an in-process MIDI service with the main queue's hand-over; and
// a set-up change with 16 endpoints (8 controllers of two ports each) that the registry
// scans, making a device with its mapping for each.
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/midi/QBMidiConfiguration.h"
#include "Classes/midi/QBMidiController.h"
#include "Classes/midi/QBMidiDevice.h"
#include "Classes/midi/QBMidiPacketProcessor.h"
#include "Classes/model/DJModel.h"

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/MIDI/LoopbackMidiBackend.h"
#include "Platform/MIDI/MidiEndpointManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Times a control change at two depths and a scan of many endpoints, all without MIDI hardware.
// One benchmark hands a ready event straight to the packet processor; another sends raw bytes
// through the loopback backend and then drains the main queue inside the timed loop, so the
// hand-over is counted. Both rest on one fixture that owns a model, a backend, a manager and a
// mapped device. The scan benchmark builds its own set and shares its manager for the length of
// the run.
void runMainQueue()
{
    platform::RunLoop& loop = platform::RunLoop::main();
    loop.runUntil(loop.now());
}

platform::Value control(int channel, int type, int data, const char* keyPath)
{
    return platform::Value(platform::ValueDictionary{{"midiChannel", platform::Value(channel)},
                                                     {"midiMessageType", platform::Value(type)},
                                                     {"midiData", platform::Value(data)},
                                                     {"keyPath", platform::Value(keyPath)}});
}

// The members are made in the order they are declared, so the backend exists before the manager
// that takes it. They go in reverse, the device first and the model last.
struct MidiBenchDevice {
    MidiBenchDevice()
    {
        model->init();
        platform::MidiEndpointDescription in;
        in.displayName = "Bench Controller";
        in.isSoftwarePort = false;
        in.deviceIdentity = "card:Bench";
        source = backend->addEndpoint(in);
        // The endpoint is added before the start, because the device below is made from the front
        // of the source list, which must not be empty.
        manager->start();
        // A mapping the size of a controller's: the fader sits among 40 controls.
        platform::ValueArray controls;
        // These 40 entries carry data numbers 20 to 59 on channels 0 and 1, so none of them shares
        // the fader's data number 7.
        for (int data = 0; data < 40; ++data) controls.push_back(control(data % 2, 1, data + 20, "turntable1.playPause"));
        controls.push_back(control(0, 3, 7, "mixer.lineVolume1"));
        const std::string path = (std::filesystem::temp_directory_path() / "quib-bench.quibMidiMapping").string();
        platform::PropertyList::writeFile(platform::Value(platform::ValueDictionary{{"controls", platform::Value(controls)}}), path,
                                          platform::PropertyList::Format::xml);
        device = platform::make<QBMidiDevice>(manager->sources().front(), nullptr, *model);
        device->setConfiguration(QBMidiConfiguration::withConfigFile(path));
        std::filesystem::remove(path);
        // Work that the set-up left on the main queue runs here, so that it does not fall into the
        // first timed round.
        runMainQueue();
    }
    ~MidiBenchDevice()
    {
        // The device is taken down and the queue drained while the model and manager still exist.
        device->destroy();
        runMainQueue();
    }
    platform::Ref<DJModel> model = platform::make<DJModel>();
    std::shared_ptr<platform::LoopbackMidiBackend> backend = std::make_shared<platform::LoopbackMidiBackend>();
    platform::Ref<platform::MidiEndpointManager> manager = platform::make<platform::MidiEndpointManager>(backend);
    platform::MidiEndpointId source = 0;
    platform::Ref<QBMidiDevice> device;
};

void ControlChangeOnTheMainThread(benchmark::State& state)
{
    MidiBenchDevice bench;
    QBMidiPacketProcessor& processor = *bench.device->packetProcessor();
    QBMidiEvent event;
    event.status = 0xB0;
    event.data = 7;
    double value = 0;
    for (auto _ : state) {
        event.value = value;
        benchmark::DoNotOptimize(processor.processEvent(event));
        // The value goes 0, 64, 0, 64, so no event repeats the value before it.
        value = value == 0 ? 64 : 0;
    }
}

void ControlChangeFromBytesToTheModel(benchmark::State& state)
{
    MidiBenchDevice bench;
    std::uint8_t value = 0;
    for (auto _ : state) {
        // The array outlives the drain below, so the packet's bytes stay valid for the whole
        // round.
        const std::uint8_t bytes[] = {0xB0, 0x07, value};
        const platform::MidiPacketView packet{1, bytes};
        bench.backend->receive(bench.source, std::span(&packet, 1));
        runMainQueue();
        value = value == 0 ? 64 : 0;
    }
}

void SetupChangeWith16Endpoints(benchmark::State& state)
{
    platform::Ref<DJModel> model = platform::make<DJModel>();
    model->init();
    const auto backend = std::make_shared<platform::LoopbackMidiBackend>();
    const auto manager = platform::make<platform::MidiEndpointManager>(backend);
    for (int i = 0; i < 8; ++i) {
        platform::MidiEndpointDescription endpoint;
        endpoint.displayName = "Bench Controller " + std::to_string(i);
        endpoint.isSoftwarePort = false;
        endpoint.deviceIdentity = "card:Bench" + std::to_string(i);
        backend->addEndpoint(endpoint);
        // The same description is added twice, differing only in direction: 8 names give 16
        // endpoints, yet 8 devices are expected below.
        endpoint.direction = platform::MidiEndpointDirection::destination;
        backend->addEndpoint(endpoint);
    }
    manager->start();
    // Set before the registry is made, since the registry is handed only the model.
    platform::MidiEndpointManager::setSharedManager(manager);
    const auto registry = platform::make<QBMidiController>();
    registry->setDJModel(model.get());
    for (auto _ : state) {
        manager->rescan();
        registry->midiSetupChanged();
        // The check and the teardown stay out of the measured time. Destroying the devices makes
        // the next round build all 8 again.
        state.PauseTiming();
        if (registry->devices().size() != 8) state.SkipWithError("not every controller got a device");
        registry->destroyAllDevices();
        runMainQueue();
        state.ResumeTiming();
    }
    // The manager belongs to this run, so the shared place is cleared before the next one.
    platform::MidiEndpointManager::setSharedManager(nullptr);
}

}  // namespace

BENCHMARK(ControlChangeOnTheMainThread)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(ControlChangeFromBytesToTheModel)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(SetupChangeWith16Endpoints)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
