#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qbtest {

/// A fresh folder under the system's temporary folder (the test process's own, see
/// ProcessScratchFolder), removed with everything in it when the object goes, so also when a
/// check fails. Test thread.
class TemporaryFolder {
public:
    TemporaryFolder();
    /// A fresh folder in `parent` instead (another file system, say).
    explicit TemporaryFolder(const std::string& parent);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const noexcept { return _path; }
    /// The absolute path of `relative` inside the folder.
    std::string pathOf(std::string_view relative) const;
    /// Writes `contents` to `relative`, making the folders on the way; gives the path.
    std::string writeFile(std::string_view relative, std::string_view contents) const;
    /// Writes a file of `bytes` zero bytes that takes no room on disk (one hole), making the
    /// folders on the way; gives the path. For files too long to be read.
    std::string writeSparseFile(std::string_view relative, std::uint64_t bytes) const;
    /// Makes the folder `relative` and its parents; gives the path.
    std::string makeFolder(std::string_view relative) const;

private:
    std::string _path;
};

}  // namespace qbtest
