// The entry point of every test binary: each run keeps its files in a folder of its own that
// goes once the process has ended (see ProcessScratchFolder), failed checks stop the test instead
// of logging, and every test finds the process-wide registries as the suite left them.
#include "Support/ProcessScratchFolder.h"
#include "Support/RegistryResetListener.h"

#include "Platform/Foundation/WorkerPool.h"
#include "Platform/MIDI/MidiEndpointManager.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    static const qbtest::ProcessScratchFolder scratch;
    ::setenv("QUIB_VERIFY_ABORTS", "1", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QUIB_AUDIO_OUTPUT", "null", 0);
    ::testing::InitGoogleTest(&argc, argv);
    // The machine's MIDI is opened here, before any test: where it cannot be, the one line that
    // says so falls outside every test, not into whichever test's log a leftover device scan
    // (a shared registry outlives the test that made it) reaches first.
    platform::MidiEndpointManager::sharedManager();
    // What a test registers in the process-wide registries goes with it, so order never matters.
    ::testing::UnitTest::GetInstance()->listeners().Append(new qbtest::RegistryResetListener);
    const int result = RUN_ALL_TESTS();
    // Work a test left on the pool (a waveform picture still being drawn) ends before the
    // statics it uses go.
    platform::WorkerPool::shared().waitUntilIdle(std::chrono::seconds(10));
    return result;
}
