/*
 * Runs one loop turn at a time: poll the descriptors, fire due timers, then run posted blocks.
 * Other threads change the shared lists under one mutex and then write to an eventfd, which ends a
 * wait in progress. Callbacks run with the mutex released, so they may add work, stop the loop or
 * start a nested run. Each run pushes a frame holding its mode and limit, and the innermost frame
 * decides which timers and sources take part. Without Qt, a run repeats waiting turns itself;
 * inside Qt, the bridge calls for turns that never wait, and after each one the next is scheduled.
 */
#include "Platform/Foundation/RunLoop.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/FileDescriptorSource.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/QtEventLoopBridge.h"
#include "Platform/Foundation/Timer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

struct TimerEntry {
    std::shared_ptr<Timer> timer;
    RunLoopMode mode;
    // The value of the turn counter when the timer was added. The timer may fire only in a turn
    // with a higher number, so one added by a callback waits for a later turn.
    std::uint64_t addedInTurn;
};

// Lets delayed performs be found by target and tag. The timer is held weakly because the loop's
// timer list keeps it alive, so an expired pointer means the perform is over.
struct PerformEntry {
    std::weak_ptr<Timer> timer;
    // Compared by address only and never dereferenced, so it may outlive the object.
    const Object* target;
    std::string tag;
};

struct SourceEntry {
    std::shared_ptr<FileDescriptorSource> source;
    RunLoopMode mode;
};

struct PostedBlock {
    // Taken from a counter under the lock, so the queue is in rising order and a turn can stop at
    // the first block that is too new.
    std::uint64_t sequence;
    std::function<void()> block;
};

/// One run of the loop, innermost last.
struct RunFrame {
    RunLoopMode mode;
    // Empty for a run that only a stop ends.
    std::optional<MonotonicTime> limit;
    // Set only for runs inside Qt, where the turn that ends the run and the code waiting for it
    // are different functions. A plain run keeps its result in a local variable.
    std::optional<RunLoopResult> result;
    /// Whether the run has had its first turn: a run ends at its limit only after one.
    bool turned = false;
};

// Splits a span into whole seconds and the remaining nanoseconds, as timespec requires: 2.5 s
// becomes 2 s and 500000000 ns. The caller clamps negative spans to zero first.
timespec toTimespec(Duration span)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(span - seconds);
    return timespec{static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
}

}  // namespace

// The lock guards the clock pointer, the lists and the two counters. The frames and the bridge are
// not guarded and belong to the loop's thread. Methods ending in "Locked" expect the caller to
// hold the lock, which is not recursive.
struct RunLoop::Impl {
    RunLoop& owner;
    mutable std::mutex lock;
    std::shared_ptr<const Clock> clock;
    std::vector<TimerEntry> timers;
    std::vector<PerformEntry> performs;
    std::vector<SourceEntry> sources;
    std::deque<PostedBlock> posted;
    std::uint64_t nextPostSequence = 0;
    // Raised at the start of every turn, nested ones included, so an outer turn keeps its own
    // number in a local variable.
    std::uint64_t turn = 0;
    int wakeFd = -1;
    std::atomic<bool> stopRequested{false};
    bool isMain = false;
    std::vector<RunFrame> frames;                 // the loop's thread
    std::unique_ptr<QtEventLoopBridge> bridge;    // the main loop, main thread

    explicit Impl(RunLoop& loop) : owner(loop) {}

    // Takes the lock because setClock() may swap the pointer. Code already holding the lock must
    // read the clock directly, or it would deadlock.
    MonotonicTime now() const noexcept
    {
        const std::lock_guard guard(lock);
        return clock->now();
    }

    // The strict comparison of turns keeps new timers out of the current turn: one added during
    // turn 7 records 7, so it is refused in turn 7 and accepted in turn 8.
    bool isDue(const TimerEntry& entry, RunLoopMode mode, std::uint64_t thisTurn, MonotonicTime time) const
    {
        return entry.timer->isValid() && runLoopModeIncludes(entry.mode, mode) && entry.addedInTurn < thisTurn &&
               entry.timer->fireDate() && *entry.timer->fireDate() <= time;
    }

