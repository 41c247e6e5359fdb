/*
 * Plays a logo over a host layer in three timed steps: zoom in, hold, fade out. First geometry
 * works out the start and end places, then run builds the two layers and starts the zoom, whose
 * completion waits on the main queue before calling fadeOut. The whole run takes about 1.0 + 0.8 +
 * 0.6 = 2.4 seconds. All state of a run travels in the captured Layers, so overlapping runs do not
 * disturb each other.
 */
#include "Classes/iOS/screens/QBTControllerLogoAnimation.h"

#include "Classes/core/QBDeviceInfo.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Transaction.h"

#include <numbers>

using platform::InterfaceOrientation;

namespace {

/// Opens a transaction of `seconds`, slow at both ends.
void beginTimed(double seconds)
{
    // Left open on return: each call needs its own commit, and nested calls close innermost first.
    platform::Transaction::begin();
    platform::Transaction::setAnimationDuration(seconds);
    platform::Transaction::setAnimationCurve(platform::AnimationCurve::easeInEaseOut);
}

void fadeOut(const QBTControllerLogoAnimation::Layers& layers)
{
    beginTimed(QBTControllerLogoAnimation::kFadeOutDuration);
    // The block holds the layers by reference count, so they live until they are removed. It
    // belongs to the outer, longer transaction: 0.6 seconds against the logo's 0.4.
    platform::Transaction::setCompletionBlock([layers] {
        layers.logo->removeFromSuperlayer();
        layers.backdrop->removeFromSuperlayer();
    });
    beginTimed(QBTControllerLogoAnimation::kLogoFadeOutDuration);
    layers.logo->setOpacity(0.0f);
    platform::Transaction::commit();
    layers.backdrop->setOpacity(0.0f);
    platform::Transaction::commit();
}

}  // namespace

QBTControllerLogoAnimation::Geometry QBTControllerLogoAnimation::geometry(platform::Size logoSize, const platform::Rect& bounds,
                                                                          InterfaceOrientation orientation, bool portraitMidiMode)
{
    Geometry geometry;
    platform::Size size = logoSize;
    if (portraitMidiMode) {
        if (orientation == InterfaceOrientation::landscapeLeft) geometry.transform = platform::AffineTransform::rotation(-std::numbers::pi / 2);
        if (orientation == InterfaceOrientation::landscapeRight) geometry.transform = platform::AffineTransform::rotation(std::numbers::pi / 2);
        // For example, a 200 by 100 logo becomes 100 by 200. In bounds of 320 by 480 it then
        // starts at 50 by 100 and ends at x 110, y 140.
        size = {size.height, size.width};
    }
    geometry.startBounds = {0.0, 0.0, size.width / 2, size.height / 2};
    // The position is the logo's centre, so it starts half outside the edge.
    switch (orientation) {
    case InterfaceOrientation::portrait: geometry.startPosition = {bounds.midX(), bounds.maxY()}; break;
    case InterfaceOrientation::portraitUpsideDown: geometry.startPosition = {bounds.midX(), bounds.y}; break;
    case InterfaceOrientation::landscapeRight: geometry.startPosition = {bounds.maxX(), bounds.midY()}; break;
    case InterfaceOrientation::landscapeLeft: geometry.startPosition = {bounds.x, bounds.midY()}; break;
    default: geometry.startPosition = {size.width / 4, size.height / 4}; break;   // where the half-size frame at 0, 0 has it
    }
    geometry.endFrame = {bounds.midX() - size.width / 2, bounds.midY() - size.height / 2, size.width, size.height};
    return geometry;
}

QBTControllerLogoAnimation::Layers QBTControllerLogoAnimation::run(const platform::Ref<platform::Image>& image, platform::Layer& host,
                                                                   InterfaceOrientation orientation, bool portraitMidiMode)
{
    platform::Size size = image->size();
    if (QBDeviceInfo::iPhone()) size = {size.width / 2, size.height / 2};
    const platform::Rect bounds = host.bounds();
    const Geometry geometry = QBTControllerLogoAnimation::geometry(size, bounds, orientation, portraitMidiMode);

    const Layers layers{platform::make<platform::Layer>(), platform::make<platform::Layer>()};
    layers.logo->setContents(image);
    // Never stretched: in the docked layout its box has its width and height swapped.
    layers.logo->setContentsGravity(platform::ContentMode::scaleAspectFit);
    layers.logo->setTransform(geometry.transform);
    layers.logo->setFrame(geometry.startBounds);
    // Comes after the frame, whose origin of 0, 0 it replaces.
    layers.logo->setPosition(geometry.startPosition);
    layers.logo->setOpacity(0.0f);
    layers.backdrop->setBackgroundColor(platform::Color::white(0.0, 0.7));
    layers.backdrop->setFrame(bounds);
    layers.backdrop->setOpacity(0.0f);
    host.addSublayer(layers.backdrop);
    // Added second so that the logo lies above the backdrop.
    host.addSublayer(layers.logo);
    // Commits the starting values first, so the changes below animate from them instead of merging
    // with the setup.
    platform::Transaction::flush();

    beginTimed(kZoomInDuration);
    platform::Transaction::setCompletionBlock([layers] {
        platform::DispatchQueue::main().after(platform::secondsToDuration(kHoldDuration), [layers] { fadeOut(layers); });
    });
    // The nested transaction gives the backdrop its shorter time; after its commit the logo's
    // changes fall under the outer one again.
    beginTimed(kBackdropInDuration);
    layers.backdrop->setOpacity(1.0f);
    platform::Transaction::commit();
    layers.logo->setFrame(geometry.endFrame);
    layers.logo->setOpacity(1.0f);
    platform::Transaction::commit();
    return layers;
}
