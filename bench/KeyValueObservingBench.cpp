// Costs of the observation machinery on the paths every model change takes.
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace platform;

namespace {

// A node with one number and one owning link to another node, so the same type serves the setter
// timing and, when linked, the key path timing.
class BenchNode : public Object {
    QB_OBJECT(BenchNode)
public:
    // The benchmarks below spell these names out as strings, in "level" and "child.child.level",
    // so a rename here must be made there too.
    static inline const Key kLevel{"level"};
    static inline const Key kChild{"child"};

    double level() const { return _level; }
    void setLevel(double level)
    {
        // Constructed before the write and destroyed when the setter returns, so the notice's
        // lifetime spans the change.
        const ChangeNotice notice(*this, kLevel);
        _level = level;
    }
    Ref<BenchNode> child() const { return _child; }
    void setChild(Ref<BenchNode> child)
    {
        const ChangeNotice notice(*this, kChild);
        _child = std::move(child);
    }

private:
    double _level = 0.0;
    Ref<BenchNode> _child;
};

const ClassInfo& BenchNode::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::describe<BenchNode>("BenchNode", Object::staticClassInfo())
                                      .property(kLevel, &BenchNode::level, &BenchNode::setLevel)
                                      .property(kChild, &BenchNode::child, &BenchNode::setChild);
    return info;
}

void SetterWithObservers(benchmark::State& state)
{
    auto node = make<BenchNode>();
    std::vector<Observation> observations;
    double sink = 0.0;
    // With an argument of 0 nothing is registered, which gives the bare setter's cost to compare
    // with 1 and 10 observers.
    for (int i = 0; i < state.range(0); ++i)
        observations.push_back(node->observe("level", Observe::newValue, [&](const Change& c) { sink += c.newValue.toDouble(); }));
    double value = 0.0;
    for (auto _ : state) {
        // Sets 1.0, 2.0, 3.0 and so on, so successive calls pass different levels.
        node->setLevel(value += 1.0);
        benchmark::DoNotOptimize(sink);
    }
}
BENCHMARK(SetterWithObservers)->Arg(0)->Arg(1)->Arg(10);

void KeyPathReadThreeSteps(benchmark::State& state)
{
    auto root = make<BenchNode>();
    auto middle = make<BenchNode>();
    auto leaf = make<BenchNode>();
    leaf->setLevel(0.5);
    middle->setChild(leaf);
    root->setChild(middle);
    // Built outside the timed loop; from root it goes through middle to leaf and reads 0.5.
    const KeyPath path("child.child.level");
    for (auto _ : state) benchmark::DoNotOptimize(root->valueForKeyPath(path));
}
BENCHMARK(KeyPathReadThreeSteps);

}  // namespace
