/*
 * Turns control keys into calls on one sampler pad. A key reaches performControlKey, is looked up
 * in a table that every node of this class shares, and the entry found acts on the node passed to
 * it. Starting and stopping go mostly through play and stopAndRewind, which keep the start
 * position and the playing state in step.
 */
#include "Classes/midi/QBMidiSamplePlayer.h"

#include "Classes/core/SamplePlayer.h"
#include "Classes/midi/DJMidiModelUtilities.h"

const platform::ClassInfo& QBMidiSamplePlayer::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBMidiSamplePlayer>("QBMidiSamplePlayer", QBMidiModelNode::staticClassInfo());
    return info;
}

const QBMidiSamplePlayer::Table& QBMidiSamplePlayer::table()
{
    using Node = QBMidiSamplePlayer;
    static const Table keys = [] {
        Table t;
        t.add("playing", [](Node& n, double v, int) {
            if (isPress(v)) n.play();
        });
        t.add("playingHold", [](Node& n, double v, int) {
            if (isPress(v)) n.m_player->setPlaying(true);
            else n.stopAndRewind();
        });
        t.add("playingToggle", [](Node& n, double v, int) {
            if (!isPress(v)) return;
            if (n.m_player->playing()) n.stopAndRewind();
            else n.m_player->setPlaying(true);
        });
        // Passes the value on under another key, releases included. In hold mode "playingHold"
        // then stops the pad on release, while "playing" ignores the release and lets the pad run
        // on.
        t.add("playingConsideringHoldSetting", [](Node& n, double v, int) {
            n.setControlValue(n.m_player->holdToPlay() ? "playingHold" : "playing", v);
        });
        t.add("paused", [](Node& n, double v, int) {
            if (isPress(v)) n.m_player->setPlaying(false);
        });
        t.add("looping", [](Node& n, double v, int) {
            if (!isPress(v)) return;
            SamplePlayer& pad = *n.m_player;
            // One key serves both as loop switch and as start button: the first press sets looping
            // and plays from the beginning, the next clears it and stops. The pad's own flag
            // decides, so a loop set elsewhere is switched off by the first press.
            if (pad.looping()) {
                pad.setLooping(false);
                n.stopAndRewind();
                return;
            }
            pad.setLooping(true);
            n.play();
        });
        t.add("volume", [](Node& n, double v, int) {
            n.m_player->setVolume(DJMidiModelUtilities::valueToStandardInterval(static_cast<float>(v)));
        });
        return t;
    }();
    return keys;
}

QBMidiSamplePlayer::QBMidiSamplePlayer(SamplePlayer& player) : QBMidiModelNode(nullptr), m_player(&player) {}

std::vector<std::string> QBMidiSamplePlayer::controlKeys() const
{
    return {table().names().begin(), table().names().end()};
}

bool QBMidiSamplePlayer::performControlKey(std::string_view key, double value)
{
    const Table::Entry* entry = table().find(key);
    if (!entry) return false;
    entry->set(*this, value, entry->argument);
    return true;
}

void QBMidiSamplePlayer::play()
{
    // A press always plays the pad from its beginning.
    if (m_player->currentAudioTime() > 0.0f) m_player->setStartPosition(0.0f);
    m_player->setPlaying(true);
}

void QBMidiSamplePlayer::stopAndRewind()
{
    m_player->setPlaying(false);
    m_player->setStartPosition(0.0f);
}
