#pragma once
#include "Classes/core/QBTrack.h"
#include "Classes/decks/SongBeatGrid.h"

#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/URL.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SongProcessor;

/// What a deck holds while a track is loaded on it: the track, its media locations, the load
/// and analysis state, the cue and out points, the loop and song regions, the tempo, beat
/// grid and key with their manual overrides, and the analysis results. Made for one load and
/// owned by the deck (and by whoever else still holds it). Changed on the main thread only;
/// other threads read only `beatGrid()`, `loopRegionSnapshot()` and the atomics below.
///
/// Its implementation runs past 800 lines because the song is wide, not deep: some ninety
/// keys that views, the MIDI model and the settings bind by name, each a short accessor with
/// its change notice, and the class description that names them. The one piece of real
/// computation, the normalised beat grid, is SongBeatGrid's. Splitting the keys over several
/// objects would split the one key space that every binding reads the song through.
class Song : public platform::Object {
    QB_OBJECT(Song)
public:
    /// The loop, seconds.
    struct LoopRegion {
        float loopStart = 0.0f;
        float loopEnd = 0.0f;
    };
    /// A part of the song, seconds.
    struct Region {
        float start = 0.0f;
        float end = 0.0f;
    };

    static constexpr std::size_t kCuePointCount = 8;
    static constexpr std::size_t kOutPointCount = 3;
    /// The address of a track without audio.
    static inline const std::string kZeroAudioURL = "zero-audio://";
    /// The names of the six analysis processors.
    static inline const std::string kBeatGridInfo = "beatGridInfo";
    static inline const std::string kGainInfo = "gainInfo";
    static inline const std::string kNewGainInfo = "newGainInfo";
    static inline const std::string kKeyInfo = "keyInfo";
    static inline const std::string kWaveInfo = "waveInfo";
    static inline const std::string kWaveColorsInfo = "waveColorsInfo";

