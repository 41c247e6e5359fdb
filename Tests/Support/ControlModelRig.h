#pragma once
#include "Classes/midi/QBMidiModel.h"
#include "Classes/model/DJModel.h"
#include "Support/SyntheticWaveform.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

class Turntable;

namespace qbtest {

/// A control model over a model of its own with two decks, each with a loaded song of 200 s
/// and an audio side whose position the test sets, on the main loop's manual clock. Settings
/// the test changes through `setting` are put back when the rig goes. Main thread.
class ControlModelRig {
public:
    static constexpr float kSongDuration = 200.0f;

    explicit ControlModelRig(bool applicationModel = true);
    ~ControlModelRig();

    Turntable& deck(int number) const;
    /// The deck's playback position as its audio side reports it (also its start position).
    void setPosition(int number, float seconds);
    void set(const std::string& keyPath, double value) { midi->setControlValue(value, keyPath); }
    void press(const std::string& keyPath) { set(keyPath, 127.0); }
    void release(const std::string& keyPath) { set(keyPath, 0.0); }
    /// Moves the manual clock on, running the timers that come due.
    void advance(double seconds);
    /// Sets a setting for the length of the rig.
    void setting(const std::string& key, platform::Value value);

    platform::RunLoopDriver driver{platform::RunLoop::main(), std::make_shared<platform::ManualClock>()};
    platform::Ref<DJModel> model;
    platform::Ref<QBMidiModel> midi;
    std::array<platform::Ref<SetDeckPosition>, 2> audio;

private:
    std::map<std::string, platform::Value> m_savedSettings;
};

}  // namespace qbtest
