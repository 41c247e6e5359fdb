#pragma once
#include "Classes/effects/AUCAAbstractFX.h"

/// The reverb over the audio layer's reverb unit, named explicitly by its subtype; it keeps the
/// unit's own settings (a 2.2 s hall, 30 % reverb), so neither the knob nor the wet/dry value
/// changes its sound. Owned by an effect slot; set up on the main thread, processed on the
/// render thread.
class AUCAReverb : public AUCAAbstractFX {
    QB_OBJECT(AUCAReverb)
public:
    std::optional<platform::ComponentSubType> componentSubType() const noexcept override
    {
        return platform::ComponentSubType::reverb;
    }
};
