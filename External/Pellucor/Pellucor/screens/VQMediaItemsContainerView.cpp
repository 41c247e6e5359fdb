/*
 * Draws a one-point vertical line over a themeable pane, and redraws it when the divider colour
 * changes.
 */
#include "Pellucor/screens/VQMediaItemsContainerView.h"

#include "Platform/UI/GraphicsContext.h"

const platform::ClassInfo& VQMediaItemsContainerView::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQMediaItemsContainerView>("VQMediaItemsContainerView", VQMediaThemeableView::staticClassInfo())
            .property(kDividerColor, &VQMediaItemsContainerView::dividerColor, &VQMediaItemsContainerView::setDividerColor);
    return info;
}

QB_REGISTER_CLASS(VQMediaItemsContainerView);

VQMediaItemsContainerView::VQMediaItemsContainerView(platform::Rect frame) : VQMediaThemeableView(frame)
{
    setDrawsContent(true);
}

void VQMediaItemsContainerView::setDividerColor(platform::Ref<platform::Color> color)
{
    // The notice must be made before the assignment, so that it spans the change from the old
    // colour to the new one.
    const platform::ChangeNotice notice(*this, kDividerColor);
    _dividerColor = std::move(color);
    setNeedsDisplay();
}

platform::Rect VQMediaItemsContainerView::dividerRect() const
{
    // The top inset both lowers the start and shortens the line: with left 5 and top 10 in a pane
    // 200 high the result is {5, 10, 1, 190}.
    return {_dividerInset.left, _dividerInset.top, 1.0, bounds().height - _dividerInset.top};
}

void VQMediaItemsContainerView::drawRect(platform::GraphicsContext& context, const platform::Rect&)
{
    if (!_dividerColor) return;
    context.setFillColor(*_dividerColor);
    context.fillRect(dividerRect());
}
