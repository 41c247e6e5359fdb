/*
 * Sets properties through the wrapper and reads them back from both the wrapper and the mixer it
 * wraps. A setter answers false when the unit refuses, and a getter that fails answers a zero
 * value. The wrapper's err and the captured log therefore tell a failed read from a real zero.
 */
#include "Classes/DJAudioUnits/DJAudioUnit.h"

#include "Platform/Audio/AudioError.h"
#include "Platform/Audio/MultichannelMixer.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::StreamFormat;

// The unit is declared before the wrapper because the wrapper's initialiser takes its address; the
// reverse order of destruction also lets the unit outlive the wrapper.
class DJAudioUnitTest : public ::testing::Test {
protected:
    platform::MultichannelMixer unit;
    platform::Ref<DJAudioUnit> wrapper = DJAudioUnit::audioUnitWithAudioUnit(&unit);
};

TEST_F(DJAudioUnitTest, NoUnitGivesNoWrapper)
{
    EXPECT_FALSE(DJAudioUnit::audioUnitWithAudioUnit(nullptr));
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->audioUnit(), &unit);
}

struct QualityCase {
    std::string text;
    std::uint32_t quality;
};

// The base fixture is already a gtest Test, so the parameter comes in through WithParamInterface
// instead of TestWithParam.
class DJAudioUnitQualityTest : public DJAudioUnitTest, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(DJAudioUnitQualityTest, QualityNameSetsItsValue)
{
    // 1 is not in the table, so a name that left the quality alone would be noticed.
    ASSERT_TRUE(wrapper->setRenderQuality(1));
    EXPECT_TRUE(wrapper->setRenderQualityString(GetParam().text));
    EXPECT_EQ(wrapper->renderQuality(), GetParam().quality);
    EXPECT_EQ(unit.renderQuality(), GetParam().quality);
}

// Names match by exact case: "maximum" sets 0, not 127. An unknown name still counts as a
// successful set.
INSTANTIATE_TEST_SUITE_P(Table, DJAudioUnitQualityTest,
                         ::testing::Values(QualityCase{"Maximum", 127}, QualityCase{"High", 96},
                                           QualityCase{"Medium", 64}, QualityCase{"Low", 32},
                                           QualityCase{"maximum", 0}, QualityCase{"", 0}, QualityCase{"Min", 0}));

TEST_F(DJAudioUnitTest, PropertiesReachTheUnit)
{
    EXPECT_TRUE(wrapper->setBypass(true));
    EXPECT_TRUE(wrapper->isBypass());
    EXPECT_TRUE(unit.isBypassed());
    EXPECT_TRUE(wrapper->setMaximumFramesPerSlice(7168));
    EXPECT_EQ(wrapper->maximumFramesPerSlice(), 7168u);
    const StreamFormat mono{22050.0, 1};
    EXPECT_TRUE(wrapper->setInputFormat(mono));
    EXPECT_EQ(wrapper->inputFormat(), mono);
    EXPECT_TRUE(wrapper->setOutputFormat(StreamFormat::render(4)));
    EXPECT_EQ(wrapper->outputFormat(), StreamFormat::render(4));
    EXPECT_TRUE(wrapper->reset());
    EXPECT_EQ(wrapper->err, 0);
}

TEST_F(DJAudioUnitTest, RefusedSettingIsLoggedAndKept)
{
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    // 128 is one above the value that "Maximum" sets. The refusal must leave the unit's own 127 in
    // place, which the last check reads.
    EXPECT_FALSE(wrapper->setRenderQuality(128));
    EXPECT_EQ(wrapper->err, platform::audioStatus(platform::AudioError::invalidProperty).code());
    EXPECT_FALSE(wrapper->setMaximumFramesPerSlice(0));
    EXPECT_FALSE(wrapper->setInputFormat(StreamFormat{}));
    EXPECT_EQ(wrapper->err, platform::audioStatus(platform::AudioError::formatNotSupported).code());
    EXPECT_EQ(log.count("OSStatus error"), 3u);
    EXPECT_EQ(unit.renderQuality(), 127u);
}

TEST_F(DJAudioUnitTest, FormatOfAMissingElementIsAllZeroAndLogged)
{
    // With no input elements left, there is no element whose format could be read.
    ASSERT_TRUE(unit.setElementCount(platform::AudioScope::input, 0).ok());
    platform::LogCapture log;
    EXPECT_EQ(wrapper->inputFormat(), StreamFormat{});
    EXPECT_EQ(wrapper->err, platform::audioStatus(platform::AudioError::invalidElement).code());
    EXPECT_TRUE(log.contains("OSStatus error"));
}

TEST_F(DJAudioUnitTest, WrapperWithoutUnitAnswersZeroAndSaysSo)
{
    // Detaches the unit. The four calls that follow log one line apiece, the three reads included.
    wrapper->setAudioUnit(nullptr);
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    EXPECT_FALSE(wrapper->reset());
    EXPECT_EQ(wrapper->renderQuality(), 0u);
    EXPECT_EQ(wrapper->maximumFramesPerSlice(), 0u);
    EXPECT_EQ(wrapper->outputFormat(), StreamFormat{});
    EXPECT_NE(wrapper->err, 0);
    EXPECT_EQ(log.count("OSStatus error"), 4u);
}

}  // namespace
