// A model value change that reaches ten bound handlers, through the change dispatcher (as the
// audio side is bound) and through the model binder (as controls are bound).
#include "Classes/core/DJModelChangeDispatcher.h"
#include "Classes/core/QBTModelBinder.h"
#include "Classes/model/DJModel.h"
#include "Platform/UI/View.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The dispatcher and binder benchmarks share this count, so their times per change compare like
// for like.
constexpr int kHandlers = 10;

/// A receiver with one float property, standing for an audio handler or a control.
class BenchFader : public platform::View {
    QB_OBJECT(BenchFader)
public:
    static inline const platform::Key kValue{"value"};
    float value() const { return m_value; }
    void setValue(float value)
    {
        // Declared before the store on purpose: the notice lives until the setter returns, so its
        // constructor runs while the old value is in place and its destructor runs after the new
        // one is.
        const platform::ChangeNotice notice(*this, kValue);
        m_value = value;
    }

private:
    float m_value = 0.0f;
};

const platform::ClassInfo& BenchFader::staticClassInfo()
{
    // Built once, on the first call. The property is registered under the same "value" that the
    // benchmarks pass as a string when they bind.
    static const auto info = platform::ClassInfo::describe<BenchFader>("BenchFader", platform::View::staticClassInfo())
                                 .property(kValue, &BenchFader::value, &BenchFader::setValue);
    return info;
}

platform::Ref<DJModel> makeModel()
{
    auto model = platform::make<DJModel>();
    model->init();
    return model;
}

void BM_DispatcherChangeToTenHandlers(benchmark::State& state)
{
    auto model = makeModel();
    std::vector<platform::Ref<BenchFader>> handlers;
    std::vector<platform::Ref<DJModelChangeDispatcher>> dispatchers;
    for (int i = 0; i < kHandlers; ++i) {
        handlers.push_back(platform::make<BenchFader>());
        // Each handler gets its own dispatcher, so one model change has ten separate dispatchers
        // to go through.
        dispatchers.push_back(platform::make<DJModelChangeDispatcher>(model, *handlers.back(), 4, false));
        dispatchers.back()->bind("value", "mixer.volumeEffectChannel1.currentValue");
    }
    auto fader = model->mixer()->volumeEffectForChannel(1);
    float value = 0.0f;
    for (auto _ : state) {
        // Starting from 0, the values run 0.75, 0.25, 0.75 and so on, so each call sets a value
        // different from the last and is a real change.
        value = value < 0.5f ? 0.75f : 0.25f;
        fader->setCurrentValue(value);
    }
    // Checked after the loop so that it costs no measured time. Exact comparison works because
    // 0.25 and 0.75 have exact float forms.
    if (handlers.back()->value() != value) state.SkipWithError("a handler missed the change");
}
BENCHMARK(BM_DispatcherChangeToTenHandlers);

void BM_BinderChangeToTenControls(benchmark::State& state)
{
    auto model = makeModel();
    auto binder = platform::make<QBTModelBinder>(model);
    std::vector<platform::Ref<BenchFader>> controls;
    for (int i = 0; i < kHandlers; ++i) {
        controls.push_back(platform::make<BenchFader>());
        // Here one binder carries all ten bindings, unlike the dispatcher case.
        binder->bindObject(controls.back().get(), "value", "mixer.volumeEffectChannel1.currentValue");
    }
    auto fader = model->mixer()->volumeEffectForChannel(1);
    float value = 0.0f;
    for (auto _ : state) {
        value = value < 0.5f ? 0.75f : 0.25f;
        fader->setCurrentValue(value);
    }
    if (controls.back()->value() != value) state.SkipWithError("a control missed the change");
    // Locals are destroyed in reverse order, so the controls' references would go before the
    // binder; unbinding here happens while both still exist.
    binder->unbindObjects();
}
BENCHMARK(BM_BinderChangeToTenControls);

void BM_UnobservedChange(benchmark::State& state)
{
    auto model = makeModel();
    // Nothing in this function binds to the channel, which gives the cost of the setter alone as a
    // baseline for the other two.
    auto fader = model->mixer()->volumeEffectForChannel(2);
    float value = 0.0f;
    for (auto _ : state) {
        value = value < 0.5f ? 0.75f : 0.25f;
        fader->setCurrentValue(value);
    }
    benchmark::DoNotOptimize(fader->currentValue());
}
BENCHMARK(BM_UnobservedChange);

}  // namespace
