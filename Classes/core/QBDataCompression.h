#pragma once
#include "Platform/Foundation/Data.h"

#include <optional>

/// zlib streams (with header) of byte strings, as the analysis store keeps its packed arrays.
/// Stateless; any thread.
class QBDataCompression {
public:
    QBDataCompression() = delete;

    /// The deflated bytes at the default level; empty for an empty input; none when zlib fails.
    static std::optional<platform::Data> compressedData(const platform::Data& data);
    /// The inflated bytes; empty for an empty input; none unless the input is one whole,
    /// clean zlib stream.
    static std::optional<platform::Data> decompressedData(const platform::Data& data);
};
