/*
 * Classifies a view by its window's width: 639 points gives compact, while 640, or no window at
 * all, gives regular.
 */
#include "Platform/UI/UserInterfaceSizeClass.h"

#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

namespace platform {

UserInterfaceSizeClass horizontalSizeClassOf(const View& view)
{
    const Ref<Window> window = view.window();
    return window && window->bounds().width < kCompactWidthLimit ? UserInterfaceSizeClass::compact
                                                                 : UserInterfaceSizeClass::regular;
}

}  // namespace platform
