/*
 * Names the music library's group kinds and its extra track attributes, and declares the source
 * object that carries the library's settings. The constants are views of string literals, so they
 * stay valid for the whole run and compare with stored strings without a copy. The setters here
 * only store a value: they neither filter, reload nor notify, so a screen that has already read a
 * setting has to read it again to see a change.
 */
#pragma once

#include "Pellucor/model/KWCMediaSource.h"
#include "Platform/Foundation/OperationQueue.h"

#include <set>
#include <string>
#include <string_view>

/// The type identifiers of the music library's group kinds.
inline constexpr std::string_view KWCiTunesAllItemsGroupTypeIdentifier = "com.apple.iTunes.AllItems";
// The plural kinds differ from the single ones further down by one letter:
// "com.apple.iTunes.Playlist" is a prefix of this text, and artists, albums and genres pair up the
// same way. Compare whole strings, since a prefix test would mix them up.
inline constexpr std::string_view KWCiTunesPlaylistsGroupTypeIdentifier = "com.apple.iTunes.Playlists";
inline constexpr std::string_view KWCiTunesArtistsGroupTypeIdentifier = "com.apple.iTunes.Artists";
inline constexpr std::string_view KWCiTunesAlbumsGroupTypeIdentifier = "com.apple.iTunes.Albums";
inline constexpr std::string_view KWCiTunesGenresGroupTypeIdentifier = "com.apple.iTunes.Genres";
// Also a prefix of the music playlist's identifier, "com.apple.iTunes.MusicPlaylist", though the
// two are separate kinds.
inline constexpr std::string_view KWCiTunesMusicGroupTypeIdentifier = "com.apple.iTunes.Music";
inline constexpr std::string_view KWCiTunesPlaylistUnknownTypeIdentifier = "com.apple.iTunes.UnknownPlaylist";
inline constexpr std::string_view KWCiTunesPlaylistTypeIdentifier = "com.apple.iTunes.Playlist";
inline constexpr std::string_view KWCiTunesSmartPlaylistTypeIdentifier = "com.apple.iTunes.SmartPlaylist";
inline constexpr std::string_view KWCiTunesGeniusPlaylistTypeIdentifier = "com.apple.iTunes.GeniusPlaylist";
inline constexpr std::string_view KWCiTunesSavedGeniusPlaylistTypeIdentifier = "com.apple.iTunes.SavedGeniusPlaylist";
inline constexpr std::string_view KWCiTunesFolderPlaylistTypeIdentifier = "com.apple.iTunes.FolderPlaylist";
inline constexpr std::string_view KWCiTunesAudioBooksPlaylistTypeIdentifier = "com.apple.iTunes.AudioBooksPlaylist";
inline constexpr std::string_view KWCiTunesiTunesUPlaylistTypeIdentifier = "com.apple.iTunes.iTunesUPlaylist";
inline constexpr std::string_view KWCiTunesMoviesPlaylistTypeIdentifier = "com.apple.iTunes.MoviesPlaylist";
inline constexpr std::string_view KWCiTunesMusicPlaylistTypeIdentifier = "com.apple.iTunes.MusicPlaylist";
inline constexpr std::string_view KWCiTunesPodcastPlaylistTypeIdentifier = "com.apple.iTunes.PodcastPlaylist";
inline constexpr std::string_view KWCiTunesPurchasedPlaylistTypeIdentifier = "com.apple.iTunes.PurchasedPlaylist";
inline constexpr std::string_view KWCiTunesTVShowsPlaylistTypeIdentifier = "com.apple.iTunes.TVShowsPlaylist";
inline constexpr std::string_view KWCiTunesArtistGroupTypeIdentifier = "com.apple.iTunes.Artist";
inline constexpr std::string_view KWCiTunesAlbumGroupTypeIdentifier = "com.apple.iTunes.Album";
inline constexpr std::string_view KWCiTunesGenreGroupTypeIdentifier = "com.apple.iTunes.Genre";
inline constexpr std::string_view KWCiTunesSearchResultsGroupTypeIdentifier = "com.apple.iTunes.SearchResults";
inline constexpr std::string_view KWCiTunesMatchGroupTypeIdentifier = "com.apple.iTunes.Match";

/// The attribute keys of music-library media objects beside the general ones.
inline constexpr std::string_view KWCiTunesMediaObjectPlayCountKey = "playCount";
inline constexpr std::string_view KWCiTunesMediaObjectLastPlayedKey = "lastPlayed";
inline constexpr std::string_view KWCiTunesMediaObjectPurchasedKey = "purchased";
inline constexpr std::string_view KWCiTunesMediaObjectYearKey = "year";
// An attribute key like its neighbours, although its name lacks their ending.
inline constexpr std::string_view KWCiTunesMediaObjectRating = "rating";
inline constexpr std::string_view KWCiTunesMediaObjectComposerKey = "composer";
inline constexpr std::string_view KWCiTunesMediaObjectTrackNumberKey = "trackNumber";
inline constexpr std::string_view KWCiTunesMediaObjectProtectedKey = "protected";
inline constexpr std::string_view KWCiTunesMediaObjectLocationTypeKey = "locationType";

/// The music-library source, "com.apple.iTunes": its settings are kept for the screens that
/// read them; its groups are made by whoever shows them (the query groups). Main thread.
class KWCiTunesSource : public KWCMediaSource {
    QB_OBJECT(KWCiTunesSource)
public:
    KWCiTunesSource();

    bool allowEmptyPlaylists() const noexcept { return _allowEmptyPlaylists; }
    void setAllowEmptyPlaylists(bool allow) { _allowEmptyPlaylists = allow; }
    bool allowUnavailableMediaObjects() const noexcept { return _allowUnavailableMediaObjects; }
    void setAllowUnavailableMediaObjects(bool allow) { _allowUnavailableMediaObjects = allow; }
    // The reference is to the source's own set, so the next setAllowedPlaylistTypes changes what
    // it shows; copy the set to keep it or to use it on another thread.
    const std::set<std::string>& allowedPlaylistTypes() const noexcept { return _allowedPlaylistTypes; }
    // Replaces the whole set and merges nothing. To allow one more type, copy the current set,
    // insert the type and pass the copy back; moving it in saves a second copy.
    void setAllowedPlaylistTypes(std::set<std::string> types) { _allowedPlaylistTypes = std::move(types); }
    const std::set<std::string>& allowedMediaKinds() const noexcept { return _allowedMediaKinds; }
    void setAllowedMediaKinds(std::set<std::string> kinds) { _allowedMediaKinds = std::move(kinds); }

    /// The source's serial queue, "com.apple.iTunes". Any thread.
    static platform::Ref<platform::OperationQueue> queue();

private:
    // A new source starts with both flags off, until a setter turns them on.
    bool _allowEmptyPlaylists = false;
    bool _allowUnavailableMediaObjects = false;
    // Empty until set. The class gives an empty set no meaning of its own, so code that reads it
    // must choose between "nothing allowed" and "no limit".
    std::set<std::string> _allowedPlaylistTypes;
    std::set<std::string> _allowedMediaKinds;
};
