#pragma once
#include "Pellucor/look/VQMediaThemeableView.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/EdgeInsets.h"

/// A pane with a 1-point divider line down its left side, from the top inset to the bottom,
/// in `dividerColor` (which the container style sets give). Main thread.
class VQMediaItemsContainerView : public VQMediaThemeableView {
    QB_OBJECT(VQMediaItemsContainerView)
public:
    static inline const platform::Key kDividerColor{"dividerColor"};

    explicit VQMediaItemsContainerView(platform::Rect frame = {});
    const platform::Ref<platform::Color>& dividerColor() const noexcept { return _dividerColor; }
    void setDividerColor(platform::Ref<platform::Color> color);
    const platform::EdgeInsets& dividerInset() const noexcept { return _dividerInset; }
    void setDividerInset(platform::EdgeInsets inset) { _dividerInset = inset; }
    /// Where the line lies: x = the left inset, from the top inset down.
    platform::Rect dividerRect() const;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;

private:
    platform::Ref<platform::Color> _dividerColor;
    platform::EdgeInsets _dividerInset;
};
