#pragma once
#include "Classes/iOS/decks/QBScratchingGestureRecognizer.h"

/// Scratches by up and down movement only: a waveform running down the screen.
class QBVerticalScratchingGestureRecognizer final : public QBScratchingGestureRecognizer {
    QB_OBJECT(QBVerticalScratchingGestureRecognizer)
public:
    template <class T>
    explicit QBVerticalScratchingGestureRecognizer(T* delegate) : QBScratchingGestureRecognizer(directionAtReset{vertical})
    {
        setScratchingDelegate(delegate);
    }
    void determineScratchingDirection(platform::Point, platform::Point) override {}
};
