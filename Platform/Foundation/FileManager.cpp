/*
 * Wraps file system calls so that failures come back as results carrying the path and the system's
 * reason instead of exceptions. Queries and tree operations rest on std::filesystem, while steps
 * that depend on atomicity, descriptors or links use Linux calls directly. Writing goes through a
 * temporary file beside the target that is renamed over it; its name carries the writer's process
 * number, which removeStaleTemporaryFiles reads to clear what ended processes left. keepAside
 * moves a file to a numbered name through move and then thins out the older copies.
 */
#include "Platform/Foundation/FileManager.h"

#include "Platform/Foundation/PathUtilities.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <optional>
#include <signal.h>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Errors of this domain carry errno values as codes, so a caller can test for ENOENT or EEXIST.
constexpr const char* kDomain = "file";

std::string quoted(const std::string& path) { return "'" + path + "'"; }

Error fault(const std::string& what, int code)
{
    return Error(kDomain, code, what + ": " + std::strerror(code));
}

Error fault(const std::string& what, const std::error_code& error)
{
    return Error(kDomain, error.value(), what + ": " + error.message());
}

/// Whether anything, even a dangling link, is at `path`.
bool occupied(const std::string& path)
{
    std::error_code error;
    // symlink_status does not follow a link, which is why a dangling one counts. A path whose
    // status cannot be read, say for lack of permission, gives false.
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

Date modificationDateOf(const struct stat& info)
{
    return Date::from1970(static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) * 1e-9);
}

