#include "Classes/iOS/screens/DJTLibraryButton.h"

#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/UI/Layer.h"

#include <cmath>
#include <numbers>

const platform::ClassInfo& DJTLibraryButton::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTLibraryButton>("DJTLibraryButton", platform::Button::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTLibraryButton);

platform::Ref<Turntable> DJTLibraryButton::turntable() const
{
    return DJModel::sharedDJModel().turntableNumber(m_turntableNumber);
}

bool DJTLibraryButton::shouldGlow()
{
    const platform::Value shown = DJTApplicationStateController::applicationUserInfo()->objectForKey("DJTPellucorDidShow");
    return !shown.toBool();
}

void DJTLibraryButton::updateGlow(double time)
{
    const float strength = shouldGlow() ? static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * time / kGlowPeriod)) : 0.0f;
    if (layer()->shadowOpacity() != strength) layer()->setShadowOpacity(strength);
}
