#pragma once
#include "Platform/Foundation/ValueTransformer.h"

#include <string>

/// The shown title of a control-model key path ("turntable1.playPause" → "Play/Pause (1)"),
/// from the strings table "MidiModelKeyPath": titles by key path, anonymous or full; a deck is
/// titled by the entry "turntable" and its number. One way; registered with the value
/// transformer registry under its class name. Keeps no per-use state; any thread but the
/// render thread.
class QBMidiModelKeyPathTransformer : public platform::ValueTransformer {
    QB_OBJECT(QBMidiModelKeyPathTransformer)
public:
    static inline const std::string kTable = "MidiModelKeyPath";

    /// The registered instance.
    static QBMidiModelKeyPathTransformer& valueTransformer();

    /// The title with the deck number added; none for a value that is no string.
    platform::Value transformedValue(const platform::Value& value) const override;
    bool allowsReverseTransformation() const override { return false; }
    /// The title of key path `value`; with `addingTurntableNumber` a deck's action carries its
    /// deck in parentheses, after `prefix` when one is given ("Play/Pause (Deck 1)").
    platform::Value transformedValueAddingTurntableNumberWithPrefix(const platform::Value& value, bool addingTurntableNumber,
                                                                    const std::string& prefix = {}) const;
};
