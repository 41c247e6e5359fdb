/*
 * Turns model values into controller light messages. A change heard by an observation runs through
 * modelValueChanged and sendModelValue, which scales or switches it, then through
 * sendMidiValueConsideringBlinking, which either hands the output to the blink timer or sends it
 * as MIDI or a HID report. All of this works on one cached list of outputs, rebuilt by
 * outputMappings whenever m_combinedValid is false. The blinking list holds raw pointers to
 * outputs of that list, so after the mappings change updateObserving has to move or drop them
 * while the old outputs still live.
 */
#include "Classes/midi/QBMidiPacketSender.h"

#include "Classes/core/DJModelViewUtilities.h"
#include "Classes/decks/Turntable.h"
#include "Classes/midi/QBMidiControlMapping.h"
#include "Classes/midi/QBMidiDevice.h"
#include "Classes/midi/QBMidiHIDOutputElement.h"
#include "Classes/midi/QBMidiHIDReportDescriptor.h"
#include "Classes/midi/QBMidiPacketProcessor.h"
#include "Classes/midi/QBMidiSysexSendRequest.h"
#include "Classes/model/DJModel.h"

#include "Platform/Foundation/Timer.h"
#include "Platform/MIDI/MidiHostTime.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// A light that blinks while its key path says so: the play light nears the track's end, the
// cue light can set a cue, the loop light is setting a loop.
struct BlinkingTwin {
    std::string observed;
    std::string blinking;
};

// Built once, on first use: three pairs for five decks give 15 entries, such as
// "turntable1.isPlaying" with "turntable1.display.isApproachingEndOfSong". The "Selected" entries
// stay unresolved here, because they are compared with key paths as the mappings write them.
const std::vector<BlinkingTwin>& blinkingTwins()
{
    static const auto twins = [] {
        std::vector<BlinkingTwin> list;
        const std::array<std::pair<std::string_view, std::string_view>, 3> keys = {{
            {"isPlaying", "display.isApproachingEndOfSong"},
            {"isTraditionalCueOn", "isTraditionalCueSettable"},
            {"song.showLoopRegionLiveUpdateOrLoopingInView", "song.showLoopRegionLiveUpdateInView"},
        }};
        for (const auto& [observed, blinking] : keys)
            for (const std::string deck : {"1", "2", "3", "4", "Selected"})
                list.push_back({"turntable" + deck + "." + std::string(observed), "turntable" + deck + "." + std::string(blinking)});
        return list;
    }();
    return twins;
}

// Halves round away from zero, so 63.5 becomes 64.
int roundedMidiValue(float value) { return static_cast<int>(std::lround(value)); }

}  // namespace

const platform::ClassInfo& QBMidiPacketSender::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBMidiPacketSender>("QBMidiPacketSender", QBMidiAbstractPacketHandler::staticClassInfo());
    return info;
}

QBMidiPacketSender::QBMidiPacketSender(const platform::ValueArray& outputs, QBMidiDevice& device) : QBMidiAbstractPacketHandler(&device)
{
    setPropertyList(outputs);
    if (!device.turntableSelected()) device.setTurntableSelected(device.djModel().turntableNumber(1));
}

QBMidiPacketSender::~QBMidiPacketSender()
{
    destroy();
}

QBMidiPacketProcessor* QBMidiPacketSender::packetProcessor() const
{
    return device() ? device()->packetProcessor() : nullptr;
}

// The device is let go last, since stopObserving and the sends return early without one. The timer
// and the raw pointers of the blinking list go together, so no tick can reach an output of a
// finished sender.
void QBMidiPacketSender::destroy()
{
    QBMidiAbstractPacketHandler::destroy();
    if (!device()) return;
    if (m_blinkingTimer) m_blinkingTimer->invalidate();
    m_blinkingTimer.reset();
    m_blinkingMappings.clear();
    m_blinkingIndex = 0;
    clearDevice();
}

// The overrides take effect before startObserving sends the first values. performTeardown undoes
// the two in reverse order.
void QBMidiPacketSender::performSetup()
{
    if (const auto overrides = userDefaultOverrides(); !overrides.empty())
        m_overrides = QBMidiUserDefaultOverrides::shared().apply(overrides);
    startObserving();
    QBMidiAbstractPacketHandler::performSetup();
}

