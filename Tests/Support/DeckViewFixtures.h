#pragma once
#include "Classes/iOS/decks/EAGLView.h"
#include "Classes/iOS/decks/QBWaveformProtocol.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/model/DJModel.h"
#include "Support/SyntheticWaveform.h"

#include "Platform/Foundation/Ref.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Rect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qbtest {

/// A control model that keeps the values set on it (over the shared model), instead of acting.
class RecordingControls : public QBMidiModel {
public:
    RecordingControls() : QBMidiModel(DJModel::sharedDJModel()) {}
    void setControlValue(double value, const std::string& keyPath) override { values.emplace_back(keyPath, value); }
    std::vector<std::pair<std::string, double>> values;
};


/// What the view last presented (its layer's contents), or null.
platform::Ref<platform::Image> presentedImage(const AppleEAGLView& view);
/// The presented pixel at framebuffer pixel (x, y), origin at the lower left as GL counts, as
/// 0xAARRGGBB; 0 outside.
std::uint32_t glPixel(const AppleEAGLView& view, int x, int y);
/// The part of `image` in `pixelRect` (origin at the top left), as a new image.
platform::Ref<platform::Image> cropped(const platform::Image& image, const platform::Rect& pixelRect);
/// Whether two images of equal size agree within `tolerance` per channel; names the first
/// pixel that does not.
::testing::AssertionResult imagesNear(const platform::Image& actual, const platform::Image& expected, int tolerance = 2);

/// Writes `image` as a PNG named `name` into the folder $QUIB_SCREENSHOT_DIR names, when it
/// names one, for a person to look at; nothing otherwise.
void keepForInspection(const platform::Image& image, const std::string& name);

/// A GL view that draws one waveform renderer as the waveform view does (perspective, its
/// world bounds, its eye, the high-resolution flag of its scale), over a renderer the test
/// gives rather than one of the shared model's decks.
class RendererView : public EAGLView {
public:
    using EAGLView::EAGLView;
    bool usePerspectiveProjection() const override { return true; }
    void updateVariarbles() override { setNeedsRedraw(true); }
    void drawViewForTime(double time) override;
    /// One display frame: the display link's step, the drawing, the flush.
    void frame();

    platform::Ref<QBWaveformProtocol> renderer;
    /// Where the renderer draws, in framebuffer pixels; empty: the whole view.
    platform::Rect drawingRect;
};

}  // namespace qbtest
