#pragma once
#include "Platform/UI/Window.h"

#include <vector>

class DJTSlider;

namespace qbtest {

/// A window of 1280 × 800 points holding 200 views as a DJ screen has them: image views,
/// nine-slice backgrounds, buttons (20 of them with shadows), 40 styled labels, 20 sliders
/// (half of them upright) and 10 gradients, all drawn once. For the redraw benchmark and the
/// partial-redraw test. Main thread; needs the GUI application (fonts).
struct DJScreenScene {
    static constexpr int kViewCount = 200;

    explicit DJScreenScene(double scale);

    platform::Ref<platform::Window> window;
    /// The sliders lying flat, then the upright ones.
    std::vector<platform::Ref<DJTSlider>> sliders;
    int viewCount = 0;
};

}  // namespace qbtest
