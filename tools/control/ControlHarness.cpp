/*
 * Plays a text script against a `DJModel`, with time moved by hand. `run` takes the script line by
 * line, `runLine` splits each into words and acts on the model, and passes MIDI commands to
 * `runMidiLine`, which works through a loopback MIDI backend and a device registry. All output
 * goes through `write`, which leads it with the clock's time. The constructor installs
 * process-wide state (the host time function, the shared endpoint manager, the packet processor's
 * model factory) that reaches back into the harness, and the destructor takes it down, so two
 * harnesses must not live at once.
 */
#include "ControlHarness.h"

#include "Classes/decks/Song.h"
#include "Classes/decks/SongProcessor.h"
#include "Classes/decks/Turntable.h"

#include "Classes/midi/QBMidiConfiguration.h"
#include "Classes/midi/QBMidiController.h"
#include "Classes/midi/QBMidiDevice.h"
#include "Classes/midi/QBMidiPacketProcessor.h"
#include "Classes/midi/QBMidiSoftwarePortSettings.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/MIDI/LoopbackMidiBackend.h"
#include "Platform/MIDI/MidiEndpointManager.h"
#include "Platform/MIDI/MidiHostTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <set>
#include <sstream>

namespace {

// A number as the script writes it: booleans as 0 and 1, at most four decimals, no trailing zeros.
std::string shown(const platform::Value& value)
{
    // The kinds are told apart before any formatting: a boolean must be caught before the number
    // test, and whatever is not a number, such as a text, passes through as it is.
    if (value.isNoneOrNull()) return "none";
    if (value.kind() == platform::ValueKind::boolean) return value.toBool() ? "1" : "0";
    if (!value.isNumber()) return value.toString();
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value.toDouble());
    // The four decimals guarantee a point, so the stripping of zeros below stops there at the
    // latest: 0.5000 becomes "0.5", and 100.0000 becomes "100." and then "100".
    std::string number = text;
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
    // A tiny negative value such as -0.00001 prints as "-0.0000" and is stripped to "-0"; it is
    // shown as plain "0", so its sign makes no difference to an expectation.
    return number == "-0" ? "0" : number;
}

// True only when the whole word is one finite number: "12x", an empty word, "nan" and an
// overflowing "1e999" are all refused. `number` is overwritten even on failure, so callers may use
// it only after a true result.
bool parseNumber(const std::string& word, double& number)
{
    char* end = nullptr;
    number = std::strtod(word.c_str(), &end);
    return !word.empty() && end && *end == '\0' && std::isfinite(number);
}

// The harness's clock as the MIDI layer's host time.
platform::RunLoopDriver* hostTimeDriver = nullptr;
// Zero of the host time. It equals the harness's `m_start`, so the "t=" of a packet and the stamp
// leading a line count from the same moment.
platform::MonotonicTime hostTimeStart;
// Needs `hostTimeDriver` to be set first. After "advance 1.5" from the start it gives 1500000000.
std::uint64_t harnessNanoseconds() noexcept
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(hostTimeDriver->now() - hostTimeStart).count());
}

// Takes exactly two hexadecimal digits, "7F" but not "7" or "0x7F". Checking both first means
// `std::stoi` has no input left to throw on; the casts to `unsigned char` are there because
// `std::isxdigit` is undefined for negative characters.
bool parseHexByte(const std::string& word, std::uint8_t& byte)
{
    if (word.size() != 2 || !std::isxdigit(static_cast<unsigned char>(word[0])) || !std::isxdigit(static_cast<unsigned char>(word[1]))) return false;
    byte = static_cast<std::uint8_t>(std::stoi(word, nullptr, 16));
    return true;
}

}  // namespace

