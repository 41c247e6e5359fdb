#pragma once
#include "Classes/core/ModelComponent.h"
#include "Platform/Foundation/Observation.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class SamplePlayer;
class SamplerDeck;

/// The sampler's model: twelve pads, their master volume, the name of the preset they came
/// from (cleared once the user changes a filled pad) and two deck banks. Owned by the shared
/// model; main thread.
class Sampler : public ModelComponent {
    QB_OBJECT(Sampler)
public:
    static inline const platform::Key kVolume{"volume"};
    static inline const platform::Key kPresetName{"presetName"};
    static inline const platform::Key kPlayers{"players"};
    static inline const platform::Key kIsShowing{"isShowing"};
    static inline const platform::Key kPlaying{"playing"};
    static constexpr std::int32_t kPlayerCount = 12;

    Sampler();
    ~Sampler() override;

    float volume() const { return m_volume; }
    void setVolume(float volume);
    const std::string& presetName() const { return m_presetName; }
    void setPresetName(std::string name);
    bool isShowing() const { return m_isShowing; }
    void setIsShowing(bool showing);
    /// Some pad plays.
    bool playing() const;
    /// Sets every pad's `playing`.
    void setPlaying(bool playing);
    platform::ValueArray players() const;
    /// Pad 1 to 12; none, with a warning, for any other number.
    platform::Ref<SamplePlayer> playerNumber(std::int32_t number) const;
    /// The bank of deck 1 or 2, made on first request; none for any other number.
    platform::Ref<SamplerDeck> turntableNumber(std::int32_t number) const;

private:
    void padChanged(const platform::Ref<SamplePlayer>& pad, const platform::Change& change);

    float m_volume = 1.0f;
    std::string m_presetName;
    bool m_isShowing = false;
    std::array<platform::Ref<SamplePlayer>, kPlayerCount> m_players;
    mutable std::array<platform::Ref<SamplerDeck>, 2> m_decks;
    std::vector<platform::Observation> m_observations;
};
