/*
 * Registers the reverb under its shown name; setup and rendering are inherited from
 * AUCAAbstractFX.
 */
#include "Classes/effects/AUCAReverb.h"

#include "Classes/effects/FXRegistry.h"

const platform::ClassInfo& AUCAReverb::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<AUCAReverb>("AUCAReverb", AUCAAbstractFX::staticClassInfo());
    return info;
}

QB_REGISTER_FX(AUCAReverb, .shownName = "Reverb");
