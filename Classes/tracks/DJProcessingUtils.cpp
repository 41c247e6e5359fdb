/*
 * Knows the analysis processors and converts their results between the form used in memory and the
 * form stored on disk. The fixed class list is narrowed to the names that suit this device and its
 * settings, and lookup by identifier goes through those names, so it decides which entries are
 * converted or checked for their version. Saving passes an entry through its processor's own
 * conversion and adds "info"; loading reverses both. The pack and unpack helpers move beat arrays
 * and byte strings between a plain memory key and a compressed disk key. The remaining functions
 * mix audio to mono, make run identifiers and collect track details.
 */
#include "Classes/tracks/DJProcessingUtils.h"

#include "Classes/core/QBDataCompression.h"
#include "Classes/core/QBDeviceInfo.h"
#include "Classes/core/QBPackedArrayLayout.h"
#include "Classes/core/QBPackedData.h"
#include "Classes/core/QBTrack.h"
#include "Classes/tracks/DJBPMDetector.h"
#include "Classes/tracks/DJKeyDetector.h"
#include "Classes/tracks/DJWaveformColorsProcessor.h"
#include "Classes/tracks/DJWaveformProcessor.h"
#include "Classes/tracks/DJZGainDetector.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

// The beat-grid arrays: the key in memory and the key on disk.
constexpr std::pair<std::string_view, std::string_view> kPackedBeatArrays[] = {
    {"beats", "compressedBeats"},
    {"alternateBeats", "compressedAlternateBeats"},
    {"onsets", "compressedOnsets"},
    {"onsetTransitionEnergies", "compressedOnsetTransitionEnergies"},
};

// An empty array passes, since all_of holds for no elements; a single element that is no number
// fails the whole array.
bool isNumberArray(const platform::Value& value)
{
    if (!value.isArray())
        return false;
    const auto& array = value.asArray();
    return std::all_of(array.begin(), array.end(), [](const platform::Value& v) { return v.isNumber(); });
}

}  // namespace

const std::vector<const QBProcessingClass*>& DJProcessingUtils::knownProcessorClasses()
{
    // The order here is the order of the names allProcessorClassNames returns. The pointers lead
    // to static class records, so callers may keep and compare them.
    static const std::vector<const QBProcessingClass*> classes = {
        &DJBPMDetector::kClass, &DJZGainDetector::kClass, &DJWaveformProcessor::kClass, &DJWaveformColorsProcessor::kClass,
        &DJKeyDetector::kClass};
    return classes;
}

const QBProcessingClass* DJProcessingUtils::processorClassNamed(std::string_view name)
{
    for (const QBProcessingClass* processorClass : knownProcessorClasses())
        if (processorClass->name == name)
            return processorClass;
    return nullptr;
}

std::vector<std::string> DJProcessingUtils::allProcessorClassNames()
{
    std::vector<std::string> names;
    for (const QBProcessingClass* processorClass : knownProcessorClasses())
        names.emplace_back(processorClass->name);
    const auto remove = [&names](std::string_view name) { std::erase(names, std::string(name)); };
    if (!QBDeviceInfo::isDualCoreOrBetter())
        remove(DJZGainDetector::kClass.name);
    // Key detection stays only when the device supports key lock and the default is switched on;
    // either one missing removes it.
    if (!QBDeviceInfo::supportsKeyLock() || !platform::Defaults::standard().boolForKey("DJKeyDetectorEnabled"))
        remove(DJKeyDetector::kClass.name);
    return names;
}

const QBProcessingClass* DJProcessingUtils::processorClassForIdentifier(std::string_view identifier)
{
    // Searches the names in use here, not the whole class list: with key detection switched off,
    // its identifier gives null, and a stored key entry passes through the conversions as it
    // stands.
    for (const std::string& name : allProcessorClassNames()) {
        const QBProcessingClass* processorClass = processorClassNamed(name);
        if (processorClass && processorClass->analyzeInfoKey == identifier)
            return processorClass;
    }
    return nullptr;
}

