#include "Platform/UI/detail/Animator.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/detail/LayerTreeAccess.h"

#include <algorithm>
#include <chrono>

namespace platform::detail {

AnimationGroup::~AnimationGroup()
{
    if (!completion) return;
    RunLoop::main().post([completion = std::move(completion), finished = finished] { completion(finished); });
}

double LayerAnimation::progress(MonotonicTime now) const
{
    if (now <= begin) return 0.0;
    if (duration <= Duration::zero() || now >= begin + duration) return 1.0;
    const double t = std::chrono::duration<double>(now - begin) / std::chrono::duration<double>(duration);
    return easedFraction(curve, t);
}

Animator& Animator::shared()
{
    static Animator animator;
    return animator;
}

MonotonicTime Animator::now() const
{
    return RunLoop::main().now();
}

void Animator::track(Layer& layer)
{
    const bool known = std::any_of(_layers.begin(), _layers.end(),
                                   [&](const Weak<Layer>& each) { return each.lock().get() == &layer; });   // a dead layer's address may be reused
    if (!known) _layers.emplace_back(&layer);
    if (_timer && _timer->isValid()) {
        // A timer left from another clock (a test's) would never come due on this one.
        const auto due = _timer->fireDate();
        if (due && *due - now() < std::chrono::seconds(1) && now() - *due < std::chrono::seconds(1)) return;
        _timer->invalidate();
    }
    _timer = Timer::schedule(std::chrono::microseconds(16667), Repeats::yes, [this](Timer&) { tick(); }, RunLoopMode::common);
}

void Animator::tick()
{
    const MonotonicTime time = now();
    std::vector<Weak<Layer>> still;
    for (const Weak<Layer>& weak : _layers) {
        const Ref<Layer> layer = weak.lock();
        if (!layer || !layer->hasAnimations()) continue;
        LayerTreeAccess::animationDidStep(*layer);
        if (LayerTreeAccess::dropEndedAnimations(*layer, time)) still.push_back(weak);
    }
    _layers = std::move(still);
    if (_layers.empty() && _timer) {
        _timer->invalidate();
        _timer.reset();
    }
}

void Animator::beginTransaction()
{
    _transactionDisabled.push_back(actionsDisabled());
}

void Animator::commitTransaction()
{
    if (!_transactionDisabled.empty()) _transactionDisabled.pop_back();
}

void Animator::setTransactionDisablesActions(bool disabled)
{
    if (_transactionDisabled.empty()) {
        // Without an open transaction the setting holds until the main loop's next turn.
        beginTransaction();
        RunLoop::main().post([this] { commitTransaction(); });
    }
    _transactionDisabled.back() = disabled;
}

}  // namespace platform::detail
