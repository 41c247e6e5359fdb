#pragma once
#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/Foundation/Object.h"

#include <string>
#include <vector>

/// The binding descriptions attached to one control: control key ("value", "hidden", … or
/// "nil") → description ("keyPath", "modelKeyPath", "valueTransformer", "blend"). Interface
/// files fill it through key paths such as "bindings.value.modelKeyPath". Attached to its
/// control as the associated value "bindings"; main thread.
class QBBindingsContainer : public platform::Object {
    QB_OBJECT(QBBindingsContainer)
public:
    /// The description for `key`, made empty and stored when missing.
    platform::Ref<platform::MutableDictionary> bindingInfoForKey(const std::string& key);
    /// Stores a whole description (a dictionary or a mutable dictionary).
    void setBindingInfoForKey(const platform::Value& info, const std::string& key);
    /// The control keys, in sorted order.
    std::vector<std::string> keys() const;

    platform::Value valueForKey(const platform::Key& key) override;
    void setValueForKey(const platform::Value& value, const platform::Key& key) override;
    std::string description() const override;

private:
    std::vector<std::pair<std::string, platform::Ref<platform::MutableDictionary>>> m_bindings;
};
