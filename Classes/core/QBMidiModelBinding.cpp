/*
 * Keeps a list of binding descriptions on each control and passes changes on to one process-wide
 * binder. Binding and unbinding both read the list, edit the copy, store it back and then call the
 * binder if its function is set. Installing a binder does not replay descriptions recorded
 * earlier.
 */
#include "Classes/core/QBMidiModelBinding.h"

#include <algorithm>

namespace {
constexpr const char* kAssociatedKey = "midiModelBindings";

QBMidiModelBinding::Binder& installedBinder()
{
    static QBMidiModelBinding::Binder binder;
    return binder;
}

// A missing key is stored as an explicit null, so unbinding without a key finds its entry by the
// same equality test.
platform::Value keyValue(const std::optional<std::string>& key)
{
    return key ? platform::Value(*key) : platform::Value::null();
}
}  // namespace

void QBMidiModelBinding::installBinder(Binder binder)
{
    installedBinder() = std::move(binder);
}

void QBMidiModelBinding::bindKey(platform::Object& control, const std::optional<std::string>& key,
                                 const std::string& midiKeyPath, bool blend, const platform::ValueDictionary& options)
{
    // Duplicates are kept: binding one key twice records two entries, and each unbind removes the
    // older one first.
    platform::ValueArray all = bindings(control);
    all.emplace_back(platform::ValueDictionary{
        {"controlKey", keyValue(key)}, {"keyPath", midiKeyPath}, {"blend", blend}, {"options", options}});
    control.setAssociatedValue(kAssociatedKey, platform::Value(std::move(all)));
    if (const Binder& binder = installedBinder(); binder.bind) binder.bind(control, key, midiKeyPath, blend, options);
}

void QBMidiModelBinding::unbindFromMidiModelWithKey(platform::Object& control, const std::optional<std::string>& key)
{
    platform::ValueArray all = bindings(control);
    const platform::Value wanted = keyValue(key);
    auto it = std::find_if(all.begin(), all.end(), [&](const platform::Value& b) { return b["controlKey"] == wanted; });
    // An unknown key leaves both the stored list and the binder untouched.
    if (it == all.end()) return;
    all.erase(it);
    control.setAssociatedValue(kAssociatedKey, platform::Value(std::move(all)));
    if (const Binder& binder = installedBinder(); binder.unbind) binder.unbind(control, key);
}

platform::ValueArray QBMidiModelBinding::bindings(const platform::Object& control)
{
    return control.associatedValue(kAssociatedKey).asArray();
}
