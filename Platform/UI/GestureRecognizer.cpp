/*
 * Links views to their recognisers through one process-wide map, and drives a recogniser's state
 * from the touches handed to it. receiveTouches updates the finger list and calls the subclass's
 * touches method; that method moves the state through setState, which consults the delegate and
 * then calls the targets. The map holds recognisers strongly while a recogniser holds its view
 * weakly, so addToView and removeFromView must change both sides together.
 */
#include "Platform/UI/GestureRecognizer.h"

#include "Platform/UI/View.h"

#include <algorithm>
#include <map>

namespace platform {

const ClassInfo& GestureRecognizer::staticClassInfo()
{
    static const auto info = ClassInfo::describe<GestureRecognizer>("GestureRecognizer", Object::staticClassInfo());
    return info;
}

namespace {

/// The recognisers of each view. A view keeps its recognisers alive; an entry whose view went
/// is dropped at the next look-up.
struct ViewRecognizers {
    Weak<View> view;
    std::vector<Ref<GestureRecognizer>> recognizers;
};

std::map<const View*, ViewRecognizers>& registry()
{
    static std::map<const View*, ViewRecognizers> views;
    return views;
}

void dropGoneViews()
{
    auto& views = registry();
    for (auto it = views.begin(); it != views.end();) it = it->second.view.expired() ? views.erase(it) : std::next(it);
}

}  // namespace

GestureRecognizer::~GestureRecognizer() = default;

Ref<View> GestureRecognizer::view() const
{
    return _view.lock();
}

void GestureRecognizer::addToView(const Ref<GestureRecognizer>& recognizer, View& view)
{
    if (!recognizer) return;
    // Leaving the earlier view first keeps a recogniser in one list at a time; adding it again to
    // the same view moves it to the end.
    recognizer->removeFromView();
    // Must come before the look-up: a new view at a gone view's address would otherwise inherit
    // the old entry's recognisers.
    dropGoneViews();
    ViewRecognizers& entry = registry()[&view];
    entry.view = Weak<View>(&view);
    entry.recognizers.push_back(recognizer);
    recognizer->_view = Weak<View>(&view);
}

void GestureRecognizer::removeFromView()
{
    const Ref<View> view = _view.lock();
    _view = nullptr;
    if (!view) return;
    // The list may hold the last strong reference to this object, so one is kept until the method
    // returns.
    const Ref<GestureRecognizer> keep = retained(this);
    auto& views = registry();
    const auto found = views.find(view.get());
    if (found == views.end()) return;
    auto& list = found->second.recognizers;
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    if (list.empty()) views.erase(found);
}

std::vector<Ref<GestureRecognizer>> GestureRecognizer::recognizersOfView(const View& view)
{
    auto& views = registry();
    const auto found = views.find(&view);
    if (found == views.end()) return {};
    if (found->second.view.lock().get() != &view) {
        // A view that went, and a new one at its address.
        views.erase(found);
        return {};
    }
    // Returns a copy, so a caller can add or remove recognisers while walking the result.
    return found->second.recognizers;
}

void GestureRecognizer::addTarget(Object& target, Action action)
{
    _targets.push_back({Weak<Object>(&target), std::move(action)});
}

void GestureRecognizer::setEnabled(bool enabled)
{
    if (enabled == _enabled) return;
    // Stored before the cancel, so targets called by setState already see the recogniser as
    // disabled.
    _enabled = enabled;
    if (!enabled && (_state == GestureRecognizerState::began || _state == GestureRecognizerState::changed))
        setState(GestureRecognizerState::cancelled);
}

Point GestureRecognizer::locationInView(const View* view) const
{
    // Guards the division below. Fingers at (10, 20) and (30, 40) give (20, 30).
    if (_touches.empty()) return {};
    Point sum;
    for (const auto& touch : _touches) {
        const Point point = touch->locationInView(view);
        sum.x += point.x;
        sum.y += point.y;
    }
    return {sum.x / double(_touches.size()), sum.y / double(_touches.size())};
}

bool GestureRecognizer::claimsTouches() const noexcept
{
    return _cancelsTouchesInView && (_state == GestureRecognizerState::began || _state == GestureRecognizerState::changed ||
                                     _state == GestureRecognizerState::ended);
}

bool GestureRecognizer::isReading() const noexcept
{
    // After ended, cancelled or failed, further touches are not passed to the subclass until the
    // last finger lifts and the state is reset.
    return _enabled && (_state == GestureRecognizerState::possible || _state == GestureRecognizerState::began ||
                        _state == GestureRecognizerState::changed);
}

bool GestureRecognizer::receiveTouches(TouchPhase phase, const TouchSet& touches, Event& event)
{
    // A target's action may take the recogniser off its view and drop the last other reference
    // while this method still runs.
    const Ref<GestureRecognizer> keep = retained(this);
    switch (phase) {
    case TouchPhase::began:
        for (const auto& touch : touches)
            if (std::find(_touches.begin(), _touches.end(), touch) == _touches.end()) _touches.push_back(touch);
        if (isReading()) touchesBegan(touches, event);
        break;
    case TouchPhase::moved:
    case TouchPhase::stationary:
        if (isReading()) touchesMoved(touches, event);
        break;
    case TouchPhase::ended:
    case TouchPhase::cancelled:
        // The subclass hears of the lift before the fingers leave the list, so locationInView
        // still counts them.
        if (isReading()) {
            if (phase == TouchPhase::ended) touchesEnded(touches, event);
            else touchesCancelled(touches, event);
        }
        for (const auto& touch : touches) _touches.erase(std::remove(_touches.begin(), _touches.end(), touch), _touches.end());
        break;
    }
    // Read before the reset below: a gesture that ends on the last lift still returns true,
    // although its state is possible again by then.
    const bool claims = claimsTouches();
    if (!_touches.empty()) return claims;
    // The last finger lifted: a gesture its subclass left under way is broken off.
    if (_state == GestureRecognizerState::began || _state == GestureRecognizerState::changed) setState(GestureRecognizerState::cancelled);
    if (_state != GestureRecognizerState::possible) {
        _state = GestureRecognizerState::possible;
        reset();
    }
    return claims;
}

void GestureRecognizer::touchesBegan(const TouchSet&, Event&) {}
void GestureRecognizer::touchesMoved(const TouchSet&, Event&) {}
void GestureRecognizer::touchesEnded(const TouchSet&, Event&) {}
void GestureRecognizer::touchesCancelled(const TouchSet&, Event&) {}

void GestureRecognizer::setState(GestureRecognizerState state)
{
    // Going straight from possible to ended, as a discrete gesture does, also asks the delegate;
    // going from began to ended does not ask again.
    const bool starting = _state == GestureRecognizerState::possible &&
                          (state == GestureRecognizerState::began || state == GestureRecognizerState::ended);
    if (starting)
        if (const auto delegate = _delegate.lock(); delegate && !delegate->gestureRecognizerShouldBegin(*this))
            state = GestureRecognizerState::failed;
    _state = state;
    if (state == GestureRecognizerState::failed || state == GestureRecognizerState::possible) return;
    const Ref<GestureRecognizer> keep = retained(this);
    // Walks a copy, since an action may add targets and so reallocate the original list.
    const std::vector<Target> targets = _targets;
    for (const auto& target : targets)
        if (const Ref<Object> object = target.object.lock()) target.action(*object, *this);
}

}  // namespace platform
