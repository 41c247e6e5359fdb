#pragma once

#include <cstdint>
#include <functional>

/// What the on-screen deck controls send to a deck node of the application's control model,
/// with values from 0 to 127. The control model's deck node adopts it and the control model
/// installs the lookup of its nodes; until one is installed the controls find no node and
/// send nothing. Main thread.
class QBMidiDeckCommands {
public:
    /// Finds the deck node for a deck number (1-based); null when there is none.
    using Lookup = std::function<QBMidiDeckCommands*(std::int32_t turntableNumber)>;

    virtual ~QBMidiDeckCommands() = default;
    /// 127 toggles sync (and starts the hold timer), 0 ends the hold.
    virtual void setBpmSync(float value) = 0;

    /// Installs the application control model's lookup (empty: none).
    static void setApplicationLookup(Lookup lookup);
    /// The application control model's node of deck `turntableNumber`, or null.
    static QBMidiDeckCommands* applicationTurntableNumber(std::int32_t turntableNumber);
};
