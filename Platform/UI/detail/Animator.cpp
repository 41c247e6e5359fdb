#include "Platform/UI/detail/Animator.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/detail/LayerTreeAccess.h"

#include <algorithm>
#include <cmath>
#include <chrono>

namespace platform::detail {

AnimationGroup::~AnimationGroup()
{
    if (parent && !finished) parent->finished = false;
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

namespace {

constexpr auto kTickInterval = std::chrono::microseconds(16667);

}  // namespace

void Animator::track(Layer& layer)
{
    const bool known = std::any_of(_layers.begin(), _layers.end(),
                                   [&](const Weak<Layer>& each) { return each.lock().get() == &layer; });   // a dead layer's address may be reused
    if (!known) _layers.emplace_back(&layer);
    if (_timer && _timer->isValid()) {
        // A running timer is due within one interval. One due later, or long overdue, was set
        // on another clock (a test's) and would come due late or never on this one.
        const auto due = _timer->fireDate();
        if (due && *due - now() <= kTickInterval && now() - *due < std::chrono::seconds(1)) return;
        _timer->invalidate();
    }
    _timer = Timer::schedule(kTickInterval, Repeats::yes, [this](Timer&) { tick(); }, RunLoopMode::common);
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
    TransactionState state;
    state.disablesActions = actionsDisabled();
    // A group only where a completion waits: nested in one that has a group, the enclosing
    // completion waits for this transaction's animations too.
    if (!_transactions.empty() && _transactions.back().group) {
        state.group = std::make_shared<AnimationGroup>();
        state.group->parent = _transactions.back().group;
    }
    _transactions.push_back(std::move(state));
}

void Animator::commitTransaction()
{
    // The group ends once the last animation started in it ends: at once when it started none.
    if (!_transactions.empty()) _transactions.pop_back();
}

TransactionState& Animator::openTransaction()
{
    if (_transactions.empty()) {
        // Without an open transaction a setting holds until the main loop's next turn.
        beginTransaction();
        RunLoop::main().post([this] { commitTransaction(); });
    }
    return _transactions.back();
}

void Animator::setTransactionDisablesActions(bool disabled)
{
    openTransaction().disablesActions = disabled;
}

double Animator::transactionDuration() const
{
    for (auto each = _transactions.rbegin(); each != _transactions.rend(); ++each)
        if (each->duration) return *each->duration;
    return Layer::kImplicitAnimationDuration;
}

AnimationCurve Animator::transactionCurve() const
{
    for (auto each = _transactions.rbegin(); each != _transactions.rend(); ++each)
        if (each->curve) return *each->curve;
    return AnimationCurve::easeInEaseOut;
}

void Animator::setTransactionDuration(double seconds)
{
    openTransaction().duration = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
}

void Animator::setTransactionCurve(AnimationCurve curve)
{
    openTransaction().curve = curve;
}

void Animator::setTransactionCompletion(std::function<void()> completion)
{
    TransactionState& open = openTransaction();
    if (!open.group) {
        if (!completion) return;
        open.group = std::make_shared<AnimationGroup>();
    }
    if (!completion) {
        open.group->completion = nullptr;
        return;
    }
    open.group->completion = [completion = std::move(completion)](bool) { completion(); };
}

std::shared_ptr<AnimationGroup> Animator::transactionGroup() const
{
    return _transactions.empty() ? nullptr : _transactions.back().group;
}

}  // namespace platform::detail
