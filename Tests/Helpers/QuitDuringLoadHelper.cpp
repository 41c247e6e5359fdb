// Starts loading the audio file named on its command line into a file player that lives for
// the process, as a deck's does, and returns from main as soon as the file is open, without
// turning the main loop again: the process ends while the worker that opened the file hands
// its result over, as when quitting during a load. A test runs it many times: it must end.
#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URL.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s AUDIO-FILE\n", argv[0]);
        return 2;
    }
    // Kept for the process, like the decks' players that the audio controller holds.
    static auto* player = new platform::Ref<QBAudioFilePlayer>(platform::make<QBAudioFilePlayer>());
    (*player)->setURLWithCachedDurationInSeconds(platform::URL::fileURL(argv[1]), 0.0f);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The main loop turns until the worker has the file open (the feeder asks the main
    // thread to start the open), and not once more.
    while (!(*player)->fileLoaded()) {
        if (std::chrono::steady_clock::now() > deadline) return 3;
        auto& loop = platform::RunLoop::main();
        loop.runOnce(platform::RunLoopMode::defaultMode, loop.now() + std::chrono::milliseconds(1));
    }
    return 0;
}
