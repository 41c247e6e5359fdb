#pragma once
#include "Pellucor/look/VQMediaThemeableCollectionReusableView.h"

#include "Platform/UI/Color.h"

/// The base of the library's grid headers: its background colour with a 1-point border line
/// along the bottom that leaves the first 6 points free, drawn by itself; nothing without a
/// background colour. Main thread.
class VQTCollectionViewHeaderView : public VQMediaThemeableCollectionReusableView {
    QB_OBJECT(VQTCollectionViewHeaderView)
public:
    explicit VQTCollectionViewHeaderView(platform::Rect frame = {});

    platform::Ref<platform::Color> borderColor() const { return _borderColor; }
    void setBorderColor(platform::Ref<platform::Color> color);
    /// Not compact across and at least 320 points wide.
    bool isFullScreen() const;

    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;

private:
    platform::Ref<platform::Color> _borderColor;
};
