/*
 * Turns incoming MIDI packets into changes of the shared model. Packets are parsed on the
 * endpoint's read thread, and each event then hops to the main queue, where it is matched against
 * the control mappings, converted to a model value or scratching event, and applied through button
 * mode, pickup or plainly. While the device learns, a working copy of the mappings takes the edits
 * until they are saved or reverted. Whenever the list in use changes, the edit observers, the
 * remembered raw mapping pointers and the packet sender have to be brought along. Call start to
 * receive packets and destroy to detach.
 */
#include "Classes/midi/QBMidiPacketProcessor.h"

#include "Classes/core/DJModelViewUtilities.h"
#include "Classes/decks/Turntable.h"
#include "Classes/midi/QBMidiApplication.h"
#include "Classes/midi/QBMidiDevice.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/midi/QBMidiModelMetadata.h"
#include "Classes/midi/QBMidiPacketSender.h"
#include "Classes/model/DJModel.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/MIDI/MidiHostTime.h"

#include <algorithm>
#include <cmath>

namespace {

QBMidiPacketProcessor::ModelFactory& modelFactory()
{
    // A function-local static exists from its first use on, so the factory can be set even while
    // other statics are still being initialised. Left empty, the constructor builds a plain
    // QBMidiModel.
    static QBMidiPacketProcessor::ModelFactory factory;
    return factory;
}

double roundHalfAway(double value) { return std::round(value); }

// The view value (0 … 1) of a shared-model value, or none when it is no number.
std::optional<double> viewValue(const platform::Value& value, const std::string& keyPath)
{
    if (!value.isNumber()) return std::nullopt;
    return DJModelViewUtilities::viewValueForModelValue(value.toFloat(), keyPath);
}

}  // namespace

const platform::ClassInfo& QBMidiPacketProcessor::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBMidiPacketProcessor>("QBMidiPacketProcessor", QBMidiAbstractPacketHandler::staticClassInfo())
            .property(kControlMappings, platform::ValueKind::int64, [](platform::Object& o) {
                // The property publishes the number of mappings, not the mappings themselves.
                return platform::Value(static_cast<std::int64_t>(static_cast<QBMidiPacketProcessor&>(o).controlMappings().size()));
            })
            .property(kIsEdited, platform::ValueKind::boolean,
                      [](platform::Object& o) { return platform::Value(static_cast<QBMidiPacketProcessor&>(o).isEdited()); });
    return info;
}

void QBMidiPacketProcessor::setModelFactory(ModelFactory factory)
{
    modelFactory() = std::move(factory);
}

QBMidiPacketProcessor::QBMidiPacketProcessor(const platform::ValueArray& controls, const platform::ValueArray& disregardedControls,
                                             const platform::ValueDictionary& userInfo, QBMidiDevice& device)
    : QBMidiAbstractPacketHandler(&device), m_disregardedControls(disregardedControls), m_userInfo(userInfo), m_parser(userInfo)
{
    // Looked up once for the whole list. Entries that are no dictionaries are skipped, so a
    // mapping's index can be lower than that of its entry.
    const QBMidiHIDElementLookup lookup = device.hidElementLookup();
    for (const platform::Value& entry : controls)
        if (entry.isDictionary()) m_controlMappings.push_back(QBMidiControlMapping::fromPropertyList(entry.asDictionary(), lookup));
    observeMappingEdits();
    // The model has to exist before the observers below are added, because they listen only to
    // notifications sent by this very object.
    m_model = modelFactory() ? modelFactory()(device.djModel(), userInfo) : platform::make<QBMidiModel>(device.djModel(), userInfo);
    auto& center = platform::NotificationCenter::defaultCenter();
    // The notification centre keeps the callbacks, so they hold the processor weakly; a strong
    // reference would keep it alive until destroy.
    platform::Weak<QBMidiPacketProcessor> weak(this);
    m_notifications.push_back(center.addObserver(QBMidiApplication::kTurntableSelectedChangeNotification, m_model.get(),
                                                 [weak](const platform::Notification& notification) {
                                                     const auto self = weak.lock();
                                                     if (!self || !self->device()) return;
                                                     const auto it = notification.userInfo.find("turntable");
                                                     if (it == notification.userInfo.end()) return;
                                                     if (auto* deck = it->second.as<Turntable>()) self->device()->setTurntableSelected(platform::Ref<Turntable>(deck));
                                                 }));
    m_notifications.push_back(center.addObserver(QBMidiApplication::kTurntableSelectedToggleNotification, m_model.get(),
                                                 [weak](const platform::Notification&) {
                                                     const auto self = weak.lock();
                                                     if (!self || !self->device()) return;
                                                     QBMidiDevice& device = *self->device();
                                                     device.setTurntableSelected(device.djModel().otherTurntableTo(device.turntableSelected()));
                                                 }));
}

