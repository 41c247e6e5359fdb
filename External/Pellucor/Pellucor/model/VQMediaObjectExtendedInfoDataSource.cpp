/*
 * Holds the one shared source of tempo and key, and passes the host's update notices on to the
 * items they concern. The constructor subscribes and the destructor unsubscribes, so each instance
 * forwards notices while it lives, installed or not. The base gives empty answers for a subclass
 * to override, so callers have to handle a null shared instance as well as an empty answer.
 */
#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"

#include "Pellucor/look/VQMediaDurationTransformer.h"
#include "Pellucor/look/VQMediaFloatRoundingTransformer.h"
#include "Pellucor/model/KWCMediaObject.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/NotificationCenter.h"

namespace {

// Made on first use, so the slot does not depend on the order in which static objects are set up.
// It is null until an instance is installed.
platform::Ref<VQMediaObjectExtendedInfoDataSource>& sharedSlot()
{
    static platform::Ref<VQMediaObjectExtendedInfoDataSource> shared;
    return shared;
}

}  // namespace

const platform::ClassInfo& VQMediaObjectExtendedInfoDataSource::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaObjectExtendedInfoDataSource>(
        "VQMediaObjectExtendedInfoDataSource", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaObjectExtendedInfoDataSource);

VQMediaObjectExtendedInfoDataSource::VQMediaObjectExtendedInfoDataSource()
{
    platform::NotificationCenter::defaultCenter().addObserver(
        *this, [this](const platform::Notification& notification) { didUpdateMediaObjectExtendedInfo(notification); },
        VQMediaDidUpdateMediaObjectExtendedInfoNotification);
}

VQMediaObjectExtendedInfoDataSource::~VQMediaObjectExtendedInfoDataSource()
{
    // The observer's callback holds a plain `this`, so it must be gone before the object is.
    platform::NotificationCenter::defaultCenter().removeObserver(*this);
}

platform::Ref<VQMediaObjectExtendedInfoDataSource> VQMediaObjectExtendedInfoDataSource::sharedDataSource()
{
    return sharedSlot();
}

void VQMediaObjectExtendedInfoDataSource::setSharedDataSource(platform::Ref<VQMediaObjectExtendedInfoDataSource> dataSource)
{
    QB_ASSERT_MAIN_THREAD();
    // The old instance is held until the function ends. If this was its last reference, its
    // destructor runs when the slot already holds the new one.
    platform::Ref<VQMediaObjectExtendedInfoDataSource> previous = std::exchange(sharedSlot(), std::move(dataSource));
}

platform::Ref<platform::Object> VQMediaObjectExtendedInfoDataSource::trackForMediaObject(platform::Object& item)
{
    return nullptr;
}

platform::Value VQMediaObjectExtendedInfoDataSource::bpmForMediaObject(platform::Object& item) { return {}; }

platform::Value VQMediaObjectExtendedInfoDataSource::keyForMediaObject(platform::Object& item) { return {}; }

bool VQMediaObjectExtendedInfoDataSource::isKeySupported() { return false; }

bool VQMediaObjectExtendedInfoDataSource::isPropertyExtendedInfo(std::string_view property)
{
    return property == KWCMediaObjectKeyKey || property == KWCMediaObjectBPMKey;
}

platform::Ref<platform::ValueTransformer> VQMediaObjectExtendedInfoDataSource::valueTransformerForProperty(
    std::string_view property)
{
    if (property == KWCMediaObjectBPMKey) return platform::make<VQMediaFloatRoundingTransformer>();
    if (property == KWCMediaObjectDurationKey) return platform::make<VQMediaDurationTransformer>();
    return nullptr;
}

void VQMediaObjectExtendedInfoDataSource::didUpdateMediaObjectExtendedInfo(const platform::Notification& notification)
{
    platform::Object* item = notification.object.get();
    if (!item) return;
    // The caches go first, so that an observer reading the item in answer to the notices below
    // does not get the old values from them. An item of another type has no such caches but still
    // sends the notices.
    if (auto* mediaObject = dynamic_cast<KWCMediaObject*>(item)) mediaObject->clearCachedBpmAndKey();
    item->willChangeValueForKey(KWCMediaObject::kBpm);
    item->willChangeValueForKey(KWCMediaObject::kKey);
    item->didChangeValueForKey(KWCMediaObject::kBpm);
    item->didChangeValueForKey(KWCMediaObject::kKey);
}
