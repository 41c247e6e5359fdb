// The play queue at 10,000 tracks: the library's cells ask it on every redraw whether an item
// is queued, and the program writes and reads "Queue.plist" whole.
#include "Classes/model/DJModel.h"
#include "Classes/decks/queue/QBQueueController.h"

#include "Support/ListTestTracks.h"
#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/Defaults.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kTracks = 10000;

/// A queue of `kTracks` tracks over its own folder and settings, stored as "Queue.plist".
struct FullQueue {
    FullQueue()
    {
        model->init();
        QBTrackArchiver::installed() = archiver.get();
        std::vector<platform::Ref<QBTrack>> tracks;
        for (int i = 0; i < kTracks; ++i) tracks.push_back(qbtest::ListTestTrack::named("Track " + std::to_string(i)));
        queue->addTrackList(tracks);
    }
    ~FullQueue() { QBTrackArchiver::installed() = nullptr; }

    qbtest::TemporaryFolder folder;
    std::string path = folder.pathOf("Queue.plist");
    platform::Ref<platform::Defaults> defaults = platform::make<platform::Defaults>(folder.pathOf("settings.plist"));
    platform::Ref<DJModel> model = platform::make<DJModel>();
    platform::Ref<qbtest::ListTestArchiver> archiver = platform::make<qbtest::ListTestArchiver>();
    platform::Ref<QBQueueController> queue = platform::make<QBQueueController>(*model, *defaults, path);
};

void queueContainsMediaObject(benchmark::State& state)
{
    FullQueue full;
    // Half of the questions are about items in the queue, half about items that are not.
    std::vector<platform::Ref<qbtest::ListTestMediaObject>> items;
    for (int i = 0; i < 2 * kTracks; i += 7) items.push_back(platform::make<qbtest::ListTestMediaObject>("Track " + std::to_string(i)));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(full.queue->containsMediaObject(items[next].get()));
        if (++next == items.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(queueContainsMediaObject);

void queueSave(benchmark::State& state)
{
    FullQueue full;
    for (auto _ : state) {
        full.queue->setIsDirty(true);
        if (!full.queue->save()) state.SkipWithError("Queue.plist was not written");
    }
    state.SetItemsProcessed(state.iterations() * kTracks);
}
BENCHMARK(queueSave)->Unit(benchmark::kMillisecond);

void queueReload(benchmark::State& state)
{
    FullQueue full;
    full.queue->setIsDirty(true);
    if (!full.queue->save()) state.SkipWithError("Queue.plist was not written");
    for (auto _ : state) {
        const auto reloaded = platform::make<QBQueueController>(*full.model, *full.defaults, full.path);
        if (reloaded->countOfTracks() != kTracks) state.SkipWithError("Queue.plist came back short");
    }
    state.SetItemsProcessed(state.iterations() * kTracks);
}
BENCHMARK(queueReload)->Unit(benchmark::kMillisecond);

}  // namespace