QBMidiPacketProcessor::~QBMidiPacketProcessor()
{
    destroy();
}

QBMidiPacketSender* QBMidiPacketProcessor::packetSender() const
{
    return device() ? device()->packetSender() : nullptr;
}

void QBMidiPacketProcessor::start()
{
    if (!device()) return;
    m_source = device()->sourceEndpoint();
    if (m_source) m_source->addReceiver(*this);
    // The device may already be learning when the processor starts, in which case the working copy
    // is made here.
    midiLearnUpdate();
    QBMidiAbstractPacketHandler::start();
}

void QBMidiPacketProcessor::destroy()
{
    QBMidiAbstractPacketHandler::destroy();
    // The device pointer also tells whether teardown is still due: clearDevice at the end makes a
    // second call, such as the destructor's after an explicit destroy, stop here.
    if (!device()) return;
    m_notifications.clear();
    // Mappings are shared and can outlive the processor, so the raw observer pointer in them has
    // to be cleared.
    for (const auto& mapping : m_editObservedMappings) mapping->setEditObserver(nullptr);
    m_editObservedMappings.clear();
    // After this no delivery runs on the read thread: the parser is the main thread's again.
    if (m_source) m_source->removeReceiver(*this);
    m_source = nullptr;
    clearDevice();
}

void QBMidiPacketProcessor::didPerformSetupChanged()
{
    // Brings mapping conditions and lights in line with the current modifiers once setup is done.
    if (didPerformSetup()) modifierStateDidChange();
}

void QBMidiPacketProcessor::setControlMappings(std::vector<std::shared_ptr<QBMidiControlMapping>> mappings)
{
    {
        // While learning, the fresh working copy is announced instead.
        std::optional<platform::ChangeNotice> notice;
        if (!m_learnedMappings) notice.emplace(*this, kControlMappings);
        // The notice ends with this scope, right after the swap and before the calls below.
        m_controlMappings = std::move(mappings);
    }
    // Unsaved learned changes are dropped with the old copy. If the device is still learning,
    // midiLearnUpdate then copies the new list, because it does so only when no working copy
    // exists.
    if (m_learnedMappings) m_learnedMappings.reset();
    midiLearnUpdate();
    controlMappingsDidChange();
}

void QBMidiPacketProcessor::controlMappingsDidChange()
{
    observeMappingEdits();
    // Both containers hold raw pointers into the previous list, so entries must not survive a
    // change of it. A button held with the modifier during the change is forgotten.
    m_currentMappingsWithModifier.clear();
    m_ignoreNextEventForMappings.clear();
    if (QBMidiPacketSender* sender = packetSender()) sender->updateObserving();
}

void QBMidiPacketProcessor::observeMappingEdits()
{
    for (const auto& mapping : m_editObservedMappings) mapping->setEditObserver(nullptr);
    // Keeping shared pointers keeps removed mappings alive until the next call, which must still
    // reach them to detach the observer.
    m_editObservedMappings = controlMappings();
    for (const auto& mapping : m_editObservedMappings) mapping->setEditObserver(this);
}

void QBMidiPacketProcessor::mappingWillEdit(QBMidiMapping& mapping)
{
    // Only the mappings of the list are observed, and they are all controls.
    const auto& output = static_cast<QBMidiControlMapping&>(mapping).output();
    // The output is edited in place, so its old address and key path are gone after the edit
    // unless copied now. A mapping without a light leaves null.
    m_lightBeforeEdit = output ? output->copy() : nullptr;
}

