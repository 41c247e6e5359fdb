#include "Classes/iOS/kit/DJTBPMLabel.h"
#include "Classes/iOS/kit/DJTMixerSlider.h"
#include "Classes/iOS/kit/QBTUppercaseLabel.h"

#include "Platform/UI/InterfaceFile.h"
#include "Platform/UI/InterfaceLoader.h"
#include "Platform/UI/View.h"

#include "Support/GuiApplicationSuite.h"

#include <gtest/gtest.h>

namespace {

class KitInterfaceFileTest : public qbtest::GuiApplicationSuite {};

// The kit's controls take what an interface file gives them as they load: a BPM label's tag
// names its deck, an upper-case label shows its text in capitals, a mixer fader starts where
// the file put it and resets there, and moves only from its thumb.
TEST_F(KitInterfaceFileTest, ControlsLoadedFromAFileTakeItsValuesAsTheyWake)
{
    const auto file = platform::InterfaceFile::parse(R"({"format": 1, "view": {"class": "View", "frame": [0, 0, 200, 300],
      "subviews": [
        {"class": "DJTBPMLabel", "tag": 2, "frame": [0, 0, 80, 30]},
        {"class": "QBTUppercaseLabel", "tag": 10, "frame": [0, 40, 80, 20], "properties": {"text": "Filter"}},
        {"class": "DJTMixerSlider", "tag": 11, "frame": [0, 80, 40, 200], "properties": {"value": 0.7}}
      ]}})");
    ASSERT_TRUE(file) << file.error().description();
    const auto owner = platform::make<platform::Object>();
    auto root = platform::InterfaceLoader::instantiate(*file, *owner);
    ASSERT_TRUE(root) << root.error().description();

    auto bpm = platform::dynamicRefCast<DJTBPMLabel>((*root)->viewWithTag(2));
    ASSERT_TRUE(bpm);
    EXPECT_EQ(bpm->turntableNumber(), 2);
    auto caption = platform::dynamicRefCast<QBTUppercaseLabel>((*root)->viewWithTag(10));
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text(), "FILTER");
    auto fader = platform::dynamicRefCast<DJTMixerSlider>((*root)->viewWithTag(11));
    ASSERT_TRUE(fader);
    EXPECT_FLOAT_EQ(fader->resetValue(), 0.7f);
    EXPECT_TRUE(fader->isReset());
    EXPECT_FALSE(fader->moveAnywhere());
}

}  // namespace
