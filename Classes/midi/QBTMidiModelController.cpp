/*
 * Ties controls to the control model through binding objects, in both directions. Binding stores
 * such an object on the control, follows a model key path if one was given, and then makes the
 * object a target of the control's events. The duplicate check, unbinding and the view tree
 * callbacks all read that stored list back. The observations live in the controller instead, keyed
 * by the binding's address, so a removal has to clear both places.
 */
#include "Classes/midi/QBTMidiModelController.h"

#include "Classes/core/QBMidiModelBinding.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/midi/QBTMidiModelBindingInfo.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ValueTransformerRegistry.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/Slider.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A touch can also end off the control or be cancelled, so all three endings count as a release.
// With touchUpInside alone, a finger sliding off a button would leave the model at its pressed
// value.
constexpr std::uint64_t kTouchUpEvents =
    platform::ControlEvent::touchUpInside | platform::ControlEvent::touchUpOutside | platform::ControlEvent::touchCancel;

std::string addressText(const void* address)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", address);
    return text;
}

bool optionsHave(const platform::ValueDictionary& options, const std::string& key)
{
    return options.find(key) != options.end();
}

// When "valueTransformer" is present, "valueTransformerName" is not consulted, even if the lookup
// finds nothing. Without either option the result is null.
platform::Ref<platform::ValueTransformer> transformerFromOptions(const platform::ValueDictionary& options)
{
    auto& registry = platform::ValueTransformerRegistry::shared();
    if (const auto it = options.find("valueTransformer"); it != options.end()) {
        if (it->second.isString()) return registry.lookup(it->second.asString());
        return platform::Ref<platform::ValueTransformer>(it->second.as<platform::ValueTransformer>());
    }
    if (const auto it = options.find("valueTransformerName"); it != options.end() && it->second.isString())
        return registry.lookup(it->second.asString());
    return nullptr;
}

void addBindingTarget(QBTMidiModelBindingInfo& info, platform::Control& control, QBTMidiModelBindingInfo::Action action, std::uint64_t events)
{
    control.addTarget(info, action, events);
}

}  // namespace

const platform::ClassInfo& QBTMidiModelController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBTMidiModelController>("QBTMidiModelController", platform::Object::staticClassInfo());
    return info;
}

QBTMidiModelController::~QBTMidiModelController() = default;

// Reads both shapes that attach stores and gives an empty list for a control with no bindings.
// Changes to the returned list reach the control only through attach.
std::vector<platform::Ref<QBTMidiModelBindingInfo>> QBTMidiModelController::bindingInfosForControl(const platform::Object& control)
{
    const platform::Value attached = control.associatedValue(kBindingInfoKey);
    std::vector<platform::Ref<QBTMidiModelBindingInfo>> infos;
    if (auto* one = attached.as<QBTMidiModelBindingInfo>()) infos.emplace_back(one);
    else if (attached.isArray())
        for (const platform::Value& each : attached.asArray())
            if (auto* info = each.as<QBTMidiModelBindingInfo>()) infos.emplace_back(info);
    return infos;
}

// Replaces the whole stored value, so callers pass the complete list, not just the change. An
// empty list clears it.
void QBTMidiModelController::attach(platform::Object& control, const std::vector<platform::Ref<QBTMidiModelBindingInfo>>& infos)
{
    if (infos.empty()) {
        control.setAssociatedValue(kBindingInfoKey, platform::Value());
    } else if (infos.size() == 1) {
        control.setAssociatedValue(kBindingInfoKey, platform::Value(infos.front()));
    } else {
        platform::ValueArray all;
        for (const auto& info : infos) all.emplace_back(info);
        control.setAssociatedValue(kBindingInfoKey, platform::Value(std::move(all)));
    }
}

