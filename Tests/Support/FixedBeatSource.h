#pragma once
#include "Classes/effects/RealTimeProcessingDelegate.h"

#include <atomic>
#include <cstdint>

namespace qbtest {

/// A deck's beat source whose bar offset and playing state the test sets. Any thread.
class FixedBeatSource : public RealTimeProcessingDelegate {
    QB_OBJECT(FixedBeatSource)
public:
    std::atomic<std::int64_t> offset{0};
    std::atomic<bool> playing{true};
    std::int64_t frameOffsetInCurrentBar() const noexcept override { return offset.load(); }
    bool isPlaying() const noexcept override { return playing.load(); }
};

}  // namespace qbtest
