#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Weak.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class DJModel;
class FX;
class Turntable;
namespace platform {
class Defaults;
}

/// Remembers the effect type and type source of each deck's first three slots (not the
/// optional one) in the settings, separately for the audio and the video view mode, and puts
/// them back when the view mode changes and once at start, for the starting mode. A slot
/// that is switched on keeps its effect through a mode change. Made by the object factory;
/// lives for the process. Main thread.
class DJFXSelectionController : public platform::Object {
    QB_OBJECT(DJFXSelectionController)
public:
    /// Over the shared model and the standard settings.
    DJFXSelectionController();
    /// Over `model` and `defaults` (both must outlive the controller; tests use their own).
    /// Observes the slots' types and the view mode; the view mode's first notice restores
    /// the slots at once.
    DJFXSelectionController(DJModel& model, platform::Defaults& defaults);
    ~DJFXSelectionController() override;

    /// The deck's slot ("fx1", "fx2" or "fx3") whose name begins `keyPath`; null for any
    /// other path.
    static platform::Ref<FX> fxForKeyPath(std::string_view keyPath, Turntable& deck);
    /// The settings key of a slot's type, "ZADevoridiz<deck><Audio or Video><FX1, FX2 or FX3>Type",
    /// for the slot named `slot` ("fx1", in any case).
    static std::string typeKey(std::int32_t deck, bool videoMode, std::string_view slot);
    /// The settings key of a slot's type source: the type key with "Source" appended.
    static std::string typeSourceKey(std::int32_t deck, bool videoMode, std::string_view slot);

    /// Stores the new type of `deck`'s slot `slotName` ("fx2") with the slot's type source
    /// under the current mode; no type removes both keys.
    void slotTypeChanged(Turntable& deck, std::string_view slotName, const platform::Value& newType);
    /// Restores the switched-off slots of both decks for the mode `newValue` names, unless
    /// `oldValue` is present and the same.
    void viewModeChanged(const platform::Value& newValue, const platform::Value& oldValue);

private:
    platform::Weak<DJModel> m_model;
    platform::Defaults& m_defaults;
    bool m_videoMode = false;  // as the view mode's latest notice said
    std::vector<platform::Observation> m_observations;
};
