#pragma once
#include "Platform/Foundation/Object.h"

#include <functional>
#include <optional>
#include <string>

/// Control-to-control-model bindings seen from the control. A binding is kept on the control as
/// a description under the associated value "midiModelBindings" (control key, "keyPath",
/// "blend", options), in binding order, and handed to the binder that the control model's
/// layer installs (the application's control-model controller), which makes the live two-way
/// binding; without one installed only the description is kept. Class operations only; main
/// thread.
class QBMidiModelBinding {
public:
    QBMidiModelBinding() = delete;

    /// What makes and removes the live bindings.
    struct Binder {
        std::function<void(platform::Object& control, const std::optional<std::string>& key, const std::string& midiKeyPath,
                           bool blend, const platform::ValueDictionary& options)>
            bind;
        std::function<void(platform::Object& control, const std::optional<std::string>& key)> unbind;
    };
    /// Installs the binder (an empty one removes it).
    static void installBinder(Binder binder);

    /// Records a binding of `key` (none for a binding without control key) to `midiKeyPath`.
    static void bindKey(platform::Object& control, const std::optional<std::string>& key, const std::string& midiKeyPath,
                        bool blend, const platform::ValueDictionary& options);
    /// Drops the first binding of `key`.
    static void unbindFromMidiModelWithKey(platform::Object& control, const std::optional<std::string>& key);
    /// The bindings recorded on `control`.
    static platform::ValueArray bindings(const platform::Object& control);
};