std::vector<std::string> DJProcessingUtils::processorClassNamesThatNeedToBeAnalyzed(const platform::ValueDictionary* stored,
                                                                                    QBTrack& track, bool /*analyzingUnsavedKeys*/)
{
    // Starts from the processors in use here and strikes out those whose stored entry is present
    // and of the current version. With nothing stored, a null pointer, the list stays whole.
    std::vector<std::string> names = allProcessorClassNames();
    if (stored) {
        std::erase_if(names, [stored](const std::string& name) {
            // Not null, because the names come from the same class list that processorClassNamed
            // searches.
            const QBProcessingClass* processorClass = processorClassNamed(name);
            const auto entry = stored->find(processorClass->analyzeInfoKey);
            return entry != stored->end() && !isObsoleteProcessorIdentifier(processorClass->analyzeInfoKey, *stored);
        });
    }
    // A track that carries its own key, a number other than -1, needs no key detection, whatever
    // is stored.
    const platform::Value key = track.objectForKey("Key");
    if (key.isNumber() && key.toInt() != -1)
        std::erase(names, std::string(DJKeyDetector::kClass.name));
    return names;
}

bool DJProcessingUtils::isVersionObsoleteOfProcessorIdentifier(std::string_view identifier,
                                                               const platform::ValueDictionary& info)
{
    const QBProcessingClass* processorClass = processorClassForIdentifier(identifier);
    if (!processorClass)
        return false;
    const auto entry = info.find(identifier);
    // A missing or malformed entry of a known processor counts as obsolete, while an identifier
    // without a processor does not: there is no version to compare it with.
    if (entry == info.end() || !entry->second.isDictionary())
        return true;
    const platform::Value version = entry->second["version"];
    // Any difference counts, not only an older number: for a class at version 3, stored versions 2
    // and 4 are both obsolete. So raising a class's version has its stored entries analysed again.
    return !version.isNumber() || version.toInt64() != processorClass->analyzeInfoVersion;
}

bool DJProcessingUtils::isObsoleteProcessorIdentifier(std::string_view identifier, const platform::ValueDictionary& info)
{
    // No processor's data goes out of date while its version stands.
    return isVersionObsoleteOfProcessorIdentifier(identifier, info);
}

bool DJProcessingUtils::isInvalidDueToProcessingErrorForProcessorIdentifier(std::string_view identifier,
                                                                            const platform::ValueDictionary& info)
{
    const auto entry = info.find(identifier);
    // A missing entry is no error here, whereas the version check calls the same entry obsolete.
    return entry != info.end() && entry->second.isDictionary() && entry->second["errorOccured"].toBool();
}

platform::ValueDictionary DJProcessingUtils::infoDictionaryForTrack(const QBTrack& track)
{
    platform::ValueDictionary info;
    if (const std::string name = track.name(); !name.empty())
        info["Name"] = name;
    if (const std::string artist = track.artist(); !artist.empty())
        info["Artist"] = artist;
    // Whole seconds, with anything that rounds below 1 left out: 215.6 is stored as 216, 0.5 as 1,
    // and 0.4 not at all. A NaN duration fails the comparison and so does not reach the integer
    // cast.
    const double seconds = std::round(static_cast<double>(track.duration()));
    if (seconds >= 1.0)
        info["Duration"] = static_cast<std::int64_t>(seconds);
    return info;
}

platform::ValueDictionary DJProcessingUtils::convertProcessingResultForSaving(platform::ValueDictionary result,
                                                                              const QBTrack& track)
{
    // Only values are assigned in this loop; adding or removing keys here could upset the
    // iteration, which is why "info" is set afterwards. Entries without a processor or a
    // conversion function pass unchanged.
    for (auto& [key, entry] : result) {
        const QBProcessingClass* processorClass = processorClassForIdentifier(key);
        if (processorClass && processorClass->convertAnalyzeInfoForSaving && entry.isDictionary())
            entry = processorClass->convertAnalyzeInfoForSaving(entry.asDictionary());
    }
    // Rebuilt from the track at each conversion, so it replaces an "info" entry that came with the
    // result.
    result["info"] = infoDictionaryForTrack(track);
    return result;
}