void QBMidiPacketProcessor::mappingDidEdit(QBMidiMapping& mapping)
{
    {
        // The edit is already applied, so the notice opens and closes at once, and whoever then
        // asks isEdited gets the new answer.
        const platform::ChangeNotice notice(*this, kIsEdited);
    }
    // The edit may have moved the mapping's light to another address or key path, or changed
    // how it shows its value.
    const std::shared_ptr<QBMidiOutputMapping> before = std::move(m_lightBeforeEdit);
    // Either light can be null, when the edit added or removed the output.
    if (QBMidiPacketSender* sender = packetSender())
        sender->updateObserving(static_cast<QBMidiControlMapping&>(mapping).output().get(), before.get());
}

void QBMidiPacketProcessor::midiLearnUpdate()
{
    // Without a device this counts as not learning, so an existing working copy is dropped.
    const bool learning = device() && device()->midiLearn();
    if (learning && !m_learnedMappings) {
        const platform::ChangeNotice notice(*this, kControlMappings);
        m_learnedMappings.emplace();
        // Copies, not shared pointers: edits must leave m_controlMappings untouched, both for
        // isEdited to compare against and for a revert to return to.
        for (const auto& mapping : m_controlMappings) m_learnedMappings->push_back(mapping->copy());
        controlMappingsDidChange();
    } else if (!learning && m_learnedMappings) {
        const platform::ChangeNotice notice(*this, kControlMappings);
        // Leaving learn mode discards whatever was not saved; midiLearnSave has to run before.
        m_learnedMappings.reset();
        for (const auto& mapping : m_controlMappings) mapping->midiLearnReset();
        controlMappingsDidChange();
    }
}

bool QBMidiPacketProcessor::isEdited() const
{
    if (!m_learnedMappings) return false;
    // The four-iterator form also compares lengths, so an added or removed mapping counts as an
    // edit, and so does a changed order. Contents are compared because the two lists never share
    // objects after copying.
    return !std::equal(m_learnedMappings->begin(), m_learnedMappings->end(), m_controlMappings.begin(), m_controlMappings.end(),
                       [](const auto& a, const auto& b) { return a->isEqual(*b); });
}

void QBMidiPacketProcessor::midiLearnSave()
{
    if (!isEdited()) return;
    // The fresh working copy is announced.
    m_controlMappings.clear();
    // Copies again, so the saved list shares no mapping with the working copy that observers may
    // still hold.
    for (const auto& mapping : *m_learnedMappings) m_controlMappings.push_back(mapping->copy());
    // Dropping the working copy is what makes midiLearnUpdate create a new one, as it leaves an
    // existing copy alone.
    m_learnedMappings.reset();
    midiLearnUpdate();
}

void QBMidiPacketProcessor::midiLearnRevert()
{
    if (!isEdited()) return;
    // The fresh working copy is announced.
    m_learnedMappings.reset();
    midiLearnUpdate();
}

void QBMidiPacketProcessor::insertControlMapping(std::shared_ptr<QBMidiControlMapping> mapping, std::size_t index)
{
    // Insertion works on the working copy only; outside learn mode the mapping is ignored.
    if (!m_learnedMappings || !mapping) return;
    // A mapping without a target takes that of the last mapping in the list, whatever index it is
    // inserted at.
    if (mapping->targetKey().empty() && !m_learnedMappings->empty()) mapping->setTargetKey(m_learnedMappings->back()->targetKey());
    // Clamped before the notice is built, so the announced index is the real one and an index past
    // the end appends.
    index = std::min(index, m_learnedMappings->size());
    {
        const platform::ChangeNotice notice(*this, kControlMappings, platform::ChangeKind::insertion, {index});
        m_learnedMappings->insert(m_learnedMappings->begin() + static_cast<std::ptrdiff_t>(index), std::move(mapping));
    }
    controlMappingsDidChange();
}

void QBMidiPacketProcessor::removeControlMappingAtIndex(std::size_t index)
{
    if (!m_learnedMappings || index >= m_learnedMappings->size()) return;
    {
        const platform::ChangeNotice notice(*this, kControlMappings, platform::ChangeKind::removal, {index});
        m_learnedMappings->erase(m_learnedMappings->begin() + static_cast<std::ptrdiff_t>(index));
    }
    controlMappingsDidChange();
}

