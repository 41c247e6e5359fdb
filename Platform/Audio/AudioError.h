#pragma once
#include "Platform/Foundation/Status.h"

#include <cstdint>

namespace platform {

/// The failure codes of the audio layer, carried in a Status.
enum class AudioError : std::int32_t {
    invalidElement = -21001,
    invalidScope = -21002,
    invalidParameter = -21003,
    invalidProperty = -21004,
    formatNotSupported = -21005,
    tooManyFramesToProcess = -21006,
    notInitialized = -21007,
    nodeNotFound = -21008,
    invalidConnection = -21009,
    noConnection = -21010,
    cannotDoWhileInitialized = -21011,
    deviceUnavailable = -21012,
    fileNotFound = -21013,
    invalidFile = -21014,
    unsupportedFormat = -21015,
    decodingFailed = -21016,
    seekFailed = -21017,
    notOpen = -21018,
    updateTimedOut = -21019,
    unknownComponent = -21020,
};

/// The status that carries `error`.
constexpr Status audioStatus(AudioError error) noexcept { return Status(static_cast<std::int32_t>(error)); }

}  // namespace platform
