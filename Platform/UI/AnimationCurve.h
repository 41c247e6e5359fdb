#pragma once
#include "Platform/Foundation/Export.h"

#include <functional>

namespace platform {

/// How an animated change spreads over its time: slow at both ends (the default of
/// `View::animate`), slow only at its start, slow only at its end, or even throughout.
enum class AnimationCurve { easeInEaseOut, easeIn, easeOut, linear };

/// How far a change along `curve` has come when `fraction` (0 to 1) of its time has passed.
PLATFORM_API double easedFraction(AnimationCurve curve, double fraction);

/// `View::animate` along `curve`: the views' geometry, alpha and background colour changes
/// that `changes` makes animate over `duration` seconds, after `delay`; `completion` runs on a
/// later turn once they ended, told whether they ran to the end.
PLATFORM_API void animateWithCurve(AnimationCurve curve, double duration, const std::function<void()>& changes,
                                   std::function<void(bool finished)> completion = {}, double delay = 0.0);

}  // namespace platform
