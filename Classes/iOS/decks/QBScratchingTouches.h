#pragma once
#include "Platform/UI/Touch.h"

/// The touch bookkeeping a record's scratching shares, on a view or in a recogniser: which
/// touch scratches once the one scratching lifts, and whether a lift ends the whole gesture.
struct QBScratchingTouches {
    /// Whether `touch` is one of `touches` (a null touch never is).
    static bool contains(const platform::TouchSet& touches, const platform::Ref<platform::Touch>& touch);
    /// Whether `ended` takes every touch of `onView` while one scratches.
    static bool endAll(const platform::TouchSet& onView, const platform::TouchSet& ended, const platform::Ref<platform::Touch>& scratching);
    /// The touches of `onView` that stay down after `ended`.
    static platform::TouchSet remaining(const platform::TouchSet& onView, const platform::TouchSet& ended);
    /// The touch that scratches next from a non-empty `remaining`: the first that is not the
    /// second touch `second` when two or more stay, else the first.
    static platform::Ref<platform::Touch> successor(const platform::TouchSet& remaining, const platform::Ref<platform::Touch>& second);
};
