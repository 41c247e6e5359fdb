/*
 * Describes the reusable view class at run time as a child of View and registers it.
 */
#include "Platform/UI/CollectionReusableView.h"

namespace platform {

const ClassInfo& CollectionReusableView::staticClassInfo()
{
    static const auto info = ClassInfo::describe<CollectionReusableView>("CollectionReusableView", View::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(CollectionReusableView);

}  // namespace platform
