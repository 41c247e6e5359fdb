#pragma once
#include "Classes/midi/QBMidiModelNode.h"

#include <array>
#include <cstdint>

class DJModel;
class QBMidiSamplePlayer;
class QBMidiSamplerDeck;
class Sampler;

/// The sampler node of a control model: the sampler's volume, the sampler panel, and below it
/// one node per pad ("player1" to "player12") and two per-deck banks of six pads
/// ("turntable1", "turntable2"). Each control model makes its own, all acting on the one
/// shared sampler; it has no parent model. Main thread.
class QBMidiSampler final : public QBMidiModelNode {
    QB_OBJECT(QBMidiSampler)
public:
    /// Posted, without object, when a sampler node is made: the audio side readies the sampler.
    static inline const std::string kSamplerWillAppearNotification = "QBSamplerWillAppear";

    explicit QBMidiSampler(DJModel& model);
    ~QBMidiSampler() override;

    /// The node of pad `number` (1 to 12); null, with a line in the log, for another number.
    QBMidiSamplePlayer* playerNumber(std::uint32_t number) const;
    /// The bank of deck 1 or 2, made on first use; null for another number.
    QBMidiSamplerDeck* turntableNumber(std::int32_t number);
    /// The pads the bank of deck 2 starts after: 6 where the sampler shows twelve pads at once, else 4.
    static std::int32_t secondDeckPlayerOffset();

    std::vector<std::string> controlKeys() const override;
    bool validateControlValue(std::string_view key, double value) const override;

private:
    using Table = QBMidiKeyTable<QBMidiSampler>;
    static const Table& table();
    bool performControlKey(std::string_view key, double value) override;

    DJModel& m_model;
    platform::Ref<Sampler> m_sampler;
    std::vector<platform::Ref<QBMidiSamplePlayer>> m_players;
    std::array<platform::Ref<QBMidiSamplerDeck>, 2> m_decks;
};
