#include "Classes/tracks/DJProcessingUtils.h"

#include "Classes/core/QBDataCompression.h"
#include "Classes/core/QBDeviceInfo.h"
#include "Classes/core/QBPackedData.h"
#include "Classes/core/QBTrack.h"
#include "Classes/tracks/DJBPMDetector.h"
#include "Classes/tracks/DJKeyDetector.h"
#include "Classes/tracks/DJZGainDetector.h"

#include "Platform/Foundation/Defaults.h"

#include <algorithm>
#include <cmath>

namespace {

// The beat-grid arrays: the key in memory and the key on disk.
constexpr std::pair<std::string_view, std::string_view> kPackedBeatArrays[] = {
    {"beats", "compressedBeats"},
    {"alternateBeats", "compressedAlternateBeats"},
    {"onsets", "compressedOnsets"},
    {"onsetTransitionEnergies", "compressedOnsetTransitionEnergies"},
};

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
    static const std::vector<const QBProcessingClass*> classes = {&DJBPMDetector::kClass, &DJZGainDetector::kClass,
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
    if (!QBDeviceInfo::supportsKeyLock() || !platform::Defaults::standard().boolForKey("DJKeyDetectorEnabled"))
        remove(DJKeyDetector::kClass.name);
    return names;
}

const QBProcessingClass* DJProcessingUtils::processorClassForIdentifier(std::string_view identifier)
{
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
    std::vector<std::string> names = allProcessorClassNames();
    if (stored) {
        std::erase_if(names, [stored](const std::string& name) {
            const QBProcessingClass* processorClass = processorClassNamed(name);
            const auto entry = stored->find(processorClass->analyzeInfoKey);
            return entry != stored->end() && !isObsoleteProcessorIdentifier(processorClass->analyzeInfoKey, *stored);
        });
    }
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
    if (entry == info.end() || !entry->second.isDictionary())
        return true;
    const platform::Value version = entry->second["version"];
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
    return entry != info.end() && entry->second.isDictionary() && entry->second["errorOccured"].toBool();
}

platform::ValueDictionary DJProcessingUtils::infoDictionaryForTrack(const QBTrack& track)
{
    platform::ValueDictionary info;
    if (const std::string name = track.name(); !name.empty())
        info["Name"] = name;
    if (const std::string artist = track.artist(); !artist.empty())
        info["Artist"] = artist;
    const double seconds = std::round(static_cast<double>(track.duration()));
    if (seconds >= 1.0)
        info["Duration"] = static_cast<std::int64_t>(seconds);
    return info;
}

platform::ValueDictionary DJProcessingUtils::convertProcessingResultForSaving(platform::ValueDictionary result,
                                                                              const QBTrack& track)
{
    for (auto& [key, entry] : result) {
        const QBProcessingClass* processorClass = processorClassForIdentifier(key);
        if (processorClass && processorClass->convertAnalyzeInfoForSaving && entry.isDictionary())
            entry = processorClass->convertAnalyzeInfoForSaving(entry.asDictionary());
    }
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
    result.erase("info");
    return result;
}

platform::ValueDictionary DJProcessingUtils::packBeatGridInfo(platform::ValueDictionary entry)
{
    for (const auto& [memoryKey, diskKey] : kPackedBeatArrays) {
        const auto found = entry.find(memoryKey);
        if (found == entry.end() || !isNumberArray(found->second))
            continue;
        const auto compressed = QBDataCompression::compressedData(QBPackedData::dataWithFloatsArray(found->second.asArray()));
        entry.erase(found);
        if (compressed)
            entry[std::string(diskKey)] = *compressed;
    }
    return entry;
}

platform::ValueDictionary DJProcessingUtils::unpackBeatGridInfo(platform::ValueDictionary entry)
{
    for (const auto& [memoryKey, diskKey] : kPackedBeatArrays) {
        const auto found = entry.find(diskKey);
        if (found == entry.end() || found->second.kind() != platform::ValueKind::data)
            continue;
        const auto bytes = QBDataCompression::decompressedData(found->second.asData());
        entry.erase(found);
        if (bytes)
            entry[std::string(memoryKey)] = QBPackedData::floatsArray(*bytes);
    }
    return entry;
}
