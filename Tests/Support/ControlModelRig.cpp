/*
 * Builds a DJ model with a control model over it, gives both decks a position source and a loaded
 * song, and drives time by hand. A test sets values by key path or moves a deck's position, then
 * calls advance to let timers come due on the manual clock. The destructor undoes the settings
 * changed on the way.
 */
#include "Support/ControlModelRig.h"

#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"

#include <chrono>

namespace qbtest {

ControlModelRig::ControlModelRig(bool applicationModel) : model(platform::make<DJModel>())
{
    model->init();
    midi = platform::make<QBMidiModel>(*model, platform::ValueDictionary{}, applicationModel);
    for (int number : {1, 2}) {
        // Decks count from 1 and the array from 0, so deck 2 has audio[1].
        auto& side = audio[static_cast<std::size_t>(number - 1)];
        side = platform::make<SetDeckPosition>();
        deck(number).setAudioTimeDelegate(side.get());
        deck(number).song()->setDuration(kSongDuration);
        deck(number).song()->setLoadingSuccess(true);
    }
}

ControlModelRig::~ControlModelRig()
{
    // The control model goes first, so that work left on the loop still runs before the settings
    // are put back.
    midi = nullptr;
    driver.runUntilIdle();
    auto& defaults = platform::Defaults::standard();
    for (const auto& [key, value] : m_savedSettings) {
        if (value.isNone()) defaults.removeObjectForKey(key);
        else defaults.setObjectForKey(value, key);
    }
}

Turntable& ControlModelRig::deck(int number) const
{
    return *model->turntableNumber(number);
}

void ControlModelRig::setPosition(int number, float seconds)
{
    audio[static_cast<std::size_t>(number - 1)]->position = seconds;
    deck(number).setStartPosition(seconds);
}

void ControlModelRig::advance(double seconds)
{
    driver.runFor(std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds)));
}

void ControlModelRig::setting(const std::string& key, platform::Value value)
{
    auto& defaults = platform::Defaults::standard();
    // Only the first change of a key saves the old value; a later one would save the test's own. A
    // key that had no value is saved as none, and the destructor removes it.
    if (!m_savedSettings.contains(key)) m_savedSettings[key] = defaults.objectForKey(key);
    defaults.setObjectForKey(value, key);
}

}  // namespace qbtest
