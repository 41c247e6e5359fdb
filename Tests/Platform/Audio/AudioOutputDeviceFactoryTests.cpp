/*
 * Feeds setting strings to AudioOutputDeviceFactory::make and checks two promises: it returns a
 * device for a setting it cannot use as well as for one it can, and each unusable setting costs
 * one warning in the log. A table drives the first test; the second looks inside the one line
 * logged for an unknown PortAudio name. Both start their log capture before calling make, since
 * the lines appear during that call.
 */
#include "Platform/Audio/AudioOutputDeviceFactory.h"

#include "Platform/Audio/PortAudioDevice.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

namespace {

struct FactoryCase {
    const char* setting;
    const char* deviceName;
    std::size_t warnings;
};

class AudioOutputDeviceFactoryTest : public ::testing::TestWithParam<FactoryCase> {};

TEST_P(AudioOutputDeviceFactoryTest, MakesTheNamedDeviceOrTheNullDeviceWithOneWarning)
{
    const platform::LogCapture capture(platform::LogCapture::Threads::callingOnly);
    const auto device = platform::AudioOutputDeviceFactory::make(GetParam().setting);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->name(), GetParam().deviceName);
    EXPECT_EQ(capture.count("Warning: "), GetParam().warnings) << ::testing::PrintToString(capture.lines());
}

INSTANTIATE_TEST_SUITE_P(Table, AudioOutputDeviceFactoryTest,
    ::testing::Values(FactoryCase{"null", "null", 0},
                      FactoryCase{"file:/tmp/quib-out.wav", "file:/tmp/quib-out.wav", 0},
                      FactoryCase{"portaudio:no such card anywhere", "null", 1},
                      FactoryCase{"speakers", "null", 1}));

TEST(AudioOutputDeviceFactoryListTest, ADeviceNameNoDeviceHasListsTheDevicesThereAre)
{
    const platform::LogCapture capture(platform::LogCapture::Threads::callingOnly);
    const auto device = platform::AudioOutputDeviceFactory::make("portaudio:no such card anywhere");
    ASSERT_NE(device, nullptr);
    const std::vector<std::string> lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string& said = lines.front();
    EXPECT_NE(said.find("no output device named \"no such card anywhere\"; " + platform::PortAudioDevice::outputDevicesInOneLine()),
              std::string::npos)
        << said;
    // On a machine without output devices this loop checks nothing; with some, each quoted name
    // must stand in the line, followed by a space and an opening bracket.
    for (const auto& device : platform::PortAudioDevice::outputDevices())
        EXPECT_NE(said.find("\"" + device.name + "\" ("), std::string::npos) << device.name << " in " << said;
}

}  // namespace