    // Ignores the turn in which a timer was added, so a timer that may not fire yet still limits
    // the next wait. Empty when no valid timer with a date takes part in the mode.
    std::optional<MonotonicTime> nextTimerDateLocked(RunLoopMode mode) const
    {
        std::optional<MonotonicTime> next;
        for (const TimerEntry& entry : timers) {
            if (!entry.timer->isValid() || !runLoopModeIncludes(entry.mode, mode) || !entry.timer->fireDate()) continue;
            if (!next || *entry.timer->fireDate() < *next) next = entry.timer->fireDate();
        }
        return next;
    }

    bool hasDueWorkLocked(RunLoopMode mode) const
    {
        if (!posted.empty()) return true;
        const MonotonicTime time = clock->now();
        // Asks on behalf of the next turn, hence turn + 1: a timer added during the current turn
        // already counts here.
        return std::any_of(timers.begin(), timers.end(),
                           [&](const TimerEntry& entry) { return isDue(entry, mode, turn + 1, time); });
    }

    /// Removes what is invalid or cancelled. The removed objects are handed back so that they
    /// die outside the lock: their callbacks may own objects whose destructors use the loop.
    /// A holder keeping an invalid timer keeps its callback too, so callbacks should capture
    /// counted objects weakly (Timer::targeted does).
    void pruneLocked(std::vector<std::shared_ptr<Timer>>& deadTimers,
                     std::vector<std::shared_ptr<FileDescriptorSource>>& deadSources)
    {
        std::erase_if(timers, [&](TimerEntry& entry) {
            if (entry.timer->isValid()) return false;
            deadTimers.push_back(std::move(entry.timer));
            return true;
        });
        // Timers moved out just above are still held by deadTimers, so their perform entries have
        // not expired yet and go in a later prune.
        std::erase_if(performs, [](const PerformEntry& entry) { return entry.timer.expired(); });
        std::erase_if(sources, [&](SourceEntry& entry) {
            if (!entry.source->isCancelled()) return false;
            deadSources.push_back(std::move(entry.source));
            return true;
        });
    }

    static void dispose(std::vector<std::shared_ptr<Timer>>& deadTimers,
                        std::vector<std::shared_ptr<FileDescriptorSource>>& deadSources)
    {
        // The hook holds a raw pointer to the loop. A holder may keep the source longer than the
        // loop lives, so the hook is cleared once the loop lets go of the source.
        for (auto& source : deadSources) source->setCancelHook({});
        deadTimers.clear();
        deadSources.clear();
    }

    /// One turn: waits until `waitLimit` at most for work, then handles readable sources, due
    /// timers and the blocks posted before the turn began.
    bool turnOnce(RunLoopMode mode, MonotonicTime waitLimit)
    {
        std::vector<std::shared_ptr<Timer>> deadTimers;
        std::vector<std::shared_ptr<FileDescriptorSource>> deadSources;
        std::vector<pollfd> pollFds;
        std::vector<std::shared_ptr<FileDescriptorSource>> polled;
        std::uint64_t thisTurn = 0;
        std::uint64_t postedLimit = 0;
        std::optional<Duration> timeout;  // none: wait until woken
        {
            const std::lock_guard guard(lock);
            thisTurn = ++turn;
            // Blocks posted from here on get this number or a higher one and are left for a later
            // turn.
            postedLimit = nextPostSequence;
            pruneLocked(deadTimers, deadSources);
            // The wake descriptor takes slot 0, so polled[i] belongs to pollFds[i + 1]. The loop
            // that reads the events relies on this offset.
            pollFds.push_back({wakeFd, POLLIN, 0});
            for (const SourceEntry& entry : sources) {
                if (!runLoopModeIncludes(entry.mode, mode)) continue;
                pollFds.push_back({entry.source->fd(), POLLIN, 0});
                // The strong reference keeps the source alive through the wait and its handler,
                // even if a nested run prunes it from the list.
                polled.push_back(entry.source);
            }
            const MonotonicTime time = clock->now();
            const bool ready = !posted.empty() || stopRequested.load(std::memory_order_acquire) ||
                               std::any_of(timers.begin(), timers.end(), [&](const TimerEntry& entry) {
                                   return isDue(entry, mode, thisTurn, time);
                               });
            // A limit already reached makes the poll return at once. Turns inside Qt pass the
            // smallest possible time to get this.
            if (ready || waitLimit <= time) {
                timeout = Duration::zero();
            } else if (clock->isManual()) {
                timeout = std::nullopt;  // only the one who moves the clock brings timers due
            } else {
                MonotonicTime until = waitLimit;
                // Waits for whichever comes first. At 3 s, with a limit of 10 s and a timer due at
                // 4 s, the timeout is 1 s.
                if (const auto next = nextTimerDateLocked(mode)) until = std::min(until, *next);
                timeout = until - time;
            }
        }
        dispose(deadTimers, deadSources);

        // The lock is free during the wait so that others can add work. A wake-up written between
        // the unlock and the poll is not lost, because the eventfd stays readable until it is
        // read.
        bool handled = waitForSources(pollFds, timeout);
        for (std::size_t index = 0; index < polled.size(); ++index) {
            const short events = pollFds[index + 1].revents;
            if (events & POLLNVAL) {
                log("Warning: read source on descriptor %d was closed before it was cancelled", polled[index]->fd());
                // A closed descriptor would be reported again at once on every poll. Cancelling
                // the source lets the next prune drop it.
                polled[index]->cancel();
            } else if (events & (POLLIN | POLLHUP | POLLERR)) {
                // Hang-ups and errors go to the handler too, since poll reports them unasked and
                // would keep returning at once if nobody dealt with them.
                polled[index]->handleReadable();
                handled = true;
            }
        }
        // The bitwise form matters: a short-circuiting "or" would skip timers and blocks whenever
        // a source had been handled.
        handled |= fireDueTimers(mode, thisTurn);
        handled |= runPostedBlocks(postedLimit);
        return handled;
    }

