#pragma once
#include "Platform/Foundation/Units.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>

namespace platform {
class URL;
}

/// Posted on the main thread when a deck reached the end of its file and stopped; object the
/// deck. Automix observes it.
inline constexpr const char* ZADevoridizPlaybackFinished = "ZADevoridizPlaybackFinished";
/// Posted on the main thread when a load that copies the other deck has finished; object the
/// deck.
inline constexpr const char* ZADevoridizCopyLoadingSuccess = "ZADevoridizCopyLoadingSuccess";

/// The model deck as its audio side sees it: the few readings the audio side takes and the
/// player's answers it hands on, so the engine never reaches into the deck model. Adopted by
/// the deck, which its audio side holds weakly. Main thread.
class AudioTurntableDeck {
public:
    /// What the audio side does with a song URL the deck hands it.
    enum class LoadStart : std::uint8_t {
        ignored,   ///< nothing yet: the audio side is not set up
        unloaded,  ///< the player lets its file go: no URL, or a protected song
        opening,   ///< the deck is loading; the player opens the URL
    };

    virtual ~AudioTurntableDeck() = default;

    /// The deck's number, 1 or 2.
    virtual std::int32_t turntableNumber() const = 0;
    /// The rate factor the player starts from.
    virtual float temporarySpeed() const = 0;
    /// The loaded track's own duration; zero without a track or when the track does not know it.
    virtual platform::Seconds trackDuration() const = 0;
    /// Whether the song streams (its start is cached only once a jump lands there).
    virtual bool songStreams() const = 0;

    /// The player is handed `url`: says what it does, and marks the deck loading when it opens.
    virtual LoadStart startLoading(const platform::URL& url) = 0;
    /// The player could not open the song; `reason` describes why (none when unknown).
    virtual void songDidFailToLoad(const platform::Value& reason) = 0;
    /// The player opened the song, `duration` long (validated against the track's own; zero
    /// or less is a failure too).
    virtual void songDidLoad(platform::Seconds duration) = 0;
    /// The player reached the end of the file.
    virtual void songDidReachEnd() = 0;
};
