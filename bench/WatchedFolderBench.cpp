// How soon a file copied into a followed folder reaches the music library's index and the
// folder's group, and how soon its deletion leaves both: the real index, scanner and inotify.
#include "Pellucor/sources/KWCFileSystemFolderGroup.h"
#include "Pellucor/sources/KWCFileSystemSource.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UniformType.h"
#include "Platform/Media/MediaLibrary.h"
#include "Support/TaggedAudioFiles.h"
#include "Support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

/// Turns the main loop until `done`; the milliseconds it took, or a negative number past 30 s.
double millisecondsUntil(const std::function<bool()>& done)
{
    const auto start = Clock::now();
    while (!done()) {
        if (Clock::now() - start > std::chrono::seconds(30)) return -1.0;
        RunLoop::main().runUntil(RunLoop::main().now() + std::chrono::milliseconds(1));
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool libraryHolds(MediaLibrary& library, std::size_t count)
{
    const auto contents = library.contents();
    return contents && contents->items.size() == count;
}

void CopiedFileReachesIndexAndFolderGroup(benchmark::State& state)
{
    qbtest::TemporaryFolder folder;
    const std::string music = folder.makeFolder("Music");
    const std::string original = folder.pathOf("song.mp3");
    if (!qbtest::TaggedAudioFiles::write(original, {"Arrival", "Ana", "Crates", "House", "", 2020, 1}))
        return state.SkipWithError("no tagged file");
    const auto library = make<MediaLibrary>(MediaLibrary::Configuration{music, "", folder.pathOf("index.sqlite")});
    if (!library->start()) return state.SkipWithError("no index");
    library->waitUntilIdle();
    const auto source = make<KWCFileSystemSource>(std::set<std::string>{std::string(UniformType::kMP3)}, false);
    const auto group = source->addRootFolderURL(URL::fileURL(music));
    group->mediaObjects();
    if (millisecondsUntil([&] { return group->mediaObjects() && !group->isLoading(); }) < 0) return state.SkipWithError("no listing");

    double slowestArrival = 0.0, slowestLeaving = 0.0;
    int copies = 0;
    for (auto _ : state) {
        const std::string copy = music + "/copy" + std::to_string(copies++) + ".mp3";
        if (!FileManager::copy(original, copy)) return state.SkipWithError("copy failed");
        const double inIndex = millisecondsUntil([&] { return libraryHolds(*library, 1); });
        const double inGroup = millisecondsUntil([&] { return group->mediaObjects()->size() == 1; });
        if (!FileManager::remove(copy)) return state.SkipWithError("remove failed");
        const double outOfIndex = millisecondsUntil([&] { return libraryHolds(*library, 0); });
        const double outOfGroup = millisecondsUntil([&] { return group->mediaObjects()->empty(); });
        if (inIndex < 0 || inGroup < 0 || outOfIndex < 0 || outOfGroup < 0) return state.SkipWithError("a change never arrived");
        // From the copy (or the deletion) until both show it: the group's wait starts where the
        // index's ended.
        slowestArrival = std::max(slowestArrival, inIndex + inGroup);
        slowestLeaving = std::max(slowestLeaving, outOfIndex + outOfGroup);
    }
    state.counters["slowest_arrival_ms"] = slowestArrival;
    state.counters["slowest_leaving_ms"] = slowestLeaving;
}

}  // namespace

BENCHMARK(CopiedFileReachesIndexAndFolderGroup)->Unit(benchmark::kMillisecond)->Iterations(10);
