#pragma once
#include "Platform/Foundation/Ref.h"

namespace platform {
class Object;
}

/// A deck as the scratching controllers see it: the few readings and changes a scratch needs,
/// so the scratching logic stays free of the deck model's other concerns. Implemented by
/// DJScratchableTurntable. The readings marked "any thread" are asked on the render thread
/// and read plain values without locks; every change is made on the main thread.
class ScratchableElement {
public:
    virtual ~ScratchableElement() = default;

    /// The position heard, seconds. Main thread.
    virtual double currentTime() = 0;
    /// The same position. Main thread.
    virtual float currentAbsoluteAudioTime() = 0;
    /// The deck's speed as it plays: 0 when stopped, else the tempo, negative in reverse.
    virtual float currentEndingSpeed() const = 0;
    /// The deck's temporary speed. Any thread.
    virtual float currentScratchingSpeed() const noexcept = 0;
    virtual void setScratchingSpeed(float speed) = 0;
    virtual void setIsHandOnTurntable(bool hand) = 0;
    /// Any thread.
    virtual bool isPlaying() const noexcept = 0;
    virtual bool reverse() const noexcept = 0;
    virtual bool looping() const noexcept = 0;
    virtual void setReverse(bool reverse) = 0;
    /// Whether the deck's song has loaded. Any thread: never touches the song.
    virtual bool songLoaded() const noexcept = 0;
    virtual void setScratchingRateDelegate(platform::Ref<platform::Object> delegate) = 0;
    /// Any thread.
    virtual bool scratchAnimationMode() const noexcept = 0;
    virtual float masterSpeed() const noexcept = 0;
    virtual bool preservesPitch() const noexcept = 0;
    /// Whether the deck's or the waveform's slip switch is on.
    virtual bool deckSlip() const = 0;
    virtual void setSlipMode(bool slip) = 0;
};
