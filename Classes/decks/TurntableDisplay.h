#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Weak.h"

#include <string>
#include <vector>

class Turntable;

/// What a deck's display shows: title, artist and album, elapsed and remaining time, the
/// progress through the song, the time under a dragged needle and a warning shortly before
/// the end. Follows its deck through observations. Made and owned by its deck; main thread.
class TurntableDisplay : public platform::Object {
    QB_OBJECT(TurntableDisplay)
public:
    static inline const platform::Key kCurrentTime{"currentTime"};
    static inline const platform::Key kCurrentDuration{"currentDuration"};
    static inline const platform::Key kElapsedNeedleDraggedTime{"elapsedNeedleDraggedTime"};
    static inline const platform::Key kRemainingNeedleDraggedTime{"remainingNeedleDraggedTime"};
    static inline const platform::Key kTitle{"title"};
    static inline const platform::Key kArtist{"artist"};
    static inline const platform::Key kAlbum{"album"};
    static inline const platform::Key kIsApproachingEndOfSong{"isApproachingEndOfSong"};
    static inline const platform::Key kShowTenth{"showTenth"};
    static inline const platform::Key kShowTimeDisplay{"showTimeDisplay"};
    static inline const platform::Key kShowElapsedTime{"showElapsedTime"};
    static inline const platform::Key kCurrentElapsedTime{"currentElapsedTime"};
    static inline const platform::Key kCurrentRemainingTime{"currentRemainingTime"};
    static inline const platform::Key kCurrentDisplayTime{"currentDisplayTime"};
    static inline const platform::Key kSongProgress{"songProgress"};

    /// The end warning turns on when fewer than this many seconds remain.
    static constexpr float kEndWarningSeconds = 30.0f;

    /// The display of `deck` (held weakly), observing it from now on.
    explicit TurntableDisplay(Turntable& deck);

    /// Seconds.
    float currentTime() const noexcept { return m_currentTime; }
    /// Stores the time and updates the end warning.
    void setCurrentTime(float seconds);
    float currentDuration() const noexcept { return m_currentDuration; }
    void setCurrentDuration(float seconds);
    float elapsedNeedleDraggedTime() const noexcept { return m_needleTime; }
    void setElapsedNeedleDraggedTime(float seconds);
    /// −(duration − needle time), never positive.
    float remainingNeedleDraggedTime() const noexcept;
    void setRemainingNeedleDraggedTime(float seconds) { setElapsedNeedleDraggedTime(seconds); }
    const std::string& title() const noexcept { return m_title; }
    void setTitle(std::string title);
    const std::string& artist() const noexcept { return m_artist; }
    void setArtist(std::string artist);
    const std::string& album() const noexcept { return m_album; }
    void setAlbum(std::string album);
    bool isApproachingEndOfSong() const noexcept { return m_isApproachingEndOfSong; }
    void setIsApproachingEndOfSong(bool approaching);
    bool showTenth() const noexcept { return m_showTenth; }
    void setShowTenth(bool show);
    bool showTimeDisplay() const noexcept { return m_showTimeDisplay; }
    void setShowTimeDisplay(bool show);
    bool showElapsedTime() const noexcept { return m_showElapsedTime; }
    void setShowElapsedTime(bool show);
    float currentElapsedTime() const noexcept { return m_currentTime; }
    /// −max(duration − time, 0), in whole seconds unless tenths are shown.
    float currentRemainingTime() const noexcept;
    float currentDisplayTime() const noexcept { return m_showElapsedTime ? currentElapsedTime() : currentRemainingTime(); }
    /// 0 to 1 in hundredths; 0 without a duration.
    float songProgress() const noexcept;

private:
    void updateTexts();
    void onLoadingError(bool failed);

    platform::Weak<Turntable> m_deck;
    float m_currentTime = 0.0f;
    float m_currentDuration = 0.0f;
    float m_needleTime = 0.0f;
    std::string m_title;
    std::string m_artist;
    std::string m_album;
    bool m_isApproachingEndOfSong = false;
    bool m_showTenth = false;
    bool m_showTimeDisplay = false;
    bool m_showElapsedTime = false;
    std::vector<platform::Observation> m_observations;
};
