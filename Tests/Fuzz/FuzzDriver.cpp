/*
 * Runs a fuzz target in a forked child, so that a crash, a hang or exhausted memory ends the child
 * and not the test process. The child makes its starting inputs, bounds its memory, then runs
 * those inputs and after them mutants, putting each one into shared memory before running it. The
 * parent waits, then builds the report from the exit status and the shared state. The mapping must
 * therefore exist before the fork, and each input must be stored before the target sees it.
 */
#include "Fuzz/FuzzDriver.h"

#include "Support/AllocationWatch.h"
#include "Support/TemporaryFolder.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <new>
#include <string_view>

#include <malloc.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qbfuzz {

namespace {

// Exit codes by which the child names its outcome. 0 means the runs ended without a fault; a code
// not listed here is reported as a crash.
constexpr int kFaultExit = 71;
constexpr int kMemoryExit = 72;
constexpr int kSetupExit = 73;

// What the child tells the parent, in memory both see: the input it is on is written here
// before it runs, so it is known however the child ends.
struct SharedState {
    // Stays true until the inputs are made and the memory is bounded. The parent turns any ending
    // before that into setupFailed.
    std::atomic<bool> settingUp{true};
    std::atomic<bool> sanitizerReport{false};
    // Counts finished runs, while `current` is the index of the latest one started. If the input
    // at index 5 fails, both hold 5, since indexes start at 0.
    std::atomic<std::uint64_t> runs{0};
    std::atomic<std::uint64_t> current{0};
    std::atomic<std::uint64_t> size{0};
    char message[2048] = {};
    // The input bytes start right behind the struct, in the extra capacity that SharedMapping
    // reserves.
    std::uint8_t* input() noexcept { return reinterpret_cast<std::uint8_t*>(this + 1); }
};

class SharedMapping {
public:
    explicit SharedMapping(std::size_t inputCapacity) : _length(sizeof(SharedState) + inputCapacity)
    {
        // MAP_SHARED lets the parent see what the child writes after the fork; with a private
        // mapping the writes would stay in the child's own copy.
        void* memory = ::mmap(nullptr, _length, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) throw std::bad_alloc();
        _state = new (memory) SharedState;
    }
    ~SharedMapping() { ::munmap(_state, _length); }
    SharedMapping(const SharedMapping&) = delete;
    SharedMapping& operator=(const SharedMapping&) = delete;
    SharedState& state() noexcept { return *_state; }

private:
    std::size_t _length;
    SharedState* _state;
};

SharedState* g_childState = nullptr;  // for the new-handler, which takes no argument

void writeMessage(SharedState& state, std::string_view text) noexcept
{
    // Longer text is cut to 2047 bytes, which leaves room for the terminator the parent relies on
    // when it reads the message as a C string.
    const std::size_t length = std::min(text.size(), sizeof(state.message) - 1);
    std::memcpy(state.message, text.data(), length);
    state.message[length] = '\0';
}

// Needs g_childState to be set. Leaving through _exit skips the exit handlers and stream flushing
// that the child inherited from the parent.
[[noreturn]] void exitWith(int code, std::string_view text) noexcept
{
    writeMessage(*g_childState, text);
    ::_exit(code);
}

// operator new calls its handler again and again until memory is found, so this one must not
// return.
void memoryExhausted()
{
    exitWith(kMemoryExit, "an allocation passed the memory bound");
}

// Arms a single SIGALRM, as the repeat interval stays zero; a limit of 0 disarms the timer. 2500
// ms becomes 2 s and 500000 µs.
void armTimer(std::chrono::milliseconds limit) noexcept
{
    itimerval timer{};
    timer.it_value.tv_sec = static_cast<time_t>(limit.count() / 1000);
    timer.it_value.tv_usec = static_cast<suseconds_t>((limit.count() % 1000) * 1000);
    ::setitimer(ITIMER_REAL, &timer, nullptr);
}

std::size_t g_allocationBound = 0;

// Judges each allocation by its own size, not by the total. An allocation of exactly the bound
// passes.
void noteAllocation(std::size_t bytes)
{
    if (bytes <= g_allocationBound) return;
    char text[128];   // no allocation inside the allocator's hook
    std::snprintf(text, sizeof text, "an allocation of %zu bytes passed the bound of %zu", bytes, g_allocationBound);
    exitWith(kMemoryExit, text);
}

// The first field of statm is the whole virtual size in pages, the same quantity that RLIMIT_AS
// caps: 1000 pages of 4096 bytes give 4096000.
std::size_t addressSpaceInUse()
{
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

void boundMemory(std::size_t bound)
{
    std::set_new_handler(memoryExhausted);
    if (qbtest::AllocationWatch::seesAllocations()) {
        // The sanitizers map their shadow memory into the address space, so no cap on it can
        // hold; each allocation is bounded instead.
        g_allocationBound = std::min(bound, FuzzDriver::kSanitizedAllocationBound);
        // The bound is set before the hook goes in, because with the initial bound of 0 the first
        // allocation of a byte or more would end the child.
        qbtest::AllocationWatch::watch(noteAllocation);
        return;
    }
    // Few malloc arenas, so that threads the targets start do not each reserve their own
    // 64 MB of address space against the bound.
    ::mallopt(M_ARENA_MAX, 2);
    // The cap covers what is already mapped, so the bound is added on top: with 200 MB in use and
    // a bound of 512 MB the limit is 712 MB.
    const rlim_t limit = addressSpaceInUse() + bound;
    const rlimit cap{limit, limit};
    ::setrlimit(RLIMIT_AS, &cap);
}

std::vector<Bytes> inputsToStartFrom(const FuzzTarget& target, const FuzzDriver::Options& options)
{
    std::vector<Bytes> inputs;
    try {
        inputs = options.inputs ? *options.inputs : target.seeds();
    } catch (const std::exception& error) {
        exitWith(kSetupExit, std::string("making the seeds threw: ") + error.what());
    }
    if (inputs.empty()) exitWith(kSetupExit, "the target made no seed");
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // The shared mapping has room for maximumInputSize bytes, so a larger input would be
        // copied past its end.
        if (inputs[i].size() > options.maximumInputSize)
            exitWith(kSetupExit, "input " + std::to_string(i) + " is larger than the largest input");
        // Inputs given by the caller may be empty, but a target's own seeds may not.
        if (inputs[i].empty() && !options.inputs) exitWith(kSetupExit, "seed " + std::to_string(i) + " is empty");
    }
    return inputs;
}

[[noreturn]] void runChild(const FuzzTarget& target, const FuzzDriver::Options& options, SharedState& state,
                           const std::string& workFolder)
{
    // Comes first, because exitWith and the sanitizer hook reach the parent through this pointer.
    g_childState = &state;
    ::signal(SIGALRM, SIG_DFL);
    // Whatever the target makes lands in the parent's work folder, which the parent removes
    // however the child ends.
    ::setenv("TMPDIR", workFolder.c_str(), 1);
    ::setenv("QUIB_HOME", workFolder.c_str(), 1);
    // A hang while making the seeds ends the child by SIGALRM. Memory is bounded only afterwards,
    // so the seeds do not use up the targets' allowance.
    armTimer(options.setupTimeLimit);
    const std::vector<Bytes> starts = inputsToStartFrom(target, options);
    armTimer(std::chrono::milliseconds(0));
    boundMemory(options.memoryLimit);
    state.settingUp.store(false, std::memory_order_release);

    ByteMutator mutator(options.seed);
    const auto end = std::chrono::steady_clock::now() + options.duration;
    for (std::uint64_t run = 0;; ++run) {
        // The limits apply only once every starting input has run: with 10 starts and maximumRuns
        // of 5, all 10 run and no mutant follows. With maximumRuns at 0 the clock decides, and
        // inputs given by the caller are run once each without mutants.
        if (run >= starts.size()) {
            const bool outOfRuns = options.maximumRuns != 0 ? run >= options.maximumRuns
                                                            : std::chrono::steady_clock::now() >= end;
            if (options.inputs || outOfRuns) break;
        }
        // Mutants come from the starting inputs, never from earlier mutants.
        const Bytes input = run < starts.size()
                                ? starts[run]
                                : mutator.mutate(starts[mutator.below(starts.size())], starts, options.maximumInputSize);
        if (!input.empty()) std::memcpy(state.input(), input.data(), input.size());   // an empty input has no data()
        state.size.store(input.size(), std::memory_order_release);
        state.current.store(run, std::memory_order_release);
        armTimer(options.inputTimeLimit);
        std::string fault;
        try {
            fault = target.run(input);
        } catch (const std::bad_alloc&) {
            exitWith(kMemoryExit, "an allocation failed at the memory bound");
        } catch (const std::exception& error) {
            fault = std::string("an exception escaped the target: ") + error.what();
        }
        // Disarmed before the result is handled, so that time spent between runs cannot count as a
        // hang.
        armTimer(std::chrono::milliseconds(0));
        if (!fault.empty()) exitWith(kFaultExit, fault);
        state.runs.store(run + 1, std::memory_order_release);
    }
    ::_exit(0);
}

std::string signalName(int signal)
{
    const char* name = ::sigdescr_np(signal);
    return std::string("killed by signal ") + std::to_string(signal) + (name ? std::string(" (") + name + ")" : "");
}

}  // namespace

