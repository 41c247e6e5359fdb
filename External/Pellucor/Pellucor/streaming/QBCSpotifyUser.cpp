/*
 * Describes a user and lists that user's playlists. playlists() has QBCSpotifyList collect the
 * pages, then builds a playlist from each item and hands the result, or the load's error, to the
 * completion. percentEncodedPathSegment() prepares identifiers for request paths here and in
 * QBCSpotifyPlaylist.
 */
#include "Pellucor/streaming/QBCSpotifyUser.h"

#include "Pellucor/streaming/QBCSpotifyList.h"
#include "Pellucor/streaming/QBCSpotifyPlaylist.h"

#include <cctype>
#include <cstdio>

const platform::ClassInfo& QBCSpotifyUser::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBCSpotifyUser>("QBCSpotifyUser", Object::staticClassInfo());
    return info;
}

QBCSpotifyUser::QBCSpotifyUser(std::string identifier, std::string uri, std::string displayName, std::string country)
    : _identifier(std::move(identifier)), _uri(std::move(uri)), _displayName(std::move(displayName)), _country(std::move(country))
{
    // Reads the members, not the parameters, which have been moved from by now.
    if (_displayName.empty()) _displayName = _identifier;
}

platform::Ref<QBCSpotifyUser> QBCSpotifyUser::userWithDictionary(const platform::Value& json)
{
    if (!json["id"].isString() || json["id"].asString().empty()) return nullptr;
    return platform::make<QBCSpotifyUser>(json["id"].asString(), json["uri"].asString(), json["display_name"].asString(),
                                          json["country"].asString());
}

void QBCSpotifyUser::playlists(PlaylistsCompletion completion) const
{
    // The limit goes out with each page request; the callback keeps the completion but not the
    // user, who may be released meanwhile.
    QBCSpotifyList::loadAllPages("/v1/users/" + percentEncodedPathSegment(_identifier) + "/playlists", {{"limit", "50"}},
                                 [completion = std::move(completion)](platform::Result<platform::ValueArray> items) {
                                     if (!items) return completion(items.error());
                                     Playlists playlists;
                                     for (const platform::Value& item : *items)
                                         if (auto playlist = QBCSpotifyPlaylist::playlistWithDictionary(item))
                                             playlists.push_back(std::move(playlist));
                                     completion(std::move(playlists));
                                 });
}

// Works byte by byte, so a UTF-8 character becomes one escape per byte: "é" gives "%C3%A9". "%" is
// escaped as well, turning "%2F" into "%252F", so text must be encoded only once.
std::string QBCSpotifyUser::percentEncodedPathSegment(std::string_view text)
{
    static constexpr std::string_view kKept = "-._~!$&'()*+,;=:@";
    std::string encoded;
    for (const char c : text) {
        // std::isalnum is undefined for negative values, which a plain char above 0x7F can have.
        const auto byte = static_cast<unsigned char>(c);
        // The 0x80 limit keeps the current locale from counting other bytes as letters.
        if ((byte < 0x80 && std::isalnum(byte)) || kKept.find(c) != std::string_view::npos) {
            encoded += c;
        } else {
            // Room for "%", two hex digits and the terminating null.
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            encoded += escape;
        }
    }
    return encoded;
}
