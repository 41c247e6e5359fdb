// Costs of reading and writing the stored lists: a play queue of track dictionaries as a
// property list in both formats, and the same tree as a keyed archive.
#include "Platform/Foundation/ArchiveReader.h"
#include "Platform/Foundation/ArchiveWriter.h"
#include "Platform/Foundation/PropertyList.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace platform;

namespace {

// Gives the same tree for the same count, so runs are comparable. Each track mixes strings, a
// double, an integer and a date; for i = 125 the BPM is 120 + 5 = 125 and the duration 180 + 5 =
// 185.
Value queueOf(std::int64_t tracks)
{
    ValueArray queue;
    for (std::int64_t i = 0; i < tracks; ++i)
        queue.push_back(ValueDictionary{{"Persistent ID", std::to_string(1000000 + i)},
                                        {"Title", "Track " + std::to_string(i)},
                                        {"BPM", 120.0 + static_cast<double>(i % 40)},
                                        {"Duration", 180 + i % 120},
                                        {"Added", Date::fromReferenceDate(7e8 + static_cast<double>(i))}});
    return Value(std::move(queue));
}

// The second benchmark argument picks the format: 0 is binary, anything else XML.
PropertyList::Format formatOf(const benchmark::State& state)
{
    return state.range(1) == 0 ? PropertyList::Format::binary : PropertyList::Format::xml;
}

void writePropertyList(benchmark::State& state)
{
    // Built before the loop, so only the writing is timed.
    const Value queue = queueOf(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(PropertyList::write(queue, formatOf(state)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The two lists are crossed into four runs: 100 and 1000 tracks, each in binary and in XML.
BENCHMARK(writePropertyList)->ArgsProduct({{100, 1000}, {0, 1}});

void readPropertyList(benchmark::State& state)
{
    // Encoded once, outside the timing, in the format under test.
    const Data data = *PropertyList::write(queueOf(state.range(0)), formatOf(state));
    for (auto _ : state) benchmark::DoNotOptimize(PropertyList::read(data));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Bytes are those of the encoded form, so this rate depends on the format's size while the
    // item rate does not.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.length()));
}
BENCHMARK(readPropertyList)->ArgsProduct({{100, 1000}, {0, 1}});

void archiveRoundTrip(benchmark::State& state)
{
    const Value queue = queueOf(state.range(0));
    for (auto _ : state) {
        // Both directions fall inside the timing, so the result is their sum.
        auto archive = ArchiveWriter::archive(queue, formatOf(state));
        benchmark::DoNotOptimize(ArchiveReader::unarchiveValue(*archive));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Binary only; the single 0 must stay because formatOf reads the second argument.
BENCHMARK(archiveRoundTrip)->ArgsProduct({{100, 1000}, {0}});

}  // namespace
