#pragma once
#include "Classes/tracks/QBProcessingClass.h"

#include "Platform/Audio/AudioBuffers.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QBTrack;

/// Which analysis processors run, which stored results are obsolete, and the conversion of
/// results between their form in memory and their packed form in the store. Class operations
/// only; any thread but the render thread.
class DJProcessingUtils {
public:
    DJProcessingUtils() = delete;

    /// Every processor class the program has, known by name whatever the device.
    static const std::vector<const QBProcessingClass*>& knownProcessorClasses();
    /// The class called `name`, or null.
    static const QBProcessingClass* processorClassNamed(std::string_view name);
    /// The processors that run on this device with these settings, in their order: loudness
    /// needs a second core, key detection key lock and "DJKeyDetectorEnabled".
    static std::vector<std::string> allProcessorClassNames();
    /// The class among `allProcessorClassNames` whose result key is `identifier`, or null.
    static const QBProcessingClass* processorClassForIdentifier(std::string_view identifier);

    /// `allProcessorClassNames` less those whose stored result is present and current; less
    /// the key detector when the track has its own key. `analyzingUnsavedKeys` changes nothing.
    static std::vector<std::string> processorClassNamesThatNeedToBeAnalyzed(const platform::ValueDictionary* stored,
                                                                            QBTrack& track, bool analyzingUnsavedKeys);

    /// The entry's version differs from its class's, or its data is out of date. A key whose
    /// class does not run here is never obsolete. An entry without a version is obsolete.
    static bool isObsoleteProcessorIdentifier(std::string_view identifier, const platform::ValueDictionary& info);
    static bool isVersionObsoleteOfProcessorIdentifier(std::string_view identifier, const platform::ValueDictionary& info);
    /// The stored entry says its processor failed.
    static bool isInvalidDueToProcessingErrorForProcessorIdentifier(std::string_view identifier,
                                                                    const platform::ValueDictionary& info);

    /// Each entry with a class packed by its class, plus "info" describing the track.
    static platform::ValueDictionary convertProcessingResultForSaving(platform::ValueDictionary result, const QBTrack& track);
    /// Each entry with a class unpacked by its class; "info" removed.
    static platform::ValueDictionary convertSavedProcessingResult(platform::ValueDictionary result);
    /// "Name", "Artist" and the rounded "Duration" (when 1 s or more) of the track.
    static platform::ValueDictionary infoDictionaryForTrack(const QBTrack& track);

    /// Packs the beat arrays of a "beatGridInfo" entry (floats, then zlib).
    static platform::ValueDictionary packBeatGridInfo(platform::ValueDictionary entry);
    /// Unpacks them again.
    static platform::ValueDictionary unpackBeatGridInfo(platform::ValueDictionary entry);

    /// `values` as a packed float array (big-endian singles).
    static platform::Data packedFloats(const std::vector<float>& values);
    /// Moves the byte string under `memoryKey` compressed to `diskKey`; logs `warning` when it
    /// cannot be compressed (the entry is then left without it). Other kinds of value stay.
    static platform::ValueDictionary packByteString(platform::ValueDictionary entry, std::string_view memoryKey,
                                                    std::string_view diskKey, std::string_view warning);
    /// Moves the byte string under `diskKey` uncompressed back to `memoryKey`; logs `warning`
    /// when it cannot be uncompressed.
    static platform::ValueDictionary unpackByteString(platform::ValueDictionary entry, std::string_view memoryKey,
                                                      std::string_view diskKey, std::string_view warning);
    /// Writes the mean of the channels of the first `numFrames` frames of `buffer` into
    /// `mono` (never past its size); the frames written.
    static std::uint32_t mixToMono(const platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                   std::vector<float>& mono);
    /// What the processors of a run learn of its track: "artist" and "name" when not empty,
    /// "bpm" when above 0.
    static platform::ValueDictionary processorUserInfoForTrack(QBTrack& track);
    /// A new identifier for one analysis run, in the form of a UUID.
    static std::string newRunIdentifier();
};
