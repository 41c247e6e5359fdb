/*
 * Writes a small object's name and number to an archive under string keys and reads them back, and
 * registers its class.
 */
#include "Support/ArchivedArtist.h"

#include "Platform/Foundation/ArchiveReader.h"
#include "Platform/Foundation/ArchiveWriter.h"

namespace qbtest {

const platform::ClassInfo& ArchivedArtist::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<ArchivedArtist>("ArchivedArtist", Object::staticClassInfo());
    return info;
}
QB_REGISTER_CLASS(ArchivedArtist);

void ArchivedArtist::encode(platform::ArchiveWriter& writer) const
{
    writer.encodeString("name", name);
    writer.encodeInt64("identifier", identifier);
}

platform::VoidResult ArchivedArtist::decode(platform::ArchiveReader& reader)
{
    // The keys must stay the same as in encode, which pairs each value by key.
    name = reader.decodeString("name");
    identifier = reader.decodeInt64("identifier");
    return {};
}

}  // namespace qbtest
