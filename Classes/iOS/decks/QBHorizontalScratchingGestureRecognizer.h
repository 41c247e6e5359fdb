#pragma once
#include "Classes/iOS/decks/QBScratchingGestureRecognizer.h"

/// Scratches by left and right movement only: a strip laid across the screen.
class QBHorizontalScratchingGestureRecognizer final : public QBScratchingGestureRecognizer {
    QB_OBJECT(QBHorizontalScratchingGestureRecognizer)
public:
    template <class T>
    explicit QBHorizontalScratchingGestureRecognizer(T* delegate) : QBScratchingGestureRecognizer(directionAtReset{horizontal})
    {
        setScratchingDelegate(delegate);
    }
    void determineScratchingDirection(platform::Point, platform::Point) override {}
};
