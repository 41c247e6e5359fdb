/*
 * Implements the inert base of a media source: stored properties, their access by name, and
 * lookups that find nothing. Each protected setter makes a ChangeNotice for its key before it
 * assigns, so the notice spans the change and is made even when the value stays the same. Access
 * by name goes through the getters, so a source that overrides a virtual one is read through its
 * override.
 */
#include "Pellucor/model/KWCMediaSource.h"

#include "Pellucor/model/KWCMediaGroup.h"
#include "Pellucor/model/KWCMediaObject.h"
#include "Pellucor/model/KWCModelValues.h"

using platform::Value;

const platform::ClassInfo& KWCMediaSource::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<KWCMediaSource>("KWCMediaSource", Object::staticClassInfo())
            .readOnly(kIdentifier, &KWCMediaSource::identifier)
            .readOnly(kName, &KWCMediaSource::name)
            .property(kGroups, platform::ValueKind::dictionary,
                      [](Object& o) {
                          // A snapshot of the map under the same type identifiers; later changes
                          // to the source's groups do not reach a dictionary already handed out.
                          platform::ValueDictionary groups;
                          for (const auto& [type, group] : static_cast<KWCMediaSource&>(o).groups()) groups.emplace(type, Value(group));
                          return Value(std::move(groups));
                      })
            .readOnly(kLoading, &KWCMediaSource::isLoading)
            .property(kError, platform::ValueKind::string,
                      [](Object& o) { return errorValue(static_cast<KWCMediaSource&>(o).error()); });
    return info;
}

QB_REGISTER_CLASS(KWCMediaSource);

KWCMediaSource::KWCMediaSource() = default;

KWCMediaSource::~KWCMediaSource() = default;

platform::Ref<KWCMediaObject> KWCMediaSource::mediaObjectForIdentifier(const std::string& identifier) { return nullptr; }

platform::Ref<KWCMediaGroup> KWCMediaSource::mediaGroupForIdentifier(const std::string& identifier) { return nullptr; }

// Never calls the block, not even to report an end, so a caller waiting for `finished` needs a
// source that overrides this.
void KWCMediaSource::searchMediaObjects(const std::string& query, SearchProgressBlock progressBlock) {}

void KWCMediaSource::setIdentifier(std::string identifier)
{
    const platform::ChangeNotice notice(*this, kIdentifier);
    _identifier = std::move(identifier);
}

void KWCMediaSource::setName(std::string name)
{
    const platform::ChangeNotice notice(*this, kName);
    _name = std::move(name);
}

void KWCMediaSource::setGroups(Groups groups)
{
    const platform::ChangeNotice notice(*this, kGroups);
    _groups = std::move(groups);
}

void KWCMediaSource::setLoading(bool loading)
{
    const platform::ChangeNotice notice(*this, kLoading);
    _loading = loading;
}

void KWCMediaSource::setError(std::optional<platform::Error> error)
{
    const platform::ChangeNotice notice(*this, kError);
    _error = std::move(error);
}