bool QBMidiPacketProcessor::midiLearnIgnoreEvent(const QBMidiEvent& event) const
{
    const int type = event.messageType();
    // Events of these types are never learned, whatever the disregarded list says.
    if (type == 4 || type == 5 || type == 7) return true;
    if (event.hidElement) return event.hidElement->ignoreForMidiLearn();
    // Disregarded controls are stored as one number, status times 256 plus data byte: status 176
    // with data 7 gives 45063. Integers this small are exact in a double, so comparing with ==
    // works.
    const double number = event.status * 256.0 + event.data;
    return std::any_of(m_disregardedControls.begin(), m_disregardedControls.end(),
                       [&](const platform::Value& control) { return control.isNumber() && control.toDouble() == number; });
}

void QBMidiPacketProcessor::learnFromEvent(const QBMidiEvent& event, const std::vector<QBMidiControlMapping*>& matches, bool modifier)
{
    // When several mappings match, only the first one learns from the event.
    QBMidiControlMapping* target = matches.empty() ? nullptr : matches.front();
    if (!target) {
        if (midiLearnIgnoreEvent(event)) return;
        auto learned = event.hidElement
                           ? std::make_shared<QBMidiControlMapping>(event.hidElement, modifier, std::string())
                           : std::make_shared<QBMidiControlMapping>(event.channel(), event.messageType(), event.data, modifier, std::string());
        // The raw pointer is taken before the move empties the shared pointer; afterwards the list
        // owns the mapping.
        target = learned.get();
        insertControlMapping(std::move(learned), m_learnedMappings ? m_learnedMappings->size() : 0);
    }
    target->addMidiLearnValue(static_cast<float>(event.value));
    // Events with value 0 do not report an activation, so letting go of a button does not call the
    // handler a second time.
    if (target->midiMessageType() != 0 && event.value != 0.0 && device() && device()->mappingActivatedHandler())
        device()->mappingActivatedHandler()(*target);
}

platform::ValueArray QBMidiPacketProcessor::propertyList() const
{
    platform::ValueArray entries;
    for (const auto& mapping : controlMappings()) entries.emplace_back(mapping->propertyList());
    return entries;
}

std::vector<std::shared_ptr<QBMidiOutputMapping>> QBMidiPacketProcessor::controlOutputMappings() const
{
    std::vector<std::shared_ptr<QBMidiOutputMapping>> outputs;
    for (const auto& mapping : controlMappings())
        if (mapping->output()) outputs.push_back(mapping->output());
    return outputs;
}

bool QBMidiPacketProcessor::hasScratchingMappings() const
{
    const auto& paths = QBMidiModel::scratchingEventKeyPaths();
    // Looks at the saved list, so a mapping under learning counts only once it is saved. Key paths
    // are compared as written, without resolving the selected turntable.
    return std::any_of(m_controlMappings.begin(), m_controlMappings.end(), [&](const auto& m) { return paths.contains(m->keyPath()); });
}

void QBMidiPacketProcessor::midiEndpointReceived(platform::MidiEndpoint&, std::span<const platform::MidiPacketView> packets)
{
    QBMidiDevice* owner = device();
    if (!owner || !owner->isEnabled() || packets.empty()) return;
    const double ticksPerSecond = QBMidiHostTicksPerSecond();
    for (const platform::MidiPacketView& packet : packets)
        m_parser.parsePacket(packet.bytes, static_cast<double>(packet.timeStamp) / ticksPerSecond, [this](QBMidiEvent&& event) {
            // The block holds a strong reference, so the processor lives until the event has run.
            // destroy may come in between, which is why processEvent asks for the device again.
            platform::mainQueue().async([self = platform::Ref<QBMidiPacketProcessor>(this), event = std::move(event)] { self->processEvent(event); });
        });
}

std::vector<QBMidiControlMapping*> QBMidiPacketProcessor::midiMappingsForEvent(const QBMidiEvent& event, bool modifier)
{
    std::vector<QBMidiControlMapping*> matches;
    const int channel = event.channel();
    const int type = event.messageType();
    const int data = event.data;
    const QBMidiHIDElement* element = event.hidElement.get();
    // Buttons pressed with the modifier held are tried first and without asking isActive, so a
    // release still reaches its mapping when the modifier or a condition changed in the meantime.
    // A match here ends the search.
    for (QBMidiControlMapping* mapping : m_currentMappingsWithModifier)
        if (mapping->matchesChannelMessageTypeDataModifier(channel, type, data, modifier, true, element)) matches.push_back(mapping);
    if (!matches.empty()) return matches;
    for (const auto& mapping : controlMappings())
        if (mapping->isActive() && mapping->matchesChannelMessageTypeDataModifier(channel, type, data, modifier, false, element))
            matches.push_back(mapping.get());
    return matches;
}

