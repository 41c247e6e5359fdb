/*
 * Turns a group's child groups into presentation rows; the base runs this when a group is attached
 * and again when its lists change.
 */
#include "Pellucor/model/KWCMediaGroupChildMediaGroupsPresentation.h"

#include "Pellucor/model/KWCMediaGroup.h"

const platform::ClassInfo& KWCMediaGroupChildMediaGroupsPresentation::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWCMediaGroupChildMediaGroupsPresentation>(
        "KWCMediaGroupChildMediaGroupsPresentation", KWCMediaGroupPresentation::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(KWCMediaGroupChildMediaGroupsPresentation);

void KWCMediaGroupChildMediaGroupsPresentation::setupContent()
{
    const platform::Ref<KWCMediaGroup> group = mediaGroup();
    // An unset list gives no content, whereas a set but empty list gives content with zero rows.
    if (!group || !group->childGroups()) {
        setContent(std::nullopt);
        return;
    }
    const auto& children = *group->childGroups();
    setContent(KWCPresentationContent(children.begin(), children.end()));
}
