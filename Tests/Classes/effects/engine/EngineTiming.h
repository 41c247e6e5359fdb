#pragma once
#include "Classes/effects/engine/SBSystemInfo.h"

#include <vector>

namespace qbtest {

/// A timing block with its own tempo-listener list, as an effect host holds them: 120 BPM at
/// 44100 Hz. Test thread.
struct EngineTiming {
    std::vector<SBBPMChangeInterface*> listeners;
    SBSystemInfo info{listeners};
};

}  // namespace qbtest
