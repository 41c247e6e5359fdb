/*
 * Opens one decoder per audio track, gives them all one client format and sums their output. The
 * first track leads: it is read straight into the caller's buffers and its failures are returned,
 * while a later track that fails is erased and the mix goes on. Those later tracks pass through
 * `_scratch` before they are added in. Opening and every change of format end in a seek, which
 * lines the tracks up again and restarts the count from which `tell` derives the position.
 */
#include "Platform/Audio/AudioMixDecoder.h"

#include "Platform/Audio/AudioError.h"
#include "Platform/Audio/AudioFileDecoder.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cmath>

namespace platform {

template <class OpenTrack>
Result<std::unique_ptr<AudioMixDecoder>> AudioMixDecoder::openTracks(const std::string& name, OpenTrack openTrack)
{
    // Track 0 has to open first because it also tells how many tracks there are; without it there
    // is no mix.
    auto first = openTrack(0);
    if (!first) return first.error();
    std::vector<std::unique_ptr<AudioFileDecoder>> tracks;
    const int count = first.value()->audioTrackCount();
    tracks.push_back(std::move(first.value()));
    for (int track = 1; track < count; ++track) {
        auto opened = openTrack(track);
        if (!opened) {
            log("Audio track %d of %@ is left out of the mix: %@", std::int64_t(track + 1), name,
                opened.error().description());
            // A skipped track leaves no gap in `tracks`, so from here on an index into `_tracks`
            // need not be the track's number in the file.
            continue;
        }
        tracks.push_back(std::move(opened.value()));
    }
    auto decoder = std::unique_ptr<AudioMixDecoder>(new AudioMixDecoder(std::move(tracks), name));
    // Every track delivers what the first does; the widest track sets the channels.
    StreamFormat client = decoder->_tracks.front()->clientFormat();
    for (const auto& track : decoder->_tracks)
        client.channelCount = std::max(client.channelCount, track->clientFormat().channelCount);
    if (const Status status = decoder->setClientFormat(client); !status.ok())
        return Error("audio", status.code(), "Cannot mix the audio tracks of " + name);
    return decoder;
}

Result<std::unique_ptr<AudioMixDecoder>> AudioMixDecoder::open(const std::string& path)
{
    return openTracks(path, [&](int track) { return AudioFileDecoder::openTrack(path, track); });
}

Result<std::unique_ptr<AudioMixDecoder>> AudioMixDecoder::open(const ByteSource& source, const std::string& name)
{
    return openTracks(name, [&](int track) { return AudioFileDecoder::openTrack(source, name, track); });
}

AudioMixDecoder::AudioMixDecoder(std::vector<std::unique_ptr<AudioFileDecoder>> tracks, std::string name)
    : _tracks(std::move(tracks)), _name(std::move(name))
{
}

AudioMixDecoder::~AudioMixDecoder() = default;

StreamFormat AudioMixDecoder::fileFormat() const noexcept { return _tracks.front()->fileFormat(); }

StreamFormat AudioMixDecoder::clientFormat() const noexcept { return _tracks.front()->clientFormat(); }

Status AudioMixDecoder::setClientFormat(const StreamFormat& format)
{
    // The position must be taken before the format changes, because `tell` converts `_delivered`
    // with the client rate in force. The seek at the end returns to it and resets the count to the
    // new rate.
    const std::int64_t position = tell();
    if (const Status status = _tracks.front()->setClientFormat(format); !status.ok()) return status;
    // Counting down lets `dropTrack` erase an entry without shifting those still to be visited;
    // stopping at 1 keeps the first track, which `fileFormat` and `clientFormat` rely on.
    for (std::size_t track = _tracks.size(); track-- > 1;)
        if (!_tracks[track]->setClientFormat(format).ok()) dropTrack(track, "cannot deliver the mix's format");
    if (_tracks.size() > 1) _scratch = AudioBufferStorage(format.channelCount, 4096);
    return seek(position);
}

std::int64_t AudioMixDecoder::trackFrame(std::size_t track, std::int64_t fileFrame) const
{
    const double rate = _tracks[track]->fileFormat().sampleRate;
    const double firstRate = fileFormat().sampleRate;
    // With a first track at 44100 Hz and this one at 48000 Hz, frame 44100 maps to 48000: the same
    // moment, one second in.
    return rate == firstRate ? fileFrame : std::int64_t(std::floor(double(fileFrame) * rate / firstRate));
}

std::int64_t AudioMixDecoder::lengthFrames() const noexcept
{
    std::int64_t longest = 0;
    const double firstRate = fileFormat().sampleRate;
    for (const auto& track : _tracks) {
        const double rate = track->fileFormat().sampleRate;
        const std::int64_t length = track->lengthFrames();
        // Lengths are compared in the first track's frames: 96000 frames at 48000 Hz count as
        // 88200 when the first track runs at 44100 Hz.
        longest = std::max(longest, rate == firstRate ? length : std::int64_t(std::llround(double(length) * firstRate / rate)));
    }
    return longest;
}

std::int64_t AudioMixDecoder::tell() const noexcept
{
    const double fileRate = fileFormat().sampleRate;
    const double clientRate = clientFormat().sampleRate;
    if (clientRate == fileRate) return _seekBase + _delivered;
    // `_delivered` counts client frames and the result file frames: 480 frames delivered at 48000
    // Hz from a 44100 Hz file advance the position by 441.
    return _seekBase + std::int64_t(std::floor(double(_delivered) * fileRate / clientRate));
}

Status AudioMixDecoder::seek(std::int64_t fileFrame)
{
    const std::int64_t target = std::max<std::int64_t>(0, fileFrame);
    // When the first track cannot move, this returns before the other tracks, `_seekBase` or
    // `_delivered` are touched.
    if (const Status status = _tracks.front()->seek(target); !status.ok()) return status;
    for (std::size_t track = _tracks.size(); track-- > 1;)
        if (!_tracks[track]->seek(trackFrame(track, target)).ok()) dropTrack(track, "cannot seek");
    _seekBase = target;
    _delivered = 0;
    return Status();
}

Status AudioMixDecoder::read(AudioBuffers& into, std::uint32_t& frames)
{
    const std::uint32_t wanted = frames;
    if (const Status status = _tracks.front()->read(into, frames); !status.ok()) return status;
    std::uint32_t mixed = frames;
    // The first track may end early, so the rest of the request is silenced for longer tracks to
    // be added onto. If 1000 frames are wanted and the first track gives 300 and the second 800,
    // frames 300 to 999 start at zero and 800 are reported.
    into.setFrameCount(wanted);
    into.zeroFrom(mixed);
    for (std::size_t track = 1; track < _tracks.size();) {
        std::uint32_t done = 0;
        bool failed = false;
        while (done < wanted) {
            // Requests larger than the scratch buffer go in pieces: 10000 frames with room for
            // 4096 are read as 4096, 4096 and 1808.
            AudioBuffers part = _scratch.sized(std::min(wanted - done, _scratch.frameCapacity()));
            std::uint32_t got = part.frameCount();
            if (!_tracks[track]->read(part, got).ok()) {
                failed = true;
                break;
            }
            if (got == 0) break;
            for (std::uint32_t c = 0; c < into.count(); ++c) {
                // Should `into` have more channels than the scratch buffer, its last channel feeds
                // the extra ones.
                const float* from = part.channel(std::min(c, part.count() - 1));
                float* to = into.channel(c) + done;
                for (std::uint32_t i = 0; i < got; ++i) to[i] += from[i];
            }
            done += got;
        }
        if (failed) {
            dropTrack(track, "its data is broken");
            // `track` stays as it is, since the erase has moved the next track into this index.
            continue;
        }
        mixed = std::max(mixed, done);
        ++track;
    }
    into.setFrameCount(mixed);
    _delivered += mixed;
    frames = mixed;
    return Status();
}

void AudioMixDecoder::dropTrack(std::size_t track, const char* why)
{
    log("An audio track of %@ leaves the mix: %@", _name, std::string(why));
    _tracks.erase(_tracks.begin() + std::ptrdiff_t(track));
}

}  // namespace platform
