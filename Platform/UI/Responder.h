#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UI/Touch.h"

#include <string_view>

namespace platform {

class Window;
struct KeyEvent;

/// An object in the chain that input travels along: touches go to the view they landed on
/// and, unhandled, on to its next responder; key presses and edit-menu actions start at the
/// window's first responder. Main thread.
class PLATFORM_API Responder : public Object {
    QB_OBJECT(Responder)
public:
    /// Where unhandled input goes next: a view's view controller or superview.
    virtual Ref<Responder> nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    /// Becomes its window's first responder when it may; false when it may not or has no window.
    virtual bool becomeFirstResponder();
    virtual bool canResignFirstResponder() const { return true; }
    /// Gives up first-responder status; false when it refuses.
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;

    /// Each passes the touches on to the next responder unless overridden.
    virtual void touchesBegan(const TouchSet& touches, Event& event);
    virtual void touchesMoved(const TouchSet& touches, Event& event);
    virtual void touchesEnded(const TouchSet& touches, Event& event);
    virtual void touchesCancelled(const TouchSet& touches, Event& event);
    /// A key press or release; true when handled. Passes it on unless overridden.
    virtual bool keyPressed(const KeyEvent& key);
    /// Whether it takes typed text (a text field being edited): the window's keyboard
    /// shortcuts stand back while such a responder is first.
    virtual bool acceptsTextInput() const { return false; }

    /// Whether this responder carries out `action` ("copy:", "load:") for `sender` now.
    virtual bool canPerformAction(std::string_view action, Object* sender) const;
    /// Carries out `action`; called only after `canPerformAction` said yes.
    virtual void performAction(std::string_view action, Object* sender);
    /// The first responder from here along the chain that can perform `action`, or null.
    Ref<Responder> targetForAction(std::string_view action, Object* sender) const;

protected:
    /// The window whose first responder this may become.
    virtual Ref<Window> responderWindow() const;
};

}  // namespace platform
