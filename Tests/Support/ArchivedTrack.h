#pragma once
#include "Support/ArchivedArtist.h"

#include "Platform/Foundation/Archivable.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace qbtest {

/// An archivable object with a field of every typed kind, a to-one artist (which tracks may
/// share) and a related track (which can make a cycle). It refuses to decode without a title.
/// Counts its instances, so tests can see that a refused archive made none. Test thread only.
class ArchivedTrack : public platform::Object, public platform::Archivable {
    QB_OBJECT(ArchivedTrack)
public:
    ArchivedTrack() { instancesMade.fetch_add(1); }

    static inline std::atomic<int> instancesMade{0};

    std::string title;
    double tempo = 0;
    std::int32_t rating = 0;
    std::int64_t fileSize = 0;
    float gain = 0;
    bool loved = false;
    platform::Data artwork;
    platform::Date added;
    platform::Value tags;
    platform::Ref<ArchivedArtist> artist;
    platform::Ref<ArchivedTrack> related;

    void encode(platform::ArchiveWriter& writer) const override;
    platform::VoidResult decode(platform::ArchiveReader& reader) override;
};

}  // namespace qbtest