void QBMidiPacketSender::performTeardown()
{
    stopObserving();
    m_overrides.end();
    QBMidiAbstractPacketHandler::performTeardown();
}

platform::ValueArray QBMidiPacketSender::propertyList() const
{
    platform::ValueArray entries;
    for (const auto& output : m_outputMappings) entries.emplace_back(output->propertyList());
    return entries;
}

// Entries that are not dictionaries are skipped. The combined list is only marked stale, not
// cleared, so a following updateObserving can still compare the old outputs with the new ones.
void QBMidiPacketSender::setPropertyList(const platform::ValueArray& outputs)
{
    m_outputMappings.clear();
    const QBMidiHIDElementLookup lookup = device() ? device()->hidElementLookup() : QBMidiHIDElementLookup();
    for (const platform::Value& entry : outputs)
        if (entry.isDictionary()) m_outputMappings.push_back(QBMidiOutputMapping::fromPropertyList(entry.asDictionary(), lookup));
    m_combinedValid = false;
}

// The reference stays good only until the next rebuild, which reassigns the same vector; callers
// that may trigger one while looping take a copy.
const std::vector<std::shared_ptr<QBMidiOutputMapping>>& QBMidiPacketSender::outputMappings()
{
    if (m_combinedValid) return m_combinedOutputMappings;
    m_combinedOutputMappings = m_outputMappings;
    if (const QBMidiPacketProcessor* processor = packetProcessor()) {
        const auto lights = processor->controlOutputMappings();
        m_combinedOutputMappings.insert(m_combinedOutputMappings.end(), lights.begin(), lights.end());
    }
    // The count is taken before twins are added, so the search covers real outputs and a twin
    // never gets a twin itself.
    const std::size_t count = m_combinedOutputMappings.size();
    for (const BlinkingTwin& twin : blinkingTwins()) {
        for (std::size_t i = 0; i < count; ++i) {
            const auto& output = m_combinedOutputMappings[i];
            // The first unflipped output on the observed path gets the twin; further outputs on
            // that path get none.
            if (output->isFlipped() || output->keyPath() != twin.observed) continue;
            auto blinking = output->copy();
            blinking->setKeyPath(twin.blinking);
            blinking->setControlType("button-blinking");
            m_combinedOutputMappings.push_back(std::move(blinking));
            // Leaving the loop here also matters for memory: the push may have moved the vector,
            // and the reference to the output would no longer be valid.
            break;
        }
    }
    m_combinedValid = true;
    return m_combinedOutputMappings;
}

std::string QBMidiPacketSender::resolvedKeyPath(const std::string& keyPath) const
{
    return device() ? device()->keyPathForSelectedTurntable(keyPath) : keyPath;
}

platform::Value QBMidiPacketSender::modelValueForKeyPath(const std::string& keyPath) const
{
    return device() ? device()->djModel().valueForKeyPath(resolvedKeyPath(keyPath)) : platform::Value();
}

// Stored under the path as written but observed under the resolved one. The callback passes the
// written path on, so modelValueChanged can compare it directly with the outputs' key paths.
// Outputs sharing a path share one observation.
void QBMidiPacketSender::observeKeyPath(const std::string& keyPath)
{
    if (keyPath.empty() || m_observations.contains(keyPath)) return;
    m_observations[keyPath] = device()->djModel().observe(resolvedKeyPath(keyPath), platform::Observe::newValue | platform::Observe::oldValue,
                                                          [this, keyPath](const platform::Change& change) { modelValueChanged(keyPath, change); });
}

void QBMidiPacketSender::observeAllKeyPaths()
{
    // Dropping everything first is what makes "turntableSelected" paths follow a new deck: their
    // keys do not change, so observeKeyPath would otherwise keep the observation of the old deck.
    m_observations.clear();
    for (const auto& output : outputMappings()) observeKeyPath(output->keyPath());
    if (m_learnSnapshot) {
        m_learnSnapshot->clear();
        for (const auto& [keyPath, observation] : m_observations) m_learnSnapshot->insert(keyPath);
    }
}

