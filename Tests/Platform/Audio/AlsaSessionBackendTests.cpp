#include "Platform/Audio/AlsaSessionBackend.h"

#include "Support/TemporaryFolder.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The machine's own cards, whatever it has (a build machine often has none): every port the
// scan finds has a UID, a device to open and a channel count a device can be opened with, and
// a second scan finds the same.
TEST(AlsaSessionBackendTest, ScansTheMachinesCardsIntoOpenablePortsAndAgainToTheSame)
{
    platform::AlsaSessionBackend backend;
    const auto ports = backend.scanOutputPorts({});
    for (const platform::AudioPortInfo& port : ports) {
        EXPECT_FALSE(port.UID.empty());
        EXPECT_EQ(port.device.rfind("alsa:", 0), 0u) << port.device;
        EXPECT_GE(port.channelCount, 1u);
        EXPECT_LE(port.channelCount, 16u);
    }
    EXPECT_EQ(backend.scanOutputPorts({}), ports);
}

// A machine whose ALSA configuration names a default device but has no card to open by itself
// (here the default plays to nothing, as a "null" device): the default is a port, and it opens.
class AlsaDefaultDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* before = std::getenv("ALSA_CONFIG_PATH")) _before = before;
        ::setenv("ALSA_CONFIG_PATH", folder.writeFile("asound.conf", "pcm.!default { type null }\n").c_str(), 1);
        snd_config_update_free_global();
    }
    void TearDown() override
    {
        if (_before) ::setenv("ALSA_CONFIG_PATH", _before->c_str(), 1);
        else ::unsetenv("ALSA_CONFIG_PATH");
        snd_config_update_free_global();
    }

    qbtest::TemporaryFolder folder;

private:
    std::optional<std::string> _before;
};

TEST_F(AlsaDefaultDeviceTest, WithoutACardOfItsOwnTheSystemsDefaultDeviceIsAPortThatOpens)
{
    platform::AlsaSessionBackend backend;
    const auto ports = backend.scanOutputPorts({});
    const auto found = std::find_if(ports.begin(), ports.end(), [](const auto& port) { return port.device == "alsa:default"; });
    ASSERT_NE(found, ports.end()) << ports.size() << " ports";
    EXPECT_EQ(found->name, "System default");
    EXPECT_EQ(found->channelCount, 2u);
    const auto device = backend.openOutput(*found, platform::AudioDeviceRequest{});
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->name(), "ALSA: default");
    EXPECT_EQ(device->channelCount(), 2u);
}

}  // namespace
