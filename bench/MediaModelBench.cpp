// The media model's paths that scale with a library: filling a group, membership tests and
// sorting by key.
#include "Pellucor/model/KWCMutableMediaGroup.h"
#include "Pellucor/model/VQCSortExtensions.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/SortDescriptor.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace platform;

namespace {

constexpr std::size_t kLibrarySize = 100000;

class BenchMediaObject : public KWCMediaObject {
    QB_OBJECT(BenchMediaObject)
public:
    explicit BenchMediaObject(std::string identifier = {}) { setIdentifier(std::move(identifier)); }
};

const ClassInfo& BenchMediaObject::staticClassInfo()
{
    static const auto info = ClassInfo::describe<BenchMediaObject>("BenchMediaObject", KWCMediaObject::staticClassInfo());
    return info;
}

KWCMediaObjectArray library()
{
    KWCMediaObjectArray objects;
    objects.reserve(kLibrarySize);
    for (std::size_t i = 0; i < kLibrarySize; ++i) objects.push_back(make<BenchMediaObject>("itunes:" + std::to_string(i * 7919)));
    return objects;
}

/// The whole list replaced: copied, the lookup set rebuilt, the notification posted to one
/// observer, and the observers of "mediaObjects" told. The objects keep their hashes from the
/// first round, as a library's objects do when they are shown again.
void SetMediaObjects100k(benchmark::State& state)
{
    const KWCMediaObjectArray objects = library();
    const auto group = make<KWCMutableMediaGroup>();
    std::size_t posted = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(KWCMediaGroupMediaObjectsDidChangeNotification, group.get(),
                                                                       [&](const Notification&) { ++posted; });
    for (auto _ : state) {
        group->setMediaObjects(objects);
        benchmark::DoNotOptimize(group->mediaObjectsLookupSet().size());
    }
    benchmark::DoNotOptimize(posted);
}
BENCHMARK(SetMediaObjects100k)->Unit(benchmark::kMillisecond);

/// 100,000 membership tests, half of them for objects the group does not hold.
void ContainsMediaObject100kCalls(benchmark::State& state)
{
    const auto group = make<KWCMutableMediaGroup>();
    group->setMediaObjects(library());
    KWCMediaObjectArray probes;
    for (std::size_t i = 0; i < kLibrarySize; ++i)
        probes.push_back(make<BenchMediaObject>("itunes:" + std::to_string(i % 2 == 0 ? i * 7919 : i * 7919 + 1)));
    for (auto _ : state) {
        std::size_t found = 0;
        for (const auto& probe : probes) found += group->containsMediaObject(*probe) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(ContainsMediaObject100kCalls)->Unit(benchmark::kMillisecond);

ValueArray keyNumbers()
{
    std::mt19937 random(16);
    ValueArray keys;
    keys.reserve(kLibrarySize);
    for (std::size_t i = 0; i < kLibrarySize; ++i) keys.emplace_back(static_cast<int>(random() % 25) - 1);  // -1 to 23
    return keys;
}

void sortKeysInCircleOfFifths(benchmark::State& state, const SortDescriptor& byKey)
{
    Defaults::standard().setBoolForKey(true, VQCSortKeysInCircleOfFifthKey);
    const ValueArray keys = keyNumbers();
    for (auto _ : state) benchmark::DoNotOptimize(SortDescriptor::sorted(keys, {byKey}));
    Defaults::standard().removeObjectForKey(VQCSortKeysInCircleOfFifthKey);
}

/// Key numbers sorted round the circle of fifths as a key column sorts them: each number
/// read once, the setting read at every comparison.
void SortKeys100kCircleOfFifths(benchmark::State& state)
{
    sortKeysInCircleOfFifths(state, SortDescriptor("self", SortDirection::ascending, &keyNumberOf,
                                                   [](std::int64_t a, std::int64_t b) { return keyCompare(a, b, true); }));
}
BENCHMARK(SortKeys100kCircleOfFifths)->Unit(benchmark::kMillisecond);

/// The same with the comparator on the values, for comparison.
void SortKeys100kCircleOfFifthsComparingValues(benchmark::State& state)
{
    sortKeysInCircleOfFifths(state, SortDescriptor("self", SortDirection::ascending,
                                                   [](const Value& a, const Value& b) { return keyCompare(a, b, true); }));
}
BENCHMARK(SortKeys100kCircleOfFifthsComparingValues)->Unit(benchmark::kMillisecond);

/// The same numbers in their own order, for comparison.
void SortKeys100kPlainNumbers(benchmark::State& state)
{
    const ValueArray keys = keyNumbers();
    const SortDescriptor plain("self", SortDirection::ascending);
    for (auto _ : state) benchmark::DoNotOptimize(SortDescriptor::sorted(keys, {plain}));
}
BENCHMARK(SortKeys100kPlainNumbers)->Unit(benchmark::kMillisecond);

}  // namespace