void QBMidiPacketSender::startObserving()
{
    if (!device() || !device()->hasOutput()) return;
    m_observing = true;
    observeAllKeyPaths();
    for (const auto& output : outputMappings()) updateMappingForActiveState(*output);
}

// The flag and the observations go before the minimums are sent, so that no model change is passed
// on to the lights afterwards. Without a preceding startObserving nothing is sent.
void QBMidiPacketSender::stopObserving()
{
    if (!device() || !device()->hasOutput() || !m_observing) return;
    m_observing = false;
    m_observations.clear();
    for (const auto& output : outputMappings())
        if (output->isActive()) sendMidiValueConsideringBlinking(static_cast<float>(output->midiMinValue()), output.get());
}

// The snapshot has to stand before set-up, because observeAllKeyPaths fills it only when it
// exists.
void QBMidiPacketSender::start()
{
    midiLearnUpdate();
    QBMidiAbstractPacketHandler::start();
}

// A snapshot already taken is left as it is. Once it is dropped, updateObserving goes back to
// renewing all observations.
void QBMidiPacketSender::midiLearnUpdate()
{
    const bool learning = device() && device()->midiLearn();
    if (learning && !m_learnSnapshot) {
        m_learnSnapshot.emplace();
        for (const auto& [keyPath, observation] : m_observations) m_learnSnapshot->insert(keyPath);
    } else if (!learning) {
        m_learnSnapshot.reset();
    }
}

// Needs a snapshot. With a snapshot of paths A and B and outputs now reading B and C, A is
// dropped, C is observed and returned, and the observation of B is not touched.
std::set<std::string> QBMidiPacketSender::moveSnapshotObservations()
{
    std::set<std::string> used;
    for (const auto& output : outputMappings())
        if (!output->keyPath().empty()) used.insert(output->keyPath());
    for (auto it = m_learnSnapshot->begin(); it != m_learnSnapshot->end();) {
        if (used.contains(*it)) {
            ++it;
            continue;
        }
        // The observation is erased first, since the iterator's string is gone once the snapshot
        // entry is erased.
        m_observations.erase(*it);
        it = m_learnSnapshot->erase(it);
    }
    std::set<std::string> added;
    for (const std::string& keyPath : used) {
        if (m_learnSnapshot->contains(keyPath)) continue;
        observeKeyPath(keyPath);
        m_learnSnapshot->insert(keyPath);
        added.insert(keyPath);
    }
    return added;
}

// Settles what each output that left the list leaves behind on the controller. An output still
// present as the same object is passed over; the rest are judged by equality and by address. The
// caller must keep the previous outputs alive, as the blinking list may still point to them.
void QBMidiPacketSender::retireOutputs(const std::vector<std::shared_ptr<QBMidiOutputMapping>>& previous)
{
    const auto& current = outputMappings();
    for (const auto& output : previous) {
        if (std::any_of(current.begin(), current.end(), [&](const auto& o) { return o.get() == output.get(); })) continue;
        const auto equal = std::find_if(current.begin(), current.end(), [&](const auto& o) { return o->isEqual(*output); });
        if (isBlinking(output.get())) {
            // An equal output (a copy of the working list, a blinking twin made again) blinks on.
            if (equal != current.end()) std::replace(m_blinkingMappings.begin(), m_blinkingMappings.end(), output.get(), equal->get());
            else sendBlinkingOn(false, output.get());
            continue;
        }
        // A blinking twin that does not blink shows nothing of its own.
        if (equal != current.end() || !output->isActive() || output->controlTypeTag() == 2) continue;
        // A light nothing drives any more would stay as the output left it.
        if (std::none_of(current.begin(), current.end(), [&](const auto& o) { return o->matchesMapping(*output); }))
            sendMidiValue(static_cast<float>(output->midiMinValue()), output.get());
    }
}

