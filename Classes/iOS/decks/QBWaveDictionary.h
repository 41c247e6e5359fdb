#pragma once
#include "Platform/Foundation/Value.h"

#include <cstdint>

class SongProcessor;

/// One wave or colour dictionary of a song as the waveform renderers see it: its entries and
/// which result of which holder it is, so that a renderer tells a replaced dictionary (each
/// block of a running analysis, each final result) from the one it kept without comparing
/// contents. Without entries it stands for none. A plain value; main thread, except a frozen
/// copy, which any one thread may read.
struct QBWaveDictionary {
    platform::ValueDictionary entries;
    /// The holder, only compared; null for none.
    const SongProcessor* holder = nullptr;
    std::uint64_t revision = 0;
    bool temporary = false;

    /// The final or the partial result `holder` shows now.
    static QBWaveDictionary finalOf(const SongProcessor* holder);
    static QBWaveDictionary temporaryOf(const SongProcessor* holder);

    bool isNil() const noexcept { return entries.empty(); }
    /// The same result of the same holder, not replaced since.
    bool isSameDictionary(const QBWaveDictionary& other) const noexcept;
    /// The entry under `key`, or none.
    platform::Value operator[](std::string_view key) const;
    /// A copy that no longer shares the buffers a running analysis still fills: each growing
    /// buffer becomes the bytes it holds now.
    platform::ValueDictionary frozenEntries() const;
};

/// The dictionary under `key` of `entries` (a background drawing's data), or an empty one.
const platform::ValueDictionary& dictionaryEntry(const platform::ValueDictionary& entries, std::string_view key);
/// The entry under `key` of `entries`, or none.
platform::Value valueEntry(const platform::ValueDictionary& entries, std::string_view key);
