#pragma once
#include "Classes/effects/engine/SBBPMChangeInterface.h"
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBSampleBuffer.h"
#include "Classes/effects/engine/SBSmoothedValue.h"
#include "Classes/effects/engine/SBTickGlide.h"
#include "Classes/effects/engine/SBWindow.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>

/// The Pattern Delay effect: eight taps read the recorded input at multiples of the delay time,
/// each through two heads that slide 1024 frames apart through a 2048-frame window at the tap's
/// speed, so a tap can play its echo transposed or backwards. Sixteen stored patterns set the
/// taps' delay steps and speeds; later taps fall off by "Decay". No feedback. Options: 0 the
/// time mode ("Sync", "Sync TP", "Free"), 1 the pattern morph, 2 an undelayed first tap, 3 tap
/// thinning. The rings hold 16 beats, sized at construction for the host's slowest tempo;
/// nothing allocates afterwards. The output is the sum of the taps alone. Render thread of its host.
class SBPatternDelay : public SBEffect, public SBBPMChangeInterface {
public:
    static constexpr std::int32_t kTypeId = 20;
    static constexpr std::size_t kTapCount = 8;
    static constexpr std::size_t kPatternCount = 16;

    struct Tap {
        float speed;
        float step;
    };
    using Pattern = std::array<Tap, kTapCount>;
    /// Patterns 0..15 and a last row that pattern 15 morphs toward.
    static const std::array<Pattern, kPatternCount + 1>& patterns() noexcept;
    /// The eight tap gains that `decay` and `thinning` give.
    static std::array<float, kTapCount> tapGains(float decay, std::int32_t thinning) noexcept;

    explicit SBPatternDelay(SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override;
    void optionText(std::uint32_t index, std::vector<std::string>& texts) const override;
    QB_REALTIME void controlTick() override;
    QB_REALTIME void tempoChanged() override;
    QB_REALTIME std::int32_t start() override;
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;
    QB_REALTIME void bpmChanged(double) override { tempoChanged(); }

    /// The delay time in frames that parameter value `x` gives in the current time mode.
    float delayFrames(float x) const noexcept;
    std::uint32_t ringLength() const noexcept { return m_ringLength; }
    /// The frames the ring holds: its length and one more.
    std::uint32_t ringSize() const noexcept { return m_ring.size() / 2; }
    const SBSmoothedValue& delay() const noexcept { return m_delay; }
    float glideCurrent() const noexcept { return m_glide.current; }
    std::int32_t glideStepsLeft() const noexcept { return m_glide.stepsLeft; }

private:
    // A piece of a block, worked tap by tap: each tap's heads walk the rings over the whole piece.
    static constexpr std::uint32_t kPieceFrames = 64;
    struct Piece {
        std::array<float, kPieceFrames> delay{};
        // Where the next tap's heads start, a frame: the write position less the taps so far.
        std::array<float, kPieceFrames> base{};
        std::array<float, kPieceFrames> sumLeft{};
        std::array<float, kPieceFrames> sumRight{};
        // What the frames the piece writes held before it, for taps that may read them.
        std::array<float, kPieceFrames> oldLeft{};
        std::array<float, kPieceFrames> oldRight{};
        // Each tap's two heads a frame.
        alignas(16) std::array<std::array<float, kPieceFrames>, kTapCount> headA{};
        alignas(16) std::array<std::array<float, kPieceFrames>, kTapCount> headB{};
    };

    QB_REALTIME void processPiece(float* left, float* right, std::uint32_t frames) noexcept;
    /// Every tap's heads over a piece of `frames`, each head moving `speeds[k]` a frame.
    QB_REALTIME void moveHeads(const std::array<float, kTapCount>& speeds, std::uint32_t frames) noexcept;
    float wrapped(float position) const noexcept;

    // The recorded input, left and right side by side a frame, so that one load fetches both
    // channels of a frame and its successor.
    SBSampleBuffer m_ring;
    std::uint32_t m_ringLength = 0;
    std::uint32_t m_writePosition = 0;
    SBWindow m_window;
    std::array<float, kTapCount> m_headA{};
    std::array<float, kTapCount> m_headB{};
    SBTickGlide m_glide;
    float m_glideTicks = 0.0f;
    SBSmoothedValue m_delay;
    float m_inputFade = 0.0f;
    std::int32_t m_timeMode = 0;
    std::int32_t m_morph = 0;
    std::int32_t m_firstTapUndelayed = 0;
    std::int32_t m_thinning = 0;
    Piece m_piece;
};
