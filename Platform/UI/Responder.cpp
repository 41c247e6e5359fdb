/*
 * Passes input along a chain of objects: each default handler asks nextResponder() and repeats the
 * call there, so an event climbs until an override keeps it or the chain ends. First-responder
 * status is not stored here. The window holds it, and the methods below ask for it or change it
 * through responderWindow().
 */
#include "Platform/UI/Responder.h"

#include "Platform/UI/KeyEvent.h"
#include "Platform/UI/Window.h"

namespace platform {

const ClassInfo& Responder::staticClassInfo()
{
    static const auto info = ClassInfo::describe<Responder>("Responder", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(Responder);

Ref<Window> Responder::responderWindow() const
{
    // Without a window, becomeFirstResponder() and isFirstResponder() answer false, so a subclass
    // that is to take the status must override this.
    return nullptr;
}

bool Responder::becomeFirstResponder()
{
    if (!canBecomeFirstResponder()) return false;
    const Ref<Window> window = responderWindow();
    return window && window->makeFirstResponder(this);
}

bool Responder::resignFirstResponder()
{
    if (!canResignFirstResponder()) return false;
    // The window is told only while this object holds the status; otherwise resigning would take
    // it away from another responder.
    if (const Ref<Window> window = responderWindow(); window && window->firstResponder().get() == this)
        window->makeFirstResponder(nullptr);
    return true;
}

bool Responder::isFirstResponder() const
{
    const Ref<Window> window = responderWindow();
    return window && window->firstResponder().get() == this;
}

void Responder::touchesBegan(const TouchSet& touches, Event& event)
{
    if (const Ref<Responder> next = nextResponder()) next->touchesBegan(touches, event);
}

void Responder::touchesMoved(const TouchSet& touches, Event& event)
{
    if (const Ref<Responder> next = nextResponder()) next->touchesMoved(touches, event);
}

void Responder::touchesEnded(const TouchSet& touches, Event& event)
{
    if (const Ref<Responder> next = nextResponder()) next->touchesEnded(touches, event);
}

void Responder::touchesCancelled(const TouchSet& touches, Event& event)
{
    if (const Ref<Responder> next = nextResponder()) next->touchesCancelled(touches, event);
}

bool Responder::keyPressed(const KeyEvent& key)
{
    const Ref<Responder> next = nextResponder();
    return next && next->keyPressed(key);
}

bool Responder::canPerformAction(std::string_view, Object*) const
{
    return false;
}

void Responder::performAction(std::string_view, Object*) {}

Ref<Responder> Responder::targetForAction(std::string_view action, Object* sender) const
{
    // The walk starts with this object itself. The const_cast is needed because the chain hands
    // out non-const references.
    for (Ref<Responder> node = retained(const_cast<Responder*>(this)); node; node = node->nextResponder())
        if (node->canPerformAction(action, sender)) return node;
    return nullptr;
}

}  // namespace platform
