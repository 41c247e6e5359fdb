/*
 * Finds media sources by identifier, and media objects by URI, in whatever dictionary the virtual
 * mediaSources() returns, so a subclass changes both lookups by overriding that one method. A URI
 * lookup goes through the identifier lookup, then asks the source it found. One process-wide slot
 * holds the shared library.
 */
#include "Pellucor/model/KWCPellucor.h"

#include "Pellucor/model/KWCMediaObject.h"
#include "Pellucor/model/KWCMediaSource.h"
#include "Platform/Foundation/Assert.h"

namespace {

platform::Ref<KWCPellucor>& sharedSlot()
{
    static platform::Ref<KWCPellucor> shared;
    return shared;
}

}  // namespace

const platform::ClassInfo& KWCPellucor::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWCPellucor>("KWCPellucor", Object::staticClassInfo())
                                 .property(kMediaSources, platform::ValueKind::dictionary, [](Object& o) {
                                     // The virtual call makes the property show a subclass's
                                     // sources.
                                     platform::ValueDictionary sources;
                                     for (const auto& [identifier, source] : static_cast<KWCPellucor&>(o).mediaSources())
                                         sources.emplace(identifier, platform::Value(source));
                                     return platform::Value(std::move(sources));
                                 });
    return info;
}

QB_REGISTER_CLASS(KWCPellucor);

KWCPellucor::KWCPellucor() = default;

KWCPellucor::~KWCPellucor() = default;

platform::Ref<KWCPellucor> KWCPellucor::sharedLibrary()
{
    QB_ASSERT_MAIN_THREAD();
    return sharedSlot();
}

void KWCPellucor::setSharedPellucor(platform::Ref<KWCPellucor> library)
{
    QB_ASSERT_MAIN_THREAD();
    // The old library is held until the slot has the new one, so a destructor run by its release
    // already finds the new one.
    platform::Ref<KWCPellucor> previous = std::exchange(sharedSlot(), std::move(library));
}

const KWCPellucor::MediaSources& KWCPellucor::mediaSources() const
{
    // Static because a reference is returned; a local map would be gone by then.
    static const MediaSources none;
    return none;
}

platform::Ref<KWCMediaSource> KWCPellucor::mediaSourceForIdentifier(std::string_view identifier) const
{
    if (identifier.empty()) return nullptr;
    const MediaSources& sources = mediaSources();
    const auto found = sources.find(identifier);
    return found == sources.end() ? nullptr : found->second;
}

platform::Ref<KWCMediaObject> KWCPellucor::mediaObjectForURI(const platform::URL& uri) const
{
    // For "abc:42" the source under "abc" is asked for "abc:42"; an empty scheme finds no source.
    const platform::Ref<KWCMediaSource> source = mediaSourceForIdentifier(uri.scheme());
    return source ? source->mediaObjectForIdentifier(uri.absoluteString()) : nullptr;
}
