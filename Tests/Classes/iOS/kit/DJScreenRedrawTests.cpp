/*
 * Checks on a whole screen scene that drawing costs follow the changes. A frame without changes
 * must count as idle and draw no layers, and a slider that moves must dirty an area inside its own
 * rectangle, after which the next frame is idle again.
 */
#include "Support/DJScreenScene.h"
#include "Support/GuiApplicationSuite.h"

#include "Classes/iOS/kit/DJTSlider.h"

#include <gtest/gtest.h>

namespace {

class DJScreenRedrawTest : public qbtest::GuiApplicationSuite {};

TEST_F(DJScreenRedrawTest, AnIdleFrameDrawsNothingAndAMovedSliderOnlyItsOwnRectangle)
{
    qbtest::DJScreenScene scene(1.0);
    ASSERT_EQ(scene.viewCount, qbtest::DJScreenScene::kViewCount);
    platform::Window& window = *scene.window;

    const platform::RenderStatistics before = window.statistics();
    EXPECT_TRUE(window.drawFrame().empty());
    EXPECT_EQ(window.statistics().idleFrames, before.idleFrames + 1);
    EXPECT_EQ(window.statistics().layersDrawn, before.layersDrawn);

    for (const auto& slider : {scene.sliders.front(), scene.sliders.back()}) {   // one flat, one upright
        SCOPED_TRACE(slider->frame().height > slider->frame().width ? "upright" : "flat");
        slider->setValue(slider->value() + 0.25f);
        EXPECT_FALSE(window.drawFrame().empty());
        // Whole pixels: the window redraws the pixels the slider touches.
        const platform::Rect own = slider->convertRectToView(slider->bounds(), nullptr).integral();
        // Containment is tested by intersecting: the result equals the dirty area only if none of
        // it sticks out of the slider. An empty area would pass that too, hence the separate check
        // that something was redrawn.
        const platform::Rect dirty = window.statistics().lastDirtyBounds;
        EXPECT_FALSE(dirty.isEmpty());
        EXPECT_EQ(dirty.intersection(own), dirty) << "drew outside the slider";
        EXPECT_TRUE(window.drawFrame().empty());
    }
}

}  // namespace
