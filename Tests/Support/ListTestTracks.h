#pragma once
#include "Classes/core/QBTrack.h"
#include "Classes/tracks/QBTrackArchiver.h"

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/URL.h"

#include <string>

namespace qbtest {

/// A library item as a media object: equal when its identifier is.
class ListTestMediaObject : public platform::Object {
    QB_OBJECT(ListTestMediaObject)
public:
    explicit ListTestMediaObject(std::string id = {}) : identifier(std::move(id)) {}
    bool isEqual(const platform::Object& other) const override
    {
        const auto* item = dynamic_cast<const ListTestMediaObject*>(&other);
        return item && item->identifier == identifier;
    }
    std::size_t hash() const override { return std::hash<std::string>{}(identifier); }
    std::string identifier;
};

inline const platform::ClassInfo& ListTestMediaObject::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<ListTestMediaObject>("ListTestMediaObject", platform::Object::staticClassInfo());
    return info;
}

/// A track of the lists' tests: a name, and the media object it wraps when given one.
class ListTestTrack : public QBTrack {
    QB_OBJECT(ListTestTrack)
public:
    static platform::Ref<ListTestTrack> named(const std::string& name, bool withMediaObject = true)
    {
        auto track = platform::make<ListTestTrack>();
        track->setObjectForKey(platform::Value(name), kNameKey);
        track->setObjectForKey(platform::Value(name), kPersistentIDKey);
        if (withMediaObject) track->setObjectForKey(platform::Value(platform::make<ListTestMediaObject>(name)), kMediaObjectKey);
        return track;
    }
    platform::URL URL() const override { return platform::URL::fileURL("/music/" + name()); }
    void setURL(const platform::URL&) override {}
};

inline const platform::ClassInfo& ListTestTrack::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<ListTestTrack>("ListTestTrack", QBTrack::staticClassInfo());
    return info;
}

/// The track factory as the lists see it: an archive holds the persistent ID, the name and
/// whatever attributes a test puts in; a track comes back for every archive with an ID and
/// every test media object.
/// A test installs it as the application's track factory.
class ListTestArchiver : public platform::Object, public QBTrackArchiver {
public:
    platform::Ref<QBTrack> trackForMediaObject(const platform::Value& mediaObject) override
    {
        if (auto* item = mediaObject.as<ListTestMediaObject>()) return ListTestTrack::named(item->identifier);
        if (!mediaObject.isDictionary()) return nullptr;
        const platform::ValueDictionary& archive = mediaObject.asDictionary();
        const auto id = archive.find(QBTrack::kPersistentIDKey);
        if (id == archive.end() || !id->second.isString()) return nullptr;
        auto track = ListTestTrack::named(id->second.asString());
        for (const auto& [key, value] : archive)
            if (key != QBTrack::kPersistentIDKey) track->setObjectForKey(value, key);
        return track;
    }
    platform::ValueDictionary archivedTrack(const QBTrack& track) override
    {
        return {{QBTrack::kPersistentIDKey, track.persistentID()}, {QBTrack::kNameKey, platform::Value(track.name())}};
    }
};

}  // namespace qbtest
