#pragma once
#include "Classes/effects/engine/SBPreset.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SBChunk;

/// The answers of a preset load, as the effect host gives them.
enum class SBPresetAnswer : std::int32_t {
    loaded = 1,
    unreadable = 2,   ///< missing, empty, unreadable or too large, or not a preset format
    otherEffect = 3,  ///< a preset of another effect type
    faulty = 5,       ///< a header check failed, the data ran short, or a value is not a number
};

/// Where and why a preset failed to read.
struct SBPresetFault {
    std::size_t word = 0;
    std::string reason;
};

/// Reads effect preset files into an SBPreset, never outside the data: every read is bounded,
/// strings and glide tables are checked against the remaining data and their limits, and a
/// value that is not a finite number fails the read. The result is only a copy; the caller
/// decides what to apply. Control thread (it may allocate).
class SBPresetReader {
public:
    /// Larger files are not presets.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;

    /// Reads the file at `path` whole into `bytes`; unreadable when it is missing, empty,
    /// unreadable or larger than kMaxFileBytes.
    static SBPresetAnswer readFile(const char* path, std::vector<std::uint8_t>& bytes);
    /// Reads header and body from the start of `chunk`. A body of another type than
    /// `expectedTypeId` answers otherEffect before anything further is read; a negative
    /// `expectedTypeId` accepts any type. On any answer but loaded `preset` may be partly filled.
    static SBPresetAnswer read(SBChunk& chunk, std::int32_t expectedTypeId, SBPreset& preset,
                               SBPresetFault* fault = nullptr);
    /// The nine header words from the start of `chunk`: a format id that is not a preset's
    /// answers unreadable, a failed header check or a tempo or sample rate that is not a
    /// finite number faulty.
    static SBPresetAnswer readHeader(SBChunk& chunk, SBPreset& preset, SBPresetFault* fault = nullptr);
    /// The body from the chunk's position.
    static SBPresetAnswer readBody(SBChunk& chunk, std::int32_t expectedTypeId, SBPreset& preset,
                                   SBPresetFault* fault = nullptr);
};
