/*
 * Lays out a grid header from a band of controls and an optional section strip under it, by
 * constraints built lazily. The constructor creates the views but no constraints; layoutSubviews()
 * builds a set when none is held and solves it. Setting either flag throws the held set away, so
 * the next layout builds one that matches the new flags.
 */
#include "Pellucor/look/VQTMediaGroupCollectionViewHeaderView.h"

#include "Platform/UI/LayoutSolver.h"

using platform::Ref;

const platform::ClassInfo& VQTMediaGroupCollectionViewHeaderView::staticClassInfo()
{
    using V = VQTMediaGroupCollectionViewHeaderView;
    static const auto info = platform::ClassInfo::describe<V>("VQTMediaGroupCollectionViewHeaderView", VQTCollectionViewHeaderView::staticClassInfo())
                                 .property("sortEnabled", &V::sortEnabled, &V::setSortEnabled)
                                 .property("showSectionHeaderView", &V::showSectionHeaderView, &V::setShowSectionHeaderView)
                                 .readOnly("itemCountLabel", &V::itemCountLabel)
                                 .readOnly("sectionHeaderView", &V::sectionHeaderView);
    return info;
}

QB_REGISTER_CLASS(VQTMediaGroupCollectionViewHeaderView);

VQTMediaGroupCollectionViewHeaderView::VQTMediaGroupCollectionViewHeaderView(platform::Rect frame) : VQTCollectionViewHeaderView(frame)
{
    _controlsSpacerView = platform::make<platform::View>();
    _controlsSpacerView->setBackgroundColor(platform::Color::clearColor());
    // The spacer is a clear view that the controls are aligned to, so it is kept out of touch
    // handling.
    _controlsSpacerView->setUserInteractionEnabled(false);
    _controlsSpacerView->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(_controlsSpacerView);
    _controls.addTo(*this);
    _sectionHeaderView = platform::make<VQTMediaGroupCollectionViewSectionHeaderView>();
    _sectionHeaderView->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Hidden to match _showSectionHeaderView, which starts false.
    _sectionHeaderView->setHidden(true);
    addSubview(_sectionHeaderView);
}

void VQTMediaGroupCollectionViewHeaderView::setThemeStyleName(const platform::Value& name)
{
    VQTCollectionViewHeaderView::setThemeStyleName(name);
    // The count label has a style name of its own, so the header's is passed on.
    itemCountLabel()->setThemeStyleName(name);
}

void VQTMediaGroupCollectionViewHeaderView::applyThemeStyle()
{
    VQTCollectionViewHeaderView::applyThemeStyle();
    _controls.applyTheme();
}

void VQTMediaGroupCollectionViewHeaderView::setSortEnabled(bool enabled)
{
    _sortEnabled = enabled;
    sortButton()->setHidden(!enabled);
    dropConstraints();
}

void VQTMediaGroupCollectionViewHeaderView::setShowSectionHeaderView(bool show)
{
    _showSectionHeaderView = show;
    _sectionHeaderView->setHidden(!show);
    dropConstraints();
}

void VQTMediaGroupCollectionViewHeaderView::dropConstraints()
{
    // With none held there is nothing to remove, and the next layout reads the new flags anyway.
    if (_layoutConstraints.empty()) return;
    removeConstraints(_layoutConstraints);
    _layoutConstraints.clear();
    setNeedsLayout();
}

void VQTMediaGroupCollectionViewHeaderView::installConstraints()
{
    const std::map<std::string, Ref<platform::View>, std::less<>> views{
        {"controlsSpacerView", _controlsSpacerView}, {"sectionHeaderView", _sectionHeaderView}};
    const std::map<std::string, double, std::less<>> band{{"height", kBandHeight}};
    platform::LayoutConstraints made = addConstraintsWithVisualFormat("H:|[controlsSpacerView]|", views);
    // Collects the constraints added below along with the first ones, so that dropConstraints()
    // can later remove exactly this set.
    const auto add = [&made](const platform::LayoutConstraints& more) { made.insert(made.end(), more.begin(), more.end()); };
    add(addConstraintsWithVisualFormat("V:|[controlsSpacerView(==height)]", views, band));
    _spacing = isFullScreen() ? 20.0 : 10.0;
    add(_controls.install(*this, *_controlsSpacerView, _sortEnabled, _spacing));
    if (_showSectionHeaderView) {
        add(addConstraintsWithVisualFormat("H:|[sectionHeaderView]|", views));
        // The strip hangs from the band's bottom edge: the band covers 0 to 58 and the strip 58 to
        // 116.
        add(addConstraintsWithVisualFormat("V:[controlsSpacerView][sectionHeaderView(==height)]", views, band));
    }
    _layoutConstraints = std::move(made);
}

void VQTMediaGroupCollectionViewHeaderView::layoutSubviews()
{
    VQTCollectionViewHeaderView::layoutSubviews();
    // A held set is left alone, so the gap stays at the 20 or 10 points chosen when it was built
    // until a flag is set.
    if (!_layoutConstraints.empty()) return;
    installConstraints();
    platform::LayoutSolver::solve(*this, constraints());
}
