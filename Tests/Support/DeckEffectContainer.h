#pragma once
#include "Platform/Foundation/Ref.h"

#include <cstdint>

class QBFXContainer;

namespace platform {
struct StreamFormat;
}

namespace qbtest {

class FixedBeatSource;

/// Sets `container` up as a deck's effect container plays in the effect tests: a silent input,
/// the deck's filter knob at `format` and `maxFrames`, `beat` as the beat it follows, at 120 BPM.
void setUpDeckEffectContainer(QBFXContainer& container, const platform::Ref<FixedBeatSource>& beat,
                              const platform::StreamFormat& format, std::uint32_t maxFrames);

}  // namespace qbtest
