/*
 * Each question about an item goes the same way: QBTrackFactory turns the media object into a
 * track, and the track is looked up in the analysis stores. The constructor sets up the traffic
 * the other way: two cache notifications and one setting all end in postUpdate(), which tells the
 * library to ask again. The class keeps no copy of a tempo or key, so the update notice carries no
 * value, just the media object concerned.
 */
#include "Classes/model/QBMediaItemExtendedInfoDataSource.h"

#include "Classes/core/KeySignatureIndexAccessibilityTransformer.h"
#include "Classes/core/KeySignatureIndexTransformer.h"
#include "Classes/core/QBTrack.h"
#include "Classes/decks/DJBpmSavingUtils.h"
#include "Classes/decks/DJUserDataLibrary.h"
#include "Classes/tracks/DJCachedDataLibrary.h"
#include "Classes/tracks/QBTrackFactory.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"

using platform::Ref;
using platform::Value;

namespace {

void postUpdate(platform::Object* mediaObject)
{
    // A null mediaObject names no single item; the change of key names posts it so, as it touches
    // the whole library.
    platform::NotificationCenter::defaultCenter().post(VQMediaDidUpdateMediaObjectExtendedInfoNotification, mediaObject);
}

}  // namespace

const platform::ClassInfo& QBMediaItemExtendedInfoDataSource::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBMediaItemExtendedInfoDataSource>(
        "QBMediaItemExtendedInfoDataSource", VQMediaObjectExtendedInfoDataSource::staticClassInfo());
    return info;
}

QBMediaItemExtendedInfoDataSource::QBMediaItemExtendedInfoDataSource()
{
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    const auto added = [this](const platform::Notification& notification) { infoAddedToCachedData(notification); };
    // The handlers hold a bare this, so the tokens are members and go when the object goes.
    _bpmAdded = center.addObserver(kBPMAddedNotification, nullptr, added);
    _keyAdded = center.addObserver(kKeyAddedNotification, nullptr, added);
    // Every list shows its keys anew under the other names.
    _keyDistinction = platform::Defaults::standard().observe(
        platform::KeyPath(KeySignatureIndexTransformer::kMinorMajorDistinctionSetting), platform::Observe::none,
        [](const platform::Change&) { postUpdate(nullptr); });
}

QBMediaItemExtendedInfoDataSource::~QBMediaItemExtendedInfoDataSource() = default;

void QBMediaItemExtendedInfoDataSource::infoAddedToCachedData(const platform::Notification& notification)
{
    // A notice with no "track" entry, or with one that yields no QBTrack, is dropped.
    const auto found = notification.userInfo.find("track");
    if (found == notification.userInfo.end()) return;
    const Ref<QBTrack> track(found->second.as<QBTrack>());
    if (!track) return;
    // Cache notices come from the analysis thread; the library listens on the main thread.
    platform::DispatchQueue::main().async([track] {
        // The block holds its own reference to the track and does not use this, so it can still
        // run after the data source has gone.
        const Ref<platform::Object> mediaObject = track->mediaObject();
        postUpdate(mediaObject.get());
    });
}

Ref<platform::Object> QBMediaItemExtendedInfoDataSource::trackForMediaObject(platform::Object& item)
{
    return QBTrackFactory::trackForMediaObject(Value(Ref<platform::Object>(&item)));
}

Value QBMediaItemExtendedInfoDataSource::bpmForMediaObject(platform::Object& item)
{
    const Ref<QBTrack> track = QBTrackFactory::trackForMediaObject(Value(Ref<platform::Object>(&item)));
    // The user library goes along because a tempo set by hand is kept there; an item without a
    // track gives an empty Value.
    return track ? DJBpmSavingUtils::bpmForTrack(*track, DJUserDataLibrary::sharedUserDataLibrary()) : Value();
}

Value QBMediaItemExtendedInfoDataSource::keyForMediaObject(platform::Object& item)
{
    const Ref<QBTrack> track = QBTrackFactory::trackForMediaObject(Value(Ref<platform::Object>(&item)));
    return track ? DJCachedDataLibrary::sharedCachedDataLibrary().keyForTrack(*track) : Value();
}

bool QBMediaItemExtendedInfoDataSource::isKeySupported()
{
    // Read anew at each call, so a changed setting counts from the next question on.
    return platform::Defaults::standard().boolForKey(kKeyDetectorEnabledSetting);
}

Ref<platform::ValueTransformer> QBMediaItemExtendedInfoDataSource::valueTransformerForProperty(std::string_view property)
{
    if (property == "key") return platform::make<KeySignatureIndexTransformer>();
    if (property == "accessibleKey") return platform::make<KeySignatureIndexAccessibilityTransformer>();
    return VQMediaObjectExtendedInfoDataSource::valueTransformerForProperty(property);
}