// Stops the timer so that a slow report is not cut short and taken for a hang. The pointer is null
// outside the child, where no flag is set.
void FuzzDriver::sanitizerReportBegins() noexcept
{
    armTimer(std::chrono::milliseconds(0));
    if (g_childState) g_childState->sanitizerReport.store(true, std::memory_order_release);
}

FuzzDriver::Report FuzzDriver::run(const FuzzTarget& target, const Options& options)
{
    const qbtest::TemporaryFolder workFolder;
    SharedMapping mapping(options.maximumInputSize);
    SharedState& state = mapping.state();
    std::fflush(nullptr);  // or the child's exit would repeat what is buffered
    const pid_t child = ::fork();
    if (child < 0) return {Outcome::setupFailed, 0, 0, {}, std::string("fork failed: ") + std::strerror(errno)};
    // runChild does not return, so everything below runs in the parent alone.
    if (child == 0) runChild(target, options, state, workFolder.path());

    int status = 0;
    // A signal handled in the parent can interrupt the wait, which is then simply repeated.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    Report report;
    report.runs = state.runs.load(std::memory_order_acquire);
    report.detail = state.message;
    // Tested before the exit status, since a sanitizer ends the process in its own way and its
    // code or signal would hide the cause.
    if (state.sanitizerReport.load(std::memory_order_acquire)) {
        report.outcome = Outcome::crashed;
        report.detail = "a sanitizer reported a fault (its report is on standard error)";
    } else if (WIFEXITED(status)) {
        switch (WEXITSTATUS(status)) {
        case 0: report.outcome = Outcome::passed; break;
        case kFaultExit: report.outcome = Outcome::fault; break;
        case kMemoryExit: report.outcome = Outcome::outOfMemory; break;
        case kSetupExit: report.outcome = Outcome::setupFailed; break;
        default:
            report.outcome = Outcome::crashed;
            report.detail = "exited with " + std::to_string(WEXITSTATUS(status));
        }
    } else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
        report.outcome = Outcome::hung;
        report.detail = "no answer within the time limit";
    } else {
        report.outcome = Outcome::crashed;
        report.detail = signalName(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    // A hang during setup, for example, becomes setupFailed with "making the seeds: no answer
    // within the time limit". No failing input is copied, as none has run yet.
    if (state.settingUp.load(std::memory_order_acquire)) {
        if (report.outcome != Outcome::setupFailed) report.detail = "making the seeds: " + report.detail;
        report.outcome = Outcome::setupFailed;
    } else if (report.outcome != Outcome::passed) {
        report.failingRun = state.current.load(std::memory_order_acquire);
        const std::size_t size = state.size.load(std::memory_order_acquire);
        report.input.assign(state.input(), state.input() + size);
    }
    return report;
}


const char* FuzzDriver::describe(Outcome outcome) noexcept
{
    switch (outcome) {
    case Outcome::passed: return "passed";
    case Outcome::fault: return "a broken promise";
    case Outcome::crashed: return "a crash";
    case Outcome::hung: return "a hang";
    case Outcome::outOfMemory: return "memory past the bound";
    case Outcome::setupFailed: return "no seeds";
    }
    return "?";
}

}  // namespace qbfuzz

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers call these as a report begins (AddressSanitizer's also for a deadly signal).
extern "C" void __asan_on_error() { qbfuzz::FuzzDriver::sanitizerReportBegins(); }
extern "C" void __ubsan_on_report() { qbfuzz::FuzzDriver::sanitizerReportBegins(); }
#endif