    static inline const platform::Key kTrack{"track"};
    static inline const platform::Key kURL{"URL"};
    static inline const platform::Key kPath{"path"};
    static inline const platform::Key kVideoURL{"videoURL"};
    static inline const platform::Key kIsAudioEmpty{"isAudioEmpty"};
    static inline const platform::Key kHasVideo{"hasVideo"};
    static inline const platform::Key kCanAddAudio{"canAddAudio"};
    static inline const platform::Key kCanAddVideo{"canAddVideo"};
    static inline const platform::Key kCanChangeAudio{"canChangeAudio"};
    static inline const platform::Key kCanChangeVideo{"canChangeVideo"};
    static inline const platform::Key kNameRepresentation{"nameRepresentation"};
    static inline const platform::Key kPersistentID{"persistentID"};
    static inline const platform::Key kIsProtected{"isProtected"};
    static inline const platform::Key kIsSpotifyTrack{"isSpotifyTrack"};
    static inline const platform::Key kDuration{"duration"};
    static inline const platform::Key kCurrentTime{"currentTime"};
    static inline const platform::Key kLoadingSuccess{"loadingSuccess"};
    static inline const platform::Key kLoadingError{"loadingError"};
    static inline const platform::Key kLoadingErrorReason{"loadingErrorReason"};
    static inline const platform::Key kIsProcessing{"isProcessing"};
    static inline const platform::Key kProcessingSuccess{"processingSuccess"};
    static inline const platform::Key kProcessingError{"processingError"};
    static inline const platform::Key kCurrentProcessingProgress{"currentProcessingProgress"};
    static inline const platform::Key kProcessors{"processors"};
    static inline const platform::Key kCuePoints{"cuePoints"};
    static inline const platform::Key kOutPoints{"outPoints"};
    static inline const platform::Key kBpm{"bpm"};
    static inline const platform::Key kDurationOfBeat{"durationOfBeat"};
    static inline const platform::Key kAutoBPMValue{"autoBPMValue"};
    static inline const platform::Key kBpmEstimate{"bpmEstimate"};
    static inline const platform::Key kManualBpm{"manualBpm"};
    static inline const platform::Key kManualBeatTime{"manualBeatTime"};
    static inline const platform::Key kBpmIsPrecise{"bpmIsPrecise"};
    static inline const platform::Key kBeats{"beats"};
    static inline const platform::Key kNormalizedBeats{"normalizedBeats"};
    static inline const platform::Key kUseStraightBeatInfo{"useStraightBeatInfo"};
    static inline const platform::Key kFirstDownBeatIndex{"firstDownBeatIndex"};
    static inline const platform::Key kAutoFirstDownBeatIndex{"autoFirstDownBeatIndex"};
    static inline const platform::Key kManualFirstDownBeatIndex{"manualFirstDownBeatIndex"};
    static inline const platform::Key kNormalizedFirstDownBeatIndex{"normalizedFirstDownBeatIndex"};
    static inline const platform::Key kNrOfBeatShift{"nrOfBeatShift"};
    static inline const platform::Key kNrOfNegativeBeats{"nrOfNegativeBeats"};
    static inline const platform::Key kManualGridStartPoint{"manualGridStartPoint"};
    static inline const platform::Key kTimeSignatureIndex{"timeSignatureIndex"};
    static inline const platform::Key kNormalizedTimeSignatureIndex{"normalizedTimeSignatureIndex"};
    static inline const platform::Key kOnsets{"onsets"};
    static inline const platform::Key kOnsetTransitionEnergies{"onsetTransitionEnergies"};
    static inline const platform::Key kKeyIndex{"keyIndex"};
    static inline const platform::Key kManualKeyIndex{"manualKeyIndex"};
    static inline const platform::Key kLoopRegion{"loopRegion"};
    static inline const platform::Key kLoopStart{"loopStart"};
    static inline const platform::Key kLoopEnd{"loopEnd"};
    static inline const platform::Key kIsLoopRegionSet{"isLoopRegionSet"};
    static inline const platform::Key kLooping{"looping"};
    static inline const platform::Key kNonTransparentLoopingMode{"nonTransparentLoopingMode"};
    static inline const platform::Key kShowLoopRegionLiveUpdateInView{"showLoopRegionLiveUpdateInView"};
    static inline const platform::Key kShowLoopRegionInView{"showLoopRegionInView"};
    static inline const platform::Key kShowLoopRegionLiveUpdateOrLoopingInView{"showLoopRegionLiveUpdateOrLoopingInView"};
    static inline const platform::Key kSongRegion{"songRegion"};
    static inline const platform::Key kSongStart{"songStart"};
    static inline const platform::Key kSongEnd{"songEnd"};
    static inline const platform::Key kSongRegionAuto{"songRegionAuto"};
    static inline const platform::Key kSongStartAuto{"songStartAuto"};
    static inline const platform::Key kSongEndAuto{"songEndAuto"};
    static inline const platform::Key kAutoSetStartPoint{"autoSetStartPoint"};
    static inline const platform::Key kAutoSetEndPoint{"autoSetEndPoint"};
    static inline const platform::Key kShowSongStartPointInView{"showSongStartPointInView"};
    static inline const platform::Key kShowSongEndPointInView{"showSongEndPointInView"};
    static inline const platform::Key kShowBPMTap{"showBPMTap"};
    static inline const platform::Key kShowBPMValue{"showBPMValue"};
    static inline const platform::Key kWaveInfoKey{"waveInfo"};
    static inline const platform::Key kWaveColorsInfoKey{"waveColorsInfo"};

    /// A song for `track`, or the empty song of an unloaded deck, observing its processors.
    static platform::Ref<Song> songWithTrack(platform::Ref<QBTrack> track = nullptr);
    /// A song that does not observe its processors yet; `songWithTrack` is the usual way.
    explicit Song(platform::Ref<QBTrack> track = nullptr);
    ~Song() override;