    /// Polls; true when the loop was woken (which counts as work: someone asked for a turn).
    bool waitForSources(std::vector<pollfd>& pollFds, std::optional<Duration> timeout)
    {
        timespec span{};
        // The clamp is needed because ppoll rejects a negative timeout. No timeout becomes a null
        // pointer below, which waits without limit.
        if (timeout) span = toTimespec(std::max(*timeout, Duration::zero()));
        const int count = ppoll(pollFds.data(), pollFds.size(), timeout ? &span : nullptr, nullptr);
        if (count <= 0) {
            for (pollfd& entry : pollFds) entry.revents = 0;  // EINTR or nothing ready
            return false;
        }
        if (pollFds[0].revents & POLLIN) {
            std::uint64_t wakes = 0;
            // One read resets the eventfd counter, so three wake-ups before it cost one turn.
            // Without the read, every later poll would return at once.
            [[maybe_unused]] const ssize_t got = read(wakeFd, &wakes, sizeof wakes);
        }
        return false;
    }

    // Collects the due timers under the lock and fires them without it. Each timer is listed once
    // and measured against one time, so even a short repeating timer fires at most once here.
    bool fireDueTimers(RunLoopMode mode, std::uint64_t thisTurn)
    {
        std::vector<std::shared_ptr<Timer>> due;
        MonotonicTime time;
        {
            const std::lock_guard guard(lock);
            time = clock->now();
            for (const TimerEntry& entry : timers)
                if (isDue(entry, mode, thisTurn, time)) due.push_back(entry.timer);
        }
        // Earliest date first, with equal dates in the order they were added: timers dated 5, 3
        // and 5 fire as 3, first 5, second 5.
        std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return *a->fireDate() < *b->fireDate(); });
        bool fired = false;
        for (const auto& timer : due) {
            // An earlier callback (or a nested run) may have invalidated or moved it.
            if (!timer->isValid() || !timer->fireDate() || *timer->fireDate() > time) continue;
            timer->fireOnLoop(time);
            fired = true;
        }
        return fired;
    }

    bool runPostedBlocks(std::uint64_t postedLimit)
    {
        bool ran = false;
        for (;;) {
            std::function<void()> block;
            {
                const std::lock_guard guard(lock);
                // With a limit of 5, blocks 3 and 4 run, while a block they post gets number 5 or
                // higher and stays queued. A nested run may already have taken some of the blocks,
                // which leaves fewer to run here.
                if (posted.empty() || posted.front().sequence >= postedLimit) break;
                block = std::move(posted.front().block);
                posted.pop_front();
            }
            block();
            ran = true;
        }
        return ran;
    }

    // Reads and clears the request in one step, so a request ends one run only. Several requests
    // made before this point count as one.
    bool consumeStop() noexcept { return stopRequested.exchange(false, std::memory_order_acq_rel); }

    // --- inside Qt's event loop ---------------------------------------------------------

    bool usesQt() const
    {
        // Locks only while asking the clock, so callers must not hold the lock.
        const bool manual = [this] {
            const std::lock_guard guard(lock);
            return clock->isManual();
        }();
        return isMain && !manual && isMainThread() && QtEventLoopBridge::applicationExists();
    }

    QtEventLoopBridge& attachedBridge()
    {
        // Builds a new bridge when there is none yet or the old one is no longer attached.
        if (!bridge || !bridge->isAttached())
            bridge = std::make_unique<QtEventLoopBridge>(wakeFd, [this] { qtTurn(); });
        return *bridge;
    }

    /// A turn granted by Qt: ends the innermost run when it is over, else handles what is
    /// due and asks Qt for the next turn.
    void qtTurn()
    {
        if (!frames.empty()) {
            RunFrame& frame = frames.back();
            // Stop is tested before the limit, so a run that meets both reports stopped.
            if (consumeStop()) frame.result = RunLoopResult::stopped;
            else if (frame.turned && frame.limit && now() >= *frame.limit) frame.result = RunLoopResult::timedOut;
            if (frame.result) {
                // No further turn is scheduled here: runInQt() pops the frame first and then
                // schedules for whatever run remains.
                bridge->exitNestedLoop();
                return;
            }
        }
        const RunLoopMode mode = frames.empty() ? RunLoopMode::defaultMode : frames.back().mode;
        turnOnce(mode, MonotonicTime::min());
        // Looks the frame up again because nested runs during the turn may have grown the vector
        // and moved its elements.
        if (!frames.empty()) frames.back().turned = true;
        scheduleQtTurn();
    }

    // Tells the bridge what to watch and when to call next, judged by the innermost run. It has to
    // be repeated whenever the frames, timers or sources change, which is why each turn ends with
    // it.
    void scheduleQtTurn()
    {
        if (!bridge || !bridge->isAttached()) return;
        const RunLoopMode mode = frames.empty() ? RunLoopMode::defaultMode : frames.back().mode;
        std::optional<MonotonicTime> next;
        std::vector<int> fds;
        bool immediate = stopRequested.load(std::memory_order_acquire);
        MonotonicTime time;
        {
            const std::lock_guard guard(lock);
            time = clock->now();
            immediate = immediate || hasDueWorkLocked(mode);
            next = nextTimerDateLocked(mode);
            for (const SourceEntry& entry : sources)
                if (!entry.source->isCancelled() && runLoopModeIncludes(entry.mode, mode)) fds.push_back(entry.source->fd());
        }
        // The run's limit counts like a timer date. With a timer at 8 s and a limit at 5 s, the
        // next turn comes at 5 s, so the run can end on time.
        if (!frames.empty() && frames.back().limit) next = next ? std::min(*next, *frames.back().limit) : *frames.back().limit;
        bridge->watch(fds);
        if (immediate) bridge->scheduleTurn(Duration::zero());
        else if (next) bridge->scheduleTurn(*next - time);
        else bridge->scheduleTurn(std::nullopt);
    }

    // Expects the frame to be pushed already, and pops it itself. The result normally comes from
    // qtTurn(), which fills it in before leaving the nested loop.
    RunLoopResult runInQt()
    {
        attachedBridge();
        scheduleQtTurn();
        bridge->scheduleTurn(Duration::zero());  // the first turn checks stop and limit
        while (!frames.back().result) {
            bridge->runNestedLoop();
            if (!bridge->isAttached() || frames.back().result) break;
            // Qt's loop ended for its own reasons (the application quit): this run ends too.
            frames.back().result = RunLoopResult::stopped;
        }
        const RunLoopResult result = frames.back().result.value_or(RunLoopResult::stopped);
        // Popped before rescheduling, so that the outer run's mode and limit are used.
        frames.pop_back();
        if (bridge && bridge->isAttached()) scheduleQtTurn();  // an outer run may wait for other things
        return result;
    }

    RunLoopResult runFrame(RunLoopMode mode, std::optional<MonotonicTime> limit)
    {
        // The common mode is a set for adding timers and sources, not a mode to run in, so it is
        // replaced by the default mode.
        if (!QB_VERIFY(mode != RunLoopMode::common)) mode = RunLoopMode::defaultMode;
        frames.push_back({mode, limit, std::nullopt});
        if (usesQt()) return runInQt();
        RunLoopResult result = RunLoopResult::stopped;
        for (;;) {
            // The turn comes before both checks, so even a limit in the past gets one turn. A stop
            // requested earlier keeps that turn from waiting and then ends the run.
            turnOnce(mode, limit.value_or(MonotonicTime::max()));
            if (consumeStop()) break;
            if (limit && now() >= *limit) {
                result = RunLoopResult::timedOut;
                break;
            }
        }
        frames.pop_back();
        return result;
    }
};

