#pragma once
#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>

/// Control-to-MIDI-model bindings seen from the control. Until the MIDI control model exists,
/// a binding is kept on the control as a description under the associated value
/// "midiModelBindings" (control key, "keyPath", "blend", options), in binding order, so that
/// view-tree binding can route to it and the MIDI model can take the descriptions over.
/// Class operations only; main thread.
class QBMidiModelBinding {
public:
    QBMidiModelBinding() = delete;

    /// Records a binding of `key` (none for a binding without control key) to `midiKeyPath`.
    static void bindKey(platform::Object& control, const std::optional<std::string>& key, const std::string& midiKeyPath,
                        bool blend, const platform::ValueDictionary& options);
    /// Drops the first binding of `key`.
    static void unbindFromMidiModelWithKey(platform::Object& control, const std::optional<std::string>& key);
    /// The bindings recorded on `control`.
    static platform::ValueArray bindings(const platform::Object& control);
};
