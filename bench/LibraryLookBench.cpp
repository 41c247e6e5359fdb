// The library's look: building a light or dark theme (every style set of the four sources,
// each details set with its own tinted marks) at scale 1 and 2, which the library does on
// each change of theme; and a full redraw of a screen of 40 rows' details views (title and
// subtitle, 320 × 44 points each) in the light theme at scale 1 and 2; and laying out and
// drawing a screen of 40 song rows (title, artist, tempo, key, duration and a 58-point
// artwork already at hand, as a cached one is) at 320 and 768 points wide.
//
// Run pinned to one core (taskset -c N) with QT_QPA_PLATFORM=offscreen.
#include "Pellucor/look/VQMediaDetailsView.h"
#include "Pellucor/look/VQMediaItemCell.h"
#include "Pellucor/look/VQPellucorIOS7DarkTheme.h"
#include "Pellucor/look/VQPellucorIOS7LightTheme.h"
#include "Pellucor/look/VQPellucorThemeManager.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/UI/GuiApplication.h"
#include "Platform/UI/Window.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

platform::GuiApplication& lookApplication()
{
    static platform::GuiApplication instance;
    return instance;
}

void useLookScale(double scale)
{
    platform::DeviceProfile profile = platform::DeviceProfile::current();
    profile.screenScale = scale;
    platform::DeviceProfile::setCurrent(profile);
}

void buildTheme(benchmark::State& state)
{
    lookApplication();
    useLookScale(static_cast<double>(state.range(1)));
    for (auto _ : state) {
        const platform::Ref<VQTTheme> theme = state.range(0) ? platform::Ref<VQTTheme>(platform::make<VQPellucorIOS7DarkTheme>())
                                                             : platform::Ref<VQTTheme>(platform::make<VQPellucorIOS7LightTheme>());
        benchmark::DoNotOptimize(theme->styles().size());
    }
}
BENCHMARK(buildTheme)->ArgsProduct({{0, 1}, {1, 2}})->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void drawFortyDetailsRows(benchmark::State& state)
{
    lookApplication();
    useLookScale(1.0);
    VQPellucorThemeManager::sharedManager().setTheme(platform::make<VQPellucorIOS7LightTheme>());
    constexpr int kRows = 40;
    constexpr double kRowHeight = 44;
    auto window = platform::make<platform::Window>(platform::Rect{0, 0, 320, kRows * kRowHeight});
    window->setScale(static_cast<double>(state.range(0)));
    for (int row = 0; row < kRows; ++row) {
        auto details = platform::make<VQMediaDetailsView>(platform::Rect{0, row * kRowHeight, 320, kRowHeight});
        details->setThemeStyleName(platform::Value("itunesTableCellDetailsViewStyles"));
        details->setEnabled(true);
        details->setTitle("Track " + std::to_string(row + 1) + " (Extended Club Mix)");
        details->setSubtitle(std::string("Artist of the Night"));
        window->addSubview(details);
    }
    for (auto _ : state) {
        window->setNeedsFullRedraw();
        benchmark::DoNotOptimize(window->drawFrame());
    }
    VQPellucorThemeManager::sharedManager().setTheme(nullptr);
}
BENCHMARK(drawFortyDetailsRows)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

/// Forty song rows laid out and drawn: `redrawContent` makes each row draw its texts again, as
/// a row does whose content changed; without it the rows are only laid out again and the
/// window put together, as in a scroll that moves rows already drawn.
void layoutFortySongRows(benchmark::State& state, bool redrawContent)
{
    lookApplication();
    useLookScale(1.0);
    VQPellucorThemeManager::sharedManager().setTheme(platform::make<VQPellucorIOS7LightTheme>());
    constexpr int kRows = 40;
    const double width = static_cast<double>(state.range(0));
    auto window = platform::make<platform::Window>(platform::Rect{0, 0, width, kRows * VQMediaItemCell::kRowHeight});
    const platform::Ref<platform::Image> artwork = platform::Image::filled(58, 58, 0xFF3366CCu);
    std::vector<platform::Ref<VQMediaItemCell>> rows;
    for (int row = 0; row < kRows; ++row) {
        auto cell = platform::make<VQMediaItemCell>();
        cell->setFrame({0, row * VQMediaItemCell::kRowHeight, width, VQMediaItemCell::kRowHeight});
        cell->setThemeStylePrefix("itunes");
        const auto details = cell->detailsView();
        details->setEnabled(true);
        details->setDisplayArtworkImage(true);
        details->setArtworkImage(artwork);
        details->setTitle("Track " + std::to_string(row + 1) + " (Extended Club Mix)");
        details->setArtist(std::string("Artist of the Night"));
        details->setBpm(std::string("128 BPM"));
        details->setAlwaysDisplayKey(true);
        details->setKey(std::string("8A"));
        details->setDuration(std::string("06:42"));
        window->addSubview(cell);
        rows.push_back(cell);
    }
    for (auto _ : state) {
        for (const auto& row : rows) {
            row->setNeedsLayout();
            if (redrawContent) row->detailsView()->setNeedsDisplay();
        }
        window->setNeedsFullRedraw();
        benchmark::DoNotOptimize(window->drawFrame());
    }
    VQPellucorThemeManager::sharedManager().setTheme(nullptr);
}

void layoutAndDrawFortySongRows(benchmark::State& state)
{
    layoutFortySongRows(state, false);
}
BENCHMARK(layoutAndDrawFortySongRows)->Arg(320)->Arg(768)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void layoutAndRedrawFortySongRows(benchmark::State& state)
{
    layoutFortySongRows(state, true);
}
BENCHMARK(layoutAndRedrawFortySongRows)->Arg(320)->Arg(768)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