// The order matters: the old list is copied, the new one built, blinking and dark lights settled,
// observations moved, and only then are values sent. When not observing, marking the list stale is
// enough, because startObserving later shows every output.
void QBMidiPacketSender::updateObserving(const QBMidiOutputMapping* edited, QBMidiOutputMapping* before)
{
    const auto previous = m_combinedOutputMappings;  // keeps the old outputs alive until the new list stands
    m_combinedValid = false;
    if (!m_observing) return;
    const auto& current = outputMappings();
    retireOutputs(previous);
    std::set<std::string> added;
    if (m_learnSnapshot) added = moveSnapshotObservations();
    else observeAllKeyPaths();
    // Only a light that is new to the list, reads a key path new to it or was edited shows its
    // value: the others show it already.
    for (const auto& output : current) {
        const bool known = std::any_of(previous.begin(), previous.end(), [&](const auto& o) { return o->isEqual(*output); });
        // An output edited in place is in both lists and equals itself, so it counts as known; the
        // pointer comparison is what makes it show its value again.
        if (!known || added.contains(output->keyPath()) || output.get() == edited) updateMappingForActiveState(*output);
    }
    if (edited && before && !before->matchesMapping(*edited)) restoreAddressLeftBy(*before);
}

// All paths are observed anew, but only outputs that follow the selected deck send. When not
// observing there is nothing to do, as startObserving resolves the paths afresh.
void QBMidiPacketSender::turntableSelectedDidChange()
{
    if (!m_observing) return;
    observeAllKeyPaths();
    for (const auto& output : outputMappings())
        if (output->keyPath().starts_with("turntableSelected")) updateMappingForActiveState(*output);
}

void QBMidiPacketSender::modelValueChanged(const std::string& keyPath, const platform::Change& change)
{
    if (!device() || !device()->isEnabled()) return;
    // Setting a model property to the value it already has sends nothing.
    if (change.newValue.isNoneOrNull() || change.newValue == change.oldValue) return;
    const float value = change.newValue.toFloat();
    // Copied: a send may rebuild the list.
    const auto outputs = outputMappings();
    for (const auto& output : outputs)
        if (output->isActive() && output->keyPath() == keyPath) sendModelValue(value, output.get());
}

// An output's condition may be its own or that of the control it belongs to. An inactive output
// with neither sends nothing.
void QBMidiPacketSender::updateMappingForActiveState(QBMidiOutputMapping& output)
{
    const bool hasCondition = !output.condition().empty() || (output.control() && !output.control()->condition().empty());
    if (output.isActive()) sendCurrentValueForMapping(&output);
    else if (hasCondition) sendMidiValueConsideringBlinking(0.0f, &output);
}

// The list comes in with the lights switched by their controls, and those switched by their own
// condition are added. Conditions are evaluated even when not observing, so the active states are
// right when observing starts.
void QBMidiPacketSender::modifierStateDidChange(const QBMidiMappingCondition::ModifierState& state, std::vector<QBMidiOutputMapping*> switched)
{
    for (const auto& output : outputMappings())
        if (!output->condition().empty() && output->evaluateConditionWithState(state)) switched.push_back(output.get());
    if (!m_observing) return;
    for (QBMidiOutputMapping* output : switched) updateMappingForActiveState(*output);
}

void QBMidiPacketSender::sendCurrentValueForMapping(QBMidiOutputMapping* output)
{
    if (!output) return;
    if (output->keyPath().empty()) {
        sendMidiValue(static_cast<float>(output->midiMinValue()), output);
        return;
    }
    const platform::Value value = modelValueForKeyPath(output->keyPath());
    sendModelValue(value.toFloat(), output);
}

// The model value first becomes a view value. When blending, 0.25 between 0 and 127 gives 31.75,
// sent as 32; with the ends given as 127 and 0 it gives 95.25, sent as 95. The two flips cancel
// each other.
void QBMidiPacketSender::sendModelValue(float modelValue, QBMidiOutputMapping* output)
{
    if (!output) return;
    float a = DJModelViewUtilities::viewValueForModelValue(modelValue, resolvedKeyPath(output->keyPath()));
    const float minimum = static_cast<float>(output->midiMinValue());
    const float maximum = static_cast<float>(output->midiMaxValue());
    float midi = 0.0f;
    if (output->blend() && output->canBlend()) {
        if (output->modelFlipped()) a = 1.0f - a;
        if (output->isFlipped()) a = 1.0f - a;
        // Between the two ends whichever way round they are given.
        midi = std::clamp(minimum + a * (maximum - minimum), 0.0f, 127.0f);
    } else {
        // Each comparison inverts the state when its flag is set: a view value of 0 with only the
        // model flipped counts as on and sends the maximum. Any value other than 0, such as 0.5,
        // counts as on before the flips.
        const bool on = ((a != 0.0f) != output->modelFlipped()) != output->isFlipped();
        midi = on ? maximum : minimum;
    }
    sendMidiValueConsideringBlinking(midi, output);
}

