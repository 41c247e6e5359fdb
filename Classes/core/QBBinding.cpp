/*
 * Turns the binding descriptions attached to an object tree into bindings and undoes them again.
 * Binding handles an object before its subviews; for each description a non-empty "keyPath"
 * selects the MIDI-model binding, otherwise a non-empty "modelKeyPath" selects the model binding.
 * Unbinding repeats that choice from the description as it then stands, so adding or clearing
 * "keyPath" in between would send the removal to the other binder. Unbinding leaves the
 * descriptions attached, ready for another bind.
 */
#include "Classes/core/QBBinding.h"

#include "Classes/core/QBMidiModelBinding.h"
#include "Classes/core/QBTModelBinding.h"
#include "Platform/Foundation/Log.h"

#include <optional>

using platform::Value;

namespace {
constexpr const char* kBindingsKey = "bindings";
constexpr const char* kIsBindingsContainerKey = "isBindingsContainer";
const platform::Key kSubviews{"subviews"};
const platform::Key kBindings{kBindingsKey};

// The key "nil" becomes an empty optional, which tells the MIDI binding that no control key is
// named; the model binding gets its key unconverted.
std::optional<std::string> controlKeyFor(const std::string& key)
{
    return key == "nil" ? std::nullopt : std::optional<std::string>(key);
}

platform::ValueArray subviewsOf(platform::Object& object)
{
    // The property is looked up first, so an object without "subviews" counts as a leaf and is not
    // asked for an undeclared key.
    return object.classInfo().property(kSubviews) ? object.valueForKey(kSubviews).asArray() : platform::ValueArray{};
}

// Through key-value coding where the control answers "bindings" (every view), the way
// interface files fill descriptions; straight into the description otherwise.
void writeBackModelKeyPath(platform::Object& control, const std::string& controlKey,
                           platform::MutableDictionary& description, const std::string& modelKeyPath)
{
    if (control.classInfo().property(kBindings)) {
        const platform::KeyPath path(std::string(kBindingsKey) + "." + controlKey + ".modelKeyPath");
        control.setValueForKeyPath(Value(modelKeyPath), path);
    } else
        description.setObjectForKey(Value(modelKeyPath), "modelKeyPath");
}

// Interface files attach their descriptions as a plain dictionary; the first look makes the
// container of them.
QBBindingsContainer* containerOf(platform::Object& object)
{
    const Value attached = object.associatedValue(kBindingsKey);
    if (auto* container = attached.as<QBBindingsContainer>()) return container;
    // Null makes binding and unbinding skip the object's own descriptions; its subviews are still
    // visited.
    if (attached.kind() != platform::ValueKind::dictionary) return nullptr;
    auto container = platform::make<QBBindingsContainer>();
    for (const auto& [key, description] : attached.asDictionary()) container->setBindingInfoForKey(description, key);
    // The container replaces the plain dictionary, so later lookups find the same descriptions,
    // including model key paths written back into them.
    object.setAssociatedValue(kBindingsKey, Value(container));
    return container.get();  // held by the object from now on
}

bool isFloatingPoint(platform::ValueKind kind)
{
    return kind == platform::ValueKind::float32 || kind == platform::ValueKind::float64;
}
}  // namespace

platform::Ref<QBBindingsContainer> QBBinding::bindings(platform::Object& object)
{
    if (auto* existing = containerOf(object)) return platform::retained(existing);
    auto container = platform::make<QBBindingsContainer>();
    object.setAssociatedValue(kBindingsKey, Value(container));
    return container;
}

bool QBBinding::isBindingsContainer(const platform::Object& object)
{
    return object.associatedValue(kIsBindingsContainerKey).toBool();
}

void QBBinding::setIsBindingsContainer(platform::Object& object, bool container)
{
    object.setAssociatedValue(kIsBindingsContainerKey, Value(container));
}

void QBBinding::bindControls(platform::Object& root) { bindControlsWithTurntableNumber(root, 0); }

