#pragma once
#include "Platform/UI/GestureRecognizer.h"

class QBScratchingGestureRecognizer;

/// What a scratching recogniser tells whoever drives its deck: a finger started, moved by an
/// amount (half the points moved along a strip, degrees around a centre), stopped, and a
/// second finger came or went. Also the recogniser's own delegate, which may keep fingers
/// away from it.
class QBScratchingGestureRecognizerDelegate : public platform::GestureRecognizerDelegate {
public:
    virtual void scratchingBegan(QBScratchingGestureRecognizer& sender) = 0;
    virtual void scratchingMovedByAngle(QBScratchingGestureRecognizer& sender, float amount) = 0;
    virtual void scratchingEnded(QBScratchingGestureRecognizer& sender) = 0;
    virtual void scratchingChangedMultitouch(QBScratchingGestureRecognizer& sender, bool multitouch) = 0;
};

/// Turns a finger dragged over its view into scratching: up and down, left and right or round
/// a centre, whichever the finger's movement shows (re-read on every move, forgotten after each
/// gesture). The first finger scratches, a second one is reported as the modifier, and when
/// the scratching finger lifts a remaining one takes over without a gap. `target` is the
/// delegate's to keep (the deck it drives during the gesture). Main thread.
class QBScratchingGestureRecognizer : public platform::GestureRecognizer {
    QB_OBJECT(QBScratchingGestureRecognizer)
public:
    enum ScratchingDirection : int { undecided = 0, vertical = 1, horizontal = 2, rotary = 3 };
    /// Points a finger must move along one axis in one step before its direction is read.
    static constexpr double kDirectionThreshold = 2.0;

    /// `delegate` (not retained) hears the scratching and answers the recogniser's questions.
    template <class T>
    explicit QBScratchingGestureRecognizer(T* delegate) : QBScratchingGestureRecognizer(directionAtReset{undecided})
    {
        setScratchingDelegate(delegate);
    }
    template <class T>
    void setScratchingDelegate(T* delegate)
    {
        m_delegate = platform::WeakInterface<QBScratchingGestureRecognizerDelegate>(delegate);
        setDelegate(platform::WeakInterface<platform::GestureRecognizerDelegate>(delegate));
    }

    const platform::Ref<platform::Object>& target() const noexcept { return m_target; }
    void setTarget(platform::Ref<platform::Object> target) { m_target = std::move(target); }
    int scratchingStatus() const noexcept { return m_scratchingStatus; }
    int scratchingDirection() const noexcept { return m_scratchingDirection; }
    void setScratchingDirection(int direction) { m_scratchingDirection = direction; }
    /// The centre rotary scratching turns around, in window-normalised coordinates; the centre
    /// of the view once asked for while unset.
    platform::Point centerPoint();
    void setCenterPoint(platform::Point point) { m_centerPoint = point; }
    /// Every point of the view scratches.
    bool isPointOnVinyl(platform::Point) const { return true; }
    /// A point of the view in window-normalised coordinates (0 to 1 across the window).
    platform::Point normalizePoint(platform::Point point) const;
    /// Reads the direction from a step from `previous` to `point` (the base class only).
    virtual void determineScratchingDirection(platform::Point point, platform::Point previous);
    /// The finger that scratches and the extra one, while down.
    const platform::Ref<platform::Touch>& scratchingTouch() const noexcept { return m_scratchingTouch; }
    const platform::Ref<platform::Touch>& secondTouch() const noexcept { return m_secondTouch; }

protected:
    struct directionAtReset {
        int direction;
    };
    explicit QBScratchingGestureRecognizer(directionAtReset direction)
        : m_directionAtReset(direction.direction), m_scratchingDirection(direction.direction)
    {
    }

    void touchesBegan(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, platform::Event& event) override;
    void reset() override;

private:
    void startScratching();
    void endScratching();
    void sendMultitouch(bool multitouch);

    platform::WeakInterface<QBScratchingGestureRecognizerDelegate> m_delegate;
    platform::Ref<platform::Object> m_target;
    int m_directionAtReset;
    int m_scratchingDirection;
    int m_scratchingStatus = 0;
    platform::Point m_centerPoint;
    platform::Ref<platform::Touch> m_scratchingTouch;
    platform::Ref<platform::Touch> m_secondTouch;
};
