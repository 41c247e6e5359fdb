// The music library at the size of a large collection: a songs list opened from an index of
// 100,000 rows, searches in it, indexing tag-only files, and a presentation sorting 100,000
// media objects by key.
#include "Pellucor/model/KWCMutableMediaGroup.h"
#include "Pellucor/model/KWCMediaGroupPresentationSortOption.h"
#include "Pellucor/sources/KWCiTunesMediaGroupMediaObjectsPresentation.h"
#include "Pellucor/sources/VQMediaQueryDataSource.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/Media/MusicLibraryIndexReader.h"
#include "Platform/Media/MusicLibraryIndexWriter.h"
#include "Platform/Media/MusicLibraryScanner.h"
#include "Support/TaggedAudioFiles.h"
#include "Support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <utility>

using namespace platform;

namespace {

constexpr long kRows = 100000;

/// The index the tool writes, made once for the process with the tool's own program.
const std::string& largeIndex()
{
    static qbtest::TemporaryFolder folder;
    static const std::string path = [] {
        const std::string index = folder.pathOf("large.sqlite");
        const std::string command = "'" + (std::filesystem::canonical("/proc/self/exe").parent_path() / "quib-library-fill").string() + "' '" +
                                    index + "' " + std::to_string(kRows) + " 7 > /dev/null";
        if (std::system(command.c_str()) != 0) std::abort();
        return index;
    }();
    return path;
}

void turnMainLoopUntil(const std::function<bool()>& done)
{
    while (!done()) RunLoop::main().runUntil(RunLoop::main().now() + std::chrono::milliseconds(1));
}

double residentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

/// A library that only reads the index (no folder to scan), as at a start before its scan,
/// and the songs list over it reaching its loaded state with sections.
void OpenSongsList100k(benchmark::State& state)
{
    const std::string& index = largeIndex();
    bool cold = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto library = make<MediaLibrary>(MediaLibrary::Configuration{"", "", index});
        library->start();
        const auto songs = make<VQMediaQueryDataSource>(nullptr, MediaQuery::title, std::nullopt);
        songs->setMediaLibrary(library);
        songs->load();
        turnMainLoopUntil([&] { return songs->state() == 2; });
        if (!songs->sections() || songs->representativeItems().size() != static_cast<std::size_t>(kRows)) state.SkipWithError("wrong list");
        // The first opening is the one a start makes; the later ones find the index in memory.
        if (std::exchange(cold, false)) {
            state.counters["first_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            state.counters["first_peak_resident_MB"] = residentMegabytes();
        }
    }
    state.counters["peak_resident_MB"] = residentMegabytes();
}

/// Searches whose words match between 100 and 1,000 rows; the 95th percentile of 50 of them.
void Search100k(benchmark::State& state)
{
    const std::string& index = largeIndex();
    auto reader = MusicLibraryIndexReader::open(index);
    if (!reader) return state.SkipWithError("no index");
    // Words of two syllables and a number, as the tool makes titles: picked by their counts.
    std::vector<std::string> words;
    const char* syllables[] = {"la", "mé", "ro", "ça", "vi", "tõ", "ka", "zü", "ne", "dó", "sa", "pì", "fu", "ré", "go", "bå"};
    for (const char* a : syllables)
        for (const char* b : syllables)
            for (const char* c : syllables) {
                if (words.size() >= 50) break;
                const std::string word = std::string(a) + b + c;
                const auto found = reader->search(word, {MusicLibraryRoot::music});
                if (found && found->size() >= 100 && found->size() <= 1000) words.push_back(word);
            }
    if (words.empty()) return state.SkipWithError("no word matches 100 to 1,000 rows");
    std::vector<double> milliseconds;
    for (auto _ : state) {
        milliseconds.clear();
        for (const std::string& word : words) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(reader->search(word, {MusicLibraryRoot::music}));
            milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["p95_ms"] = milliseconds[static_cast<std::size_t>(0.95 * static_cast<double>(milliseconds.size() - 1))];
    state.counters["queries"] = static_cast<double>(words.size());
}

/// Indexing 10,000 tag-only files (copies of silent templates, tagged with TagLib) with a warm
/// page cache.
void IndexTagOnlyFiles10k(benchmark::State& state)
{
    static qbtest::TemporaryFolder folder;
    static const bool made = [] {
        const char* formats[] = {"mp3", "flac", "m4a", "ogg"};
        for (int i = 0; i < 10000; ++i) {
            const std::string path = folder.pathOf("Music/" + std::to_string(i / 100) + "/" + std::to_string(i) + "." + formats[i % 4]);
            if (!qbtest::TaggedAudioFiles::write(path, {"Tïtle " + std::to_string(i), "Ártist " + std::to_string(i % 50), "Album", "Genre", "", 2000, 1}))
                return false;
        }
        return true;
    }();
    if (!made) return state.SkipWithError("the files could not be made");
    double files = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string index = folder.pathOf("index.sqlite");
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(index + suffix);
        auto writer = MusicLibraryIndexWriter::start(index);
        MusicLibraryScanner scanner(index, **writer);
        const std::atomic<bool> cancelled{false};
        state.ResumeTiming();
        const auto summary = scanner.scan({MusicLibraryRoot::music, folder.pathOf("Music")}, cancelled);
        (*writer)->waitUntilWritten();
        files += summary ? static_cast<double>(summary->written) : 0.0;
    }
    state.counters["files_per_second"] = benchmark::Counter(files, benchmark::Counter::kIsRate);
}

class KeyedObject : public KWCMediaObject {
    QB_OBJECT(KeyedObject)
public:
    KeyedObject() = default;
    KeyedObject(std::string identifier, int key)
    {
        setIdentifier(std::move(identifier));
        setAttributes(ValueDictionary{{"key", Value(key)}});
    }
};

const ClassInfo& KeyedObject::staticClassInfo()
{
    static const auto info = ClassInfo::describe<KeyedObject>("KeyedObject", KWCMediaObject::staticClassInfo());
    return info;
}

/// 100,000 media objects sorted by key in the music-library presentation, up to the sorted
/// content in place.
void SortPresentationByKey100k(benchmark::State& state)
{
    std::mt19937 random(3);
    KWCMediaObjectArray objects;
    for (long i = 0; i < kRows; ++i) objects.push_back(make<KeyedObject>("itunes:" + std::to_string(i), static_cast<int>(random() % 25) - 1));
    const auto group = make<KWCMutableMediaGroup>();
    group->setMediaObjects(objects);
    const auto presentation = make<KWCiTunesMediaGroupMediaObjectsPresentation>();
    presentation->initWithMediaGroup(group);
    const auto byKey = presentation->availableSortOptions()[6];
    bool ascending = false;
    for (auto _ : state) {
        byKey->setAscending(ascending = !ascending);
        presentation->setSortOption(byKey);
        turnMainLoopUntil([&] { return !presentation->isSorting(); });
    }
}

}  // namespace

BENCHMARK(OpenSongsList100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Search100k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(IndexTagOnlyFiles10k)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(SortPresentationByKey100k)->Unit(benchmark::kMillisecond)->Iterations(5);
