// quib-fuzz: runs the fuzz targets with the seeded mutator, each in a child process with a
// time limit per input and a memory bound; replays saved inputs; writes a target's seeds
// (the start of a libFuzzer corpus).
#include "Fuzz/FuzzDriver.h"
#include "Fuzz/FuzzTargets.h"
#include "Support/ProcessScratchFolder.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using qbfuzz::Bytes;
using qbfuzz::FuzzDriver;
using qbfuzz::FuzzTarget;

// Kept apart from 1, which says that a target failed or had no seeds.
constexpr int kUsageExit = 2;

int usage()
{
    std::cerr << "usage: quib-fuzz list\n"
                 "       quib-fuzz run [--seconds S] [--runs N] [--seed N] [--time-limit-ms MS] [--memory-mb MB]\n"
                 "                     [--artifacts DIR] [--input FILE]... TARGET... | all\n"
                 "       quib-fuzz seeds TARGET DIR\n";
    return kUsageExit;
}

Bytes readFile(const std::string& path)
{
    // The stream buffer iterators hand over raw bytes; formatted reading would skip the bytes that
    // look like white space.
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    // Truncating replaces an earlier file of the same name in full. The stream is a temporary, so
    // the file is closed when the statement ends.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// What the command line of "run" asks for. The target pointers lead into the static list behind
// allFuzzTargets, so they stay valid for the whole process.
struct RunCommand {
    FuzzDriver::Options options;
    std::string artifacts = ".";
    std::vector<std::string> inputFiles;
    std::vector<const FuzzTarget*> targets;
};

// Starts at argument 2, behind the program name and "run". Answers false for a usage error; a
// number that does not parse throws from the standard conversions instead, and main turns that
// into the usage text too.
bool parseRun(int argc, char** argv, RunCommand& command)
{
    // The clock gives each run another seed unless --seed replaces it. runTarget prints the seed,
    // so a run started without one can still be repeated.
    command.options.seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    command.options.duration = std::chrono::seconds(10);
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        // Each option takes a value, so one in last place is refused here, before argv[++i] could
        // step past the last argument.
        if (argument.rfind("--", 0) == 0 && !hasValue) return false;
        // Fractions of a second count: 0.25 becomes 250 ms. The memory option further down is
        // shifted by 20 bits, so 256 becomes 268435456 bytes.
        if (argument == "--seconds") command.options.duration = std::chrono::milliseconds(std::llround(std::stod(argv[++i]) * 1000));
        else if (argument == "--runs") command.options.maximumRuns = std::stoull(argv[++i]);
        else if (argument == "--seed") command.options.seed = std::stoull(argv[++i]);
        else if (argument == "--time-limit-ms") command.options.inputTimeLimit = std::chrono::milliseconds(std::stoll(argv[++i]));
        else if (argument == "--memory-mb") command.options.memoryLimit = std::stoull(argv[++i]) << 20;
        else if (argument == "--artifacts") command.artifacts = argv[++i];
        else if (argument == "--input") command.inputFiles.emplace_back(argv[++i]);
        else if (argument == "all") for (const FuzzTarget& target : qbfuzz::allFuzzTargets()) command.targets.push_back(&target);
        else if (const FuzzTarget* target = qbfuzz::fuzzTargetNamed(argument)) command.targets.push_back(target);
        else {
            std::cerr << "quib-fuzz: no target or option \"" << argument << "\"\n";
            return false;
        }
    }
    // The option stays unset without --input, because a list that is set, even an empty one,
    // switches off seeds and mutation. The files keep the order of the command line, so the
    // failing run of a replay is the index of its --input.
    if (!command.inputFiles.empty()) {
        std::vector<Bytes> inputs;
        for (const std::string& path : command.inputFiles) inputs.push_back(readFile(path));
        command.options.inputs = std::move(inputs);
    }
    return !command.targets.empty();
}

// One line per target; for a failure, where its input is kept and how to run it again.
bool runTarget(const FuzzTarget& target, const RunCommand& command)
{
    // The steady clock does not jump when the system time is changed during a run.
    const auto start = std::chrono::steady_clock::now();
    const FuzzDriver::Report report = FuzzDriver::run(target, command.options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << target.name << ": " << report.runs << " inputs in " << seconds << " s, seed " << command.options.seed
              << ": " << FuzzDriver::describe(report.outcome);
    if (report.outcome == FuzzDriver::Outcome::passed) {
        std::cout << std::endl;
        return true;
    }
    std::cout << " (" << report.detail << ")";
    // A failed setup has no input to keep, so it prints its detail alone.
    if (report.outcome != FuzzDriver::Outcome::setupFailed) {
        std::filesystem::create_directories(command.artifacts);
        // Target, seed and input number are all in the name, so targets failing in one run keep
        // separate files, such as analysis-file-seed5-input12.bin.
        const std::string kept = command.artifacts + "/" + target.name + "-seed" + std::to_string(command.options.seed) +
                                 "-input" + std::to_string(report.failingRun) + ".bin";
        writeFile(kept, report.input);
        std::cout << " at input " << report.failingRun << "; kept as " << kept
                  << "\n  again: quib-fuzz run " << target.name << " --input " << kept
                  << "\n  or:    quib-fuzz run " << target.name << " --seed " << command.options.seed << " --runs "
                  << report.failingRun + 1;
    }
    std::cout << std::endl;
    return false;
}

// Answers the exit status: 2 for an unknown target, 1 when the target makes no seeds, else 0. The
// files are numbered from seed-0.
int writeSeeds(const std::string& name, const std::string& folder)
{
    const FuzzTarget* target = qbfuzz::fuzzTargetNamed(name);
    if (!target) return usage();
    std::filesystem::create_directories(folder);
    const std::vector<Bytes> seeds = target->seeds();
    for (std::size_t i = 0; i < seeds.size(); ++i) writeFile(folder + "/seed-" + std::to_string(i), seeds[i]);
    std::cout << name << ": " << seeds.size() << " seeds written to " << folder << std::endl;
    return seeds.empty() ? 1 : 0;
}

}  // namespace

// The exit status is 0 when all went well, 1 when a target failed or had no seeds to write, and 2
// for a usage error. The environment is set before any target is looked up or run;
// QUIB_VERIFY_ABORTS replaces a value already there, while the other two variables leave the
// caller's choice alone.
int main(int argc, char** argv)
{
    // The settings of the test runs: every file in a folder that goes with the process, and
    // a broken invariant stops the run instead of logging.
    static const qbtest::ProcessScratchFolder scratch;
    ::setenv("QUIB_VERIFY_ABORTS", "1", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QUIB_AUDIO_OUTPUT", "null", 0);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "list") {
        for (const FuzzTarget& target : qbfuzz::allFuzzTargets()) std::cout << target.name << "\n";
        return 0;
    }
    // With any other number of arguments "seeds" falls through to the usage text.
    if (command == "seeds" && argc == 4) return writeSeeds(argv[2], argv[3]);
    if (command != "run") return usage();
    RunCommand run;
    try {
        if (!parseRun(argc, argv, run)) return usage();
    } catch (const std::exception&) {
        return usage();
    }
    bool passed = true;
    // The call stands left of the && so that the remaining targets still run after one has failed.
    for (const FuzzTarget* target : run.targets) passed = runTarget(*target, run) && passed;
    return passed ? 0 : 1;
}
