#pragma once
#include "Platform/Foundation/Object.h"

#include <mutex>

/// The soft-takeover state of one model component's controls: values kept under keys and
/// read and written by name. An unwritten "value" reads 0, an unwritten "active" reads NO, and
/// any other unwritten key reads as a child PickupState made on first read, so every key path
/// through it that ends in "value" or "active" resolves. Owned by its ModelComponent; main thread.
class PickupState : public platform::Object {
    QB_OBJECT(PickupState)
public:
    static inline const platform::Key kValue{"value"};
    static inline const platform::Key kActive{"active"};

    /// The stored value, or the default for an unwritten key (a new child for most keys).
    platform::Value valueForKey(const platform::Key& key) override;
    /// Stores the value under the key and announces the change of that key.
    void setValueForKey(const platform::Value& value, const platform::Key& key) override;

private:
    std::mutex m_lock;  // two readers of an unwritten key get the same child
    platform::ValueDictionary m_state;
};
