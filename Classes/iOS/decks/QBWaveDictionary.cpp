/*
 * Captures a song's wave entries together with the holder, revision and final-or-partial flag that
 * identify them, so that sameness is decided from those marks alone. Lookups that miss give an
 * empty value or dictionary instead of failing.
 */
#include "Classes/iOS/decks/QBWaveDictionary.h"

#include "Classes/core/QBMutableData.h"
#include "Classes/decks/SongProcessor.h"

QBWaveDictionary QBWaveDictionary::finalOf(const SongProcessor* holder)
{
    if (!holder) return {};
    return {holder->processedAnalyzeInfo(), holder, holder->resultRevision(), false};
}

QBWaveDictionary QBWaveDictionary::temporaryOf(const SongProcessor* holder)
{
    if (!holder) return {};
    return {holder->temporaryProcessedAnalyzeInfo(), holder, holder->resultRevision(), true};
}

bool QBWaveDictionary::isSameDictionary(const QBWaveDictionary& other) const noexcept
{
    // Two dictionaries without entries are the same whatever their holders; one with and one
    // without never are.
    if (isNil() || other.isNil()) return isNil() == other.isNil();
    return holder == other.holder && revision == other.revision && temporary == other.temporary;
}

platform::Value QBWaveDictionary::operator[](std::string_view key) const
{
    return valueEntry(entries, key);
}

platform::ValueDictionary QBWaveDictionary::frozenEntries() const
{
    platform::ValueDictionary frozen = entries;
    for (auto& [key, value] : frozen) {
        // Only buffers at the top level are replaced; nested dictionaries are not searched.
        if (const auto* buffer = value.as<QBMutableData>()) value = platform::Value(buffer->parseToData());
    }
    return frozen;
}

const platform::ValueDictionary& dictionaryEntry(const platform::ValueDictionary& entries, std::string_view key)
{
    // Static, because a miss is returned by reference and must outlive the call.
    static const platform::ValueDictionary none;
    const auto found = entries.find(key);
    return found == entries.end() ? none : found->second.asDictionary();
}

platform::Value valueEntry(const platform::ValueDictionary& entries, std::string_view key)
{
    const auto found = entries.find(key);
    return found == entries.end() ? platform::Value() : found->second;
}
