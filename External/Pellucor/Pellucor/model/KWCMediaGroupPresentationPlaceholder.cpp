/*
 * Pairs a title with a media group and publishes both by key as read-only, so neither can be
 * written through the class description. The values come in through the constructor and no setter
 * changes them afterwards.
 */
#include "Pellucor/model/KWCMediaGroupPresentationPlaceholder.h"

#include "Pellucor/model/KWCMediaGroup.h"

const platform::ClassInfo& KWCMediaGroupPresentationPlaceholder::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWCMediaGroupPresentationPlaceholder>(
                                 "KWCMediaGroupPresentationPlaceholder", Object::staticClassInfo())
                                 .readOnly(kName, &KWCMediaGroupPresentationPlaceholder::name)
                                 .readOnly(kMediaGroup, &KWCMediaGroupPresentationPlaceholder::mediaGroup);
    return info;
}

QB_REGISTER_CLASS(KWCMediaGroupPresentationPlaceholder);

KWCMediaGroupPresentationPlaceholder::KWCMediaGroupPresentationPlaceholder() = default;

// Both arguments are taken by value and moved into place, so a caller's temporaries are not copied
// again.
KWCMediaGroupPresentationPlaceholder::KWCMediaGroupPresentationPlaceholder(std::string name, platform::Ref<KWCMediaGroup> group)
    : _name(std::move(name)), _mediaGroup(std::move(group))
{
}

KWCMediaGroupPresentationPlaceholder::~KWCMediaGroupPresentationPlaceholder() = default;
