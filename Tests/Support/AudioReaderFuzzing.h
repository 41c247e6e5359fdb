#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qbtest {

/// The audio readers as fuzz targets. Seeds are small files of each format, made here; a run
/// writes one input to a file, opens it with the reader the player chooses for it, reads,
/// seeks and reads again, and checks what every reader promises. Test thread.
class AudioReaderFuzzing {
public:
    enum class Format { wav, aiff, caf, mp3, aac, alac, flac, movie, ogg };
    using Bytes = std::vector<std::uint8_t>;

    /// Valid files of `format`, the crafted files that once hurt the readers among them.
    static std::vector<Bytes> seeds(Format format);

    struct Outcome {
        bool accepted = false;   // a reader opened the input
        std::string fault;       // a broken promise; empty when none
    };
    /// Reads `input` as a file of `format`, written inside `folder`.
    static Outcome run(Format format, std::span<const std::uint8_t> input, const std::string& folder);
};

}  // namespace qbtest
