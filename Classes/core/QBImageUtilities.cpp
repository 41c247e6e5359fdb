#include "Classes/core/QBImageUtilities.h"

#include "Platform/UI/Image.h"

platform::Ref<platform::Image> QBImageUtilities::sizedToFitVersionOfImageForSize(const platform::Image* image,
                                                                                 platform::Size size)
{
    if (image == nullptr) return nullptr;
    platform::Ref<platform::Image> fitted = image->scaledToFit(size);
    return fitted->isEmpty() ? nullptr : fitted;
}
