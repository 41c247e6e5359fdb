/*
 * Mirrors a fixed list of keys between the local settings and the cloud store, with one path for
 * each direction. A local write reaches pushLocalChange through an observation of its key; an
 * outside change arrives as a store notification, which updateKVStoreItems filters by reason and
 * by key. Both paths compare the two sides before they set a value, and that ends the round trip:
 * a value pulled into the settings may fire the local observation, which then finds the store
 * already equal.
 */
#include "Classes/core/QBUbiquitousKeyValueStoreSyncController.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/CloudKeyValueStore.h"

#include <algorithm>

using platform::CloudKeyValueStore;
using platform::Value;

const platform::ClassInfo& QBUbiquitousKeyValueStoreSyncController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBUbiquitousKeyValueStoreSyncController>(
                                 "QBUbiquitousKeyValueStoreSyncController", Object::staticClassInfo())
                                 .sharedInstance([] {
                                     return platform::Ref<Object>(&QBUbiquitousKeyValueStoreSyncController::sharedInstance());
                                 });
    return info;
}

const std::vector<std::string>& QBUbiquitousKeyValueStoreSyncController::syncedKeys()
{
    static const std::vector<std::string> keys{"FXPackManagerFavorites"};
    return keys;
}

QBUbiquitousKeyValueStoreSyncController& QBUbiquitousKeyValueStoreSyncController::sharedInstance()
{
    // The leaked reference keeps the instance alive for good, so the bare this held by its
    // observers stays valid.
    static QBUbiquitousKeyValueStoreSyncController* shared =
        platform::make<QBUbiquitousKeyValueStoreSyncController>(platform::Defaults::standard(), CloudKeyValueStore::defaultStore())
            .leak();  // never released
    return *shared;
}

QBUbiquitousKeyValueStoreSyncController::QBUbiquitousKeyValueStoreSyncController(platform::Defaults& defaults,
                                                                                 CloudKeyValueStore& store)
    : m_defaults(defaults), m_store(store)
{
    setupObservers();
    // Comes after the observers are in place, so a change notification that follows from it finds
    // a listener.
    m_store.synchronize();
}

QBUbiquitousKeyValueStoreSyncController::~QBUbiquitousKeyValueStoreSyncController()
{
    // The callbacks capture a bare this and must be gone before the members are destroyed.
    tearDownObservers();
}

void QBUbiquitousKeyValueStoreSyncController::setupObservers()
{
    // Without this guard a second call would register the observers twice and handle each change
    // twice.
    if (m_observingStore) return;
    m_observingStore = true;
    platform::NotificationCenter::defaultCenter().addObserver(
        *this, [this](const platform::Notification& n) { updateKVStoreItems(n.userInfo); },
        CloudKeyValueStore::kDidChangeExternallyNotification, &m_store);
    for (const std::string& key : syncedKeys())
        m_observations.push_back(
            m_defaults.observe(platform::KeyPath(key), platform::Observe::none, [this, key](const platform::Change&) {
                pushLocalChange(key);
            }));
}

void QBUbiquitousKeyValueStoreSyncController::tearDownObservers()
{
    platform::NotificationCenter::defaultCenter().removeObserver(*this);
    m_observations.clear();
    // Lets setupObservers register again after a tear-down.
    m_observingStore = false;
}

void QBUbiquitousKeyValueStoreSyncController::pushLocalChange(const std::string& key)
{
    const Value local = m_defaults.objectForKey(key);
    // A setting removed here is removed from the store too, rather than left there to come back
    // later.
    if (local.isNoneOrNull()) {
        m_store.removeObjectForKey(key);
        return;
    }
    const Value remote = m_store.objectForKey(key);
    if (remote.isNoneOrNull() || !(remote == local)) m_store.setObjectForKey(local, key);
}

void QBUbiquitousKeyValueStoreSyncController::updateKVStoreItems(const platform::ValueDictionary& userInfo)
{
    const auto reason = userInfo.find(CloudKeyValueStore::kChangeReasonKey);
    if (reason == userInfo.end() || !reason->second.isNumber()) return;
    const int why = reason->second.toInt();
    // Changes with another reason leave the settings as they are.
    if (why != CloudKeyValueStore::serverChange && why != CloudKeyValueStore::initialSyncChange) return;
    const auto changed = userInfo.find(CloudKeyValueStore::kChangedKeysKey);
    if (changed == userInfo.end()) return;
    for (const Value& changedKey : changed->second.asArray()) {
        const std::string key = changedKey.toString();
        // Keys outside the list are skipped, so the cloud cannot overwrite unrelated settings.
        if (std::find(syncedKeys().begin(), syncedKeys().end(), key) == syncedKeys().end()) continue;
        const Value remote = m_store.objectForKey(key);
        // The notification carries only key names; a key without a value in the store was deleted
        // elsewhere, so the setting goes as well.
        if (remote.isNoneOrNull()) {
            m_defaults.removeObjectForKey(key);
            continue;
        }
        const Value local = m_defaults.objectForKey(key);
        if (local.isNoneOrNull() || !(local == remote)) m_defaults.setObjectForKey(remote, key);
    }
}

QB_REGISTER_CLASS(QBUbiquitousKeyValueStoreSyncController);
