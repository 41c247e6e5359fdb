#include "ControlHarness.h"

#include "Classes/decks/Song.h"
#include "Classes/decks/SongProcessor.h"
#include "Classes/decks/Turntable.h"

#include "Platform/Foundation/RunLoop.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>

namespace {

// A number as the script writes it: booleans as 0 and 1, at most four decimals, no trailing zeros.
std::string shown(const platform::Value& value)
{
    if (value.isNoneOrNull()) return "none";
    if (value.kind() == platform::ValueKind::boolean) return value.toBool() ? "1" : "0";
    if (!value.isNumber()) return value.toString();
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value.toDouble());
    std::string number = text;
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
    return number == "-0" ? "0" : number;
}

bool parseNumber(const std::string& word, double& number)
{
    char* end = nullptr;
    number = std::strtod(word.c_str(), &end);
    return !word.empty() && end && *end == '\0' && std::isfinite(number);
}

}  // namespace

/// The control model whose every set the harness writes before the model acts on it.
class ControlHarness::RecordingModel final : public QBMidiModel {
public:
    RecordingModel(DJModel& model, ControlHarness& harness) : QBMidiModel(model, {}, true), m_harness(harness) {}
    void setControlValue(double value, const std::string& keyPath) override
    {
        m_harness.write("set " + keyPath + " " + shown(platform::Value(value)));
        QBMidiModel::setControlValue(value, keyPath);
    }

private:
    ControlHarness& m_harness;
};

ControlHarness::ControlHarness(std::ostream& out)
    : m_out(out), m_driver(platform::RunLoop::main(), std::make_shared<platform::ManualClock>()), m_start(m_driver.now())
{
    m_model = platform::make<DJModel>();
    m_model->init();
    m_midi = platform::make<RecordingModel>(*m_model, *this);
    for (int number : {1, 2}) {
        auto& position = m_positions[static_cast<std::size_t>(number - 1)];
        position = platform::make<DeckPosition>();
        m_model->turntableNumber(number)->setAudioTimeDelegate(position.get());
    }
}

ControlHarness::~ControlHarness()
{
    m_watches.clear();
    m_midi = nullptr;
    m_driver.runUntilIdle();
}

void ControlHarness::write(const std::string& text)
{
    const double seconds = std::chrono::duration<double>(m_driver.now() - m_start).count();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%8.3f ", seconds);
    m_out << stamp << text << '\n';
}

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
        ++number;
        if (!runLine(line, number)) return false;
    }
    return true;
}

bool ControlHarness::runLine(const std::string& line, std::size_t number)
{
    std::istringstream words(line);
    std::string command;
    if (!(words >> command) || command.front() == '#') return true;
    std::vector<std::string> arguments;
    for (std::string word; words >> word;) arguments.push_back(word);
    const auto malformed = [&] {
        write("error: line " + std::to_string(number) + ": cannot read \"" + line + "\"");
        return false;
    };
    double value = 0.0;
    if (command == "set" && arguments.size() == 2 && parseNumber(arguments[1], value)) {
        m_midi->setControlValue(value, arguments[0]);
        return true;
    }
    if (command == "model" && arguments.size() == 2 && parseNumber(arguments[1], value)) {
        m_model->setValueForKeyPath(platform::Value(value), arguments[0]);
        return true;
    }
    if (command == "press" && arguments.size() == 1) {
        m_midi->triggerAction(arguments[0]);
        return true;
    }
    if (command == "advance" && arguments.size() == 1 && parseNumber(arguments[0], value) && value >= 0.0) {
        m_driver.runFor(std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(value)));
        return true;
    }
    if (command == "watch" && arguments.size() == 1) {
        const std::string path = arguments[0];
        m_watches.push_back(m_model->observe(path, platform::Observe::newValue, [this, path](const platform::Change& change) {
            write("change " + path + " " + shown(change.newValue));
        }));
        return true;
    }
    if (command == "expect" && arguments.size() == 2) {
        const std::string actual = shown(m_model->valueForKeyPath(arguments[0]));
        double expected = 0.0;
        double got = 0.0;
        const bool equal = actual == arguments[1] ||
                           (parseNumber(arguments[1], expected) && parseNumber(actual, got) && std::fabs(expected - got) < 0.00005);
        write("expect " + arguments[0] + " " + arguments[1] + (equal ? " ok" : " FAILED: it is " + actual));
        return equal;
    }
    if (command == "position" && arguments.size() == 2 && parseNumber(arguments[1], value)) {
        Turntable* deck = deckNamed(arguments[0]);
        if (!deck) return malformed();
        m_positions[static_cast<std::size_t>(deck->turntableNumber() - 1)]->position = static_cast<float>(value);
        deck->setStartPosition(static_cast<float>(value));
        return true;
    }
    if (command == "load" && (arguments.size() == 2 || arguments.size() == 3) && parseNumber(arguments[1], value) && value > 0.0) {
        Turntable* deck = deckNamed(arguments[0]);
        double bpm = 0.0;
        if (!deck || (arguments.size() == 3 && (!parseNumber(arguments[2], bpm) || bpm <= 0.0))) return malformed();
        Song& song = *deck->song();
        song.setDuration(static_cast<float>(value));
        if (bpm > 0.0) {
            // The analysis gives beats at twice the tempo; the song's grid keeps every second.
            platform::ValueArray beats;
            for (double t = 0.0; t < value; t += 30.0 / bpm) beats.emplace_back(t);
            song.processor(Song::kBeatGridInfo)
                ->setProcessedAnalyzeInfo({{"beats", platform::Value(std::move(beats))},
                                           {"bpm", platform::Value(bpm)},
                                           {"firstDownBeatIndex", platform::Value(0)},
                                           {"timeSignatureIndex", platform::Value(4)}});
        }
        song.setLoadingSuccess(true);
        return true;
    }
    return malformed();
}
