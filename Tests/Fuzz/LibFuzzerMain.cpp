// The entry points of a libFuzzer binary for one target, named at compile time. libFuzzer
// mutates with coverage feedback and bounds each input's time (-timeout) and memory
// (-rss_limit_mb); a broken promise aborts, which it reports and keeps as a crash.
#include "Fuzz/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#ifndef QUIB_FUZZ_TARGET_NAME
#error "QUIB_FUZZ_TARGET_NAME names the target this binary runs"
#endif

namespace {

const qbfuzz::FuzzTarget* g_target = nullptr;

// libFuzzer's first argument that is not a flag is the corpus folder: a missing or empty
// one starts from the target's own seeds.
void seedCorpus(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') continue;
        const std::filesystem::path corpus = argv[i];
        std::error_code error;
        if (std::filesystem::exists(corpus, error) && !std::filesystem::is_empty(corpus, error)) return;
        std::filesystem::create_directories(corpus, error);
        const auto seeds = g_target->seeds();
        for (std::size_t s = 0; s < seeds.size(); ++s)
            std::ofstream(corpus / ("seed-" + std::to_string(s)), std::ios::binary)
                .write(reinterpret_cast<const char*>(seeds[s].data()), static_cast<std::streamsize>(seeds[s].size()));
        return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ::setenv("QUIB_VERIFY_ABORTS", "1", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QUIB_AUDIO_OUTPUT", "null", 0);
    g_target = qbfuzz::fuzzTargetNamed(QUIB_FUZZ_TARGET_NAME);
    if (!g_target) {
        std::fprintf(stderr, "no fuzz target \"%s\"\n", QUIB_FUZZ_TARGET_NAME);
        std::abort();
    }
    seedCorpus(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string fault = g_target->run({data, size});
    if (!fault.empty()) {
        std::fprintf(stderr, "%s: %s\n", QUIB_FUZZ_TARGET_NAME, fault.c_str());
        std::abort();
    }
    return 0;
}
