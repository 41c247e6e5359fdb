#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/View.h"

namespace platform {

/// A thin bar that fills from the left with a progress from 0 to 1. Main thread.
class PLATFORM_API ProgressView : public View {
    QB_OBJECT(ProgressView)
public:
    explicit ProgressView(Rect frame = {});

    float progress() const noexcept { return _progress; }
    /// Clamped to 0 … 1.
    void setProgress(float progress);
    void setProgressTintColor(Ref<Color> color);

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override { return {size.width, 4.0}; }

private:
    float _progress = 0.0f;
    Ref<View> _fill;
};

}  // namespace platform
