#pragma once
#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observation.h"

/// Gives the library each item's tempo (a hand-set one first, else the analysed one) and key
/// from the analysis caches, shows keys by name, and tells the library when an item's tempo
/// or key was cached, or key names change. Main thread; cache notices may come from any.
class QBMediaItemExtendedInfoDataSource : public VQMediaObjectExtendedInfoDataSource {
    QB_OBJECT(QBMediaItemExtendedInfoDataSource)
public:
    static inline const std::string kBPMAddedNotification = "DJBPMAddedToCachedDataNotification";
    static inline const std::string kKeyAddedNotification = "DJKeyAddedToCachedDataNotification";
    static inline const std::string kKeyDetectorEnabledSetting = "DJKeyDetectorEnabled";

    QBMediaItemExtendedInfoDataSource();
    ~QBMediaItemExtendedInfoDataSource() override;

    platform::Ref<platform::Object> trackForMediaObject(platform::Object& item) override;
    platform::Value bpmForMediaObject(platform::Object& item) override;
    platform::Value keyForMediaObject(platform::Object& item) override;
    bool isKeySupported() override;
    /// Key names for "key" and "accessibleKey"; the base's for the others.
    platform::Ref<platform::ValueTransformer> valueTransformerForProperty(std::string_view property) override;

private:
    void infoAddedToCachedData(const platform::Notification& notification);

    platform::NotificationCenter::Token _bpmAdded;
    platform::NotificationCenter::Token _keyAdded;
    platform::Observation _keyDistinction;
};
