/*
 * Gives the model parts a lazily made pickup state and a tolerant answer to unknown keys. Both
 * undefined-key handlers log the key with the class name and carry on, so a mistyped key shows up
 * in the log and nowhere else.
 */
#include "Classes/core/ModelComponent.h"

#include "Classes/core/PickupState.h"
#include "Platform/Foundation/Log.h"

const platform::ClassInfo& ModelComponent::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<ModelComponent>("ModelComponent", Object::staticClassInfo())
                                 .readOnly(kPickupState, &ModelComponent::pickupState);
    return info;
}

ModelComponent::ModelComponent()
{
    bindToMainThread();   // every setter of every model part asserts it through its change notice
}
ModelComponent::~ModelComponent() = default;

platform::Ref<PickupState> ModelComponent::pickupState() const
{
    // Created without a change notice, because a first read is not a change of the model.
    if (!m_pickupState) m_pickupState = platform::make<PickupState>();
    return m_pickupState;
}

platform::Value ModelComponent::valueForUndefinedKey(const platform::Key& key)
{
    // The empty value returned below looks the same to the caller as a key without a value; only
    // the log tells them apart.
    platform::log("Warning: accessing undefined key \"%@\" in %@", key.name(), className());
    return {};
}

void ModelComponent::setValueForUndefinedKey(const platform::Value&, const platform::Key& key)
{
    platform::log("Warning: setting undefined key \"%@\" in %@", key.name(), className());
}

QB_REGISTER_CLASS(ModelComponent);
