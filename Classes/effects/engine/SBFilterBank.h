#pragma once
#include "Classes/effects/engine/SBBPMChangeInterface.h"
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBFloat8.h"
#include "Classes/effects/engine/SBSampleBuffer.h"
#include "Classes/effects/engine/SBSvfBank.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>

/// The Spectralizer effect: up to 32 resonant band-passes ("Bands", "Resonance") whose centres
/// follow one of nine spectral shapes ("Frequency"), each fed from its own tap of a two-bar
/// delay line, so the bands sound one after another, spaced by a musical time or one period of
/// a pitch ("Delay Time", option 0) in one of ten spacing patterns (option 1); bands can be
/// spread over the stereo field (option 2) and thinned (option 3). The line holds two bars at
/// the slowest tempo the host follows, allocated at construction; nothing allocates afterwards.
/// The output is the band sum alone. Render thread of its host.
class SBFilterBank : public SBEffect, public SBBPMChangeInterface {
public:
    static constexpr std::int32_t kTypeId = 5;
    static constexpr std::size_t kBands = SBSvfBank::kLanes;
    using Lanes = SBSvfBank::Lanes;

    explicit SBFilterBank(SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    QB_REALTIME void setParameter(std::uint32_t index, float value) override;
    /// Option 0 the delay mode (0..2), 1 the spacing pattern (0..9), 2 the pan (0..2), 3 the
    /// thinning (0..2), each clamped to its values.
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override;
    void optionText(std::uint32_t index, std::vector<std::string>& texts) const override;
    QB_REALTIME void controlTick() override;
    QB_REALTIME void tempoChanged() override;
    QB_REALTIME std::int32_t start() override;
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;
    QB_REALTIME void bpmChanged(double) override { tempoChanged(); }

    std::uint32_t bandCount() const noexcept { return m_bands; }
    float bandGainTarget(std::size_t band) const noexcept { return m_gain.target[band]; }
    float bandFrequencyTarget(std::size_t band) const noexcept { return m_frequency.target[band]; }
    double bandDelayTarget(std::size_t band) const noexcept { return m_delays.target[band]; }
    float lineLength() const noexcept { return m_length; }
    std::uint32_t bufferCapacity() const noexcept { return m_left.capacity(); }
    double resonance() const noexcept { return m_resonance.current; }
    float outputGain() const noexcept;
    /// Whether the bands run eight lanes to an instruction (the same samples as four); on from
    /// construction where the processor has the lanes, and never on where it has not.
    bool wideLanes() const noexcept { return m_wideLanes; }
    void setWideLanes(bool on) noexcept { m_wideLanes = on && sbWideLanesAvailable(); }
    /// Whether band groups that are silent are left out of the reads and the filters (on from
    /// construction); the samples are the same either way.
    bool skipsSilentGroups() const noexcept { return m_skipsSilentGroups; }
    void setSkipsSilentGroups(bool on) noexcept { m_skipsSilentGroups = on; }

private:
    struct Glide {
        alignas(16) Lanes target{};
        alignas(16) Lanes current{};
        alignas(16) Lanes step{};
        QB_REALTIME void tick(float perFrame) noexcept;
    };
    // The bands' tap delays in frames, each gliding to its target; lane by lane, so that two
    // bands go through one instruction.
    struct Delays {
        alignas(16) std::array<double, kBands> target{};
        alignas(16) std::array<double, kBands> current{};
        alignas(16) std::array<double, kBands> step{};
    };

    // A piece of a block, worked band group by band group: each group's taps walk the lines over
    // the whole piece (contiguous reads), its filters' states stay in registers.
    static constexpr std::uint32_t kPieceFrames = 64;
    static constexpr std::size_t kGroups = kBands / 4;
    struct Piece {
        // Each group's tap reads over the piece; a group whose taps may read where the piece
        // writes reads them frame by frame between the writes. Where only one tap of a group
        // may (`nearLane`, else -1), that tap alone reads between the writes, into `nearLeft`
        // and `nearRight`, and its lane of the group's reads takes them.
        alignas(16) std::array<std::array<SBFloat4, kPieceFrames>, kGroups> tapLeft{};
        alignas(16) std::array<std::array<SBFloat4, kPieceFrames>, kGroups> tapRight{};
        std::array<std::array<float, kPieceFrames>, kGroups> nearLeft{};
        std::array<std::array<float, kPieceFrames>, kGroups> nearRight{};
        std::array<std::int32_t, kGroups> nearLane{};
#if SB_WIDE_LANES_BUILT
        // The eight-lane path's reads: a group's left channel in lanes 0 to 3, its right in 4 to 7.
        alignas(32) std::array<std::array<SBFloat8, kPieceFrames>, kGroups> wideTaps{};
#endif
        alignas(16) std::array<SBFloat4, kPieceFrames> sumLeft{};
        alignas(16) std::array<SBFloat4, kPieceFrames> sumRight{};
        std::array<double, kPieceFrames> write{};
        std::array<float, kPieceFrames> damping{};
        std::array<float, kPieceFrames> gain{};
        std::array<bool, kGroups> interleaved{};
        // The groups that are not silent (isSilent), in order; only these are read and filtered.
        std::array<std::uint8_t, kGroups> sounding{};
        std::uint32_t soundingCount = 0;
    };

    void updateFrequencyTargets() noexcept;
    QB_REALTIME double baseSpacing(float g) const noexcept;
    QB_REALTIME void processPiece(float* left, float* right, std::uint32_t frames) noexcept;
    /// Whether a band's tap could read, during a piece of `frames`, a frame the piece writes.
    QB_REALTIME bool readsWhereWritten(std::size_t band, std::uint32_t frames) const noexcept;
    /// Whether a group's four bands are silent and stay so over a piece: no gain, frequency 0,
    /// nothing gliding, a finite state. Such a band's output is 0 whatever its input.
    QB_REALTIME bool isSilent(std::size_t group) const noexcept;
    /// A silent group over a piece of `frames`: its state and its taps as running it would
    /// leave them (its filters' high outputs are not kept: nothing reads them).
    QB_REALTIME void idle(std::size_t group, std::uint32_t frames) noexcept;
    /// Whether no tap of a group wraps behind the line's start or reaches its last frame over the
    /// piece just written.
    QB_REALTIME bool inside(std::size_t group, std::uint32_t frames) const noexcept;
    /// Puts the near taps' reads (Piece::nearLane) into their groups' four-lane reads.
    QB_REALTIME void takeNearReads(std::uint32_t frames) noexcept;
    /// The piece's taps and filters, four lanes to an instruction, into `left` and `right`.
    QB_REALTIME void runBands(float* left, float* right, std::uint32_t frames, SBFloat4 panLeft, SBFloat4 panRight) noexcept;
    /// The filters of the N groups `groups` over the piece, adding into the piece's sums.
    template <std::size_t N>
    QB_REALTIME void runFilters(const std::uint8_t* groups, std::uint32_t frames, SBFloat4 panLeft, SBFloat4 panRight) noexcept;
#if SB_WIDE_LANES_BUILT
    /// runFilters eight lanes to an instruction, into `sums` (both channels a frame).
    template <std::size_t N>
    SB_WIDE_LANES QB_REALTIME void runFiltersWide(const std::uint8_t* groups, std::uint32_t frames, SBFloat8 pan,
                                                  SBFloat8* sums) noexcept;
    /// runBands eight lanes to an instruction: both channels of a band group side by side.
    SB_WIDE_LANES QB_REALTIME void runBandsWide(float* left, float* right, std::uint32_t frames, SBFloat4 panLeft,
                                                SBFloat4 panRight) noexcept;
#endif

    Glide m_frequency;
    Glide m_gain;
    SBSvfBank m_leftBank;
    SBSvfBank m_rightBank;
    SBSampleBuffer m_left;
    SBSampleBuffer m_right;
    float m_length = 0.0f;
    std::uint32_t m_write = 0;
    float m_inputFade = 1.0f;
    Delays m_delays;
    float m_spacingTarget = -1.0f, m_spacingStep = 0.0f, m_spacing = 0.0f;
    std::uint32_t m_spacingTicks = 0;
    float m_controlPeriodsPerMillisecond = 0.0f;
    double m_resonanceTarget = 0.0;
    struct {
        double current = 0.0, step = 0.0;
    } m_resonance;
    std::uint32_t m_bands = 4;
    float m_lastFrequency = 0.5f;
    std::int32_t m_thinning = 0;
    std::int32_t m_appliedThinning = 0;
    std::array<std::int32_t, 4> m_options{};
    bool m_wideLanes = sbWideLanesAvailable();
    bool m_skipsSilentGroups = true;
    Piece m_piece;
};
