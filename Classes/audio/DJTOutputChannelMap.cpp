/*
 * Works out which hardware channels carry the main mix and the cue. Ports are divided into channel
 * pairs, and a pair is named by its port's UID and its first channel within that port, so a choice
 * does not depend on where the port stands in the list. defaultChoice proposes the pairs,
 * usableChoice resolves a clash between them, and map turns the result into one matrix channel
 * index per hardware channel. Everything is computed from the arguments and nothing is kept
 * between calls.
 */
#include "Classes/audio/DJTOutputChannelMap.h"

#include <algorithm>

namespace {

using platform::AudioPortInfo;
using platform::AudioPortType;

// Rounds up so that an odd last channel still counts: 1 channel gives 1 pair, 3 give 2, and 0 give
// none.
std::uint32_t pairsOf(const AudioPortInfo& port) noexcept { return (port.channelCount + 1) / 2; }

bool isPair(const DJTOutputChannelMap::Pair& pair, const AudioPortInfo& port, std::uint64_t channel) noexcept
{
    return pair.portUID == port.UID && pair.channel == channel;
}

}  // namespace

bool DJTOutputChannelMap::isHeadphones(const AudioPortInfo& port) noexcept { return port.type == AudioPortType::headphones; }

bool DJTOutputChannelMap::isExternalInterface(const AudioPortInfo& port) noexcept
{
    return port.type == AudioPortType::usbAudio || port.type == AudioPortType::hdmi;
}

std::uint32_t DJTOutputChannelMap::channelPairCount(const std::vector<AudioPortInfo>& ports) noexcept
{
    std::uint32_t count = 0;
    for (const AudioPortInfo& port : ports) count += pairsOf(port);
    return count;
}

const AudioPortInfo* DJTOutputChannelMap::portForChannelPairIndex(const std::vector<AudioPortInfo>& ports,
                                                                  std::uint32_t index, std::uint64_t* channel) noexcept
{
    for (const AudioPortInfo& port : ports) {
        const std::uint32_t pairs = pairsOf(port);
        if (index < pairs) {
            if (channel) *channel = 2u * std::uint64_t(index);
            return &port;
        }
        // From here the index counts from the next port. With ports of 2 and 4 channels, index 2
        // becomes 1 after the first port and lands on the second port's channel 2.
        index -= pairs;
    }
    return nullptr;
}

DJTOutputChannelMap::Choice DJTOutputChannelMap::defaultChoice(const std::vector<AudioPortInfo>& ports, bool splitOutput)
{
    Choice choice;
    if (!splitOutput) {
        for (const AudioPortInfo& port : ports)
            if (port.channelCount >= 4) choice = Choice{{port.UID, 0}, {port.UID, 2}};
        if (!choice.master.isNone()) return choice;
        const auto external = std::find_if(ports.begin(), ports.end(), isExternalInterface);
        if (external != ports.end()) choice.master = {external->UID, 0};
    }
    // With an external master already set, this walk only looks for a monitor and does not skip
    // the master's pair. If the USB port is listed first, both end up on its channel 0, which
    // usableChoice then separates.
    for (const AudioPortInfo& port : ports) {
        for (std::uint32_t pair = 0; pair < pairsOf(port); ++pair) {
            if (choice.master.isNone()) {
                choice.master = {port.UID, 2u * std::uint64_t(pair)};
            } else if (choice.monitor.isNone() && !splitOutput) {
                choice.monitor = {port.UID, 2u * std::uint64_t(pair)};
            } else {
                break;   // on to the next port
            }
        }
    }
    return choice;
}

DJTOutputChannelMap::Choice DJTOutputChannelMap::usableChoice(Choice choice, const std::vector<AudioPortInfo>& ports,
                                                              bool splitOutput)
{
    if (splitOutput && !choice.monitor.isNone()) {
        choice.monitor = {};
    } else if (!choice.monitor.isNone() && choice.monitor == choice.master) {
        // Cleared first, so the monitor stays none when the master's pair is the only one, as on a
        // single stereo port.
        choice.monitor = {};
        for (const AudioPortInfo& port : ports) {
            for (std::uint32_t pair = 0; pair < pairsOf(port) && choice.monitor.isNone(); ++pair)
                if (!isPair(choice.master, port, 2u * std::uint64_t(pair))) choice.monitor = {port.UID, 2u * std::uint64_t(pair)};
            if (!choice.monitor.isNone()) break;
        }
    }
    return choice;
}

std::vector<std::int32_t> DJTOutputChannelMap::map(const Choice& choice, const std::vector<AudioPortInfo>& ports,
                                                   std::uint32_t channels)
{
    std::vector<std::int32_t> entries(channels, -1);
    const auto write = [&](std::uint64_t index, std::int32_t value) {
        // Entries past the end are dropped, since the ports may have more channels than the map.
        if (index < entries.size()) entries[std::size_t(index)] = value;
    };
    const bool hasMaster = std::any_of(ports.begin(), ports.end(),
                                       [&](const AudioPortInfo& port) { return port.UID == choice.master.portUID; });
    // A master whose port is no longer in the route counts as no master, and the monitor is
    // ignored with it.
    if (choice.master.isNone() || !hasMaster) {
        for (std::uint32_t i = 0; i < channels && i < 4; ++i) entries[i] = std::int32_t(i);
        return entries;
    }
    std::uint64_t offset = 0;   // channels of the ports before
    for (const AudioPortInfo& port : ports) {
        // For stereo ports A and B with the monitor on A and the master on B, A at offset 0 gets
        // 2, 3 and B at offset 2 gets 0, 1, so the map reads 2, 3, 0, 1.
        for (const auto& [pair, first] : {std::pair{&choice.master, 0}, std::pair{&choice.monitor, 2}}) {
            if (pair->isNone() || pair->portUID != port.UID) continue;
            // A channel the port does not have falls back to its first: channel 6 on a stereo port
            // becomes 0.
            const std::uint64_t i = offset + (pair->channel < port.channelCount ? pair->channel : 0);
            write(i, first);
            write(i + 1, first + 1);
        }
        offset += port.channelCount;
    }
    return entries;
}

bool DJTOutputChannelMap::multiRouteWanted(const std::vector<AudioPortInfo>& present) noexcept
{
    return std::any_of(present.begin(), present.end(), isHeadphones) &&
           std::any_of(present.begin(), present.end(), isExternalInterface);
}