void QBMidiPacketSender::sendMidiValueConsideringBlinking(float midiValue, QBMidiOutputMapping* output)
{
    if (!output) return;
    // For a blinking output the value only says whether to blink: with a minimum of 0, 127 starts
    // it and 0.4, which rounds to 0, stops it.
    if (output->controlTypeTag() == 2) sendBlinkingOn(roundedMidiValue(midiValue) != output->midiMinValue(), output);
    else sendMidiValue(midiValue, output);
}

void QBMidiPacketSender::sendMidiValue(float midiValue, QBMidiOutputMapping* output)
{
    if (output && output->isHID()) {
        sendHidValue(midiValue, *output);
        return;
    }
    // A negative channel, message type or data number marks an address that is not set, and
    // nothing is sent.
    if (!output || output->midiChannel() < 0 || output->midiMessageType() < 0 || output->midiData() < 0) return;
    const auto channel = static_cast<std::uint8_t>(output->midiChannel());
    const auto data = static_cast<std::uint8_t>(output->midiData());
    if (output->isHighRes()) {
        // Multiplying by 129 stretches 0 to 127 over the full 14 bits: 127 gives 16383 and 64
        // gives 8256, which is 64 in both 7-bit halves. Fractions survive here that the 7-bit send
        // below rounds away.
        sendHighResValue(static_cast<std::uint16_t>(std::clamp(std::lround(midiValue * 129.0f), 0L, 16383L)), channel, output->midiMessageType(),
                         data, output->highResOffset());
        return;
    }
    sendValue(static_cast<std::uint8_t>(std::clamp(roundedMidiValue(midiValue), 0, 127)), channel, output->midiMessageType(), data);
}

void QBMidiPacketSender::sendHidValue(float midiValue, QBMidiOutputMapping& output)
{
    auto* element = dynamic_cast<QBMidiHIDOutputElement*>(output.hidElement().get());
    const auto report = element ? element->reportDescriptor() : nullptr;
    if (!report || !device() || !device()->isEnabled()) return;
    // The element has to take the value before the report is written, because the report's data is
    // what goes out.
    element->setMidiValue(std::clamp(midiValue, 0.0f, 127.0f));
    device()->writeHIDData(report->data());
}

bool QBMidiPacketSender::isBlinking(const QBMidiOutputMapping* output) const
{
    return std::find(m_blinkingMappings.begin(), m_blinkingMappings.end(), output) != m_blinkingMappings.end();
}

// Outputs share one timer and so blink in step. The first one starts the timer and is lit at once;
// one that joins later waits for the next tick. Switching off removes each entry of the output,
// even if it was added more than once.
void QBMidiPacketSender::sendBlinkingOn(bool on, QBMidiOutputMapping* output)
{
    if (!output) return;
    if (on) {
        m_blinkingMappings.push_back(output);
        if (!m_blinkingTimer) {
            m_blinkingTimer = platform::Timer::schedule<QBMidiPacketSender>(*this, kBlinkInterval, platform::Repeats::yes,
                                                                            [](QBMidiPacketSender& sender, platform::Timer&) { sender.blinkTick(); });
            blinkTick();
        }
        return;
    }
    const bool wasBlinking = isBlinking(output);
    std::erase(m_blinkingMappings, output);
    if (m_blinkingMappings.empty() && m_blinkingTimer) {
        m_blinkingTimer->invalidate();
        m_blinkingTimer.reset();
        // Starting again from 0 makes the next blinking begin with the lit phase.
        m_blinkingIndex = 0;
    }
    // An edit may have changed the control type of an output that was blinking, so either sign is
    // enough to restore its address. An output with neither has nothing to restore.
    if (!wasBlinking && output->controlTypeTag() != 2) return;
    restoreAddressLeftBy(*output);
}

