/*
 * Sets and reads two backup marks on a path: an inode flag changed through ioctl and an extended
 * attribute. The setters return an empty string on success or the reason as text, and exclude
 * turns the two results into one. The queries return plain Booleans, so a path that can't be
 * opened or read counts as not marked.
 */
#include "Platform/Foundation/BackupExclusion.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr char kExcludedValue[] = "false";

// The flag calls need a descriptor; non-blocking so that a FIFO cannot hold the caller.
class Descriptor {
public:
    explicit Descriptor(const std::string& path) : _fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~Descriptor()
    {
        if (_fd >= 0) ::close(_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const noexcept { return _fd; }

private:
    int _fd;
};

std::string errnoText(int error)
{
    return std::strerror(error);
}

// Empty on success, else the reason.
std::string setNoDumpFlag(const std::string& path)
{
    const Descriptor file(path);
    // The reason is built from errno before the descriptor's destructor runs, so close cannot
    // overwrite it.
    if (file.get() < 0) return errnoText(errno);
    int flags = 0;
    if (::ioctl(file.get(), FS_IOC_GETFLAGS, &flags) != 0) return errnoText(errno);
    // The flags are read first and written back with one bit added, which keeps the file's other
    // flags.
    if (flags & FS_NODUMP_FL) return {};
    flags |= FS_NODUMP_FL;
    if (::ioctl(file.get(), FS_IOC_SETFLAGS, &flags) != 0) return errnoText(errno);
    return {};
}

std::string setRobotsAttribute(const std::string& path)
{
    // Five bytes are stored, without the terminating null; the flags argument 0 creates the
    // attribute or replaces an existing one.
    if (::setxattr(path.c_str(), BackupExclusion::kAttributeName, kExcludedValue, sizeof kExcludedValue - 1, 0) != 0)
        return errnoText(errno);
    return {};
}

}  // namespace

VoidResult BackupExclusion::exclude(const std::string& path)
{
    const std::string flagFault = setNoDumpFlag(path);
    const std::string attributeFault = setRobotsAttribute(path);
    if (flagFault.empty() || attributeFault.empty()) return {};
    return Error(path + ": neither the no-dump flag (" + flagFault + ") nor the attribute " + kAttributeName + " (" +
                 attributeFault + ") could be set");
}

bool BackupExclusion::isExcluded(const std::string& path)
{
    return hasNoDumpFlag(path) || hasRobotsAttribute(path);
}

bool BackupExclusion::hasNoDumpFlag(const std::string& path)
{
    const Descriptor file(path);
    int flags = 0;
    return file.get() >= 0 && ::ioctl(file.get(), FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_NODUMP_FL) != 0;
}

bool BackupExclusion::hasRobotsAttribute(const std::string& path)
{
    // A value longer than 16 bytes makes getxattr return -1, which fails the length test.
    char value[16] = {};
    const ssize_t length = ::getxattr(path.c_str(), kAttributeName, value, sizeof value);
    return length == static_cast<ssize_t>(sizeof kExcludedValue - 1) &&
           std::memcmp(value, kExcludedValue, sizeof kExcludedValue - 1) == 0;
}

}  // namespace platform
