#pragma once
#include "Classes/decks/TurntableAudioTimeDelegate.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/model/DJModel.h"

#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Platform/Foundation/Value.h"

#include <array>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

/// Drives the program's control model headless, on a manual clock, from a script, and writes
/// what happens: every value set on the control model and every change of a watched model
/// key path, each line led by the clock's time. Script lines (blank lines and lines beginning
/// with "#" are skipped):
///   load DECK SECONDS [BPM]      a loaded song of that length on deck 1 or 2, with an even
///                                beat grid from 0 when a tempo is given
///   position DECK SECONDS        where the deck's audio stands (its playing position)
///   watch MODEL.KEY.PATH         writes each change of the model's key path
///   set CONTROL.KEY.PATH VALUE   sets a control value (127 a press, 0 a release)
///   model MODEL.KEY.PATH VALUE   sets a value of the model itself (a starting state)
///   press CONTROL.KEY.PATH       127 and then 0
///   advance SECONDS              moves the clock on, running the timers that come due
///   expect MODEL.KEY.PATH VALUE  fails the script unless the model's value is VALUE
/// and for MIDI controllers, over an in-process MIDI service whose every packet out is written
/// as "t=<ns> B0 07 7F" (host time, which follows the clock):
///   endpoint in|out NAME         a software port of another program, which the user enabled
///   mapping NAME                 the next scan writes a mapping file for the device NAME …
///   control CH TYPE DATA PATH [light] [KEY=VALUE]…   … with this control (channel and
///                                message type as numbers; "light" adds its output)
///   scan                         the registry's scan of the endpoints; writes each device
///   send NAME HEX…               one packet from that source, stamped now
///   learn on|off                 MIDI learn of every device
///   assign PATH                  the control learned last drives PATH (the mapping editor's part)
///   light N channel|type|number V   the light of the list's Nth control (from 0) moves there
///   save                         saves what every device learned; writes where
///   clock on|off                 every device takes the beat clock (or not)
///   restart                      the registry of a program started anew (devices scanned again)
/// A malformed line fails the script with its number. Main thread.
namespace platform {
class LoopbackMidiBackend;
}
class QBMidiController;

class ControlHarness {
public:
    explicit ControlHarness(std::ostream& out);
    ~ControlHarness();

    /// Runs the script; false after the first failed expectation or malformed line.
    bool run(std::istream& script);

private:
    class RecordingModel;
    class DeckPosition : public platform::Object, public TurntableAudioTimeDelegate {
    public:
        float currentAbsoluteTimeForTurntable(Turntable&) override { return position; }
        float currentSlipModeTimeForTurntable(Turntable&) override { return position; }
        bool isSlippingOnTurntable(Turntable&) override { return false; }
        float currentAudioRateForTurntable(Turntable&) override { return 1.0f; }
        void fillArrayForTurntable(Turntable&, float*, std::uint32_t, bool, bool) override {}
        float position = 0.0f;
    };

    bool runLine(const std::string& line, std::size_t number);
    bool runMidiLine(const std::string& command, const std::vector<std::string>& arguments, const std::string& rest);
    void writeSentPackets();
    void writeMapping();
    void write(const std::string& text);
    Turntable* deckNamed(const std::string& word);

    std::ostream& m_out;
    platform::RunLoopDriver m_driver;
    platform::MonotonicTime m_start;
    platform::Ref<DJModel> m_model;
    platform::Ref<RecordingModel> m_midi;
    std::array<platform::Ref<DeckPosition>, 2> m_positions;
    std::vector<platform::Observation> m_watches;
    std::shared_ptr<platform::LoopbackMidiBackend> m_midiBackend;
    platform::Ref<QBMidiController> m_midiController;
    std::map<std::string, std::uint64_t> m_endpoints;
    std::string m_mappingEndpointName;
    platform::ValueArray m_controls;
};
