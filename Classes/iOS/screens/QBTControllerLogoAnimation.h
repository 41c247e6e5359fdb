#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/UI/AffineTransform.h"
#include "Platform/UI/InterfaceOrientation.h"
#include "Platform/UI/Point.h"
#include "Platform/UI/Rect.h"
#include "Platform/UI/Size.h"

namespace platform {
class Image;
class Layer;
}  // namespace platform

/// A controller's logo zooming in over a dimmed screen and fading out again. One run owns two
/// layers over the layer it is given, a black backdrop at 70 % and the logo, and removes them
/// when it ends; runs may overlap. Main thread.
class QBTControllerLogoAnimation {
public:
    /// The logo grows to full size in the middle, the backdrop darkening in the first 0.6 s.
    static constexpr double kZoomInDuration = 1.0;
    static constexpr double kBackdropInDuration = 0.6;
    /// Then it stays this long.
    static constexpr double kHoldDuration = 0.8;
    /// Then the backdrop clears, the logo gone after the first 0.4 s.
    static constexpr double kFadeOutDuration = 0.6;
    static constexpr double kLogoFadeOutDuration = 0.4;

    /// Where the logo starts and where it ends over a screen of `bounds`.
    struct Geometry {
        /// At half size, its position on the edge the orientation names.
        platform::Rect startBounds;
        platform::Point startPosition;
        /// At full size, centred.
        platform::Rect endFrame;
        /// Turned upright for the user while the docked layout keeps the screen's content turned.
        platform::AffineTransform transform;
    };
    /// For a logo of `logoSize` and a screen turned to `orientation`; in the docked layout the
    /// logo's width and height swap.
    static Geometry geometry(platform::Size logoSize, const platform::Rect& bounds,
                             platform::InterfaceOrientation orientation, bool portraitMidiMode);

    /// The two layers of one run, on top of the host's.
    struct Layers {
        platform::Ref<platform::Layer> backdrop;
        platform::Ref<platform::Layer> logo;
    };
    /// Starts a run of `image` (at half its size on a phone) over the whole of `host`.
    static Layers run(const platform::Ref<platform::Image>& image, platform::Layer& host,
                      platform::InterfaceOrientation orientation, bool portraitMidiMode);
};
