#pragma once
#include "Platform/Foundation/Archivable.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <string>

namespace qbtest {

/// A small archivable object for the keyed-archive tests: a name and a number. Test thread only.
class ArchivedArtist : public platform::Object, public platform::Archivable {
    QB_OBJECT(ArchivedArtist)
public:
    std::string name;
    std::int64_t identifier = 0;

    void encode(platform::ArchiveWriter& writer) const override;
    platform::VoidResult decode(platform::ArchiveReader& reader) override;
};

}  // namespace qbtest
