#include "Support/AudioReaderFuzzing.h"

#include "Classes/QBFilePlayer/AVFileReader.h"
#include "Classes/QBFilePlayer/CAFileReader.h"
#include "Classes/QBFilePlayer/OVFileReader.h"
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Foundation/Log.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/OggPageEditor.h"
#include "Support/SignalProbe.h"

#include <fstream>

namespace qbtest {

namespace {

using Format = AudioReaderFuzzing::Format;
using Bytes = AudioReaderFuzzing::Bytes;

constexpr std::uint32_t kBlockFrames = 4096;
// Render frames read from the start of an opened input: enough to pass every header and a
// few packets, few enough that an input runs in milliseconds.
constexpr std::int64_t kFramesReadFromStart = 4 * kBlockFrames;
// No file the readers accept states more render frames than this (2^50 file frames at the
// lowest rate, converted to the render rate, stays far below).
constexpr std::int64_t kMostFrames = std::int64_t(1) << 58;

const char* extensionOf(Format format)
{
    switch (format) {
    case Format::wav: return "wav";
    case Format::aiff: return "aiff";
    case Format::caf: return "caf";
    case Format::mp3: return "mp3";
    case Format::aac:
    case Format::alac: return "m4a";
    case Format::flac: return "flac";
    case Format::movie: return "mov";
    case Format::ogg: return "ogg";
    }
    return "bin";
}

// Reads a block; a fault when the reader claims more frames than it was asked for.
std::string readBlock(DJFileReader& reader, platform::AudioBufferStorage& storage, std::uint32_t& delivered)
{
    platform::AudioBuffers buffers = storage.sized(kBlockFrames);
    delivered = kBlockFrames;
    if (!reader.readAudioIntoBuffer(buffers, delivered)) delivered = 0;
    return delivered > kBlockFrames ? "a read delivered more frames than asked for" : std::string();
}

// What every opened reader promises, whatever the bytes: a frame count in range, reads that
// deliver at most what was asked, and seeks anywhere (inside, at and past the end) that
// leave it readable.
std::string exercise(DJFileReader& reader)
{
    const std::int64_t frames = reader.fileFrameCount();
    if (frames < 0 || frames > kMostFrames) return "a frame count out of range: " + std::to_string(frames);
    platform::AudioBufferStorage storage(2, kBlockFrames);
    std::uint32_t delivered = 0;
    for (std::int64_t read = 0; read < kFramesReadFromStart; read += kBlockFrames) {
        if (std::string fault = readBlock(reader, storage, delivered); !fault.empty()) return fault;
        if (delivered == 0) break;
    }
    for (const std::int64_t target : {frames / 2, frames - 1, frames, frames + 1000, std::int64_t(0)}) {
        reader.setCurrentFrame(std::max<std::int64_t>(0, target));
        if (reader.currentFrame() < 0) return "a negative position after a seek to " + std::to_string(target);
        if (std::string fault = readBlock(reader, storage, delivered); !fault.empty()) return fault;
    }
    return {};
}

template <class Reader>
AudioReaderFuzzing::Outcome open(const platform::Ref<Reader>& reader)
{
    if (!reader) return {};
    return {true, exercise(*reader)};
}

AudioReaderFuzzing::Outcome readFile(Format format, const std::string& path)
{
    const platform::URL url = platform::URL::fileURL(path);
    const platform::StreamFormat render = platform::StreamFormat::render(2);
    DJFileReaderOptions options;
    options.isRealTime = true;
    platform::Error error;
    switch (format) {
    case Format::ogg: return open(OVFileReader::readerWithURL(url, render, options, &error));
    case Format::movie: {
        // The player reads movies with the asset reader; the analysis falls back to the
        // Core Audio reader's own movie parser.
        const AudioReaderFuzzing::Outcome asset = open(AVFileReader::readerWithURL(url, &render, options, &error));
        if (!asset.fault.empty()) return asset;
        const AudioReaderFuzzing::Outcome payload = open(CAFileReader::readerWithURL(url, &render, options, &error));
        return {asset.accepted || payload.accepted, payload.fault};
    }
    default: return open(CAFileReader::readerWithURL(url, &render, options, &error));
    }
}

Bytes encoded(const AudioFixtureFiles& files, const std::string& wav, const std::string& name, const std::string& arguments)
{
    return AudioFixtureFiles::readBytes(files.encode(wav, name, arguments));
}

std::vector<std::vector<float>> channelsOfTones(std::size_t count, std::size_t frames)
{
    std::vector<std::vector<float>> channels;
    for (std::size_t c = 0; c < count; ++c) channels.push_back(SignalProbe::sine(300.0 + 150.0 * double(c), frames, 0.2f));
    return channels;
}

}  // namespace

std::vector<Bytes> AudioReaderFuzzing::seeds(Format format)
{
    const AudioFixtureFiles files;
    const std::string stereo = files.writeWav("stereo.wav", AudioFixtureFiles::toneWithClick(2205, 300));
    const std::string many = files.writeWav("many.wav", channelsOfTones(16, 1024));
    const std::string eight = files.writeWav("eight.wav", channelsOfTones(8, 1024));   // FLAC's most
    switch (format) {
    case Format::wav:
        return {AudioFixtureFiles::readBytes(stereo), AudioFixtureFiles::readBytes(many),
                AudioFixtureFiles::readBytes(files.writeWav("slow.wav", {std::vector<float>(4400, 0.25f)}, 1)),
                encoded(files, stereo, "float.wav", "-c:a pcm_f32le")};
    case Format::aiff:
        return {encoded(files, stereo, "tone.aiff", "-c:a pcm_s16be"), encoded(files, stereo, "tone.aifc", "-c:a pcm_s16le -f aiff")};
    case Format::caf:
        return {encoded(files, stereo, "tone.caf", "-c:a pcm_s16le"), encoded(files, stereo, "alac.caf", "-c:a alac")};
    case Format::mp3:
        return {encoded(files, stereo, "tone.mp3", "-c:a libmp3lame -b:a 64k"),
                encoded(files, stereo, "tagged.mp3", "-c:a libmp3lame -q:a 4 -id3v2_version 3 -metadata title=Seed")};
    case Format::aac:
        // Fragmented as the recorder writes it: priming stamped before 0, no edit list applied.
        return {encoded(files, stereo, "tone.m4a", "-c:a aac -b:a 64k"),
                encoded(files, stereo, "fragments.m4a",
                        "-c:a aac -b:a 64k -movflags empty_moov+delay_moov+default_base_moof -frag_duration 20000")};
    case Format::alac: return {encoded(files, stereo, "tone.m4a", "-c:a alac")};
    case Format::flac: return {encoded(files, stereo, "tone.flac", "-c:a flac"), encoded(files, eight, "eight.flac", "-c:a flac")};
    case Format::movie:
        return {encoded(files, stereo, "tone.mov", "-c:a aac -b:a 64k"),
                encoded(files, stereo, "two tracks.mov", "-i '" + stereo + "' -map 0:a -map 1:a -c:a aac -b:a 64k")};
    case Format::ogg: {
        const std::string vorbis = files.encode(stereo, "tone.ogg", "-c:a libvorbis -serial_offset 1");
        const std::string mono = files.encode(files.writeWav("mono.wav", {SignalProbe::sine(880.0, 1102, 0.5f, 22050.0)}, 22050),
                                              "mono.ogg", "-c:a libvorbis -serial_offset 2");
        Bytes slow = AudioFixtureFiles::readBytes(vorbis);
        OggPageEditor::setVorbisRate(slow, 1);
        return {AudioFixtureFiles::readBytes(vorbis),
                AudioFixtureFiles::readBytes(files.concatenate("chain.ogg", {vorbis, mono})),
                slow,
                encoded(files, many, "many.ogg", "-c:a libvorbis"),
                encoded(files, many, "many.opus.ogg", "-c:a libopus -b:a 256k -mapping_family 255")};
    }
    }
    return {};
}

AudioReaderFuzzing::Outcome AudioReaderFuzzing::run(Format format, std::span<const std::uint8_t> input,
                                                    const std::string& folder)
{
    const std::string path = folder + "/input." + extensionOf(format);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
    // What the readers log about a bad file is their answer to it; it is not the run's output.
    const platform::LogCapture quiet;
    Outcome outcome = readFile(format, path);
    // Checksums stop a mutated Ogg stream at the first page; the same bytes with their
    // checksums mended reach the demuxer and the decoder.
    if (format == Format::ogg && outcome.fault.empty()) {
        Bytes sealed(input.begin(), input.end());
        OggPageEditor::reseal(sealed);
        if (!std::equal(sealed.begin(), sealed.end(), input.begin(), input.end())) {
            std::ofstream(path, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(sealed.data()), std::streamsize(sealed.size()));
            const Outcome resealed = readFile(format, path);
            outcome = {outcome.accepted || resealed.accepted, resealed.fault};
        }
    }
    return outcome;
}

}  // namespace qbtest