platform::ValueDictionary DJProcessingUtils::convertSavedProcessingResult(platform::ValueDictionary result)
{
    for (auto& [key, entry] : result) {
        const QBProcessingClass* processorClass = processorClassForIdentifier(key);
        if (processorClass && processorClass->convertSavedAnalyzeInfo && entry.isDictionary())
            entry = processorClass->convertSavedAnalyzeInfo(entry.asDictionary());
    }
    // "info" describes the track to whoever reads the file and is no processor's result, so
    // callers do not get to see it.
    result.erase("info");
    return result;
}

platform::ValueDictionary DJProcessingUtils::packBeatGridInfo(platform::ValueDictionary entry)
{
    for (const auto& [memoryKey, diskKey] : kPackedBeatArrays) {
        const auto found = entry.find(memoryKey);
        // An array with anything but numbers in it cannot be packed as floats and stays under its
        // memory key.
        if (found == entry.end() || !isNumberArray(found->second))
            continue;
        // Compressed before the erase, which destroys the array `found` points to. The array goes
        // even when compression fails, and the entry then has neither key.
        const auto compressed = QBDataCompression::compressedData(QBPackedData::dataWithFloatsArray(found->second.asArray()));
        entry.erase(found);
        if (compressed)
            entry[std::string(diskKey)] = *compressed;
    }
    return entry;
}

// The reverse of packBeatGridInfo, driven by the same table, so a new array needs only a new row
// there. An entry without a disk key, or with something other than data under it, keeps what it
// has.
platform::ValueDictionary DJProcessingUtils::unpackBeatGridInfo(platform::ValueDictionary entry)
{
    for (const auto& [memoryKey, diskKey] : kPackedBeatArrays) {
        const auto found = entry.find(diskKey);
        if (found == entry.end() || found->second.kind() != platform::ValueKind::data)
            continue;
        const auto bytes = QBDataCompression::decompressedData(found->second.asData());
        // The compressed copy goes whether or not it could be unpacked; on failure the entry
        // simply lacks that array.
        entry.erase(found);
        if (bytes)
            entry[std::string(memoryKey)] = QBPackedData::floatsArray(*bytes);
    }
    return entry;
}

// Value i is encoded at byte offset i * kFloatSize, so the buffer is sized in full beforehand. No
// values give empty data, and the loop does not touch the buffer.
platform::Data DJProcessingUtils::packedFloats(const std::vector<float>& values)
{
    std::vector<std::uint8_t> bytes(values.size() * QBPackedArrayLayout::kFloatSize);
    for (std::size_t i = 0; i < values.size(); ++i)
        QBPackedArrayLayout::encodeFloat(values[i], &bytes[i * QBPackedArrayLayout::kFloatSize]);
    return platform::Data(std::move(bytes));
}

// For an entry whose memory form is already bytes: they are compressed and moved from `memoryKey`
// to `diskKey`. Without data under `memoryKey` the entry comes back unchanged.
platform::ValueDictionary DJProcessingUtils::packByteString(platform::ValueDictionary entry, std::string_view memoryKey,
                                                            std::string_view diskKey, std::string_view warning)
{
    const auto found = entry.find(memoryKey);
    if (found == entry.end() || found->second.kind() != platform::ValueKind::data)
        return entry;
    const auto compressed = QBDataCompression::compressedData(found->second.asData());
    // Must follow the compression, which still reads through `found`. If that failed, the entry
    // goes on without the bytes and `warning` is logged.
    entry.erase(found);
    if (compressed)
        entry[std::string(diskKey)] = *compressed;
    else
        platform::log(warning);
    return entry;
}