// An explicit option wins, whatever the control's class. Otherwise a slider gets value-changed
// actions and a button touch actions, unless the binding lists "controlEvents" or is for
// "#forceTouch": a slider with "4096=valueChanged:" is not given the default target as well. Other
// keys default to no.
bool QBTMidiModelController::boolValueForOptionsKey(const std::string& key, const QBTMidiModelBindingInfo& info)
{
    const auto& options = info.options();
    if (const auto it = options.find(key); it != options.end()) return it->second.toBool();
    const bool plain = !optionsHave(options, "controlEvents") && info.controlKey() != "#forceTouch";
    platform::Object* control = info.control();
    if (key == "addActions") return true;
    if (key == "addValueChangedActions") return plain && control && control->isKindOfClass(platform::Slider::staticClassInfo());
    if (key == "addTouchActions") return plain && control && control->isKindOfClass(platform::Button::staticClassInfo());
    return false;
}

// Keeps one action per mask; in the text form a later entry replaces an earlier one. A mask that
// atoll reads as 0 or less, such as a word, is dropped without a log.
std::map<std::uint64_t, std::string> QBTMidiModelController::controlEventsFromBindingInfo(const QBTMidiModelBindingInfo& info)
{
    std::map<std::uint64_t, std::string> table;
    const auto it = info.options().find("controlEvents");
    if (it == info.options().end()) return table;
    if (it->second.isString()) {
        const std::string& text = it->second.asString();
        std::size_t start = 0;
        while (start <= text.size()) {
            // After the last comma find gives npos, which min turns into the text's length. In
            // "4096=valueChanged:,1=touchDown:" the entries end at 18 and 31; start then becomes
            // 32, past the length of 31, and the loop stops.
            const std::size_t end = std::min(text.find(',', start), text.size());
            const std::string entry = text.substr(start, end - start);
            const auto equals = entry.find('=');
            // An entry needs exactly one equals sign. The first that breaks this ends the parsing,
            // but the entries read before it are still returned.
            if (equals == std::string::npos || entry.find('=', equals + 1) != std::string::npos) {
                std::string built;
                for (const auto& [mask, action] : table) built += std::to_string(mask) + "=" + action + ",";
                platform::log("Error: invalid control events option: %@", built);
                return table;
            }
            const long long mask = std::atoll(entry.substr(0, equals).c_str());
            if (mask >= 1) table[static_cast<std::uint64_t>(mask)] = entry.substr(equals + 1);
            start = end + 1;
        }
        return table;
    }
    if (it->second.isDictionary())
        for (const auto& [mask, action] : it->second.asDictionary()) {
            const long long number = std::atoll(mask.c_str());
            if (number >= 1) table[static_cast<std::uint64_t>(number)] = action.toString();
        }
    return table;
}

