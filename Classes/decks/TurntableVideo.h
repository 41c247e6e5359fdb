#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Weak.h"

#include <array>
#include <cstdint>
#include <string>

class Turntable;
namespace platform {
class Defaults;
}

/// The video state of one deck: the source shown (the track's own video or a visualiser)
/// while its song has video and while it has none, the visualiser type, and how the picture
/// is fitted. Made by its deck on the first request of the deck's `video` key and kept for
/// the deck's life; holds the deck weakly. Main thread.
class TurntableVideo : public platform::Object {
    QB_OBJECT(TurntableVideo)
public:
    static inline const platform::Key kTurntable{"turntable"};
    static inline const platform::Key kVideoSource{"videoSource"};
    static inline const platform::Key kVideoSourceAudio{"videoSourceAudio"};
    static inline const platform::Key kVideoSourceVideo{"videoSourceVideo"};
    static inline const platform::Key kVisualizerActive{"visualizerActive"};
    static inline const platform::Key kVisualizerType{"visualizerType"};
    static inline const platform::Key kCanSizeToFit{"canSizeToFit"};
    static inline const platform::Key kShouldSizeToFit{"shouldSizeToFit"};
    static inline const platform::Key kSizeToFit{"sizeToFit"};
    static inline const platform::Key kShowSizeToFit{"showSizeToFit"};
    /// The setting that lets fitting follow `shouldSizeToFit`.
    static inline const std::string kSizeToFitAutomaticallyKey = "VJSizeToFitAutomatically";

    /// The sources: the track's own video, or a visualiser.
    static constexpr std::int32_t kSourceTrackVideo = 0;
    static constexpr std::int32_t kSourceVisualizer = 1;

    /// The visualiser type names in stepping order.
    static const std::array<std::string, 5>& availableVisualizerTypes();

    /// The video state of `deck` under the standard settings: observes whether the deck's
    /// song has video and the fitting setting.
    static platform::Ref<TurntableVideo> videoForTurntable(Turntable& deck);
    /// The same under `defaults` (tests use their own).
    static platform::Ref<TurntableVideo> videoForTurntable(Turntable& deck, platform::Defaults& defaults);
    /// Not observing anything yet; `videoForTurntable` is the way to make one.
    explicit TurntableVideo(platform::Defaults& defaults);
    ~TurntableVideo() override;

    /// The deck, or null once it is gone.
    platform::Ref<Turntable> turntable() const;
    /// Follows `deck` (null: none) from now on.
    void setTurntable(const platform::Ref<Turntable>& deck);

    /// `videoSourceVideo` while the deck's song has video, else `videoSourceAudio`.
    std::int32_t videoSource() const;
    /// Sets whichever of the two sources applies now.
    void setVideoSource(std::int32_t source);
    /// The source shown while the song has no video; the visualiser at first.
    std::int32_t videoSourceAudio() const noexcept { return m_videoSourceAudio; }
    void setVideoSourceAudio(std::int32_t source);
    /// The source shown while the song has video; the track's video at first and after every
    /// load of a video.
    std::int32_t videoSourceVideo() const noexcept { return m_videoSourceVideo; }
    void setVideoSourceVideo(std::int32_t source);
    bool visualizerActive() const { return videoSource() == kSourceVisualizer; }

    /// The visualiser shown; empty for none. The first available type at first.
    const std::string& visualizerType() const noexcept { return m_visualizerType; }
    void setVisualizerType(std::string type);
    /// Steps to the next type, wrapping; from none or an unknown type to the first.
    void nextVisualizer();
    /// Steps to the type before, wrapping; from the first, none or an unknown type to the last.
    void prevVisualizer();

    /// Whether the picture can be fitted; set by the video side.
    bool canSizeToFit() const noexcept { return m_canSizeToFit; }
    void setCanSizeToFit(bool can);
    /// The automatic choice; also becomes the user's choice.
    bool shouldSizeToFit() const noexcept { return m_shouldSizeToFit; }
    void setShouldSizeToFit(bool should);
    /// Yes while the picture cannot be fitted; else the automatic choice while the setting
    /// lets fitting follow it; else the user's choice.
    bool sizeToFit() const;
    /// Stores the user's choice.
    void setSizeToFit(bool fit);
    /// Whether the fitting control is shown: never while fitting is automatic, else when the
    /// picture can be fitted.
    bool showSizeToFit() const;

private:
    bool songHasVideo() const;
    bool fitsAutomatically() const;
    void announce(const platform::Key& key);

    platform::Weak<Turntable> m_turntable;
    platform::Ref<platform::Defaults> m_defaults;
    std::int32_t m_videoSourceAudio = kSourceVisualizer;
    std::int32_t m_videoSourceVideo = kSourceTrackVideo;
    std::string m_visualizerType;
    bool m_canSizeToFit = false;
    bool m_shouldSizeToFit = false;
    bool m_sizeToFit = false;
    platform::Observation m_songHasVideo;
    platform::Observation m_sizeToFitSetting;
};