void QBMidiPacketSender::restoreAddressLeftBy(QBMidiOutputMapping& left)
{
    // The light shows what another output of the same element says, or goes dark.
    for (const auto& other : outputMappings()) {
        // The first match decides. Passing over blinking outputs also keeps the send from coming
        // back here through sendBlinkingOn.
        if (other.get() == &left || other->controlTypeTag() == 2 || !other->isActive() || !other->matchesMapping(left)) continue;
        if (!other->keyPath().empty()) sendCurrentValueForMapping(other.get());
        return;
    }
    sendMidiValue(static_cast<float>(left.midiMinValue()), &left);
}

void QBMidiPacketSender::blinkTick()
{
    if (m_blinkingPaused) return;
    const bool lit = m_blinkingIndex++ % 2 == 0;
    for (QBMidiOutputMapping* output : std::vector(m_blinkingMappings))
        sendMidiValue(static_cast<float>(lit ? output->midiMaxValue() : output->midiMinValue()), output);
}

// Message type 1 on channel 0 gives status 0x90, a note on; type 3 on channel 2 gives 0xB2, a
// control change. The masks keep data bytes below 0x80, since a higher byte would be read as a
// status. sendMidiPacket checks the device.
void QBMidiPacketSender::sendValue(std::uint8_t value, std::uint8_t channel, int messageType, std::uint8_t data)
{
    const std::array<std::uint8_t, 3> bytes = {static_cast<std::uint8_t>(0x80 | (messageType & 7) << 4 | (channel & 0x0F)),
                                               static_cast<std::uint8_t>(data & 0x7F), static_cast<std::uint8_t>(value & 0x7F)};
    sendMidiPacket(bytes);
}

// Sends the upper 7 bits, then the lower 7 under the data number plus the offset: 10000 on
// controller 7 goes out as 78 on 7 and 16 on 39. Both packets carry the same time stamp and leave
// in one call. The device is checked here because this path bypasses sendMidiPacket.
void QBMidiPacketSender::sendHighResValue(std::uint16_t value, std::uint8_t channel, int messageType, std::uint8_t data, int highResOffset)
{
    if (!device() || !device()->isEnabled() || !device()->destinationEndpoint()) return;
    const auto status = static_cast<std::uint8_t>(0x80 | (messageType & 7) << 4 | (channel & 0x0F));
    const std::array<std::uint8_t, 3> high = {status, static_cast<std::uint8_t>(data & 0x7F), static_cast<std::uint8_t>((value >> 7) & 0x7F)};
    const std::array<std::uint8_t, 3> low = {status, static_cast<std::uint8_t>((data + highResOffset) & 0x7F), static_cast<std::uint8_t>(value & 0x7F)};
    const std::uint64_t now = QBMidiHostTimeNow();
    const std::array<platform::MidiPacketView, 2> packets = {platform::MidiPacketView{now, high}, platform::MidiPacketView{now, low}};
    device()->destinationEndpoint()->send(packets);
}

// With the limit of 272, up to 258 bytes pass (272 - 14); a longer message is dropped whole,
// without being cut or reported.
void QBMidiPacketSender::sendMidiPacket(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty() || !device() || !device()->isEnabled() || !device()->destinationEndpoint()) return;
    // A packet list holds its count and, per packet, a time stamp and a length besides the bytes.
    if (bytes.size() + 14 > kMaximumPacketListBytes) return;
    device()->destinationEndpoint()->send(bytes, QBMidiHostTimeNow());
}

// False means that nothing was started, as with a disabled device or one without a destination.
// The request is taken by reference and stays the caller's.
bool QBMidiPacketSender::sendSysexAsynchronously(QBMidiSysexSendRequest& request)
{
    if (!device() || !device()->isEnabled() || !device()->destinationEndpoint()) return false;
    return request.sendToDestinationEndpoint(*device()->destinationEndpoint());
}
