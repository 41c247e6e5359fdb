/*
 * Turns a group's media objects into presentation rows, run by the base on attaching a group and
 * after changes to its lists.
 */
#include "Pellucor/model/KWCMediaGroupMediaObjectsPresentation.h"

#include "Pellucor/model/KWCMediaGroup.h"

const platform::ClassInfo& KWCMediaGroupMediaObjectsPresentation::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWCMediaGroupMediaObjectsPresentation>(
        "KWCMediaGroupMediaObjectsPresentation", KWCMediaGroupPresentation::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(KWCMediaGroupMediaObjectsPresentation);

void KWCMediaGroupMediaObjectsPresentation::setupContent()
{
    const platform::Ref<KWCMediaGroup> group = mediaGroup();
    // No group or an unset list means no content, which differs from an empty list's zero rows.
    if (!group || !group->mediaObjects()) {
        setContent(std::nullopt);
        return;
    }
    const auto& objects = *group->mediaObjects();
    setContent(KWCPresentationContent(objects.begin(), objects.end()));
}