bool QBMidiPacketProcessor::processEvent(const QBMidiEvent& event)
{
    if (!device()) return false;
    // Applying a value can release the last outside reference to the processor; this one lasts
    // until the method returns.
    const platform::Ref<QBMidiPacketProcessor> keep(this);
    // Read once up front, since a mapping handled below may itself change the modifier.
    const bool modifier = m_model->modifier();
    const bool learning = device()->midiLearn();
    auto matches = midiMappingsForEvent(event, modifier);
    // With the modifier held, a control that has no modifier mapping falls back to its normal one.
    // Not while learning, where the empty result lets learnFromEvent create a modifier mapping.
    if (matches.empty() && !learning && modifier) matches = midiMappingsForEvent(event, false);
    bool handled = false;
    for (QBMidiControlMapping* mapping : matches) {
        const std::string key = mapping->actionKey();
        if (key.empty()) continue;
        // The event is swallowed once, but its value is kept so that the next step of an absolute
        // rotary is measured from the right position.
        if (m_ignoreNextEventForMappings.erase(mapping)) {
            mapping->lastMidiValue = event.value;
            continue;
        }
        // Stays 0 unless an absolute rotary fills it. The result is stored only after processing,
        // because the conversion still reads the mapping's old overflow and last value.
        std::int32_t overflow = 0;
        const Value value = midiModelValueForEvent(event, key, mapping, &overflow);
        processMidiModelValue(value, *mapping);
        // Applying the value may have torn the processor down, and the mapping with it, so nothing
        // below may touch it.
        if (!device()) return true;
        mapping->rotaryOverflow = overflow;
        if (const double* number = std::get_if<double>(&value)) {
            // Stored after processMidiModelValue, since pickup compares the new value with the
            // previous one. Scratching events leave it unchanged.
            mapping->lastMidiModelValue = *number;
            if (mapping->controlType() == "button") {
                // A light with a key path follows the model; only one with neither an explicit nor
                // a derived path is switched by the button here.
                QBMidiOutputMapping* light = mapping->output() && mapping->output()->keyPath().empty() ? mapping->output().get() : nullptr;
                if (*number == 0.0) {
                    std::erase(m_currentMappingsWithModifier, mapping);
                    if (light && packetSender()) packetSender()->sendMidiValue(light->midiMinValue(), light);
                } else if (*number == 127.0) {
                    // Remembered so the release is matched to this mapping even if the modifier is
                    // let go first; the branch above forgets it.
                    if (modifier) m_currentMappingsWithModifier.push_back(mapping);
                    if (light && packetSender()) packetSender()->sendMidiValue(light->midiMaxValue(), light);
                }
            }
        }
        mapping->lastMidiValue = event.value;
        handled = true;
    }
    if (learning && device()) learnFromEvent(event, matches, modifier);
    return handled;
}

