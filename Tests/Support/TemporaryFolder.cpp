/*
 * Makes a uniquely named folder and deletes its whole tree in the destructor. The makers of files
 * and folders resolve their argument through pathOf(), create the missing parents and return the
 * full path as a string.
 */
#include "Support/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace qbtest {

TemporaryFolder::TemporaryFolder() : TemporaryFolder(std::filesystem::temp_directory_path().string()) {}

TemporaryFolder::TemporaryFolder(const std::string& parent)
{
    std::string pattern = (std::filesystem::path(parent) / "quib-folder-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable buffer and
    // holds the real folder name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    _path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    // With an error code remove_all reports a failure instead of throwing it, which would end the
    // process when it left a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

std::string TemporaryFolder::pathOf(std::string_view relative) const
{
    // The argument must not be absolute: operator/ would then drop the folder's path and return
    // the argument alone.
    return (std::filesystem::path(_path) / relative).string();
}

std::string TemporaryFolder::writeFile(std::string_view relative, std::string_view contents) const
{
    const std::filesystem::path file = pathOf(relative);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << contents;
    return file.string();
}

std::string TemporaryFolder::writeSparseFile(std::string_view relative, std::uint64_t bytes) const
{
    const std::filesystem::path file = pathOf(relative);
    std::filesystem::create_directories(file.parent_path());
    // resize_file needs an existing file, so an empty one is created first. The unnamed stream
    // closes at the end of this statement, before the resize.
    std::ofstream(file, std::ios::binary).flush();
    std::filesystem::resize_file(file, bytes);
    return file.string();
}

std::string TemporaryFolder::makeFolder(std::string_view relative) const
{
    const std::string folder = pathOf(relative);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace qbtest
