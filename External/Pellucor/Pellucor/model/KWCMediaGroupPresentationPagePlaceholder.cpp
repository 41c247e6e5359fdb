/*
 * Describes and registers a class that adds no property to its Object base, so its type alone sets
 * it apart.
 */
#include "Pellucor/model/KWCMediaGroupPresentationPagePlaceholder.h"

const platform::ClassInfo& KWCMediaGroupPresentationPagePlaceholder::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWCMediaGroupPresentationPagePlaceholder>(
        "KWCMediaGroupPresentationPagePlaceholder", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(KWCMediaGroupPresentationPagePlaceholder);