QBMidiPacketProcessor::Value QBMidiPacketProcessor::midiModelValueForEvent(const QBMidiEvent& event, const std::string& keyPath,
                                                                           QBMidiControlMapping* mapping, std::int32_t* rotaryOverflow)
{
    const bool scratch = QBMidiModel::scratchingEventKeyPaths().contains(keyPath);
    double v = event.value;
    bool implicitAbsoluteJog = false;
    switch (event.messageType()) {
    case 0: v = 0.0; break;
    // Any value above 0 becomes 127, because the button code tests for exactly 0 and 127: a press
    // of 35 counts as 127.
    case 1: v = v > 0.0 ? 127.0 : 0.0; break;
    case 2:
    case 6:
        // Mirrors the range, so 100 becomes 27.
        if (mapping && mapping->isFlipped()) v = 127.0 - v;
        break;
    case 3: {
        if (!mapping && scratch) {
            auto& kept = m_oldScratchingMappings[keyPath];
            // Without a mapping, a scratching key path gets one built from the user info and kept
            // per path. With empty user info the slot stays null and is erased again below.
            if (!kept && !m_userInfo.empty()) {
                kept = std::make_shared<QBMidiControlMapping>(0, event.messageType(), 0, false, keyPath);
                const auto entry = [&](std::string_view name) {
                    const auto it = m_userInfo.find(name);
                    return it == m_userInfo.end() ? platform::Value() : it->second;
                };
                const double ticks = entry("rotateRoundTicks").toDouble();
                // Converts ticks per round to a percentage: 100 ticks give 100 / 1.25 = 80. Below
                // 1, or when missing, the mapping keeps its default, which also avoids a division
                // by zero.
                if (ticks >= 1.0) kept->setRotarySensitivity(static_cast<float>(roundHalfAway(100.0 / (ticks * 0.0125))));
                if (entry("rotaryCenterValue").toInt() == 64) kept->setControlType("rotary-64");
                else if (entry("controlType").toString() == "rotary-absolute") kept->setControlType("rotary-absolute");
            }
            mapping = kept.get();
            if (!mapping) m_oldScratchingMappings.erase(keyPath);
            implicitAbsoluteJog = mapping && mapping->controlTypeTag() == 6;
            if (implicitAbsoluteJog) v /= 10.0;
        }
        if (mapping && mapping->isRotary()) {
            QBScratchingEvent scratchEvent = QBScratchingEvent::initWithTime(event.time);
            const double sensitivity = mapping->rotarySensitivity() / 100.0;
            switch (mapping->controlTypeTag()) {
            case 6: {
                std::int32_t turns = mapping->rotaryOverflow;
                double delta = v - mapping->lastMidiValue;
                // A jump of more than 64 is read as passing the end of the range. From 120 to 5
                // the delta is -115, so one turn is added and the delta becomes 12, matching the
                // position 5 + 127 = 132.
                if (std::fabs(delta) > 64.0) {
                    if (delta < 0) {
                        ++turns;
                        delta += 127.0;
                    } else {
                        --turns;
                        delta -= 127.0;
                    }
                }
                // Handed back instead of written to the mapping, so that processEvent can store it
                // once the value is applied.
                if (rotaryOverflow) *rotaryOverflow = turns;
                scratchEvent.position = (v + 127.0 * turns) * sensitivity * 10.0;
                // The implicit jog mapping is never matched, so it keeps its own history here.
                if (implicitAbsoluteJog) {
                    mapping->lastMidiValue = v;
                    mapping->rotaryOverflow = turns;
                }
                v = delta * 10.0;
                break;
            }
            // Centred at 64: 65 is one step forward, 60 four steps back.
            case 5: v -= 64.0; break;
            default:
                // Values above 64 are negative steps: 127 is -1 and 65 is -63, while 1 to 64 count
                // forward. A 0 is taken as one step forward.
                if (v > 64.0) v -= 128.0;
                else if (v == 0.0) v = 1.0;
                break;
            }
            v *= sensitivity;
            if (mapping->isFlipped()) v = -v;
            scratchEvent.rotaryAcceleration = static_cast<float>(mapping->rotaryAcceleration()) / 100.0f;
            if (scratch) {
                scratchEvent.midiValue = v;
                return scratchEvent;
            }
            // These key paths take the relative step itself; all others need an absolute value
            // from 0 to 127, worked out from the model.
            if (QBMidiModel::rotaryKeyPaths().contains(keyPath)) return v;
            return absoluteValueForRotaryStep(v, *mapping, keyPath);
        }
        if (mapping && mapping->isFlipped()) v = 127.0 - v;
        break;
    }
    default: break;
    }
    if (scratch) {
        // Buttons and plain controls on a scratching path still have to yield a scratching event,
        // as processMidiModelValue chooses its route by the type held.
        QBScratchingEvent scratchEvent = QBScratchingEvent::initWithTime(event.time);
        scratchEvent.midiValue = v;
        return scratchEvent;
    }
    return v;
}

