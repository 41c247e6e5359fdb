#pragma once
#include "Classes/QBFilePlayer/QBAbstractFilePlayer.h"
#include "Classes/audio/AudioTurntableDeck.h"
#include "Platform/Audio/StreamFormat.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/Foundation/WeakInterface.h"

#include <cstdint>

class DJTResampler;
class QB3BandEQ;
class QBAudioFilePlayer;
class QBFXContainer;
class QBFilter;

/// The audio side of one model deck: it owns the deck's file player, its resampler (the
/// speed and key-lock unit), its filter and its effect container (which runs the equaliser
/// and the filter inside itself), links them into the render chain, hands the deck's song to
/// the player and tells the deck when the player has loaded a file or reached its end. It
/// sees the deck only through `AudioTurntableDeck`.
///
/// Render chain: the player's render callback pulls the effect container, which pulls the
/// resampler, which pulls the player. The audio controller makes one per deck when it first
/// builds the graph and keeps it across rebuilds (the player then takes its new mixer unit);
/// it binds the deck's model keys to this object's keys ("songURL", "temporarySpeed",
/// "songStart", "cuePoint1" … "cuePoint8", "songEnd") and to those of its parts ("player.…",
/// "varispeedControl.…", "filter.…", "fxContainer.…"). Main thread.
class QBAudioTurntable final : public platform::Object {
    QB_OBJECT(QBAudioTurntable)
public:
    /// Cache tags of the deck's positions.
    static constexpr std::int32_t kSongStartCacheTag = 0;
    static constexpr std::int32_t kSongEndCacheTag = 9;
    static constexpr std::int32_t kCuePointCount = 8;
    /// A decoder length this far beyond the track's own duration gives way to the track's.
    static constexpr float kDurationTolerance = 60.0f;

    static inline const platform::Key kTurntable{"turntable"};
    static inline const platform::Key kPlayer{"player"};
    static inline const platform::Key kVarispeedControl{"varispeedControl"};
    static inline const platform::Key kFilter{"filter"};
    static inline const platform::Key kFxContainer{"fxContainer"};
    static inline const platform::Key kEq{"eq"};
    static inline const platform::Key kTurntableNumber{"turntableNumber"};
    static inline const platform::Key kValidatedFileDuration{"validatedFileDuration"};
    static inline const platform::Key kSongURL{"songURL"};
    static inline const platform::Key kTemporarySpeed{"temporarySpeed"};
    static inline const platform::Key kSongStart{"songStart"};
    static inline const platform::Key kSongEnd{"songEnd"};

    /// The deck's whole chain in `format` (the render format R) with at most `maxFramesToRender`
    /// frames per cycle: a player feeding `input` with a feeder thread of its own, a
    /// resampler, a filter and an effect container, each made for that format and frame
    /// count. The one call the graph assembly makes per deck.
    static platform::Ref<QBAudioTurntable> makeForTurntable(platform::WeakInterface<AudioTurntableDeck> turntable,
                                                            const QBAudioUnitInput& input,
                                                            const platform::StreamFormat& format,
                                                            std::uint32_t maxFramesToRender);
    /// The audio side of `turntable` (not retained) over parts made by the caller: the chain is
    /// the resampler, then the container, which gets the filter; the player gets the chain.
    /// Observes the player's loading and end notifications.
    QBAudioTurntable(platform::WeakInterface<AudioTurntableDeck> turntable, platform::Ref<QBAudioFilePlayer> player,
                     platform::Ref<DJTResampler> varispeedControl, platform::Ref<QBFilter> filter,
                     platform::Ref<QBFXContainer> fxContainer);
    ~QBAudioTurntable() override;

    /// The model deck pinned for the caller's scope, or null once it is gone.
    platform::WeakInterface<AudioTurntableDeck>::Pinned turntable() const { return m_turntable.lock(); }
    QBAudioFilePlayer& player() const noexcept { return *m_player; }
    DJTResampler& varispeedControl() const noexcept { return *m_variSpeedControl; }
    /// The deck's equaliser, owned by the effect container.
    QB3BandEQ& eq() const noexcept;
    /// The object that answers the equaliser's keys ("eq.lowGain", …) under the key "eq", for
    /// the audio controller's bindings: the model side makes it for eq(). Main thread.
    void setEqualiserKeys(platform::Ref<platform::Object> keys) noexcept { m_eqKeys = std::move(keys); }
    QBFilter* filter() const noexcept { return m_filterControl.get(); }
    QBFXContainer& fxContainer() const noexcept { return *m_fxContainer; }
    /// The deck's number; 0 once the deck is gone.
    std::int32_t turntableNumber() const;
    /// The player's render format.
    platform::StreamFormat renderFormat() const;
    /// Passes a new render format to the player, the resampler and the effect container.
    void setRenderFormat(const platform::StreamFormat& format);
    /// The player's length in seconds, cut to the track's own duration when the decoder
    /// reports more than a minute beyond it.
    float validatedFileDuration();

    /// The deck's song URL: nothing before audio is set up; an invalid URL or a protected
    /// song unloads the player; otherwise the deck is loading and the player opens the file.
    void setSongURL(const platform::URL& url);
    const platform::URL& songURL() const;
    /// The deck's speed for the resampler.
    void setTemporarySpeed(float speed);
    float temporarySpeed() const;
    /// The song start, kept in memory at once (a streaming track's only once a jump lands
    /// there); the cue points and the song end when a jump first lands there. Seconds.
    void setSongStart(float seconds);
    void setCuePoint(std::int32_t number, float seconds);
    void setSongEnd(float seconds);

    /// The player's loading notification, its user info as posted.
    void handleLoadingFinished(const QBFileLoadResult& result);
    /// The player's end-of-file notification.
    void handlePlayerDidFinishPlayback();
    /// Observes the player's two notifications; done by the constructor.
    void registerForPlayerNotifcations();

private:
    platform::WeakInterface<AudioTurntableDeck> m_turntable;
    platform::Ref<QBAudioFilePlayer> m_player;
    platform::Ref<DJTResampler> m_variSpeedControl;
    platform::Ref<QBFilter> m_filterControl;
    platform::Ref<QBFXContainer> m_fxContainer;
    platform::Ref<platform::Object> m_eqKeys;
    platform::NotificationCenter::Token m_loadingObservation;
    platform::NotificationCenter::Token m_playbackObservation;
};
