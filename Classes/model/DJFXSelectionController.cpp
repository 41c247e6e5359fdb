/*
 * Saves each slot's effect type to the settings as it changes and writes the saved types back into
 * the slots when the view mode flips. Observations set up in the constructor drive both
 * directions. They share m_videoMode, which picks the audio or the video set of keys, so it has to
 * hold the new mode before a restore touches a slot. A restored type comes back as a slot notice
 * and is stored again under the key it was read from.
 */
#include "Classes/model/DJFXSelectionController.h"

#include "Classes/decks/Turntable.h"
#include "Classes/effects/FX.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cctype>

namespace {

// Each name serves both as the first part of the observed key path and as the slot part of the
// settings key. They are literals, so the views captured by the observers stay valid.
constexpr std::string_view kSlotNames[] = {"fx1", "fx2", "fx3"};
const platform::KeyPath kIsVideoModePath{"view.isVideoMode"};

std::string uppercased(std::string_view text)
{
    std::string upper(text);
    // The character goes through unsigned char because std::toupper is undefined for negative
    // values other than EOF.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

}  // namespace

const platform::ClassInfo& DJFXSelectionController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJFXSelectionController>(
        "DJFXSelectionController", platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJFXSelectionController);

DJFXSelectionController::DJFXSelectionController()
    : DJFXSelectionController(DJModel::sharedDJModel(), platform::Defaults::standard())
{
}

DJFXSelectionController::DJFXSelectionController(DJModel& model, platform::Defaults& defaults)
    : m_model(&model), m_defaults(defaults)
{
    QB_ASSERT_MAIN_THREAD();
    // The slots are observed without an initial notice, so the types the decks hold at start don't
    // overwrite the saved ones before the restore below has read them.
    for (const platform::Value& entry : model.turntables()) {
        auto* deck = entry.as<Turntable>();
        if (!deck) continue;
        for (const std::string_view slotName : kSlotNames) {
            const platform::Weak<Turntable> weakDeck(deck);
            m_observations.push_back(deck->observe(
                platform::KeyPath(std::string(slotName) + ".type"), platform::Observe::newValue,
                [this, weakDeck, slotName](const platform::Change& change) {
                    if (const auto strong = weakDeck.lock()) slotTypeChanged(*strong, slotName, change.newValue);
                }));
        }
    }
    m_observations.push_back(model.observe(
        kIsVideoModePath, platform::Observe::newValue | platform::Observe::oldValue | platform::Observe::initial,
        [this](const platform::Change& change) { viewModeChanged(change.newValue, change.oldValue); }));
}

DJFXSelectionController::~DJFXSelectionController() = default;

platform::Ref<FX> DJFXSelectionController::fxForKeyPath(std::string_view keyPath, Turntable& deck)
{
    // Without a dot, find gives npos and substr keeps the whole text, so "fx2.type" and "fx2" both
    // lead to slot 2, while "fx20" matches nothing.
    const std::string_view first = keyPath.substr(0, keyPath.find('.'));
    if (first == "fx1") return deck.fx1();
    if (first == "fx2") return deck.fx2();
    if (first == "fx3") return deck.fx3();
    return {};
}

std::string DJFXSelectionController::typeKey(std::int32_t deck, bool videoMode, std::string_view slot)
{
    // Deck 2 in video mode with slot "fx1" gives "ZADevoridiz2VideoFX1Type". Changing this format
    // would leave settings that are already saved unread.
    return platform::format("ZADevoridiz%d%@%@Type", deck, videoMode ? "Video" : "Audio", uppercased(slot));
}

std::string DJFXSelectionController::typeSourceKey(std::int32_t deck, bool videoMode, std::string_view slot)
{
    return platform::format("ZADevoridiz%d%@%@TypeSource", deck, videoMode ? "Video" : "Audio", uppercased(slot));
}

void DJFXSelectionController::slotTypeChanged(Turntable& deck, std::string_view slotName,
                                              const platform::Value& newType)
{
    const platform::Ref<FX> slot = fxForKeyPath(slotName, deck);
    if (!slot) return;
    const std::string typeKeyName = typeKey(deck.turntableNumber(), m_videoMode, slotName);
    const std::string sourceKeyName = typeSourceKey(deck.turntableNumber(), m_videoMode, slotName);
    // With both keys gone, a later restore skips this slot and leaves its effect alone.
    if (!newType.isString() || newType.asString().empty()) {
        m_defaults.removeObjectForKey(typeKeyName);
        m_defaults.removeObjectForKey(sourceKeyName);
        return;
    }
    m_defaults.setObjectForKey(newType, typeKeyName);
    // The source is read from the slot when the type notice arrives, so whoever changes both must
    // set the source before the type.
    m_defaults.setIntegerForKey(slot->typeSource(), sourceKeyName);
}

void DJFXSelectionController::viewModeChanged(const platform::Value& newValue, const platform::Value& oldValue)
{
    if (!oldValue.isNoneOrNull() && oldValue.toBool() == newValue.toBool()) return;
    // This must precede the loop: the notices caused by setType store under m_videoMode, and with
    // the old mode still set they would overwrite the other mode's saved types.
    m_videoMode = newValue.toBool();
    const platform::Ref<DJModel> model = m_model.lock();
    if (!model) return;
    for (const platform::Ref<Turntable>& deck : {model->turntable1(), model->turntable2()}) {
        if (!deck) continue;
        for (const std::string_view slotName : kSlotNames) {
            const platform::Ref<FX> slot = fxForKeyPath(slotName, *deck);
            // An effect in use survives the mode change.
            if (!slot || slot->enabled()) continue;
            // The settings file is outside input: only a non-empty text names a type.
            const platform::Value type = m_defaults.objectForKey(typeKey(deck->turntableNumber(), m_videoMode, slotName));
            if (!type.isString() || type.asString().empty()) continue;
            // Source first: setType triggers slotTypeChanged, which saves the slot's current
            // source. In the reverse order the previous effect's source would overwrite the saved
            // one before it is read here.
            slot->setTypeSource(m_defaults.integerForKey(typeSourceKey(deck->turntableNumber(), m_videoMode, slotName)));
            slot->setType(type.asString());
        }
    }
}
