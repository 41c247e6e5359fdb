#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/Foundation/WeakInterface.h"
#include "Platform/UI/Point.h"

class DJTTurntableView;
class DJTVinylAnimator;
class QBTrack;
class Turntable;
namespace platform {
class Image;
class Layer;
class View;
}  // namespace platform

/// What the vinyl fly-in tells the object that started it. Main thread.
class DJTVinylAnimatorDelegate {
public:
    virtual ~DJTVinylAnimatorDelegate() = default;
    virtual void vinylAnimationDidStop(DJTVinylAnimator& animator) = 0;
};

/// The fly-in of a track's record onto its deck: the deck stops, its needle lifts, and the
/// record (with the track's artwork) comes up from below the screen onto the platter in half a
/// second, eased; then the delegate hears the flight ended, the platter keeps the landed record
/// until the deck loads, and the needle comes down. While the application is not active, or
/// the deck's views are missing or went away, it ends at once without flying. The delayed
/// flight and its end keep the animator alive, but not the views. Main thread.
class DJTVinylAnimator : public platform::Object {
    QB_OBJECT(DJTVinylAnimator)
public:
    /// The pause before the record flies and the flight, in seconds.
    static constexpr double kStartDelay = 0.1, kFlightDuration = 0.5;

    DJTVinylAnimator() = default;
    DJTVinylAnimator(platform::Ref<Turntable> turntable, platform::Ref<QBTrack> track,
                     platform::WeakInterface<DJTVinylAnimatorDelegate> delegate);
    ~DJTVinylAnimator() override;

    const platform::Ref<Turntable>& turntable() const noexcept { return _turntable; }
    const platform::Ref<QBTrack>& track() const noexcept { return _track; }
    void startAnimation();
    /// The flight from below `host`'s bottom edge onto `turntable`'s platter (`startAnimation`
    /// asks the application delegate for both).
    void startAnimationInto(platform::View& host, DJTTurntableView& turntable);
    /// The record for the track: the deck's record with its artwork, else the bundle's record.
    platform::Ref<platform::Image> vinylImage() const;
    /// The flying record, while it flies.
    const platform::Ref<platform::Layer>& animatedVinyl() const noexcept { return m_animatedVinyl; }

private:
    void startFlyingAnimation();
    void finish();
    platform::Ref<DJTTurntableView> turntableView() const;

    platform::Weak<DJTTurntableView> m_turntableView;
    platform::Ref<platform::Layer> m_animatedVinyl;
    platform::Point m_destinationPoint;
    platform::Ref<Turntable> _turntable;
    platform::Ref<QBTrack> _track;
    platform::WeakInterface<DJTVinylAnimatorDelegate> _delegate;
    platform::Observation m_artwork;
    bool m_finished = false;
};