RunLoop::RunLoop(std::shared_ptr<const Clock> clock) : _impl(std::make_unique<Impl>(*this))
{
    _impl->clock = clock ? std::move(clock) : Clock::steady();
    // Non-blocking, so neither draining an empty counter nor waking the loop can hang a thread.
    _impl->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    QB_ASSERT(_impl->wakeFd >= 0);
}

RunLoop::~RunLoop()
{
    std::vector<std::shared_ptr<Timer>> deadTimers;
    std::vector<std::shared_ptr<FileDescriptorSource>> deadSources;
    {
        const std::lock_guard guard(_impl->lock);
        for (TimerEntry& entry : _impl->timers) {
            // Others may still hold the timer, so its pointer to this loop is cleared.
            entry.timer->_loop = nullptr;
            // Moved out so that the loop's references are dropped after the lock is released, as a
            // callback's destructor may use the loop.
            deadTimers.push_back(std::move(entry.timer));
        }
        for (SourceEntry& entry : _impl->sources) deadSources.push_back(std::move(entry.source));
        _impl->timers.clear();
        _impl->sources.clear();
    }
    for (auto& source : deadSources) source->setCancelHook({});
    // The bridge was given the wake descriptor, so it goes before the descriptor is closed.
    _impl->bridge.reset();
    close(_impl->wakeFd);
}

