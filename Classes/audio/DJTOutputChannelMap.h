#pragma once
#include "Platform/Audio/AudioSessionPort.h"

#include <cstdint>
#include <string>
#include <vector>

/// Where the main mix (matrix channels 0–1, the master) and the cue (channels 2–3, the
/// monitor) play among a route's output ports: the ports' channel pairs, the default choice,
/// the choice made usable for a map, and the channel map of hardware channel → matrix channel.
/// Plain values; any thread.
class DJTOutputChannelMap {
public:
    /// A port and the first channel of a pair in it; no port is an empty UID.
    struct Pair {
        std::string portUID;
        std::uint64_t channel = 0;

        bool isNone() const noexcept { return portUID.empty(); }
        friend bool operator==(const Pair&, const Pair&) = default;
    };
    struct Choice {
        Pair master;
        Pair monitor;

        friend bool operator==(const Choice&, const Choice&) = default;
    };

    /// ⌈channels ÷ 2⌉ pairs per port, numbered across the ports in order.
    static std::uint32_t channelPairCount(const std::vector<platform::AudioPortInfo>& ports) noexcept;
    /// The port of pair `index` and its first channel (into `channel` when given); null past
    /// the last pair.
    static const platform::AudioPortInfo* portForChannelPairIndex(const std::vector<platform::AudioPortInfo>& ports,
                                                                  std::uint32_t index, std::uint64_t* channel) noexcept;

    /// The default: without split output a port of four or more channels carries both mixes
    /// (the last such port, cue on its channel 2); else the first USB or HDMI port is the
    /// master, and walking the pairs in order the first pair is the master when there is
    /// none yet and the next one the monitor (none with split output).
    static Choice defaultChoice(const std::vector<platform::AudioPortInfo>& ports, bool splitOutput);
    /// The choice as the map uses it: no monitor with split output; a monitor on the
    /// master's own pair moves to the first other pair, or to none.
    static Choice usableChoice(Choice choice, const std::vector<platform::AudioPortInfo>& ports, bool splitOutput);
    /// `channels` entries, hardware channel → matrix channel (−1 silent): the master pair plays
    /// 0–1 and the monitor pair 2–3 at their ports' offsets; without a master, 0–3 straight.
    static std::vector<std::int32_t> map(const Choice& choice, const std::vector<platform::AudioPortInfo>& ports,
                                         std::uint32_t channels);

    /// Whether multi-route should be on: while headphones and an external interface (USB or
    /// HDMI) are both among the outputs there are. Decided on what is there rather than on
    /// what a change replaced, since one scan can see headphones leave as an interface arrives.
    static bool multiRouteWanted(const std::vector<platform::AudioPortInfo>& present) noexcept;
    static bool isHeadphones(const platform::AudioPortInfo& port) noexcept;
    static bool isExternalInterface(const platform::AudioPortInfo& port) noexcept;
};
