/*
 * Registers the class that describes a tab, directly under `Object`; its accessors are inline.
 */
#include "Platform/UI/TabBarItem.h"

#include "Platform/UI/Image.h"

namespace platform {

const ClassInfo& TabBarItem::staticClassInfo()
{
    static const auto info = ClassInfo::describe<TabBarItem>("TabBarItem", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(TabBarItem);

}  // namespace platform
