/*
 * Checks the fuzz driver from outside, by running small targets made for the purpose and comparing
 * each report with what the target was built to do. The table tests share limits short enough to
 * wait for and one misbehaving function whose reaction is picked by a byte of the input, so a case
 * is little more than a trigger and the outcome expected. The other tests cover mutation and its
 * repetition from a seed, the replay of given inputs, and seeds the driver refuses.
 */
#include "Fuzz/FuzzDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <new>

namespace {

using qbfuzz::Bytes;
using qbfuzz::FuzzDriver;
using qbfuzz::FuzzTarget;
using Outcome = FuzzDriver::Outcome;

bool holds(std::span<const std::uint8_t> input, std::uint8_t byte)
{
    return std::find(input.begin(), input.end(), byte) != input.end();
}

// A target that misbehaves in the way its trigger byte names: 'F' a broken promise, 'C' a
// crash, 'H' a hang, 'M' an allocation of far more than the bound, 'E' an exception.
std::string misbehave(std::span<const std::uint8_t> input)
{
    if (holds(input, 'F')) return "the trigger was seen";
    if (holds(input, 'C')) std::raise(SIGSEGV);
    // The volatile flag makes each turn a read the compiler must keep; a loop without side effects
    // could be assumed to end and be removed.
    if (holds(input, 'H'))
        for (volatile bool forever = true; forever;) {
        }
    if (holds(input, 'M')) {
        // Asks for 8 GiB against the 256 MiB of quickOptions. When the allocation fails, the
        // constructor throws std::bad_alloc and neither return is reached.
        std::vector<char> huge(std::size_t(8) << 30, 1);
        return huge.back() == 1 ? "no bound" : "no bound at all";
    }
    if (holds(input, 'E')) throw std::runtime_error("thrown");
    return {};
}

FuzzDriver::Options quickOptions()
{
    FuzzDriver::Options options;
    options.duration = std::chrono::milliseconds(200);
    options.inputTimeLimit = std::chrono::milliseconds(300);
    options.memoryLimit = std::size_t(256) << 20;
    // The setup table depends on this size: its seed of 65 bytes is one byte too large.
    options.maximumInputSize = 64;
    return options;
}

struct OutcomeCase {
    const char* name;
    char trigger;
    Outcome outcome;
};

class FuzzDriverOutcomeTest : public ::testing::TestWithParam<OutcomeCase> {};

// The seeds run first: the second seed holds the trigger, so it is input 1, whatever the
// mutator would make later.
TEST_P(FuzzDriverOutcomeTest, TellsHowTheTargetEndedAndKeepsTheInput)
{
    const Bytes trigger{'x', std::uint8_t(GetParam().trigger), 'y'};
    const FuzzTarget target{"misbehaving", [&] { return std::vector<Bytes>{Bytes{'o', 'k'}, trigger}; }, misbehave};
    const FuzzDriver::Report report = FuzzDriver::run(target, quickOptions());
    EXPECT_EQ(report.outcome, GetParam().outcome) << FuzzDriver::describe(report.outcome) << ": " << report.detail;
    // Only "ok", input 0, has finished; the input that fails is not counted as a run.
    EXPECT_EQ(report.runs, 1u);
    EXPECT_EQ(report.failingRun, 1u);
    EXPECT_EQ(report.input, trigger);
    EXPECT_FALSE(report.detail.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, FuzzDriverOutcomeTest,
    ::testing::Values(OutcomeCase{"fault", 'F', Outcome::fault}, OutcomeCase{"crash", 'C', Outcome::crashed},
                      OutcomeCase{"hang", 'H', Outcome::hung}, OutcomeCase{"memory", 'M', Outcome::outOfMemory},
                      OutcomeCase{"exception", 'E', Outcome::fault}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FuzzDriverTest, MutantsReachAByteNoSeedHoldsAndTheSeedReplaysIt)
{
    // The one seed is sixteen zero bytes, so 0xab can only come from the mutator.
    const FuzzTarget target{"needle", [] { return std::vector<Bytes>{Bytes(16, 0)}; },
                            [](std::span<const std::uint8_t> input) {
                                return holds(input, 0xab) ? std::string("found") : std::string();
                            }};
    FuzzDriver::Options options = quickOptions();
    options.duration = std::chrono::seconds(30);
    options.seed = 5;
    const FuzzDriver::Report found = FuzzDriver::run(target, options);
    ASSERT_EQ(found.outcome, Outcome::fault);
    EXPECT_GT(found.failingRun, 0u);
    EXPECT_TRUE(holds(found.input, 0xab));

    // Inputs count from 0, so reaching input 40 takes 41 runs. With 40 the last run below stops
    // just short of it and passes.
    options.maximumRuns = found.failingRun + 1;
    const FuzzDriver::Report again = FuzzDriver::run(target, options);
    EXPECT_EQ(again.outcome, Outcome::fault);
    EXPECT_EQ(again.failingRun, found.failingRun);
    EXPECT_EQ(again.input, found.input);

    // A maximum of 0 would mean no limit, so this step needs the failing run to be above 0, as
    // checked earlier.
    options.maximumRuns = found.failingRun;
    EXPECT_EQ(FuzzDriver::run(target, options).outcome, Outcome::passed);
}

TEST(FuzzDriverTest, GivenInputsRunAloneWithoutSeedsOrMutants)
{
    int seedsMade = 0;
    // The seed holds the trigger 'F', so a run that used it would end as a fault instead of
    // passing.
    const FuzzTarget target{"replay", [&] { ++seedsMade; return std::vector<Bytes>{Bytes{'F'}}; }, misbehave};
    FuzzDriver::Options options = quickOptions();
    // An empty input is fine in a replay, although the driver refuses an empty seed.
    options.inputs = std::vector<Bytes>{Bytes{'a'}, Bytes{}, Bytes{'b'}};
    const FuzzDriver::Report report = FuzzDriver::run(target, options);
    EXPECT_EQ(report.outcome, Outcome::passed);
    EXPECT_EQ(report.runs, 3u);
    EXPECT_EQ(seedsMade, 0);
}

struct SetupCase {
    const char* name;
    std::vector<Bytes> seeds;
};

class FuzzDriverSetupTest : public ::testing::TestWithParam<SetupCase> {};

TEST_P(FuzzDriverSetupTest, RefusesToRunWithoutUsableSeeds)
{
    const FuzzTarget target{"unseeded", [] { return GetParam().seeds; }, misbehave};
    const FuzzDriver::Report report = FuzzDriver::run(target, quickOptions());
    EXPECT_EQ(report.outcome, Outcome::setupFailed);
    EXPECT_EQ(report.runs, 0u);
    EXPECT_FALSE(report.detail.empty());
}

// In the second case 'a' alone would do, so one empty seed is enough for the whole set to be
// refused.
INSTANTIATE_TEST_SUITE_P(Table, FuzzDriverSetupTest,
    ::testing::Values(SetupCase{"none", {}}, SetupCase{"empty", {Bytes{'a'}, Bytes{}}},
                      SetupCase{"tooLarge", {Bytes(65, 'a')}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
