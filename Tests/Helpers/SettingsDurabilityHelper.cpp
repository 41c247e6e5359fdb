// Goes through quib's start-up for its settings (the application container, then the
// standard settings store) and then saves one setting over and over, so that a test can kill
// it at any instant and check what the next start finds. Reports on stdout, one line each:
//   "loaded <n> consistent|inconsistent"  the generation found at start (0: none)
//   "saved <n>"                            generation n was written (synchronize said so)
//   "failed <n>"                           writing generation n failed
// It starts saving once it has read a byte on stdin, and ends when stdin closes first.
// Ends with status 1 when the container cannot be made.
#include "KilledHelperProcess.h"
#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kStateKey = "durabilityState";
constexpr std::int64_t kMostGenerations = 1'000'000;  // a bound, should nobody stop it

// One value that holds its generation three times over: a torn or mixed write shows.
platform::Value stateFor(std::int64_t generation)
{
    return platform::Value(platform::ValueDictionary{
        {"generation", generation},
        {"text", "generation " + std::to_string(generation) + " \xC3\xBC"},
        {"list", platform::ValueArray{generation, generation + 1}}});
}

}  // namespace

int main()
{
    if (!killedhelper::start()) return 1;
    platform::Defaults& settings = platform::Defaults::standard();
    const platform::Value found = settings.objectForKey(kStateKey);
    std::int64_t generation = 0;
    if (found.isDictionary())
        if (const auto number = found.asDictionary().find("generation"); number != found.asDictionary().end())
            generation = number->second.toInt64();
    const bool consistent = found.isNone() || found == stateFor(generation);
    killedhelper::report("loaded " + std::to_string(generation) + (consistent ? " consistent" : " inconsistent"));
    // The test looks at the folder as start-up left it before saying go.
    char go;
    if (::read(STDIN_FILENO, &go, 1) != 1) return 0;

    for (std::int64_t next = generation + 1; next < generation + kMostGenerations; ++next) {
        settings.setObjectForKey(stateFor(next), kStateKey);
        killedhelper::report((settings.synchronize() ? "saved " : "failed ") + std::to_string(next));
    }
    return 0;
}
