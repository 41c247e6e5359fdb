#pragma once
#include "Platform/Foundation/Object.h"

#include <cstdint>

class VideoTransition;

/// The mixer's video state: the transition between the decks' pictures, the text and image
/// overlay effects with the assignment that switches each on, and whether the picture is
/// mirrored on a second screen or shown full screen. The overlay effects are kept, never
/// used: the video output reads them. Made by the mixer on first use of its `video` key and
/// kept for the mixer's life. Main thread.
class MixerVideo : public platform::Object {
    QB_OBJECT(MixerVideo)
public:
    static inline const platform::Key kTransition{"transition"};
    static inline const platform::Key kTextEffect{"textEffect"};
    static inline const platform::Key kTextEffectAssignment{"textEffectAssignment"};
    static inline const platform::Key kTextEffectActive{"textEffectActive"};
    static inline const platform::Key kImageEffect{"imageEffect"};
    static inline const platform::Key kImageEffectAssignment{"imageEffectAssignment"};
    static inline const platform::Key kImageEffectActive{"imageEffectActive"};
    static inline const platform::Key kMirrorOnSecondScreen{"mirrorOnSecondScreen"};
    static inline const platform::Key kShowFullScreen{"showFullScreen"};

    MixerVideo();
    ~MixerVideo() override;

    /// Made on first access with type 0, then kept.
    platform::Ref<VideoTransition> transition() const;

    platform::Ref<platform::Object> textEffect() const { return m_textEffect; }
    void setTextEffect(platform::Ref<platform::Object> effect);
    std::int32_t textEffectAssignment() const noexcept { return m_textEffectAssignment; }
    void setTextEffectAssignment(std::int32_t assignment);
    /// A text effect is set and assigned (assignment not 0).
    bool textEffectActive() const { return m_textEffectAssignment != 0 && m_textEffect; }

    platform::Ref<platform::Object> imageEffect() const { return m_imageEffect; }
    void setImageEffect(platform::Ref<platform::Object> effect);
    std::int32_t imageEffectAssignment() const noexcept { return m_imageEffectAssignment; }
    void setImageEffectAssignment(std::int32_t assignment);
    /// An image effect is set and assigned (assignment not 0).
    bool imageEffectActive() const { return m_imageEffectAssignment != 0 && m_imageEffect; }

    bool mirrorOnSecondScreen() const noexcept { return m_mirrorOnSecondScreen; }
    void setMirrorOnSecondScreen(bool mirror);
    bool showFullScreen() const noexcept { return m_showFullScreen; }
    void setShowFullScreen(bool fullScreen);

private:
    mutable platform::Ref<VideoTransition> m_transition;
    platform::Ref<platform::Object> m_textEffect;
    std::int32_t m_textEffectAssignment = 0;
    platform::Ref<platform::Object> m_imageEffect;
    std::int32_t m_imageEffectAssignment = 0;
    bool m_mirrorOnSecondScreen = false;
    bool m_showFullScreen = false;
};
