// Quits as the program does while analyses run: starts three analysis runs over the audio file
// named on its command line, stops every run once each has read audio, says how many analysis
// threads are still alive, shows that a run queued afterwards ends at once, and returns from
// main so that the statics go. Output: "running", "stopped <threads alive>", "late run ended
// <progress>"; exit status 0 when all went so.
#include "Classes/tracks/QBAudioProcessor.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Foundation/URL.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::vector<std::string> kProcessors = {"DJBPMDetector", "DJZGainDetector", "DJWaveformProcessor",
                                              "DJWaveformColorsProcessor", "DJKeyDetector"};

/// The threads of this process whose kernel name is that of a run's or a processor's thread,
/// or of the tempo analysis's helpers.
int analysisThreadsAlive()
{
    std::vector<std::string> names = {platform::Thread::kernelNameFor(platform::Thread::nameForClass("QBAudioProcessor")),
                                      platform::Thread::kernelNameFor(platform::Thread::nameForClass("DJQMBeatTrackingKit"))};
    for (const std::string& processor : kProcessors)
        names.push_back(platform::Thread::kernelNameFor(platform::Thread::nameForClass(processor)));
    int alive = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            ++alive;
            std::fprintf(stderr, "alive: %s %s\n", name.c_str(), task.path().filename().c_str());
        }
    }
    return alive;
}

template <class Condition>
bool waitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

platform::Ref<QBAudioProcessor> runOf(const std::string& path)
{
    auto run = platform::make<QBAudioProcessor>(platform::URL::fileURL(path), nullptr, false);
    run->setProcessorClassNames(kProcessors);
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s AUDIO-FILE\n", argv[0]);
        return 2;
    }
    // Made first on the main thread, as the program does at launch: the settings' writer thread
    // takes the name of the thread that makes it, which would look like a run's.
    platform::Defaults::standard();
    auto queue = platform::make<platform::OperationQueue>();
    queue->setMaxConcurrentOperationCount(3);
    std::vector<platform::Ref<QBAudioProcessor>> runs;
    for (int i = 0; i < 3; ++i) {
        runs.push_back(runOf(argv[1]));
        queue->addOperation(runs.back());
    }
    if (!waitFor([&] { return std::all_of(runs.begin(), runs.end(), [](const auto& run) { return run->currentProgress() > 0.0f; }); }))
        return 3;
    std::printf("running\n");
    std::fflush(stdout);

    QBAudioProcessor::stopAllRuns();
    const bool allCancelled = std::all_of(runs.begin(), runs.end(), [](const auto& run) { return run->isCancelled(); });
    std::printf("stopped %d\n", analysisThreadsAlive());
    std::fflush(stdout);

    auto late = runOf(argv[1]);
    queue->addOperation(late);
    if (!waitFor([&] { return late->isFinished(); }))
        return 4;
    std::printf("late run ended %g\n", static_cast<double>(late->currentProgress()));
    std::fflush(stdout);
    return allCancelled && late->isCancelled() ? 0 : 5;
}
