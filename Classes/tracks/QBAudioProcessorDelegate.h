#pragma once
#include "Platform/Foundation/Value.h"

#include <string>
#include <vector>

class QBAudioProcessor;
struct QBRunningProcessor;

/// What an analysis run tells the one who started it. The class names and the about-to-exit
/// call come on the run's analysis thread while the run holds its delegate, so they must not
/// wait for the main thread (which may be clearing the delegate); every other call comes on
/// the main thread. Every call has a default that does nothing.
class QBAudioProcessorDelegate {
public:
    virtual ~QBAudioProcessorDelegate() = default;

    /// The processors to run when the run was given none (analysis thread).
    virtual std::vector<std::string> processorClassNamesForProcessor(QBAudioProcessor&) { return {}; }
    virtual void processorDidStartProcessing(QBAudioProcessor&) {}
    virtual void processorDidFinishProcessing(QBAudioProcessor&) {}
    /// `temporaryResult` holds the partial results by analysis key (empty when there are
    /// none); `processorProgress` the own progress of each processor still in the run by its
    /// analysis key, negative for one without, taken when the block was done.
    virtual void processorDidUpdateCurrentProgress(QBAudioProcessor&, const platform::ValueDictionary& /*temporaryResult*/,
                                                   const platform::ValueDictionary& /*processorProgress*/)
    {
    }
    /// Just before the end is reported (analysis thread).
    virtual void processorAboutToExitThread(QBAudioProcessor&) {}
    /// `processors` finished before the end of the file; they leave the run after this call.
    virtual void processorDidFinishProcessingPrematurely(QBAudioProcessor&,
                                                        const std::vector<const QBRunningProcessor*>& /*processors*/)
    {
    }
};
