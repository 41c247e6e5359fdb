#pragma once
#include "Classes/core/QBTrack.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"

#include <memory>
#include <string>
#include <vector>

class DJModel;
class Turntable;

namespace platform {
class NowPlayingInfoCenter;
class Timer;
}  // namespace platform

/// Tells the desktop what the user hears: title, artist, duration, elapsed time, rate and
/// artwork of one track, chosen from the crossfader and the decks' loads, kept in step with
/// jumps, tempo and loops, and whether a deck plays. Made at launch by the object factory;
/// main thread.
class QBNowPlayingController : public platform::Object {
    QB_OBJECT(QBNowPlayingController)
public:
    static inline const platform::Key kCurrentTrack{"currentTrack"};
    static constexpr double kLoopRepublishInterval = 2.0;

    /// Over the shared model and the default now-playing centre.
    QBNowPlayingController();
    /// Over `model` and `center`, which must outlive it; artwork files go to `artworkFolder`.
    QBNowPlayingController(DJModel& model, platform::NowPlayingInfoCenter& center, std::string artworkFolder);
    ~QBNowPlayingController() override;

    platform::Ref<QBTrack> currentTrack() const { return m_currentTrack; }
    void setCurrentTrack(platform::Ref<QBTrack> track);
    /// The first deck whose song holds the current track, or null.
    platform::Ref<Turntable> currentTurntable() const;
    const platform::ValueDictionary& nowPlayingInfo() const noexcept { return m_nowPlayingInfo; }

    void updateNowPlayingInfoCenterWithTrackLoadingArtwork(const platform::Ref<QBTrack>& track, bool loadingArtwork);
    void updateNowPlayingInfo();
    void updateCurrentAudioTime();
    void updateCurrentTurntableIsLooping();
    /// Artwork is loaded while the program is not active, or while automix runs.
    bool shouldLoadArtwork() const;
    void applicationWillResignActive();
    /// Whether the loop timer runs.
    bool isRepublishingWhileLooping() const noexcept { return m_updateCurrentAudioTimeTimer != nullptr; }

private:
    void observeDeck(Turntable& deck);
    void propose(const platform::Ref<QBTrack>& track);
    void crossfaderMoved(double from, double to);
    void deckChanged(Turntable& deck, const std::string& key, const platform::Value& value);
    std::string artworkURL(const platform::Ref<QBTrack>& track) const;
    void publishState();

    DJModel& m_model;
    platform::NowPlayingInfoCenter& m_center;
    std::string m_artworkFolder;
    platform::Ref<QBTrack> m_currentTrack;
    platform::ValueDictionary m_nowPlayingInfo;
    std::shared_ptr<platform::Timer> m_updateCurrentAudioTimeTimer;
    bool m_active = false;
    platform::Observation m_artworkObservation;
    std::vector<platform::Observation> m_observations;
    std::vector<platform::NotificationCenter::Token> m_tokens;
};
