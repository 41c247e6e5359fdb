/*
 * Keeps up to three full-size subviews stacked and shows the middle one while the cell is selected
 * or pressed. Both state setters feed one visibility rule, and replacing a view only marks the
 * layout as needed, leaving the frames to the layout pass.
 */
#include "Platform/UI/CollectionViewCell.h"

namespace platform {

const ClassInfo& CollectionViewCell::staticClassInfo()
{
    using C = CollectionViewCell;
    static const auto info = ClassInfo::describe<C>("CollectionViewCell", CollectionReusableView::staticClassInfo())
                                 .readOnly("contentView", &C::contentView)
                                 .readOnly("backgroundView", &C::backgroundView)
                                 .readOnly("selectedBackgroundView", &C::selectedBackgroundView);
    return info;
}

QB_REGISTER_CLASS(CollectionViewCell);

CollectionViewCell::CollectionViewCell(Rect frame) : CollectionReusableView(frame)
{
    // Made before anything else can run, because layout and the selected background's placement
    // dereference it without a check.
    _contentView = make<View>(Rect{0.0, 0.0, frame.width, frame.height});
    addSubview(_contentView);
}

void CollectionViewCell::setBackgroundView(Ref<View> view)
{
    if (_backgroundView) _backgroundView->removeFromSuperview();
    _backgroundView = std::move(view);
    // Index 0 keeps it beneath the selected background whichever of the two was set first. Null
    // just removes the old view.
    if (_backgroundView) insertSubview(_backgroundView, 0);
    setNeedsLayout();
}

void CollectionViewCell::setSelectedBackgroundView(Ref<View> view)
{
    if (_selectedBackgroundView) _selectedBackgroundView->removeFromSuperview();
    _selectedBackgroundView = std::move(view);
    if (_selectedBackgroundView) insertSubviewBelow(_selectedBackgroundView, *_contentView);
    // A view that arrives while the cell is already selected or pressed must show at once, and
    // otherwise start hidden.
    showSelectedBackground();
    setNeedsLayout();
}

void CollectionViewCell::setSelected(bool selected)
{
    if (_selected == selected) return;
    // Built before the field changes and alive until the return, so it spans both the write and
    // the background's update.
    const ChangeNotice notice(*this, kSelected);
    _selected = selected;
    showSelectedBackground();
}

void CollectionViewCell::setHighlighted(bool highlighted)
{
    if (_highlighted == highlighted) return;
    const ChangeNotice notice(*this, kHighlighted);
    _highlighted = highlighted;
    showSelectedBackground();
}

void CollectionViewCell::showSelectedBackground()
{
    if (_selectedBackgroundView) _selectedBackgroundView->setHidden(!_selected && !_highlighted);
}

void CollectionViewCell::prepareForReuse()
{
    CollectionReusableView::prepareForReuse();
    // Goes through the virtual setters, so a subclass's own selected or pressed look is reset too.
    setSelected(false);
    setHighlighted(false);
}

void CollectionViewCell::layoutSubviews()
{
    const Rect whole = bounds();
    const Rect fill{0.0, 0.0, whole.width, whole.height};
    if (_backgroundView) _backgroundView->setFrame(fill);
    if (_selectedBackgroundView) _selectedBackgroundView->setFrame(fill);
    _contentView->setFrame(fill);
}

}  // namespace platform
