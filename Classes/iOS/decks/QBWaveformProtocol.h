#pragma once
#include "Classes/iOS/decks/QBEyePosition.h"
#include "Classes/iOS/decks/QBWaveformStatus.h"

#include "Platform/Foundation/Object.h"
#include "Platform/UI/Point.h"
#include "Platform/UI/Rect.h"

#include <cstdint>

namespace platform {
class DisplayLink;
}
class QBWaveformDataProvider;

/// The contract of every waveform renderer: the waveform view makes it from a status record
/// (its constructor), hands it the deck's data provider, and forwards the display link, its
/// drawing (a rectangle in framebuffer pixels of the view, with the view's GL context current)
/// and its touches (mouse-style, in the view's points), and the detail modes and tools flags
/// of both decks. Main thread.
class QBWaveformProtocol : public platform::Object {
    QB_OBJECT(QBWaveformProtocol)
public:
    virtual void setDataProvider(platform::Ref<QBWaveformDataProvider> provider) = 0;
    /// The frame's drawing into `rect`; `cacheSizeModifier` scales cached images (1.0).
    virtual void drawInRect(const platform::Rect& rect, float cacheSizeModifier, bool isRetina, QBEyePosition eye) = 0;
    /// A new song is about to load: what is cached of the old one must not show again.
    virtual void invalidateCacheAndCurrentDrawing() = 0;
    /// Touches; true when the renderer took the event.
    virtual bool handleMouseDownEventOnPoint(platform::Point point, const platform::Rect& bounds) = 0;
    virtual bool handleMouseMovedEventOnPoint(platform::Point point, const platform::Rect& bounds) = 0;
    virtual bool handleMouseUpEventOnPoint(platform::Point point, const platform::Rect& bounds) = 0;
    /// This deck's detail mode (0 normal, 1 slice mode) and the other deck's.
    virtual void setDetailMode(std::int32_t mode) = 0;
    virtual void setOtherWaveformDetailMode(std::int32_t mode) = 0;
    virtual void setWaveformToolsOpen(bool open) = 0;
    virtual void setOtherWaveformToolsOpen(bool open) = 0;
    /// Before each frame's drawing, with the display link that paces it (or null).
    virtual void willDraw(platform::DisplayLink* link) = 0;
};