// The reverse of packByteString, with the same rule: the compressed bytes are removed in either
// case, and `warning` tells of bytes that could not be unpacked.
platform::ValueDictionary DJProcessingUtils::unpackByteString(platform::ValueDictionary entry, std::string_view memoryKey,
                                                              std::string_view diskKey, std::string_view warning)
{
    const auto found = entry.find(diskKey);
    if (found == entry.end() || found->second.kind() != platform::ValueKind::data)
        return entry;
    const auto bytes = QBDataCompression::decompressedData(found->second.asData());
    entry.erase(found);
    if (bytes)
        entry[std::string(memoryKey)] = *bytes;
    else
        platform::log(warning);
    return entry;
}

std::uint32_t DJProcessingUtils::mixToMono(const platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                           std::vector<float>& mono)
{
    // The shorter of the block and the output decides: 4096 frames into a `mono` of 1024 write and
    // return 1024. The vector is not resized, and samples past the returned count keep their old
    // contents.
    const auto frames = static_cast<std::uint32_t>(std::min<std::size_t>(numFrames, mono.size()));
    const std::uint32_t channels = buffer.count();
    if (channels == 0) {
        // A buffer without channels gives silence, and the division below is not reached with
        // zero.
        std::fill_n(mono.begin(), frames, 0.0f);
        return frames;
    }
    // Averages the channels instead of summing them, so the mix stays within the range of its
    // inputs: 0.8 and 0.4 give 1.2 * 0.5 = 0.6.
    const float scale = 1.0f / static_cast<float>(channels);
    float* out = mono.data();
    // A stereo block, as the analysis reads every track, in one pass: the same sums.
    if (channels == 2) {
        const float* left = buffer.channel(0);
        const float* right = buffer.channel(1);
        for (std::uint32_t i = 0; i < frames; ++i)
            out[i] = (left[i] + right[i]) * scale;
        return frames;
    }
    // The first channel is copied, not added, because `mono` may still hold the previous block. A
    // single channel ends here, as its scale is 1.
    std::copy_n(buffer.channel(0), frames, out);
    for (std::uint32_t c = 1; c < channels; ++c) {
        const float* samples = buffer.channel(c);
        for (std::uint32_t i = 0; i < frames; ++i)
            out[i] += samples[i];
    }
    for (std::uint32_t i = 0; i < frames; ++i)
        out[i] *= scale;
    return frames;
}

// Random text in the 8-4-4-4-12 shape of a UUID, with no version or variant bits set. The two
// 64-bit numbers are cut up without overlap: a high half of 0x0123456789ABCDEF begins the text
// with "01234567-89AB-CDEF", and the low half gives its top 16 bits and then the other 48.
std::string DJProcessingUtils::newRunIdentifier()
{
    std::random_device device;
    std::mt19937_64 generator(device());
    const std::uint64_t high = generator();
    const std::uint64_t low = generator();
    // The text takes 32 digits, 4 hyphens and the closing null, 37 bytes in all.
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                  static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
}

platform::ValueDictionary DJProcessingUtils::processorUserInfoForTrack(QBTrack& track)
{
    platform::ValueDictionary info;
    const auto addText = [&](const char* key, const std::string& attribute) {
        const platform::Value value = track.objectForKey(attribute);
        // Missing, empty or non-text attributes are left out, so a key that is present has text to
        // show.
        if (value.isString() && !value.toString().empty())
            info[key] = value;
    };
    addText("artist", QBTrack::kArtistKey);
    addText("name", QBTrack::kNameKey);
    const platform::Value bpm = track.objectForKey("BPM");
    // A tempo of zero or less is left out like a missing one.
    if (bpm.toFloat() > 0.0f)
        info["bpm"] = bpm.toFloat();
    return info;
}