double QBMidiPacketProcessor::absoluteValueForRotaryStep(double step, QBMidiControlMapping& mapping, const std::string& keyPath)
{
    // Limits how far one event can move the value, however fast the encoder turns or high the
    // sensitivity is.
    step = std::clamp(step, -5.0, 5.0);
    const auto metadata = QBMidiModelMetadata::metadataForMidiModelKeyPath(keyPath);
    const bool flipped = metadata && metadata->modelValueIsFlipped();
    // For a flipped model value the step is negated and the view value mirrored below, so the sum
    // is in the control's own direction.
    if (flipped) step = -step;
    double result = 0.0;
    const std::string valuePath = metadata ? metadata->modelValueKeyPath() : std::string();
    const auto view = valuePath.empty() ? std::nullopt : viewValue(modelValueForKeyPath(valuePath), valuePath);
    if (view) {
        const double u = flipped ? 1.0 - *view : *view;
        result = 127.0 * u + step;
        // At the centre, a repeated result means the last step did not move the model. With view
        // 0.5 and step 1 the result is 63.5 + 1 = 64.5; if 64.5 was already sent, 69.5 is used
        // instead, far enough to leave the centre.
        if (u == 0.5 && mapping.lastMidiModelValue && std::fabs(result - *mapping.lastMidiModelValue) < 0.0001)
            result = 127.0 * u + (step > 0 ? 6.0 : -6.0);
    } else {
        // With no readable model value, steps add up from the last value sent, starting at 0.
        result = mapping.lastMidiModelValue.value_or(0.0) + step;
    }
    return std::clamp(result, 0.0, 127.0);
}

// Makes a key path that toggles or holds by itself behave as the mapping's button mode asks.
// Returns true when the event is dealt with, even if nothing was sent, and false to let the value
// pass on as usual.
bool QBMidiPacketProcessor::applyButtonMode(double value, QBMidiControlMapping& mapping, const std::string& keyPath)
{
    const std::string mode = mapping.buttonMode();
    if (mode.empty()) return false;
    const auto metadata = QBMidiModelMetadata::metadataForMidiModelKeyPath(keyPath);
    if (!metadata) return false;
    const std::string type = metadata->controlType();
    const std::string own = type == "button-toggle" ? "toggle" : type == "button-hold" ? "hold" : "";
    if (own.empty() || own == mode) return false;
    const std::string statePath = metadata->modelStateKeyPath().empty() ? metadata->modelValueKeyPath() : metadata->modelStateKeyPath();
    if (statePath.empty()) return false;
    const auto state = viewValue(modelValueForKeyPath(statePath), statePath);
    if (!state) return false;
    const bool press = value == 127.0;
    // Each flip inverts the reading, so two cancel out: state 1 with only the mapping flipped
    // counts as off.
    const bool on = ((*state != 0.0) != metadata->modelStateIsFlipped()) != mapping.isFlipped();
    bool wanted = on;
    // Only the press changes the state; on release the wanted state equals the current one.
    if (mode == "toggle") wanted = on != press;
    else if (mode == "hold") wanted = value > 0.0;
    else if (mode == "on") wanted = on || press;
    else if (mode == "off") wanted = on && !press;
    // Has to report true: in mode "on" with the state already on, a press let through to a
    // toggling key path would switch it off.
    if (wanted == on) return true;
    if (own == "toggle") {
        // A toggling key path is flipped by a full press and release, so both are sent for the one
        // change.
        setControlValue(127.0, keyPath);
        setControlValue(0.0, keyPath);
    } else {
        setControlValue(wanted ? 127.0 : 0.0, keyPath);
    }
    return true;
}

// Tells whether a control must wait because the model moved away from it. Reads the value left by
// the last accepted event, which processMidiModelValue stores.
bool QBMidiPacketProcessor::pickupBlocks(double value, QBMidiControlMapping& mapping, const std::string& keyPath)
{
    const auto metadata = QBMidiModelMetadata::metadataForMidiModelKeyPath(keyPath);
    if (!metadata || metadata->modelValueKeyPath().empty()) return false;
    const std::string valuePath = metadata->modelValueKeyPath();
    const platform::Value model = modelValueForKeyPath(valuePath);
    if (!model.isNumber()) return false;
    bool blocked = false;
    // No difference from the last accepted value means the control still has hold of the model, so
    // nothing is blocked.
    if (mapping.lastModelValue && std::fabs(model.toDouble() - *mapping.lastModelValue) >= 0.0001) {
        double view = DJModelViewUtilities::viewValueForModelValue(model.toFloat(), valuePath);
        if (metadata->modelValueIsFlipped()) view = 1.0 - view;
        const double m = 127.0 * view;
        blocked = true;
        if (std::fabs(m - value) <= 2.0) blocked = false;
        else if (mapping.lastMidiModelValue) {
            const double last = *mapping.lastMidiModelValue;
            // Lets go when the control passes the model value between two events: last 40, now 60
            // and model 50 is a crossing. Blocked events update the last value too, so slow
            // movements are also caught.
            if ((m > value && m < last) || (m < value && m > last)) blocked = false;
        } else {
            blocked = false;
        }
    }
    const auto dot = keyPath.find('.');
    if (dot != std::string::npos) {
        // Published whether blocked or not, so the display can follow and clear. Only the part
        // before the first dot is resolved: "a.b" writes under the resolved "a" plus
        // ".pickupState.b.".
        const std::string prefix = resolvedKeyPath(keyPath.substr(0, dot)) + ".pickupState." + keyPath.substr(dot + 1) + ".";
        device()->djModel().setValueForKeyPath(platform::Value(value / 127.0), prefix + "value");
        device()->djModel().setValueForKeyPath(platform::Value(blocked), prefix + "active");
    }
    return blocked;
}

