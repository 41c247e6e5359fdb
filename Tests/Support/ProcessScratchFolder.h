#pragma once

#include <string>

namespace qbtest {

/// The one folder a test process keeps its files in: the temporary folder (TMPDIR), the
/// application container (QUIB_HOME) and the runtime folder (XDG_RUNTIME_DIR) all point into
/// it, so every TemporaryFolder and every file the code under test puts in the temporary
/// folder lands there. A keeper process removes it once this process has gone, however it
/// ended (a failed check, an abort, a crash, SIGKILL from a test timeout), and only then, so
/// that what static destructors still write goes too. Made first thing in main(), before any
/// thread starts, and kept for the life of the process; main thread.
class ProcessScratchFolder {
public:
    /// Throws when the folder or its keeper cannot be made.
    ProcessScratchFolder();
    ProcessScratchFolder(const ProcessScratchFolder&) = delete;
    ProcessScratchFolder& operator=(const ProcessScratchFolder&) = delete;

    const std::string& path() const noexcept { return _path; }

private:
    std::string _path;
};

}  // namespace qbtest
