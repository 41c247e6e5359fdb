/*
 * Combines a constrained title label with lines painted in drawRect. The constructor adds the
 * label and its constraints to the header, and layoutSubviews solves them to place it. The line
 * colours and the top border flag are also registered as properties, and drawRect reads their
 * current values.
 */
#include "Pellucor/look/VQMediaSectionHeader.h"

#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/LayoutSolver.h"

using platform::Color;
using platform::LayoutConstraint;
using platform::Ref;

const platform::ClassInfo& VQMediaSectionHeader::staticClassInfo()
{
    using V = VQMediaSectionHeader;
    static const auto info = platform::ClassInfo::describe<V>("VQMediaSectionHeader", VQMediaThemeableView::staticClassInfo())
                                 .property("borderColor", &V::borderColor, &V::setBorderColor)
                                 .property("insetColor", &V::insetColor, &V::setInsetColor)
                                 .property("drawTopBorder", &V::drawTopBorder, &V::setDrawTopBorder)
                                 .readOnly("label", &V::label);
    return info;
}

QB_REGISTER_CLASS(VQMediaSectionHeader);

VQMediaSectionHeader::VQMediaSectionHeader(platform::Rect frame) : VQMediaThemeableView(frame)
{
    setDrawsContent(true);
    _label = addTitleLabel(*this);
}

Ref<VQMediaSectionHeader> VQMediaSectionHeader::headerWithTitle(std::string title, std::string_view styleName)
{
    auto header = platform::make<VQMediaSectionHeader>();
    header->label()->setText(std::move(title));
    header->setDrawTopBorder(false);
    // An empty name leaves the style name untouched on both the header and its label.
    if (!styleName.empty()) header->setThemeStyleName(platform::Value(std::string(styleName)));
    return header;
}

Ref<VQMediaThemeableLabel> VQMediaSectionHeader::addTitleLabel(platform::View& header)
{
    auto label = platform::make<VQMediaThemeableLabel>();
    label->setBackgroundColor(Color::clearColor());
    label->setOpaque(false);
    // Otherwise the platform would turn the label's autoresizing mask into constraints that
    // compete with the ones added below.
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    header.addSubview(label);
    // In a header 320 points wide the label gets 320 - 8 - 5 = 307.
    header.addConstraintsWithVisualFormat("H:|-(hMargin)-[label]-(5.0)-|", {{"label", label}}, {{"hMargin", 8.0}});
    header.addConstraint(platform::make<LayoutConstraint>(label.get(), LayoutConstraint::Attribute::centerY, LayoutConstraint::Relation::equal,
                                                          &header, LayoutConstraint::Attribute::centerY, 1.0, 0.0));
    return label;
}

void VQMediaSectionHeader::setThemeStyleName(const platform::Value& name)
{
    VQMediaThemeableView::setThemeStyleName(name);
    _label->setThemeStyleName(name);
}

void VQMediaSectionHeader::layoutSubviews()
{
    VQMediaThemeableView::layoutSubviews();
    // Runs after the base layout, so the label's frame follows the header's present size.
    platform::LayoutSolver::solve(*this, constraints());
}

void VQMediaSectionHeader::drawRect(platform::GraphicsContext& context, const platform::Rect&)
{
    // The ground is the layer's own (a new theme's colour shows without drawing the lines again).
    const platform::Rect box = bounds();
    // Without colours of their own the lines are not drawn (they would take the ground's).
    if (!_borderColor && !_insetColor) return;
    // In a box 24 points high the bottom line covers y 23 to 24.
    if (_borderColor) {
        context.setFillColor(*_borderColor);
        if (_drawTopBorder) context.fillRect({0, 0, box.width, 1});
        context.fillRect({0, box.height - 1, box.width, 1});
    }
    // Without an inset colour the border's fill colour is still current, and the inset line is
    // drawn in it. The line lies at y 1 under a top border and at y 0 without one.
    if (_insetColor) context.setFillColor(*_insetColor);
    context.fillRect({0, _drawTopBorder ? 1.0 : 0.0, box.width, 1});
}
