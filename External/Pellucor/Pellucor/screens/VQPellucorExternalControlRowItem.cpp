/*
 * Builds the row values handed to a controller's display, either directly or through the factory,
 * which passes its arguments on to the constructor.
 */
#include "Pellucor/screens/VQPellucorExternalControlRowItem.h"

#include <utility>

const platform::ClassInfo& VQPellucorExternalControlRowItem::staticClassInfo()
{
    // Built once, on the first call, and shared by every later one.
    static const auto info = platform::ClassInfo::describe<VQPellucorExternalControlRowItem>("VQPellucorExternalControlRowItem",
                                                                                             platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQPellucorExternalControlRowItem);

// Text and image come by value and are moved in, so a caller's own string stays untouched unless
// it was moved here.
VQPellucorExternalControlRowItem::VQPellucorExternalControlRowItem(std::int64_t type, std::string value, platform::Ref<platform::Image> image)
    : _type(type), _value(std::move(value)), _image(std::move(image))
{
}

platform::Ref<VQPellucorExternalControlRowItem> VQPellucorExternalControlRowItem::rowItemWithType(std::int64_t type, std::string value,
                                                                                                  platform::Ref<platform::Image> image)
{
    return platform::make<VQPellucorExternalControlRowItem>(type, std::move(value), std::move(image));
}
