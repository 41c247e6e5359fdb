#pragma once
#include "Pellucor/model/KWCMediaGroup.h"
#include "Pellucor/model/KWCMediaObject.h"
#include "Pellucor/model/KWCMediaSource.h"
#include "Pellucor/model/KWCMutableMediaGroup.h"
#include "Pellucor/model/KWCSortableMediaGroupPresentation.h"
#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"

#include <atomic>
#include <map>
#include <string>

/// Media-model objects for the framework's tests: a source that records what it is asked, a
/// media object whose stored properties the test sets, and a data source with answers.
namespace qbtest {

class TestMediaSource : public KWCMediaSource {
    QB_OBJECT(TestMediaSource)
public:
    explicit TestMediaSource(std::string identifier = "test");
    platform::Ref<KWCMediaObject> mediaObjectForIdentifier(const std::string& identifier) override;
    using KWCMediaSource::setGroups;

    std::string askedIdentifier;
    platform::Ref<KWCMediaObject> answer;
};

class TestMediaObject : public KWCMediaObject {
    QB_OBJECT(TestMediaObject)
public:
    TestMediaObject() = default;
    explicit TestMediaObject(std::string identifier, const platform::Ref<KWCMediaSource>& source = nullptr);

    using KWCMediaObject::setAttributes;
    using KWCMediaObject::setArtworkImage;
    using KWCMediaObject::setContentType;
    using KWCMediaObject::setIdentifier;
    using KWCMediaObject::setMediaSource;
    using KWCMediaObject::setName;
    using KWCMediaObject::setURL;

    /// Counts the image queue's requests for the artwork.
    platform::Ref<platform::Image> artworkImage() const override;
    mutable std::atomic<int> artworkRequests{0};
};

/// Another class with the same fields, for equality across classes.
class OtherTestMediaObject : public TestMediaObject {
    QB_OBJECT(OtherTestMediaObject)
public:
    using TestMediaObject::TestMediaObject;
};

class OtherMutableMediaGroup : public KWCMutableMediaGroup {
    QB_OBJECT(OtherMutableMediaGroup)
};

/// Answers tempo and key from tables by media-object identifier.
class TestExtendedInfoDataSource : public VQMediaObjectExtendedInfoDataSource {
    QB_OBJECT(TestExtendedInfoDataSource)
public:
    platform::Value bpmForMediaObject(platform::Object& item) override;
    platform::Value keyForMediaObject(platform::Object& item) override;

    std::map<std::string, platform::Value> bpms;
    std::map<std::string, platform::Value> keys;
};

/// A group of `identifier` with a source-less mutable base.
platform::Ref<KWCMutableMediaGroup> makeGroup(std::string identifier, std::string typeIdentifier = {});
platform::Ref<TestMediaObject> makeObject(std::string identifier);
/// The presentation's option that sorts by `attribute`, set to that direction; null, and a
/// test failure, when it offers none.
platform::Ref<KWCMediaGroupPresentationSortOption> sortOptionFor(KWCSortableMediaGroupPresentation& presentation,
                                                                 const std::string& attribute, bool ascending);

}  // namespace qbtest
