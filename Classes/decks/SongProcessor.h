#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>

/// Holds one analysis result of a song (beat grid, gain, key, waveform): the final result, a
/// partial result while the analysis runs, and the run's state. Owned by its song's
/// processors dictionary; main thread.
class SongProcessor : public platform::Object {
    QB_OBJECT(SongProcessor)
public:
    static inline const platform::Key kIsProcessing{"isProcessing"};
    static inline const platform::Key kProcessingSuccess{"processingSuccess"};
    static inline const platform::Key kProcessingError{"processingError"};
    static inline const platform::Key kCurrentProcessingProgress{"currentProcessingProgress"};
    static inline const platform::Key kProcessedAnalyzeInfo{"processedAnalyzeInfo"};
    static inline const platform::Key kTemporaryProcessedAnalyzeInfo{"temporaryProcessedAnalyzeInfo"};

    /// A new, empty holder.
    static platform::Ref<SongProcessor> processor();

    bool isProcessing() const noexcept { return m_isProcessing; }
    /// Stores the flag; the end of a run (false) drops the partial result.
    void setIsProcessing(bool processing);
    bool processingSuccess() const noexcept { return m_processingSuccess; }
    void setProcessingSuccess(bool success);
    bool processingError() const noexcept { return m_processingError; }
    void setProcessingError(bool error);
    /// 0 to 1.
    double currentProcessingProgress() const noexcept { return m_currentProcessingProgress; }
    void setCurrentProcessingProgress(double progress);

    /// The final result; empty until the analysis delivers one.
    const platform::ValueDictionary& processedAnalyzeInfo() const noexcept { return m_processedAnalyzeInfo; }
    /// Replaces the final result and drops the partial result.
    void setProcessedAnalyzeInfo(platform::ValueDictionary info);
    /// The partial result of the running analysis; empty when none.
    const platform::ValueDictionary& temporaryProcessedAnalyzeInfo() const noexcept { return m_temporaryProcessedAnalyzeInfo; }
    /// The waveform holders gather the pieces of their runs here.
    virtual void setTemporaryProcessedAnalyzeInfo(platform::ValueDictionary info);

    /// The final result's entry under `key`, or none.
    platform::Value resultValue(std::string_view key) const;
    /// Counts the replacements of either result: a reader that kept a result knows by it
    /// whether the holder has replaced it since, without comparing contents.
    std::uint64_t resultRevision() const noexcept { return m_resultRevision; }

private:
    bool m_isProcessing = false;
    bool m_processingSuccess = false;
    bool m_processingError = false;
    double m_currentProcessingProgress = 0.0;
    platform::ValueDictionary m_processedAnalyzeInfo;
    platform::ValueDictionary m_temporaryProcessedAnalyzeInfo;
    std::uint64_t m_resultRevision = 0;
};
