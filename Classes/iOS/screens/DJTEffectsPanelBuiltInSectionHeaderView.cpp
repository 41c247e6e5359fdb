/*
 * Supplies a table section header whose title and icon are connected by name and emptied before
 * the view is used again. Both are held weakly, so prepareForReuse locks each and skips one that
 * is gone.
 */
#include "Classes/iOS/screens/DJTEffectsPanelBuiltInSectionHeaderView.h"

#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"

const platform::ClassInfo& DJTEffectsPanelBuiltInSectionHeaderView::staticClassInfo()
{
    // The keys are the names under which the outlets are set, so they must stay equal to the names
    // used in the interface file.
    static const auto info =
        platform::ClassInfo::describe<DJTEffectsPanelBuiltInSectionHeaderView>("DJTEffectsPanelBuiltInSectionHeaderView",
                                                                               platform::TableViewHeaderFooterView::staticClassInfo())
            .property(platform::Key("titleLabel"), &DJTEffectsPanelBuiltInSectionHeaderView::titleLabel,
                      &DJTEffectsPanelBuiltInSectionHeaderView::setTitleLabel)
            .property(platform::Key("iconView"), &DJTEffectsPanelBuiltInSectionHeaderView::iconView,
                      &DJTEffectsPanelBuiltInSectionHeaderView::setIconView);
    return info;
}

QB_REGISTER_CLASS(DJTEffectsPanelBuiltInSectionHeaderView);

DJTEffectsPanelBuiltInSectionHeaderView::DJTEffectsPanelBuiltInSectionHeaderView() = default;

DJTEffectsPanelBuiltInSectionHeaderView::~DJTEffectsPanelBuiltInSectionHeaderView() = default;

void DJTEffectsPanelBuiltInSectionHeaderView::setTitleLabel(platform::Ref<platform::Label> label)
{
    m_titleLabel = label;
}

void DJTEffectsPanelBuiltInSectionHeaderView::setIconView(platform::Ref<platform::ImageView> view)
{
    m_iconView = view;
}

// Depends on the order of the subviews: a view inserted in front of the file's own would be
// returned instead. Null while there are none.
platform::Ref<platform::View> DJTEffectsPanelBuiltInSectionHeaderView::contentView()
{
    return subviews().empty() ? nullptr : subviews().front();
}

// Both parts are cleared, so a section that fills just one of them does not show the other from
// the section before.
void DJTEffectsPanelBuiltInSectionHeaderView::prepareForReuse()
{
    platform::TableViewHeaderFooterView::prepareForReuse();
    if (const auto label = titleLabel()) label->setText({});
    if (const auto icon = iconView()) icon->setImage(nullptr);
}
