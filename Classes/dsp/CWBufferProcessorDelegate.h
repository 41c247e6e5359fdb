#pragma once

class CWBufferProcessor;

/// Receives the consecutive chunks a fixed chunker cuts from its stream. Implemented by the
/// analysis processors; called on the thread that feeds the chunker.
class CWBufferProcessorDelegate {
public:
    virtual ~CWBufferProcessorDelegate() = default;
    /// One complete chunk of the chunker's size; `chunk` is valid only during the call.
    virtual void cwBufferProcessorHasNewChunk(CWBufferProcessor& processor, const float* chunk) = 0;
};
