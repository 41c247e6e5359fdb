/*
 * Turns a control key path into a readable title by looking it up in a strings table, once as
 * given and once with its deck number taken out. The deck number is then put back into the title
 * on request, and a path without any title is shown as itself. One shared instance does the work
 * and is added to the transformer registry when it is made.
 */
#include "Classes/midi/QBMidiModelKeyPathTransformer.h"

#include "Classes/core/DJModelViewUtilities.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/ValueTransformerRegistry.h"

#include <cstdlib>
#include <optional>

namespace {

// The table's text for `key`, or none when the table has no entry for it.
std::optional<std::string> entryFor(const std::string& key)
{
    std::string text = platform::LocalizedStrings::main().localizedString(key, QBMidiModelKeyPathTransformer::kTable);
    // A missing entry is recognised by getting the key back, so an entry whose text equals its key
    // also counts as missing.
    if (text == key) return std::nullopt;
    return text;
}

}  // namespace

const platform::ClassInfo& QBMidiModelKeyPathTransformer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBMidiModelKeyPathTransformer>(
        "QBMidiModelKeyPathTransformer", platform::ValueTransformer::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBMidiModelKeyPathTransformer);

// Makes the shared instance during static initialization, so it can be found in the registry by
// name before other code has called valueTransformer().
[[maybe_unused]] static const bool registeredQBMidiModelKeyPathTransformer = [] {
    QBMidiModelKeyPathTransformer::valueTransformer();
    return true;
}();

QBMidiModelKeyPathTransformer& QBMidiModelKeyPathTransformer::valueTransformer()
{
    static const platform::Ref<QBMidiModelKeyPathTransformer> shared = [] {
        auto made = platform::make<QBMidiModelKeyPathTransformer>();
        // Inside the static's initializer, so the instance is added once however often this is
        // called.
        platform::ValueTransformerRegistry::shared().add("QBMidiModelKeyPathTransformer", made);
        return made;
    }();
    return *shared;
}

platform::Value QBMidiModelKeyPathTransformer::transformedValue(const platform::Value& value) const
{
    return transformedValueAddingTurntableNumberWithPrefix(value, true);
}

platform::Value QBMidiModelKeyPathTransformer::transformedValueAddingTurntableNumberWithPrefix(const platform::Value& value,
                                                                                             bool addingTurntableNumber,
                                                                                             const std::string& prefix) const
{
    if (!value.isString()) return {};
    const std::string& keyPath = value.asString();
    std::string deck;
    const std::string anonymous = DJModelViewUtilities::anonymousKeyPathForKeyPath(keyPath, &deck);
    // The fallback title: the entry for the full path, or the path itself. A deck path uses it
    // only when its anonymous form gives no title.
    const std::string own = entryFor(keyPath).value_or(keyPath);
    if (deck.empty()) return platform::Value(own);
    const auto title = entryFor(anonymous);
    if (!title) return platform::Value(own);
    // The path names a deck itself, not an action on it. atoi gives 0 for an identifier that does
    // not start with a number, and such a path keeps its fallback title.
    if (anonymous == "turntable") return platform::Value(std::atoi(deck.c_str()) >= 1 ? *title + " " + deck : own);
    if (!addingTurntableNumber) return platform::Value(*title);
    // With the title "Play/Pause" and deck "1", an empty prefix gives "Play/Pause (1)" and the
    // prefix "Deck" gives "Play/Pause (Deck 1)".
    return platform::Value(*title + " (" + (prefix.empty() ? deck : prefix + " " + deck) + ")");
}
