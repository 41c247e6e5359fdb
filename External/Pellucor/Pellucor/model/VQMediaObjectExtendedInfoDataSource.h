#pragma once
#include "Platform/Foundation/Notification.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/ValueTransformer.h"

#include <string_view>

/// Posted by the host, with the item as its object, when an item's stored tempo or key
/// changes. Main thread.
inline constexpr std::string_view VQMediaDidUpdateMediaObjectExtendedInfoNotification =
    "VQMediaDidUpdateMediaObjectExtendedInfoNotification";

/// Where the framework learns what the host knows about library items beyond their tags:
/// tempo and key, how to show them, and the host's track object for an item. The base knows
/// nothing; the host installs its subclass as the shared instance. Every instance turns the
/// update notification into change notices of the item's "bpm" and "key". Main thread.
class VQMediaObjectExtendedInfoDataSource : public platform::Object {
    QB_OBJECT(VQMediaObjectExtendedInfoDataSource)
public:
    /// Registers for the update notification from any sender.
    VQMediaObjectExtendedInfoDataSource();
    ~VQMediaObjectExtendedInfoDataSource() override;

    /// The installed instance, or null.
    static platform::Ref<VQMediaObjectExtendedInfoDataSource> sharedDataSource();
    /// Installs `dataSource`, releasing the one before; null empties the slot.
    static void setSharedDataSource(platform::Ref<VQMediaObjectExtendedInfoDataSource> dataSource);

    /// The host's track for a library item; none in the base.
    virtual platform::Ref<platform::Object> trackForMediaObject(platform::Object& item);
    /// The stored tempo as a number; none in the base.
    virtual platform::Value bpmForMediaObject(platform::Object& item);
    /// The stored key number (0–23); none in the base.
    virtual platform::Value keyForMediaObject(platform::Object& item);
    /// Whether keys are shown at all; no in the base.
    virtual bool isKeySupported();
    /// Yes for "bpm" and "key".
    virtual bool isPropertyExtendedInfo(std::string_view property);
    /// A new transformer that shows the property: the rounded tempo for "bpm", the duration
    /// text for "duration"; null otherwise.
    virtual platform::Ref<platform::ValueTransformer> valueTransformerForProperty(std::string_view property);

    /// Empties the item's tempo and key caches where it has them, then tells its observers
    /// that "bpm" and "key" change.
    void didUpdateMediaObjectExtendedInfo(const platform::Notification& notification);
};