void QBTMidiModelController::bindObject(platform::Object& control, const std::optional<std::string>& controlKey,
                                        const std::string& midiModelKeyPath, bool blend, const platform::ValueDictionary& options)
{
    std::optional<std::string> modelKeyPath;
    bool flipped = false;
    // With no control key, or one starting with "#", both model options are ignored and the
    // binding only sends.
    if (controlKey && !controlKey->starts_with("#")) {
        if (const auto it = options.find("modelKeyPath"); it != options.end()) {
            if (it->second.isString() && !it->second.asString().empty()) {
                modelKeyPath = it->second.asString();
                const auto flip = options.find("modelIsFlipped");
                flipped = flip != options.end() && flip->second.toBool();
            }
        }
    }
    auto info = platform::make<QBTMidiModelBindingInfo>(m_midiModel, control, controlKey, midiModelKeyPath, modelKeyPath,
                                                         transformerFromOptions(options), blend, flipped, options);
    auto infos = bindingInfosForControl(control);
    // Two empty optionals compare equal, so a second binding without a control key is refused like
    // any other duplicate. Returning before attach leaves the existing bindings as they were.
    for (const auto& bound : infos)
        if (bound->controlKey() == controlKey) {
            platform::log("Error: trying to MIDI bind control key more than once: <%@ %@>.%@ - %@", control.className(),
                          addressText(&control), controlKey.value_or("(none)"), midiModelKeyPath);
            return;
        }
    infos.push_back(info);
    // Stored before the observation is made: that holds the binding only weakly, and the control's
    // reference keeps it alive once this method returns.
    attach(control, infos);

    if (modelKeyPath) {
        m_observations[info.get()] = m_model.observe(*modelKeyPath, platform::Observe::newValue,
                                                     [weak = platform::Weak<QBTMidiModelBindingInfo>(info.get())](const platform::Change& change) {
                                                         if (const auto bound = weak.lock()) bound->modelDidChangeValue(change.newValue);
                                                     });
        // Shows the present value at once instead of waiting for the next change.
        info->modelDidChangeValue(m_model.valueForKeyPath(*modelKeyPath));
    }

    // An object that is not a Control stays bound and still follows the model, but gets no
    // actions.
    auto* target = dynamic_cast<platform::Control*>(&control);
    if (!target || !boolValueForOptionsKey("addActions", *info)) return;
    if (boolValueForOptionsKey("addValueChangedActions", *info))
        addBindingTarget(*info, *target, &QBTMidiModelBindingInfo::valueChanged, platform::ControlEvent::valueChanged);
    if (boolValueForOptionsKey("addTouchActions", *info)) {
        addBindingTarget(*info, *target, &QBTMidiModelBindingInfo::touchDown, platform::ControlEvent::touchDown);
        addBindingTarget(*info, *target, &QBTMidiModelBindingInfo::touchUp, kTouchUpEvents);
    }
    for (const auto& [mask, name] : controlEventsFromBindingInfo(*info)) {
        // Only the binding's own actions can be named: anything else is left out.
        if (const auto action = QBTMidiModelBindingInfo::actionNamed(name)) addBindingTarget(*info, *target, action, mask);
        else platform::log("Warning: unknown MIDI binding action %@", name);
    }
}

void QBTMidiModelController::installAsViewTreeBinder()
{
    // Both callbacks hold the controller weakly, so installing them does not keep it alive, and
    // once it is gone they do nothing.
    QBMidiModelBinding::installBinder({
        [weak = platform::Weak<QBTMidiModelController>(this)](platform::Object& control, const std::optional<std::string>& key,
                                                              const std::string& path, bool blend, const platform::ValueDictionary& options) {
            if (const auto controller = weak.lock()) controller->bindObject(control, key, path, blend, options);
        },
        [weak = platform::Weak<QBTMidiModelController>(this)](platform::Object& control, const std::optional<std::string>& key) {
            const auto controller = weak.lock();
            if (!controller) return;
            // A binding recorded before the binder came is not live: nothing to remove.
            for (const auto& info : bindingInfosForControl(control))
                if (info->controlKey() == key) {
                    // One match is enough, as bindObject keeps keys unique on a control. Searching
                    // first avoids the error unbindObject logs for an unknown key.
                    controller->unbindObject(control, key);
                    return;
                }
        },
    });
}

void QBTMidiModelController::unbindObject(platform::Object& control, const std::optional<std::string>& controlKey)
{
    auto infos = bindingInfosForControl(control);
    const auto it = std::find_if(infos.begin(), infos.end(), [&](const auto& info) { return info->controlKey() == controlKey; });
    if (it == infos.end()) {
        platform::log("Error: cannot unbind - no MIDI binding info for unregistered control <%@ %@>", control.className(),
                      addressText(&control));
        return;
    }
    const platform::Ref<QBTMidiModelBindingInfo> info = *it;
    auto* target = dynamic_cast<platform::Control*>(&control);
    // The binding's options are const, so "addActions" gives the same answer here as it did in
    // bindObject.
    if (target && boolValueForOptionsKey("addActions", *info)) target->removeTarget(info.get());
    // A held binding owes the model its release.
    if (info->isTouchDown()) {
        // Sent straight to the control model, because with the targets removed the control's own
        // touch end can no longer deliver it.
        info->midiModel().setControlValue(0.0, info->midiModelKeyPath());
        info->setTouchDown(false);
    }
    // Goes before the control pointer is cleared, so no model change arrives for a binding without
    // a control. The key is a bare address, and an entry left behind could later match another
    // binding.
    m_observations.erase(info.get());
    info->detachControl();
    infos.erase(it);
    attach(control, infos);
}
