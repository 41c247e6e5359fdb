#pragma once
#include "Classes/iOS/decks/DJTTurntableView.h"

#include "Platform/Foundation/WeakInterface.h"
#include "Platform/UI/ScrollWheelHandler.h"
#include "Platform/UI/Touch.h"

class DJScratchingInterface;

/// What a drawn record tells whoever drives its deck: a finger started, turned the record by
/// an angle (degrees, clockwise positive), stopped, and a second finger came or went.
class DJScratchingInterfaceDelegate {
public:
    virtual ~DJScratchingInterfaceDelegate() = default;
    virtual void scratchingBegan(DJScratchingInterface& sender) = 0;
    virtual void scratchingMovedByAngle(DJScratchingInterface& sender, float angle) = 0;
    virtual void scratchingEnded(DJScratchingInterface& sender) = 0;
    virtual void scratchingChangedMultitouch(DJScratchingInterface& sender, bool multitouch) = 0;
    /// The mouse wheel turned over the record by `steps` notches (positive away from the user),
    /// as a jog wheel's rim would be nudged.
    virtual void scratchingJogged(DJScratchingInterface& sender, double steps) {}
};

/// The turntable view that answers touches: a finger on the record scratches by the angle it
/// turns around the record's centre, a finger on the tone arm drags the needle, and a second
/// finger is the modifier. Scratching passes from finger to finger without a gap. Touches
/// outside the record, the needle and the buttons pass to the views behind. Main thread.
class DJScratchingInterface : public DJTTurntableView, public platform::ScrollWheelHandler {
    QB_OBJECT(DJScratchingInterface)
public:
    /// 0 while a finger scratches the record, 2 while it drags the needle or after it ended.
    enum ScratchingStatus : int { scratching = 0, notScratching = 2 };

    using DJTTurntableView::DJTTurntableView;

    void setDelegate(platform::WeakInterface<DJScratchingInterfaceDelegate> delegate) { m_delegate = std::move(delegate); }
    int scratchingStatus() const noexcept { return m_scratchingStatus; }

    void touchesBegan(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, platform::Event& event) override;
    bool pointInside(platform::Point point, const platform::Event* event) const override;
    /// The wheel over the record of a loaded deck nudges it.
    bool scrollWheel(platform::Point point, double steps) override;

    void startScratching();
    void endScratching();

private:
    platform::TouchSet touchesOnView(const platform::Event& event) const;
    void sendMultitouch(bool multitouch);

    platform::WeakInterface<DJScratchingInterfaceDelegate> m_delegate;
    platform::Ref<platform::Touch> m_scratchingTouch;
    platform::Ref<platform::Touch> m_secondTouch;
    double m_lastScratchingAngle = 0.0;
    int m_scratchingStatus = notScratching;
};