RunLoop& RunLoop::main()
{
    // Never destroyed: statics that post to it while the process exits find it still there.
    static RunLoop* const loop = [] {
        auto* made = new RunLoop();
        made->_impl->isMain = true;
        return made;
    }();
    return *loop;
}

RunLoop& RunLoop::current()
{
    if (isMainThread()) return main();
    // Destroyed when its thread ends, so other threads must not use a reference to it beyond that.
    thread_local RunLoop loop;
    return loop;
}

void RunLoop::setClock(std::shared_ptr<const Clock> clock)
{
    {
        const std::lock_guard guard(_impl->lock);
        _impl->clock = clock ? std::move(clock) : Clock::steady();
    }
    // A wait in progress was computed from the old clock and has to be worked out again.
    wakeUp();
}

MonotonicTime RunLoop::now() const noexcept
{
    return _impl->now();
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer, RunLoopMode mode)
{
    if (!timer || !timer->isValid()) return;
    {
        const std::lock_guard guard(_impl->lock);
        // A timer belongs to one loop at a time, because it keeps a single pointer back to its
        // loop.
        if (!QB_VERIFY(timer->_loop == nullptr || timer->_loop == this)) return;
        const auto found = std::find_if(_impl->timers.begin(), _impl->timers.end(),
                                        [&](const TimerEntry& entry) { return entry.timer == timer; });
        if (found != _impl->timers.end()) {
            // Adding again widens the modes and leaves the date alone: default (1) joined with
            // tracking (2) gives common (3).
            found->mode = runLoopModeUnion(found->mode, mode);
        } else {
            // A date already set is kept. Otherwise the first one is an interval from now: added
            // at 10 s with an interval of 2 s, it is due at 12 s.
            if (!timer->_fireDate) timer->_fireDate = _impl->clock->now() + timer->_interval;
            timer->_loop = this;
            _impl->timers.push_back({timer, mode, _impl->turn});
        }
    }
    wakeUp();
}

std::shared_ptr<FileDescriptorSource> RunLoop::addReadSource(int fd, std::function<void()> onReadable, RunLoopMode mode)
{
    auto source = std::make_shared<FileDescriptorSource>(fd, std::move(onReadable));
    // Set before the source is listed, so that a cancel from then on wakes a poll that is still
    // watching the descriptor.
    source->setCancelHook([this] { wakeUp(); });
    {
        const std::lock_guard guard(_impl->lock);
        _impl->sources.push_back({source, mode});
    }
    wakeUp();
    return source;
}