void QBMidiPacketProcessor::processMidiModelValue(const Value& value, QBMidiControlMapping& mapping)
{
    const std::string& keyPath = mapping.keyPath();
    if (const auto* scratch = std::get_if<QBScratchingEvent>(&value)) {
        m_model->setScratchingEvent(*scratch, resolvedKeyPath(keyPath));
        return;
    }
    const double number = std::get<double>(value);
    if (applyButtonMode(number, mapping, keyPath)) return;
    const bool pickup = mapping.pickupMode();
    // Returning before lastModelValue is refreshed keeps the difference in place, so later events
    // stay blocked until the control catches up.
    if (pickup && pickupBlocks(number, mapping, keyPath)) return;
    setControlValue(number, keyPath);
    if (pickup) {
        const auto metadata = QBMidiModelMetadata::metadataForMidiModelKeyPath(keyPath);
        mapping.lastModelValue.reset();
        if (metadata && metadata->controlType() == "control" && !metadata->modelValueKeyPath().empty()) {
            // Read back from the model, which may hold something other than the number sent;
            // pickup must compare with what is really there.
            const platform::Value now = modelValueForKeyPath(metadata->modelValueKeyPath());
            if (now.isNumber()) mapping.lastModelValue = now.toDouble();
        }
    }
}

void QBMidiPacketProcessor::ignoreNextEventForMapping(QBMidiControlMapping* mapping)
{
    // Asking twice before the next event still skips just one.
    if (mapping) m_ignoreNextEventForMappings.insert(mapping);
}

std::string QBMidiPacketProcessor::resolvedKeyPath(const std::string& keyPath) const
{
    return device() ? device()->keyPathForSelectedTurntable(keyPath) : keyPath;
}

void QBMidiPacketProcessor::setControlValue(double value, const std::string& keyPath)
{
    static constexpr std::string_view kModifierState = "modifierState.";
    // Modifiers belong to this model's own table and not to a turntable, so they bypass the key
    // path resolution.
    if (keyPath.starts_with(kModifierState)) {
        platform::ValueDictionary state = m_model->modifierState();
        const std::string key = keyPath.substr(kModifierState.size());
        // Only modifiers already in the table can be set; an unknown name is dropped.
        if (!state.contains(key)) return;
        state[key] = platform::Value(static_cast<std::int64_t>(value));
        m_model->setModifierState(std::move(state));
        modifierStateDidChange();
        return;
    }
    m_model->setControlValue(value, resolvedKeyPath(keyPath));
}

platform::Value QBMidiPacketProcessor::modelValueForKeyPath(const std::string& keyPath) const
{
    if (!device()) return {};
    return device()->djModel().valueForKeyPath(resolvedKeyPath(keyPath));
}

void QBMidiPacketProcessor::modifierStateDidChange()
{
    // Starts at zero, so a modifier missing from the table counts as 0. The table's names count
    // from 1, the array from 0: "modifier1" fills state[0].
    QBMidiMappingCondition::ModifierState state{};
    const auto& table = m_model->modifierState();
    for (std::size_t i = 0; i < state.size(); ++i) {
        const auto it = table.find("modifier" + std::to_string(i + 1));
        if (it != table.end()) state[i] = it->second.toInt64();
    }
    std::vector<QBMidiOutputMapping*> switchedLights;
    for (const auto& mapping : controlMappings())
        if (mapping->evaluateConditionWithState(state) && mapping->output()) switchedLights.push_back(mapping->output().get());
    if (QBMidiPacketSender* sender = packetSender()) sender->modifierStateDidChange(state, switchedLights);
}
