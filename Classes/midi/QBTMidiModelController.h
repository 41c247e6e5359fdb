#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class DJModel;
class QBMidiModel;
class QBTMidiModelBindingInfo;

/// Binds controls to key paths of the control model, the vocabulary every input shares: a
/// control's value goes to the control model scaled to 0–127, and the model value that key
/// path controls comes back to the control. A control keeps its bindings under its associated
/// value "bindingInfo" (one binding, or an array of several). Options: "valueTransformer" (a
/// transformer or its registered name), "valueTransformerName", "modelKeyPath" (null or empty:
/// show nothing), "modelIsFlipped", "addActions", "addValueChangedActions", "addTouchActions",
/// "controlEvents" ("4096=valueChanged:,1=touchDown:" or a dictionary of mask to action) and
/// "useOriginalValue" (values pass unscaled both ways). Main thread.
class QBTMidiModelController : public platform::Object {
    QB_OBJECT(QBTMidiModelController)
public:
    static inline const std::string kBindingInfoKey = "bindingInfo";

    /// Over `model` and `midiModel`, which must outlive it.
    QBTMidiModelController(DJModel& model, QBMidiModel& midiModel) : m_model(model), m_midiModel(midiModel) {}
    ~QBTMidiModelController() override;

    DJModel& model() const noexcept { return m_model; }
    QBMidiModel& midiModel() const noexcept { return m_midiModel; }

    /// Binds `control`'s `controlKey` (none for a control that only fires actions) to
    /// `midiModelKeyPath`; `blend` for a continuous control, else an on/off one.
    void bindObject(platform::Object& control, const std::optional<std::string>& controlKey, const std::string& midiModelKeyPath,
                    bool blend, const platform::ValueDictionary& options = {});
    /// Removes the binding of `controlKey`; a held binding first sends its release. Unbinding
    /// what was never bound is a programming error.
    void unbindObject(platform::Object& control, const std::optional<std::string>& controlKey);

    /// Makes this controller the binder of the view tree's control-model bindings.
    void installAsViewTreeBinder();

    /// The option's boolean value, or its default for this binding.
    static bool boolValueForOptionsKey(const std::string& key, const QBTMidiModelBindingInfo& info);
    /// The binding's further actions by event mask.
    static std::map<std::uint64_t, std::string> controlEventsFromBindingInfo(const QBTMidiModelBindingInfo& info);
    /// The control's bindings.
    static std::vector<platform::Ref<QBTMidiModelBindingInfo>> bindingInfosForControl(const platform::Object& control);

private:
    static void attach(platform::Object& control, const std::vector<platform::Ref<QBTMidiModelBindingInfo>>& infos);

    DJModel& m_model;
    QBMidiModel& m_midiModel;
    std::map<const QBTMidiModelBindingInfo*, platform::Observation> m_observations;
};