/// The control model whose every set the harness writes before the model acts on it.
class ControlHarness::RecordingModel final : public QBMidiModel {
public:
    // Made in two ways: by the harness for its own `m_midi`, with the defaults, and by the model
    // factory for packet processors, with their `userInfo` and `isApplicationModel` false.
    RecordingModel(DJModel& model, ControlHarness& harness, platform::ValueDictionary userInfo = {}, bool isApplicationModel = true)
        : QBMidiModel(model, std::move(userInfo), isApplicationModel), m_harness(harness) {}
    void setControlValue(double value, const std::string& keyPath) override
    {
        // Written before the base class acts, so that lines caused by the set, such as a watched
        // change, follow it in the output and read as its consequence.
        m_harness.write("set " + keyPath + " " + shown(platform::Value(value)));
        QBMidiModel::setControlValue(value, keyPath);
    }

private:
    // A plain reference, so the harness must outlive each model; its destructor therefore destroys
    // the devices before anything else goes.
    ControlHarness& m_harness;
};

// `m_start` is read from `m_driver`, so the driver has to stay declared before it in the class:
// members are initialised in order of declaration, whatever this list says.
ControlHarness::ControlHarness(std::ostream& out)
    : m_out(out), m_driver(platform::RunLoop::main(), std::make_shared<platform::ManualClock>()), m_start(m_driver.now())
{
    m_model = platform::make<DJModel>();
    m_model->init();
    m_midi = platform::make<RecordingModel>(*m_model, *this);
    // Deck numbers count from 1 and the slots of `m_positions` from 0. The turntable is handed a
    // bare pointer, and the reference kept in the slot is what the harness owns.
    for (int number : {1, 2}) {
        auto& position = m_positions[static_cast<std::size_t>(number - 1)];
        position = platform::make<DeckPosition>();
        m_model->turntableNumber(number)->setAudioTimeDelegate(position.get());
    }
    // Both variables must be set before `harnessNanoseconds` is installed, as that function reads
    // the driver without testing the pointer.
    hostTimeDriver = &m_driver;
    hostTimeStart = m_start;
    platform::setMidiHostTimeForTesting({}, harnessNanoseconds);
    m_midiBackend = std::make_shared<platform::LoopbackMidiBackend>();
    auto manager = platform::make<platform::MidiEndpointManager>(m_midiBackend);
    manager->start();
    platform::MidiEndpointManager::setSharedManager(manager);
    // Models made for the devices are recording ones too, so a set caused by an incoming packet is
    // written just like one from a "set" line. The lambda captures `this`, which is why the
    // destructor has to clear the factory.
    QBMidiPacketProcessor::setModelFactory([this](DJModel& model, const platform::ValueDictionary& userInfo) -> platform::Ref<QBMidiModel> {
        return platform::make<RecordingModel>(model, *this, userInfo, false);
    });
    // Made after the shared manager and the factory are in place, so that whatever the registry
    // takes from them is the harness's own.
    m_midiController = platform::make<QBMidiController>();
    m_midiController->setDJModel(m_model.get());
}

// The order matters. Watches go first, so that changes during the teardown are not written; the
// devices go while the shared manager is still installed; and what they leave queued on the run
// loop is run before the host time is reset, since that work may still ask for the time.
ControlHarness::~ControlHarness()
{
    m_watches.clear();
    m_midiController->destroyAllDevices();
    m_midiController = nullptr;
    QBMidiPacketProcessor::setModelFactory(nullptr);
    platform::MidiEndpointManager::setSharedManager(nullptr);
    m_midi = nullptr;
    m_driver.runUntilIdle();
    platform::resetMidiHostTimeForTesting();
}

// Two times appear on each line: the leading stamp is the clock when the packet is written, "t="
// the time stamp the packet itself carries. After a long "advance" the two can differ, because
// packets are gathered only once the clock has stopped.
void ControlHarness::writeSentPackets()
{
    for (const auto& packet : m_midiBackend->takeSent()) {
        std::string text = "t=" + std::to_string(packet.timeStamp);
        // Room for a space, two hexadecimal digits and the terminating zero.
        char byte[4];
        for (const std::uint8_t value : packet.bytes) {
            std::snprintf(byte, sizeof byte, " %02X", value);
            text += byte;
        }
        write(text);
    }
}

