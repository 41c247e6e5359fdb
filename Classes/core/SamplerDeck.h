#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Weak.h"

#include <cstdint>

class Sampler;
class SamplePlayer;

/// One deck's bank of sampler pads: `player1` … `player6` are the sampler's pads shifted by
/// the bank's offset. Owned by the `Sampler`, which it refers to weakly; main thread.
class SamplerDeck : public platform::Object {
    QB_OBJECT(SamplerDeck)
public:
    SamplerDeck() = default;
    SamplerDeck(Sampler& sampler, std::int32_t playerOffset);

    std::int32_t playerOffset() const { return m_playerOffset; }
    /// The sampler's pad `number` + offset; none (logged by the sampler) when out of range.
    platform::Ref<SamplePlayer> playerNumber(std::int32_t number) const;

    platform::Value valueForUndefinedKey(const platform::Key& key) override;
    void setValueForUndefinedKey(const platform::Value& value, const platform::Key& key) override;

private:
    platform::Weak<Sampler> m_sampler;
    std::int32_t m_playerOffset = 0;
};
