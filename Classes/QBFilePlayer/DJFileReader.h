#pragma once
#include "Classes/QBFilePlayer/DJSourceAudioObserver.h"
#include "Platform/Audio/AudioBuffers.h"
#include "Platform/Audio/StreamFormat.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>

/// The one interface of every decoder: decodes one file from a position the caller sets
/// into non-interleaved float frames of the render format the caller asks for. Positions
/// and counts are frames at the render rate. Made by whoever opens the file; then used by
/// one thread at a time through its traverser.
class DJFileReader : public platform::Object {
    QB_OBJECT(DJFileReader)
public:
    /// Decodes up to `numFrames` frames at the current position into `buffer` (one buffer
    /// per channel), writes back the frames delivered and advances by them. True when the
    /// decoder worked; 0 frames at the end of the file.
    virtual bool readAudioIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames) = 0;
    /// Sets the decoding position.
    virtual bool setCurrentFrame(std::int64_t frame) = 0;
    /// As setCurrentFrame; false for `respectWorkaroundOffset` skips a seek correction.
    virtual bool setCurrentFrameRespectWorkaroundOffset(std::int64_t frame, bool respectWorkaroundOffset) = 0;
    virtual std::int64_t currentFrame() const = 0;
    /// The file's length in render frames.
    virtual std::int64_t fileFrameCount() const = 0;
    virtual float sampleRate() const = 0;
    /// Whether positioning needs frames decoded before the target (pre-roll).
    virtual bool requiresSeekingOffsetFrames() const = 0;
    /// False once the reader can no longer decode.
    virtual bool isValid() const = 0;
    virtual platform::StreamFormat renderFormat() const = 0;
    virtual void setRenderFormat(platform::StreamFormat format) = 0;
    /// The rate of the frames the reader decodes before it converts them to the render rate;
    /// 0 when it converts none (the file has the render rate) or cannot show them.
    virtual double sourceSampleRate() const { return 0.0; }
    /// Hands every decoded frame that is converted to the render rate to `observer` first
    /// (null stops it); only where sourceSampleRate is not 0. Not retained: it outlives the reads.
    virtual void setSourceAudioObserver(DJSourceAudioObserver* observer) { (void)observer; }
};
