#pragma once
#include "Platform/Foundation/CoalescedFileWriter.h"
#include "Platform/Foundation/Value.h"

#include <string>
#include <vector>

/// The user's stored lists (the play queue, the history's sets and index) as files.
class QBListFile {
public:
    QBListFile() = delete;
    /// `value` as the XML property list to keep at `path`, for a coalesced writer; an error when
    /// it has no property-list form.
    static platform::Result<std::vector<platform::FileContents>> contents(const platform::Value& value, const std::string& path);
    /// Writes `value` as an XML property list at `path`, atomically, making its folder when
    /// missing; false (logged "Error: %@") when the write failed. Blocks on the file system.
    static bool write(const platform::Value& value, const std::string& path);
};
