#pragma once

class CWOverlapBufferProcessor;

/// Receives the windows an overlap chunker cuts from its stream. Implemented by the analysis
/// processors and the file player's spectrum tap; called on the thread that feeds the chunker.
class CWOverlapBufferProcessorDelegate {
public:
    virtual ~CWOverlapBufferProcessorDelegate() = default;
    /// One complete window of the chunker's window size; `chunk` is valid only during the call.
    virtual void cwOverlapBufferProcessorHasNewChunk(CWOverlapBufferProcessor& processor, const float* chunk) = 0;
};