    // Identity and media.
    platform::Ref<QBTrack> track() const;
    /// Keeps the track and takes its audio and video locations; nothing for the same track.
    void setTrack(platform::Ref<QBTrack> track);
    const platform::URL& URL() const noexcept { return m_URL; }
    void setURL(platform::URL url);
    /// The URL's file path, or empty when it is not a file URL.
    std::string path() const;
    /// Sets the URL to the file at `path`.
    void setPath(const std::string& path);
    const platform::URL& videoURL() const noexcept { return m_videoURL; }
    void setVideoURL(platform::URL url);
    bool isAudioEmpty() const;
    bool hasVideo() const { return m_videoURL.isValid(); }
    bool canAddAudio() const { return isAudioEmpty(); }
    bool canAddVideo() const { return m_URL.isValid() && !hasVideo(); }
    bool canChangeAudio() const { return m_URL.isValid() && !canAddVideo() && !canAddAudio(); }
    bool canChangeVideo() const { return canChangeAudio(); }
    /// The display name: artist - "name", the name, or the file name in quotes.
    std::string nameRepresentation() const;
    platform::Value persistentID() const;
    /// Whether the audio is protected content that the program cannot read.
    bool isProtected() const;
    bool isSpotifyTrack() const;

    // Load state.
    /// Seconds; any thread.
    float duration() const noexcept { return m_duration.load(std::memory_order_acquire); }
    /// Stores a new length and sets the loop and song regions for it; nothing when unchanged.
    void setDuration(float seconds);
    /// The whole-second playback position the audio side writes; any thread.
    float currentTime() const noexcept { return m_currentTime.load(std::memory_order_acquire); }
    /// Stores only a changed value.
    void setCurrentTime(float seconds);
    bool loadingSuccess() const noexcept { return m_loadingSuccess.load(std::memory_order_acquire); }
    void setLoadingSuccess(bool success);
    bool loadingError() const noexcept { return m_loadingError; }
    void setLoadingError(bool error);
    /// Why loading failed (an error object), or none.
    const platform::Value& loadingErrorReason() const noexcept { return m_loadingErrorReason; }
    void setLoadingErrorReason(platform::Value reason);

    // Analysis state.
    bool isProcessing() const noexcept { return m_isProcessing; }
    void setIsProcessing(bool processing);
    bool processingSuccess() const noexcept { return m_processingSuccess; }
    void setProcessingSuccess(bool success);
    bool processingError() const noexcept { return m_processingError; }
    void setProcessingError(bool error);
    double currentProcessingProgress() const noexcept { return m_currentProcessingProgress; }
    void setCurrentProcessingProgress(double progress);
    /// The processors by name.
    platform::Ref<platform::MutableDictionary> processors() const { return m_processors; }
    void setProcessors(platform::Ref<platform::MutableDictionary> processors);
    /// The processor named `name`, or null.
    platform::Ref<SongProcessor> processor(const std::string& name) const;
    /// Observes the processors' results; `stopObserving` ends it. Both are idempotent.
    void startObserving();
    void stopObserving();
    bool isObserving() const noexcept { return m_observing; }

    // Cue and out points, seconds; 0 means "not set".
    platform::ValueArray cuePoints() const;
    /// Keeps the points, padded with zeros to eight.
    void setCuePoints(platform::ValueArray points);
    /// Cue point `number` (1 to 8); 0 for another number.
    float cuePoint(std::int32_t number) const;
    void setCuePoint(std::int32_t number, float seconds);
    /// Whether cue point `number` (1-based) is set; logs and answers false for a bad number.
    bool showCuePointInView(std::int32_t number) const;
    platform::ValueArray outPoints() const;
    void setOutPoints(platform::ValueArray points);
    float outPoint(std::int32_t number) const;
    void setOutPoint(std::int32_t number, float seconds);
    bool showOutPointInView(std::int32_t number) const;
    /// Cue region `number` (1 to 3) loops.
    bool cueRegionActive(std::int32_t number) const;
    void setCueRegionActive(std::int32_t number, bool active);

    // Tempo.
    /// The effective BPM: the user's, the analysed, the track's, the running estimate, or 0.
    float bpm() const;
    /// Seconds per beat: 60 ÷ bpm, or 0.5 without a BPM.
    float durationOfBeat() const;
    float autoBPMValue() const;
    /// The stored beat analysis is marked optimised ("isOptimized"): its grid is not phase-synced.
    bool beatAnalysisOptimized() const;
    float bpmEstimate() const noexcept { return m_bpmEstimate; }
    void setBpmEstimate(float bpm);
    float manualBpm() const noexcept { return m_manualBpm; }
    /// Nothing when unchanged; rebuilds the grid when the value is 0 or a multiple of the analysed BPM.
    void setManualBpm(float bpm);
    /// Seconds, −1 when none.
    float manualBeatTime() const noexcept { return m_manualBeatTime; }
    void setManualBeatTime(float seconds);
    bool bpmIsPrecise() const noexcept { return m_bpmIsPrecise; }
    void setBpmIsPrecise(bool precise);

