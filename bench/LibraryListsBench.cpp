// The library's list screens over an index of 100,000 songs, in a window drawn offscreen as
// the program draws it: the Songs list from its making (the tap) to its first screen drawn,
// a search from its start to its results drawn, and one scrolled frame of the list (with the
// number of cells asked for, which stays at what is on screen).
#include "BenchGuiApplication.h"

#include "Pellucor/screens/VQMediaSearchViewController.h"
#include "Pellucor/screens/VQMediaSongsViewController.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/UI/Window.h"
#include "Support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace platform;

namespace {

constexpr long kSongs = 100000;

/// A library that reads an index of 100,000 songs written by the tool, made once.
const Ref<MediaLibrary>& largeLibrary()
{
    static qbtest::TemporaryFolder folder;
    static const Ref<MediaLibrary> library = [] {
        const std::string index = folder.pathOf("lists.sqlite");
        const std::string command = "'" + (std::filesystem::canonical("/proc/self/exe").parent_path() / "quib-library-fill").string() + "' '" +
                                    index + "' " + std::to_string(kSongs) + " 7 > /dev/null";
        if (std::system(command.c_str()) != 0) std::abort();
        auto made = make<MediaLibrary>(MediaLibrary::Configuration{"", "", index});
        made->start();
        return made;
    }();
    return library;
}

void turnUntil(const std::function<bool()>& done)
{
    while (!done()) RunLoop::main().runUntil(RunLoop::main().now() + std::chrono::milliseconds(1));
}

double milliseconds(std::chrono::steady_clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())))];
}

/// From making the Songs list to its first screen drawn, its songs loaded.
void songsListFirstScreen100k(benchmark::State& state)
{
    benchGuiApplication();
    const Ref<MediaLibrary>& library = largeLibrary();
    const auto window = make<Window>(Rect{0, 0, 320, 568});
    for (auto _ : state) {
        const auto songs = make<VQMediaSongsViewController>(library);
        songs->view()->setFrame(window->bounds());
        window->addSubview(songs->view());
        songs->viewWillAppear(false);
        turnUntil([&] { return songs->dataSource()->state() == 2; });
        benchmark::DoNotOptimize(window->drawFrame());
        state.PauseTiming();
        if (songs->dataSource()->representativeItems().size() != static_cast<std::size_t>(kSongs)) state.SkipWithError("wrong list");
        songs->view()->removeFromSuperview();
        state.ResumeTiming();
    }
}
BENCHMARK(songsListFirstScreen100k)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

/// A search's run, from its start (the last keystroke's wait over) to its results drawn; the
/// terms change a letter each time, as typing does.
void searchResults100k(benchmark::State& state)
{
    benchGuiApplication();
    const auto window = make<Window>(Rect{0, 0, 320, 568});
    const auto search = make<VQMediaSearchViewController>(largeLibrary());
    search->view()->setFrame(window->bounds());
    window->addSubview(search->view());
    // Words of three syllables, as the tool makes titles, that match 100 to 1,000 songs: what
    // a DJ types to find a track.
    std::vector<std::string> terms;
    const char* syllables[] = {"la", "mé", "ro", "ça", "vi", "tõ", "ka", "zü", "ne", "dó", "sa", "pì", "fu", "ré", "go", "bå"};
    for (const char* a : syllables)
        for (const char* b : syllables)
            for (const char* c : syllables) {
                if (terms.size() >= 20) break;
                const std::string word = std::string(a) + b + c;
                const auto found = largeLibrary()->search(word, {MusicLibraryRoot::music});
                if (found && found->size() >= 100 && found->size() <= 1000) terms.push_back(word);
            }
    if (terms.empty()) return state.SkipWithError("no word matches 100 to 1,000 songs");
    std::vector<double> times;
    std::size_t next = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        search->search(terms[next++ % terms.size()]);
        turnUntil([&] { return !search->isSearching() && search->sections(); });
        // The three sections' reports and the run's end.
        turnUntil([&] { return VQMediaSearchViewController::queue()->operationCount() == 0; });
        RunLoop::main().runUntil(RunLoop::main().now());
        benchmark::DoNotOptimize(window->drawFrame());
        times.push_back(milliseconds(std::chrono::steady_clock::now() - start));
    }
    state.counters["p95_ms"] = percentile(times, 0.95);
    state.counters["median_ms"] = percentile(times, 0.5);
}
BENCHMARK(searchResults100k)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

/// One frame of the loaded list scrolled by a row and a half, drawn.
void songsListScrollFrame100k(benchmark::State& state)
{
    benchGuiApplication();
    const auto window = make<Window>(Rect{0, 0, 320, 568});
    const auto songs = make<VQMediaSongsViewController>(largeLibrary());
    songs->view()->setFrame(window->bounds());
    window->addSubview(songs->view());
    songs->viewWillAppear(false);
    turnUntil([&] { return songs->dataSource()->state() == 2; });
    const auto table = songs->tableView();
    window->drawFrame();
    const std::int64_t before = table->cellRequestCount();
    std::vector<double> times;
    double offset = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        offset += 87.0;
        if (offset > table->contentHeight() - 600.0) offset = 0.0;
        table->setContentOffset(offset);
        benchmark::DoNotOptimize(window->drawFrame());
        times.push_back(milliseconds(std::chrono::steady_clock::now() - start));
    }
    state.counters["p95_ms"] = percentile(times, 0.95);
    state.counters["cells_per_frame"] = static_cast<double>(table->cellRequestCount() - before) / static_cast<double>(times.size());
}
BENCHMARK(songsListScrollFrame100k)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

}  // namespace
