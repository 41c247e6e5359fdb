/*
 * Works out from plain touch lists which finger scratches next and when a gesture is over, keeping
 * no state between calls.
 */
#include "Classes/iOS/decks/QBScratchingTouches.h"

#include <algorithm>

bool QBScratchingTouches::contains(const platform::TouchSet& touches, const platform::Ref<platform::Touch>& touch)
{
    return touch && std::find(touches.begin(), touches.end(), touch) != touches.end();
}

bool QBScratchingTouches::endAll(const platform::TouchSet& onView, const platform::TouchSet& ended, const platform::Ref<platform::Touch>& scratching)
{
    // An empty `onView` counts as all ended, since `all_of` holds for no elements.
    return scratching && std::all_of(onView.begin(), onView.end(), [&](const auto& touch) { return contains(ended, touch); });
}

platform::TouchSet QBScratchingTouches::remaining(const platform::TouchSet& onView, const platform::TouchSet& ended)
{
    platform::TouchSet left;
    for (const auto& touch : onView)
        if (!contains(ended, touch)) left.push_back(touch);
    return left;
}

platform::Ref<platform::Touch> QBScratchingTouches::successor(const platform::TouchSet& remaining, const platform::Ref<platform::Touch>& second)
{
    // With `second` B, [B, C] gives C, while [B] alone falls through and gives B.
    if (second && remaining.size() >= 2)
        for (const auto& touch : remaining)
            if (touch != second) return touch;
    return remaining.front();
}