    // Beat grid.
    /// The analysed beats (straight or not), seconds.
    platform::ValueArray beats() const;
    /// The published grid's beats, seconds.
    platform::ValueArray normalizedBeats() const;
    /// The published grid. Any thread; never null; a reader keeps it whole while it holds it.
    std::shared_ptr<const SongBeatGrid> beatGrid() const { return m_beatGrid.load(std::memory_order_acquire); }
    /// Builds and publishes a new grid from the analysed beats; keeps the old one without beats.
    void generateNormalizedBeats();
    bool useStraightBeatInfo() const noexcept { return m_useStraightBeatInfo; }
    /// Switches to the straight beats; refused (logged) when the analysis has none.
    void setUseStraightBeatInfo(bool straight);
    std::int64_t firstDownBeatIndex() const;
    std::int64_t autoFirstDownBeatIndex() const;
    std::int64_t manualFirstDownBeatIndex() const noexcept { return m_manualFirstDownBeatIndex; }
    void setManualFirstDownBeatIndex(std::int64_t index);
    std::int64_t normalizedFirstDownBeatIndex() const;
    std::int64_t nrOfBeatShift() const noexcept { return m_nrOfBeatShift; }
    void setNrOfBeatShift(std::int64_t steps);
    std::int64_t nrOfNegativeBeats() const noexcept { return m_nrOfNegativeBeats; }
    void setNrOfNegativeBeats(std::int64_t count);
    float manualGridStartPoint() const noexcept { return m_manualGridStartPoint; }
    void setManualGridStartPoint(float seconds);
    std::int32_t timeSignatureIndex() const;
    std::int32_t normalizedTimeSignatureIndex() const;
    platform::Value onsets() const;
    platform::Value onsetTransitionEnergies() const;

    // Key.
    /// 0 to 23 (twice the tonic plus the mode bit), −1 when unknown.
    std::int32_t keyIndex() const;
    std::int32_t manualKeyIndex() const noexcept { return m_manualKeyIndex; }
    void setManualKeyIndex(std::int32_t index);

    // Loop region.
    platform::ValueDictionary loopRegion() const;
    /// Takes a copy of the region, trimmed to the song's bounds (logged).
    void setLoopRegion(const platform::ValueDictionary& region);
    /// The loop; any thread.
    LoopRegion loopRegionSnapshot() const noexcept;
    float loopStart() const noexcept { return m_loopStart.load(std::memory_order_acquire); }
    /// A negative start is trimmed to 0 (logged); starts the live display of the region.
    void setLoopStart(float seconds);
    float loopEnd() const noexcept { return m_loopEnd.load(std::memory_order_acquire); }
    /// An end beyond the duration is trimmed (logged); ends the live display of the region.
    void setLoopEnd(float seconds);
    bool isLoopRegionSet() const noexcept { return loopStart() < loopEnd(); }
    bool looping() const noexcept { return m_looping; }
    /// Stores the flag and ends the live display of the region.
    void setLooping(bool looping);
    bool nonTransparentLoopingMode() const noexcept { return m_nonTransparentLoopingMode; }
    void setNonTransparentLoopingMode(bool mode);
    bool showLoopRegionLiveUpdateInView() const noexcept { return m_showLoopRegionLiveUpdate && !m_nonTransparentLoopingMode; }
    void setShowLoopRegionLiveUpdateInView(bool show);
    bool showLoopRegionInView() const noexcept { return m_looping && !m_nonTransparentLoopingMode; }
    bool showLoopRegionLiveUpdateOrLoopingInView() const noexcept
    {
        return (m_showLoopRegionLiveUpdate || m_looping) && !m_nonTransparentLoopingMode;
    }

