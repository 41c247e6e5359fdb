/*
 * Converts a track between the service's JSON, an object and an archive. trackWithDictionary()
 * reads the decoded JSON, while encode() and decode() write and read the same fields under
 * matching keys, so a key changed in one must be changed in the other. Both ways in insist on a
 * URI that starts with "spotify:".
 */
#include "Pellucor/streaming/QBCSpotifyTrack.h"

#include "Platform/Foundation/ArchiveReader.h"
#include "Platform/Foundation/ArchiveWriter.h"

#include <algorithm>

const platform::ClassInfo& QBCSpotifyTrack::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBCSpotifyTrack>("QBCSpotifyTrack", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBCSpotifyTrack);

platform::Ref<QBCSpotifyTrack> QBCSpotifyTrack::trackWithDictionary(const platform::Value& json)
{
    if (!json["uri"].asString().starts_with("spotify:")) return nullptr;
    auto track = platform::make<QBCSpotifyTrack>();
    track->identifier = json["id"].asString();
    track->uri = json["uri"].asString();
    track->name = json["name"].asString();
    for (const platform::Value& artist : json["artists"].asArray()) {
        if (artist["name"].asString().empty()) continue;
        // Tests the joined text rather than the position, so a skipped first artist leaves no
        // leading separator: the names "", "A" and "B" become "A, B".
        if (!track->consolidatedArtists.empty()) track->consolidatedArtists += ", ";
        track->consolidatedArtists += artist["name"].asString();
    }
    track->albumName = json["album"]["name"].asString();
    // A negative length is stored as 0.
    track->durationMilliseconds = std::max<std::int64_t>(0, json["duration_ms"].toInt64());
    // Without a numeric "is_playable" the track counts as playable; only a value that is present
    // can turn it off.
    track->playable = !json["is_playable"].isNumber() || json["is_playable"].toBool();
    return track;
}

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
    // An archive without this key gives a playable track, the same default as in
    // trackWithDictionary().
    playable = !reader.containsKey("playable") || reader.decodeBool("playable");
    // The check comes after the fields are assigned, so on an error the object already holds what
    // was read.
    if (!uri.starts_with("spotify:")) return platform::Error("QBCSpotifyTrack", 1, "the archive names no track URI");
    return {};
}
