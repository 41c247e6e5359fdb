#pragma once
#include <cstdint>

class SBChunk;

/// Interface of the engine parts that keep their own state in a preset chunk. A class that is
/// both an SBEffect and an SBChunkableClass overrides readChunk() and writeChunk() of both
/// bases with one function each. Thread of the owning host.
class SBChunkableClass {
public:
    virtual ~SBChunkableClass() = default;
    /// Reads this part's words; answers 1 on success. The default reads nothing.
    virtual std::int32_t readChunk(SBChunk& chunk) { return 1; }
    /// Writes this part's words. The default writes nothing.
    virtual void writeChunk(SBChunk& chunk) const {}

protected:
    SBChunkableClass() = default;
};
