/*
 * Builds a strip holding one title label and keeps the label's theme style in step with the
 * strip's. The label comes from VQMediaSectionHeader::addTitleLabel(), which is handed the strip.
 */
#include "Pellucor/look/VQTMediaGroupCollectionViewSectionHeaderView.h"

#include "Pellucor/look/VQMediaSectionHeader.h"

const platform::ClassInfo& VQTMediaGroupCollectionViewSectionHeaderView::staticClassInfo()
{
    using V = VQTMediaGroupCollectionViewSectionHeaderView;
    static const auto info = platform::ClassInfo::describe<V>("VQTMediaGroupCollectionViewSectionHeaderView",
                                                              VQMediaThemeableCollectionReusableView::staticClassInfo())
                                 .readOnly("label", &V::label);
    return info;
}

QB_REGISTER_CLASS(VQTMediaGroupCollectionViewSectionHeaderView);

VQTMediaGroupCollectionViewSectionHeaderView::VQTMediaGroupCollectionViewSectionHeaderView(platform::Rect frame)
    : VQMediaThemeableCollectionReusableView(frame)
{
    _label = VQMediaSectionHeader::addTitleLabel(*this);
}

void VQTMediaGroupCollectionViewSectionHeaderView::setThemeStyleName(const platform::Value& name)
{
    VQMediaThemeableCollectionReusableView::setThemeStyleName(name);
    // The base call names the strip's style; without this second call the label would stay on its
    // old one.
    _label->setThemeStyleName(name);
}
