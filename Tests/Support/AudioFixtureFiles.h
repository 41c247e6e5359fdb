#pragma once

#include "Support/TemporaryFolder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qbtest {

/// Makes audio files for tests in a temporary folder: 16-bit WAV files written from
/// synthesized channels, encoded into other formats with the ffmpeg command. Test thread.
class AudioFixtureFiles {
public:
    /// Writes a 16-bit PCM WAV of the given channels (equal lengths, samples in [-1, 1]).
    std::string writeWav(const std::string& name, const std::vector<std::vector<float>>& channels,
                         int sampleRate = 44100) const;
    /// Encodes `source` into `name` (the extension picks the container) with extra ffmpeg
    /// arguments (codec, bit rate); empty on failure.
    std::string encode(const std::string& source, const std::string& name, const std::string& arguments) const;
    /// An MP3 of `source` whose tags hold a cover picture of one colour, `width` × `height`
    /// pixels, in PNG; empty on failure.
    std::string encodeMp3WithCover(const std::string& source, const std::string& name, int width, int height) const;
    /// A fragmented AAC file ("fragments-" + name, 0.2 s, opens) copied into `name` with its
    /// first fragment's run stating 2^25 + 1 samples, far more than its bytes; empty on failure.
    std::string writeOverlongFragment(const std::string& name) const;
    /// A short AAC file in MPEG-4 (a few KB) copied into `name` with its time-to-sample table
    /// turned into a sync-sample table stating 2^28 entries: a gigabyte, were it believed;
    /// empty on failure.
    std::string writeGigabyteTable(const std::string& name) const;
    /// Writes raw bytes.
    std::string writeBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    /// Writes the files at `paths` one after the other into `name` (a chained Ogg stream).
    std::string concatenate(const std::string& name, const std::vector<std::string>& paths) const;
    /// The bytes of a file (empty when it cannot be read).
    static std::vector<std::uint8_t> readBytes(const std::string& path);
    /// The 16-bit value a float sample becomes in writeWav, as a float again.
    static float quantized(float sample);
    /// A stereo signal of `frames` frames: a quiet 440 Hz tone on the left, a 660 Hz tone on
    /// the right, and a full-scale click on both at `clickFrame`.
    static std::vector<std::vector<float>> toneWithClick(std::size_t frames, std::size_t clickFrame,
                                                         double sampleRate = 44100.0);
    const TemporaryFolder& folder() const noexcept { return _folder; }

private:
    TemporaryFolder _folder;
};

}  // namespace qbtest