    // Song region.
    platform::ValueDictionary songRegion() const;
    void setSongRegion(const platform::ValueDictionary& region);
    float songStart() const noexcept { return m_songStart.load(std::memory_order_acquire); }
    /// Stores the start (no bounds) and stops taking it from analysis.
    void setSongStart(float seconds);
    float songEnd() const noexcept { return m_songEnd.load(std::memory_order_acquire); }
    /// Ignored beyond the duration; otherwise stops taking the end from analysis.
    void setSongEnd(float seconds);
    platform::ValueDictionary songRegionAuto() const;
    float songStartAuto() const noexcept { return m_songRegionAuto.start; }
    /// Stores the analysed start; takes it as the start once when the setting allows.
    void setSongStartAuto(float seconds);
    float songEndAuto() const noexcept { return m_songRegionAuto.end; }
    void setSongEndAuto(float seconds);
    bool autoSetStartPoint() const noexcept { return m_autoSetStartPoint; }
    void setAutoSetStartPoint(bool automatic);
    bool autoSetEndPoint() const noexcept { return m_autoSetEndPoint; }
    void setAutoSetEndPoint(bool automatic);
    static constexpr float maxDurationFactor() noexcept { return 0.95f; }
    static constexpr float defaultSongStart() noexcept { return 0.0f; }
    float defaultSongEnd() const noexcept { return maxDurationFactor() * duration(); }
    bool showSongStartPointInView() const;
    bool showSongEndPointInView() const;

    // Displays.
    /// Always false; the stored flag is never read.
    bool showBPMTap() const noexcept { return false; }
    void setShowBPMTap(bool show);
    bool showBPMValue() const;

    // Analysis values read at the moment of asking; none or 0 when absent.
    platform::Value autoGainValue() const;
    platform::Value newAutoGainValue() const;
    platform::ValueDictionary waveInfo() const;
    platform::Value waveSamples() const;
    platform::Value waveSamplesPerSecond() const;
    platform::ValueDictionary waveColorsInfo() const;

private:
    const platform::ValueDictionary& beatGridResult() const;
    platform::Value trackAttribute(const std::string& key) const;
    void onBeatGridResult();
    void onBeatGridPartialResult(const platform::ValueDictionary& partial);
    static bool setPoint(std::vector<float>& points, std::int32_t number, float seconds);

    platform::Ref<QBTrack> m_track;
    std::atomic<float> m_duration{0.0f};
    std::atomic<float> m_currentTime{0.0f};
    std::atomic<bool> m_loadingSuccess{false};
    bool m_loadingError = false;
    platform::Value m_loadingErrorReason;
    platform::URL m_URL;
    std::vector<float> m_cuePoints;
    std::atomic<float> m_loopStart{0.0f};
    std::atomic<float> m_loopEnd{0.0f};
    float m_manualBpm = 0.0f;
    float m_manualBeatTime = -1.0f;
    double m_currentProcessingProgress = 0.0;
    bool m_isProcessing = false;
    bool m_processingSuccess = false;
    bool m_processingError = false;
    std::atomic<float> m_songStart{0.0f};
    std::atomic<float> m_songEnd{0.0f};
    Region m_songRegionAuto;
    bool m_autoSetStartPoint = false;
    bool m_autoSetEndPoint = false;
    bool m_showBPMTapStored = false;
    bool m_looping = false;
    bool m_showLoopRegionLiveUpdate = false;
    std::vector<float> m_outPoints;
    std::array<bool, 3> m_cueRegionActive{};
    platform::Ref<platform::MutableDictionary> m_processors;
    std::int64_t m_manualFirstDownBeatIndex = -1;
    bool m_nonTransparentLoopingMode = false;
    std::int32_t m_manualKeyIndex = -1;
    bool m_observing = false;
    std::vector<platform::Observation> m_processorObservations;
    platform::URL m_videoURL;
    std::atomic<std::shared_ptr<const SongBeatGrid>> m_beatGrid;
    float m_bpmEstimate = 0.0f;
    bool m_bpmIsPrecise = false;
    std::int64_t m_nrOfBeatShift = 0;
    std::int64_t m_nrOfNegativeBeats = 0;
    float m_manualGridStartPoint = -1.0f;
    bool m_useStraightBeatInfo = false;
};
