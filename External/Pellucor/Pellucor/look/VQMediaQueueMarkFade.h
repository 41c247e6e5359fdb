#pragma once
#include "Platform/UI/ImageView.h"

#include <functional>

/// The cross-fade a library cell shows when its queue mark changes: the picture of its old
/// look fades out over the picture of its new one, sliding `slide` points along x on the way
/// (the swipe's way; 0 when no finger moved it). Both pictures leave their superview when the
/// fade ends, finished or not, and `done` runs then. Main thread.
class VQMediaQueueMarkFade {
public:
    static constexpr double kDuration = 0.2;
    /// How far the old look slides with a swipe, in points.
    static constexpr double kSlide = 25.0;

    /// The slide for a mark turned on (`inQueue`) or off, by a finger (`userTouched`) or not.
    static double slideFor(bool inQueue, bool userTouched) { return userTouched ? (inQueue ? kSlide : -kSlide) : 0.0; }
    static void run(const platform::Ref<platform::ImageView>& outgoing, const platform::Ref<platform::ImageView>& incoming,
                    double slide, std::function<void()> done);
};
