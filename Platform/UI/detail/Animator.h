#pragma once
// Inside the platform layer only.
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/AnimationCurve.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Layer;
class Timer;
}

namespace platform::detail {

struct AnimationGroup;

/// The animation block being run: its timing and the group its animations join.
struct AnimationBlock {
    double duration = 0.0;
    double delay = 0.0;
    std::shared_ptr<AnimationGroup> group;
    AnimationCurve curve = AnimationCurve::easeInEaseOut;
};

/// An open transaction: whether it switches implicit animations off, the timing it gives the
/// changes made in it (the enclosing one's where it sets none), and the group its animations
/// join, made once a completion waits for them.
struct TransactionState {
    bool disablesActions = false;
    std::optional<double> duration;
    std::optional<AnimationCurve> curve;
    std::shared_ptr<AnimationGroup> group;
};

/// Drives the layers' animations on the main loop's clock: while any runs, a timer at the
/// display rate tells their windows to draw, and ended animations are dropped. Also holds the
/// animation blocks in progress and whether implicit animations are off for the moment.
/// Main thread.
class Animator {
public:
    static Animator& shared();

    MonotonicTime now() const;
    /// Starts ticking for `layer`, which has just gained an animation.
    void track(Layer& layer);

    const AnimationBlock* currentBlock() const { return _blocks.empty() ? nullptr : &_blocks.back(); }
    void pushBlock(AnimationBlock block) { _blocks.push_back(std::move(block)); }
    void popBlock() { _blocks.pop_back(); }

    bool actionsDisabled() const { return !_transactions.empty() && _transactions.back().disablesActions; }
    void beginTransaction();
    void commitTransaction();
    void setTransactionDisablesActions(bool disabled);
    /// The seconds and curve of an implicit animation now: the innermost transaction's that set
    /// them, a quarter second slow at both ends otherwise.
    double transactionDuration() const;
    AnimationCurve transactionCurve() const;
    void setTransactionDuration(double seconds);
    void setTransactionCurve(AnimationCurve curve);
    /// Runs `completion` once the open transaction's animations, and its nested ones', ended.
    void setTransactionCompletion(std::function<void()> completion);
    /// The group an implicit animation started now joins; null outside a transaction.
    std::shared_ptr<AnimationGroup> transactionGroup() const;

private:
    void tick();
    /// The innermost open transaction; one that lasts until the main loop's next turn when none is.
    TransactionState& openTransaction();

    std::vector<Weak<Layer>> _layers;
    std::shared_ptr<Timer> _timer;
    std::vector<AnimationBlock> _blocks;
    std::vector<TransactionState> _transactions;
};

}  // namespace platform::detail
