#pragma once
#include "Classes/midi/QBMidiModelNode.h"

class SamplePlayer;

/// The control-model node of one sampler pad: play from the start, play while held, toggle,
/// pause, loop and the pad's volume. Keeps its pad alive. Main thread.
class QBMidiSamplePlayer final : public QBMidiModelNode {
    QB_OBJECT(QBMidiSamplePlayer)
public:
    explicit QBMidiSamplePlayer(SamplePlayer& player);

    SamplePlayer& samplePlayer() const noexcept { return *m_player; }
    std::vector<std::string> controlKeys() const override;

private:
    using Table = QBMidiKeyTable<QBMidiSamplePlayer>;
    static const Table& table();
    bool performControlKey(std::string_view key, double value) override;

    void play();
    void stopAndRewind();

    platform::Ref<SamplePlayer> m_player;
};
