/*
 * Hosts the header controls and builds their constraints lazily. The constructor only adds the
 * controls; the first layout installs the chain, and later layouts leave it alone until
 * dropConstraints empties the list. Whatever the chain depends on, such as full screen or the sort
 * button's part, therefore takes effect only after a drop.
 */
#include "Pellucor/look/VQMediaItemsTableHeaderView.h"

#include "Platform/UI/LayoutSolver.h"

using platform::Ref;

const platform::ClassInfo& VQMediaItemsTableHeaderView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaItemsTableHeaderView>("VQMediaItemsTableHeaderView",
                                                                                        VQMediaTableHeaderView::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaItemsTableHeaderView);

VQMediaItemsTableHeaderView::VQMediaItemsTableHeaderView(platform::Rect frame) : VQMediaTableHeaderView(frame)
{
    _controls.addTo(*this);
}

void VQMediaItemsTableHeaderView::setThemeStyleName(const platform::Value& name)
{
    VQMediaTableHeaderView::setThemeStyleName(name);
    itemCountLabel()->setThemeStyleName(name);
}

void VQMediaItemsTableHeaderView::applyThemeStyle()
{
    VQMediaTableHeaderView::applyThemeStyle();
    _controls.applyTheme();
}

void VQMediaItemsTableHeaderView::installConstraints()
{
    _spacing = isFullScreen() ? 20.0 : 10.0;
    // Called from layout rather than from the constructor, where a subclass's sortTakesPart would
    // not yet be reached.
    _layoutConstraints = _controls.install(*this, *this, sortTakesPart(), _spacing);
}

void VQMediaItemsTableHeaderView::dropConstraints()
{
    if (_layoutConstraints.empty()) return;
    removeConstraints(_layoutConstraints);
    _layoutConstraints.clear();
    setNeedsLayout();
}

void VQMediaItemsTableHeaderView::layoutSubviews()
{
    VQMediaTableHeaderView::layoutSubviews();
    if (!_layoutConstraints.empty()) return;
    installConstraints();
    // The base layout above ran before these constraints existed, so they are solved here to place
    // the controls in this same pass.
    platform::LayoutSolver::solve(*this, constraints());
}