void RunLoop::post(std::function<void()> block)
{
    {
        const std::lock_guard guard(_impl->lock);
        // Numbering and queuing happen under the same lock, which keeps the queue sorted even when
        // several threads post at once.
        _impl->posted.push_back({_impl->nextPostSequence++, std::move(block)});
    }
    wakeUp();
}

void RunLoop::schedulePerform(Object& target, Duration delay, std::function<void(Object&)> action, std::string tag,
                              RunLoopMode mode)
{
    // The target is locked for the length of the action, so it cannot die midway. If it is already
    // gone, the timer fires without effect.
    auto timer = Timer::make(delay, Repeats::no, [weak = Weak<Object>(&target), action = std::move(action)](Timer&) {
        if (const Ref<Object> strong = weak.lock()) action(*strong);
    });
    {
        const std::lock_guard guard(_impl->lock);
        // Recorded before the timer is added. A cancel that comes between the two steps
        // invalidates the timer, and addTimer() then ignores it.
        _impl->performs.push_back({timer, &target, std::move(tag)});
    }
    addTimer(timer, mode);
}

void RunLoop::cancelPerforms(const Object& target)
{
    const std::lock_guard guard(_impl->lock);
    std::erase_if(_impl->performs, [&](const PerformEntry& entry) {
        if (entry.target != &target) return false;
        // The invalidated timer stays in the loop's list until the next prune, and the validity
        // checks skip it until then.
        if (const auto timer = entry.timer.lock()) timer->invalidate();
        return true;
    });
}

void RunLoop::cancelPerforms(const Object& target, std::string_view tag)
{
    const std::lock_guard guard(_impl->lock);
    std::erase_if(_impl->performs, [&](const PerformEntry& entry) {
        if (entry.target != &target || entry.tag != tag) return false;
        if (const auto timer = entry.timer.lock()) timer->invalidate();
        return true;
    });
}

void RunLoop::run()
{
    _impl->runFrame(RunLoopMode::defaultMode, std::nullopt);
}

RunLoopResult RunLoop::runUntil(MonotonicTime limit, RunLoopMode mode)
{
    return _impl->runFrame(mode, limit);
}

bool RunLoop::runOnce(RunLoopMode mode, MonotonicTime limit)
{
    if (!QB_VERIFY(mode != RunLoopMode::common)) mode = RunLoopMode::defaultMode;
    // The frame makes currentMode() and isRunning() correct for callbacks during this turn.
    _impl->frames.push_back({mode, limit, std::nullopt});
    const bool handled = _impl->turnOnce(mode, limit);
    // Clears the request so that it does not carry over and end an outer or later run.
    _impl->consumeStop();  // this turn was the innermost run
    _impl->frames.pop_back();
    return handled;
}

void RunLoop::stop()
{
    // Stored before the wake-up, so a loop woken by it finds the request.
    _impl->stopRequested.store(true, std::memory_order_release);
    wakeUp();
}

RunLoopMode RunLoop::currentMode() const noexcept
{
    // Reads the frames without the lock, so it is meant for the loop's own thread.
    return _impl->frames.empty() ? RunLoopMode::defaultMode : _impl->frames.back().mode;
}

bool RunLoop::isRunning() const noexcept
{
    return !_impl->frames.empty();
}

std::optional<MonotonicTime> RunLoop::nextTimerDate(RunLoopMode mode) const
{
    const std::lock_guard guard(_impl->lock);
    return _impl->nextTimerDateLocked(mode);
}

bool RunLoop::hasDueWork(RunLoopMode mode) const
{
    const std::lock_guard guard(_impl->lock);
    return _impl->hasDueWorkLocked(mode);
}

// May take the lock through usesQt(), so call it only after releasing the lock.
void RunLoop::wakeUp() noexcept
{
    // Work added on the main thread while Qt runs its own loop must still get a turn.
    if (_impl->isMain && isMainThread() && (!_impl->bridge || !_impl->bridge->isAttached()) && _impl->usesQt())
        _impl->attachedBridge();
    const std::uint64_t one = 1;
    // The result can be ignored: the write is refused only when the counter is full, and then the
    // descriptor is readable and the loop wakes anyway.
    [[maybe_unused]] const ssize_t written = write(_impl->wakeFd, &one, sizeof one);
}

}  // namespace platform
