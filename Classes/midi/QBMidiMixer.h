#pragma once
#include "Classes/decks/automix/CrossfaderCutting.h"

#include "Platform/Foundation/Object.h"

/// The mixer node of the MIDI control model. So far it keeps whether a crossfader cut runs,
/// which the cutting actions set while they move the crossfader. Main thread.
class QBMidiMixer : public platform::Object, public CrossfaderCutting {
    QB_OBJECT(QBMidiMixer)
public:
    static inline const platform::Key kIsCutting{"isCutting"};

    bool isCutting() const override { return m_isCutting; }
    void setIsCutting(bool cutting);

private:
    bool m_isCutting = false;
};
