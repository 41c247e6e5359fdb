#pragma once
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBFloat8.h"
#include "Classes/effects/engine/SBSvfBank.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>

/// The Vocodizer effect: a 32-band channel vocoder with its own carrier. Each input channel is
/// split by 32 fixed band-pass filters whose bands drive linear-ramp envelopes; the carrier is
/// the sum of 32 wavetable oscillators tuned to a chord ("Note", "Spread", options 1 and 2), or
/// to one or two of its notes stepping with the tempo or a trigger (the arpeggiator, "Arp" and
/// option 3); the carrier is split by 32 band-passes that "Sound" tunes, and each output channel
/// sums them weighted by its own envelopes. Option 0 picks the waveform, three detuned
/// oscillators a note for the "2" waveforms. Nothing allocates. The output is the wet signal
/// alone. Render thread of its host.
class alignas(32) SBVocodil : public SBEffect {
public:
    static constexpr std::int32_t kTypeId = 19;
    static constexpr std::size_t kLanes = SBSvfBank::kLanes;
    using Lanes = SBSvfBank::Lanes;

    explicit SBVocodil(SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    QB_REALTIME void setParameter(std::uint32_t index, float value) override;
    /// Options 0 to 3; a chord above 7 is clamped to 7, the others are kept as given.
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override;
    void optionText(std::uint32_t index, std::vector<std::string>& texts) const override;
    QB_REALTIME void controlTick() override;
    QB_REALTIME std::int32_t start() override;
    std::int32_t effectFlag() const override { return 1; }
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;

    /// The root note that "Note" `x` gives in range `range`.
    static std::int32_t rootNote(float x, std::int32_t range) noexcept;
    /// The Sound table row that "Sound" `x` reads (and the next one).
    static std::int32_t soundRow(float x) noexcept;

    std::int32_t voiceCount() const noexcept { return m_voices; }
    float normaliser() const noexcept { return m_normaliser; }
    float soundLevel() const noexcept { return m_soundLevel; }
    float outputGain() const noexcept;
    float gateThreshold() const noexcept;
    float slopeFactor() const noexcept;
    std::uint32_t arpStepFrames() const noexcept { return m_arpStep; }
    std::int32_t arpIndex() const noexcept { return m_arpIndex; }
    float synthesisTarget(std::size_t band) const noexcept { return m_frequency.target[band]; }
    float chordFrequency(std::size_t voice) const noexcept { return m_chordFrequencies[voice]; }
    float voiceGainTarget(std::size_t voice) const noexcept { return m_voiceGain.target[voice]; }
    /// Whether the bands and oscillators run eight lanes to an instruction (the same samples as
    /// four); on from construction where the processor has the lanes, and never on where it has not.
    bool wideLanes() const noexcept { return m_wideLanes; }
    void setWideLanes(bool on) noexcept { m_wideLanes = on && sbWideLanesAvailable(); }

private:
    struct Glide {
        alignas(16) Lanes target{};
        alignas(16) Lanes current{};
        alignas(16) Lanes step{};
        QB_REALTIME void tick(float perFrame) noexcept;
        QB_REALTIME void snap() noexcept;
    };
    struct Envelopes {
        alignas(16) Lanes level{};
        alignas(16) Lanes peak{};
        alignas(16) Lanes slope{};
        alignas(16) Lanes weight{};
    };
    // A piece of a block, worked band group by band group (four bands), so that each group's
    // filter and envelope states stay in registers over the piece.
    static constexpr std::uint32_t kPieceFrames = 64;
    static constexpr std::size_t kGroups = kLanes / 4;
    static constexpr std::size_t kTogether = 4;  // groups a frame loop runs side by side
    struct Piece {
        // Each analysed channel's envelope levels, group by group, a frame, and their sums.
        alignas(16) std::array<std::array<std::array<SBFloat4, kPieceFrames>, kGroups>, 2> level{};
        alignas(16) std::array<std::array<SBFloat4, kPieceFrames>, 2> levelSum{};
        alignas(16) std::array<SBFloat4, kPieceFrames> carrierSum{};
        alignas(16) std::array<SBFloat4, kPieceFrames> sumLeft{};
        alignas(16) std::array<SBFloat4, kPieceFrames> sumRight{};
        std::array<std::array<float, kPieceFrames>, 2> offset{};
        std::array<float, kPieceFrames> carrier{};
    };
#if SB_WIDE_LANES_BUILT
    // The eight-lane path's envelope levels: each channel's, eight neighbouring bands a row, a frame.
    static constexpr std::size_t kRegisters = kLanes / 8;
    struct WidePiece {
        alignas(32) std::array<std::array<std::array<std::array<float, 8>, kPieceFrames>, kRegisters>, 2> level{};
    };
#endif
    // What a block's pieces share.
    struct BlockSettings {
        float gain, decay, threshold, k;
        bool triggered;
        const float* samples;
        const float* differences;
        const float* pairs;  // the samples and differences side by side, entry n at 2n and 2n + 1
        alignas(16) Lanes increments;
    };

    /// One channel's analysis over a piece: its bank, its envelopes ramping (each weight at most
    /// `ceiling` when read), into the piece's levels and offsets of `channel`.
    QB_REALTIME void analyse(const float* input, std::uint32_t frames, SBSvfBank& bank, Envelopes& envelopes,
                             std::size_t channel, float threshold, float k, float ceiling) noexcept;
    QB_REALTIME void processPiece(float* left, float* right, std::uint32_t frames, const BlockSettings& block) noexcept;
#if SB_WIDE_LANES_BUILT
    /// processPiece eight lanes to an instruction: eight neighbouring bands a register in each
    /// bank, both channels' weights on each register of the carrier's bands; the oscillators
    /// eight at a time.
    SB_WIDE_LANES QB_REALTIME void processPieceWide(float* left, float* right, std::uint32_t frames,
                                                    const BlockSettings& block) noexcept;
    /// analyse of both channels eight lanes to an instruction, into the wide piece's levels.
    SB_WIDE_LANES QB_REALTIME void analyseWide(const float* left, const float* right, std::uint32_t frames, float threshold,
                                               float k) noexcept;
#endif
    /// The output of a piece's frames from its weighted sums, with the trigger envelope.
    QB_REALTIME void writeOutput(float* left, float* right, std::uint32_t frames, const BlockSettings& block) noexcept;

    QB_REALTIME void updateCarrierNotes() noexcept;
    void setVoiceGains() noexcept;
    /// The tempo or trigger arpeggiator at the next frame, stepping there if a step falls on it;
    /// answers how many frames from it (at most `limit`) play before the next step can fall.
    QB_REALTIME std::uint32_t arpeggiate(std::uint32_t limit) noexcept;
    /// One arpeggiator step: the next voice of the order and its oscillators' frequencies.
    QB_REALTIME void stepArpeggiator() noexcept;
    bool twoNoteMode() const noexcept { return m_arpMode >= 3 && m_arpMode <= 5; }

    std::int32_t m_direction = 1;
    std::int32_t m_arpCounter = 0;
    std::uint32_t m_arpStep = 0;
    std::int32_t m_arpIndex = 0;
    std::int32_t m_voices = 1;
    std::int32_t m_waveform = 0, m_chord = 0, m_arpMode = 0, m_range = 0;
    bool m_triple = false;
    float m_normaliser = 1.0f;
    float m_soundLevel = 1.0f;
    std::int32_t m_stepCount = 0;
    float m_triggerLevel = 1.0f;
    bool m_attackDone = false;
    bool m_armed = true;
    std::size_t m_table = 0;
    SBSvfBank m_leftAnalysis;
    SBSvfBank m_rightAnalysis;
    SBSvfBank m_synthesis;
    Envelopes m_leftEnvelopes;
    Envelopes m_rightEnvelopes;
    alignas(16) Lanes m_phases{};
    alignas(16) Lanes m_arpFrequencies{};
    alignas(16) Lanes m_chordFrequencies{};
    Glide m_frequency;
    Glide m_voiceGain;
    bool m_wideLanes = sbWideLanesAvailable();
    const float* m_wavetablePairs;  ///< every waveform's samples and differences side by side, table by table
    Piece m_piece;
#if SB_WIDE_LANES_BUILT
    WidePiece m_widePiece;
#endif
};
