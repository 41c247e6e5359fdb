/*
 * Presents six consecutive pads of the sampler as one deck's bank by adding a fixed offset to the
 * pad number.
 */
#include "Classes/midi/QBMidiSamplerDeck.h"

#include "Classes/midi/QBMidiSamplePlayer.h"
#include "Classes/midi/QBMidiSampler.h"

#include <string>

const platform::ClassInfo& QBMidiSamplerDeck::staticClassInfo()
{
    static const auto info = [] {
        auto described = platform::ClassInfo::describe<QBMidiSamplerDeck>("QBMidiSamplerDeck", platform::Object::staticClassInfo());
        for (std::uint32_t n = 1; n <= 6; ++n)
            described = std::move(described).property("player" + std::to_string(n), platform::ValueKind::object, [n](platform::Object& o) {
                return platform::Value(static_cast<QBMidiSamplerDeck&>(o).playerNumber(n));
            });
        return described;
    }();
    return info;
}

QBMidiSamplePlayer* QBMidiSamplerDeck::playerNumber(std::uint32_t number) const
{
    // The range is checked before the offset is added, so a bank never reaches past its six pads.
    // With an offset of 4, pad 6 is sampler pad 10.
    if (number < 1 || number > 6) return nullptr;
    return m_sampler.playerNumber(number + static_cast<std::uint32_t>(m_playerOffset));
}
