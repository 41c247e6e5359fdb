/*
 * Builds the class record of NavigationItem once, on first request, with Object's record as its
 * parent.
 */
#include "Platform/UI/NavigationItem.h"

#include "Platform/UI/View.h"

namespace platform {

const ClassInfo& NavigationItem::staticClassInfo()
{
    static const auto info = ClassInfo::describe<NavigationItem>("NavigationItem", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(NavigationItem);

}  // namespace platform
