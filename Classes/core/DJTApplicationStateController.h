#pragma once
#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/Foundation/Ref.h"

/// The process-wide dictionary of interface state ("DJTAnalyzeLibraryActive",
/// "DJTPellucorDidShow", the waveform and tools flags), kept for the life of the process and
/// never stored. Main thread.
class DJTApplicationStateController {
public:
    DJTApplicationStateController() = delete;

    static inline const std::string kAnalyzeLibraryActiveKey = "DJTAnalyzeLibraryActive";
    static inline const std::string kPellucorDidShowKey = "DJTPellucorDidShow";

    /// Made on the first request.
    static const platform::Ref<platform::MutableDictionary>& applicationUserInfo();
};
