#pragma once
#include "Platform/Foundation/Value.h"

#include <string>

/// The user's stored lists (the play queue, the history's sets and index) as files.
class QBListFile {
public:
    QBListFile() = delete;
    /// Writes `value` as an XML property list at `path`, atomically, making its folder when
    /// missing; false (logged "Error: %@") when the write failed. Blocks on the file system.
    static bool write(const platform::Value& value, const std::string& path);
};