bool writeAll(int descriptor, const std::uint8_t* bytes, std::size_t length)
{
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. A call
    // interrupted by a signal is repeated; on another failure errno is left for the caller.
    while (length > 0) {
        const ssize_t written = ::write(descriptor, bytes, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr int kMaximumLinkHops = 40;  // as the kernel allows when it resolves a path

/// A new file beside `path` that nobody else can have opened: ".<name>.tmp-<pid>-<n>-<tick>".
/// The leading dot hides it from the program's folder listings; the process number tells a
/// later start whether its writer is gone (see removeStaleTemporaryFiles).
int createTemporaryBeside(const std::string& path, std::string& temporaryPath)
{
    // Shared by all threads, so two calls at the same moment in this process get different names.
    static std::atomic<unsigned> counter{0};
    const std::string folder = paths::deletingLastComponent(path);
    const std::string stem = "." + paths::lastComponent(path) + std::string(kTemporaryMark) + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        // For "/a/b.plist", process 123, counter 0 and tick count 70000 the file is
        // "/a/.b.plist.tmp-123-0-4464", as 70000 & 0xffff is 4464. temporaryFileWriter parses this
        // form, so the two must change together.
        const std::string name = stem + std::to_string(counter.fetch_add(1)) + "-" + std::to_string(ticks & 0xffff);
        temporaryPath = folder.empty() ? name : paths::join(folder, name);
        // The umask applies to 0666, as for any new file the program writes.
        const int descriptor = ::open(temporaryPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        // O_EXCL makes open fail with EEXIST when the name is taken, and only then is another name
        // worth trying. Other failures, such as a missing folder, go back at once with errno set.
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    errno = EEXIST;
    return -1;
}

bool isDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// The writer's process number when `name` is one of createTemporaryBeside's files.
std::optional<pid_t> temporaryFileWriter(std::string_view name)
{
    // The last mark is the one that counts, since the original name may contain ".tmp-" itself. In
    // ".b.plist.tmp-123-0-4464" the fields are "123-0-4464", the dashes are at 3 and 5, and the
    // writer is 123.
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (name.empty() || name.front() != '.' || mark == std::string_view::npos || mark == 0) return std::nullopt;
    const std::string_view fields = name.substr(mark + kTemporaryMark.size());
    const std::size_t first = fields.find('-');
    const std::size_t second = first == std::string_view::npos ? first : fields.find('-', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::string_view pid = fields.substr(0, first);
    // Nine digits at most keep the number within a 32-bit pid_t. All three fields must be plain
    // digits, so a user's file that merely resembles the pattern is not taken for a temporary one.
    if (!isDigits(pid) || pid.size() > 9 || !isDigits(fields.substr(first + 1, second - first - 1)) ||
        !isDigits(fields.substr(second + 1)))
        return std::nullopt;
    return static_cast<pid_t>(std::stol(std::string(pid)));
}

// Signal 0 delivers nothing and just checks that the process exists. A failure such as EPERM still
// means that it does; only ESRCH means it is gone.
bool isRunning(pid_t process) { return process == ::getpid() || ::kill(process, 0) == 0 || errno != ESRCH; }

/// The path a write to `path` lands on: `path` itself, or the end of its chain of symbolic
/// links, whether or not that file exists yet.
Result<std::string> writeTarget(const std::string& path)
{
    std::string target = path;
    for (int hop = 0; hop < kMaximumLinkHops; ++hop) {
        struct stat own {};
        // Something that is no link, or that is not there yet, ends the chain and is where the
        // write goes.
        if (::lstat(target.c_str(), &own) != 0 || !S_ISLNK(own.st_mode)) return target;
        std::error_code error;
        const fs::path next = fs::read_symlink(target, error);
        if (error) return fault("Could not follow the link " + platform::quoted(target), error);
        // A relative link counts from the folder that holds it: "/a/b/link" pointing to "../c/f"
        // gives "/a/c/f".
        target = next.is_absolute() ? next.string() : (fs::path(target).parent_path() / next).lexically_normal().string();
    }
    // Links that point at each other in a circle end here instead of looping for ever.
    return fault("Could not follow the links of " + quoted(path), ELOOP);
}

void syncFolder(const std::string& folder)
{
    // Syncing the folder makes a finished rename last through a power loss. An empty folder means
    // the path had no folder part, so the current one is used.
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);  // some file systems cannot sync folders; the rename is done either way
    ::close(descriptor);
}

}  // namespace

bool FileManager::exists(const std::string& path)
{
    std::error_code error;
    // Follows links, so a dangling link does not exist here although occupied counts it. An error
    // also gives false.
    return fs::exists(path, error);
}

bool FileManager::isFolder(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

VoidResult FileManager::createFolder(const std::string& path)
{
    std::error_code error;
    fs::create_directories(path, error);
    if (error) return fault("Could not create the folder " + quoted(path), error);
    // Folders that already exist are no error, so the outcome is checked: success is reported only
    // when a folder really is at the path.
    if (!isFolder(path)) return fault("Could not create the folder " + quoted(path), ENOTDIR);
    return {};
}

VoidResult FileManager::move(const std::string& from, const std::string& to)
{
    const std::string what = "Could not move " + quoted(from) + " to " + quoted(to);
    // RENAME_NOREPLACE makes the check and the move one step, so nothing at `to` is lost.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    // Saved at once, because later calls may change errno.
    const int code = errno;
    if (code == EEXIST) return Error(kDomain, EEXIST, what + ": something is already there");
    // A rename cannot cross file systems, so the tree is copied and then removed. If the copy
    // fails the source is untouched; if the removal fails the complete copy stays at the new place
    // beside what is left of the source.
    if (code == EXDEV) {
        if (VoidResult copied = copy(from, to); !copied) return copied;
        if (VoidResult removed = remove(from); !removed) return removed;
        return {};
    }
    // EINVAL also comes from moving a folder into itself; the plain rename then fails as well and
    // its error is reported.
    if (code == EINVAL && !occupied(to)) {
        // A file system without RENAME_NOREPLACE: the check and the rename are two steps.
        if (::rename(from.c_str(), to.c_str()) == 0) return {};
        return fault(what, errno);
    }
    return fault(what, code);
}

VoidResult FileManager::copy(const std::string& from, const std::string& to)
{
    const std::string what = "Could not copy " + quoted(from) + " to " + quoted(to);
    if (!occupied(from)) return fault(what, ENOENT);
    // Checked first because the clean-up below removes whatever is at `to`; without this check a
    // failed copy could delete something that was there before.
    if (occupied(to)) return Error(kDomain, EEXIST, what + ": something is already there");
    std::error_code error;
    // Links are copied as links, so the copy does not pull in what they point to.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error) {
        // Leave no half-copied tree behind; `to` was empty before.
        std::error_code ignored;
        fs::remove_all(to, ignored);
        return fault(what, error);
    }
    return {};
}

VoidResult FileManager::remove(const std::string& path)
{
    const std::string what = "Could not remove " + quoted(path);
    // remove_all treats a missing path as success, so absence has to be reported here. A link is
    // removed itself, not its target.
    if (!occupied(path)) return fault(what, ENOENT);
    std::error_code error;
    fs::remove_all(path, error);
    if (error) return fault(what, error);
    return {};
}

Result<std::vector<std::string>> FileManager::contentsOfFolder(const std::string& path)
{
    std::error_code error;
    const std::string what = "Could not list the folder " + quoted(path);
    fs::directory_iterator entries(path, error);
    if (error) return fault(what, error);
    std::vector<std::string> names;
    // Stepping with an error code: the plain increment would throw.
    for (auto entry = fs::begin(entries); entry != fs::end(entries); entry.increment(error)) {
        if (error) return fault(what, error);
        names.push_back(entry->path().filename().string());
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops without
    // reaching its inner check and the error shows up here.
    if (error) return fault(what, error);
    // The system gives entries in no set order; sorting by bytes makes the list the same each
    // time.
    std::sort(names.begin(), names.end());
    return names;
}

Result<std::vector<std::string>> FileManager::walk(const std::string& path)
{
    const std::string what = "Could not walk the folder " + quoted(path);
    std::error_code error;
    // Folders that may not be opened are passed over instead of ending the walk. Links to folders
    // are listed but not entered, as the option to follow them is not given.
    fs::recursive_directory_iterator entries(path, fs::directory_options::skip_permission_denied, error);
    if (error) return fault(what, error);
    const fs::path root(path);
    std::vector<std::string> found;
    for (auto entry = fs::begin(entries); entry != fs::end(entries); entry.increment(error)) {
        if (error) return fault(what, error);
        // Relative to the starting folder: walking "/a" gives "b/c.txt" for "/a/b/c.txt".
        found.push_back(entry->path().lexically_relative(root).generic_string());
    }
    if (error) return fault(what, error);
    std::sort(found.begin(), found.end());
    return found;
}

namespace {

/// Folders nested deeper than this below the one being cleaned are left alone: each level
/// holds a descriptor open.
constexpr int kMaximumCleaningDepth = 64;

/// Removes what `keep` does not keep in the open folder `descriptor` (at `path`), entering its
/// folders through descriptors and never a link; gives how many files went. Closes `descriptor`.
std::size_t removeFilesInOpenFolder(int descriptor, const std::string& path,
                                    const std::function<bool(const std::string& path)>& keep, int depth)
{
    // On success the stream owns the descriptor and closedir closes it, so it is closed by hand
    // only when this call fails.
    DIR* folder = ::fdopendir(descriptor);
    if (folder == nullptr) {
        ::close(descriptor);
        return 0;
    }
    // All names are read before anything is removed, since changing a folder while readdir steps
    // through it leaves open which entries it still returns.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") names.emplace_back(name);
    }
    std::size_t removed = 0;
    for (const std::string& name : names) {
        struct stat own {};
        // Looked up through the open descriptor and without following links, so the type belongs
        // to the entry itself even if the folder's path now leads elsewhere.
        if (::fstatat(descriptor, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const std::string entryPath = paths::join(path, name);
        if (S_ISREG(own.st_mode)) {
            // `keep` is asked only about regular files; links, sockets and the like stay. A file
            // that cannot be unlinked is not counted and does not stop the rest.
            if (!keep(entryPath) && ::unlinkat(descriptor, name.c_str(), 0) == 0) ++removed;
        } else if (S_ISDIR(own.st_mode) && depth < kMaximumCleaningDepth) {
            // O_NOFOLLOW: a folder swapped for a link since fstatat is not entered.
            const int inner = ::openat(descriptor, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0) continue;
            // The inner call closes `inner`. The folder itself goes afterwards if nothing is in
            // it, even if it was empty from the start, and is not part of the count.
            removed += removeFilesInOpenFolder(inner, entryPath, keep, depth + 1);
            ::unlinkat(descriptor, name.c_str(), AT_REMOVEDIR);  // only when it was left empty
        }
    }
    ::closedir(folder);
    return removed;
}

}  // namespace

Result<std::size_t> FileManager::removeFilesInside(const std::string& folder, const std::function<bool(const std::string& path)>& keep)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        // Saved before lstat can change errno. lstat then tells a link apart, so that it gets a
        // message of its own.
        const int code = errno;
        struct stat own {};
        if (::lstat(folder.c_str(), &own) == 0 && S_ISLNK(own.st_mode))
            return Error(kDomain, ELOOP, "Did not clean " + quoted(folder) + ": it is a link, not a folder of its own");
        return fault("Could not clean " + quoted(folder), code);
    }
    // Only the contents are cleaned; the folder itself stays even when it ends up empty.
    return removeFilesInOpenFolder(descriptor, folder, keep, 0);
}

Result<std::string> FileManager::resolvingSymbolicLinks(const std::string& path)
{
    std::error_code error;
    // canonical needs the whole path to exist, so a missing file or a dangling link is an error.
    fs::path resolved = fs::canonical(path, error);
    if (error) return fault("Could not resolve " + quoted(path), error);
    return resolved.string();
}

bool FileManager::isInsideFolder(const std::string& path, const std::string& folder)
{
    std::error_code error;
    // Both paths are resolved first, so links and ".." cannot make an outside path look inside. If
    // either does not exist the answer is false.
    const fs::path resolvedPath = fs::canonical(path, error);
    if (error) return false;
    const fs::path resolvedFolder = fs::canonical(folder, error);
    if (error) return false;
    // Compared by component, so "/a/bc" is not inside "/a/b".
    const auto mismatch = std::mismatch(resolvedFolder.begin(), resolvedFolder.end(), resolvedPath.begin(), resolvedPath.end());
    // Inside means that all the folder's components matched: "/a/b/c" runs through "/", "a", "b"
    // of "/a/b", while "/a" ends too early. A folder counts as inside itself.
    return mismatch.first == resolvedFolder.end();
}

Result<FileManager::Attributes> FileManager::attributes(const std::string& path)
{
    struct stat own {};
    if (::lstat(path.c_str(), &own) != 0) return fault("Could not read the attributes of " + quoted(path), errno);
    Attributes attributes;
    attributes.isSymbolicLink = S_ISLNK(own.st_mode);
    struct stat target = own;
    bool dangling = false;
    // For a link, the size, dates, kind, device and inode are those of its target; isSymbolicLink
    // alone tells that the path is a link.
    if (attributes.isSymbolicLink && ::stat(path.c_str(), &target) != 0) {
        target = own;  // dangling: the link itself
        dangling = true;
    }
    attributes.sizeInBytes = static_cast<std::uint64_t>(target.st_size);
    attributes.modificationDate = modificationDateOf(target);
    attributes.isFolder = S_ISDIR(target.st_mode);
    attributes.device = static_cast<std::uint64_t>(target.st_dev);
    attributes.inode = static_cast<std::uint64_t>(target.st_ino);
    struct statx birth {};
    // Not every file system records a creation time. The returned mask tells whether this one did;
    // otherwise creationDate is left as it was initialised.
    if (::statx(AT_FDCWD, path.c_str(), dangling ? AT_SYMLINK_NOFOLLOW : 0, STATX_BTIME, &birth) == 0 && (birth.stx_mask & STATX_BTIME))
        attributes.creationDate =
            Date::from1970(static_cast<double>(birth.stx_btime.tv_sec) + static_cast<double>(birth.stx_btime.tv_nsec) * 1e-9);
    return attributes;
}

Result<Data> FileManager::readFile(const std::string& path)
{
    return readFile(path, std::numeric_limits<std::uint64_t>::max());
}

Result<Data> FileManager::readFile(const std::string& path, std::uint64_t maximumBytes)
{
    const std::string what = "Could not read " + quoted(path);
    const auto tooLong = [&](std::uint64_t size) {
        return Error(kDomain, EFBIG, what + ": it holds " + std::to_string(size) + " bytes, more than the " +
                                         std::to_string(maximumBytes) + " such a file may hold");
    };
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return fault(what, errno);
    std::vector<std::uint8_t> bytes;
    struct stat info {};
    // The size is only a hint for reserving memory and for refusing early. Files that report 0, as
    // many under /proc do, are still read to their end.
    if (::fstat(descriptor, &info) == 0 && info.st_size > 0) {
        const auto size = static_cast<std::uint64_t>(info.st_size);
        if (S_ISREG(info.st_mode) && size > maximumBytes) {
            ::close(descriptor);
            return tooLong(size);
        }
        // Capped by the bound, so a large reported size cannot reserve more than the caller
        // allows.
        bytes.reserve(static_cast<std::size_t>(std::min(size, maximumBytes)));
    }
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, chunk, sizeof chunk);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(descriptor);
            return fault(what, code);
        }
        // A file that grows while it is read, or one that is no regular file, stops at the bound.
        if (bytes.size() + static_cast<std::size_t>(count) > maximumBytes) {
            ::close(descriptor);
            // With a bound of 100, a file that reported 90 bytes but yields 120 is refused here.
            // The size named is what was read so far, not necessarily the whole file.
            return tooLong(bytes.size() + static_cast<std::size_t>(count));
        }
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
    ::close(descriptor);
    return Data(std::move(bytes));
}

VoidResult FileManager::writeAtomically(const Data& bytes, const std::string& path)
{
    const std::string what = "Could not write " + quoted(path);
    if (path.empty() || path.back() == '/') return fault(what, EISDIR);

    // A link is kept and its target replaced, so a linked settings file stays linked.
    const Result<std::string> resolved = writeTarget(path);
    if (!resolved) return resolved.error();
    const std::string& target = *resolved;
    struct stat existing {};
    const bool replacing = ::stat(target.c_str(), &existing) == 0;
    // Refused before a temporary file is made, since a file cannot be renamed over a folder.
    if (replacing && S_ISDIR(existing.st_mode)) return fault(what, EISDIR);

    std::string temporary;
    // Made beside the resolved target, not beside the link, so the rename stays within one folder
    // and replaces the target in a single step.
    const int descriptor = createTemporaryBeside(target, temporary);
    if (descriptor < 0) return fault(what, errno);

    // Holds the first failure: each later step runs only while it is 0, except close, which must
    // happen in any case.
    int code = 0;
    // The new file takes over the old one's permission bits, before the contents go in; without
    // this a replaced file would get the default ones.
    if (replacing && ::fchmod(descriptor, existing.st_mode & 07777) != 0) code = errno;
    if (code == 0 && !writeAll(descriptor, bytes.bytes(), bytes.length())) code = errno;
    // The bytes must be on disk before the rename, or a crash could leave the target's name on an
    // empty or partial file.
    if (code == 0 && ::fsync(descriptor) != 0) code = errno;
    if (::close(descriptor) != 0 && code == 0) code = errno;
    // Readers see either the old file or the complete new one. When this or an earlier step fails
    // the target is untouched and the temporary file is removed.
    if (code == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) code = errno;
    if (code != 0) {
        ::unlink(temporary.c_str());
        return fault(what, code);
    }
    syncFolder(paths::deletingLastComponent(target));
    return {};
}

Result<FileManager::TemporaryFile> FileManager::createTemporaryFileBeside(const std::string& path)
{
    TemporaryFile file;
    // The open descriptor and the file pass to the caller, who has to close the one and rename or
    // remove the other.
    file.descriptor = createTemporaryBeside(path, file.path);
    if (file.descriptor < 0) return fault("Could not create a file beside " + quoted(path), errno);
    return file;
}

std::size_t FileManager::removeStaleTemporaryFiles(const std::string& folder)
{
    const Result<std::vector<std::string>> names = contentsOfFolder(folder);
    if (!names) return 0;
    std::size_t removed = 0;
    for (const std::string& name : *names) {
        const std::optional<pid_t> writer = temporaryFileWriter(name);
        // Files of running processes, this one included, may still be in use. If a process number
        // has been given to a new process, the file stays until a later call.
        if (!writer || isRunning(*writer)) continue;
        const std::string path = paths::join(folder, name);
        struct stat own {};
        // Only a regular file is removed; a folder or link whose name happens to fit the pattern
        // stays.
        if (::lstat(path.c_str(), &own) == 0 && S_ISREG(own.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

namespace {

constexpr std::string_view kUnreadableMark = ".unreadable-";

/// The numbers of the kept copies of `path`: "<name>.unreadable-<n>" beside it, lowest first.
std::vector<std::uint64_t> keptCopyNumbers(const std::string& path)
{
    std::vector<std::uint64_t> numbers;
    const Result<std::vector<std::string>> names = FileManager::contentsOfFolder(paths::deletingLastComponent(path));
    if (!names) return numbers;
    const std::string prefix = paths::lastComponent(path) + std::string(kUnreadableMark);
    for (const std::string& name : *names) {
        // At least one digit and at most 18, so the number fits in 64 bits and adding one to it
        // cannot overflow.
        if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 18) continue;
        const std::string_view digits = std::string_view(name).substr(prefix.size());
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            numbers.push_back(std::stoull(std::string(digits)));
    }
    // The names came sorted as text, where "10" stands before "9", so the numbers are sorted again
    // by value.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::string keptCopyPath(const std::string& path, std::uint64_t number)
{
    return path + std::string(kUnreadableMark) + std::to_string(number);
}

}  // namespace

Result<std::string> FileManager::keepAside(const std::string& path, std::size_t keptCopies)
{
    std::vector<std::uint64_t> numbers = keptCopyNumbers(path);
    // One past the highest number, not the first gap, so a higher number is always a later copy:
    // with 2 and 5 kept, the next is 6.
    const std::uint64_t next = numbers.empty() ? 1 : numbers.back() + 1;
    const std::string aside = keptCopyPath(path, next);
    if (VoidResult moved = move(path, aside); !moved) return moved.error();
    numbers.push_back(next);
    // Drops the lowest numbers until keptCopies are left: with 3 to keep and 1, 2, 3, 4 present,
    // only 1 goes. A copy that cannot be removed does not make the call fail.
    for (std::size_t i = 0; i + keptCopies < numbers.size(); ++i) remove(keptCopyPath(path, numbers[i]));
    return aside;
}

}  // namespace platform