// Turns the gathered "control" lines into one mapping file. Without such lines nothing is written,
// even if a "mapping" line named an endpoint.
void ControlHarness::writeMapping()
{
    if (m_controls.empty()) return;
    platform::ValueArray names;
    names.emplace_back(m_mappingEndpointName);
    const platform::ValueDictionary mapping = {{"name", platform::Value("Harness")},
                                               {"endpointName", platform::Value(std::move(names))},
                                               {"controls", platform::Value(m_controls)}};
    const std::string path = QBMidiConfiguration::configFileForName("Harness");
    platform::PropertyList::writeFile(platform::Value(mapping), path, platform::PropertyList::Format::xml);
    // Cleared so that the next scan writes a file only if new "control" lines came in between. The
    // endpoint name stays in force until another "mapping" line.
    m_controls.clear();
}

// Handles the commands listed in `midiCommands`. False means the arguments do not fit, which
// `runLine` reports as a malformed line. Despite its name, `rest` is the whole script line,
// command included.
bool ControlHarness::runMidiLine(const std::string& command, const std::vector<std::string>& arguments, const std::string& rest)
{
    if (command == "endpoint" && arguments.size() >= 2 && (arguments[0] == "in" || arguments[0] == "out")) {
        // The name may contain spaces, so it is taken from the raw line: "endpoint in My Pad"
        // skips "endpoint" and "in" and leaves "My Pad".
        std::istringstream words(rest);
        std::string skipped;
        words >> skipped >> skipped >> std::ws;
        std::string name;
        std::getline(words, name);
        platform::MidiEndpointDescription description;
        description.direction = arguments[0] == "in" ? platform::MidiEndpointDirection::source : platform::MidiEndpointDirection::destination;
        description.displayName = name;
        // Enabled before the endpoint appears, so that whatever reacts to its arrival finds the
        // port already enabled.
        QBMidiSoftwarePortSettings().setSoftwarePortEnabled(name, true);
        const platform::MidiEndpointId id = m_midiBackend->addEndpoint(description);
        // Only sources are remembered, since "send" looks its name up here. A second source of the
        // same name takes the place of the first.
        if (arguments[0] == "in") m_endpoints[name] = id;
        m_driver.runUntilIdle();
        return true;
    }
    if (command == "mapping" && !arguments.empty()) {
        // Read from the raw line as for "endpoint", but with only the command to skip.
        std::istringstream words(rest);
        std::string skipped;
        words >> skipped >> std::ws;
        std::getline(words, m_mappingEndpointName);
        return true;
    }
    if (command == "control" && arguments.size() >= 4) {
        platform::ValueDictionary control;
        double number = 0;
        // The checks come before the conversions, so a word that is no number makes the line
        // malformed instead of throwing out of `std::stoi`.
        for (std::size_t i = 0; i < 3; ++i)
            if (!parseNumber(arguments[i], number)) return false;
        control["midiChannel"] = platform::Value(std::stoi(arguments[0]));
        control["midiMessageType"] = platform::Value(std::stoi(arguments[1]));
        control["midiData"] = platform::Value(std::stoi(arguments[2]));
        control["keyPath"] = platform::Value(arguments[3]);
        // Words after the key path are either "light" or a pair split at its first "=". A value
        // that reads as a number is stored as one, anything else as text: "a=5" stores the number
        // 5, "a=b=c" the text "b=c". An error returns before the control is added, so no half-read
        // control remains.
        for (std::size_t i = 4; i < arguments.size(); ++i) {
            const auto equals = arguments[i].find('=');
            if (arguments[i] == "light") control["output"] = platform::Value(platform::ValueDictionary{});
            else if (equals == std::string::npos) return false;
            else if (parseNumber(arguments[i].substr(equals + 1), number)) control[arguments[i].substr(0, equals)] = platform::Value(number);
            else control[arguments[i].substr(0, equals)] = platform::Value(arguments[i].substr(equals + 1));
        }
        m_controls.emplace_back(std::move(control));
        return true;
    }
    if (command == "scan" && arguments.empty()) {
        // The file has to exist before the registry scans, or the new device could not find its
        // mapping.
        writeMapping();
        // Only devices beyond this count are written, so a repeated scan does not list the earlier
        // ones again.
        const std::size_t known = m_midiController->devices().size();
        m_midiController->midiSetupChanged();
        const auto& devices = m_midiController->devices();
        for (std::size_t i = known; i < devices.size(); ++i) {
            const QBMidiDevice& device = *devices[i];
            write("device " + device.displayName() + ": " + device.sourceEndpoint()->displayName() + " -> " +
                  (device.destinationEndpoint() ? device.destinationEndpoint()->displayName() : std::string("none")) + ", mapping " +
                  device.configuration()->name() + " (" + device.configuration()->kindName() + ")");
        }
        // Lets work queued by the scan run first, so that packets it sends to new devices are
        // written right after their "device" lines.
        m_driver.runUntilIdle();
        writeSentPackets();
        return true;
    }
    if (command == "learn" && arguments.size() == 1 && (arguments[0] == "on" || arguments[0] == "off")) {
        // Reaches the devices present now. Before any scan there are none, and the line succeeds
        // without effect.
        for (const auto& device : m_midiController->devices()) device->setMidiLearn(arguments[0] == "on");
        return true;
    }
    if (command == "assign" && arguments.size() == 1) {
        // What the mapping editor does: the control touched last gets a key path.
        for (const auto& device : m_midiController->devices())
            if (device->packetProcessor() && !device->packetProcessor()->controlMappings().empty())
                device->packetProcessor()->controlMappings().back()->setKeyPath(arguments[0]);
        return true;
    }
    if (command == "light" && arguments.size() == 3) {
        // What the mapping editor's MIDI Out pickers do: the light of the control at that
        // place of the list moves to another channel, message type or number.
        double index = 0;
        double value = 0;
        // A negative index is refused before the cast to an unsigned type, which would otherwise
        // not give a usable place in the list.
        if (!parseNumber(arguments[0], index) || index < 0 || !parseNumber(arguments[2], value)) return false;
        const auto field = arguments[1];
        if (field != "channel" && field != "type" && field != "number") return false;
        for (const auto& device : m_midiController->devices()) {
            QBMidiPacketProcessor* processor = device->packetProcessor();
            // Each device must have a control at that place, and that control an output; the first
            // that does not makes the line malformed, after the devices before it have been
            // changed.
            if (!processor || static_cast<std::size_t>(index) >= processor->controlMappings().size()) return false;
            const auto& output = processor->controlMappings()[static_cast<std::size_t>(index)]->output();
            if (!output) return false;
            if (field == "channel") output->setMidiChannel(static_cast<int>(value));
            else if (field == "type") output->setMidiMessageType(static_cast<int>(value));
            else output->setMidiData(static_cast<int>(value));
        }
        // Runs what the move queued on the run loop; `run` writes the resulting packets after the
        // line.
        m_driver.runUntilIdle();
        return true;
    }
    if (command == "save" && arguments.empty()) {
        for (const auto& device : m_midiController->devices()) {
            // A failed save is written as "not saved" but does not fail the script. The
            // configuration is read after saving, so the line shows the one the device has by
            // then, and only the last part of its path, which keeps the output independent of the
            // machine's folders.
            const bool saved = device->midiLearnSave();
            write(std::string(saved ? "saved " : "not saved ") + device->configuration()->name() + " as " +
                  platform::paths::lastComponent(device->configuration()->configFile()));
        }
        return true;
    }
    if (command == "clock" && arguments.size() == 1 && (arguments[0] == "on" || arguments[0] == "off")) {
        // Every device takes the beat clock, which the registry runs once launching finished.
        for (const auto& device : m_midiController->devices()) device->setMidiClock(arguments[0] == "on");
        // Called for "off" as well, after the devices have their new setting.
        m_midiController->handleApplicationDidFinishLaunching();
        return true;
    }
    if (command == "restart" && arguments.empty()) {
        // The program quits and starts again: a registry of its own scans anew.
        m_midiController->destroyAllDevices();
        // The new registry gets the same model as the old one and has no devices until a "scan".
        // The endpoints and their ids belong to the backend and the harness, so "send" still finds
        // its names.
        m_midiController = platform::make<QBMidiController>();
        m_midiController->setDJModel(m_model.get());
        return true;
    }
    if (command == "send" && arguments.size() >= 2) {
        // The name, then the bytes: the words from the end that are two hexadecimal digits.
        std::vector<std::uint8_t> bytes;
        // Counts the words that belong to the name, moving down from the end. For "send My Pad B0
        // 07 7F" it falls from 5 to 2, leaving "My Pad" and three bytes. The first word is kept
        // for the name whatever it looks like, but a later one such as the "02" of "Pad 02" counts
        // as a byte.
        std::size_t named = arguments.size();
        for (std::uint8_t byte = 0; named > 1 && parseHexByte(arguments[named - 1], byte); --named) bytes.insert(bytes.begin(), byte);
        std::string name;
        // Joined with single spaces, so only an endpoint name spaced that way can match.
        for (std::size_t i = 0; i < named; ++i) name += (i ? " " : "") + arguments[i];
        const auto source = m_endpoints.find(name);
        if (source == m_endpoints.end() || bytes.empty()) return false;
        // The clock does not move here, so replies sent while the loop empties carry the same time
        // as the packet.
        m_midiBackend->receive(source->second, std::move(bytes), QBMidiHostTimeNow());
        m_driver.runUntilIdle();
        writeSentPackets();
        return true;
    }
    // Reached when a known command has the wrong number or kind of arguments.
    return false;
}

