// Quitting stops the analysis runs in order: once the quit step returns, no run's or
// processor's thread is alive, a run queued afterwards ends at once, and the process then
// ends through its static destructors. In a helper process, since the stop holds for the
// process.
#include "Support/AnalysisAudio.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/HelperProcess.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(QBAudioProcessorQuitTest, StoppingAllRunsJoinsEveryAnalysisThreadBeforeTheProcessEnds)
{
    const qbtest::AudioFixtureFiles files;
    const qbtest::PlanarAudio drums = qbtest::drumAudio(126.0, 240.0);
    const std::string path = files.writeWav("long-drums.wav", {drums.left, drums.right}, static_cast<int>(drums.sampleRate));
    const qbtest::TemporaryFolder home;
    qbtest::HelperProcess helper(qbtest::HelperProcess::pathNextToTest("quib-analysis-quit-helper"), home.path(), {path});
    ASSERT_TRUE(helper.started());
    ASSERT_TRUE(helper.readUntilLineContaining("running", std::chrono::seconds(90)));
    EXPECT_EQ(helper.nextLine(), "stopped 0");
    EXPECT_EQ(helper.nextLine(), "late run ended 0");
    EXPECT_EQ(helper.waitForExit(), 0);
}

}  // namespace
