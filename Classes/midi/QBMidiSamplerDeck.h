#pragma once
#include "Platform/Foundation/Object.h"

#include <cstdint>

class QBMidiSamplePlayer;
class QBMidiSampler;

/// A controller's bank of six sampler pads for one deck ("player1" to "player6"), mapped onto
/// the sampler's twelve pads with an offset. Held by its sampler node. Main thread.
class QBMidiSamplerDeck final : public platform::Object {
    QB_OBJECT(QBMidiSamplerDeck)
public:
    QBMidiSamplerDeck(QBMidiSampler& sampler, std::int32_t playerOffset) : m_sampler(sampler), m_playerOffset(playerOffset) {}

    std::int32_t playerOffset() const noexcept { return m_playerOffset; }
    /// The node of the bank's pad `number` (1 to 6): the sampler's pad `number` plus the offset.
    QBMidiSamplePlayer* playerNumber(std::uint32_t number) const;

private:
    QBMidiSampler& m_sampler;
    const std::int32_t m_playerOffset;
};
