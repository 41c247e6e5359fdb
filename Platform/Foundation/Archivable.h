#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"

namespace platform {

class ArchiveReader;
class ArchiveWriter;

/// What an Object subclass implements to be stored in a keyed archive and made again from one.
/// Decoding makes an instance through the class registry's factory and then calls `decode`,
/// and only for classes the reader's caller allows by name. Both run on the thread that
/// archives or unarchives, which for model objects is the main thread.
class PLATFORM_API Archivable {
public:
    virtual ~Archivable() = default;
    /// Writes the object's state under its keys.
    virtual void encode(ArchiveWriter& writer) const = 0;
    /// Reads the state into a freshly made instance; an error makes the whole archive fail.
    virtual VoidResult decode(ArchiveReader& reader) = 0;
};

}  // namespace platform
