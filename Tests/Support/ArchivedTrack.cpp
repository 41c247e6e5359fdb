/*
 * Writes a track to a keyed archive and reads it back. The key strings and the value type used for
 * each are all that ties the two methods together, so a key renamed in one must be renamed in the
 * other, and a new field needs a line in both.
 */
#include "Support/ArchivedTrack.h"

#include "Platform/Foundation/ArchiveReader.h"
#include "Platform/Foundation/ArchiveWriter.h"

namespace qbtest {

const platform::ClassInfo& ArchivedTrack::staticClassInfo()
{
    // The static is built on the first call and kept, so each caller gets a reference to the same
    // object.
    static const auto info = platform::ClassInfo::describe<ArchivedTrack>("ArchivedTrack", Object::staticClassInfo());
    return info;
}
QB_REGISTER_CLASS(ArchivedTrack);

void ArchivedTrack::encode(platform::ArchiveWriter& writer) const
{
    writer.encodeString("title", title);
    writer.encodeDouble("tempo", tempo);
    writer.encodeInt32("rating", rating);
    writer.encodeInt64("fileSize", fileSize);
    writer.encodeFloat("gain", gain);
    writer.encodeBool("loved", loved);
    writer.encodeData("artwork", artwork);
    writer.encodeDate("added", added);
    writer.encodeValue("tags", tags);
    writer.encodeObject("artist", artist.get());
    writer.encodeObject("related", related.get());
}

platform::VoidResult ArchivedTrack::decode(platform::ArchiveReader& reader)
{
    // This check runs before the first assignment, so a refused track keeps the field values it
    // had.
    if (!reader.containsKey("title")) return platform::Error("a track needs a title");
    title = reader.decodeString("title");
    tempo = reader.decodeDouble("tempo");
    rating = reader.decodeInt32("rating");
    fileSize = reader.decodeInt64("fileSize");
    gain = reader.decodeFloat("gain");
    loved = reader.decodeBool("loved");
    artwork = reader.decodeData("artwork");
    added = reader.decodeDate("added");
    tags = reader.decodeValue("tags");
    artist = reader.decodeObjectOfClass<ArchivedArtist>("artist");
    related = reader.decodeObjectOfClass<ArchivedTrack>("related");
    return {};
}

}  // namespace qbtest
