#include "Platform/Foundation/CoalescedFileWriter.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/Thread.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {
namespace {

using Files = Result<std::vector<FileContents>>;

VoidResult writeFiles(const Files& files)
{
    if (!files) return files.error();
    for (const FileContents& file : *files) {
        if (VoidResult folder = FileManager::createFolder(paths::deletingLastComponent(file.path)); !folder)
            return Error(folder.error().domain(), folder.error().code(), "Could not write '" + file.path + "': " + folder.error().description());
        if (VoidResult written = FileManager::writeAtomically(file.bytes, file.path); !written) return written;
    }
    return {};
}

std::string capitalized(std::string text)
{
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z') text.front() = static_cast<char>(text.front() - 'a' + 'A');
    return text;
}

}  // namespace

struct CoalescedFileWriter::State {
    State(std::string name, ContentsThread where, Contents taking)
        : what(std::move(name)), thread(where), contents(std::move(taking))
    {
    }

    /// Writes `files`, taken at `generation`, unless a newer write (or a discard) came first.
    /// Under `writeLock`.
    bool write(std::uint64_t taken, const Files& files)
    {
        {
            std::lock_guard guard(lock);
            if (taken <= savedGeneration) return true;
        }
        if (const VoidResult written = writeFiles(files); !written) {
            // Said once: the writer retries quietly until a write succeeds again.
            if (!failing)
                log("Error: could not write %@: %@; the changes are kept and the write is retried", what,
                    written.error().description());
            failing = true;
            return false;
        }
        if (std::exchange(failing, false) && !files->empty())
            log("%@ written to %@ again", capitalized(what), files->front().path);
        std::lock_guard guard(lock);
        savedGeneration = std::max(savedGeneration, taken);
        return true;
    }

    /// Takes the contents on the calling thread and writes them.
    bool writeNow()
    {
        std::lock_guard writing(writeLock);
        std::uint64_t taken = 0;
        {
            std::lock_guard guard(lock);
            if (generation == savedGeneration) return true;
            taken = generation;
        }
        return write(taken, contents());
    }

    /// Main thread: hands the writer thread the contents it asked for.
    void takeOnMain()
    {
        std::uint64_t taken = 0;
        {
            std::lock_guard guard(lock);
            // Stopping: the store may be going, and its own destruction writes what is pending.
            if (stopping || !awaitingMain) return;
            taken = generation;
        }
        Files files = contents();
        {
            std::lock_guard guard(lock);
            awaitingMain = false;
            fromMain.emplace(taken, std::move(files));
        }
        wake.notify_all();
    }

    /// Waits for a burst of changes to end, then writes it; retries a failed write.
    void run(const std::shared_ptr<State>& self)
    {
        std::unique_lock guard(lock);
        while (!stopping) {
            wake.wait(guard, [this] { return stopping || generation != savedGeneration; });
            // The delay counts from the first change of a burst, so a stream of changes cannot
            // hold its write back.
            wake.wait_for(guard, kDelay, [this] { return stopping; });
            if (stopping) break;
            bool written = true;
            if (thread == ContentsThread::writer) {
                guard.unlock();
                written = writeNow();
                guard.lock();
            } else {
                awaitingMain = true;
                fromMain.reset();
                DispatchQueue::main().async([self] { self->takeOnMain(); });
                wake.wait(guard, [this] { return stopping || fromMain.has_value(); });
                if (stopping) break;
                auto [taken, files] = std::move(*fromMain);
                fromMain.reset();
                guard.unlock();
                {
                    std::lock_guard writing(writeLock);
                    written = write(taken, files);
                }
                guard.lock();
            }
            if (!written) wake.wait_for(guard, kRetryDelay, [this] { return stopping; });
        }
    }

    const std::string what;
    const ContentsThread thread;
    const Contents contents;

    mutable std::mutex lock;
    std::condition_variable wake;
    std::uint64_t generation = 0;       // bumped by every change
    std::uint64_t savedGeneration = 0;  // the newest generation on disk, or dropped
    bool stopping = false;
    bool awaitingMain = false;          // the writer thread asked the main thread for contents
    std::optional<std::pair<std::uint64_t, Files>> fromMain;

    std::mutex writeLock;  // one write at a time; taken before `lock`, never inside it
    bool failing = false;  // under writeLock: the last write failed and said so
};

CoalescedFileWriter::CoalescedFileWriter(std::string what, ContentsThread thread, Contents contents)
    : _state(std::make_shared<State>(std::move(what), thread, std::move(contents)))
{
    _thread = std::make_unique<Thread>("CoalescedFileWriter", [state = _state] { state->run(state); });
}

CoalescedFileWriter::~CoalescedFileWriter()
{
    {
        std::lock_guard guard(_state->lock);
        _state->stopping = true;
    }
    _state->wake.notify_all();
    _thread.reset();
}

void CoalescedFileWriter::noteChange()
{
    {
        std::lock_guard guard(_state->lock);
        ++_state->generation;
    }
    _state->wake.notify_all();
}

bool CoalescedFileWriter::flush() { return _state->writeNow(); }

void CoalescedFileWriter::discardPendingChanges()
{
    std::lock_guard writing(_state->writeLock);
    std::lock_guard guard(_state->lock);
    _state->savedGeneration = _state->generation;
}

bool CoalescedFileWriter::hasPendingChanges() const
{
    std::lock_guard guard(_state->lock);
    return _state->generation != _state->savedGeneration;
}

}  // namespace platform
