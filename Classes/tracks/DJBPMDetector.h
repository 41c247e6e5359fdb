#pragma once
#include "Classes/tracks/DJBeatTrackingKit.h"
#include "Classes/tracks/QBProcessing.h"
#include "Classes/tracks/QBProcessingClass.h"

#include <cstdint>
#include <memory>
#include <vector>

/// The tempo and beat-grid analysis ("beatGridInfo"): hands the audio to the beat-tracking
/// kit and turns what it finds into the tempo, the beat times, the first downbeat and the
/// onsets. On slow devices and for files over 20 minutes only 50 seconds are analysed and the
/// grid is extended over the whole track. One run's analysis thread.
class DJBPMDetector final : public QBProcessing {
public:
    static const QBProcessingClass kClass;

    /// A detector for one run; the kit comes from `kitFactory`. Never fails.
    explicit DJBPMDetector(const QBProcessingSetup& setup,
                           DJBeatTrackingKit::Factory kitFactory = DJBeatTrackingKit::Factory());
    ~DJBPMDetector() override;

    platform::ValueDictionary processBufferNumFrames(const platform::AudioBuffers& buffer,
                                                     std::uint32_t numFrames) override;
    double currentProgress() const override;
    bool isDoneProcessing() const override;
    bool finishProcessing() override;
    void abandonProcessing() override { destroyInstance(); }
    platform::ValueDictionary analyzeInfo() const override;

    float overalBPM() const noexcept { return m_overallTempo; }
    const std::vector<float>& beats() const noexcept { return m_beats; }
    const std::vector<float>& onsets() const noexcept { return m_onsets; }
    const std::vector<float>& onsetTransitionEnergies() const noexcept { return m_onsetTransitionEnergies; }
    std::int64_t indexOfFirstDownBeat() const noexcept { return m_indexOfFirstDownBeat; }
    std::int32_t timeSignatureIndex() const noexcept { return m_timeSignatureIndex; }
    std::int32_t originalObsoleteTimeSignatureIndex() const noexcept { return m_originalObsoleteTimeSignatureIndex; }
    /// Whether only part of the track is analysed, and from which frame.
    bool analysesOnlyPartOfSong() const noexcept { return m_analyzeOnlyPartOfSong; }
    std::int64_t startFrame() const noexcept { return m_startFrame; }

    /// Gives the kit instance back: the shared one is reset, an own one destroyed.
    void destroyInstance();
    void cleanUp() { destroyInstance(); }
    /// Destroys the process-wide shared instance of slow devices.
    static void killSharedInstance();

private:
    bool fail();
    void extendGridOverTrack();
    void moveDownBeatToGridStart();

    DJBeatTrackingKit::Factory m_kitFactory;
    DJBeatTrackingKit* m_kit = nullptr;
    std::unique_ptr<DJBeatTrackingKit> m_ownKit;
    float m_initialTempoEstimate = 0.0f;
    float m_overallTempo = 0.0f;
    std::vector<float> m_beats;
    std::vector<float> m_onsets;
    std::vector<float> m_onsetTransitionEnergies;
    std::int64_t m_indexOfFirstDownBeat = 0;
    std::int64_t m_alternateIndexOfFirstDownBeat = 0;
    double m_sampleRate = 22050.0;
    std::uint32_t m_channelCount = 2;
    std::int32_t m_timeSignatureIndex = 0;
    std::int32_t m_originalObsoleteTimeSignatureIndex = 0;
    std::int64_t m_totalFrameCount = 0;
    std::int64_t m_currentFrame = 0;
    std::int64_t m_startFrame = 0;
    std::int64_t m_framesAnalyzed = 0;
    std::int32_t m_creationError = 0;
    double m_progress = 0.0;
    std::int64_t m_framesToAnalyze = 0;
    bool m_doneAnalyzing = false;
    bool m_analyzeOnlyPartOfSong = false;
    bool m_optimized = false;
    bool m_allowSingleLockedInstance = false;
    bool m_reuseSharedBuffer = false;
    bool m_holdsSharedLock = false;
    bool m_started = false;
    float m_manualBpmEstimate = 0.0f;
    float m_manualGridStart = -1.0f;
};