// The single way out for text. The stamp is padded to eight characters with three decimals, so
// lines align: 1.5 seconds gives "   1.500 ".
void ControlHarness::write(const std::string& text)
{
    const double seconds = std::chrono::duration<double>(m_driver.now() - m_start).count();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%8.3f ", seconds);
    m_out << stamp << text << '\n';
}

// Null for any word but "1" and "2"; callers treat that as a malformed line. The pointer is not an
// owning one.
Turntable* ControlHarness::deckNamed(const std::string& word)
{
    if (word != "1" && word != "2") return nullptr;
    return m_model->turntableNumber(word == "1" ? 1 : 2).get();
}

bool ControlHarness::run(std::istream& script)
{
    std::string line;
    std::size_t number = 0;
    while (std::getline(script, line)) {
        // Counts blank and comment lines too, so the number in an error matches the script in an
        // editor.
        ++number;
        if (!runLine(line, number)) return false;
        writeSentPackets();
    }
    return true;
}

bool ControlHarness::runLine(const std::string& line, std::size_t number)
{
    std::istringstream words(line);
    std::string command;
    // Blank lines and comments succeed without doing anything. Only the first character of the
    // first word is tested, so a "#" later in a line is an ordinary argument.
    if (!(words >> command) || command.front() == '#') return true;
    std::vector<std::string> arguments;
    for (std::string word; words >> word;) arguments.push_back(word);
    // Returns false so that a command can report the error and fail in one statement.
    const auto malformed = [&] {
        write("error: line " + std::to_string(number) + ": cannot read \"" + line + "\"");
        return false;
    };
    double value = 0.0;
    // A new MIDI command needs its name here as well as a branch in `runMidiLine`; without the
    // name it ends as a malformed line.
    static const std::set<std::string> midiCommands = {"endpoint", "mapping", "control", "scan", "send", "learn", "assign", "light", "save", "clock", "restart"};
    if (midiCommands.contains(command))
        return runMidiLine(command, arguments, line) ? true : malformed();
    // Each condition tests the shape of the arguments along with the command, so a known command
    // with bad arguments falls through to the error at the end.
    if (command == "set" && arguments.size() == 2 && parseNumber(arguments[1], value)) {
        m_midi->setControlValue(value, arguments[0]);
        return true;
    }
    if (command == "model" && arguments.size() == 2 && parseNumber(arguments[1], value)) {
        // Goes straight to the model and not through `m_midi`, so no "set" line is written.
        m_model->setValueForKeyPath(platform::Value(value), arguments[0]);
        return true;
    }
    if (command == "press" && arguments.size() == 1) {
        m_midi->triggerAction(arguments[0]);
        return true;
    }
    // Negative times are refused: the clock only goes forward.
    if (command == "advance" && arguments.size() == 1 && parseNumber(arguments[0], value) && value >= 0.0) {
        m_driver.runFor(std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(value)));
        writeSentPackets();
        return true;
    }
    if (command == "watch" && arguments.size() == 1) {
        // A copy for the lambda, which lives on in `m_watches` long after the words of this line
        // are gone.
        const std::string path = arguments[0];
        m_watches.push_back(m_model->observe(path, platform::Observe::newValue, [this, path](const platform::Change& change) {
            write("change " + path + " " + shown(change.newValue));
        }));
        return true;
    }
    if (command == "expect" && arguments.size() == 2) {
        // Rounded to four decimals by `shown` before comparing. Equal text is enough, which serves
        // "none" and names; otherwise both must be numbers less than half of the last decimal
        // apart. For a third, shown as 0.3333, an expected 0.33333 passes and 0.3334 fails.
        const std::string actual = shown(m_model->valueForKeyPath(arguments[0]));
        double expected = 0.0;
        double got = 0.0;
        const bool equal = actual == arguments[1] ||
                           (parseNumber(arguments[1], expected) && parseNumber(actual, got) && std::fabs(expected - got) < 0.00005);
        write("expect " + arguments[0] + " " + arguments[1] + (equal ? " ok" : " FAILED: it is " + actual));
        // A failed expectation ends the script through the same false as a malformed line, but its
        // "FAILED" line is the only message.
        return equal;
    }
    if (command == "position" && arguments.size() == 2 && parseNumber(arguments[1], value)) {
        Turntable* deck = deckNamed(arguments[0]);
        if (!deck) return malformed();
        // Set in both places: the delegate answers when the turntable asks for its current time,
        // and the turntable is given its start position directly.
        m_positions[static_cast<std::size_t>(deck->turntableNumber() - 1)]->position = static_cast<float>(value);
        deck->setStartPosition(static_cast<float>(value));
        return true;
    }
    if (command == "load" && (arguments.size() == 2 || arguments.size() == 3) && parseNumber(arguments[1], value) && value > 0.0) {
        Turntable* deck = deckNamed(arguments[0]);
        double bpm = 0.0;
        // The deck and the optional tempo are checked before the song is touched, so a malformed
        // line leaves it unchanged.
        if (!deck || (arguments.size() == 3 && (!parseNumber(arguments[2], bpm) || bpm <= 0.0))) return malformed();
        Song& song = *deck->song();
        song.setDuration(static_cast<float>(value));
        if (bpm > 0.0) {
            // The analysis gives beats at twice the tempo; the song's grid keeps every second.
            platform::ValueArray beats;
            // 30 / bpm is half a beat. At 120 BPM the step is 0.25 s, so a song of 2 s gets eight
            // entries from 0 to 1.75, and keeping every second one leaves 0, 0.5, 1 and 1.5.
            for (double t = 0.0; t < value; t += 30.0 / bpm) beats.emplace_back(t);
            song.processor(Song::kBeatGridInfo)
                ->setProcessedAnalyzeInfo({{"beats", platform::Value(std::move(beats))},
                                           {"bpm", platform::Value(bpm)},
                                           {"firstDownBeatIndex", platform::Value(0)},
                                           {"timeSignatureIndex", platform::Value(4)}});
            // Works from the beats stored just above, so it has to follow them.
            song.generateNormalizedBeats();
        }
        // Set last, so that whatever reacts to the finished loading finds the duration and the
        // grid in place.
        song.setLoadingSuccess(true);
        return true;
    }
    return malformed();
}
