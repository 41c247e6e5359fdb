#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"

#include <string>
#include <vector>

namespace platform {
class CloudKeyValueStore;
class Defaults;
struct Notification;
}  // namespace platform

/// Keeps the synced settings ("FXPackManagerFavorites") equal in the settings store and the
/// cloud key-value store, both ways; equal values are never written, so nothing echoes. One
/// shared instance for the process; local changes are handled on the thread that writes the
/// settings, external ones on the thread that posts the store's notification.
class QBUbiquitousKeyValueStoreSyncController : public platform::Object {
    QB_OBJECT(QBUbiquitousKeyValueStoreSyncController)
public:
    /// The settings keys kept in sync.
    static const std::vector<std::string>& syncedKeys();
    /// The one instance, over the standard settings and the default store.
    static QBUbiquitousKeyValueStoreSyncController& sharedInstance();

    /// Starts observing and asks the store to synchronise.
    QBUbiquitousKeyValueStoreSyncController(platform::Defaults& defaults, platform::CloudKeyValueStore& store);
    ~QBUbiquitousKeyValueStoreSyncController() override;

    void setupObservers();
    void tearDownObservers();
    /// Pulls the store's server and initial-sync changes of synced keys into the settings.
    void updateKVStoreItems(const platform::ValueDictionary& userInfo);

private:
    void pushLocalChange(const std::string& key);

    platform::Defaults& m_defaults;
    platform::CloudKeyValueStore& m_store;
    std::vector<platform::Observation> m_observations;
    bool m_observingStore = false;
};
