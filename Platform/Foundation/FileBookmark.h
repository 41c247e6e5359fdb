#pragma once
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

/// A stored reference to a file that finds it again in a later run: a small versioned binary
/// property list of the absolute path, the file's device and inode and its size when the
/// reference was made. It resolves while a file (not a folder) is at the path; device and
/// inode are kept to tell the holder whether it is still the same file, since editors that
/// save by replacing give the file a new inode. The data may come from files on disk, so
/// anything unreadable is an error, never a crash. Stateless; any thread but the render
/// thread (it reads the file system).
class PLATFORM_API FileBookmark {
public:
    /// The version this build writes and the newest it reads.
    static constexpr std::int64_t kVersion = 1;

    /// What a bookmark holds.
    struct Contents {
        std::string path;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uint64_t sizeInBytes = 0;
    };

    /// The bookmark of the file at the absolute `path`; an error when nothing is there.
    static Result<Data> make(const std::string& path);
    /// The path of the file the bookmark names while a file is there; else an error naming
    /// the stored path and the fault.
    static Result<std::string> resolve(const Data& bookmark);
    /// What the bookmark holds, without looking at the file system; an error for data that is
    /// no bookmark or one of a newer version.
    static Result<Contents> read(const Data& bookmark);
};

}  // namespace platform
