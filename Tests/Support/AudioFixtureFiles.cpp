/*
 * Builds test audio byte by byte or through the ffmpeg command, with its output in this object's
 * temporary folder. A WAV from writeWav is the usual starting point: its path goes to encode, and
 * the encoded file can be read back, patched and written under another name. Failure travels as an
 * empty path, which readBytes turns into no bytes, so the searches in the patching methods find
 * nothing and they return empty too.
 */
#include "Support/AudioFixtureFiles.h"

#include "Support/SignalProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qbtest {

namespace {

// Appends the low `bytes` bytes of the value, least significant first, as RIFF stores numbers:
// 0x0102 in two bytes becomes 02 01.
void put(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(char(value >> (8 * i)));
}

// Clamping comes first, so a sample beyond full scale saturates instead of wrapping. 0.25 gives
// 8191.75, rounded to 8192, and -1 gives -32767, so -32768 is never produced.
std::int16_t toInt16(float sample)
{
    return std::int16_t(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

}  // namespace

// Scaling up uses 32767 but scaling down uses 32768, so 1.0 comes back as 32767/32768, slightly
// below 1. Tests of decoded samples should compare with this value, not with the input.
float AudioFixtureFiles::quantized(float sample) { return float(toInt16(sample)) / 32768.0f; }

std::string AudioFixtureFiles::writeWav(const std::string& name, const std::vector<std::vector<float>>& channels,
                                        int sampleRate) const
{
    const auto channelCount = std::uint32_t(channels.size());
    // The first channel sets the frame count, and the loop below indexes every channel up to it,
    // so no other channel may be shorter.
    const auto frames = std::uint32_t(channels.empty() ? 0 : channels[0].size());
    const std::uint32_t dataBytes = frames * channelCount * 2;
    std::string bytes = "RIFF";
    // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36. For 2205
    // stereo frames the data is 8820 bytes and this field is 8856.
    put(bytes, 36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    put(bytes, 16, 4);
    put(bytes, 1, 2);
    put(bytes, channelCount, 2);
    put(bytes, std::uint32_t(sampleRate), 4);
    put(bytes, std::uint32_t(sampleRate) * channelCount * 2, 4);
    put(bytes, channelCount * 2, 2);
    put(bytes, 16, 2);
    bytes += "data";
    put(bytes, dataBytes, 4);
    // Samples are interleaved: one from each channel for a frame, then the next frame.
    for (std::uint32_t i = 0; i < frames; ++i)
        for (const auto& channel : channels) put(bytes, std::uint16_t(toInt16(channel[i])), 2);
    return _folder.writeFile(name, bytes);
}

std::string AudioFixtureFiles::encode(const std::string& source, const std::string& name,
                                      const std::string& arguments) const
{
    const std::string target = _folder.pathOf(name);
    // The paths are quoted so that spaces survive the shell, while `arguments` is left bare so
    // that it splits into separate options.
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -i '" + source + "' " + arguments +
                                " '" + target + "'";
    return std::system(command.c_str()) == 0 ? target : std::string();
}

std::string AudioFixtureFiles::encodeMp3WithCover(const std::string& source, const std::string& name, int width, int height) const
{
    const std::string cover = _folder.pathOf(name + ".cover.png");
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string makeCover =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=blue:s=" + size + " -frames:v 1 '" + cover + "'";
    if (std::system(makeCover.c_str()) != 0) return {};
    // The source is input 0 and the cover, added through the arguments, is input 1, which is why
    // the maps read 0:a and 1:v.
    return encode(source, name,
                  "-i '" + cover + "' -map 0:a -map 1:v -c:a libmp3lame -c:v png -id3v2_version 3 -disposition:v:0 attached_pic");
}

std::string AudioFixtureFiles::writeOverlongFragment(const std::string& name) const
{
    const std::string wav = writeWav("fragments-" + name + ".wav", toneWithClick(8820, 100));
    const std::string fragmented = encode(
        wav, "fragments-" + name, "-c:a aac -b:a 64k -movflags empty_moov+delay_moov+default_base_moof -frag_duration 20000");
    std::vector<std::uint8_t> bytes = readBytes(fragmented);
    const char run[] = "trun";
    // The end is moved back by one to leave the literal's terminating zero out of the search.
    const auto found = std::search(bytes.begin(), bytes.end(), std::begin(run), std::end(run) - 1);
    // Twelve bytes must remain: four for the type and eight for the fields overwritten after it.
    if (found == bytes.end() || bytes.end() - found < 12) return {};
    const std::uint8_t stated[8] = {0, 0, 0, 0x01, 0x02, 0, 0, 0x01};   // data offset only; 2^25 + 1 samples
    // Overwriting in place keeps the file's length, so the box sizes and offsets around the run
    // still hold.
    std::copy(std::begin(stated), std::end(stated), found + 4);
    return writeBytes(name, bytes);
}

std::string AudioFixtureFiles::writeGigabyteTable(const std::string& name) const
{
    const std::string wav = writeWav("table-" + name + ".wav", toneWithClick(4410, 100));
    std::vector<std::uint8_t> bytes = readBytes(encode(wav, "table-" + name, "-c:a aac -b:a 32k"));
    const char table[] = "stts";
    const auto found = std::search(bytes.begin(), bytes.end(), std::begin(table), std::end(table) - 1);
    if (found == bytes.end() || bytes.end() - found < 12) return {};
    // The box's type, its version and flags, then its entry count.
    const std::uint8_t stated[12] = {'s', 't', 's', 's', 0, 0, 0, 0, 0x10, 0, 0, 0};
    // The type itself is replaced here, so the copy starts at the match and not after it. The box
    // keeps its old size while its entry count becomes 0x10000000.
    std::copy(std::begin(stated), std::end(stated), found);
    return writeBytes(name, bytes);
}

std::string AudioFixtureFiles::writeBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) const
{
    return _folder.writeFile(name, std::string(bytes.begin(), bytes.end()));
}

std::string AudioFixtureFiles::concatenate(const std::string& name, const std::vector<std::string>& paths) const
{
    std::vector<std::uint8_t> bytes;
    for (const std::string& path : paths) {
        // A file that cannot be read adds nothing, and the rest are still joined.
        const std::vector<std::uint8_t> part = readBytes(path);
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return writeBytes(name, bytes);
}

std::vector<std::uint8_t> AudioFixtureFiles::readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::vector<float>> AudioFixtureFiles::toneWithClick(std::size_t frames, std::size_t clickFrame,
                                                                 double sampleRate)
{
    std::vector<std::vector<float>> channels{SignalProbe::sine(440.0, frames, 0.25f, sampleRate),
                                             SignalProbe::sine(660.0, frames, 0.25f, sampleRate)};
    // The click replaces the tone's sample instead of adding to it, so it cannot exceed 0.99. A
    // `clickFrame` at or past the end leaves a plain tone.
    for (auto& channel : channels)
        if (clickFrame < frames) channel[clickFrame] = 0.99f;
    return channels;
}

}  // namespace qbtest
