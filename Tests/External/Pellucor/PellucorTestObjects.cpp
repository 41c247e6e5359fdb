/*
 * Test doubles for the media model, and helpers that build or find model objects. The source
 * remembers the identifier it was last asked for and returns a preset answer, the media object
 * counts artwork requests before the base class serves them, and the data source answers from
 * tables the test fills. Each class describes itself with a ClassInfo linked to that of its C++
 * parent.
 */
#include "External/Pellucor/PellucorTestObjects.h"

#include <gtest/gtest.h>

namespace qbtest {

const platform::ClassInfo& TestMediaSource::staticClassInfo()
{
    // Built on the first call and kept from then on, so callers share one object. Asking the
    // parent for its info here also gets that one built first, whatever order the classes are used
    // in.
    static const auto info = platform::ClassInfo::describe<TestMediaSource>("TestMediaSource", KWCMediaSource::staticClassInfo());
    return info;
}

TestMediaSource::TestMediaSource(std::string identifier) { setIdentifier(std::move(identifier)); }

platform::Ref<KWCMediaObject> TestMediaSource::mediaObjectForIdentifier(const std::string& identifier)
{
    // Only the latest identifier is kept, and the answer does not depend on it: a test sets
    // `answer` before the call and reads `askedIdentifier` after it.
    askedIdentifier = identifier;
    return answer;
}

const platform::ClassInfo& TestMediaObject::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<TestMediaObject>("TestMediaObject", KWCMediaObject::staticClassInfo());
    return info;
}

TestMediaObject::TestMediaObject(std::string identifier, const platform::Ref<KWCMediaSource>& source)
{
    setIdentifier(std::move(identifier));
    setMediaSource(source);
}

platform::Ref<platform::Image> TestMediaObject::artworkImage() const
{
    // Counted before the base class is asked, so a request that yields no image counts too.
    ++artworkRequests;
    return KWCMediaObject::artworkImage();
}

const platform::ClassInfo& OtherTestMediaObject::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<OtherTestMediaObject>("OtherTestMediaObject", TestMediaObject::staticClassInfo());
    return info;
}

const platform::ClassInfo& OtherMutableMediaGroup::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<OtherMutableMediaGroup>("OtherMutableMediaGroup", KWCMutableMediaGroup::staticClassInfo());
    return info;
}

const platform::ClassInfo& TestExtendedInfoDataSource::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<TestExtendedInfoDataSource>(
        "TestExtendedInfoDataSource", VQMediaObjectExtendedInfoDataSource::staticClassInfo());
    return info;
}

namespace {

// An item that is no media object and an identifier without an entry both give an empty Value, so
// a test leaves an entry out to stand for unknown data.
platform::Value lookUp(const std::map<std::string, platform::Value>& table, platform::Object& item)
{
    const auto* object = dynamic_cast<KWCMediaObject*>(&item);
    if (!object) return {};
    const auto found = table.find(object->identifier());
    return found == table.end() ? platform::Value() : found->second;
}

}  // namespace

platform::Value TestExtendedInfoDataSource::bpmForMediaObject(platform::Object& item) { return lookUp(bpms, item); }

platform::Value TestExtendedInfoDataSource::keyForMediaObject(platform::Object& item) { return lookUp(keys, item); }

platform::Ref<KWCMutableMediaGroup> makeGroup(std::string identifier, std::string typeIdentifier)
{
    auto group = platform::make<KWCMutableMediaGroup>();
    group->setIdentifier(std::move(identifier));
    group->setTypeIdentifier(std::move(typeIdentifier));
    return group;
}

platform::Ref<TestMediaObject> makeObject(std::string identifier) { return platform::make<TestMediaObject>(std::move(identifier)); }

platform::Ref<KWCMediaGroupPresentationSortOption> sortOptionFor(KWCSortableMediaGroupPresentation& presentation,
                                                                 const std::string& attribute, bool ascending)
{
    // The first option with the attribute wins, and its direction is changed on the object the
    // presentation handed out. ADD_FAILURE does not end the test, so a caller still has to cope
    // with the null.
    for (const auto& candidate : presentation.availableSortOptions()) {
        if (candidate->mediaObjectAttributeName() != attribute) continue;
        candidate->setAscending(ascending);
        return candidate;
    }
    ADD_FAILURE() << "no option " << attribute;
    return nullptr;
}

}  // namespace qbtest
