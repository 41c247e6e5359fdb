#pragma once
#include "Classes/iOS/decks/EAGLView.h"
#include "Classes/iOS/decks/QBGLTexture.h"
#include "Classes/iOS/decks/QBLEDColumnPictures.h"

#include <cstdint>
#include <functional>
#include <string>

/// A deck's stereo level meter on a GL view: two columns of LED images, filling from the
/// bottom, with a clip LED on top of each. The LED geometry follows the view's height and the
/// unlit LED image's size. It redraws only when the number of lit LEDs or a clip LED changes;
/// its interface file binds the levels ("leftValue", "rightValue", 0 to 1) and the clip flags
/// ("leftClipping", "rightClipping") to the deck's meters and sets "imagePrefix". Main thread.
class DJTGLMeetering : public EAGLView {
    QB_OBJECT(DJTGLMeetering)
public:
    static inline const platform::Key kImagePrefix{"imagePrefix"};
    static inline const platform::Key kLeftValue{"leftValue"};
    static inline const platform::Key kRightValue{"rightValue"};
    static inline const platform::Key kLeftClipping{"leftClipping"};
    static inline const platform::Key kRightClipping{"rightClipping"};

    // The textures go with the view's context.
    using EAGLView::EAGLView;

    /// The name prefix of the LED images ("led-green.png", "led-off.png", "led-red.png").
    const std::string& imagePrefix() const noexcept { return m_imagePrefix; }
    void setImagePrefix(std::string prefix) { m_imagePrefix = std::move(prefix); }

    /// A level from 0 to 1 lights truncate((LEDs + 1) × level) LEDs, at most all of them.
    void setLeftValue(float level);
    void setRightValue(float level);
    void setLeftClipping(bool clipping);
    void setRightClipping(bool clipping);
    float leftValue() const noexcept { return m_leftLevel; }
    float rightValue() const noexcept { return m_rightLevel; }
    bool leftClipping() const noexcept { return m_leftClipping; }
    bool rightClipping() const noexcept { return m_rightClipping; }

    std::int32_t ledCount() const noexcept { return m_ledCount; }
    /// Pixels between neighbouring LED centres.
    float ledHeight() const noexcept { return m_ledHeight; }
    std::int32_t onLeftCount() const noexcept { return m_onLeftCount; }
    std::int32_t onRightCount() const noexcept { return m_onRightCount; }

    bool initGLElements() override;
    /// The LED geometry for the view's height: as many LEDs as fit at a pitch of at least 0.6
    /// of an LED's height, under the clip LED and 2 points of room.
    void updateSize();
    void setFrame(platform::Rect frame) override;
    void drawViewForTime(double time) override;

    /// Whether, over a backdrop, the columns come from pictures of them kept all lit and all
    /// unlit (the LEDs around each lit top drawn over them) rather than LED by LED; the pixels
    /// are the same. True until set.
    bool keepsColumnPictures() const noexcept { return m_keepsColumnPictures; }
    void setKeepsColumnPictures(bool keeps);

private:
    /// Both columns from their kept pictures, the rows around each lit top drawn by
    /// `drawLEDs(from, to)` (LEDs [from, to) of both columns) under a scissor.
    void drawFromColumnPictures(const std::function<float(std::int32_t)>& ledY,
                                const std::function<void(std::int32_t from, std::int32_t to)>& drawLEDs);
    /// The lit count of a column for `level`.
    std::int32_t litCountFor(float level) const noexcept;
    void applyLevels();

    std::string m_imagePrefix;
    QBGLTexture m_onLEDTexture;
    QBGLTexture m_offLEDTexture;
    QBGLTexture m_redLEDTexture;
    std::int32_t m_ledCount = 0;
    float m_ledHeight = 0.0f;
    std::int32_t m_onLeftCount = 0;
    std::int32_t m_onRightCount = 0;
    bool m_leftClipping = false;
    bool m_rightClipping = false;
    // The levels last set: the lit counts are worked out again when the geometry changes.
    float m_leftLevel = 0.0f;
    float m_rightLevel = 0.0f;
    QBLEDColumnPictures m_columnPictures;
    bool m_keepsColumnPictures = true;
};
