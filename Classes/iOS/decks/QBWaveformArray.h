#pragma once
#include "Classes/core/QBPackedDataArrayProtocol.h"

#include "Platform/Foundation/Value.h"

#include <cstdint>

/// The read side of one packed array of a waveform dictionary, whatever holds it: the bytes of
/// a stored result, or a growing buffer of a running analysis (as long as it was when the view
/// was made). Reads past the end give 0 and never touch memory beyond the array. Made and read
/// on one thread; the bytes must outlive it (the dictionary that holds them does).
class QBWaveformArray final : public QBPackedDataArrayProtocol {
public:
    /// The array in `value`; empty for anything that holds no bytes.
    explicit QBWaveformArray(const platform::Value& value);

    /// Whether the dictionary holds an array here at all.
    bool exists() const noexcept { return m_exists; }
    const std::uint8_t* bytes() const noexcept override { return m_bytes; }
    std::uint64_t length() const noexcept override { return m_length; }
    bool getBytesRange(void* destination, Range range) const override;

private:
    const std::uint8_t* m_bytes = nullptr;
    std::uint64_t m_length = 0;
    bool m_exists = false;
};
