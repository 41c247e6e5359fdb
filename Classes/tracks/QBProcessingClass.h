#pragma once
#include "Classes/tracks/QBProcessing.h"

#include <cstdint>
#include <memory>
#include <string_view>

/// The class side of an analysis processor: its name, the key and version of its result, how
/// it is made, and how its result is packed for the store and unpacked again. One constant
/// per processor class; read from any thread.
struct QBProcessingClass {
    using Maker = std::unique_ptr<QBProcessing> (*)(const QBProcessingSetup& setup);
    using Converter = platform::ValueDictionary (*)(platform::ValueDictionary entry);

    std::string_view name;
    std::string_view analyzeInfoKey;
    std::int64_t analyzeInfoVersion = 0;
    /// A processor for a run, or null when it cannot run.
    Maker make = nullptr;
    /// The entry as stored; the identity when the entry has nothing to pack.
    Converter convertAnalyzeInfoForSaving = nullptr;
    /// The stored entry as used in memory.
    Converter convertSavedAnalyzeInfo = nullptr;
    /// Whether the processor takes the file's audio at the file's own rate where that is above
    /// the analysis rate, rather than the analysis stream (its setup then names that rate).
    bool takesFileRateAudio = false;
};
