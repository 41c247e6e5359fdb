#include "Pellucor/streaming/QBCSpotifyTrack.h"

#include "Platform/Foundation/ArchiveReader.h"
#include "Platform/Foundation/ArchiveWriter.h"

const platform::ClassInfo& QBCSpotifyTrack::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBCSpotifyTrack>("QBCSpotifyTrack", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBCSpotifyTrack);

void QBCSpotifyTrack::encode(platform::ArchiveWriter& writer) const
{
    writer.encodeString("id", identifier);
    writer.encodeString("uri", uri);
    writer.encodeString("name", name);
    writer.encodeString("consolidatedArtists", consolidatedArtists);
    writer.encodeString("albumName", albumName);
    writer.encodeInt64("durationMilliseconds", durationMilliseconds);
    writer.encodeBool("playable", playable);
}

platform::VoidResult QBCSpotifyTrack::decode(platform::ArchiveReader& reader)
{
    identifier = reader.decodeString("id");
    uri = reader.decodeString("uri");
    name = reader.decodeString("name");
    consolidatedArtists = reader.decodeString("consolidatedArtists");
    albumName = reader.decodeString("albumName");
    durationMilliseconds = reader.decodeInt64("durationMilliseconds");
    playable = !reader.containsKey("playable") || reader.decodeBool("playable");
    if (!uri.starts_with("spotify:")) return platform::Error("QBCSpotifyTrack", 1, "the archive names no track URI");
    return {};
}
