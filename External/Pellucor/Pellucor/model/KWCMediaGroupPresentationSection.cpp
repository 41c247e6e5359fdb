/*
 * Publishes a section's name and row range by key as read-only values; with a range starting at
 * 10, row 2 of the section is content entry 12.
 */
#include "Pellucor/model/KWCMediaGroupPresentationSection.h"

const platform::ClassInfo& KWCMediaGroupPresentationSection::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWCMediaGroupPresentationSection>(
                                 "KWCMediaGroupPresentationSection", Object::staticClassInfo())
                                 .readOnly(kName, &KWCMediaGroupPresentationSection::name)
                                 .readOnly(kRange, &KWCMediaGroupPresentationSection::range);
    return info;
}

QB_REGISTER_CLASS(KWCMediaGroupPresentationSection);
