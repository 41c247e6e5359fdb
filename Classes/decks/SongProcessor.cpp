/*
 * Stores the state and results of one analysis and announces each change under the property's key.
 * Every setter opens a ChangeNotice before it touches its field, so the notice spans the
 * assignment. Ending a run and storing a final result both go on to clear the partial result
 * through its own setter, which keeps the notice and the revision count in one place.
 */
#include "Classes/decks/SongProcessor.h"

const platform::ClassInfo& SongProcessor::staticClassInfo()
{
    // Built once, on the first call, and kept for the program's life, so the returned reference
    // stays valid. The pointer to the virtual partial-result setter still dispatches to a
    // subclass's override.
    static const auto info =
        platform::ClassInfo::describe<SongProcessor>("SongProcessor", platform::Object::staticClassInfo())
            .property(kIsProcessing, &SongProcessor::isProcessing, &SongProcessor::setIsProcessing)
            .property(kProcessingSuccess, &SongProcessor::processingSuccess, &SongProcessor::setProcessingSuccess)
            .property(kProcessingError, &SongProcessor::processingError, &SongProcessor::setProcessingError)
            .property(kCurrentProcessingProgress, &SongProcessor::currentProcessingProgress,
                      &SongProcessor::setCurrentProcessingProgress)
            .property(kProcessedAnalyzeInfo, &SongProcessor::processedAnalyzeInfo,
                      &SongProcessor::setProcessedAnalyzeInfo)
            .property(kTemporaryProcessedAnalyzeInfo, &SongProcessor::temporaryProcessedAnalyzeInfo,
                      &SongProcessor::setTemporaryProcessedAnalyzeInfo);
    return info;
}

QB_REGISTER_CLASS(SongProcessor);

platform::Ref<SongProcessor> SongProcessor::processor() { return platform::make<SongProcessor>(); }

void SongProcessor::setIsProcessing(bool processing)
{
    const platform::ChangeNotice notice(*this, kIsProcessing);
    m_isProcessing = processing;
    // Runs after the flag is stored, so isProcessing() is already false while the partial result
    // is cleared. An override of the setter receives the empty dictionary too.
    if (!processing) setTemporaryProcessedAnalyzeInfo({});
}

void SongProcessor::setProcessingSuccess(bool success)
{
    const platform::ChangeNotice notice(*this, kProcessingSuccess);
    m_processingSuccess = success;
}

void SongProcessor::setProcessingError(bool error)
{
    const platform::ChangeNotice notice(*this, kProcessingError);
    m_processingError = error;
}

void SongProcessor::setCurrentProcessingProgress(double progress)
{
    const platform::ChangeNotice notice(*this, kCurrentProcessingProgress);
    m_currentProcessingProgress = progress;
}

void SongProcessor::setProcessedAnalyzeInfo(platform::ValueDictionary info)
{
    {
        // The inner block ends this notice before the partial result's notice begins, so the two
        // changes do not nest.
        const platform::ChangeNotice notice(*this, kProcessedAnalyzeInfo);
        m_processedAnalyzeInfo = std::move(info);
        ++m_resultRevision;
    }
    // This call counts as a replacement as well: with the setter below, one final result moves the
    // revision by two, say from 4 to 6. Compare revisions for equality, not as a number of
    // results.
    setTemporaryProcessedAnalyzeInfo({});
}

void SongProcessor::setTemporaryProcessedAnalyzeInfo(platform::ValueDictionary info)
{
    const platform::ChangeNotice notice(*this, kTemporaryProcessedAnalyzeInfo);
    m_temporaryProcessedAnalyzeInfo = std::move(info);
    ++m_resultRevision;
}

platform::Value SongProcessor::resultValue(std::string_view key) const
{
    // Looks in the final result only; a key present just in the partial result yields an empty
    // Value.
    const auto found = m_processedAnalyzeInfo.find(key);
    return found == m_processedAnalyzeInfo.end() ? platform::Value() : found->second;
}
