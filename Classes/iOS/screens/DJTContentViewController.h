#pragma once
#include "Platform/Foundation/Ref.h"
#include "Platform/UI/Rect.h"

#include <cstdint>

namespace platform {
class View;
}

/// Where a deck's library button is, for anchoring the library over it.
class DJTLibraryButtonRectProvider {
public:
    virtual ~DJTLibraryButtonRectProvider() = default;
    /// The rectangle of deck `turntable`'s library button in `view`'s coordinates.
    virtual platform::Rect libraryButtonRectForTurntableNrInView(std::int32_t turntable, const platform::View* view) = 0;
};

/// What the root view controller and the rest of the program ask of the deck layout on
/// screen, whichever it is.
class DJTContentViewController : public DJTLibraryButtonRectProvider {
public:
    /// The deck's scratching view, or null for a number other than 1 or 2.
    virtual platform::Ref<platform::View> turntableView(std::int32_t turntable) = 0;
    /// The view the record's fly-in runs in, or null when the deck is not on screen.
    virtual platform::Ref<platform::View> vinylAnimationContentView(std::int32_t turntable) = 0;
    /// The turntable the record flies to, or null.
    virtual platform::Ref<platform::View> vinylAnimationTurntableView(std::int32_t turntable) = 0;
    virtual void showWaveformViewAnimated(bool show, bool animated) = 0;
    virtual void showSamplerAnimated(bool show, bool animated) = 0;
    virtual bool prefersStatusBarHidden() const = 0;
    virtual platform::Ref<platform::View> settingsButton() = 0;
    virtual bool isShowingWaveformView() const = 0;
    virtual bool isShowingSampler() const = 0;
};

/// What a deck view controller tells whoever holds it when its tools sheet starts to slide.
class DJTDeckViewContainer {
public:
    virtual ~DJTDeckViewContainer() = default;
    virtual void deckToolsWillAnimateWithDuration(std::int32_t turntable, bool showing, double duration) = 0;
};