void QBBinding::bindControlsWithTurntableNumber(platform::Object& root, std::uint32_t number)
{
    // The mark makes a later bind or unbind of an enclosing tree stop at this root. Only children
    // are tested for it, so the root itself is still bound; unbinding does not clear it.
    setIsBindingsContainer(root, true);
    bindTree(root, number);
}

std::string QBBinding::adjustBindingKeyPath(const std::string& keyPath, std::uint32_t number)
{
    if (number == 0) return keyPath;
    static const std::string kAnonymous = "turntable.";
    const auto at = keyPath.find(kAnonymous);
    // Only the first "turntable." is examined: in "myturntable.x" it follows a letter, so the path
    // stays as it is.
    if (at == std::string::npos || (at > 0 && keyPath[at - 1] != '.')) return keyPath;
    std::string adjusted = keyPath;
    // The number goes in before the dot: "turntable.volume" with 2 becomes "turntable2.volume".
    // That result no longer contains "turntable.", so adjusting it again changes nothing.
    adjusted.insert(at + kAnonymous.size() - 1, std::to_string(number));
    return adjusted;
}

void QBBinding::bindTree(platform::Object& object, std::uint32_t number)
{
    if (auto* container = containerOf(object)) {
        // The keys are a sorted copy, so the binding order is repeatable and the write-back below
        // cannot disturb the loop.
        for (const std::string& key : container->keys()) {
            auto description = container->bindingInfoForKey(key);
            const std::string midiKeyPath = description->objectForKey("keyPath").toString();
            const std::string modelKeyPath = description->objectForKey("modelKeyPath").toString();
            if (!midiKeyPath.empty()) {
                // The adjusted path is written back, so a description bound to deck N keeps
                // deck N when it is bound again.
                if (!description->objectForKey("modelKeyPath").isNoneOrNull())
                    writeBackModelKeyPath(object, key, *description, adjustBindingKeyPath(modelKeyPath, number));
                const auto controlKey = controlKeyFor(key);
                const Value blendEntry = description->objectForKey("blend");
                // An explicit "blend" entry wins, even when false. Without one, blending is on
                // only for a control key declared as float32 or float64, and off for "nil".
                const bool blend = !blendEntry.isNoneOrNull()
                                       ? blendEntry.toBool()
                                       : controlKey && isFloatingPoint(object.declaredTypeOfKey(platform::Key(*controlKey)));
                // The deck number in the MIDI path goes only into this call; "keyPath" itself is
                // not rewritten in the description.
                QBMidiModelBinding::bindKey(object, controlKey, adjustBindingKeyPath(midiKeyPath, number), blend,
                                            description->dictionary());
            } else if (!modelKeyPath.empty()) {
                QBTModelBinding::bindKeyWithTransformerName(object, key, adjustBindingKeyPath(modelKeyPath, number),
                                                            description->objectForKey("valueTransformer").toString());
            }
        }
    }
    for (const Value& subview : subviewsOf(object)) {
        // Entries that hold no object are skipped, and a marked child is left out together with
        // its whole subtree.
        platform::Object* child = subview.asObject();
        if (child && !isBindingsContainer(*child)) bindTree(*child, number);
    }
}

void QBBinding::unbindControls(platform::Object& root)
{
    if (auto* container = containerOf(root)) {
        for (const std::string& key : container->keys()) {
            auto description = container->bindingInfoForKey(key);
            if (!description->objectForKey("keyPath").toString().empty())
                QBMidiModelBinding::unbindFromMidiModelWithKey(root, controlKeyFor(key));
            else if (!description->objectForKey("modelKeyPath").toString().empty())
                QBTModelBinding::unbindFromModelWithKey(root, key);
        }
    }
    for (const Value& subview : subviewsOf(root)) {
        platform::Object* child = subview.asObject();
        if (child && !isBindingsContainer(*child)) unbindControls(*child);
    }
}
