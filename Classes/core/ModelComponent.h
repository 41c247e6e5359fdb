#pragma once
#include "Platform/Foundation/Object.h"

class PickupState;

/// The common base of the model parts (decks, mixer, microphone, recorder, sampler): keeps the
/// soft-takeover state of the part's controls and makes access to undefined keys harmless.
/// Owned by the shared model; main thread, which each change notice on a part asserts.
class ModelComponent : public platform::Object {
    QB_OBJECT(ModelComponent)
public:
    static inline const platform::Key kPickupState{"pickupState"};

    ModelComponent();
    ~ModelComponent() override;

    /// The soft-takeover state, made on first request and kept for the component's life.
    platform::Ref<PickupState> pickupState() const;

    /// Logs "Warning: accessing undefined key …" with the class name and gives none.
    platform::Value valueForUndefinedKey(const platform::Key& key) override;
    /// Logs "Warning: setting undefined key …" with the class name and ignores the value.
    void setValueForUndefinedKey(const platform::Value& value, const platform::Key& key) override;

private:
    mutable platform::Ref<PickupState> m_pickupState;
};
