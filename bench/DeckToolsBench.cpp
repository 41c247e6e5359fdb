// Opening a deck's tools: from the click to the first frame drawn with them, in a 1280 × 800
// point window at scale 1, as the main thread does it: the tools sheet made, its view built
// with the page it remembers, put on screen and the window composed; and the effects chooser
// made inside its navigation controller and drawn. The budget is 50 ms (the median, one core).
//
// Run with QT_QPA_PLATFORM=offscreen and taskset for one core.
#include "BenchGuiApplication.h"
#include "Support/ScreenProfile.h"

#include "Classes/core/QBSingletonController.h"
#include "Classes/core/QBTModelBinder.h"
#include "Classes/iOS/app/QBTWindow.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/midi/QBTMidiModelController.h"
#include "Classes/iOS/screens/DJTEffectsPanelController.h"
#include "Classes/iOS/screens/DJTToolsSheetViewController.h"
#include "Classes/model/DJModel.h"
#include "Classes/decks/Turntable.h"
#include "Classes/effects/FX.h"

#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/UI/NavigationController.h"

#include <benchmark/benchmark.h>

namespace {

using platform::make;

/// The bindings the application installs at launch: controls to the control model, and the
/// shared model binder over the shared model.
void installBinders()
{
    static const auto controls = [] {
        auto controller = make<QBTMidiModelController>(DJModel::sharedDJModel(), QBMidiModel::applicationMidiModel());
        controller->installAsViewTreeBinder();
        QBSingletonController::registerSharedInstanceForClass(
            make<QBTModelBinder>(platform::Ref<platform::Object>(&DJModel::sharedDJModel())), QBTModelBinder::staticClassInfo());
        return controller;
    }();
    (void)controls;
}

/// Puts `controller`'s view into `window` and draws the window's next frame.
void showAndDraw(QBTWindow& window, platform::ViewController& controller)
{
    window.addSubview(controller.view());
    controller.viewWillAppear(false);
    window.drawFrame();
    controller.viewDidAppear(false);
}

void openToolsSheet(benchmark::State& state)
{
    benchGuiApplication();
    installBinders();
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    const auto window = make<QBTWindow>(platform::Rect{0, 0, 1280, 800});
    window->drawFrame();
    const auto page = static_cast<std::int64_t>(state.range(0));
    for (auto _ : state) {
        const auto sheet = make<DJTToolsSheetViewController>(1, 0);
        sheet->view();
        sheet->setSelectedToolNum(page, false);
        showAndDraw(*window, *sheet);
        state.PauseTiming();
        sheet->view()->removeFromSuperview();
        state.ResumeTiming();
    }
}
BENCHMARK(openToolsSheet)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void openEffectsChooser(benchmark::State& state)
{
    benchGuiApplication();
    installBinders();
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    const auto window = make<QBTWindow>(platform::Rect{0, 0, 1280, 800});
    window->drawFrame();
    const auto deck = DJModel::sharedDJModel().turntable1();
    for (auto _ : state) {
        const auto chooser = make<platform::NavigationController>(make<DJTEffectsPanelController>(deck->fx1(), deck));
        chooser->view()->setFrame({100, 300, 240, 264});
        showAndDraw(*window, *chooser);
        state.PauseTiming();
        chooser->view()->removeFromSuperview();
        state.ResumeTiming();
    }
}
BENCHMARK(openEffectsChooser)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
