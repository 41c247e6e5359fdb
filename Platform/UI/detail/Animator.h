#pragma once
// Inside the platform layer only.
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/AnimationCurve.h"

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

    bool actionsDisabled() const { return !_transactionDisabled.empty() && _transactionDisabled.back(); }
    void beginTransaction();
    void commitTransaction();
    void setTransactionDisablesActions(bool disabled);

private:
    void tick();

    std::vector<Weak<Layer>> _layers;
    std::shared_ptr<Timer> _timer;
    std::vector<AnimationBlock> _blocks;
    std::vector<bool> _transactionDisabled;
};

}  // namespace platform::detail
