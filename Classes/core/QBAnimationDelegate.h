#pragma once

class QBAnimation;

/// What an animation tells the object that drives it (a deck's ramp, a transition); every
/// operation is optional and its default keeps the animation's plain behaviour. Adopted by
/// counted objects, which the animation holds weakly. Main thread.
class QBAnimationDelegate {
public:
    virtual ~QBAnimationDelegate();

    /// Whether the animation may start; the default lets it.
    virtual bool animationShouldStart(QBAnimation& animation) { return true; }
    /// The animation was stopped before its end.
    virtual void animationDidStop(QBAnimation& animation) {}
    /// The animation reached its end.
    virtual void animationDidEnd(QBAnimation& animation) {}
    /// The value used for a progress; the default uses the progress itself.
    virtual float animationValueForProgress(QBAnimation& animation, float progress) { return progress; }
};
